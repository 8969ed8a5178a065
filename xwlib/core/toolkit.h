// The toolkit's process-wide bookkeeping that needs no display: the start-up
// values, the list of all records, the children arrays and the drawing stack.
#pragma once

#include <string>

#include "xwlib/xwlib.h"

namespace xw {

constexpr int kStackSize = 200;
constexpr int kChildrenStep = 20;

struct Toolkit {
    std::string name;   // the application's name
    std::string title;  // the text of every new window
    int flags = 0;      // XW_SINGLE_INSTANCE, XW_NO_PLACEMENT
    XwWindow root{};    // its children are the top-level windows
    XwWindow* last = nullptr;
    XwWindow* stack[kStackSize] = {};
    int depth = 0;
};
Toolkit& Tk();

// A zero-filled record with nothing of a platform yet.
XwWindow* NewRecord();
// Appends the record to the list of all records (the first window heads it).
void LinkRecord(XwWindow* record);
void UnlinkRecord(XwWindow* record);
// "First" for the first top-level window, "%s+%d" after the parent otherwise.
void NameRecord(XwWindow* record, XwWindow* parent);
// Clears the record's slot among its parent's children.
void RemoveChild(XwWindow* parent, XwWindow* record);
// Forgets the record wherever the toolkit still points at it (events, stack,
// current window) and frees what it owns of the bookkeeping.
void ForgetRecord(XwWindow* record);
// The record that owns `record`'s children: the root for a top-level window.
XwWindow* ParentOf(XwWindow* record);
// The top-level window that holds the record.
XwWindow* TopLevelOf(XwWindow* record);

}  // namespace xw
