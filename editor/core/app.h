// The application object: the editor's one data store. Every part of the editor
// reaches the objects, the masked areas, the application meter, the pattern
// cache, the background image, the working directories and the document name
// through `theApp`. A plain class of the core: the GUI's application object
// forwards to it, and batch runs and tests use it without any toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/edit_modes.h"
#include "editor/core/image_buffer.h"
#include "editor/core/map_object.h"
#include "editor/core/meter.h"
#include "editor/core/pattern_cache.h"
#include "platform/oxadlg/oxadlg.h"

namespace tessaro {

constexpr int kMaxObjects = 200;
constexpr int kMaxMaskedAreas = 80;
// Room reserved for the points of a new bound or masked area, and of a vector.
constexpr int kNewBoundRoom = 1502;
constexpr int kNewVectorRoom = 402;

// Kinds of ChooseImageFile.
constexpr int kChooseBackground = 0;
constexpr int kChoosePattern = 1;

class CTessaroView;

// The modeless Object properties window while it exists; the windowing layer
// owns it and registers it with the application.
class PropertiesWindow {
public:
    virtual ~PropertiesWindow() = default;
    // Shows the current object anew.
    virtual void Refresh() = 0;
    virtual void Show(bool show) = 0;
};

class CTessaroApp {
public:
    CTessaroApp();
    ~CTessaroApp();
    CTessaroApp(const CTessaroApp&) = delete;
    CTessaroApp& operator=(const CTessaroApp&) = delete;

    // Back to the state of construction (every object, area, pattern and the
    // background gone); the settings are not touched.
    void Reset();

    // --- Settings (user key "SOFTWARE\KEX\Tessaro2") ---
    // Takes the start-up directory and reads the three working directories,
    // writing back the defaults it used.
    void LoadSettings(const std::string& currentDir);
    // Stores the three working directories.
    void SaveDirectories() const;

    // --- Objects: slots 0 .. ObjectCount() - 1 ---
    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    CMapObject* Object(int i) const;
    const std::vector<std::unique_ptr<CMapObject>>& Objects() const { return objects_; }
    // Index of the appended object, or -1 when the table is full.
    int AppendObject(std::unique_ptr<CMapObject> object);
    // Deletes object i (its pattern use released); no current object afterwards.
    void RemoveObject(int i);
    // Every object and masked area; the document name is emptied.
    void RemoveAll();
    // Replaces every object by `objects` (at most kMaxObjects), releasing the
    // pattern uses of those that go.
    void ReplaceObjects(std::vector<std::unique_ptr<CMapObject>> objects);
    CMapObject* CurrentObject() const { return current_; }
    // A new current object starts with its bound selected in the view.
    void SetCurrentObject(CMapObject* object);
    int IndexOf(const CMapObject* object) const;
    int DefaultNameNumber() const { return state_.defaultNameNumber; }
    void SetDefaultNameNumber(int n) { state_.defaultNameNumber = n; }

    // --- Masked areas: slots 0 .. MaskedAreaCount() - 1 ---
    int MaskedAreaCount() const { return static_cast<int>(masked_.size()); }
    MapPolyline* MaskedArea(int i) const;
    const std::vector<std::unique_ptr<MapPolyline>>& MaskedAreas() const { return masked_; }
    // A new empty area (type 99) appended; its index, or -1 (with the message)
    // when the table is full.
    int AddMaskedArea();
    // Appends a finished area; false when the table is full.
    bool AppendMaskedArea(std::unique_ptr<MapPolyline> area);
    void RemoveMaskedArea(int i);
    // "Activate masked area": the mapping leaves the masked areas out.
    bool MaskedAreasActive() const { return state_.maskedActive; }
    void SetMaskedAreasActive(bool on) { state_.maskedActive = on; }

    // --- Meter, patterns ---
    Meter& AppMeter() { return meter_; }
    const Meter& AppMeter() const { return meter_; }
    CPatternCache& Patterns() { return patterns_; }

    // --- Background image ---
    CImageBuffer& Background() { return background_; }
    const CImageBuffer& Background() const { return background_; }
    bool HasBackground() const { return !background_.IsEmpty(); }
    const std::string& BackgroundPath() const { return state_.backgroundPath; }
    // Loads `path` as the background (asking first when objects exist whether
    // they go). 1 loaded (a file that ends early too, told in the status
    // bar); 0 not loaded (the previous background stays; the user is told
    // why, naming the file).
    int LoadBackground(const std::string& path);
    // Takes an image loaded elsewhere as the background.
    void SetBackground(CImageBuffer image, const std::string& path);
    // Counts the backgrounds taken, so that the view notices a new one.
    uint64_t BackgroundSerial() const { return backgroundSerial_; }

    // --- Working directories (no trailing '/') ---
    const std::string& CurrentDir() const { return state_.currentDir; }
    void SetCurrentDir(const std::string& dir) { state_.currentDir = dir; }
    const std::string& PatternDir() const { return state_.patternDir; }
    void SetPatternDir(const std::string& dir) { state_.patternDir = dir; }
    const std::string& BackgroundDir() const { return state_.backgroundDir; }
    void SetBackgroundDir(const std::string& dir) { state_.backgroundDir = dir; }
    const std::string& DocumentDir() const { return state_.documentDir; }
    void SetDocumentDir(const std::string& dir) { state_.documentDir = dir; }
    // Before a new image or document is written at `path`: when its folder is
    // the background or the document directory and is not there yet (as on a
    // first start), it is made, with the folders above it. Any other folder
    // is left to the write, which tells what is missing.
    void MakeWorkingFolderFor(const std::string& path) const;

    // --- Document state ---
    const std::string& DocumentName() const { return state_.documentName; }
    void SetDocumentName(const std::string& name) { state_.documentName = name; }
    bool Saved() const { return state_.saved; }
    void SetSaved(bool saved) { state_.saved = saved; }
    bool BatchMode() const { return state_.batch; }
    void SetBatchMode(bool on) { state_.batch = on; }
    // The view's edit mode (the view keeps it up to date).
    int EditMode() const { return state_.editMode; }
    void SetEditMode(int mode) { state_.editMode = mode; }
    bool IndicatorsDirty() const { return state_.indicatorsDirty; }
    void SetIndicatorsDirty(bool dirty) { state_.indicatorsDirty = dirty; }

    // --- Batch run ---
    const std::string& BatchOutput() const { return state_.batchOutput; }
    void SetBatchOutput(const std::string& path) { state_.batchOutput = path; }
    int BoxWidth() const { return state_.boxWidth; }
    int BoxHeight() const { return state_.boxHeight; }
    void SetBox(int width, int height) {
        state_.boxWidth = width;
        state_.boxHeight = height;
    }
    const std::string& BatchGroup() const { return state_.batchGroup; }
    void SetBatchGroup(const std::string& group) { state_.batchGroup = group; }

    // --- Image dialogs ---
    // Filter tables of the open and save image dialogs: the formats of the
    // plug-ins found that read, and those that write RGB rows. The save
    // dialogs of the crop, the resize and the spin offer only those of the
    // latter that also read, those that read back every colour first: their
    // file becomes the background, and is read again by the next crop,
    // resize or mapping.
    static const OXA_FileFilter* OpenFilters();
    static const OXA_FileFilter* SaveFilters();
    static const OXA_FileFilter* BackgroundFilters();
    // The open image dialog for a background (kind 0) or a pattern (kind 1),
    // starting where that kind was last browsed. Non-zero when a file was
    // chosen; `path` then holds it.
    int ChooseImageFile(std::string& path, int kind);

    // The grid of the current object (see BuildObjectGrid); gridDisplay is
    // the view's grid switch.
    int BuildGrid(bool discard, bool& gridDisplay);

    // --- The view and the properties window, registered by themselves ---
    CTessaroView* View() const { return view_; }
    void SetView(CTessaroView* view) { view_ = view; }
    PropertiesWindow* Properties() const { return properties_; }
    void SetProperties(PropertiesWindow* window) { properties_ = window; }
    // The properties window, when open, shows the current object anew.
    void RefreshProperties() const;
    // Whether the properties window was ever created.
    bool PropertiesCreated() const { return propertiesCreated_; }
    void SetPropertiesCreated(bool created) { propertiesCreated_ = created; }

    // --- Commands of the menus and the toolbar (app_commands.cpp) ---
    void OnOpenImage();
    void SaveImage();
    void OnAddObject();
    void OnMaskedArea();
    void OnTraceVertical();
    void OnTraceHorizontal();
    void OnToggleGrid();
    void OnSelect();
    void OnModifyMovePoint();
    void OnModifyDeletePoint();
    void OnModifyInsertPoint();
    void OnModifyMoveVector();
    void OnModifyCopyVector();
    void OnModifyDeletePolyline();
    void OnToggleMeters();
    void OnToggleVectors();
    void OnToggleBounds();
    void OnToggleMaskedAreas();
    void OnActivateMaskedArea();
    void OnShareBound();
    void OnDefineMeter();
    void OnSmoothBound();
    void OnCrop();
    void OnManual();
    // The four state icons of status pane 2.
    void PaintIndicators();

private:
    void EnterModify(int subMode);
    void ToggleDisplay(bool& shown, bool& other);
    void TraceVector(int mode, int32_t type);

    std::vector<std::unique_ptr<CMapObject>> objects_;
    CMapObject* current_ = nullptr;
    std::vector<std::unique_ptr<MapPolyline>> masked_;
    Meter meter_;
    CPatternCache patterns_;
    CImageBuffer background_;
    // Everything else that a new document starts from; Reset assigns it anew.
    struct ResettableState {
        int defaultNameNumber = 0;
        bool maskedActive = false;
        std::string backgroundPath;
        std::string currentDir;
        std::string patternDir;
        std::string backgroundDir;
        std::string documentDir;
        std::string documentName;
        bool saved = true;
        bool batch = false;
        int editMode = MODE_SELECT;
        bool indicatorsDirty = true;
        std::string batchOutput;
        int boxWidth = 0;
        int boxHeight = 0;
        std::string batchGroup;
        std::array<uint8_t, OXA_DIALOG_STATE_SIZE> openDialogState{};
    };
    ResettableState state_;
    uint64_t backgroundSerial_ = 0;
    CTessaroView* view_ = nullptr;
    PropertiesWindow* properties_ = nullptr;
    bool propertiesCreated_ = false;
};

// The editor's one data store.
extern CTessaroApp theApp;

}  // namespace tessaro
