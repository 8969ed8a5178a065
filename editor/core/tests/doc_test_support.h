// Shared by the data store, document and pattern cache tests: a UI with the
// document dialogs scripted, a scratch settings file, small TARGA images and
// the comparison of objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/core/image_buffer.h"
#include "editor/core/map_object.h"
#include "imagefmt/oxa_host.h"
#include "platform/oxadlg/oxadlg.h"
#include "testing/recording_ui.h"
#include "testing/temp_dir.h"

namespace tessaro::test {

class DocUi : public kex::testing::RecordingUi {
public:
    struct Dialog {
        bool save;
        std::string directory;
    };
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    bool ChooseDocumentFile(bool save, const std::string& directory, std::string& path) override {
        dialogs.push_back({save, directory});
        if (documents.empty()) return false;
        path = documents.front();
        documents.pop_front();
        return !path.empty();
    }
    // Paths the document dialogs answer with, in order ("" cancels).
    std::deque<std::string> documents;
    std::vector<Dialog> dialogs;
    std::vector<std::string> titles;
};

// The user's settings in a scratch file, the image dialogs headless, the
// plug-ins of the build.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KEX_REGISTRY_USER", dir.file("user.reg").c_str(), 1);
        oxadlg::SetBackend(&dialogs);
        oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
    }
    void TearDown() override {
        oxadlg::SetBackend(nullptr);
        oxa::testing::ResetFormatTable(nullptr);
        // Back to a path that can be neither read nor written, never the real one.
        setenv("KEX_REGISTRY_USER", "/dev/null/kex-test-user", 1);
    }

    // (The host reads 128 bytes of every file it opens: keep w x h x 3 above 110.)
    // A w x h TARGA file whose pixel (x, y) is red x * 7 + seed, green y * 5,
    // blue seed (through the TARGA plug-in).
    std::string Targa(const std::string& name, int w, int h, int seed = 0) {
        CImageBuffer b;
        EXPECT_TRUE(b.MakeSolid(w, h, 0));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                uint8_t* p = b.RowAddress(y) + 4 * x;
                p[0] = static_cast<uint8_t>(seed);
                p[1] = static_cast<uint8_t>(y * 5);
                p[2] = static_cast<uint8_t>(x * 7 + seed);
            }
        }
        const std::string path = dir.file(name);
        EXPECT_TRUE(b.Save(path, 0, 0)) << path;
        return path;
    }

    // Cuts the file at `path` to half its bytes, as a copy that stopped half way.
    static void CutInHalf(const std::string& path) {
        auto bytes = kex::testing::ReadFile(path);
        bytes.resize(bytes.size() / 2);
        kex::testing::WriteFile(path, bytes);
    }
    // The status text of a background whose file ended at `row` of `height`.
    static std::string CutShortText(int row, int height) {
        return "Image cut short at row " + std::to_string(row) + " of " + std::to_string(height) +
               ": the rows below are grey";
    }

    kex::testing::TempDir dir;
    oxadlg::Headless dialogs;
    DocUi ui;
};

inline void ExpectSamePolyline(const MapPolyline& a, const MapPolyline& b) {
    EXPECT_EQ(a.type, b.type);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
        EXPECT_EQ(a.points[i].x, b.points[i].x) << i;
        EXPECT_EQ(a.points[i].y, b.points[i].y) << i;
    }
}

inline void ExpectSameMeter(const Meter& a, const Meter& b) {
    EXPECT_EQ(a.GetState(), b.GetState());
    if (a.GetState() == Meter::kComplete && b.GetState() == Meter::kComplete) {
        EXPECT_EQ(a.pixelLength, b.pixelLength);
        EXPECT_DOUBLE_EQ(a.realLength, b.realLength);
    }
}

inline void ExpectSameObject(const CMapObject& a, const CMapObject& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.patternFile, b.patternFile);
    EXPECT_DOUBLE_EQ(a.scale, b.scale);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.refColor, b.refColor);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.imagePivotX, b.imagePivotX);
    EXPECT_EQ(a.imagePivotY, b.imagePivotY);
    EXPECT_EQ(a.patternPivotX, b.patternPivotX);
    EXPECT_EQ(a.patternPivotY, b.patternPivotY);
    EXPECT_EQ(a.lightLevel, b.lightLevel);
    ExpectSameMeter(a.meter, b.meter);
    ASSERT_EQ(a.PolylineCount(), b.PolylineCount());
    for (int i = 0; i < a.PolylineCount(); ++i) ExpectSamePolyline(a.polylines[i], b.polylines[i]);
}

// A complete meter as a document reads it back.
inline Meter CompleteMeter(int32_t pixels, double millimetres) {
    Meter m;
    m.Clear();
    m.SetStart(1, 0);
    m.SetEnd(1, 0);
    m.pixelLength = pixels;
    m.realLength = millimetres;
    return m;
}

}  // namespace tessaro::test
