// Colorway rendering through the host.
#include "plugins/dorvik/dorvik_render.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "imagefmt/oxa_host.h"
#include "plugins/calvera/tests/ctn_fixture.h"
#include "testing/temp_dir.h"

namespace {

using RGB = std::array<uint8_t, 3>;

// Paper and three inks of four levels (coverage 0, 85, 170, 255): strengths 0, 100, -100.
fixture::Image Design() {
    fixture::Image im = fixture::SampleImage(6, 6, 6, 1);
    // maps[n][e] is ink n's level for palette entry e. Entry 5 has every ink at level 0, so it
    // shows only the paper's lowest tint.
    const uint8_t maps[4][6] = {
        {3, 1, 3, 3, 2, 0}, {0, 3, 0, 0, 2, 0}, {0, 0, 3, 0, 1, 0}, {0, 0, 0, 3, 2, 0}};
    const int strengths[4] = {0, 0, 100, -100};
    for (int n = 0; n < 4; ++n)
        im.inks.push_back(
            {{0, 0, 0}, 4, "i", strengths[n], std::vector<uint8_t>(maps[n], maps[n] + 6)});
    // Colorway 0 has white paper; colorway 1 has tinted paper and a white ink 1.
    const RGB colours[2][4] = {{RGB{255, 255, 255}, {128, 64, 255}, {10, 20, 30}, {40, 50, 60}},
                               {RGB{200, 150, 100}, {255, 255, 255}, {1, 2, 3}, {9, 9, 9}}};
    for (int c = 0; c < 2; ++c) {
        im.colorways.push_back({"cw", {}});
        for (const RGB& rgb : colours[c])
            im.colorways[c].items.push_back({{rgb[0], rgb[1], rgb[2]}, 0, "", {}, {}});
    }
    return im;
}

class DorvikRender : public testing::Test {
protected:
    void SetUp() override {
        oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
        kex::testing::WriteFile(dir.file("d.dorvik"), fixture::DirectoryFile(Design(), 14, false));
        h = OXA_Open(dir.file("d.dorvik").c_str(), "r");
        ASSERT_TRUE(h);
    }
    void TearDown() override { OXA_Close(h); }
    RGB Entry(int e) const {
        const OXA_PaletteEntry& p = h->info->palette[e];
        return {p.red, p.green, p.blue};
    }
    kex::testing::TempDir dir;
    OXA_Handle* h = nullptr;
};

TEST_F(DorvikRender, ColorwayCases) {
    struct Case {
        int colorway, entry;
        RGB expected;
        const char* what;
    };
    // Example for colorway 1, entry 1: paper level 1 gives (200·85 + 170·255) / 255 = 236. The
    // white ink of strength 0 then gives (236·255) >> 8 = 235.
    const Case cases[] = {
        {0, 0, {255, 255, 255}, "white paper stays white at any level"},
        {0, 5, {255, 255, 255}, "paper level 0"},
        {0, 1, {127, 63, 254}, "strength 0: (X x T) >> 8 over white"},
        {0, 2, {10, 20, 30}, "strength 100 at full level covers"},
        {0, 3, {255, 255, 255}, "strength -100 at full level leaves the colour"},
        {1, 0, {200, 150, 100}, "paper tint at its full level"},
        {1, 1, {235, 219, 202}, "paper at level 1, then a white ink of strength 0"},
        {1, 2, {1, 2, 3}, "strength 100 over a tinted paper"},
        {1, 3, {200, 150, 100}, "strength -100 over a tinted paper"},
    };
    // Running the cases twice in alternating order shows each render ignores the palette left by
    // the previous one.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            OXA_SetColorways(h, c.colorway);
            EXPECT_EQ(Entry(c.entry), c.expected) << c.what;
        }
}

TEST_F(DorvikRender, SwitchingBackRestoresThePalette) {
    OXA_SetColorways(h, 0);
    std::vector<OXA_PaletteEntry> first(h->info->palette, h->info->palette + 6);
    OXA_SetColorways(h, 1);
    EXPECT_NE(std::memcmp(first.data(), h->info->palette, 6 * 4), 0);
    OXA_SetColorways(h, 0);
    EXPECT_EQ(std::memcmp(first.data(), h->info->palette, 6 * 4), 0);
    // RGB rows follow the rendered palette.
    uint8_t rgb[18];
    ASSERT_EQ(OXA_ReadRgbLine(h, 0, rgb), 0);
    EXPECT_EQ(rgb[0], first[1].red);  // row 0 of the sample is all index 1
    // Colorways that do not exist change nothing.
    for (int k : {-1, 2, 1000}) {
        OXA_SetColorways(h, k);
        EXPECT_EQ(std::memcmp(first.data(), h->info->palette, 6 * 4), 0) << k;
    }
}

TEST(DorvikRenderPlain, WithoutInksItemsAreThePalette) {
    kex::testing::TempDir dir;
    oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
    // Without inks, each palette entry takes the item of the same index; this file is version 12
    // and big-endian.
    fixture::Image im = fixture::SampleImage(3, 6, 2, 1);
    for (int c = 0; c < 2; ++c) {
        im.colorways.push_back({"cw", {}});
        for (int e = 0; e < 3; ++e)
            im.colorways[c].items.push_back({{uint8_t(c), uint8_t(e), 9}, 0, "", {}, {}});
    }
    kex::testing::WriteFile(dir.file("p.dorvik"), fixture::DirectoryFile(im, 12, true));
    OXA_Handle* h = OXA_Open(dir.file("p.dorvik").c_str(), "r");
    ASSERT_TRUE(h);
    OXA_SetColorways(h, 1);
    EXPECT_EQ(h->info->palette[2].red, 1);
    EXPECT_EQ(h->info->palette[2].green, 2);
    EXPECT_EQ(h->info->palette[2].blue, 9);
    OXA_Close(h);
}

TEST(DorvikRenderPlain, MoreInksThanTheTablesHoldAreNotRendered) {
    // Builds the image information by hand. One ink beyond DVK_MAX_INKS is refused with the
    // palette untouched, while exactly DVK_MAX_INKS renders.
    std::vector<OXA_Ink> inks(DVK_MAX_INKS + 1);
    std::vector<uint8_t> map(2, 1);
    for (auto& ink : inks)
        std::memset(&ink, 0, sizeof ink), ink.levelCount = 2, ink.levelMap = map.data();
    std::vector<OXA_ColorwayInk> items(inks.size());
    std::memset(items.data(), 0, items.size() * sizeof items[0]);
    OXA_Colorway way{};
    way.items = items.data();
    OXA_PaletteEntry palette[2] = {{0, 1, 2, 3}, {0, 4, 5, 6}};
    OXA_ImageInfo info{};
    info.palette = palette, info.paletteCount = 2;
    info.inks = inks.data(), info.inkCount = int(inks.size());
    info.colorways = &way, info.colorwayCount = 1;
    EXPECT_FALSE(Dvk_RenderColorway(&info, 0));
    EXPECT_EQ(palette[1].red, 4);
    info.inkCount = DVK_MAX_INKS;
    EXPECT_TRUE(Dvk_RenderColorway(&info, 0));
}

}  // namespace
