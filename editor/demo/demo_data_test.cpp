// The demo data kept in the repository is what its generator makes, and the
// demo batch maps it: the curtains change, the wall does not.
#include <gtest/gtest.h>

#include "editor/core/image_buffer.h"
#include "imagefmt/oxa_host.h"
#include "testing/temp_dir.h"

namespace {

using kex::testing::ReadFile;
using kex::testing::RunCommand;

// Each of the four files from a fresh run of make_demo must match the kept copy byte for byte. The
// streamed file name tells which one differs.
TEST(DemoDataTest, TheGeneratorMakesTheKeptFiles) {
    kex::testing::TempDir dir;
    const std::string bin = kex::testing::PluginDir();
    ASSERT_EQ(RunCommand(bin + "/make_demo " + dir.path()), 0);
    const std::string kept = kex::testing::SourceDir() + "/editor/demo/data/";
    for (const char* f : {"models/drape.tga", "patterns/damask.dorvik", "drape.aio", "drape.txt"})
        EXPECT_EQ(ReadFile(dir.file(f)), ReadFile(kept + f)) << f;
}

TEST(DemoDataTest, TheDemoBatchMapsTheCurtains) {
    kex::testing::TempDir dir;
    const std::string data = kex::testing::SourceDir() + "/editor/demo/data";
    const std::string out = dir.file("drape.tga");
    // The batch runs from the data directory so that the script's relative paths resolve, and with
    // DISPLAY removed from the environment so that it needs no display.
    ASSERT_EQ(RunCommand("cd " + data + " && env -u DISPLAY " + kex::testing::PluginDir() +
                         "/tessaro -b drape.txt " + out + " >/dev/null"),
              0);
    // The format table points at the plug-in directory only while the two images load.
    oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
    tessaro::CImageBuffer result, photo;
    ASSERT_EQ(result.Load(out), 1);
    ASSERT_EQ(photo.Load(data + "/models/drape.tga"), 1);
    oxa::testing::ResetFormatTable(nullptr);
    ASSERT_EQ(result.Width(), 800);
    ASSERT_EQ(result.Height(), 600);
    // This compares the first three of a pixel's four bytes, so the fourth byte may differ.
    auto same = [&](int x, int y) {
        return std::equal(result.RowAddress(y) + 4 * x, result.RowAddress(y) + 4 * x + 3,
                          photo.RowAddress(y) + 4 * x);
    };
    // The wall and the floor lie outside every mapped outline and must match the photograph;
    // points in the curtains and the valance must not.
    EXPECT_TRUE(same(5, 300)) << "the wall";
    EXPECT_TRUE(same(400, 590)) << "the floor";
    EXPECT_FALSE(same(200, 300)) << "the left curtain";
    EXPECT_FALSE(same(600, 300)) << "the right curtain";
    EXPECT_FALSE(same(400, 50)) << "the valance";
}

}  // namespace
