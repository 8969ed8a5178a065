// Scitex Handshake plug-in: its record, and opening and closing an image.
#include <cstring>

#include "imagefmt/plugin_files.h"
#include "plugins/nessa/nessa_state.h"

namespace {

// The little-endian magic is this one with each 16-bit unit byte-swapped, so either byte order of
// the same file is recognised.
constexpr uint8_t kBigEndianMagic[4] = {0x00, 0x04, 0x00, 0x0F};
constexpr uint8_t kLittleEndianMagic[4] = {0x04, 0x00, 0x0F, 0x00};

OXA_FormatDescriptor MakeFormat() {
    OXA_FormatDescriptor d{};
    std::strcpy(d.longName, "Scitex Handshake");
    d.canRead = 1;
    d.canWrite = 1;
    std::strcpy(d.key, "Nessa");
    std::strcpy(d.patterns, "*.hds");
    d.magicLength = 4;
    std::memcpy(d.magic1, kBigEndianMagic, 4);
    std::memcpy(d.magic2, kLittleEndianMagic, 4);
    d.modelCount = 1;
    d.models[0] = OXA_CM_PALETTE;
    // The colour count sits in one header byte and each table entry stores index + 1 in a byte, so
    // 255 is the most entries.
    d.maxPalette = 255;
    return d;
}

// The file's form from its first four bytes.
oxa::Status ReadOrder(FILE* f, int32_t& order) {
    uint8_t magic[4];
    OXA_TRY(oxa::ReadExact(f, magic, sizeof magic));
    // Any other first four bytes refuse the file as unsupported, before the header is read.
    if (std::memcmp(magic, kBigEndianMagic, 4) == 0) {
        order = nessa::kBigEndian;
    } else if (std::memcmp(magic, kLittleEndianMagic, 4) == 0) {
        order = nessa::kLittleEndian;
    } else {
        return oxa::Unsupported();
    }
    return oxa::kOk;
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = MakeFormat();

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    return oxa::OpenWithState<nessa::NessaState>(h, 0, [h](nessa::NessaState& s) {
        // Only in a mode starting with 'r' is the magic read to set the order; otherwise order
        // keeps its default kWriting.
        return h->mode[0] == 'r' ? ReadOrder(s.file, s.order) : oxa::kOk;
    });
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    return oxa::CloseState<nessa::NessaState>(h);
}
