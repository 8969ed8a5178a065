// The pattern cache through the host: TARGA patterns, Calvera III patterns with
// colorways, and synthetic ones from the row recorder for sizes and failures.
#include "editor/core/pattern_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "testing/plugins/rowlog/rowlog.h"

namespace tessaro::test {
namespace {

// File names of the entries in slot order, from 0 up to Count().
std::vector<std::string> Names(const CPatternCache& c) {
    std::vector<std::string> names;
    for (int i = 0; i < c.Count(); ++i) names.push_back(c.Entry(i)->fileName);
    return names;
}

// The first three bytes of a pattern pixel, in the order the entry stores them.
std::array<uint8_t, 3> PixelOf(const PatternEntry& e, int x, int y) {
    const uint8_t* p = e.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

// Red, green, blue of a 32-bit image pixel.
std::array<uint8_t, 3> ImagePixel(const CImageBuffer& b, int x, int y) {
    // The image stores each pixel as four bytes with blue first, so the first three are reversed
    // to compare directly with PixelOf triples.
    const uint8_t* p = b.RowAddress(y) + 4 * x;
    return {p[2], p[1], p[0]};
}

// StoreTest supplies the temporary directory, the recording ui and the Targa file writer used
// below; each test gets its own empty cache.
class PatternCacheTest : public StoreTest {
protected:
    CPatternCache cache;
};

TEST_F(PatternCacheTest, TwoLoadsAreTwoUsesOfOneEntry) {
    const std::string path = Targa("a.tga", 9, 7, 3);
    ui.Clear();
    // Load returns 1 when the pattern is held afterwards and 0 when it is refused.
    ASSERT_EQ(cache.Load(path, -1), 1);
    ASSERT_EQ(cache.Load(path, -1), 1);
    ASSERT_EQ(cache.Count(), 1);
    const PatternEntry& e = *cache.Find(path);
    EXPECT_EQ(e.useCount, 2);
    EXPECT_EQ(e.width, 9);
    EXPECT_EQ(e.height, 7);
    EXPECT_EQ(PixelOf(e, 4, 5), (std::array<uint8_t, 3>{4 * 7 + 3, 25, 3}));
    // Read once, with its status text and a progress bar over its rows.
    EXPECT_EQ(ui.statusTexts.front(), "Loading pattern  " + path);
    // The progress range is the row count, 7 here.
    EXPECT_EQ(ui.progressRanges, std::vector<int>{7});
    EXPECT_EQ(ui.progressEnds, 1);

    cache.Release(path);
    EXPECT_EQ(cache.Find(path)->useCount, 1);
    // The second Release brings the use count to 0 and removes the entry.
    cache.Release(path);
    EXPECT_EQ(cache.Count(), 0);
    cache.Release(path);  // no longer loaded: nothing
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find(""), nullptr);
}

// Removing an entry closes the gap: later entries move down one slot and keep their order.
TEST_F(PatternCacheTest, RemovedSlotsClose) {
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(Targa("p" + std::to_string(i) + ".tga", 8, 8, i));
        ASSERT_EQ(cache.Load(paths.back(), -1), 1);
    }
    cache.Release(paths[3]);
    EXPECT_EQ(Names(cache), (std::vector<std::string>{paths[0], paths[1], paths[2], paths[4]}));
    // A slot index at or past Count() yields nullptr.
    EXPECT_EQ(cache.Entry(4), nullptr);
    // Remove works by slot index, here dropping the first entry.
    cache.Remove(0);
    EXPECT_EQ(Names(cache), (std::vector<std::string>{paths[1], paths[2], paths[4]}));
}

TEST_F(PatternCacheTest, FullCacheRefusesOnlyNewPatterns) {
    std::vector<std::string> paths;
    for (int i = 0; i < CPatternCache::kMaxEntries + 1; ++i)
        paths.push_back(Targa("p" + std::to_string(i) + ".tga", 8, 8, i));
    for (int i = 0; i < CPatternCache::kMaxEntries; ++i) ASSERT_EQ(cache.Load(paths[i], -1), 1);
    ui.Clear();
    // One file past kMaxEntries is refused with a single error message and adds nothing.
    EXPECT_EQ(cache.Load(paths.back(), -1), 0);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_TOO_MANY_PATTERNS});
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
    // A pattern already held is never refused.
    EXPECT_EQ(cache.Load(paths[7], -1), 1);
    EXPECT_EQ(cache.Find(paths[7])->useCount, 2);
    EXPECT_EQ(cache.Count(), CPatternCache::kMaxEntries);
}

TEST_F(PatternCacheTest, RefusalsAddNothing) {
    EXPECT_EQ(cache.Load(dir.file("absent.tga"), -1), 0);
    const std::string path = Targa("big.tga", 64, 64);
    // With only 4096 bytes reported free, the 64 x 64 pattern's 12288 pixel bytes cannot fit, so
    // it is refused as too big.
    CPatternCache::SetMemorySource([] { return uint64_t{4096}; });
    EXPECT_EQ(cache.Load(path, -1), 0);
    // The memory source is static, shared by every cache, so nullptr is passed before the same
    // file is loaded again, which then succeeds.
    CPatternCache::SetMemorySource(nullptr);
    EXPECT_EQ(ui.MessageIds(), (std::vector<int>{IDS_PATTERN_NOT_LOADED, IDS_PATTERN_TOO_BIG}));
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Load(path, -1), 1);
}

TEST_F(PatternCacheTest, SizePreviewAndMemory) {
    const std::string path = Targa("a.tga", 16, 12);
    ASSERT_EQ(cache.Load(path, -1), 1);
    int w = 0, h = 0;
    EXPECT_EQ(cache.GetSize(path, w, h), 1);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(cache.GetSize("other", w, h), 0);
    ASSERT_NE(cache.GetPreview(path), nullptr);
    EXPECT_EQ(cache.GetPreview("other"), nullptr);
    const CImageBuffer& p = *cache.GetPreview(path);
    // The expected total is the entry struct, three bytes per pattern pixel (16 * 12 * 3 = 576), a
    // fixed 40 and four bytes per preview pixel.
    const double expected =
        sizeof(PatternEntry) + 16 * 12 * 3 + 40.0 + 4.0 * p.Width() * p.Height();
    EXPECT_DOUBLE_EQ(cache.MemoryUsed(), expected);
}

// The fixture is copied into the temporary directory so the test can delete the copy later.
TEST_F(PatternCacheTest, ColorwaysOfACalveraPattern) {
    const std::string path = dir.file("design.dorvik");
    std::filesystem::copy_file(
        kex::testing::SourceDir() + "/editor/core/tests/pattern_fixtures/colorways.dorvik", path);
    ASSERT_EQ(cache.Load(path, -1), 1);
    PatternEntry& e = *cache.Find(path);
    EXPECT_EQ(e.colorwayCount, 2);
    EXPECT_EQ(e.colorwayNames, (std::vector<std::string>{"Classic", "Night"}));
    EXPECT_EQ(e.currentColorway, 0);
    EXPECT_EQ(PixelOf(e, 0, 0), (std::array<uint8_t, 3>{200, 10, 10}));
    EXPECT_DOUBLE_EQ(e.resolutionX, 11.8);
    EXPECT_EQ(e.dropX, 3);
    EXPECT_EQ(e.dropY, 1);

    // Naming colorway 1 for a held entry rewrites its pixels and preview in place without adding a
    // use.
    ASSERT_EQ(cache.Load(path, 1), 1);
    EXPECT_EQ(e.currentColorway, 1);
    EXPECT_EQ(e.useCount, 1);
    EXPECT_EQ(PixelOf(e, 0, 0), (std::array<uint8_t, 3>{10, 10, 90}));
    EXPECT_EQ(PixelOf(e, 2, 0), (std::array<uint8_t, 3>{40, 40, 40}));
    EXPECT_EQ(ImagePixel(*e.preview, 0, 0), (std::array<uint8_t, 3>{10, 10, 90}));
    ui.Clear();
    EXPECT_EQ(cache.Load(path, 1), 1);  // the same colorway: nothing read
    EXPECT_TRUE(ui.statusTexts.empty());

    // A colorway change that cannot read the file keeps the entry as it was,
    // and leaves the telling to the dialog that asked for it.
    std::filesystem::remove(path);
    EXPECT_EQ(cache.Load(path, 0), 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(e.currentColorway, 1);
    EXPECT_EQ(PixelOf(e, 0, 0), (std::array<uint8_t, 3>{10, 10, 90}));
    EXPECT_EQ(e.useCount, 1);
}

// Synthetic patterns of the row recorder: any size without a large file.
class SyntheticPatternTest : public ::testing::Test {
protected:
    // Points the format table at the row recorder plugin so the .rec files below go through it;
    // TearDown resets the table with nullptr.
    void SetUp() override {
        const std::string root = KEX_TEST_PLUGIN_ROOT "/rowlog";
        oxa::testing::ResetFormatTable(root.c_str());
    }
    void TearDown() override { oxa::testing::ResetFormatTable(nullptr); }
    // Writes only a header, RECD with width, height and any extra fields, padded with spaces to
    // rowlog::kHeaderSize; no pixel data is written.
    std::string Synthetic(int w, int h, const std::string& fields = "") {
        std::string header = "RECD " + std::to_string(w) + " " + std::to_string(h) + " " + fields;
        header.resize(rowlog::kHeaderSize, ' ');
        // The counter n keeps names unique, since the hand-worked files below repeat sizes already
        // written in the loop.
        const std::string path = dir.file(std::to_string(w) + "x" + std::to_string(h) + "-" +
                                          std::to_string(++n) + ".rec");
        kex::testing::WriteFile(path, header);
        return path;
    }
    kex::testing::TempDir dir;
    kex::testing::RecordingUi ui;
    CPatternCache cache;
    int n = 0;
};

// The sizes cover wider and taller shapes, an exact double and an exact fit of 101 x 61, and one
// smaller than the preview.
TEST_F(SyntheticPatternTest, PreviewAndThumbnailSizes) {
    for (auto [w, h] : {std::pair{50, 30}, {1000, 500}, {202, 61}, {101, 61}, {61, 101}, {7, 3}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::string path = Synthetic(w, h);
        ASSERT_EQ(cache.Load(path, -1), 1);
        const PatternEntry& e = *cache.Find(path);
        // The larger ratio to 101 x 61, sides truncated.
        const double s = std::max(w / 101.0, h / 61.0);
        ASSERT_TRUE(e.preview);
        EXPECT_EQ(e.preview->Width(), static_cast<int>(w / s));
        EXPECT_EQ(e.preview->Height(), static_cast<int>(h / s));
        // The bottom-right preview pixel must equal the pattern pixel at its coordinates times s,
        // truncated, so the preview samples by truncating scaled coordinates.
        const int r = e.preview->Height() - 1, c = e.preview->Width() - 1;
        const uint8_t* src = e.Pixel(static_cast<int>(c * s), static_cast<int>(r * s));
        EXPECT_EQ(ImagePixel(*e.preview, c, r), (std::array<uint8_t, 3>{src[0], src[1], src[2]}));

        // The thumbnail is a 64 x 64 square holding the pattern scaled by its longer side and
        // centred; for 1000 x 500, t = 15.625, the image is 64 x 32 and y0 = 16.
        const double t = std::max(w, h) / 64.0;
        const int tw = static_cast<int>(w / t), th = static_cast<int>(h / t);
        const int x0 = (64 - tw) / 2, y0 = (64 - th) / 2;
        ASSERT_TRUE(e.thumbnail);
        EXPECT_EQ(e.thumbnail->Width(), 64);
        EXPECT_EQ(e.thumbnail->Height(), 64);
        // The margin around the scaled pattern is grey 245; it is checked only on sides where a
        // margin exists.
        const std::array<uint8_t, 3> grey{245, 245, 245};
        if (y0 > 0) {
            EXPECT_EQ(ImagePixel(*e.thumbnail, x0, y0 - 1), grey);
        }
        if (x0 > 0) {
            EXPECT_EQ(ImagePixel(*e.thumbnail, x0 - 1, y0), grey);
        }
        const uint8_t* first = e.Pixel(0, 0);
        EXPECT_EQ(ImagePixel(*e.thumbnail, x0, y0),
                  (std::array<uint8_t, 3>{first[0], first[1], first[2]}));
        // Releasing each one leaves the cache empty for the hand-worked loads below.
        cache.Release(path);
    }
    // Sizes worked out by hand.
    const std::string a = Synthetic(50, 30), b = Synthetic(1000, 500), c = Synthetic(202, 61);
    for (const auto& p : {a, b, c}) ASSERT_EQ(cache.Load(p, -1), 1);
    // 50 x 30: s = 50 / 101, so the width is 101 and the height 30 * 101 / 50 = 60.6, truncated to
    // 60; 1000 x 500 gives 50.5 and 202 x 61, with s = 2, gives 30.5, both truncated.
    EXPECT_EQ(cache.Find(a)->preview->Width(), 101);
    EXPECT_EQ(cache.Find(a)->preview->Height(), 60);
    EXPECT_EQ(cache.Find(b)->preview->Height(), 50);
    EXPECT_EQ(cache.Find(c)->preview->Height(), 30);
}

TEST_F(SyntheticPatternTest, ResolutionZeroIsTenPixelsPerMillimetre) {
    // The second and third fields are the X and Y resolutions; in the first file the fourth and
    // fifth are the drops.
    const std::string zero = Synthetic(20, 10, "-1 0 0 4 5"), own = Synthetic(20, 10, "-1 3.5 7");
    ASSERT_EQ(cache.Load(zero, -1), 1);
    ASSERT_EQ(cache.Load(own, -1), 1);
    EXPECT_EQ(cache.Find(zero)->resolutionX, 10.0);
    EXPECT_EQ(cache.Find(zero)->resolutionY, 10.0);
    EXPECT_EQ(cache.Find(zero)->dropX, 4);
    EXPECT_EQ(cache.Find(zero)->dropY, 5);
    EXPECT_EQ(cache.Find(own)->resolutionX, 3.5);
    EXPECT_EQ(cache.Find(own)->resolutionY, 7.0);
}

TEST_F(SyntheticPatternTest, TheLargestSizeAFileCanDeclareIsTooBig) {
    // The largest int32 width and height are refused as too big with one message and no entry.
    EXPECT_EQ(cache.Load(Synthetic(2147483647, 2147483647), -1), 0);
    EXPECT_EQ(ui.MessageIds(), std::vector<int>{IDS_PATTERN_TOO_BIG});
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(SyntheticPatternTest, ARowThatFailsFailsTheLoad) {
    // The field 11 makes the recorder fail a row; the load adds no entry, ends the progress bar
    // once and puts the idle status text back.
    const std::string path = Synthetic(30, 20, "11");
    EXPECT_EQ(cache.Load(path, -1), 0);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(ui.progressEnds, 1);
    EXPECT_EQ(ui.statusTexts.back(), "Welcome to KEX software!");
}

}  // namespace
}  // namespace tessaro::test
