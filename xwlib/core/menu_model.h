// Menus built from tables of XwMenuItem: what each item shows and which
// command it reports. The X side only draws and tracks these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xwlib/xwlib.h"

namespace xw {

// Labels with their "...": 79 characters, 39 through XwMenuModify.
constexpr size_t kMenuLabelMax = 79;
constexpr size_t kModifiedLabelMax = 39;
// Characters XwMenuGetLabel copies (callers pass 120 bytes).
constexpr size_t kLabelCopyMax = 119;

struct BuiltMenu;

struct BuiltItem {
    XwMenuItem* entry = nullptr;  // the table entry it was built from
    std::string text;             // label as shown, "..." included
    bool separator = false;
    bool greyed = false;
    bool checked = false;
    bool radio = false;   // checked as a radio choice: a bullet instead of a tick
    bool colour = false;  // owner-drawn colour swatch
    int command = 0;      // what choosing it reports
    BuiltMenu* sub = nullptr;
};

struct BuiltMenu {
    XwMenuItem* table = nullptr;
    std::vector<BuiltItem> items;
};

// A sub-table entry: its id field points at another table.
bool IsSubTable(const XwMenuItem& entry);
// Builds the table once and keeps the menu in its first entry.
BuiltMenu* BuildMenu(XwMenuItem* table);
// The built menu of a table, or none when it has not been built.
BuiltMenu* BuiltOf(const XwMenuItem* table);
// The table and index of the entry with that command id, or whose id field is
// that sub-table, searched depth first; colour entries never match.
bool LocateEntry(XwMenuItem* table, intptr_t id, XwMenuItem** holder, int* index);
// The built item made from the entry, or none (hidden, or not built).
BuiltItem* ItemOf(XwMenuItem* holder, int index);
// The first built item, depth first, that reports `command`; colour and pop-up
// items never match.
BuiltItem* ItemByCommand(BuiltMenu* menu, int command);
// The placeholder of a window created with a menu bar: one item " ".
BuiltMenu* PlaceholderMenu();
// The table whose built menu is `menu`, searched from a window's menu table.
XwMenuItem* TableOfMenu(XwMenuItem* table, const BuiltMenu* menu);

}  // namespace xw
