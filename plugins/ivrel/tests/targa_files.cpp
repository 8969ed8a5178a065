/*
 * Test helpers that build TARGA header bytes field by field and move images between files and the
 * in-memory Rgb type, either through the host's open, read, write and close calls or as binary PPM
 * text. The host helpers open a handle, read or fill its info, go row by row from the top and
 * close the handle. A read stops at the first row that fails, and a write stops at the first
 * failing step but still closes. UseBuildPlugins points the host's format table at the build's
 * plug-in folder before any file is opened.
 */
#include "plugins/ivrel/tests/targa_files.h"

#include <cstdio>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "testing/temp_dir.h"

namespace ivrel_test {

// Lays out the 18-byte header with each 16-bit field low byte first, so a width of 300 (0x012C)
// becomes 0x2C then 0x01. The four zero bytes stand in the origin fields, which Header does not
// carry.
std::vector<uint8_t> HeaderBytes(const Header& h) {
    return {h.idLength,
            h.mapType,
            h.imageType,
            static_cast<uint8_t>(h.mapFirst),
            static_cast<uint8_t>(h.mapFirst >> 8),
            static_cast<uint8_t>(h.mapLength),
            static_cast<uint8_t>(h.mapLength >> 8),
            h.mapEntryBits,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(h.width),
            static_cast<uint8_t>(h.width >> 8),
            static_cast<uint8_t>(h.height),
            static_cast<uint8_t>(h.height >> 8),
            h.pixelBits,
            h.descriptor};
}

bool ReadThroughHost(const std::string& path, Rgb& out, int* model) {
    OXA_Handle* h = OXA_Open(path.c_str(), "r");
    if (!h) return false;
    out.width = h->info->width;
    out.height = h->info->height;
    if (model) *model = h->info->colorModel;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    // Only the first width * 3 bytes of each row are copied out; the extra 10000 bytes give the
    // row read room past that end.
    std::vector<uint8_t> row(static_cast<size_t>(out.width) * 3 + 10000);
    bool ok = true;
    for (int y = 0; ok && y < out.height; ++y) {
        ok = OXA_ReadRgbLine(h, y, row.data()) == 0;
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.width * 3, row.data(),
                    static_cast<size_t>(out.width) * 3);
    }
    OXA_Close(h);
    return ok;
}

bool WriteThroughHost(const std::string& path, const Rgb& img, int position) {
    OXA_Handle* h = OXA_Open(path.c_str(), "w");
    if (!h) return false;
    h->info->width = img.width;
    h->info->height = img.height;
    h->info->colorModel = position;
    bool ok = OXA_WriteInfo(h) == 0;
    for (int y = 0; ok && y < img.height; ++y)
        ok = OXA_WriteRgbLine(h, img.pixels.data() + static_cast<size_t>(y) * img.width * 3) == 0;
    // OXA_Close is called first in the && chain, so the handle is closed even after a failed
    // description or row, and a failing close also fails the write.
    return OXA_Close(h) == 0 && ok;
}

bool ReadPpm(const std::string& path, Rgb& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int maxval = 0;
    // Spaces in the format match any run of whitespace. The fgetc eats the single byte after
    // maxval, so the fread starts at the first pixel byte.
    bool ok = std::fscanf(f, "P6 %d %d %d", &out.width, &out.height, &maxval) == 3 &&
              maxval == 255 && std::fgetc(f) != EOF;
    if (ok) {
        out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
        ok = std::fread(out.pixels.data(), 1, out.pixels.size(), f) == out.pixels.size();
    }
    std::fclose(f);
    return ok;
}

void WritePpm(const std::string& path, const Rgb& img) {
    std::string text =
        "P6\n" + std::to_string(img.width) + " " + std::to_string(img.height) + "\n255\n";
    // Pixel bytes follow the text header unchanged, three per pixel and top row first, as ReadPpm
    // expects.
    text.append(reinterpret_cast<const char*>(img.pixels.data()), img.pixels.size());
    kex::testing::WriteFile(path, text);
}

void UseBuildPlugins() {
    oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
}

}  // namespace ivrel_test
