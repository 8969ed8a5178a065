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
    int DefaultNameNumber() const { return defaultNameNumber_; }
    void SetDefaultNameNumber(int n) { defaultNameNumber_ = n; }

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
    bool MaskedAreasActive() const { return maskedActive_; }
    void SetMaskedAreasActive(bool on) { maskedActive_ = on; }

    // --- Meter, patterns ---
    Meter& AppMeter() { return meter_; }
    const Meter& AppMeter() const { return meter_; }
    CPatternCache& Patterns() { return patterns_; }

    // --- Background image ---
    CImageBuffer& Background() { return background_; }
    const CImageBuffer& Background() const { return background_; }
    bool HasBackground() const { return !background_.IsEmpty(); }
    const std::string& BackgroundPath() const { return backgroundPath_; }
    // Loads `path` as the background (asking first when objects exist whether
    // they go). 1 loaded; 0 not loaded (the previous background stays).
    int LoadBackground(const std::string& path);
    // Takes an image loaded elsewhere as the background.
    void SetBackground(CImageBuffer image, const std::string& path);
    // Counts the backgrounds taken, so that the view notices a new one.
    uint64_t BackgroundSerial() const { return backgroundSerial_; }

    // --- Working directories (no trailing '/') ---
    const std::string& CurrentDir() const { return currentDir_; }
    void SetCurrentDir(const std::string& dir) { currentDir_ = dir; }
    const std::string& PatternDir() const { return patternDir_; }
    void SetPatternDir(const std::string& dir) { patternDir_ = dir; }
    const std::string& BackgroundDir() const { return backgroundDir_; }
    void SetBackgroundDir(const std::string& dir) { backgroundDir_ = dir; }
    const std::string& DocumentDir() const { return documentDir_; }
    void SetDocumentDir(const std::string& dir) { documentDir_ = dir; }

    // --- Document state ---
    const std::string& DocumentName() const { return documentName_; }
    void SetDocumentName(const std::string& name) { documentName_ = name; }
    bool Saved() const { return saved_; }
    void SetSaved(bool saved) { saved_ = saved; }
    bool BatchMode() const { return batch_; }
    void SetBatchMode(bool on) { batch_ = on; }
    // The view's edit mode (the view keeps it up to date).
    int EditMode() const { return editMode_; }
    void SetEditMode(int mode) { editMode_ = mode; }
    bool IndicatorsDirty() const { return indicatorsDirty_; }
    void SetIndicatorsDirty(bool dirty) { indicatorsDirty_ = dirty; }

    // --- Batch run ---
    const std::string& BatchOutput() const { return batchOutput_; }
    void SetBatchOutput(const std::string& path) { batchOutput_ = path; }
    int BoxWidth() const { return boxWidth_; }
    int BoxHeight() const { return boxHeight_; }
    void SetBox(int width, int height) {
        boxWidth_ = width;
        boxHeight_ = height;
    }
    const std::string& BatchGroup() const { return batchGroup_; }
    void SetBatchGroup(const std::string& group) { batchGroup_ = group; }

    // --- Image dialogs ---
    // Filter tables of the open and save image dialogs; the save table lists
    // the formats of the plug-ins found that write RGB rows.
    static const OXA_FileFilter* OpenFilters();
    static const OXA_FileFilter* SaveFilters();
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
    int defaultNameNumber_ = 0;
    std::vector<std::unique_ptr<MapPolyline>> masked_;
    bool maskedActive_ = false;
    Meter meter_;
    CPatternCache patterns_;
    CImageBuffer background_;
    std::string backgroundPath_;
    std::string currentDir_;
    std::string patternDir_;
    std::string backgroundDir_;
    std::string documentDir_;
    std::string documentName_;
    bool saved_ = true;
    bool batch_ = false;
    int editMode_ = MODE_SELECT;
    bool indicatorsDirty_ = true;
    std::string batchOutput_;
    int boxWidth_ = 0;
    int boxHeight_ = 0;
    std::string batchGroup_;
    std::array<uint8_t, OXA_DIALOG_STATE_SIZE> openDialogState_{};
    uint64_t backgroundSerial_ = 0;
    CTessaroView* view_ = nullptr;
    PropertiesWindow* properties_ = nullptr;
    bool propertiesCreated_ = false;
};

// The editor's one data store.
extern CTessaroApp theApp;

}  // namespace tessaro
