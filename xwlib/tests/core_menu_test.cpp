/*
 * Checks the menu model, which turns XwMenuItem tables into BuiltMenu records and answers queries
 * by command number. A sub-menu is named by putting its table's address in the entry's id, and
 * entries of the colour kind hold an RGB value there. The fixture nests View and a colour table
 * inside Edit, and puts File and Edit in a bar. TearDown frees the bar's built menus, so each test
 * starts from unbuilt tables whose flags hold only what the test itself set.
 */
#include <gtest/gtest.h>

#include <string>

#include "xwlib/core/menu_model.h"
#include "xwlib/xwlib.h"

namespace {

// Casts a table's address to the integer id that marks an entry as a sub-menu. The cast is also
// used to ask for the entry that holds a given table.
intptr_t Sub(XwMenuItem* table) {
    return reinterpret_cast<intptr_t>(table);
}

// File menu, Edit menu with a nested View table, and a colour table.
class MenuModel : public ::testing::Test {
protected:
    // Freeing the bar reaches every nested table, as the end of the first test shows. This keeps
    // built state from one test out of the next.
    void TearDown() override { XwFreeMenu(bar); }

    XwMenuItem view[4] = {
        {"Zoom in", XW_MENU_RADIO | XW_MENU_CHECKED, 301, nullptr, 0},
        {"Zoom out", XW_MENU_RADIO, 302, nullptr, 0},
        {"Fit", XW_MENU_RADIO, 303, nullptr, 0},
        {nullptr, 0, 0, nullptr, 0},
    };
    // Blue's value 0x0000FF is the number 255, the same as File's "Blue command". This overlap
    // lets the tests show that a lookup by command never lands on a colour swatch.
    XwMenuItem colours[5] = {
        {"Black", XW_MENU_COLOR, 0x000000, nullptr, 0},
        {"Blue", XW_MENU_COLOR, 0x0000FF, nullptr, 0},  // the colour 255 ...
        {"Red", XW_MENU_COLOR, 0xFF0000, nullptr, 0},   // ... and one above 65535
        {"Green", XW_MENU_COLOR, 0x00FF00, nullptr, 0},
        {nullptr, 0, 0, nullptr, 0},
    };
    // Edit holds a hidden entry, an empty checked entry, and two sub-table entries. The hidden
    // entry shifts the built positions of every entry after it.
    XwMenuItem edit[6] = {
        {"Undo", 0, 201, nullptr, 0},
        {"Secret", XW_MENU_HIDDEN, 202, nullptr, 0},
        {"", XW_MENU_CHECKED, 0, nullptr, 0},
        {"View", 0, Sub(view), nullptr, 0},
        {"Colour", 0, Sub(colours), nullptr, 0},
        {nullptr, 0, 0, nullptr, 0},
    };
    XwMenuItem file[4] = {
        {"Open", XW_MENU_DOTS, 101, nullptr, 0},
        {"Blue command", 0, 255, nullptr, 0},  // a real command with the colour's number
        {"Exit", 0, 102, nullptr, 0},
        {nullptr, 0, 0, nullptr, 0},
    };
    XwMenuItem bar[3] = {
        {"File", 0, Sub(file), nullptr, 0},
        {"Edit", 0, Sub(edit), nullptr, 0},
        {nullptr, 0, 0, nullptr, 0},
    };
};

// Building the bar builds every nested table and marks each entry built. A second call for the
// same table returns the record already made instead of building a new one.
TEST_F(MenuModel, BuildingLaysOutItems) {
    xw::BuiltMenu* menu = xw::BuildMenu(bar);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(bar[0].flags & XW_MENU_BUILT);
    EXPECT_EQ(xw::BuildMenu(bar), menu);  // built once
    xw::BuiltMenu* e = menu->items[1].sub;
    // Edit has five entries, but the hidden one is left out of the built menu, so four remain.
    ASSERT_EQ(e->items.size(), 4u);  // the hidden entry takes no place
    // The position field holds the entry's index in the built menu, not in the table.
    EXPECT_EQ(edit[2].position, 1);  // the entry after it is at position 1
    EXPECT_TRUE(e->items[1].separator);
    EXPECT_TRUE(e->items[1].checked);
    // The dots flag shows up as "..." added to the label in the built item.
    EXPECT_EQ(menu->items[0].sub->items[0].text, "Open...");
    // A checked radio entry shows as the radio choice.
    EXPECT_TRUE(e->items[2].sub->items[0].radio);
    // Colour entries report 65535 minus their index; they are never sub-tables.
    const xw::BuiltMenu* c = e->items[3].sub;
    // The fourth colour, at index 3, reports 65535 - 3 = 65532 as its command.
    EXPECT_EQ(c->items[3].command, 65532);
    EXPECT_EQ(c->items[2].sub, nullptr);
    EXPECT_TRUE(c->items[2].colour);
    // After freeing, the built flag and the menu pointer are cleared at every level of nesting,
    // down to View.
    XwFreeMenu(bar);
    EXPECT_FALSE(bar[0].flags & XW_MENU_BUILT);
    EXPECT_FALSE(edit[0].flags & XW_MENU_BUILT);
    EXPECT_EQ(view[0].menu, nullptr);
}

// A lookup matches ids of ordinary entries and of sub-table entries, so asking for View's address
// returns the Edit entry that holds it. Colour values are never matched: 0xFF0000 finds nothing.
TEST_F(MenuModel, FindingSkipsColourEntries) {
    EXPECT_EQ(XwMenuFind(bar, 255), &file[1]);
    EXPECT_EQ(XwMenuFind(bar, 303), &view[2]);
    EXPECT_EQ(XwMenuFind(bar, Sub(view)), &edit[3]);
    EXPECT_EQ(XwMenuFind(bar, 0xFF0000), nullptr);
    EXPECT_EQ(XwMenuFind(bar, 999), nullptr);
    // Checking command 255 checks the command, not the blue swatch.
    XwMenuCheck(bar, 255, 1);
    EXPECT_EQ(XwMenuIsChecked(bar, 255), 1);
    EXPECT_TRUE(xw::BuildMenu(file)->items[1].checked);
    EXPECT_FALSE(xw::BuildMenu(colours)->items[1].checked);
    EXPECT_EQ(file[1].flags & XW_MENU_CHECKED, 0u);  // the table's flags are not changed
}

// XwMenuGetLabel takes no buffer size. It copies at most 119 characters plus the terminator, as
// the 300-character label shows, and gives an empty string for an unknown command.
TEST_F(MenuModel, LabelsAreCopiedWithinTheBuffer) {
    char buffer[120];
    xw::BuildMenu(bar);
    XwMenuSetLabel(bar, 101, "Load");
    XwMenuGetLabel(bar, 101, buffer);
    EXPECT_STREQ(buffer, "Load");
    // Setting the label changes what XwMenuGetLabel reports, but the already built item keeps its
    // text.
    EXPECT_EQ(xw::BuildMenu(file)->items[0].text, "Open...");  // shown menu unchanged
    const std::string long_label(300, 'x');
    XwMenuSetLabel(bar, 102, long_label.c_str());
    std::fill(std::begin(buffer), std::end(buffer), '#');
    XwMenuGetLabel(bar, 102, buffer);
    EXPECT_EQ(std::string(buffer), std::string(119, 'x'));
    XwMenuGetLabel(bar, 999, buffer);
    EXPECT_STREQ(buffer, "");
}

// View is entry 3 of Edit but sits at built position 2, because the hidden entry comes before it,
// so that built item is the one greyed. Enabling again clears both the grey state and the table
// flag.
TEST_F(MenuModel, EnableGreysTheItemInItsOwnMenu) {
    xw::BuiltMenu* menu = xw::BuildMenu(bar);
    XwMenuEnable(bar, Sub(view), 0);
    EXPECT_TRUE(edit[3].flags & XW_MENU_DISABLED);
    EXPECT_TRUE(menu->items[1].sub->items[2].greyed);  // View, inside Edit
    EXPECT_FALSE(menu->items[0].greyed);               // not File at the same position
    EXPECT_FALSE(menu->items[1].greyed);
    XwMenuEnable(bar, 102, 0);
    EXPECT_TRUE(menu->items[0].sub->items[2].greyed);
    XwMenuEnable(bar, 102, 1);
    EXPECT_FALSE(menu->items[0].sub->items[2].greyed);
    EXPECT_FALSE(file[2].flags & XW_MENU_DISABLED);
}

// The range from 301 to 303 includes both ends. Every entry in it is cleared and then only 302 is
// checked, so the earlier check set on 303 is gone.
TEST_F(MenuModel, RadioCoversFirstToLastInclusive) {
    view[2].flags |= XW_MENU_CHECKED;
    XwMenuRadio(bar, 301, 303, 302);
    EXPECT_EQ(view[0].flags & XW_MENU_CHECKED, 0u);
    EXPECT_NE(view[1].flags & XW_MENU_CHECKED, 0u);
    EXPECT_EQ(view[2].flags & XW_MENU_CHECKED, 0u);  // the last one is cleared too
    EXPECT_EQ(XwMenuIsChecked(bar, 302), 1);
    EXPECT_EQ(XwMenuIsChecked(bar, 301), 0);
    EXPECT_EQ(XwMenuFirstChecked(view, 0, 0), 302);
    EXPECT_EQ(XwMenuFirstChecked(bar, 301, 303), 302);
    // A range made of 303 alone finds nothing, because 303 is no longer checked.
    EXPECT_EQ(XwMenuFirstChecked(bar, 303, 303), 0);
    // First 0: the whole top level by position.
    XwMenuRadio(view, 0, 0, 303);
    EXPECT_EQ(XwMenuFirstChecked(view, 0, 0), 303);
    EXPECT_EQ(XwMenuIsChecked(view, 303), 1);
    EXPECT_EQ(XwMenuIsChecked(view, 302), 0);
}

// The new text is cut to 39 characters, the id becomes 205, and flags 0x13 show as greyed and
// checked. An empty text turns the entry into a separator. A table address as the id turns it into
// a sub-menu that points at that table's own built record.
TEST_F(MenuModel, ModifyChangesEntryAndBuiltItem) {
    xw::BuildMenu(bar);
    XwMenuModify(bar, 201, "Redo something long enough to be cut at thirty-nine", 0x13, 205);
    EXPECT_EQ(edit[0].id, 205);
    const xw::BuiltItem& item = xw::BuildMenu(edit)->items[0];
    EXPECT_EQ(item.text.size(), 39u);
    EXPECT_TRUE(item.greyed);
    EXPECT_TRUE(item.checked);
    EXPECT_EQ(item.command, 205);
    XwMenuModify(bar, 205, "", 0, 206);
    EXPECT_TRUE(xw::BuildMenu(edit)->items[0].separator);
    XwMenuModify(bar, 206, "More", 0, Sub(view));
    EXPECT_EQ(xw::BuildMenu(edit)->items[0].sub, xw::BuildMenu(view));
}

// The range runs in table order from the entry with the first id to the entry with the last id.
// File has 101, 255 and 102 in that order, so the range 101 to 255 ends before 102 is reached and
// finds 0.
TEST_F(MenuModel, FirstCheckedAndFlags) {
    EXPECT_EQ(XwMenuFirstChecked(bar, 0, 0), 0);
    XwMenuSetFlags(bar, 102, XW_MENU_CHECKED);
    EXPECT_EQ(XwMenuFirstChecked(file, 0, 0), 102);
    EXPECT_EQ(XwMenuFirstChecked(bar, 101, 255), 0);  // stops after 255
    EXPECT_EQ(XwMenuFirstChecked(bar, 101, 102), 102);
}

// The entry's id is the address of its own table. Building must not recurse forever, so the
// sub-menu pointer comes back to the same record, and a failed lookup also ends instead of
// looping.
TEST(MenuModelLoops, ATableHoldingItselfIsBuiltOnce) {
    XwMenuItem table[2] = {{"Me", 0, 0, nullptr, 0}, {nullptr, 0, 0, nullptr, 0}};
    table[0].id = reinterpret_cast<intptr_t>(table);
    xw::BuiltMenu* menu = xw::BuildMenu(table);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items[0].sub, menu);
    EXPECT_EQ(XwMenuFind(table, 77), nullptr);
    XwFreeMenu(table);
}

}  // namespace
