#include "platform/oxadlg/wx_chooser.h"

#include <chrono>

#include "platform/oxadlg/gtk_lookup.h"

namespace oxadlg {
namespace {

struct Search {
    unsigned long type;
    int (*isA)(void*, unsigned long);
    void (*forall)(void*, void (*)(void*, void*), void*);
    unsigned long containerType;
    void* found;
};

// Visits every widget under a container, internal children too (the dialog
// keeps its chooser widget as one).
void Visit(void* widget, void* data) {
    auto* search = static_cast<Search*>(data);
    if (search->found) return;
    if (search->isA(widget, search->type)) {
        search->found = widget;
        return;
    }
    if (search->isA(widget, search->containerType)) search->forall(widget, &Visit, search);
}

// The chooser widget inside a chooser dialog, or null.
void* ChooserWidget(void* dialog) {
    auto type = GtkFunction<unsigned long (*)()>("gtk_file_chooser_widget_get_type");
    auto container = GtkFunction<unsigned long (*)()>("gtk_container_get_type");
    Search search{};
    search.isA = GtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    search.forall =
        GtkFunction<void (*)(void*, void (*)(void*, void*), void*)>("gtk_container_forall");
    if (!dialog || !type || !container || !search.isA || !search.forall) return nullptr;
    search.type = type();
    search.containerType = container();
    Visit(dialog, &search);
    return search.found;
}

}  // namespace

void FileChooser::EndModal(int code) {
    auto find = GtkFunction<void* (*)(void*, void*)>("g_main_context_find_source_by_user_data");
    auto iterate = GtkFunction<int (*)(void*, int)>("g_main_context_iteration");
    void* widget = find && iterate ? ChooserWidget(GetHandle()) : nullptr;
    // Still modal: nothing meant for another window is handled meanwhile. The
    // work is a matter of a fraction of a second; the bound ends a wait for
    // work that keeps coming back.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (widget && find(nullptr, widget) && std::chrono::steady_clock::now() < end)
        iterate(nullptr, 1);
    wxFileDialog::EndModal(code);
}

}  // namespace oxadlg
