// Stork 2000 MST plug-in: writing run-word rows as 12960-pixel lines that span
// the repeat, resampled to the file's line spacing, with the ".hd1" line runs
// and the ".hd2" header beside them.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "imagefmt/byte_fields.h"
#include "imagefmt/checked_number.h"
#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/runword.h"
#include "plugins/morrel/morrel_state.h"

namespace morrel {
namespace {

using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// The table word the write option chooses.
constexpr uint16_t kTableWords[2] = {2, 1};
// Repeats from 640 mm to 1100 mm, in hundredths of a millimetre.
constexpr int32_t kLeastRepeat = 63999, kMostRepeat = 110001;

// Checks the repeat: a whole number of image widths within one millimetre.
Status CheckRepeat(const OXA_ImageInfo& info, int32_t& repeat, int32_t& copies) {
    const double res = info.resolutionX;
    if (!(res > 0)) return Status::Fail(OXA_ERR_REPEAT);
    int32_t imageWidth = 0;
    OXA_TRY(oxa::TruncateInto(info.repeatWidth * 100.0 / res, OXA_ERR_REPEAT, repeat));
    OXA_TRY(oxa::TruncateInto(info.width * 100.0 / res, OXA_ERR_REPEAT, imageWidth));
    if (imageWidth < 1) return Status::Fail(OXA_ERR_REPEAT);
    copies = repeat / imageWidth;
    if (repeat <= kLeastRepeat || repeat >= kMostRepeat ||
        std::abs(int64_t{repeat} - int64_t{imageWidth} * copies) > 100)
        return Status::Fail(OXA_ERR_REPEAT);
    return kOk;
}

// Builds the header from the description; the pair count, the lines with data
// and the coverage come at close.
Status BuildHeader(const OXA_ImageInfo& info, MorrelState& s, int32_t repeat) {
    const double resY = info.resolutionY;
    const int v = info.morrelLineSpacing;
    if (!(resY > 0) || v < 1) return Unsupported();
    if (info.morrelTableOption < 0 || info.morrelTableOption > 1) return Unsupported();
    int32_t lines = 0, along = 0, drop = 0;
    OXA_TRY(
        oxa::TruncateInto(info.height * 1000.0 / resY / v, 1, 65535, OXA_ERR_UNSUPPORTED, lines));
    OXA_TRY(
        oxa::TruncateInto(info.repeatHeight * 1000.0 / resY / v, 0, 65535, OXA_ERR_REPEAT, along));
    const double across = double(info.width) * s.copies;
    OXA_TRY(oxa::TruncateInto(info.dropX * double{kLinePixels} / across, 0, 65535, OXA_ERR_REPEAT,
                              drop));
    MstHeader& m = s.header;
    m = MstHeader{};
    m.magic = kMagic;
    m.drop = static_cast<uint16_t>(drop);
    m.bytesPerLine = kLineBytes;
    m.lineSpacing = static_cast<uint16_t>(v);
    m.repeatAlong = static_cast<uint16_t>(along);
    m.tableWord = kTableWords[info.morrelTableOption];
    m.pixelsPerLine = kLinePixels;
    m.lineCount = static_cast<uint16_t>(lines);
    m.repeatMm = static_cast<uint16_t>(repeat / 100);
    return kOk;
}

// Records one emitted line in the alternating runs of lines with and without data.
void RecordLine(MorrelState& s, bool hasData) {
    if (hasData == s.lastLineHadData) {
        ++s.lineRuns[static_cast<size_t>(s.runEntry)];
    } else {
        ++s.runEntry;
        s.lineRuns.push_back(1);
    }
    s.lastLineHadData = hasData;
}

// One line: the row repeated `copies` times, sampled at 12960 points, a set bit
// for every dark sample.
void BuildLine(const MorrelState& s, const uint32_t* indices, uint8_t* line) {
    std::memset(line, 0, kLineBytes);
    for (int j = 0; j < kLinePixels; ++j)
        if (s.darkMap[indices[s.sampleColumn[static_cast<size_t>(j)]]])
            line[j >> 3] |= static_cast<uint8_t>(0x80 >> (j & 7));
}

}  // namespace

Status WriteInfo(OXA_Handle* h) {
    MorrelState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    if (s.described) return Unsupported();
    if (info.colorModel < 0 || info.colorModel > 1) return Unsupported();
    if (info.width < 1 || info.height < 1) return Unsupported();
    int32_t repeat = 0;
    OXA_TRY(CheckRepeat(info, repeat, s.copies));
    if (info.morrelLineSpacing == 0) info.morrelLineSpacing = 100;
    const int count = oxa::PaletteSize(info);
    if (count < 1) return Status::Fail(OXA_ERR_COLORS);
    OXA_TRY(BuildHeader(info, s, repeat));

    s.darkMap = oxa::DarkEntries(info.palette, count);
    // Sample j of a line is pixel j * (width * copies - 1) / 12959 of the repeated row.
    const int64_t across = int64_t{info.width} * s.copies;
    s.sampleColumn.resize(kLinePixels);
    for (int64_t j = 0; j < kLinePixels; ++j)
        s.sampleColumn[static_cast<size_t>(j)] =
            static_cast<uint32_t>(j * (across - 1) / (kLinePixels - 1) % info.width);
    s.lineRuns.assign(1, 0);
    s.runEntry = 0;
    s.lastLineHadData = true;
    s.blackPixels = 0;
    s.rowsReceived = s.linesEmitted = s.linesTarget = 0;
    s.lineScale = double(info.height) / s.header.lineCount;
    s.indices.resize(static_cast<size_t>(info.width));
    h->lineBuffer = OXA_Alloc(kLineBytes);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.described = true;
    return kOk;
}

Status Morrel_EmitLines(OXA_Handle* h, const uint16_t* runs, int shift) {
    MorrelState& s = *State(h);
    const OXA_ImageInfo& info = *h->info;
    if (!s.described || s.writeFailed || s.rowsReceived >= info.height) return Unsupported();
    if (!oxa::ExpandRunRow(runs, shift, info.wideIndex != 0, info.width, s.indices.data()))
        return Unsupported();
    uint64_t black = 0;
    for (const uint32_t index : s.indices) {
        if (index >= s.darkMap.size()) return Unsupported();
        black += s.darkMap[index];
    }
    ++s.rowsReceived;
    // The last row brings the lines to the count the header states, whatever
    // the rounding of the scale.
    const int32_t lineCount = s.header.lineCount;
    s.linesTarget = s.rowsReceived == info.height
                        ? lineCount
                        : std::min(static_cast<int32_t>(s.rowsReceived / s.lineScale), lineCount);
    auto* line = static_cast<uint8_t*>(h->lineBuffer);
    bool built = false;
    while (s.linesEmitted < s.linesTarget) {
        ++s.linesEmitted;
        s.blackPixels += black;
        RecordLine(s, black > 0);
        if (black == 0) continue;
        if (!built) BuildLine(s, s.indices.data(), line);
        built = true;
        const Status written = oxa::WriteExact(s.file, line, kLineBytes);
        if (!written.ok()) {
            s.writeFailed = true;
            return written;
        }
    }
    return kOk;
}

// At close: a complete image gets its ".hd1" and ".hd2", both taking their
// final names only then; an incomplete one leaves the previous ones alone.
Status FinishWrite(OXA_Handle* h, MorrelState& s) {
    const OXA_ImageInfo& info = *h->info;
    if (s.writeFailed || s.rowsReceived != info.height) return kOk;
    MstHeader& m = s.header;
    const int pairs = s.runEntry / 2 + 1;
    s.lineRuns.resize(static_cast<size_t>(pairs) * 2, 0);
    uint32_t dataLines = 0;
    for (size_t i = 0; i < s.lineRuns.size(); i += 2) dataLines += s.lineRuns[i];
    m.pairs = static_cast<uint16_t>(pairs);
    m.dataLines = static_cast<uint16_t>(dataLines);
    const uint64_t coverage = s.blackPixels * 100 / (uint64_t(info.width) * uint64_t(info.height));
    m.blackCoverage = static_cast<uint16_t>(std::min<uint64_t>(coverage, 65535));

    std::vector<uint8_t> runs(static_cast<size_t>((4 * pairs) / 512 + 1) * 512, 0);
    for (size_t i = 0; i < s.lineRuns.size(); ++i)
        oxa::PutU16LE(runs.data() + 2 * i, s.lineRuns[i]);
    uint8_t header[kHeaderBytes];
    EncodeHeader(m, header);
    oxa::PendingFile hd1, hd2;
    OXA_TRY(hd1.Create(oxa::ReplaceExtension(s.finalName, ".hd1")));
    OXA_TRY(hd1.Write(runs.data(), runs.size()));
    OXA_TRY(hd2.Create(oxa::ReplaceExtension(s.finalName, ".hd2")));
    OXA_TRY(hd2.Write(header, sizeof header));
    OXA_TRY(oxa::SyncFile(s.file));
    return oxa::PublishAll({&hd1, &hd2});
}

}  // namespace morrel

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    return oxa::EntryResult(morrel::WriteInfo(h));
}
OXA_EXPORT int OXAwriterle(OXA_Handle* h, const uint16_t* runs, int shift) {
    return oxa::EntryResult(morrel::Morrel_EmitLines(h, runs, shift));
}
