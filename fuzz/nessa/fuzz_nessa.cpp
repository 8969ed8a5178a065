// Feeds arbitrary bytes to the Scitex Handshake reader through the host, and
// writes what it read back through the writer: the copy must read the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/common/fuzz_reader.h"
#include "imagefmt/oxa_host.h"

namespace {

std::string g_path, g_copy;
constexpr int kMaxRows = 64;

using Image = std::vector<std::vector<int32_t>>;

// Every row up to kMaxRows, last first so that rows are stepped over; false
// when the open or any row fails.
bool ReadAll(const std::string& path, OXA_ImageInfo& info, Image& rows) {
    OXA_Handle* h = OXA_Open(path.c_str(), "i");
    if (!h) return false;
    info = *h->info;
    const int n = info.height < kMaxRows ? info.height : kMaxRows;
    // Rows are checked against the file only as they are read: a wide one is not held here.
    bool ok = info.width <= 1 << 16;
    if (ok)
        rows.assign(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(info.width)));
    for (int y = n - 1; ok && y >= 0; --y) ok = OXA_ReadIndexLine(h, y, rows[y].data()) == 0;
    if (ok && n) {
        std::vector<uint8_t> rgb(static_cast<size_t>(info.width) * 3);
        ok = OXA_ReadRgbLine(h, 0, rgb.data()) == 0;
    }
    OXA_Close(h);
    return ok;
}

void WriteBack(const OXA_ImageInfo& info, const Image& rows) {
    OXA_Handle* w = OXA_Open(g_copy.c_str(), "w");
    if (!w) return;
    w->info->width = info.width;
    w->info->height = static_cast<int32_t>(rows.size());
    // The reader's palette went with its handle; the colours do not matter here.
    w->info->paletteCount = info.paletteCount;
    w->info->palette = static_cast<OXA_PaletteEntry*>(OXA_Alloc(256 * 4));
    bool ok = OXA_WriteInfo(w) == 0;
    std::vector<uint16_t> line(static_cast<size_t>(info.width));
    for (const auto& row : rows) {
        for (size_t x = 0; x < row.size(); ++x) line[x] = static_cast<uint16_t>(row[x]);
        ok = ok && OXA_WriteIndexLine(w, line.data()) == 0;
    }
    if (OXA_Close(w) != 0 || !ok) return;
    OXA_ImageInfo again;
    Image back;
    if (!ReadAll(g_copy, again, back) || back != rows) std::abort();
    unlink(g_copy.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::KeepPluginsLoaded();
    g_path = fuzz::ScratchPath("nessa", ".hds");
    g_copy = fuzz::ScratchPath("nessa", "-copy.hds");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::PutFuzzInput(g_path, data, size)) return 0;
    OXA_ImageInfo info;
    Image rows;
    if (ReadAll(g_path, info, rows) && info.width > 0 && !rows.empty() && info.paletteCount > 0)
        WriteBack(info, rows);
    unlink(g_path.c_str());
    return 0;
}
