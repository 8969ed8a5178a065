#include "editor/ui/editor.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <filesystem>

#include "editor/core/app.h"
#include "editor/core/startup.h"
#include "editor/core/strings.h"
#include "editor/ui/gtk_shim.h"
#include "editor/ui/main_frame.h"
#include "editor/ui/splash.h"
#include "platform/oxadlg/wx_backend.h"

namespace tessaro::gui {
namespace {

class TessaroApplication : public wxApp {
public:
    explicit TessaroApplication(std::vector<std::string> words) : words_(std::move(words)) {}

    bool OnInit() override {
        // F10 is Zoom in, not the way into the menu bar.
        DisableMenuBarKey();
        oxadlg::SetBackend(&dialogs_);
        frame_ = new CMainFrame(theApp);
        SetTopWindow(frame_);
        // The rest once the splash is on the screen: a document named on the
        // command line may take a while to load.
        if (CSplashDlg* splash = frame_->Splash())
            splash->WhenShown([this] { FinishStartUp(); });
        else
            CallAfter([this] { FinishStartUp(); });
        return true;
    }

    int OnExit() override {
        OXA_SetOwnerWindow(nullptr);
        oxadlg::SetBackend(nullptr);
        return wxApp::OnExit();
    }

private:
    void FinishStartUp() {
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        // The working directories, then a document named on the command line.
        StartUp(theApp, words_, ec ? std::string(".") : cwd.string());
        frame_->Show();
        OXA_SetOwnerWindow(frame_);
        theApp.PaintIndicators();
        frame_->SetTitle(wxString::FromUTF8(std::string(LoadString(IDS_VERSION))));
    }

    CMainFrame* frame_ = nullptr;
    std::vector<std::string> words_;
    oxadlg::WxBackend dialogs_;
};

}  // namespace

int RunEditor(int argc, char** argv, std::vector<std::string> words) {
    // Start-up failures (no display to open) are told on standard error: a
    // message box cannot show them.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new TessaroApplication(std::move(words)));
    return wxEntry(argc, argv);
}

}  // namespace tessaro::gui
