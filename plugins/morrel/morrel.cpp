// Stork 2000 MST plug-in: its record, the ".hd2" layout, and opening and
// closing an image.
#include <iterator>

#include "imagefmt/byte_fields.h"
#include "imagefmt/oxa.h"
#include "plugins/morrel/morrel_state.h"

// Exported record through which the host learns the format's name, the "*.mst" pattern, the
// "hd1|hd2" side-file extensions and the bilevel colour model.
OXA_EXPORT const OXA_FormatDescriptor OXA_format = {
    "Stork 2000 MST format", 1, 1,  "Morrel", "*.mst", "hd1|hd2", 0,  {}, {}, 1,
    {OXA_CM_BILEVEL},        0, {}, 0,        256,     {},        {}, {}, {}, {},
};

namespace morrel {

namespace {
// Offsets of the header's fields, in the order of MstHeader.
constexpr int kOffsets[] = {0, 2, 4, 6, 8, 12, 14, 16, 22, 24, 32, 36};

}  // namespace

// Clears all 50 bytes first, so the gaps between fields stay zero (bytes 10–11, 18–21, 26–31,
// 34–35 and 38–49). It then writes each field as a little-endian u16 at its offset. The values
// array must list the fields in the same order as kOffsets.
void EncodeHeader(const MstHeader& h, uint8_t (&out)[kHeaderBytes]) {
    const uint16_t values[] = {h.magic,         h.pairs,       h.dataLines,   h.drop,
                               h.bytesPerLine,  h.lineSpacing, h.repeatAlong, h.tableWord,
                               h.pixelsPerLine, h.lineCount,   h.repeatMm,    h.blackCoverage};
    for (uint8_t& b : out) b = 0;
    for (size_t i = 0; i < std::size(values); ++i) oxa::PutU16LE(out + kOffsets[i], values[i]);
}

// Mirrors EncodeHeader: the pointer array follows the kOffsets order, so each field reads the u16
// at its own offset, and bytes in the gaps are ignored.
MstHeader DecodeHeader(const uint8_t (&in)[kHeaderBytes]) {
    MstHeader h;
    uint16_t* fields[] = {&h.magic,         &h.pairs,       &h.dataLines,   &h.drop,
                          &h.bytesPerLine,  &h.lineSpacing, &h.repeatAlong, &h.tableWord,
                          &h.pixelsPerLine, &h.lineCount,   &h.repeatMm,    &h.blackCoverage};
    for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = oxa::GetU16LE(in + kOffsets[i]);
    return h;
}

// Defined with the writer and declared here so that OXAclose can reach it.
oxa::Status FinishWrite(OXA_Handle* h, MorrelState& s);

}  // namespace morrel

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    return oxa::OpenWithState<morrel::MorrelState>(h);
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    // Only a handle whose WriteInfo succeeded (described) goes through FinishWrite, which writes
    // side files only after every row has arrived. Read handles close with kOk from this callback.
    return oxa::CloseState<morrel::MorrelState>(h, [h](morrel::MorrelState& s) {
        return s.described ? morrel::FinishWrite(h, s) : oxa::kOk;
    });
}
