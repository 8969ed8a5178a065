// Shared by the image buffer tests: images served by the row recorder and
// pixel access to a loaded buffer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "editor/core/image_buffer.h"
#include "editor/core/ui.h"
#include "imagefmt/oxa_host.h"
#include "testing/plugins/rowlog/rowlog.h"
#include "testing/recording_ui.h"
#include "testing/temp_dir.h"

namespace tessaro::test {

using kex::testing::RecordingUi;

using Rgb = std::array<uint8_t, 3>;

// Red, green, blue of pixel (x, y) of the buffer; the fourth byte must be 0.
inline Rgb PixelAt(const CImageBuffer& b, int x, int y) {
    const uint8_t* p = b.RowAddress(y) + 4 * x;
    return {p[2], p[1], p[0]};
}

// The directory of the row recorder plug-in.
inline std::string RowlogDir() {
    return KEX_TEST_PLUGIN_ROOT "/rowlog";
}

// Images served by the row recorder, a UI that records, a scratch directory.
class RowlogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kex::testing::FileExists(RowlogDir() + "/rowlog.so")) << RowlogDir();
        oxa::testing::ResetFormatTable(RowlogDir().c_str());
    }
    void TearDown() override { oxa::testing::ResetFormatTable(nullptr); }

    // A synthetic image; `fields` continue the header after the size.
    std::string Synthetic(const std::string& name, int w, int h, const std::string& fields = "") {
        std::string header = "RECD " + std::to_string(w) + " " + std::to_string(h) + " " + fields;
        header.resize(rowlog::kHeaderSize, ' ');
        const std::string path = dir.file(name + ".rec");
        kex::testing::WriteFile(path, header);
        return path;
    }

    // The rows asked of `path` so far (and forget them).
    static std::vector<int> RowsAsked(const std::string& path) {
        std::vector<int> rows;
        std::ifstream in(path + ".log");
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != 'n') rows.push_back(std::stoi(line));
        }
        in.close();
        std::remove((path + ".log").c_str());
        return rows;
    }

    // The files of the scratch directory, logs left out.
    std::vector<std::string> Images() const {
        std::vector<std::string> names;
        for (auto& n : kex::testing::ListNames(dir.path())) {
            if (n.size() < 4 || n.compare(n.size() - 4, 4, ".log") != 0) names.push_back(n);
        }
        return names;
    }

    kex::testing::TempDir dir;
    RecordingUi ui;
};

// Red, green, blue of synthetic pixel (x, y).
inline Rgb SyntheticAt(int64_t x, int64_t y) {
    Rgb rgb;
    rowlog::Pixel(x, y, rgb.data());
    return rgb;
}

}  // namespace tessaro::test
