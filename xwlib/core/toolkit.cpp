// Records, the list of all windows, children arrays and the drawing stack.
#include "xwlib/core/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xwlib/core/events.h"
#include "xwlib/core/platform.h"
#include "xwlib/core/regions.h"

// The head of the list of all windows, and the window drawing calls go to.
XwWindow* XwFirstWindow = nullptr;
XwWindow* XwCurrentWindow = nullptr;

namespace xw {

// The toolkit's shared state, created on first use.
Toolkit& Tk() {
    static Toolkit toolkit;
    return toolkit;
}

// Every field is zeroed except the text background, which is -1, and enabled, which is 1.
XwWindow* NewRecord() {
    auto* record = new XwWindow{};
    record->text_background = -1;
    record->enabled = 1;
    return record;
}

// Records are appended at the tail. tk.last keeps the tail, so the list need not be walked, and
// the first record linked becomes XwFirstWindow.
void LinkRecord(XwWindow* record) {
    Toolkit& tk = Tk();
    if (!XwFirstWindow) {
        XwFirstWindow = record;
        tk.last = record;
        return;
    }
    record->previous = tk.last;
    tk.last->next = record;
    tk.last = record;
}

// The neighbours, the head and the tail are patched around the record. Its own links are cleared
// so it no longer points into the list.
void UnlinkRecord(XwWindow* record) {
    Toolkit& tk = Tk();
    if (record->previous) record->previous->next = record->next;
    if (record->next) record->next->previous = record->previous;
    if (XwFirstWindow == record) XwFirstWindow = record->next;
    if (tk.last == record) tk.last = record->previous;
    record->next = record->previous = nullptr;
}

// A top-level record is named "First" only while no window is linked, and otherwise gets an empty
// name. A child gets its parent's name, "+" and child_count+1, so with two slots used under
// "First" it is "First+3". The parent's name is cut at 180 characters so the result fits.
void NameRecord(XwWindow* record, XwWindow* parent) {
    if (!parent) {
        std::snprintf(record->name, sizeof record->name, "%s", XwFirstWindow ? "" : "First");
        return;
    }
    std::snprintf(record->name, sizeof record->name, "%.180s+%d", parent->name,
                  parent->child_count + 1);
}

// Records without a parent hang off the toolkit's root record.
XwWindow* ParentOf(XwWindow* record) {
    return record->parent ? record->parent : &Tk().root;
}

// Climbs parent links to the top. A null record stays null.
XwWindow* TopLevelOf(XwWindow* record) {
    while (record && record->parent) record = record->parent;
    return record;
}

// The slot is set to null rather than removed, so child_count is unchanged and XwAddChild can
// refill the hole.
void RemoveChild(XwWindow* parent, XwWindow* record) {
    for (int i = 0; i < parent->child_count; ++i)
        if (parent->children[i] == record) parent->children[i] = nullptr;
}

// Drops the toolkit's references to the record: queued events, regions, drawing-stack entries and
// the current window. Stack entries become null, so a later XwPop restores null. Only the children
// array is freed, not the child records.
void ForgetRecord(XwWindow* record) {
    ForgetEventsOf(record);
    FreeRegions(record);
    Toolkit& tk = Tk();
    for (int i = 0; i < tk.depth; ++i)
        if (tk.stack[i] == record) tk.stack[i] = nullptr;
    if (XwCurrentWindow == record) XwCurrentWindow = nullptr;
    std::free(record->children);
    record->children = nullptr;
    record->child_count = 0;
}

}  // namespace xw

// A null slot is reused first. Otherwise the child is appended, and the array grows by
// kChildrenStep whenever the count is a multiple of it, so capacity is always the next multiple.
// If allocation fails, the child is not added.
void XwAddChild(XwWindow* parent, XwWindow* record) {
    if (!parent || !record) return;
    for (int i = 0; i < parent->child_count; ++i) {
        if (!parent->children[i]) {
            parent->children[i] = record;
            return;
        }
    }
    if (parent->child_count % xw::kChildrenStep == 0) {
        const size_t slots = static_cast<size_t>(parent->child_count) + xw::kChildrenStep;
        auto* grown =
            static_cast<XwWindow**>(std::realloc(parent->children, slots * sizeof(XwWindow*)));
        if (!grown) return;
        parent->children = grown;
    }
    parent->children[parent->child_count++] = record;
}

// Depth first through the children arrays, skipping null slots. A window does not count as its own
// descendant.
int XwIsDescendant(XwWindow* window, XwWindow* record) {
    if (!window || !record) return 0;
    for (int i = 0; i < window->child_count; ++i) {
        XwWindow* child = window->children[i];
        if (child && (child == record || XwIsDescendant(child, record))) return 1;
    }
    return 0;
}

// Matches either of the record's two handles. Handle 0 matches nothing.
XwWindow* XwFindWindow(unsigned long handle) {
    if (!handle) return nullptr;
    for (XwWindow* w = XwFirstWindow; w; w = w->next)
        if (w->window == handle || w->shell == handle) return w;
    return nullptr;
}

void XwSetWin(XwWindow* window) {
    XwCurrentWindow = window;
}

// Saves the current window, then switches to the new one. On overflow the error box is shown and
// the current window stays as it was.
void XwPush(XwWindow* window) {
    xw::Toolkit& tk = xw::Tk();
    if (tk.depth >= xw::kStackSize) {
        if (xw::Platform* p = xw::GetPlatform()) p->ShowError("XwPush Stack Overflow");
        return;
    }
    tk.stack[tk.depth++] = XwCurrentWindow;
    XwCurrentWindow = window;
}

// Restores the window saved by the matching XwPush. On underflow the current window is left
// unchanged.
void XwPop() {
    xw::Toolkit& tk = xw::Tk();
    if (tk.depth == 0) {
        if (xw::Platform* p = xw::GetPlatform()) p->ShowError("XwPop Stack Underflow");
        return;
    }
    XwCurrentWindow = tk.stack[--tk.depth];
}
