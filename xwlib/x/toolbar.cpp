// The toolbar: a child window of controls laid out from a table.
#include <cstdio>

#include "xwlib/core/toolbar_layout.h"
#include "xwlib/x/backend.h"
#include "xwlib/x/conn.h"
#include "xwlib/x/controls.h"

namespace xw::x {

namespace {

// The toolbar passes its controls' reports on to its owner.
int ToolbarCallback(int code) {
    // The control's report arrives with XwEvent.window set to the toolbar; a toolbar without an
    // owner has nowhere to forward it.
    XwWindow* toolbar = XwEvent.window;
    if (!toolbar || !toolbar->parent) return 0;
    int extra = 0;
    switch (code) {
        case EV_NOTIFY:
        case EV_TEXTCHANGED:
        case EV_VALUECHANGED:
            break;
        case EV_VALUECHANGING:
            extra = 1;  // still changing
            break;
        default:
            // Other codes are swallowed without posting anything.
            return 0;
    }
    // The owner gets the control's id and value, plus extra 1 while a value is still changing and
    // 0 once it has settled.
    XwPostEvent(toolbar->parent, EV_TOOLBARSELECT, XwEvent.id, XwEvent.value, extra);
    return 0;
}

void DestroyControls(XwWindow* toolbar) {
    for (int i = 0; i < toolbar->child_count; ++i)
        if (XwWindow* c = toolbar->children[i]) XwDestroyWindow(c);
}

XwWindow* MakeControl(XwWindow* tb, const ToolPlace& p) {
    const XwToolItem& item = *p.item;
    // Disabled items are still shown, just not enabled.
    const uint32_t flags = p.disabled ? kVisible : kEnabled | kVisible;
    const Rect& r = p.rect;
    // The menu pointer travels as an integer argument, and any item with a menu gets the dropdown
    // variant.
    const auto menu = reinterpret_cast<intptr_t>(item.menu);
    const uint32_t dropdown = item.menu ? kVariant3 : 0;
    const char* text = item.data ? static_cast<const char*>(item.data) : "";
    // For choice kinds, data is taken as an array of strings rather than one string.
    const auto* strings = static_cast<const char* const*>(item.data);
    switch (p.type) {
        case kToolButton:
            return XwButton(tb, text, item.id, r.x, r.y, r.width, r.height, flags | dropdown, menu);
        case kToolEditChoice:
        case kToolChoice:
            return XwChoice(tb, strings, item.id, r.x, r.y, r.width, r.height,
                            flags | (p.type == kToolEditChoice ? kVariant2 : 0), 0);
        case kToolColor:
            return XwColorButton(tb, "", item.id, r.x, r.y, r.width, r.height, flags,
                                 static_cast<int>(reinterpret_cast<intptr_t>(item.data)));
        case kToolImage:
            return XwButton(tb, item.data, item.id, r.x, r.y, r.width, r.height,
                            flags | kVariant2 | dropdown, menu);
        case kToolArrow:
            return XwButton(tb, SmallArrowImage(), item.id, r.x, r.y, r.width, r.height,
                            flags | kVariant2 | dropdown, menu);
        case kToolLabel:
            return XwLabel(tb, text, item.id, r.x, r.y, r.width, r.height, flags | kAlignRight);
        case kToolSlider: {
            int minimum = 0, maximum = 0, value = 0;
            // Text is "min,max,value", such as "0,100,25"; any field sscanf cannot read stays 0.
            std::sscanf(text, "%d,%d,%d", &minimum, &maximum, &value);
            return XwSlider(tb, item.id, r.x, r.y, r.width, r.height, flags, minimum, maximum,
                            value);
        }
        case kToolText:
            return XwTextField(tb, text, item.id, r.x, r.y, r.width, r.height, flags | kVariant3);
        case kToolCheck:
            // A toggle is given a position only, with no width or height.
            return XwToggle(tb, text, item.id, r.x, r.y, flags, 0);
        default:
            return nullptr;
    }
}

}  // namespace

}  // namespace xw::x

using namespace xw::x;

XwWindow* XwSetToolbar(XwWindow* window, XwToolItem* items) {
    if (!window) return nullptr;
    XwWindow* tb = window->toolbar;
    // A null items array removes the toolbar entirely.
    if (!items) {
        if (tb) XwDestroyWindow(tb);
        window->toolbar = nullptr;
        return nullptr;
    }
    // An existing toolbar window is reused and only its controls are rebuilt; a new one spans the
    // screen width at the top of the owner.
    if (tb) {
        DestroyControls(tb);
    } else {
        tb = XwCreateWindow(window, 0, 0, XwScreenWidth, xw::kToolbarHeight, ToolbarCallback);
        if (!tb) return nullptr;
        window->toolbar = tb;
        XwShowWindow(tb, 1);
    }
    XwPush(tb);
    tb->kind = XW_KIND_TOOLBAR;
    tb->extra = items;
    // extra holds the caller's array itself, not a copy.
    tb->state_bits |= XW_STATE_NOT_OWNED;
    const auto places =
        xw::LayoutToolbar(items, [](const std::string& text) { return TextWidth(nullptr, text); });
    for (const xw::ToolPlace& p : places) MakeControl(tb, p);
    XwPop();
    XFlush(X().dpy);
    return tb;
}

void XwShowToolbar(XwWindow* window, int show) {
    if (window && window->toolbar) XwShowWindow(window->toolbar, show);
}

XwWindow* XwToolbarFind(XwWindow* window, int id) {
    return window && window->toolbar ? XwFindChild(window->toolbar, id) : nullptr;
}

void XwToolbarState(XwWindow* window, int id, int state) {
    XwWindow* control = XwToolbarFind(window, id);
    if (!control) return;
    // Any non-zero state enables the control, and bit 2 sets its value; state 3 gives enabled and
    // set, and state 2 gives disabled and set.
    control->enabled = state != 0;
    XwSetValue(control, (state & 2) ? 1 : 0);
    Redraw(control);
}
