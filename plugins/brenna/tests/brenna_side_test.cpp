// Inks and colorways from the side files beside a Vemlo image, read through
// the host and released by it (the sanitizers watch every close).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "plugins/brenna/color.h"
#include "plugins/brenna/side_files.h"
#include "plugins/brenna/tests/vemlo_files.h"
#include "testing/plugin_images.h"
#include "testing/temp_dir.h"

using namespace brenna_test;
using kex::testing::TempDir;
using kex::testing::UseBuildPlugins;
using kex::testing::WriteFile;

namespace {

class BrennaSide : public ::testing::Test {
protected:
    // Runs UseBuildPlugins before each test body, so it always comes before the first Open; each
    // test also gets its own TempDir `dir`, which all the helpers below write into.
    void SetUp() override { UseBuildPlugins(); }

    // A one-pixel image with the 256-entry ramp palette in a 1312-byte header.
    std::string LongImage(const std::string& name = "rose.brenna") {
        // Writes the header with version 402 and a 256-entry ramp palette, then one zero byte as
        // the single pixel. Calling it again with the same name overwrites the file. The default
        // stem "rose" is the one the side files written by Side must share to be found.
        WriteFile(dir.file(name),
                  Cat({LongHeaderBytes({.version = 402, .palette = RampPalette(256)}), {0}}));
        return dir.file(name);
    }
    // A one-pixel image of the 54-byte header with `palette` entries after it.
    std::string ShortImage(int palette, const std::string& name = "rose.brenna") {
        Bytes file =
            Cat({ShortHeaderBytes({.paletteCount = palette}), RampPalette(palette), Bytes(4, 0)});
        // Pads with zero bytes up to at least 128 bytes, so a small palette still gives a file of
        // that length; a file already longer is left as it is.
        file.resize(std::max<size_t>(file.size(), 128));
        WriteFile(dir.file(name), file);
        return dir.file(name);
    }
    // Side files go into the same directory as the image; only a name beside the image with the
    // same stem is picked up.
    void Side(const std::string& name, const Bytes& bytes) { WriteFile(dir.file(name), bytes); }

    // A null handle is reported together with errno but is still returned, so every caller follows
    // with ASSERT_NE before it dereferences `h->info`.
    OXA_Handle* Open(const std::string& path) {
        OXA_Handle* h = OXA_Open(path.c_str(), "r");
        EXPECT_NE(h, nullptr) << errno;
        return h;
    }

    TempDir dir;
};

// Shared by several tests. QuaInksAndVarColorways expects these three records printed in this
// order and stored as inks 1 to 3, after the paper at index 0.
std::vector<QuaInk> ThreeInks() {
    // Key index 1 never enters the position table: entry 1 is always the paper.
    return {{"Red", {5, 6}}, {"Key one", {1, 2}}, {"Blue", {7}}};
}

std::string Name(const char (&field)[32]) {
    // A name field may fill all 32 bytes with no terminator. strnlen stops at 32, so a full field
    // gives a 32-character string without reading past the array.
    return std::string(field, strnlen(field, sizeof field));
}

}  // namespace

TEST_F(BrennaSide, QuaInksAndVarColorways) {
    const std::string image = LongImage();
    Side("rose.qua", QuaFile(ThreeInks()));
    Side("rose.var",
         VarFile(2, 2, 4,
                 {{{"Crimson", 5, {200, 0, 0}, 20.0f, 75},
                   {"Paper", 1, {255, 255, 255}, 90.0f, 50},  // white on the paper: no L*a*b*
                   {"Navy", 57, {0, 0, 90}, 0.0f, 25},        // 57 is looked up as 7
                   {"None", 6, {9, 9, 9}, 50.0f, 99}},        // 6 names no ink
                  {{"Longname7", 7, {1, 2, 3}}, {"Later", 7, {4, 5, 6}}}}));
    // Opening the image prints one line per .qua ink, with its key and name. The capture pins that
    // output and keeps it out of the test log.
    testing::internal::CaptureStdout();
    OXA_Handle* h = Open(image);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "5 |Red|\n1 |Key one|\n7 |Blue|\n");
    ASSERT_NE(h, nullptr);
    const OXA_ImageInfo& info = *h->info;

    // Four inks: the paper at index 0 followed by the three .qua records.
    ASSERT_EQ(info.inkCount, 4);
    const OXA_Ink& paper = info.inks[0];
    // The paper is white with two levels; its level 1 has both value and coverage at 255.
    EXPECT_EQ(paper.levelCount, 2);
    EXPECT_EQ(paper.rgb[0] + paper.rgb[1] + paper.rgb[2], 3 * 255);
    EXPECT_EQ(paper.levelValue[1], 255);
    EXPECT_EQ(paper.levelCoverage[1], 255);
    EXPECT_STREQ(info.inks[1].name, "Red");
    EXPECT_EQ(info.inks[1].rgb[1], 10);  // palette entry 5 of the ramp
    // Red's level map entries 5 and 6 sum to 2, while entry 7, which belongs to Blue, is 0 here
    // and 1 in ink 3's map.
    EXPECT_EQ(info.inks[1].levelMap[5] + info.inks[1].levelMap[6], 2);
    EXPECT_EQ(info.inks[1].levelMap[7], 0);
    EXPECT_EQ(info.inks[2].rgb[2], 3);
    EXPECT_EQ(info.inks[3].levelMap[7], 1);
    // The expected strengths fit 2 × (s − 50) clamped to ±100: 75 gives 50, 25 gives −50, 50 gives
    // 0. VarKindsAndStrengths checks the clamp with 32767, −32768 and 0.
    EXPECT_EQ(info.inks[1].strength, 50);   // 75
    EXPECT_EQ(info.inks[3].strength, -50);  // 25
    EXPECT_EQ(info.inks[0].strength, 0);    // 50 leaves it

    ASSERT_EQ(info.colorwayCount, 2);
    EXPECT_STREQ(info.colorways[1].name, "2");
    // Colorway items are indexed by ink, not by .var record order: item 1 is Red (Crimson), item 3
    // is Blue (Navy) and item 0 is the paper.
    const OXA_ColorwayInk* first = info.colorways[0].items;
    EXPECT_EQ(Name(first[1].colorName), "Crimson");
    EXPECT_EQ(first[1].rgb[0], 200);
    ASSERT_EQ(first[1].kind, 2);
    // The Crimson record carries the flat spectrum value 20. Recomputing it with the same library
    // function lets the test compare for exact equality rather than with a tolerance.
    brenna::Spectrum flat;
    flat.fill(20.0f);
    float L, a, b;
    brenna::Color_SpectrumToLab(flat, L, a, b);
    EXPECT_EQ(first[1].value.coords[0], L);
    EXPECT_EQ(first[1].value.coords[2], b);
    EXPECT_EQ(first[0].kind, 0);
    EXPECT_EQ(Name(first[0].colorName), "Paper");
    EXPECT_EQ(Name(first[3].colorName), "Navy");
    EXPECT_EQ(first[3].kind, 0);  // no spectrum
    // Ink 2 ("Key one") receives no .var entry in this colorway, so its item stays zeroed.
    EXPECT_EQ(first[2].rgb[0], 0);
    const OXA_ColorwayInk* second = info.colorways[1].items;
    EXPECT_EQ(Name(second[3].colorName), "Later");  // the later slot wins
    EXPECT_EQ(second[3].rgb[2], 6);
    // Colorways built from .qua and .var leave the details table null, unlike the .vsp path
    // checked in BspInksAndVspColorways.
    EXPECT_EQ(info.colorwayDetails, nullptr);
    OXA_Close(h);
}

TEST_F(BrennaSide, VarKindsAndStrengths) {
    const struct {
        const char* name;
        int kind;
        int strength;
        int expectedStrength;
        int expectedKind;
    } cases[] = {
        {"colours only", 0, 75, 0, 0},
        {"spectra", 1, 75, 0, 2},
        {"strength past the byte", 2, 32767, 100, 2},
        {"strength below it", 2, -32768, -100, 2},
        {"strength 0", 2, 0, -100, 2},
    };
    // Each case rewrites the image and both side files in the same directory, so no case sees
    // another's data. Only kind 2 turns the .var strength into an ink strength. Kinds 1 and 2 both
    // give kind-2 items, kind 0 gives kind 0, and the item's RGB is kept in every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = LongImage();
        Side("rose.qua", QuaFile(ThreeInks()));
        Side("rose.var", VarFile(1, c.kind, 2, {{{"Ink", 5, {1, 2, 3}, 40.0f, c.strength}}}));
        testing::internal::CaptureStdout();
        OXA_Handle* h = Open(image);
        // The captured output is thrown away; capturing only keeps the ink listing out of the log.
        testing::internal::GetCapturedStdout();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->info->inks[1].strength, c.expectedStrength);
        EXPECT_EQ(h->info->colorways[0].items[1].kind, c.expectedKind);
        EXPECT_EQ(h->info->colorways[0].items[1].rgb[2], 3);
        OXA_Close(h);
    }
}

TEST_F(BrennaSide, QuaRecordsAndNames) {
    // One capture spans all four opens below, and it is released at the end of the test.
    testing::internal::CaptureStdout();
    // The first record ends the list: only the paper.
    std::string image = LongImage();
    Side("rose.qua", QuaFile({}));
    OXA_Handle* h = Open(image);
    ASSERT_NE(h, nullptr);
    // An empty .qua leaves only the paper ink.
    EXPECT_EQ(h->info->inkCount, 1);
    OXA_Close(h);

    // Upper case only when the lower-case name is missing.
    image = LongImage("tulip.gof");
    Side("tulip.QUA", QuaFile({{"Upper", {3}}}));
    h = Open(image);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->info->inks[1].name, "Upper");
    OXA_Close(h);
    // Once a lower-case file exists it is read even though "tulip.QUA" is still present; "Two"
    // becomes ink 2.
    Side("tulip.qua", QuaFile({{"Lower", {3}}, {"Two", {4}}}));
    h = Open(image);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->info->inks[1].name, "Lower");
    OXA_Close(h);

    // A name of 22 bytes keeps 21.
    Side("tulip.qua", QuaFile({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", {3}}}));
    h = Open(image);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->info->inks[1].name, "ABCDEFGHIJKLMNOPQRSTU");
    OXA_Close(h);
    testing::internal::GetCapturedStdout();
}

TEST_F(BrennaSide, ShortQuaGivesNoInksButTheVarStillCounts) {
    const std::string image = LongImage();
    Bytes qua = QuaFile(ThreeInks());
    // Dropping the last byte makes the .qua unusable, so inkCount is 0 and not even the paper ink
    // is made. The upper-case ".VAR" is still read and gives three colorways.
    qua.pop_back();
    Side("rose.qua", qua);
    Side("rose.VAR", VarFile(3, 0, 2, {{{"Crimson", 5, {200, 0, 0}}}}));
    OXA_Handle* h = Open(image);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->inkCount, 0);
    ASSERT_EQ(h->info->colorwayCount, 3);
    // Without inks the host releases one item per palette entry.
    EXPECT_EQ(h->info->colorways[2].items[255].kind, 0);
    EXPECT_EQ(h->info->colorways[0].items[1].rgb[0], 0);  // no inks, no colours
    OXA_Close(h);
}

TEST_F(BrennaSide, VarThatCannotBeUsed) {
    const struct {
        const char* name;
        Bytes var;
        int colorways;
    } cases[] = {
        {"cut inside its strengths",
         [] {
             // Cutting the last byte truncates the file inside the strength data, so the whole
             // .var is rejected and yields no colorways.
             Bytes v = VarFile(2, 2, 3, {{{"Ink", 5, {1, 2, 3}, 1.0f, 0}}});
             v.pop_back();
             return v;
         }(),
         0},
        {"more than 50 colorways: the first 50", VarFile(60, 0, 3, {}), 50},
        {"only a header", ByteWriter().U16LE(1).U8(0).U8(1).bytes, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = LongImage();
        Side("rose.qua", QuaFile(ThreeInks()));
        Side("rose.var", c.var);
        testing::internal::CaptureStdout();
        OXA_Handle* h = Open(image);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->info->colorwayCount, c.colorways);
        EXPECT_EQ(h->info->inks[1].strength, 0);  // a file not used changes nothing
        OXA_Close(h);
    }
}

TEST_F(BrennaSide, BspInksAndVspColorways) {
    const std::vector<BspInk> inks = {{"Cyan", 3, 2}, {"Magenta", 300, 0}};
    // Both side formats are read in versions 1 and 3, and the same expectations hold for each.
    for (int version : {1, 3}) {
        SCOPED_TRACE(version);
        // The image's own palette has 4 entries while the .bsp declares 6, which is what the next
        // assertions rely on.
        const std::string image = ShortImage(4);
        Side("rose.bsp", BspFile(version, inks, {{0, 1, 2, 3}, {3, 2, 1, 0}}, 6));
        Side("rose.vsp", VspFile(version, {{"Spring", 1.5f, 2}, {"Autumn", 1e30f, 0}}, inks, 4));
        OXA_Handle* h = Open(image);
        ASSERT_NE(h, nullptr);
        const OXA_ImageInfo& info = *h->info;
        // The ".bsp" palette count rules; entries beyond the file's palette are black.
        ASSERT_EQ(info.paletteCount, 6);
        EXPECT_EQ(info.palette[3].blue, 9);
        EXPECT_EQ(info.palette[5].red + info.palette[5].green + info.palette[5].blue, 0);

        ASSERT_EQ(info.inkCount, 2);
        EXPECT_STREQ(info.inks[0].name, "Cyan");
        EXPECT_EQ(info.inks[0].levelCount, 3);
        EXPECT_EQ(info.inks[1].levelCount, 256);  // 300 in the file
        EXPECT_EQ(info.inks[1].strength, 50);
        // With 256 levels, Magenta's level value and coverage run straight through: entry 77 holds
        // 77 and entry 255 holds 255.
        EXPECT_EQ(info.inks[1].levelValue[77], 77);
        EXPECT_EQ(info.inks[1].levelCoverage[255], 255);
        // Level map entry 3 belongs to Cyan, so it reads 3 in Cyan's map and 0 in Magenta's.
        EXPECT_EQ(info.inks[0].levelMap[3], 3);
        EXPECT_EQ(info.inks[1].levelMap[3], 0);

        ASSERT_EQ(info.colorwayCount, 2);
        ASSERT_NE(info.colorwayDetails, nullptr);
        // Detail records run parallel to the colorways. Each string and number checked here is
        // what VspFile writes for that field, read back through the host.
        const OXA_ColorwayDetail& spring = info.colorwayDetails[0];
        EXPECT_STREQ(spring.name, "Spring");
        EXPECT_STREQ(spring.name2, "Spring second");
        EXPECT_STREQ(spring.field220, "fifty");
        EXPECT_STREQ(spring.fields290[4], "twelve4");
        EXPECT_EQ(spring.value352, 352);
        EXPECT_EQ(spring.values[63], 63u);
        const OXA_InkDetail& cyan = spring.inkDetails[0];
        EXPECT_STREQ(cyan.text, "Spring detail 0");
        EXPECT_STREQ(cyan.field220, "d220");
        // The float 1.5 is stored as it is and also printed with two decimals, "1.50".
        EXPECT_EQ(cyan.value, 1.5f);
        EXPECT_STREQ(cyan.valueText, "1.50");
        EXPECT_EQ(cyan.spectrum[15], 15.0f);
        ASSERT_NE(cyan.namedValues, nullptr);
        EXPECT_STREQ(cyan.namedValues[1].name, "named1");
        EXPECT_EQ(cyan.namedValues[1].value, 1.0f);
        // A printed value always fits its field.
        EXPECT_EQ(std::strlen(info.colorwayDetails[1].inkDetails[1].valueText), 11u);

        const OXA_ColorwayInk& item = info.colorways[1].items[1];
        EXPECT_STREQ(item.text, "Autumn item 1");
        EXPECT_EQ(Name(item.colorName), "colour");
        ASSERT_EQ(item.kind, 4);
        // The number of level names follows the ink's level count, capped at 256: Magenta's 300
        // gives 256, and Cyan's 3 gives 3 in Spring's item 0.
        ASSERT_EQ(item.value.levelNames.count, 256);
        EXPECT_STREQ(item.value.levelNames.names[255], "level 255");
        EXPECT_EQ(info.colorways[0].items[0].value.levelNames.count, 3);
        OXA_Close(h);
    }
}

TEST_F(BrennaSide, SideFilesStayBesideTheImage) {
    const struct {
        const char* image;
        const char* extension;
        bool firstDot;
        const char* expected;
    } cases[] = {
        {"/p/my.designs/rose.brenna", "bsp", true, "/p/my.designs/rose.bsp"},
        {"/p/rose.x.brenna", "bsp", true, "/p/rose.bsp"},
        {"/p/rose.x.brenna", "qua", false, "/p/rose.x.qua"},
        {"/p/my.designs/rose", "qua", false, ""},
        {"C:\\my.designs\\rose.brenna", "bsp", true, "C:\\my.designs\\rose.bsp"},
        {".brenna", "var", false, ".var"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brenna::SideFileName(c.image, c.extension, c.firstDot), c.expected) << c.image;

    // The ".bsp" is looked for beside the image, not where its directory's name has a dot.
    ASSERT_EQ(mkdir(dir.file("my.designs").c_str(), 0700), 0);
    const std::string image = ShortImage(2, "my.designs/rose.brenna");
    const std::vector<BspInk> inks = {{"Here", 1, 0}};
    // The decoy sits in the parent directory. Getting "Here" and not "Wrong" shows the name was
    // formed from the file name only.
    Side("my.bsp", BspFile(3, {{"Wrong", 1, 0}}, {}, 2));
    Side("my.designs/rose.bsp", BspFile(3, inks, {}, 2));
    OXA_Handle* h = Open(image);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->info->inkCount, 1);
    EXPECT_STREQ(h->info->inks[0].name, "Here");
    OXA_Close(h);
}

TEST_F(BrennaSide, BspAndVspThatAreNotRead) {
    const std::vector<BspInk> inks = {{"Ink", 2, 0}};
    const Bytes vsp = VspFile(3, {{"Only", 0, 0}}, inks, 0);
    Bytes cut = BspFile(3, inks, {}, 2);
    cut.pop_back();
    const struct {
        const char* name;
        Bytes bsp;  // empty: no ".bsp"
        Bytes vsp;
        int inks, colorways;
    } cases[] = {
        {"a .vsp without a .bsp", {}, vsp, 0, 0},
        {"a .bsp cut short", cut, vsp, 0, 0},
        {"more inks than the file holds",
         ByteWriter().U16LE(3).Zeros(2).Zeros(200).I32LE(1 << 30).Zeros(800).bytes, vsp, 0, 0},
        {"a negative named-value count",
         ByteWriter()
             .U16LE(3)
             .Zeros(202)
             .I32LE(1)
             .Zeros(200 + 40 + 436 + 1 + 4 + 4 + 4 + 64)
             .U16LE(0x8000)
             .Zeros(1000)
             .bytes,
         vsp, 0, 0},
        {"more colorways than the .vsp holds", BspFile(3, inks, {}, 2),
         ByteWriter().U16LE(3).I32LE(100000).Zeros(44 + 3000).bytes, 1, 0},
        {"a .vsp cut short", BspFile(3, inks, {}, 2), Bytes(vsp.begin(), vsp.end() - 1), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case ensures a case with no .bsp does not find one left behind by
        // an earlier case.
        TempDir fresh;
        const std::string image = fresh.file("rose.brenna");
        Bytes file = Cat({ShortHeaderBytes({.paletteCount = 2}), RampPalette(2), Bytes(128, 0)});
        WriteFile(image, file);
        if (!c.bsp.empty()) WriteFile(fresh.file("rose.bsp"), c.bsp);
        WriteFile(fresh.file("rose.vsp"), c.vsp);
        OXA_Handle* h = Open(image);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->info->inkCount, c.inks);
        EXPECT_EQ(h->info->colorwayCount, c.colorways);
        // paletteCount stays at 2 in every case, whether or not the .bsp is used.
        EXPECT_EQ(h->info->paletteCount, 2);
        OXA_Close(h);
    }
}

// When the ".qua" inks replace the ".bsp" inks, the ".vsp" colorways and
// details were made for the old count; the host releases them by the new one.
TEST_F(BrennaSide, CountsThatDisagree) {
    const std::vector<BspInk> bspInks = {{"A", 2, 1}, {"B", 3, 1}, {"C", 4, 1}};
    const struct {
        const char* name;
        std::vector<QuaInk> qua;
        bool var;
        int inks, colorways;
        bool details;
    } cases[] = {
        {"fewer inks", {{"One", {2}}}, false, 2, 2, true},
        {"more inks", {{"1", {2}}, {"2", {3}}, {"3", {4}}, {"4", {5}}}, false, 5, 2, true},
        {"colorways replaced too", {{"One", {2}}}, true, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir fresh;
        const std::string image = fresh.file("rose.brenna");
        WriteFile(image, Cat({ShortHeaderBytes({.paletteCount = 8}), RampPalette(8), Bytes(128)}));
        WriteFile(fresh.file("rose.bsp"), BspFile(3, bspInks, {}, 8));
        WriteFile(fresh.file("rose.vsp"),
                  VspFile(3, {{"Spring", 1, 2}, {"Autumn", 2, 3}}, bspInks, 0));
        WriteFile(fresh.file("rose.qua"), QuaFile(c.qua));
        if (c.var) WriteFile(fresh.file("rose.var"), VarFile(1, 0, 1, {}));
        testing::internal::CaptureStdout();
        OXA_Handle* h = Open(image);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(h, nullptr);
        const OXA_ImageInfo& info = *h->info;
        EXPECT_EQ(info.inkCount, c.inks);
        ASSERT_EQ(info.colorwayCount, c.colorways);
        EXPECT_EQ(info.colorwayDetails != nullptr, c.details);
        if (c.details) {
            // What the new count still covers is kept, and what it adds is empty.
            EXPECT_EQ(info.colorways[1].items[1].value.levelNames.count, 3);
            EXPECT_STREQ(info.colorways[1].items[1].value.levelNames.names[2], "level 2");
            EXPECT_STREQ(info.colorwayDetails[1].inkDetails[1].namedValues[2].name, "named2");
            // The last item under the new count is index 1 (kind 4, from the .vsp) for 2 inks, and
            // index 4, which the .vsp never filled, so kind 0, for 5 inks.
            EXPECT_EQ(info.colorways[1].items[info.inkCount - 1].kind, c.inks > 3 ? 0 : 4);
        }
        OXA_Close(h);
    }
}

// Empty items for every palette entry of a huge palette would take more
// memory than any colorway needs: such colorways are not made.
TEST_F(BrennaSide, ColorwaysOverAHugePaletteWithoutInks) {
    const std::string image = ShortImage(65536);
    // Ten zero bytes as the .qua, so the test expects that no inks are made.
    Side("rose.qua", Bytes(10));
    Side("rose.var", VarFile(50, 0, 1, {}));
    OXA_Handle* h = Open(image);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->info->colorwayCount, 0);
    OXA_Close(h);
}

// A pipe named like a side file is no side file: the open does not wait for it.
TEST_F(BrennaSide, PipesAreNotRead) {
    const std::string image = LongImage();
    // Opening a FIFO for reading blocks until a writer appears, so if the plugin opened either
    // pipe this test would hang.
    ASSERT_EQ(mkfifo(dir.file("rose.qua").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("rose.var").c_str(), 0600), 0);
    OXA_Handle* h = Open(image);
    ASSERT_NE(h, nullptr);
    // No .qua was read, so no inks at all, not even the paper.
    EXPECT_EQ(h->info->inkCount, 0);
    OXA_Close(h);
}

// Every prefix of every side file opens the image, with that file's tables or
// without them, and the host releases whatever was made.
TEST_F(BrennaSide, EveryTruncatedSideFile) {
    const std::vector<BspInk> inks = {{"Cyan", 2, 1}, {"Magenta", 1, 0}};
    const struct {
        const char* extension;
        Bytes bytes;
    } files[] = {
        {"bsp", BspFile(3, inks, {{0, 1, 2, 3}, {3, 2, 1, 0}}, 4)},
        {"vsp", VspFile(3, {{"Spring", 1.5f, 1}, {"Autumn", 2.5f, 2}}, inks, 4)},
        {"qua", QuaFile(ThreeInks())},
        {"var",
         VarFile(2, 2, 4, {{{"Crimson", 5, {200, 0, 0}, 20.0f, 75}}, {{"Navy", 7, {0, 0, 90}}}})},
    };
    testing::internal::CaptureStdout();
    for (const auto& cut : files) {
        // Lengths step by 1 through the first 64 bytes, where headers and counts lie, then by 97
        // to keep the run short.
        for (size_t length = 0; length <= cut.bytes.size(); length += length < 64 ? 1 : 97) {
            SCOPED_TRACE(testing::Message() << cut.extension << " " << length);
            TempDir fresh;
            const std::string image = fresh.file("rose.brenna");
            WriteFile(image,
                      Cat({ShortHeaderBytes({.paletteCount = 4}), RampPalette(4), Bytes(128)}));
            for (const auto& whole : files) {
                Bytes bytes = whole.bytes;
                // Only the file under test is truncated; the other three are written whole, so
                // each cut is checked alongside complete companion files.
                if (&whole == &cut) bytes.resize(length);
                WriteFile(fresh.file(std::string("rose.") + whole.extension), bytes);
            }
            OXA_Handle* h = Open(image);
            ASSERT_NE(h, nullptr);
            const OXA_ImageInfo& info = *h->info;
            // Two inks come from the .bsp, four are the paper plus three .qua inks, and zero is
            // when the .qua read fails.
            EXPECT_TRUE(info.inkCount == 0 || info.inkCount == 2 || info.inkCount == 4)
                << info.inkCount;
            EXPECT_LE(info.colorwayCount, 2);
            OXA_Close(h);
        }
    }
    testing::internal::GetCapturedStdout();
}
