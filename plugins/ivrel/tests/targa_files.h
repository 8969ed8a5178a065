// Building TARGA files byte by byte, and reading images through the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ivrel_test {

struct Header {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 2;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t pixelBits = 24;
    uint8_t descriptor = 0x20;
};

std::vector<uint8_t> HeaderBytes(const Header& h);

// An RGB image: width, height and 3 bytes per pixel, top row first.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const Rgb&) const = default;
};

// Reads every row through the host; returns false when the open or a row fails.
bool ReadThroughHost(const std::string& path, Rgb& out, int* model = nullptr);
// Writes RGB rows through the host with the given model position (0 = choose).
bool WriteThroughHost(const std::string& path, const Rgb& img, int position);
// Reads a binary PPM (P6, maxval 255).
bool ReadPpm(const std::string& path, Rgb& out);
void WritePpm(const std::string& path, const Rgb& img);
// Points the host at the build's plug-ins.
void UseBuildPlugins();

}  // namespace ivrel_test
