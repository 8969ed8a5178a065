// The Object properties window and the Pattern dialog on a real X server: the
// window opens from its command for the current object, follows the current
// object, what is typed or chosen in it reaches the object, and the messages
// it raises come over it. Screenshots go to test-artefacts/ in the build
// directory.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "editor/core/document.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/ui/dialogs/dialog_kit.h"
#include "editor/ui/dialogs/properties_window.h"
#include "editor/ui/gui_ui.h"
#include "editor/ui/main_frame.h"
#include "editor/ui/menus.h"
#include "editor/ui/view_window.h"

namespace tessaro::gui {
namespace {

using Clock = std::chrono::steady_clock;

// The window's GUI, with message boxes recorded and answered (OK unless told)
// and the document chooser answered with `chosenDocument` instead of shown.
class TestUi : public GuiUi {
public:
    using GuiUi::GuiUi;
    MsgAnswer Message(int id, MsgButtons, MsgIcon) override {
        ids.push_back(id);
        return answer;
    }
    MsgAnswer MessageText(const std::string& text, MsgButtons, MsgIcon) override {
        texts.push_back(text);
        return answer;
    }
    bool ChooseDocumentFile(bool save, const std::string&, std::string& path) override {
        chooserSaves.push_back(save);
        path = chosenDocument;
        return !path.empty();
    }
    MsgAnswer answer = MsgAnswer::Ok;
    std::string chosenDocument;
    std::vector<int> ids;
    std::vector<std::string> texts;
    std::vector<bool> chooserSaves;
};

// Runs the event loop until `done` holds; the bound only ends a wait for
// something that never comes, and is long for a machine with every core busy.
template <class F>
bool PumpUntil(F done, int milliseconds = 60000) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end) {
        wxTheApp->Yield(true);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
void Pump(int milliseconds = 200) {
    PumpUntil([] { return false; }, milliseconds);
}

void Screenshot(const std::string& name) {
    const std::string dir = KEX_TEST_ARTEFACTS;
    std::filesystem::create_directories(dir);
    const std::string command = "import -window root '" + dir + "/" + name + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

wxTopLevelWindow* Shown(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(w);
        if (top && top->IsShown() && top->GetTitle() == title) return top;
    }
    return nullptr;
}

template <class W>
W* Control(wxWindow* window, int id) {
    auto* w = dynamic_cast<W*>(window->FindWindow(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// What the toolkit sends when the user works a control.
void Send(wxWindow* control, wxEventType type, int value = 0) {
    wxCommandEvent e(type, control->GetId());
    e.SetEventObject(control);
    e.SetInt(value);
    control->GetEventHandler()->ProcessEvent(e);
}
void Press(wxWindow* window, int id) {
    Send(Control<wxButton>(window, id), wxEVT_BUTTON);
}
void PressEnter(wxWindow* window) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
}
void Click(wxWindow* panel, int x, int y) {
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = true;
    e.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(e);
}

// The owner of every modal dialog while it lives, each answered with OK
// instead of shown.
class OwnerRecorder : public wxModalDialogHook {
public:
    OwnerRecorder() { Register(); }
    ~OwnerRecorder() override { Unregister(); }
    std::vector<wxWindow*> owners;

protected:
    int Enter(wxDialog* dialog) override {
        owners.push_back(dialog->GetParent());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

class PropertiesWindowTest : public test::StoreTest {
protected:
    static void SetUpTestSuite() {
        static char name[] = "properties_window_x_test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    static void TearDownTestSuite() { wxEntryCleanup(); }

    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::copy(kex::testing::SourceDir() + "/editor/demo/data", dir.file("demo"),
                              std::filesystem::copy_options::recursive);
        theApp.SetCurrentDir(dir.file("demo"));
        frame = new CMainFrame(theApp);
        testUi = std::make_unique<TestUi>(*frame);
        SetUi(testUi.get());
        frame->Show();
        // Pictures are taken once the splash has gone.
        ASSERT_TRUE(PumpUntil([this] { return frame->Splash() == nullptr; }));
        const std::string document = dir.file("demo/drape.aio");
        ASSERT_EQ(CTessaroDoc(theApp).OpenAioFile(&document), 1);
        ASSERT_TRUE(PumpUntil([this] { return frame->View().m_bImageLoaded; }));
    }
    void TearDown() override {
        SetUi(nullptr);
        if (frame) frame->Destroy();
        Pump(100);
        testUi.reset();
        theApp.Reset();
        StoreTest::TearDown();
    }

    void MakeCurrent(int index) {
        theApp.SetCurrentObject(theApp.Object(index));
        frame->View().m_nCurObject = index;
        theApp.RefreshProperties();
    }
    // The command as its menu item sends it.
    wxTopLevelWindow* OpenProperties() {
        wxCommandEvent e(wxEVT_MENU, ToolkitId(ID_OBJECTS_PROPERTIES));
        frame->GetEventHandler()->ProcessEvent(e);
        wxTopLevelWindow* window = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (window = Shown("Object properties")) != nullptr; }));
        return window;
    }

    CMainFrame* frame = nullptr;
    std::unique_ptr<TestUi> testUi;
};

TEST_F(PropertiesWindowTest, FollowsTheCurrentObjectAndWritesItsFields) {
    MakeCurrent(0);
    wxTopLevelWindow* w = OpenProperties();
    ASSERT_NE(w, nullptr);
    CMapObject& left = *theApp.Object(0);
    auto* name = Control<wxComboBox>(w, 1018);
    auto* scaling = Control<wxTextCtrl>(w, 1011);
    EXPECT_EQ(Utf8(name->GetValue()), "Left curtain");
    EXPECT_EQ(Utf8(Control<wxComboBox>(w, 1003)->GetValue()), "curtains");
    EXPECT_EQ(Utf8(scaling->GetValue()), "125");  // scale 0.8
    Pump();
    Screenshot("properties_window.png");

    // Typed fields take effect with Enter.
    scaling->ChangeValue("200");
    name->ChangeValue("Left drape");
    PressEnter(w);
    EXPECT_DOUBLE_EQ(left.scale, 0.5);
    EXPECT_EQ(left.name, "Left drape");

    // Lists and the slider take effect at once.
    auto* mode = Control<wxChoice>(w, 1006);
    mode->SetSelection(4);
    Send(mode, wxEVT_CHOICE, 4);
    EXPECT_EQ(left.mode, 4);
    auto* light = Control<wxSlider>(w, 1125);
    EXPECT_TRUE(light->IsShown());
    EXPECT_FALSE(Control<wxButton>(w, 1122)->IsShown());
    light->SetValue(-8);
    Send(light, wxEVT_SLIDER, -8);
    EXPECT_EQ(left.lightLevel, -8);
    auto* rotation = Control<wxChoice>(w, 1008);
    rotation->SetSelection(4);
    Send(rotation, wxEVT_CHOICE, 4);
    EXPECT_EQ(left.rotation, 4);

    // Another object's name is refused, and nothing typed is written.
    name->ChangeValue("Valance");
    scaling->ChangeValue("400");
    PressEnter(w);
    EXPECT_EQ(testUi->ids, std::vector<int>{IDS_NAME_EXISTS});
    EXPECT_EQ(left.name, "Left drape");
    EXPECT_DOUBLE_EQ(left.scale, 0.5);

    // The window follows the current object, however it changed.
    MakeCurrent(2);
    EXPECT_EQ(Utf8(name->GetValue()), "Valance");
    name->SetSelection(name->FindString("Right curtain"));
    Send(name, wxEVT_COMBOBOX);
    EXPECT_EQ(theApp.CurrentObject(), theApp.Object(1));
    EXPECT_EQ(frame->View().m_nCurObject, 1);
    EXPECT_EQ(Utf8(scaling->GetValue()), "125");

    // The close box applies the typed fields and hides the window.
    scaling->ChangeValue("50");
    w->Close();
    EXPECT_TRUE(PumpUntil([w] { return !w->IsShown(); }));
    EXPECT_DOUBLE_EQ(theApp.Object(1)->scale, 2.0);
    EXPECT_EQ(OpenProperties(), w);  // shown again, not made anew
}

TEST_F(PropertiesWindowTest, PatternDialogSetsThePivotAndTransparency) {
    MakeCurrent(0);
    wxTopLevelWindow* w = OpenProperties();
    ASSERT_NE(w, nullptr);
    CMapObject& left = *theApp.Object(0);
    ASSERT_NE(theApp.Patterns().Find(left.patternFile), nullptr);
    bool seen = false;
    wxTheApp->CallAfter([&] {
        wxTopLevelWindow* pattern = nullptr;
        seen = PumpUntil([&] { return (pattern = Shown("Pattern")) != nullptr; });
        if (!seen) return;
        Pump();
        auto* picture = pattern->FindWindow(1106);
        Click(picture, picture->GetSize().x / 2, picture->GetSize().y / 2);
        auto* transparency = Control<wxCheckBox>(pattern, 1013);
        transparency->SetValue(true);
        Send(transparency, wxEVT_CHECKBOX, 1);
        Pump();
        Screenshot("pattern_dialog.png");
        Press(pattern, wxID_OK);
    });
    Press(w, 1010);  // "Set pattern pivot": runs the dialog until it ends
    EXPECT_TRUE(seen);
    int width = 0, height = 0;
    theApp.Patterns().GetSize(left.patternFile, width, height);
    // The middle of the picture is about the middle of the pattern.
    EXPECT_NEAR(left.patternPivotX, width / 2, 2);
    EXPECT_NEAR(left.patternPivotY, height / 2, 2);
    EXPECT_EQ(left.transparency, 1);
    EXPECT_TRUE(Control<wxCheckBox>(w, 1072)->GetValue());  // the window shows the pivot

    Press(w, 1014);  // "Reset pivot"
    EXPECT_EQ(left.patternPivotX, kPivotUnset);
    EXPECT_FALSE(Control<wxCheckBox>(w, 1072)->GetValue());
}

TEST_F(PropertiesWindowTest, PreviewChoosesAPatternOutsideColourMode) {
    MakeCurrent(2);  // the valance: a flat colour, no pattern
    wxTopLevelWindow* w = OpenProperties();
    ASSERT_NE(w, nullptr);
    Pump();
    Screenshot("properties_window_colour.png");
    auto* mode = Control<wxChoice>(w, 1006);
    EXPECT_EQ(mode->GetSelection(), 2);
    EXPECT_TRUE(Control<wxButton>(w, 1122)->IsShown());  // "Pick color"
    mode->SetSelection(0);
    Send(mode, wxEVT_CHOICE, 0);
    const std::string pattern = dir.file("demo/patterns/damask.dorvik");
    dialogs.Choose(pattern);
    auto* preview = w->FindWindow(1005);
    Click(preview, 10, 10);
    EXPECT_EQ(theApp.Object(2)->patternFile, pattern);
    EXPECT_EQ(theApp.Patterns().Find(pattern)->useCount, 3);
    Pump();
    Screenshot("properties_window_pattern.png");
}

// A message box belongs to the window whose work raised it: Object properties
// while that holds the keyboard, the main window otherwise.
TEST_F(PropertiesWindowTest, MessagesBelongToTheWindowHoldingTheKeyboard) {
    MakeCurrent(2);  // the valance: no pattern
    wxTopLevelWindow* w = OpenProperties();
    ASSERT_NE(w, nullptr);
    GuiUi ui(*frame);
    SetUi(&ui);
    OwnerRecorder boxes;

    auto* mode = Control<wxChoice>(w, 1006);
    mode->SetSelection(0);
    Send(mode, wxEVT_CHOICE, 0);
    auto* apply = Control<wxButton>(w, 1015);
    w->Raise();
    apply->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return w->IsActive() && wxWindow::FindFocus() == apply; }));
    Press(w, 1015);  // Cover without a pattern: "Pattern not loaded"
    EXPECT_EQ(boxes.owners, std::vector<wxWindow*>{w});

    frame->Raise();
    frame->ViewWin().SetFocus();
    ASSERT_TRUE(
        PumpUntil([&] { return frame->IsActive() && wxWindow::FindFocus() == &frame->ViewWin(); }));
    ASSERT_TRUE(w->IsShown());
    ui.Message(IDS_PATTERN_NOT_LOADED, MsgButtons::Ok, MsgIcon::Warning);
    EXPECT_EQ(boxes.owners, (std::vector<wxWindow*>{w, frame}));
    SetUi(testUi.get());
}

TEST_F(PropertiesWindowTest, NotOpenedWithoutACurrentObject) {
    wxCommandEvent e(wxEVT_MENU, ToolkitId(ID_OBJECTS_PROPERTIES));
    frame->GetEventHandler()->ProcessEvent(e);
    Pump(300);
    EXPECT_EQ(Shown("Object properties"), nullptr);
    EXPECT_EQ(theApp.Properties(), nullptr);
}

// Yes to "Save aio file?" asks for the name even when the document has one;
// without a name nothing is saved and the window stays.
TEST_F(PropertiesWindowTest, ClosingWithUnsavedObjectsSavesUnderAChosenName) {
    const std::string opened = theApp.DocumentName();
    ASSERT_FALSE(opened.empty());
    const auto openedTime = std::filesystem::last_write_time(opened);
    theApp.SetSaved(false);
    testUi->answer = MsgAnswer::Yes;

    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(testUi->ids, std::vector<int>{IDS_SAVE_AIO});
    EXPECT_EQ(testUi->chooserSaves, std::vector<bool>{true});
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_EQ(std::filesystem::last_write_time(opened), openedTime);

    testUi->chosenDocument = dir.file("demo/closed.aio");
    EXPECT_TRUE(frame->Close());
    EXPECT_TRUE(std::filesystem::exists(testUi->chosenDocument));
    EXPECT_EQ(theApp.DocumentName(), testUi->chosenDocument);
    EXPECT_EQ(std::filesystem::last_write_time(opened), openedTime);
    frame = nullptr;  // destroyed by its close
}

// The main window closed in the middle of a drag: the toolkit is not left
// holding the mouse for a view that is gone.
TEST_F(PropertiesWindowTest, ClosedDuringADragLetsGoOfTheMouse) {
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString&, const wxString& msg) {
            ADD_FAILURE() << file << ":" << line << ": " << msg;
        });
    frame->ViewWin().HoldMouse(true);
    EXPECT_EQ(wxWindow::GetCapture(), &frame->ViewWin());
    frame->Destroy();
    frame = nullptr;
    Pump(100);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    wxSetAssertHandler(previous);
}

}  // namespace
}  // namespace tessaro::gui
