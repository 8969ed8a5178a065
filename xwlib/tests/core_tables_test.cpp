/*
 * Checks the display-free helpers one at a time: region hit tests, the mapping from X keysyms and
 * masks to the toolkit's key codes and state bits, font-name parsing, the text-field editor,
 * tablet pressure scaling, placement records, the single-instance lock and the toolkit's record
 * and drawing-stack bookkeeping. Tests that touch shared state put it back at the end: the current
 * window, the environment, the list of records.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

// After the test framework: X defines a macro named None.
#include <X11/X.h>
#include <X11/keysym.h>

#include <string>

#include "scripted_platform.h"
#include "testing/temp_dir.h"
#include "xwlib/core/font_name.h"
#include "xwlib/core/instance.h"
#include "xwlib/core/keys.h"
#include "xwlib/core/placement.h"
#include "xwlib/core/regions.h"
#include "xwlib/core/tablet_math.h"
#include "xwlib/core/text_edit.h"
#include "xwlib/core/toolkit.h"

namespace {

// Regions belong to the current window and are numbered from 1 in the order they were added. Their
// edges count as outside.
TEST(Regions, TheLastAddedRectangleUnderThePointerDecides) {
    XwWindow w{};
    XwSetWin(&w);
    XwRegion(3, 0, 0, 0, 0);
    XwRegion(5, 10, 10, 100, 100);
    XwRegion(7, 50, 50, 100, 100);
    EXPECT_EQ(xw::HitRegion(&w, 60, 60).id, 2);  // overlap: the second wins
    EXPECT_EQ(xw::HitRegion(&w, 20, 20).id, 1);
    const xw::RegionHit hit = xw::HitRegion(&w, 20, 20);
    EXPECT_EQ(hit.x, 10);
    EXPECT_EQ(hit.width, 100);
    EXPECT_EQ(xw::HitRegion(&w, 10, 20).id, 0);  // on the left edge
    XwRegion(0, 55, 55, 10, 10);                 // flag 0 hides what lies below
    EXPECT_EQ(xw::HitRegion(&w, 60, 60).id, 0);
    XwRegion(4, 0, 0, 0, 0);  // closed: nothing more is taken
    XwRegion(9, 0, 0, 500, 500);
    EXPECT_EQ(xw::HitRegion(&w, 300, 300).id, 0);
    XwRegion(3, 0, 0, 0, 0);  // started again: empty
    EXPECT_EQ(xw::HitRegion(&w, 20, 20).id, 0);
    // Two-pixel rectangles laid side by side from x 0: number 1000 spans 1998 to 2000, so only
    // 1999 is inside it. 1998 is the right edge of 999 and the left edge of 1000, which puts it
    // inside neither.
    for (int i = 0; i < 1000; ++i) XwRegion(1, 2 * i, 0, 2, 10);
    EXPECT_EQ(xw::HitRegion(&w, 1999, 5).id, 1000);
    EXPECT_EQ(xw::HitRegion(&w, 1998, 5).id, 0);  // between two: on both edges
    // Adding with flag 1 keeps numbering on from 1000, so this rectangle is 1001.
    XwRegion(1, 3000, 0, 10, 10);
    EXPECT_EQ(xw::HitRegion(&w, 3005, 5).id, 1001);
    XwWindow other{};
    // A window that never had regions gets 0, even at a point inside another window's region.
    EXPECT_EQ(xw::HitRegion(&other, 3005, 5).id, 0);
    xw::FreeRegions(&w);
    XwSetWin(nullptr);
}

// Keypad Enter maps to the same code as Return. Keys with no toolkit code, such as a letter, F13
// or Print, give 0.
TEST(Keys, FunctionAndEditingKeys) {
    struct Row {
        unsigned long keysym;
        int code;
    };
    const Row rows[] = {
        {XK_F1, XW_KEY_F1},
        {XK_F10, XW_KEY_F10},
        {XK_F12, XW_KEY_F12},
        {XK_BackSpace, XW_KEY_BACKSPACE},
        {XK_Tab, XW_KEY_TAB},
        {XK_Return, XW_KEY_RETURN},
        {XK_KP_Enter, XW_KEY_RETURN},
        {XK_Escape, XW_KEY_ESCAPE},
        {XK_Insert, XW_KEY_INSERT},
        {XK_Delete, XW_KEY_DELETE},
        {XK_Home, XW_KEY_HOME},
        {XK_End, XW_KEY_END},
        {XK_Prior, XW_KEY_PAGEUP},
        {XK_Next, XW_KEY_PAGEDOWN},
        {XK_Up, XW_KEY_UP},
        {XK_Left, XW_KEY_LEFT},
        {XK_Down, XW_KEY_DOWN},
        {XK_Right, XW_KEY_RIGHT},
        {XK_a, 0},
        {XK_F13, 0},
        {XK_Print, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(xw::KeyCodeOf(r.keysym), r.code) << std::hex << r.keysym;
    EXPECT_EQ(xw::ModifierOf(XK_Shift_R), xw::Modifier::Shift);
    EXPECT_EQ(xw::ModifierBit(xw::ModifierOf(XK_Control_L)), XW_STATE_CTRL);
    EXPECT_EQ(xw::ModifierBit(xw::ModifierOf(XK_Alt_L)), XW_STATE_ALT);
    EXPECT_EQ(xw::ModifierOf(XK_a), xw::Modifier::Other);
}

// The result is built from the X mask with this event's button press or release applied. Buttons
// 1, 3 and 2 give Left, Right and Middle.
TEST(Keys, StateAfterPointerEvents) {
    using xw::PointerAction;
    // X reports the state before the event; the toolkit's is after it.
    EXPECT_EQ(xw::PointerState(0, 0, PointerAction::Press, 1), XW_STATE_LEFT);
    EXPECT_EQ(xw::PointerState(0, Button1Mask, PointerAction::Release, 1), 0u);
    EXPECT_EQ(xw::PointerState(0, 0, PointerAction::Press, 3), XW_STATE_RIGHT);
    EXPECT_EQ(xw::PointerState(0, 0, PointerAction::Press, 2), XW_STATE_MIDDLE);
    EXPECT_EQ(xw::PointerState(0, ShiftMask | ControlMask, PointerAction::Motion, 0),
              XW_STATE_SHIFT | XW_STATE_CTRL);
    // Alt and the locks are kept; a stale Shift is dropped.
    EXPECT_EQ(xw::PointerState(XW_STATE_ALT | XW_STATE_CAPSLOCK | XW_STATE_SHIFT, 0,
                               PointerAction::Motion, 0),
              XW_STATE_ALT | XW_STATE_CAPSLOCK);
    // LockState keeps the toolkit bits it is given and sets each lock from the X mask. LockMask
    // gives Caps Lock, and Mod2Mask matches the Num Lock argument. In the second row the X mask
    // holds no lock, so the old Scroll Lock bit is dropped.
    EXPECT_EQ(xw::LockState(XW_STATE_LEFT, LockMask | Mod2Mask, Mod2Mask, 0),
              XW_STATE_LEFT | XW_STATE_CAPSLOCK | XW_STATE_NUMLOCK);
    EXPECT_EQ(xw::LockState(XW_STATE_SCROLLLOCK, 0, Mod2Mask, Mod5Mask), 0u);
    EXPECT_EQ(xw::ButtonEvent(1), EV_SELECT);
    EXPECT_EQ(xw::ButtonEvent(3), EV_CANCEL);
    EXPECT_EQ(xw::ButtonEvent(2), EV_MIDDLE);
    EXPECT_EQ(xw::ButtonEvent(4), 0);  // the wheel gives nothing
}

// In the long names the second field is the face, the third is the weight, the fourth an "i" for
// italic, and the seventh the pixel height, which is cut to 1000. Fields that are missing or given
// as "*" leave their defaults.
TEST(FontNames, ShortNamesAndX11Names) {
    struct Row {
        const char* name;
        const char* face;
        int weight;
        bool italic;
        int height;
    };
    const Row rows[] = {
        {"Normal", "", 400, false, 0},
        {"Bold", "", 700, false, 0},
        {"Narrow", "Arial narrow", 700, false, 0},
        {"-*-Arial-bold-r-normal-*-16-*-*-*-*-*-*-*", "Arial", 700, false, 16},
        {"-*-Times-medium-i-normal-*-24-*", "Times", 400, true, 24},
        {"-*-Arial-Bold-r-normal-*-16-*", "Arial", 400, false, 16},  // "bold" only in lower case
        {"bold", "", 400, false, 0},  // not the short name, and no fields
        {"-*-*-bold-r-normal-*-99999-*", "", 700, false, 1000},
        {"-x-Face", "Face", 400, false, 0},
    };
    for (const Row& r : rows) {
        const xw::FontRequest f = xw::ParseFontName(r.name);
        EXPECT_EQ(f.face, r.face) << r.name;
        EXPECT_EQ(f.weight, r.weight) << r.name;
        EXPECT_EQ(f.italic, r.italic) << r.name;
        EXPECT_EQ(f.height, r.height) << r.name;
    }
}

// SetText puts the caret after the text. Home followed by Delete removes "a", so nothing is left
// before the caret for Backspace.
TEST(TextEdit, TypingAndCaretKeys) {
    xw::TextEdit e;
    e.SetText("abc");
    EXPECT_EQ(e.caret(), 3u);
    EXPECT_TRUE(e.Insert('d'));
    e.Key(XW_KEY_HOME, false);
    EXPECT_TRUE(e.Delete());
    EXPECT_EQ(e.text(), "bcd");
    EXPECT_FALSE(e.Backspace());  // nothing before the caret
    e.Key(XW_KEY_END, true);      // select to the end
    EXPECT_EQ(e.SelectionEnd() - e.SelectionStart(), 3u);
    EXPECT_TRUE(e.Insert('x'));  // replaces the selection
    EXPECT_EQ(e.text(), "x");
    e.SelectAll();
    EXPECT_TRUE(e.Backspace());
    EXPECT_EQ(e.text(), "");
    // Text longer than kTextFieldMax is cut on setting, and any insertion into a full field is
    // refused.
    e.SetText(std::string(40000, 'y'));
    EXPECT_EQ(e.text().size(), xw::kTextFieldMax);
    EXPECT_FALSE(e.Insert('z'));
}

// Raw values are scaled onto 0 to 255: 1023 gives 255 and 512 gives 128, since 512 times 255 over
// 1023 is about 127.6. With the third argument true, 100 and below give 0, and values past the top
// are held at 255.
TEST(Tablet, PressureIsScaledGuardedAndClamped) {
    xw::PressureAxis axis{0, 1023, 100, 923};
    EXPECT_EQ(xw::ScalePressure(axis, 1023, false), 255);
    EXPECT_EQ(xw::ScalePressure(axis, 512, false), 128);  // rounded
    EXPECT_EQ(xw::ScalePressure(axis, 100, true), 0);
    EXPECT_EQ(xw::ScalePressure(axis, 50, true), 0);  // below the mark: clamped
    EXPECT_EQ(xw::ScalePressure(axis, 5000, false), 255);
    EXPECT_EQ(xw::ScalePressure(xw::PressureAxis{}, 500, false), 0);  // no range
}

// The record is written as hex digits, two per byte: 44 bytes give 88 characters. Dropping two
// digits or starting with a non-hex pair makes decoding fail, and so does a normal rectangle of
// width 0.
TEST(Placement, RecordRoundTripsAndRejectsOthers) {
    xw::Placement p;
    p.show = 3;
    p.normal = {-20, 40, 640, 480};
    const std::string text = xw::EncodePlacement(p);
    EXPECT_EQ(text.size(), 88u);
    EXPECT_EQ(text.substr(0, 8), "2c000000");  // the record's length, 44
    const auto back = xw::DecodePlacement(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->show, 3);
    EXPECT_EQ(back->normal, p.normal);
    EXPECT_FALSE(xw::DecodePlacement(text.substr(2)));
    EXPECT_FALSE(xw::DecodePlacement("zz" + text.substr(2)));
    std::string empty_rect = xw::EncodePlacement(xw::Placement{1, {5, 5, 0, 10}});
    EXPECT_FALSE(xw::DecodePlacement(empty_rect));
    EXPECT_EQ(xw::HandleValueName("App"), "XW_App");
    EXPECT_EQ(xw::PlacementValueName("App"), "XW_App_wp");
}

// The lock file lives under XDG_RUNTIME_DIR, with the slash and the space in the name turned into
// underscores. A second take of a held name fails, while another name succeeds.
TEST(Instance, OneHolderPerName) {
    kex::testing::TempDir dir;
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(xw::InstanceLockPath("a/b c"), dir.path() + "/XW_a_b_c");
    EXPECT_TRUE(xw::TakeInstanceLock("one"));
    EXPECT_FALSE(xw::TakeInstanceLock("one"));
    EXPECT_TRUE(xw::TakeInstanceLock("two"));
    unsetenv("XDG_RUNTIME_DIR");
}

// The first top-level record gets the name "First", but once it is linked a second top-level
// record gets an empty name. Children are named after the parent with their index, so the third is
// "First+3".
TEST(Records, NamesSlotsAndTheDrawingStack) {
    xw::testing::ScriptedPlatform platform;
    XwWindow first{}, second{};
    xw::NameRecord(&first, nullptr);
    xw::LinkRecord(&first);
    EXPECT_STREQ(first.name, "First");
    xw::NameRecord(&second, nullptr);
    EXPECT_STREQ(second.name, "");
    XwWindow c1{}, c2{}, c3{}, c4{};
    for (XwWindow* c : {&c1, &c2, &c3}) {
        xw::NameRecord(c, &first);
        XwAddChild(&first, c);
    }
    EXPECT_STREQ(c3.name, "First+3");
    // Removing a child leaves a hole at index 1. The next child added fills that hole, so the
    // count stays at 3.
    xw::RemoveChild(&first, &c2);
    XwAddChild(&first, &c4);  // takes the freed slot
    EXPECT_EQ(first.children[1], &c4);
    EXPECT_EQ(first.child_count, 3);
    EXPECT_EQ(XwIsDescendant(&first, &c4), 1);
    EXPECT_EQ(XwIsDescendant(&first, &c2), 0);
    XwWindow many[45]{};
    // Forty-five children go past kChildrenStep, so the array has to grow. The descendant check
    // still reaches them through c1.
    for (XwWindow& m : many) XwAddChild(&c1, &m);
    EXPECT_EQ(c1.child_count, 45);
    EXPECT_EQ(XwIsDescendant(&first, &many[44]), 1);

    // Popping an empty stack reports an underflow and keeps the current window. Two hundred pushes
    // fill all kStackSize slots, and the next push reports an overflow and changes nothing. Two
    // hundred pops then bring back the first window.
    XwSetWin(&first);
    XwPop();
    EXPECT_EQ(platform.errors, (std::vector<std::string>{"XwPop Stack Underflow"}));
    EXPECT_EQ(XwCurrentWindow, &first);
    for (int i = 0; i < 200; ++i) XwPush(&c1);
    XwPush(&c3);
    EXPECT_EQ(platform.errors.back(), "XwPush Stack Overflow");
    EXPECT_EQ(XwCurrentWindow, &c1);
    for (int i = 0; i < 200; ++i) XwPop();
    EXPECT_EQ(XwCurrentWindow, &first);
    EXPECT_EQ(platform.errors.size(), 2u);

    // ForgetRecord frees the children arrays of c1 and first. After first is unlinked, no records
    // are left, so XwFirstWindow is null.
    xw::ForgetRecord(&c1);
    xw::ForgetRecord(&first);
    xw::UnlinkRecord(&first);
    EXPECT_EQ(XwFirstWindow, nullptr);
    XwSetWin(nullptr);
}

}  // namespace
