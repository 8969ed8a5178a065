// The Options dialog without a window: the directories it reads and stores,
// and the view colour each swatch edits.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/core/dialogs/options.h"
#include "editor/core/settings.h"
#include "editor/core/tests/view_fixture.h"

namespace tessaro::test {
namespace {

using OptionsTest = ViewTest;

TEST_F(OptionsTest, DirectoriesRoundTripThroughTheSettings) {
    OptionsPresenter first(app, *view);
    EXPECT_EQ(first.background, "");  // nothing stored yet
    EXPECT_EQ(first.pattern, "");
    // The arguments are background, pattern and document directories, in that order.
    ASSERT_TRUE(first.Ok("/photos", "", "/work/docs"));
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(app.BackgroundDir(), "/photos");
    // An empty pattern directory is stored as the working directory.
    EXPECT_EQ(app.PatternDir(), cwd);  // empty: the working directory
    EXPECT_EQ(app.DocumentDir(), "/work/docs");

    // A second presenter reads back what the first one stored.
    OptionsPresenter again(app, *view);
    EXPECT_EQ(again.background, "/photos");
    EXPECT_EQ(again.pattern, cwd);
    EXPECT_EQ(again.document, "/work/docs");
    // The stored setting holds the filled-in working directory, not the empty text.
    EXPECT_EQ(ReadSetting("DirPattern"), cwd);
}

TEST_F(OptionsTest, ADirectoryTooLongStoresNothing) {
    OptionsPresenter p(app, *view);
    // 256 characters are accepted. 257 are refused with one message.
    EXPECT_TRUE(p.Ok(std::string(256, 'a'), "/p", "/d"));
    EXPECT_FALSE(p.Ok("/b", std::string(257, 'a'), "/d2"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter no more than 256 characters.");
    // The refused call stores none of its three directories: the document directory and its
    // "DirAIO" setting keep "/d".
    EXPECT_EQ(app.DocumentDir(), "/d");
    EXPECT_EQ(ReadSetting("DirAIO"), "/d");
}

TEST_F(OptionsTest, EachSwatchEditsItsOwnRole) {
    const auto& swatches = OptionsSwatches();
    EXPECT_EQ(swatches[1].id, 1031);
    EXPECT_STREQ(swatches[1].label, "Grid color");
    EXPECT_EQ(swatches[1].role, COLOR_GRID);  // the second row, the fourth colour
    for (const OptionsSwatch& s : swatches) {
        // The colours are copied before each swatch so that only the swatch's own role may differ
        // afterwards.
        const auto before = view->m_colors;
        OptionsPresenter p(app, *view);
        // Each swatch writes straight into the view's colour table and reads back the same value.
        p.SetSwatchColour(s.role, 0x00010203);
        for (int i = 0; i < kViewColorCount; ++i)
            EXPECT_EQ(view->m_colors[i], i == s.role ? 0x00010203u : before[i]) << s.label;
        EXPECT_EQ(p.SwatchColour(s.role), 0x00010203u);
    }
}

}  // namespace
}  // namespace tessaro::test
