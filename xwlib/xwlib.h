// XwLib: windows, events, drawing, menus, toolbars and controls for programs
// that address everything through records of their own. Colours are 0xRRGGBB
// integers; menus, toolbars and forms are static tables ended by a zero entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "xwlib/xw_entry.h"

struct XwWindow;
struct XwMenuItem;
struct XwImage;

typedef int (*XwCallback)(int event);
typedef unsigned long XwCursor;

// One window, toolbar or control.
struct XwWindow {
    unsigned long window;  // X window of the client area, parent of the children
    char name[200];        // "First", or "%s+%d" after the parent's name
    int16_t x, y, width, height;
    uint8_t kind;  // XW_KIND_*
    int id;        // a control's identifier
    uint8_t enabled;
    XwWindow* parent;  // none for a top-level window
    XwWindow* toolbar;
    int16_t child_count;              // used slots of children
    XwWindow** children;              // grows by 20 slots; a freed slot is null
    unsigned long shell;              // the top-level X window that holds the client area
    void* gc;                         // drawing context of a window
    int has_background;               // XwSetBackground gave a brush
    uint32_t background;              // its colour (solid brush)
    unsigned long background_pixmap;  // its pattern, or 0
    XwCursor cursor;
    void* clip;  // clip rectangle set by XwClip, or none
    uint8_t has_menu_bar;
    uint32_t style, ex_style;
    int16_t limits[6];  // minimum and maximum width and height, then two values
    XwCallback callback;
    int16_t client_x, client_y;  // client origin relative to the outer origin
    void* regions;               // sensitive rectangles
    XwImage* image;              // image of an image button
    XwWindow* next;              // the list of all windows, in creation order
    XwWindow* previous;
    uint32_t flags;       // a control's creation flags
    int value;            // a control's value
    void* extra;          // range record, drop-down menu or toolbar items
    XwMenuItem* menu;     // the menu bar's table
    uint8_t state_bits;   // XW_STATE_*
    int text_background;  // gaps of dashed lines, or -1
    void* control;        // what a control shows: text, items, scroll state
};

// Kinds of record.
constexpr uint8_t XW_KIND_WINDOW = 0, XW_KIND_BUTTON = 1, XW_KIND_TOGGLE = 2, XW_KIND_TEXT = 3,
                  XW_KIND_CHOICE = 4, XW_KIND_LABEL = 5, XW_KIND_SLIDER = 6, XW_KIND_SCROLLBAR = 7,
                  XW_KIND_COLORBUTTON = 8, XW_KIND_LIST = 9, XW_KIND_TOOLBAR = 11;
// State bits of a record.
constexpr uint8_t XW_STATE_NOT_OWNED = 0x04, XW_STATE_VISIBLE = 0x10;

// The one event record, overwritten by every message.
struct XwEventRecord {
    XwWindow* window;          // the window the event belongs to
    XwWindow* pointer_window;  // under the pointer at the last pointer or key event
    uint32_t time;             // milliseconds
    int code;                  // EV_*, 0 for none
    intptr_t value;
    int id;                   // control id, menu command, timer id or sensitive rectangle
    int extra;                // 1 while a toolbar control is still changing
    int x, y, width, height;  // area to repaint, or the sensitive rectangle hit
    int screen_x, screen_y;
    int win_x, win_y;
    uint32_t state;  // XW_STATE_* bits of buttons and modifiers
    int pressure;    // tablet pressure 0 to 255
};
extern XwEventRecord XwEvent;

// Event codes.
constexpr int EV_CONFIG = 768, EV_EXPOSE = 769, EV_MOVE = 770, EV_SELECT = 771, EV_CANCEL = 772,
              EV_MIDDLE = 773, EV_BUTTON4 = 774, EV_BUTTON5 = 775, EV_BUTSTATE = 776,
              EV_MODIFIER = 777, EV_KILLWIN = 778, EV_TIMER = 779, EV_MAP = 780, EV_UNMAP = 781,
              EV_COLORMAP = 782, EV_NOTIFY = 783, EV_FOCUSIN = 784, EV_FOCUSOUT = 785,
              EV_ENTER = 786, EV_LEAVE = 787, EV_TEXTEDIT = 788, EV_TEXTCHANGING = 789,
              EV_TEXTCHANGED = 790, EV_VALUECHANGED = 791, EV_VALUECHANGING = 792,
              EV_MENUINIT = 793, EV_MENUSELECT = 794, EV_TOOLBARSELECT = 795, EV_QUITAPP = 796,
              EV_SHOWPREFS = 797;

// Key codes of the function and editing keys; a character is its own code.
constexpr int XW_KEY_F1 = 0x100, XW_KEY_F2 = 0x101, XW_KEY_F3 = 0x102, XW_KEY_F4 = 0x103,
              XW_KEY_F5 = 0x104, XW_KEY_F6 = 0x105, XW_KEY_F7 = 0x106, XW_KEY_F8 = 0x107,
              XW_KEY_F9 = 0x108, XW_KEY_F10 = 0x109, XW_KEY_F11 = 0x10A, XW_KEY_F12 = 0x10B,
              XW_KEY_BACKSPACE = 0x200, XW_KEY_TAB = 0x201, XW_KEY_RETURN = 0x202,
              XW_KEY_ESCAPE = 0x203, XW_KEY_PRINT = 0x205, XW_KEY_INSERT = 0x208,
              XW_KEY_DELETE = 0x209, XW_KEY_HOME = 0x20A, XW_KEY_END = 0x20B, XW_KEY_PAGEUP = 0x20C,
              XW_KEY_PAGEDOWN = 0x20D, XW_KEY_UP = 0x20E, XW_KEY_LEFT = 0x20F, XW_KEY_DOWN = 0x210,
              XW_KEY_RIGHT = 0x211;

// Bits of XwEvent.state.
constexpr uint32_t XW_STATE_LEFT = 0x001, XW_STATE_RIGHT = 0x002, XW_STATE_MIDDLE = 0x004,
                   XW_STATE_CTRL = 0x020, XW_STATE_SHIFT = 0x040, XW_STATE_ALT = 0x080,
                   XW_STATE_NUMLOCK = 0x100, XW_STATE_CAPSLOCK = 0x200, XW_STATE_SCROLLLOCK = 0x400;

// A font made by XwLoadFont; a null font means "Normal".
struct XwFont {
    void* handle;
    int ascent, descent;
    int average_width;
};

// A 1-bit image: rows of (width + 7) / 8 bytes, leftmost pixel in the lowest bit.
struct XwImage {
    int width, height;
    unsigned long icon;  // made on first use
    const unsigned char* bits;
};

struct XwPoint {
    int16_t x, y;
};

// One entry of a menu table; the table ends with a null label.
struct XwMenuItem {
    const char* label;  // "" makes a separator
    uint32_t flags;     // XW_MENU_*
    intptr_t id;        // command 0..65535, a sub-table above, or a colour entry's colour
    void* menu;         // first entry: the menu built from this table
    int position;       // position in the built menu
};
constexpr uint32_t XW_MENU_DISABLED = 0x0001, XW_MENU_DOTS = 0x0002, XW_MENU_RADIO = 0x0008,
                   XW_MENU_CHECKED = 0x0010, XW_MENU_HIDDEN = 0x0020, XW_MENU_COLOR = 0x0040,
                   XW_MENU_BUILT = 0x8000;

// One entry of a toolbar table; the table ends with a descriptor of 0.
struct XwToolItem {
    uint32_t descriptor;  // bits 24-27 type, 0-10 width, 30 overlap, 31 disabled
    const void* data;     // label, string list, XwImage, colour or "%d,%d,%d"
    int id;
    XwMenuItem* menu;  // drop-down menu of a button
};

// One entry of a form table; the table ends with type 0.
struct XwFormItem {
    uint8_t type;  // 1 button ... 9 list, as the XW_KIND_* of the control
    const void* data;
    int16_t id;
    int16_t x, y, width, height;  // negative x or y count from the right or bottom
    uint32_t flags;
    int value;
    int minimum, maximum, step, page;
};

// The first argument of XwCreateWindow and the modal window of the event
// functions: 0 (or NULL), -1 and the style values, or a window.
class XwWindowArg {
public:
    // Any integer but long, which is what NULL is here: NULL takes the pointer.
    template <class T, class = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, long>>>
    XwWindowArg(T value) : value_(static_cast<intptr_t>(value)) {}
    XwWindowArg(XwWindow* window) : value_(reinterpret_cast<intptr_t>(window)) {}
    intptr_t value() const { return value_; }

private:
    intptr_t value_;
};

// Start-up flags of XwInit.
constexpr int XW_SINGLE_INSTANCE = 1, XW_NO_PLACEMENT = 8;

// Toolkit-wide values programs may read, set by XwInit.
extern int XwScreenWidth, XwScreenHeight;
extern XwFont *XwNormalFont, *XwBoldFont, *XwNarrowFont, *XwAlertFont;
extern int XwHighlightColor, XwHighlightTextColor;
extern double XwPointsPerMm;
extern XwWindow* XwFirstWindow;
extern XwWindow* XwCurrentWindow;

// Start-up, shut-down and windows.
void XwInit(const char* name, const char* title, int flags);
void XwExit();
// A parent window for a child; 0 for a top-level window of the default style;
// -512..-1 for one whose style bits are the value plus 512.
XwWindow* XwCreateWindow(XwWindowArg parent_or_style, int x, int y, int width, int height,
                         XwCallback callback);
void XwAddChild(XwWindow* parent, XwWindow* record);
void XwSetLimits(XwWindow* window, int min_width, int min_height, int max_width, int max_height,
                 int a, int b);
void XwDestroyWindow(XwWindow* window);
void XwCenterWindow(XwWindow* window, XwWindow* other);
void XwMoveWindow(XwWindow* window, int x, int y, int width, int height);
void XwMaximize();
void XwShowWindow(XwWindow* window, int show);
void XwEnable(XwWindow* window, int enable);
void XwSetFocus(XwWindow* window);
void XwSetWin(XwWindow* window);
void XwPush(XwWindow* window);
void XwPop();

// Events, event loop and timers. The modal window is 0, -1 or a window.
XwWindow* XwFindWindow(unsigned long handle);
void XwToScreen(unsigned long handle);
int XwNextEvent(XwWindowArg modal);
int XwPollEvent(XwWindowArg modal, int call);
void XwFlushEvents(XwWindowArg modal, int call);
int XwWaitEvent();
int XwIsDescendant(XwWindow* window, XwWindow* record);
int XwTimer(XwWindow* window, int id, int milliseconds);
int XwDoubleClick(uint32_t* last);
int XwPointerIn(int x, int y, int width, int height);
void XwPostEvent(XwWindow* window, int code, int id, intptr_t value, int extra);
void XwBeep(int frequency, int milliseconds);
void XwGrabPointer(XwWindow* window, XwCursor cursor);
void XwUngrabPointer();
int XwGrabCount();

// Fonts, cursors, icons.
XwFont* XwLoadFont(const char* name);
XwImage* XwMakeIcon(XwImage* image);
XwCursor XwGetCursor(const char* name);
void XwSetCursor(XwWindow* window, XwCursor cursor);

// Drawing into the current drawing window.
void XwClip(int x, int y, int width, int height);
void XwSetColor(int color);
void XwLineStyle(const char* dashes, int unused, int color, int background);
void XwClear(int x, int y, int width, int height);
void XwFillRect(int x, int y, int width, int height, int color);
void XwFillRectCur(int x, int y, int width, int height);
void XwEdge(int x, int y, int width, int height, int kind);
void XwSunkenBox(int x, int y, int width, int height, int fill);
void XwEtchedFrame();
void XwEtchedLine(int x, int y, int width, int height);
void XwTableGrid(int x, int y, int rows, int row_height, const int* column_widths);
void XwProgressBar(int x, int y, int width, int height, int filled, int style);
void XwLine(int x1, int y1, int x2, int y2);
void XwPolyline(const XwPoint* points, int n);
void XwRect(int x, int y, int width, int height);
void XwFillPolygon(const XwPoint* points, int n);
void XwEllipse(int x, int y, int width, int height);
void XwFillEllipse(int x, int y, int width, int height);
void XwDrawText(XwFont* font, int flags, int x, int y, int width, int height, const char* text,
                int color, int background);
int XwTextWidth(XwFont* font, const char* text);
const char* XwFitText(XwFont* font, const char* text, int width);

// Images.
void XwDrawImage(XwImage* image, int x, int y, int width, int height, int color, int background);
uint32_t* XwCreateImage(int width, int height);
uint32_t* XwResizeImage(uint32_t* pixels, int width, int height);
void XwFreeImage(uint32_t* pixels);
void XwPutImage(int source_x, int source_y, int x, int y, int width, int height,
                const uint32_t* pixels);
void XwPutPixels(int x, int y, int width, int height, const uint32_t* pixels);

// Menus.
void XwSetMenuBar(XwWindow* window, XwMenuItem* table);
void XwFreeMenu(XwMenuItem* table);
void XwMenuEnable(XwMenuItem* table, intptr_t id, int enable);
XwMenuItem* XwMenuFind(XwMenuItem* table, intptr_t id);
void XwMenuSetLabel(XwMenuItem* table, intptr_t id, const char* label);
void XwMenuGetLabel(XwMenuItem* table, intptr_t id, char* buffer);
void XwMenuSetFlags(XwMenuItem* table, intptr_t id, uint32_t flags);
void XwMenuModify(XwMenuItem* table, intptr_t id, const char* label, uint32_t flags,
                  intptr_t new_id);
void XwMenuCheck(XwMenuItem* table, intptr_t id, int check);
void XwMenuRadio(XwMenuItem* table, int first, int last, int id);
int XwMenuIsChecked(XwMenuItem* table, intptr_t id);
int XwMenuFirstChecked(XwMenuItem* table, int from, int to);
int XwPopupMenu(XwMenuItem* table);
int XwPopupList(const char* const* strings);
void XwSetPopupPos(XwWindow* window, int x, int y);

// Toolbar.
XwWindow* XwSetToolbar(XwWindow* window, XwToolItem* items);
void XwShowToolbar(XwWindow* window, int show);
void XwToolbarState(XwWindow* window, int id, int state);
XwWindow* XwToolbarFind(XwWindow* window, int id);

// Controls.
XwWindow* XwButton(XwWindow* parent, const void* label_or_image, int id, int x, int y, int width,
                   int height, uint32_t flags, intptr_t value_or_menu);
XwWindow* XwToggle(XwWindow* parent, const char* label, int id, int x, int y, uint32_t flags,
                   int value);
XwWindow* XwTextField(XwWindow* parent, const char* text, int id, int x, int y, int width,
                      int height, uint32_t flags);
XwWindow* XwChoice(XwWindow* parent, const char* const* strings, int id, int x, int y, int width,
                   int height, uint32_t flags, int selection);
XwWindow* XwLabel(XwWindow* parent, const char* text, int id, int x, int y, int width, int height,
                  uint32_t flags);
XwWindow* XwSlider(XwWindow* parent, int id, int x, int y, int width, int height, uint32_t flags,
                   int minimum, int maximum, int value);
XwWindow* XwScrollbar(XwWindow* parent, int id, int x, int y, int width, int height, uint32_t flags,
                      int minimum, int maximum, int step, int page, int value);
XwWindow* XwColorButton(XwWindow* parent, const char* label, int id, int x, int y, int width,
                        int height, uint32_t flags, int color);
XwWindow* XwList(XwWindow* parent, const char* const* strings, int id, int x, int y, int width,
                 int height, uint32_t flags);
XwWindow* XwFindChild(XwWindow* window, int id);
// The buffer holds at least 120 bytes.
char* XwGetText(XwWindow* control, char* buffer);
void XwSetText(XwWindow* window, const void* text_or_strings);
int XwGetValue(XwWindow* control);
void XwSetValue(XwWindow* control, intptr_t value);
void XwSetBackground(XwWindow* window, const uint32_t* pattern, int width, int height);
void XwSetSliderRange(XwWindow* slider, int minimum, int maximum, int value);
void XwSetScrollRange(XwWindow* scrollbar, int minimum, int maximum, int step, int page, int value);
void XwReplaceList(XwWindow* list, const char* const* strings);
int XwInputText(XwWindow* parent, int x, int y, int width, int height, char* buffer);
void XwCreateForm(XwWindow* parent, const XwFormItem* items, int x, int y);
// Labels follow the message, ended by a null pointer; returns the button's index from 1.
int XwAlert(const char* kind, const char* title, const char* message, ...);

// Tablet and sensitive rectangles.
void* XwOpenTablet(unsigned long window);
void XwTabletInfo();
void XwTabletPressure();
void XwRegion(int type, int x, int y, int width, int height);
