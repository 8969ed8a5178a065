// Every kind of window, control, menu and box on one screen, to look at.
#include <gtest/gtest.h>

#include "x_support.h"
#include "xwlib/xwlib.h"

using xw::testing::Player;

namespace {

const unsigned char kSmiley[] = {0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C};
// Wraps kSmiley as an 8 by 8 image, drawn by Paint and named by the toolbar's image entry.
XwImage g_smiley{8, 8, 0, kSmiley};

// Set from XwCreateWindow before the window is shown; Paint selects it with XwSetWin on each
// expose.
XwWindow* g_main = nullptr;

// Every code but EV_EXPOSE goes back unchanged; an expose clears and redraws the whole sample
// scene and returns 0.
int Paint(int code) {
    if (code != EV_EXPOSE) return code;
    XwSetWin(g_main);
    XwClear(0, 0, 0, 0);
    XwSetColor(0xC02040);
    XwFillRectCur(10, 40, 60, 30);
    XwSetColor(0x2060C0);
    XwRect(80, 40, 60, 30);
    XwFillEllipse(150, 40, 60, 30);
    const XwPoint tri[] = {{220, 70}, {250, 40}, {280, 70}};
    XwSetColor(0x20A040);
    XwFillPolygon(tri, 3);
    XwLineStyle("\2\2", 0, 0x000000, 0xFFFF00);
    XwLine(10, 80, 280, 80);
    XwSetColor(0);
    XwDrawText(nullptr, 0, 10, 90, 0, 0, "Normal text", 0x000000, -1);
    XwDrawText(XwBoldFont, 0x800, 110, 90, 0, 0, "Bold underlined", 0x000080, -1);
    XwDrawText(XwAlertFont, 0x400, 10, 110, 200, 24, "Alert font, boxed", 0xFFFFFF, 0x404040);
    XwDrawImage(&g_smiley, 220, 110, 0, 0, 0x800000, 0xFFFFFF);
    XwEdge(240, 110, 40, 24, 1);
    XwSunkenBox(290, 110, 40, 24, 0xFFFFFF);
    XwProgressBar(10, 140, 200, 16, 120, 5);
    const int columns[] = {40, 60, 0};
    XwTableGrid(220, 140, 2, 12, columns);
    XwEtchedLine(10, 170, 320, 2);
    return 0;
}

// Radio items 301 and 302 start with 301 checked; an entry with an empty label and id 0 sits
// before Grid, and the all-null entry ends this table as it ends every table here.
XwMenuItem g_view[] = {{"&Zoom in\tCtrl+Plus", XW_MENU_RADIO | XW_MENU_CHECKED, 301, nullptr, 0},
                       {"Zoom &out", XW_MENU_RADIO, 302, nullptr, 0},
                       {"", 0, 0, nullptr, 0},
                       {"Grid", XW_MENU_CHECKED, 303, nullptr, 0},
                       {"Disabled", XW_MENU_DISABLED, 304, nullptr, 0},
                       {nullptr, 0, 0, nullptr, 0}};
// The id field holds each entry's colour; a chosen colour entry reports the complement of its
// index, as the menu tests check: index 1 gives 65534.
XwMenuItem g_colours[] = {{"Black", XW_MENU_COLOR, 0x000000, nullptr, 0},
                          {"Red", XW_MENU_COLOR, 0xFF0000, nullptr, 0},
                          {"Teal", XW_MENU_COLOR, 0x008080, nullptr, 0},
                          {nullptr, 0, 0, nullptr, 0}};
// View and Colours store their table's address as the id, so each opens as a submenu of File.
XwMenuItem g_file[] = {{"&Open", XW_MENU_DOTS, 101, nullptr, 0},
                       {"&View", 0, reinterpret_cast<intptr_t>(g_view), nullptr, 0},
                       {"Colours", 0, reinterpret_cast<intptr_t>(g_colours), nullptr, 0},
                       {"", 0, 0, nullptr, 0},
                       {"E&xit", 0, 102, nullptr, 0},
                       {nullptr, 0, 0, nullptr, 0}};
// Help has a plain id: a command on the bar, not a menu.
XwMenuItem g_bar[] = {{"&File", 0, reinterpret_cast<intptr_t>(g_file), nullptr, 0},
                      {"&Help", 0, 103, nullptr, 0},
                      {nullptr, 0, 0, nullptr, 0}};

// Null-ended list with an empty string as its fourth choice, shared by the toolbar and two form
// entries.
const char* g_sizes[] = {"Small", "Medium", "Large", "", nullptr};
const char* g_fruit[] = {"Apple",      "Banana", "Cherry", "Date",
                         "Elderberry", "Fig",    "Grape",  nullptr};

// The first field's top byte picks the kind and its low bits carry a number, as 60 and 80; the
// second field is read by kind: text, &g_smiley, g_sizes or a colour cast to a pointer; a zero
// first field ends the table.
XwToolItem g_tools[] = {{0x01000000, "New", 1, nullptr},
                        {0x01000000, "Open", 2, g_file},
                        {0x05000000, nullptr, 0, nullptr},
                        {0x06000000, &g_smiley, 3, nullptr},
                        {0x03000000 | 60, g_sizes, 4, nullptr},
                        {0x04000000, reinterpret_cast<const void*>(0x3366CC), 5, nullptr},
                        {0x08000000, "Zoom:", 6, nullptr},
                        {0x09000000 | 80, "0,100,40", 7, nullptr},
                        {0x0B000000, "Snap", 8, nullptr},
                        {0, nullptr, 0, nullptr}};

// The first field is the kind and 0 ends the table; all entries set 0x30000, the menu tests' kOn,
// except Disabled, which has 0x20000 only.
XwFormItem g_form[] = {
    {1, "Button", 10, 10, 200, 80, 26, 0x30000, 0, 0, 0, 0, 0},
    {1, "Toggle", 11, 100, 200, 80, 26, 0x30000 | 0x800000, 1, 0, 0, 0, 0},
    {1, "Disabled", 19, 190, 200, 80, 26, 0x20000, 0, 0, 0, 0, 0},
    {2, "Check box", 12, 10, 232, 0, 0, 0x30000, 1, 0, 0, 0, 0},
    {2, "Radio", 13, 110, 232, 0, 0, 0x30000 | 0x100000, 1, 0, 0, 0, 0},
    {3, "Edit me", 14, 10, 262, 150, 22, 0x30000, 0, 0, 0, 0, 0},
    {3, "Read only", 15, 170, 262, 150, 22, 0x30000 | 0x100000, 0, 0, 0, 0, 0},
    {4, g_sizes, 16, 10, 292, 120, 24, 0x30000, 1, 0, 0, 0, 0},
    {4, g_sizes, 17, 140, 292, 120, 24, 0x30000 | 0x200000, 0, 0, 0, 0, 0},
    {5, "Label", 18, 10, 322, 100, 20, 0x30000 | 0x40000 | 0x80000, 0, 0, 0, 0, 0},
    {6, nullptr, 20, 10, 350, 150, 24, 0x30000, 30, 0, 100, 0, 0},
    {7, nullptr, 21, 170, 350, 150, 16, 0x30000, 20, 0, 100, 5, 20},
    {7, nullptr, 22, -30, 40, 16, 200, 0x30000, 50, 0, 100, 5, 20},
    {8, "Blue", 23, 10, 380, 70, 26, 0x30000, 0x000080, 0, 0, 0, 0},
    {8, "Yellow", 24, 90, 380, 70, 26, 0x30000 | 0x100000, 0xFFFF00, 0, 0, 0, 0},
    {8, "Framed", 25, 170, 380, 70, 26, 0x30000 | 0x200000, 0x40C040, 0, 0, 0, 0},
    {9, g_fruit, 26, 340, 200, 120, 80, 0x30000, 0, 0, 0, 0, 0},
    {0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Shows one window with menu bar, toolbar and form, then screenshots it, its File and View menus
// open, and an alert answered by a click.
TEST(Gallery, EveryKindOnScreen) {
    xw::testing::StartToolkit();
    g_main = XwCreateWindow(-512 + 0x40 + 0x20 + 0x10 + 0x08, 20, 60, 520, 430, Paint);
    ASSERT_NE(g_main, nullptr);
    XwSetMenuBar(g_main, g_bar);
    XwSetToolbar(g_main, g_tools);
    XwCreateForm(g_main, g_form, 0, 0);
    XwShowWindow(g_main, 1);
    ASSERT_TRUE(xw::testing::Placed({g_main}));
    xw::testing::Settle();
    xw::testing::Shot("gallery-main");

    Player player;
    player.Start([](Player& p) {
        int x, y, w, h;
        p.Geometry(g_main->window, &x, &y, &w, &h);
        p.Move(x + 15, y - 10);  // "File" on the menu bar
        p.Click();
        // An empty title waits until a pop-up shows and holds the pointer, so the move below
        // reaches it.
        p.WaitFor("");
        p.Move(x + 40, y + 30);  // onto "View": its menu opens
        // Two pop-ups: File and its View submenu.
        p.Until([&] { return p.Popups() == 2; });
        xw::testing::Shot("gallery-menu");
        p.Key("Escape");
        p.Key("Escape");
    });
    // The menus run in the loop until both Escapes have closed them.
    EXPECT_TRUE(xw::testing::Pump([&] { return player.Finished(); }));
    player.Join();

    XwSetPopupPos(g_main, 260, 200);
    player.Start([](Player& p) {
        p.WaitForAlert(p.WaitFor("Question"), 3);
        xw::testing::Shot("gallery-alert");
        p.Key("Return");  // nothing: the buttons take no keys
        Window box = p.WaitFor("Question");
        int x, y, w, h;
        p.Geometry(box, &x, &y, &w, &h);
        p.Move(x + w / 2, y + 62);
        p.Click();
    });
    // XwAlert loops on this thread until the box is answered, so the player starts before it and
    // is joined after.
    const int answer = XwAlert("?", "Question", "Is this the box you wanted to see?", "Yes", "No",
                               "Cancel", nullptr);
    player.Join();
    // Half the box's width is the middle of three buttons, No, which XwAlert reports as 2.
    EXPECT_EQ(answer, 2);
}

}  // namespace
