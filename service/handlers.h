// One handler per request of the print/scan protocol. Each receives the body
// of its request from the connection and sends the reply; a body that cannot
// be received ends the session before anything is carried out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/context.h"

SessionStep cmd_spool_contents(Connection* c);
SessionStep cmd_printer_list(Connection* c);
SessionStep cmd_submit_job(Connection* c);
SessionStep cmd_gamut_file(Connection* c);
SessionStep cmd_new_job_id(Connection* c);
SessionStep cmd_delete_job(Connection* c);
SessionStep cmd_delete_file(Connection* c);
SessionStep cmd_printd_handover(Connection* c);
SessionStep cmd_scand(Connection* c);
SessionStep cmd_scanner_list(Connection* c);
SessionStep cmd_gamut_list(Connection* c);

// Removes the working files of jobs whose receipt an earlier run of the
// service left unfinished (it was killed meanwhile): only files of the names
// it gives them, in the spool beneath `baseFd`; job files stay.
void RemoveStaleJobWorkingFiles(int baseFd);

// Dispatches opcodes 1 to 11; other opcodes are not requests and go on.
SessionStep HandleRequest(Connection* c, int opcode);

// The argument vector a scan daemon would be given for OP_SCAND: "qz-scand",
// the first text, and the second text cut at every blank followed by more.
std::vector<std::string> ScandArguments(const std::string& first, const std::string& second);

// Bytes and limits of the replies assembled in memory.
constexpr size_t kMaxSpoolFiles = 256;
constexpr uint64_t kMaxSpoolReply = 512ull << 20;
constexpr uint64_t kMaxListFile = 16ull << 20;
