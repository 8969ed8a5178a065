// Requests on the printer and scanner lists and the gamut files, the scan
// request and the dispatch.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "service/files.h"
#include "service/handlers.h"
#include "service/wire.h"

namespace {

SessionStep SendList(Connection* c, const char* fileName) {
    struct stat st;
    const kex::Fd file = OpenFileBeneath(c->context->baseFd.get(), fileName, &st);
    // The reply is the first byte, the length of the rest, the rest: the file
    // is read in behind room for the length, and its first byte moved to the front.
    std::vector<unsigned char> reply;
    size_t got = 0;
    if (file.valid() && st.st_size > 1 && static_cast<uint64_t>(st.st_size) <= kMaxListFile) {
        reply.resize(4 + static_cast<size_t>(st.st_size));
        const long n = ReadUpTo(file.get(), reply.data() + 4, reply.size() - 4);
        got = n > 0 ? static_cast<size_t>(n) : 0;
    }
    // A list whose first byte is 0 reads as no list at the client, which then
    // reads nothing more: send it as no list, so that both stay in step.
    if (got <= 1 || reply[4] == 0) {
        const uint8_t none = 0;
        SendBytes(c, &none, 1);
        return SessionStep::Continue;
    }
    reply[0] = reply[4];
    PutU32(c, reply.data() + 1, static_cast<uint32_t>(got - 1));
    SendBytes(c, reply.data(), 4 + got);
    return SessionStep::Continue;
}

std::string GamutPath(const std::string& device, const std::string& name) {
    return "gamut/" + device + "/" + name + ".gamut";
}

}  // namespace

SessionStep cmd_printer_list(Connection* c) {
    return SendList(c, ".qz-prnlist801");
}

SessionStep cmd_scanner_list(Connection* c) {
    return SendList(c, ".qz-scnlist");
}

SessionStep cmd_gamut_file(Connection* c) {
    char deviceField[kGamutDeviceField], nameField[kGamutNameField];
    if (!RecvField(c, deviceField, sizeof deviceField) ||
        !RecvField(c, nameField, sizeof nameField))
        return SessionStep::End;
    const std::string device = FieldText(deviceField, sizeof deviceField);
    const std::string name = FieldText(nameField, sizeof nameField);
    struct stat st {};
    const kex::Fd file =
        IsPlainName(device) && IsPlainName(name)
            ? OpenFileBeneath(c->context->baseFd.get(), GamutPath(device, name), &st)
            : kex::Fd();
    if (!file.valid() || static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
        const unsigned char nothing[8] = {};
        SendBytes(c, nothing, sizeof nothing);
        return SessionStep::Continue;
    }
    unsigned char head[8];
    PutU32(c, head, static_cast<uint32_t>(st.st_mtime));
    PutU32(c, head + 4, static_cast<uint32_t>(st.st_size));
    if (!SendBytes(c, head, sizeof head)) return SessionStep::End;
    std::vector<char> piece(kGamutPiece);
    for (uint64_t left = static_cast<uint64_t>(st.st_size); left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kGamutPiece));
        // A file that shrank leaves the reply short: end the session, so the
        // client sees that the file did not arrive whole.
        if (ReadUpTo(file.get(), piece.data(), n) != static_cast<long>(n) ||
            !SendBytes(c, piece.data(), n))
            return SessionStep::End;
        left -= n;
    }
    return SessionStep::Continue;
}

SessionStep cmd_gamut_list(Connection* c) {
    char field[kListDeviceField];
    if (!RecvField(c, field, sizeof field)) return SessionStep::End;
    const std::string device = FieldText(field, sizeof field);
    // The configuration files and their gamut files share the device's directory.
    const kex::Fd dir = IsPlainName(device)
                            ? OpenDirBeneath(c->context->baseFd.get(), "gamut/" + device)
                            : kex::Fd();
    std::vector<Sys_ListedEntry> files;
    if (dir.valid()) files = ListRegularFiles(dir.get(), "*.cfg", SYS_SORT_TIME);
    std::vector<unsigned char> reply(4 + files.size() * kGamutRecordSize);
    PutU32(c, reply.data(), static_cast<uint32_t>(files.size()));
    unsigned char* at = reply.data() + 4;
    for (auto& listed : files) {
        Sys_DirEntry& f = listed.entry;
        // Cut at the last '.'; the bytes behind the new end stay as they were.
        if (char* dot = strrchr(f.name, '.')) *dot = '\0';
        struct stat st;
        const bool found = StatFileBeneath(dir.get(), std::string(f.name) + ".gamut", &st);
        memcpy(at, f.name, sizeof f.name);
        PutU32(c, at + 40, static_cast<uint32_t>(f.size));
        PutU32(c, at + 44, found ? static_cast<uint32_t>(st.st_mtime) : 0);
        at += kGamutRecordSize;
    }
    SendBytes(c, reply.data(), reply.size());
    return SessionStep::Continue;
}

std::vector<std::string> ScandArguments(const std::string& first, const std::string& second) {
    std::vector<std::string> argv{"qz-scand", first};
    size_t start = 0;
    for (size_t i = 0; i + 1 < second.size(); ++i) {
        if (second[i] != ' ') continue;
        argv.push_back(second.substr(start, i - start));
        start = i + 1;
    }
    argv.push_back(second.substr(start));
    return argv;
}

SessionStep cmd_scand(Connection* c) {
    char first[kScandTextField], second[kScandTextField];
    if (!RecvField(c, first, sizeof first) || !RecvField(c, second, sizeof second))
        return SessionStep::End;
    // Which scan daemon would run, and how, is not settled: nothing is started.
    (void)ScandArguments(FieldText(first, sizeof first), FieldText(second, sizeof second));
    return SessionStep::End;
}

SessionStep HandleRequest(Connection* c, int opcode) {
    switch (opcode) {
        case OP_SPOOL_CONTENTS:
            return cmd_spool_contents(c);
        case OP_PRINTER_LIST:
            return cmd_printer_list(c);
        case OP_SUBMIT_JOB:
            return cmd_submit_job(c);
        case OP_GAMUT_FILE:
            return cmd_gamut_file(c);
        case OP_NEW_JOB_ID:
            return cmd_new_job_id(c);
        case OP_DELETE_JOB:
            return cmd_delete_job(c);
        case OP_DELETE_FILE:
            return cmd_delete_file(c);
        case OP_PRINTD_HANDOVER:
            return cmd_printd_handover(c);
        case OP_SCAND:
            return cmd_scand(c);
        case OP_SCANNER_LIST:
            return cmd_scanner_list(c);
        case OP_GAMUT_LIST:
            return cmd_gamut_list(c);
        default:
            return SessionStep::Continue;
    }
}
