/*
 * Tests the dialog calls through the headless backend, and the filter-text functions that need no
 * toolkit. The fixture installs its own Headless before each test and restores the default
 * afterwards, so queued answers and recorded requests belong to one test. Table-driven cases check
 * ChooserWildcard against ChooserEntryCount, WithDefaultExtension, NameForFormat beside SavedName,
 * and ReplaceQuestion. They also check that an index stored by RememberFilter comes back from
 * RememberedFilter only for the same list.
 */
#include "platform/oxadlg/oxadlg.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/oxadlg/filters.h"

namespace {

// The null name ends the table, so only the two real entries reach requests[0].filters.
const OXA_FileFilter kFilters[] = {{"Tiff", "*.tif"}, {"Jpeg", "*.jpg"}, {nullptr, nullptr}};

class HeadlessDialogs : public ::testing::Test {
protected:
    void SetUp() override { oxadlg::SetBackend(&backend); }
    // Putting the default back keeps later tests from calling into this fixture's backend after it
    // is destroyed.
    void TearDown() override { oxadlg::SetBackend(nullptr); }
    oxadlg::Headless backend;
};

TEST_F(HeadlessDialogs, NothingQueuedCancelsWithAnEmptyBuffer) {
    // Filled in advance, so the test can see that a cancel empties the buffer.
    char name[200] = "left over";
    char dir[256] = "/start";
    uint8_t state[OXA_DIALOG_STATE_SIZE] = {};
    EXPECT_EQ(OXA_OpenFileDialog("Open image", name, sizeof name, state, kFilters, dir, sizeof dir),
              0);
    EXPECT_STREQ(name, "");
    // The headless cancel answers the starting directory, so "/start" survives.
    EXPECT_STREQ(dir, "/start");
    ASSERT_EQ(backend.requests.size(), 1u);
    EXPECT_EQ(backend.requests[0].caption, "Open image");
    EXPECT_EQ(backend.requests[0].directory, "/start");
    EXPECT_EQ(backend.requests[0].filters.size(), 2u);
}

TEST_F(HeadlessDialogs, ChosenPathAndTheDirectoryBrowsedTo) {
    backend.Choose("/images/room.tga");
    char name[200];
    char dir[256] = "/start";
    uint8_t state[OXA_DIALOG_STATE_SIZE] = {};
    EXPECT_NE(OXA_OpenFileDialog("Open image", name, sizeof name, state, kFilters, dir, sizeof dir),
              0);
    EXPECT_STREQ(name, "/images/room.tga");
    // Choose queues no directory, so the chosen path's parent becomes the one browsed to.
    EXPECT_STREQ(dir, "/images");
}

TEST_F(HeadlessDialogs, SaveSeesTheProposedNameAndFillsTheIntegers) {
    backend.Choose("/out/result.tga");
    char name[128] = "InsertNewName";
    char dir[256] = "";
    // Set to 7 so that the save call's zeroing can be seen.
    int first = 7, second = 7;
    EXPECT_NE(OXA_SaveFileDialog("Save image", name, sizeof name, &first, &second, 0, nullptr, dir,
                                 sizeof dir),
              0);
    EXPECT_EQ(backend.requests[0].proposedName, "InsertNewName");
    EXPECT_TRUE(backend.requests[0].save);
    EXPECT_STREQ(name, "/out/result.tga");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(HeadlessDialogs, PathTooLongForTheBufferCountsAsCancelled) {
    // This path is 1 + 130 + 4 = 135 characters, more than the 127 that fit with a terminator in
    // name[128]. Put fails, and the call returns 0.
    backend.Choose("/" + std::string(130, 'a') + ".tga");
    char name[128] = "InsertNewName";
    char dir[256] = "";
    int first, second;
    EXPECT_EQ(OXA_SaveFileDialog("Save image", name, sizeof name, &first, &second, 0, nullptr, dir,
                                 sizeof dir),
              0);
    EXPECT_STREQ(name, "");
}

// No fixture is used here: the default headless backend has nothing queued, so the open call
// cancels.
TEST(OxadlgDefault, WithoutBackendEveryDialogCancels) {
    char name[200];
    char dir[16] = "";
    uint8_t state[OXA_DIALOG_STATE_SIZE] = {};
    OXA_SetOwnerWindow(nullptr);
    EXPECT_EQ(OXA_OpenFileDialog("Open image", name, sizeof name, state, kFilters, dir, sizeof dir),
              0);
}

TEST(ChooserText, WildcardsAndDefaultExtensions) {
    using oxadlg::ChooserEntryCount;
    using oxadlg::ChooserWildcard;
    using oxadlg::WithDefaultExtension;
    const oxadlg::FilterList table = {{"TrueVision TARGA", "*.tga|*.vst"},
                                      {"Stork public", "*.pub"}};
    // Saving: the table as it is. Opening: every format together first, each
    // on its own, and every file last.
    struct Wildcard {
        oxadlg::FilterList filters;
        bool open;
        const char* text;
        // The number of entries that ChooserEntryCount must read back from text.
        int entries;
    } wildcards[] = {
        {table, false, "TrueVision TARGA|*.tga;*.vst|Stork public|*.pub", 2},
        {table, true,
         "All images|*.tga;*.vst;*.pub|TrueVision TARGA|*.tga;*.vst|Stork public|*.pub|"
         "All files|*",
         4},
        {{table[1]}, true, "Stork public|*.pub|All files|*", 2},
        {{}, true, "All files|*", 1},
        {{}, false, "", 0},
    };
    // With a single format there is no "All images" entry. An empty table still gives "All files"
    // when opening, and nothing when saving.
    for (const Wildcard& w : wildcards) {
        EXPECT_EQ(ChooserWildcard(w.filters, w.open), w.text);
        EXPECT_EQ(ChooserEntryCount(w.text), w.entries) << w.text;
    }

    struct Case {
        const char* path;
        const char* patterns;
        const char* expected;
    } cases[] = {
        {"/out/room", "*.tga|*.vst", "/out/room.tga"},
        {"/out/room.png", "*.tga|*.vst", "/out/room.png"},  // the user's own extension stays
        {"/out.d/room", "*.eps", "/out.d/room.eps"},        // a dot in a directory is no extension
        {"/out/", "*.eps", "/out/"},
        {"/out/room", "*", "/out/room"},
        {"/out/room", "*.t?a", "/out/room"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.path, c.patterns), c.expected);
}

TEST(ChooserText, SavedNameTakesTheExtensionOfTheFormatChosen) {
    // "*.*" gives entry 3 no fixed extension, so the name is left as it is.
    const oxadlg::FilterList table = {{"TrueVision TARGA", "*.tga|*.vst"},
                                      {"PostScript (EPS)", "*.eps"},
                                      {"Stork public", "*.pub"},
                                      {"Anything", "*.*"}};
    // The name as the list changes to entry `chosen`, and the file named once
    // the chooser closes with it chosen.
    struct Case {
        const char* path;
        int chosen;
        // What NameForFormat gives while the list shows entry `chosen`. The next field is what
        // SavedName gives once the chooser closes.
        const char* listed;
        const char* saved;
    } cases[] = {
        {"/out/crop.tga", 2, "/out/crop.pub", "/out/crop.tga"},  // typed: its own format
        {"/out/crop.pub", 1, "/out/crop.eps", "/out/crop.pub"},
        {"/out/crop.TGA", 2, "/out/crop.pub", "/out/crop.TGA"},  // case aside
        {"/out/crop", 0, "/out/crop.tga", "/out/crop.tga"},
        {"/out/crop.tga", 0, "/out/crop.tga", "/out/crop.tga"},
        {"/out/crop.VST", 0, "/out/crop.VST", "/out/crop.VST"},       // another of the format's own
        {"/out/scan.v2", 0, "/out/scan.v2.tga", "/out/scan.v2.tga"},  // no format's extension
        {"/out.tga/crop", 1, "/out.tga/crop.eps", "/out.tga/crop.eps"},  // a directory's dot
        {"/out/.tga", 2, "/out/.tga.pub", "/out/.tga.pub"},  // a hidden file, no extension
        {"/out/", 0, "/out/", "/out/"},
        {"/out/crop", 3, "/out/crop", "/out/crop"},  // an entry without a fixed extension
        {"/out/crop", 4, "/out/crop", "/out/crop"},  // no such entry
        {"/out/crop", -1, "/out/crop", "/out/crop"},
    };
    // For "/out/crop.tga" with chosen 2, the listed name swaps ".tga", which is entry 0's, for
    // ".pub". The saved name keeps ".tga" because it names a format.
    for (const Case& c : cases) {
        EXPECT_EQ(oxadlg::NameForFormat(c.path, table, c.chosen), c.listed)
            << c.path << " as entry " << c.chosen;
        EXPECT_EQ(oxadlg::SavedName(c.path, table, c.chosen), c.saved)
            << c.path << " as entry " << c.chosen;
    }
}

TEST(ChooserText, ReplaceQuestionNamesTheFileWithoutItsDirectory) {
    // Only the part after the last slash is quoted.
    EXPECT_EQ(oxadlg::ReplaceQuestion("/out.d/crop.pub"),
              "A file named \"crop.pub\" already exists. Do you want to replace it?");
    EXPECT_EQ(oxadlg::ReplaceQuestion("crop"),
              "A file named \"crop\" already exists. Do you want to replace it?");
}

TEST(OpenDialogState, RemembersTheFilterChosenFromTheSameList) {
    using oxadlg::RememberedFilter;
    using oxadlg::RememberFilter;
    const std::string list =
        "All images|*.tga;*.pub|TrueVision TARGA|*.tga|Stork public|*.pub|"
        "All files|*";
    uint8_t state[OXA_DIALOG_STATE_SIZE] = {};
    // An all-zero block and a null block both start on entry 0.
    EXPECT_EQ(RememberedFilter(state, list, 4), 0);  // a new block starts on the first
    EXPECT_EQ(RememberedFilter(nullptr, list, 4), 0);
    RememberFilter(state, list, 2);
    EXPECT_EQ(RememberedFilter(state, list, 4), 2);
    // Another list of formats (a plug-in more or less): the first again.
    EXPECT_EQ(RememberedFilter(state, "TrueVision TARGA|*.tga|All files|*", 2), 0);
    // A count of 2 puts the stored index 2 out of range, so 0 comes back.
    EXPECT_EQ(RememberedFilter(state, list, 2), 0);  // past the entries offered
    // A block of another layout, its index once meant for another list.
    uint8_t older[OXA_DIALOG_STATE_SIZE] = {0x4B, 3};
    // Bytes not written by RememberFilter for this list give 0 as well.
    EXPECT_EQ(RememberedFilter(older, list, 4), 0);
}

}  // namespace
