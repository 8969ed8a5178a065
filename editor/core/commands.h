// The command table: for every command id, when it is enabled and when it shows
// checked (pure functions of a snapshot of the editor's state), and the handler
// that runs it. Menus and the toolbar ask the rules whenever they show; every
// run asks the enable rule again, since a key can arrive while a menu shows a
// stale state. The windowing layer binds the handlers that need its dialogs.
#pragma once

#include <functional>
#include <map>
#include <span>

#include "editor/core/command_ids.h"

namespace tessaro {

class CTessaroApp;
class CTessaroView;

// What the rules look at.
struct CommandState {
    int mode = 0;     // the view's edit mode
    int subMode = 0;  // its modify sub-mode
    bool currentObject = false;
    bool maskedSelected = false;
    int objectCount = 0;
    int maskedCount = 0;
    bool image = false;  // a background image is loaded
    bool documentNamed = false;
    bool showBounds = false, showVectors = false, showGrid = false, showMasked = false,
         showMeters = false;
    bool maskedActive = false;
    bool toolbarShown = true;
};

CommandState CaptureCommandState(const CTessaroApp& app, const CTessaroView& view,
                                 bool toolbarShown);

using CommandPredicate = bool (*)(const CommandState&);

struct CommandRule {
    int id;
    CommandPredicate enabled;
    CommandPredicate checked;  // null: never checked
};

// One rule per command id of the editor.
std::span<const CommandRule> CommandRules();
// The rule of `id`, or null for an id the editor does not know.
const CommandRule* FindCommandRule(int id);
bool IsCommandEnabled(int id, const CommandState& s);
bool IsCommandChecked(int id, const CommandState& s);

class CommandTable {
public:
    void Bind(int id, std::function<void()> handler) { handlers_[id] = std::move(handler); }
    bool HasHandler(int id) const { return handlers_.count(id) != 0; }
    // Runs the handler of `id` when its rule allows it now; false when it did not run.
    bool Execute(int id, const CommandState& state) const;

private:
    std::map<int, std::function<void()>> handlers_;
};

// Binds every command the core carries out itself: the document's, the view's
// and the application's that need no dialog of the windowing layer.
void BindCoreCommands(CommandTable& table, CTessaroApp& app, CTessaroView& view);

}  // namespace tessaro
