// The print/scan protocol between Corvend and its clients: constants shared by
// both sides.
#pragma once

#include <cstddef>
#include <cstdint>

// Port of the service.
constexpr int kCorvendPort = 51470;
// Environment variable that names another port (tests, second instances).
constexpr const char* kCorvendPortVariable = "KEX_CORVEND_PORT";

// First 4 bytes of a session, in the client's byte order.
constexpr uint32_t kCorvendMarker = 0x01020304;
// The service's answer to the marker.
constexpr uint8_t kCorvendAck = 0x01;

// Request header: "KEX" and one opcode byte.
constexpr char kCorvendMagic[3] = {'K', 'E', 'X'};
constexpr size_t kCorvendHeaderSize = 4;

enum CorvendOpcode : uint8_t {
    OP_END = 0,
    OP_SPOOL_CONTENTS = 1,
    OP_PRINTER_LIST = 2,
    OP_SUBMIT_JOB = 3,
    OP_GAMUT_FILE = 4,
    OP_NEW_JOB_ID = 5,
    OP_DELETE_JOB = 6,
    OP_DELETE_FILE = 7,
    OP_PRINTD_HANDOVER = 8,
    OP_SCAND = 9,
    OP_SCANNER_LIST = 10,
    OP_GAMUT_LIST = 11,
};

// Widths of the text fields.
constexpr size_t kJobNameField = 16;
constexpr size_t kGamutDeviceField = 100;  // in OP_GAMUT_FILE
constexpr size_t kGamutNameField = 40;
constexpr size_t kListDeviceField = 80;  // in OP_GAMUT_LIST
constexpr size_t kDeletePathField = 512;
constexpr size_t kScandTextField = 80;

// One record of the gamut list (the layout of Sys_DirEntry).
constexpr size_t kGamutRecordSize = 48;

// The gamut file travels in pieces of at most this many bytes.
constexpr size_t kGamutPiece = 8192;

// Largest job either side accepts in one OP_SUBMIT_JOB.
constexpr uint32_t kCorvendMaxJobBytes = 1u << 30;
