/*
 * Connects the main window's dialog and printing commands to handlers in the frame's CommandTable,
 * each capturing a pointer to the frame. Most dialogs run modally as temporaries. The object
 * properties window is different: it is created once, registered with the application and reshown
 * on later calls.
 */
#include "editor/ui/dialogs/dialog_commands.h"

#include "editor/core/apply.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/ui/dialogs/color_balance_dialog.h"
#include "editor/ui/dialogs/map_group_dialog.h"
#include "editor/ui/dialogs/options_dialog.h"
#include "editor/ui/dialogs/printing.h"
#include "editor/ui/dialogs/properties_window.h"
#include "editor/ui/dialogs/resize_dialog.h"
#include "editor/ui/dialogs/spin_dialog.h"
#include "editor/ui/dialogs/statistics_dialog.h"
#include "editor/ui/main_frame.h"

namespace tessaro::gui {
namespace {

// The properties command needs SetMode to return 1 when switching to select mode. An existing
// window is refreshed and shown rather than replaced, and no new window is made without a current
// object.
void OnProperties(CMainFrame& frame) {
    CTessaroApp& app = frame.View().App();
    if (frame.View().SetMode(MODE_SELECT, 0) != 1) return;
    if (PropertiesWindow* window = app.Properties()) {
        window->Refresh();
        window->Show(true);
        return;
    }
    if (!app.CurrentObject()) return;
    auto* window = new CObjectPropertiesDlg(&frame, app);
    // The application keeps the window's link and a flag that it exists, which is what the
    // Properties() check above finds next time.
    app.SetProperties(&window->Link());
    app.SetPropertiesCreated(true);
    window->ShowWindow(true);
}

void OnApplyGroupCommand(CMainFrame& frame) {
    CTessaroView& view = frame.View();
    // Stops if the UI refuses select mode. The chosen group is applied only after OK.
    if (!CurrentUi().RequestSelectMode()) return;
    CMapGroupDlg dialog(&frame, view.App());
    if (dialog.ShowModal() != wxID_OK) return;
    OnApplyChosenGroup(view.App(), dialog.Group());
}

}  // namespace

void BindDialogCommands(CMainFrame& frame) {
    CommandTable& t = frame.Commands();
    CMainFrame* f = &frame;
    t.Bind(ID_VIEW_OPTIONS, [f] {
        COptionsDlg(f, f->View().App(), f->View()).ShowModal();
        // The view is invalidated however Options closes, because swatch colour changes take
        // effect immediately.
        f->View().Invalidate();
    });
    t.Bind(ID_VIEW_STATISTICS, [f] {
        if (f->View().App().HasBackground()) CStatisticsDlg(f, f->View().App()).ShowModal();
    });
    t.Bind(ID_OBJECTS_PROPERTIES, [f] { OnProperties(*f); });
    t.Bind(ID_IMAGE_RESIZE, [f] {
        // Resize and Rotate end by saving the document, which only select mode allows.
        if (InSelectMode(f->View().m_nMode)) CImageResizeDlg(f, f->View().App()).ShowModal();
    });
    t.Bind(ID_IMAGE_ROTATE, [f] {
        if (InSelectMode(f->View().m_nMode)) CSpinImageDlg(f, f->View().App()).ShowModal();
    });
    t.Bind(ID_IMAGE_COLOR_BALANCE, [f] {
        CTessaroApp& app = f->View().App();
        if (app.HasBackground()) CColorBalanceDlg(f, app.Background()).ShowModal();
        // Redraws even without a background or after Cancel.
        f->View().RedrawNow();
    });
    t.Bind(ID_APPLY_GROUP, [f] { OnApplyGroupCommand(*f); });
    // The last argument is true only for the direct-print command.
    t.Bind(ID_FILE_PRINT, [f] { PrintImage(f, f->View(), false); });
    t.Bind(ID_FILE_PRINT_DIRECT, [f] { PrintImage(f, f->View(), true); });
    t.Bind(ID_FILE_PRINT_PREVIEW, [f] { PreviewImage(f, f->View()); });
}

}  // namespace tessaro::gui
