/*
 * Turns the core's resource tables into toolkit objects: MainMenu entries become the menu bar,
 * ToolbarButtons the toolbar and Accelerators the accelerator table. Each command id passes
 * through ToolkitId on the way in, so events from all three arrive with toolkit ids that CommandId
 * maps back. A command counts as checkable when FindCommandRule finds a rule for it with a check
 * part; it then becomes a check item in the menu and a toggle button on the toolbar.
 */
#include "editor/ui/menus.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <string>
#include <vector>

#include "editor/core/commands.h"
#include "editor/core/resources.h"
#include "editor/ui/gtk_shim.h"
#include "editor/ui/pictures.h"

namespace tessaro::gui {
namespace {

// Resource strings are UTF-8 and a string_view need not end in a null, so the length is passed
// explicitly.
wxString Text(std::string_view s) {
    return wxString::FromUTF8(s.data(), s.size());
}

// A letter passes through as its own character code, and any key that no case handles yields 0.
int KeyCode(const Accelerator& a) {
    switch (a.key) {
        case AccelKey::Letter:
            return a.letter;
        case AccelKey::Backspace:
            return WXK_BACK;
        case AccelKey::Down:
            return WXK_DOWN;
        case AccelKey::End:
            return WXK_END;
        case AccelKey::Left:
            return WXK_LEFT;
        case AccelKey::Return:
            return WXK_RETURN;
        case AccelKey::Right:
            return WXK_RIGHT;
        case AccelKey::Space:
            return WXK_SPACE;
        case AccelKey::Up:
            return WXK_UP;
        case AccelKey::F1:
            return WXK_F1;
        case AccelKey::F2:
            return WXK_F2;
        case AccelKey::F3:
            return WXK_F3;
        case AccelKey::F4:
            return WXK_F4;
        case AccelKey::F8:
            return WXK_F8;
        case AccelKey::F9:
            return WXK_F9;
        case AccelKey::F10:
            return WXK_F10;
    }
    return 0;
}

}  // namespace

// Each range is shifted linearly: 57600 becomes 57600 - 57344 + 20000 = 20256, and 32772 becomes
// 32772 - 32768 + 10000 = 10004. CommandId reverses the shift, splitting the ranges at 20000.
int ToolkitId(int commandId) {
    return commandId >= 57344 ? commandId - 57344 + 20000 : commandId - 32768 + 10000;
}

int CommandId(int toolkitId) {
    return toolkitId >= 20000 ? toolkitId - 20000 + 57344 : toolkitId - 10000 + 32768;
}

bool IsCheckable(int id) {
    const CommandRule* rule = FindCommandRule(id);
    return rule && rule->checked;
}

wxMenuBar* BuildMenuBar() {
    auto* bar = new wxMenuBar;
    std::vector<wxMenu*> open;  // the popup being filled at each depth
    const auto entries = MainMenu();
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        // Cutting the stack to the entry's depth drops the popups that earlier entries closed, so
        // open.back() is this entry's parent.
        open.resize(e.depth);
        if (e.IsPopup()) {
            auto* menu = new wxMenu;
            if (e.depth == 0)
                bar->Append(menu, Text(e.label));
            else
                open.back()->AppendSubMenu(menu, Text(e.label));
            // Pushed so that the deeper entries which follow land in this popup.
            open.push_back(menu);
            continue;
        }
        if (e.IsSeparator()) {
            open.back()->AppendSeparator();
            continue;
        }
        const std::string label = e.label;
        // The part before the tab is the label; the part after it only appears as the shown
        // accelerator.
        const size_t tab = label.find('\t');
        wxMenuItem* item = open.back()->Append(ToolkitId(e.id), Text(label.substr(0, tab)),
                                               Text(PromptStatusText(e.id)),
                                               IsCheckable(e.id) ? wxITEM_CHECK : wxITEM_NORMAL);
        // Only check items take a check state, so the resource's initial state is applied to them
        // alone.
        if (IsCheckable(e.id)) item->Check(e.checked);
        if (tab != std::string::npos) ShowAccelerator(item, label.substr(tab + 1));
    }
    return bar;
}

void FillToolBar(wxToolBar* toolbar) {
    toolbar->SetToolBitmapSize(wxSize(16, 16));
    for (int id : ToolbarButtons()) {
        // A zero in the button list marks a gap between groups.
        if (id == 0) {
            toolbar->AddSeparator();
            continue;
        }
        // The label is not shown (no text style), but names the button for
        // accessibility tools; the tooltip is the prompt's second part.
        toolbar->AddTool(ToolkitId(id), Text(PromptTooltip(id)), ToolbarPicture(id), wxNullBitmap,
                         IsCheckable(id) ? wxITEM_CHECK : wxITEM_NORMAL, Text(PromptTooltip(id)),
                         Text(PromptStatusText(id)));
    }
    // Realize lays out the added tools; the toolbar shows none of them before it is called.
    toolbar->Realize();
}

wxAcceleratorTable BuildAccelerators() {
    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& a : Accelerators()) {
        const int id = ToolkitId(a.id);
        // Ctrl is the only modifier the core's table carries.
        entries.emplace_back(a.control ? wxACCEL_CTRL : wxACCEL_NORMAL, KeyCode(a), id);
        // The keypad's Enter is the same key to the user.
        if (a.key == AccelKey::Return) entries.emplace_back(wxACCEL_NORMAL, WXK_NUMPAD_ENTER, id);
    }
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

}  // namespace tessaro::gui
