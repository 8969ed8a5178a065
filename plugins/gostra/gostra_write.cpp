// PostScript writer: choosing model and level, and encoding the rows.
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "imagefmt/oxa.h"
#include "imagefmt/palette_rows.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/plugin_kit.h"
#include "imagefmt/runword.h"
#include "plugins/gostra/gostra_state.h"
#include "support/sys.h"

namespace gostra {
namespace {

using oxa::Grey;
using oxa::kOk;
using oxa::Status;
using oxa::Unsupported;

// Indexed by model position minus one: position 1 is bilevel, 2 grey, 3 palette and 4 true colour.
constexpr int kModels[4] = {OXA_CM_BILEVEL, OXA_CM_GRAYSCALE, OXA_CM_PALETTE, OXA_CM_TRUECOLOR};

// The model position (1..4): the caller's; else grey for an all-grey palette,
// true colour otherwise, and palette whenever the palette has at most 256 entries.
int ChoosePosition(const OXA_ImageInfo& info) {
    // A nonzero caller choice is returned unchecked; WriteInfo rejects anything outside 1..4.
    if (info.colorModel != 0) return info.colorModel;
    const int count = oxa::PaletteSize(info);
    // Palette size is tested before greyness, so a grey palette of 200 entries still becomes a
    // palette image, and only a grey palette of 257 or more entries becomes grey.
    if (count > 0 && count <= 256) return 3;
    return oxa::IsGreyPalette(info) ? 2 : 4;
}

// The support library keeps its named directories until the process ends. In a
// plug-in that the host unloads after every image that table would be lost at
// each unload and built again at the next load, so once it has been filled the
// plug-in stays loaded.
void StayLoaded() {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&StayLoaded), &self) && self.dli_fname)
        dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Updates s.level and s.setPageParams from the options file, so it must run after WriteInfo has
// set the default level and before the palette model forces level 2.
void ReadOptionsFile(const OXA_ImageInfo& info, GostraState& s) {
    const char* dir = Sys_GetNamedDir("OXAlibraries2");
    // Called whether or not the directory name was found, since the lookup itself may have filled
    // the table.
    StayLoaded();
    if (dir)
        ReadOptions(std::string(dir) + "/gostra.options", info.writeOption, s.level,
                    s.setPageParams);
}

// Palette rows form one continuous hex stream read by a single filter chain, so they carry no end
// marker, and Close writes the closing '>'. Level 2 rows each end their own ASCII85 block because
// the prolog's read procedure opens a new filter chain for every string it reads.
unsigned RowMode(const GostraState& s) {
    if (s.model == OXA_CM_PALETTE) return kEmitRunLength | kEmitHex;
    return s.level == 1 ? kEmitHex : kEmitEndMarker | kEmitRunLength | kEmitAscii85;
}

void Emit(GostraState& s, const uint8_t* data, size_t length) {
    Gostra_Emit(data, length, RowMode(s), s.text, s.scratch);
}

// The buffer is cleared even when the write fails, so the next row never resends old text.
Status WriteText(GostraState& s) {
    const Status written = oxa::WriteExact(s.file, s.text.data(), s.text.size());
    s.text.Clear();
    return written;
}

// One bit per pixel, set for a light pixel, packed from bit 7.
template <typename IsLight>
void PackBits(GostraState& s, IsLight light) {
    // Clearing first is needed because the loop only sets bits. Example: width 10 gives 2 bytes,
    // and light pixels at every even x set 0xAA in the first byte and 0x80 in the second.
    std::memset(s.row.data(), 0, static_cast<size_t>(s.bilevelRowBytes));
    for (int32_t x = 0; x < s.width; ++x)
        if (light(x)) s.row[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    Emit(s, s.row.data(), static_cast<size_t>(s.bilevelRowBytes));
}

// A true-colour row from interleaved red, green, blue: as it is at level 1,
// as three planes at level 2.
void EmitColour(GostraState& s, const uint8_t* rgb) {
    const size_t w = static_cast<size_t>(s.width);
    // Level 1 colorimage reads interleaved samples from one procedure. Level 2 reads each plane
    // through its own procedure, so the row is emitted three times, red first.
    if (s.level == 1) {
        Emit(s, rgb, w * 3);
        return;
    }
    for (int c = 0; c < 3; ++c) {
        for (size_t x = 0; x < w; ++x) s.row[x] = rgb[3 * x + c];
        Emit(s, s.row.data(), w);
    }
}

// Index is uint16_t for index rows and uint32_t for rows expanded from run words.
template <typename Index>
Status WriteIndices(OXA_Handle* h, GostraState& s, const Index* idx) {
    if (!s.writing) return Unsupported();
    const OXA_ImageInfo& info = *h->info;
    const bool byLevel = s.model == OXA_CM_BILEVEL || s.model == OXA_CM_GRAYSCALE;
    const size_t limit = byLevel ? s.levelMap.size() : static_cast<size_t>(oxa::PaletteSize(info));
    const size_t w = static_cast<size_t>(s.width);
    // Every index is checked before any output, so a refused row leaves the stream untouched. For
    // bilevel and grey the limit is the level map size, and that map is empty without a palette,
    // so every index is refused then.
    for (size_t x = 0; x < w; ++x)
        if (static_cast<size_t>(idx[x]) >= limit) return Unsupported();
    switch (s.model) {
        case OXA_CM_BILEVEL:
            PackBits(s, [&](int32_t x) { return s.levelMap[idx[x]] != 0; });
            break;
        case OXA_CM_GRAYSCALE:
            for (size_t x = 0; x < w; ++x) s.row[x] = s.levelMap[idx[x]];
            Emit(s, s.row.data(), w);
            break;
        case OXA_CM_PALETTE:
            for (size_t x = 0; x < w; ++x) s.row[x] = static_cast<uint8_t>(idx[x]);
            Emit(s, s.row.data(), w);
            break;
        default: {
            // The host line buffer was allocated by WriteInfo at four bytes per pixel, so it has
            // room for the three bytes per pixel looked up here.
            auto* rgb = static_cast<uint8_t*>(h->lineBuffer);
            for (size_t x = 0; x < w; ++x) {
                const OXA_PaletteEntry& e = info.palette[idx[x]];
                rgb[3 * x] = e.red;
                rgb[3 * x + 1] = e.green;
                rgb[3 * x + 2] = e.blue;
            }
            EmitColour(s, rgb);
        }
    }
    return WriteText(s);
}

}  // namespace

GostraState* Open(OXA_Handle* h) {
    // Reading is refused here, whatever opened the handle.
    if (h->mode[0] == 'r') {
        errno = OXA_ERR_UNSUPPORTED;
        return nullptr;
    }
    return oxa::OpenWithState<GostraState>(h, oxa::kLargeStreamBuffer);
}

Status WriteInfo(OXA_Handle* h) {
    GostraState& s = *State(h);
    OXA_ImageInfo& info = *h->info;
    // A second WriteInfo call is refused once the header has been written.
    if (s.writing) return Unsupported();
    const int position = ChoosePosition(info);
    if (position < 1 || position > 4) return Unsupported();
    if (info.writeOption < 0 || info.writeOption > 2) return Unsupported();
    if (info.width < 1 || info.height < 1) return Unsupported();

    s.model = kModels[position - 1];
    // Write option 0 means level 1 unless the options file says otherwise; the file is read after
    // this default, so its level overrides it.
    s.level = info.writeOption != 0 ? info.writeOption : 1;
    ReadOptionsFile(info, s);
    // Set after the options file, so a palette image is always level 2, whatever the file or the
    // write option says.
    if (s.model == OXA_CM_PALETTE) s.level = 2;
    info.colorModel = s.model;
    const int count = oxa::PaletteSize(info);
    // Checked once the model is fixed: a caller asking for position 3 with no palette or with more
    // than 256 entries gets a colour-count error.
    if (s.model == OXA_CM_PALETTE && (count < 1 || count > 256))
        return Status::Fail(OXA_ERR_COLORS);

    s.width = info.width;
    // Rounds up: width 10 gives 1 + 1 = 2 bytes.
    s.bilevelRowBytes = s.width / 8 + (s.width % 8 ? 1 : 0);
    // Only bilevel and grey images build the map; for other models the loop condition is false at
    // once and levelMap stays empty.
    for (int i = 0; i < count && (s.model == OXA_CM_BILEVEL || s.model == OXA_CM_GRAYSCALE); ++i) {
        const OXA_PaletteEntry& e = info.palette[i];
        const uint8_t grey = Grey(e.red, e.green, e.blue);
        s.levelMap.push_back(s.model == OXA_CM_GRAYSCALE ? grey : static_cast<uint8_t>(grey > 128));
    }
    h->lineBuffer = OXA_Alloc(int64_t{s.width} * 4);
    if (!h->lineBuffer) return oxa::NoMemory();
    s.row.resize(static_cast<size_t>(s.width));
    // Model, level and setPageParams must be final here, because the prolog written now depends on
    // them.
    s.text.Append(HeaderAndProlog(h, s));
    OXA_TRY(WriteText(s));
    // Set only after the header has reached the file, so after a failed WriteInfo, rows are
    // refused and Close writes no trailer.
    s.writing = true;
    return kOk;
}

Status WriteRgb(OXA_Handle* h, const uint8_t* rgb) {
    GostraState& s = *State(h);
    // There is no conversion from colours to palette indices.
    if (!s.writing || s.model == OXA_CM_PALETTE) return Unsupported();
    const size_t w = static_cast<size_t>(s.width);
    switch (s.model) {
        case OXA_CM_BILEVEL:
            PackBits(s, [&](int32_t x) {
                const uint8_t* p = rgb + 3 * x;
                return Grey(p[0], p[1], p[2]) > 128;
            });
            break;
        case OXA_CM_GRAYSCALE:
            for (size_t x = 0; x < w; ++x)
                s.row[x] = Grey(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
            Emit(s, s.row.data(), w);
            break;
        default:
            EmitColour(s, rgb);
    }
    return WriteText(s);
}

Status WriteIndex(OXA_Handle* h, const uint16_t* indices) {
    return WriteIndices(h, *State(h), indices);
}

Status WriteRle(OXA_Handle* h, const uint16_t* runs, int shift) {
    GostraState& s = *State(h);
    if (!s.writing) return Unsupported();
    // The expanded row lands in s.values, one value per pixel, and then goes through the same
    // bounds check and encoding as an index row.
    if (!oxa::ExpandRunRow(runs, shift, h->info->wideIndex != 0, s.width, s.values))
        return Unsupported();
    return WriteIndices(h, s, s.values.data());
}

Status Close(OXA_Handle* h) {
    return oxa::ReleaseState<GostraState>(h, [](GostraState& s) {
        // When WriteInfo never succeeded, nothing is appended, so no trailer follows a missing
        // header.
        if (!s.writing) return kOk;
        // A palette image ends its hex stream with '>', and its showpage lies inside the prolog's
        // DisplayImage procedure; the other models need showpage here.
        s.text.Append(s.model == OXA_CM_PALETTE ? ">\ngrestore\n%%EOF\n"
                                                : "\nshowpage\ngrestore\n%%EOF\n");
        return WriteText(s);
    });
}

}  // namespace gostra
