/*
 * Calls GTK, GLib and ATK functions that oxadlg::GtkFunction looks up by name inside each
 * function, and returns early when a function it needs is not found. DisableMenuBarKey clears
 * GTK's menu bar key setting. ShowAccelerator turns a label such as "Ctrl+N" into a key value and
 * modifier mask for a menu item's accel label. LayOutNow asks the top-level container to resize
 * its children now. NameControl sets accessible names and a label's mnemonic widget.
 * SizeByClientArea uses only the toolkit.
 */
#include "editor/ui/gtk_shim.h"

#include <wx/menuitem.h>
#include <wx/toplevel.h>

#include <cctype>

#include "platform/oxadlg/gtk_lookup.h"

namespace tessaro::gui {
namespace {

constexpr unsigned kControlMask = 1u << 2;  // GDK_CONTROL_MASK

// GLib's list cell.
struct GList {
    void* data;
    GList* next;
    GList* prev;
};

}  // namespace

void DisableMenuBarKey() {
    auto settings = oxadlg::GtkFunction<void* (*)()>("gtk_settings_get_default");
    auto set = oxadlg::GtkFunction<void (*)(void*, const char*, ...)>("g_object_set");
    if (!settings || !set) return;
    // A null value unsets the property; the trailing nullptr ends g_object_set's argument list.
    if (void* s = settings())
        set(s, "gtk-menu-bar-accel", static_cast<const char*>(nullptr), nullptr);
}

void ShowAccelerator(wxMenuItem* item, const std::string& accelerator) {
    auto child = oxadlg::GtkFunction<void* (*)(void*)>("gtk_bin_get_child");
    auto labelType = oxadlg::GtkFunction<unsigned long (*)()>("gtk_accel_label_get_type");
    auto isA = oxadlg::GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    auto setAccel =
        oxadlg::GtkFunction<void (*)(void*, unsigned, unsigned)>("gtk_accel_label_set_accel");
    auto keyval = oxadlg::GtkFunction<unsigned (*)(const char*)>("gdk_keyval_from_name");
    if (!item || !child || !labelType || !isA || !setAccel || !keyval) return;
    void* widget = item->GetMenuItem();
    void* label = widget ? child(widget) : nullptr;
    // Only a GtkAccelLabel child can show an accelerator; other item contents are left alone.
    if (!label || !isA(label, labelType())) return;
    std::string key = accelerator;
    unsigned mods = 0;
    // For example, "Ctrl+N" leaves key "N" with mods 4.
    if (key.rfind("Ctrl+", 0) == 0) {
        mods = kControlMask;
        key = key.substr(5);
    }
    // GDK's key names differ from the label's spelling: "SPACE" becomes "space" and a single
    // letter is lowered, so "N" is looked up as "n". Names such as "F10" pass unchanged.
    if (key == "SPACE") key = "space";
    if (key.size() == 1)
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    // An unknown name gives 0, and the label stays as it was.
    if (const unsigned k = keyval(key.c_str())) setAccel(label, k, mods);
}

void LayOutNow(wxWindow* window) {
    auto checkResize = oxadlg::GtkFunction<void (*)(void*)>("gtk_container_check_resize");
    // Whatever child is passed, its top-level window is resized; a null window or a missing handle
    // does nothing.
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (checkResize && top && top->GetHandle()) checkResize(top->GetHandle());
}

void SizeByClientArea(wxWindow* window) {
    window->SetClientSize(window->GetClientSize());
}

void NameControl(wxWindow* control, const std::string& name, wxWindow* label) {
    auto accessible = oxadlg::GtkFunction<void* (*)(void*)>("gtk_widget_get_accessible");
    auto setName = oxadlg::GtkFunction<void (*)(void*, const char*)>("atk_object_set_name");
    auto mnemonic = oxadlg::GtkFunction<void (*)(void*, void*)>("gtk_label_set_mnemonic_widget");
    auto children = oxadlg::GtkFunction<GList* (*)(void*)>("gtk_container_get_children");
    auto freeList = oxadlg::GtkFunction<void (*)(GList*)>("g_list_free");
    auto containerType = oxadlg::GtkFunction<unsigned long (*)()>("gtk_container_get_type");
    auto isA = oxadlg::GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    auto buttonType = oxadlg::GtkFunction<unsigned long (*)()>("gtk_button_get_type");
    auto labelType = oxadlg::GtkFunction<unsigned long (*)()>("gtk_label_get_type");
    void* widget = control ? control->GetHandle() : nullptr;
    if (!widget || !accessible || !setName) return;
    if (label && label->GetHandle() && mnemonic) mnemonic(label->GetHandle(), widget);
    if (void* a = accessible(widget)) setName(a, name.c_str());
    // Some controls are a box around the widget that takes the focus: name
    // what is inside as well.
    if (!children || !freeList || !containerType || !isA || !buttonType || !labelType ||
        !isA(widget, containerType()))
        return;
    // The list is newly allocated and freeList releases only its cells, not the children.
    GList* list = children(widget);
    for (GList* l = list; l; l = l->next) {
        // Buttons and labels inside the box keep their own names.
        if (!l->data || isA(l->data, buttonType()) || isA(l->data, labelType())) continue;
        if (void* a = accessible(l->data)) setName(a, name.c_str());
    }
    freeList(list);
}

}  // namespace tessaro::gui
