#include "editor/core/app.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "editor/core/background.h"
#include "editor/core/grid.h"
#include "editor/core/paths.h"
#include "editor/core/settings.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"
#include "imagefmt/oxa_host.h"

namespace tessaro {

CTessaroApp theApp;

namespace {

// Size of the open image dialog's name buffer.
constexpr size_t kOpenImageNameSize = 200;
// Longest directory the dialogs store back.
constexpr size_t kStoredDirMax = 200;

bool HasModel(const OXA_FormatDescriptor& d, uint8_t model) {
    for (size_t i = 0; i < d.modelCount && i < std::size(d.models); ++i)
        if (d.models[i] == model) return true;
    return false;
}

// A format the editor can open: its plug-in reads.
bool Reads(const OXA_FormatDescriptor& d) {
    return d.canRead != 0;
}

// A format the editor can save to: it writes, and it takes colour rows (true
// colour or 15-bit), which is how the plug-ins that accept RGB rows declare it.
bool WritesRgbRows(const OXA_FormatDescriptor& d) {
    return d.canWrite && (HasModel(d, OXA_CM_TRUECOLOR) || HasModel(d, OXA_CM_RGB15));
}

// A format that gives an image back as it was written: read and true colour.
bool KeepsEveryColour(const OXA_FormatDescriptor& d) {
    return d.canRead && d.canWrite && HasModel(d, OXA_CM_TRUECOLOR);
}

// A format an image written through it can be loaded back from.
bool WritesAndReadsRgbRows(const OXA_FormatDescriptor& d) {
    return d.canRead && WritesRgbRows(d);
}

// A filter table in the dialogs' form, with the texts its entries point into.
struct FilterTable {
    std::vector<std::string> texts;
    std::vector<OXA_FileFilter> entries;
};

// The long names and patterns of the formats found that `keep` takes, in the
// host's order, except that those `first` takes (when given) come first;
// rebuilt on every call, valid until the next one.
const OXA_FileFilter* BuildFilters(FilterTable& table, bool (*keep)(const OXA_FormatDescriptor&),
                                   bool (*first)(const OXA_FormatDescriptor&) = nullptr) {
    int count = 0;
    const OXA_FormatDescriptor* formats = OXA_GetFormatList(&count);
    std::vector<const OXA_FormatDescriptor*> kept;
    for (int i = 0; formats && i < count; ++i)
        if (keep(formats[i])) kept.push_back(&formats[i]);
    if (first)
        std::stable_partition(kept.begin(), kept.end(),
                              [first](const OXA_FormatDescriptor* d) { return first(*d); });
    table.texts.clear();
    for (const OXA_FormatDescriptor* d : kept) {
        table.texts.emplace_back(d->longName, strnlen(d->longName, sizeof d->longName));
        table.texts.emplace_back(d->patterns, strnlen(d->patterns, sizeof d->patterns));
    }
    table.entries.clear();
    for (size_t i = 0; i + 1 < table.texts.size(); i += 2)
        table.entries.push_back({table.texts[i].c_str(), table.texts[i + 1].c_str()});
    table.entries.push_back({nullptr, nullptr});
    return table.entries.data();
}

// A working directory from the settings, or the default (then written back).
std::string ReadDirectory(std::string_view name, const std::string& fallback) {
    if (auto value = ReadSetting(name)) return *value;
    WriteSetting(name, fallback);
    return fallback;
}

}  // namespace

CTessaroApp::CTessaroApp() {
    meter_.Clear();
}

CTessaroApp::~CTessaroApp() {
    // Objects go before the cache they hold uses in.
    objects_.clear();
    patterns_.Clear();
}

void CTessaroApp::Reset() {
    // Objects go before the patterns they hold, the current object with them.
    objects_.clear();
    current_ = nullptr;
    masked_.clear();
    meter_ = Meter();
    meter_.Clear();
    patterns_.Clear();
    background_ = CImageBuffer();
    state_ = ResettableState();
    ++backgroundSerial_;
}

void CTessaroApp::LoadSettings(const std::string& currentDir) {
    state_.currentDir = currentDir;
    state_.backgroundDir = ReadDirectory("DirBackground", JoinPath(currentDir, "images"));
    state_.patternDir = ReadDirectory("DirPattern", JoinPath(currentDir, "pattern"));
    state_.documentDir = ReadDirectory("DirAIO", currentDir);
}

void CTessaroApp::SaveDirectories() const {
    WriteSetting("DirBackground", state_.backgroundDir);
    WriteSetting("DirPattern", state_.patternDir);
    WriteSetting("DirAIO", state_.documentDir);
}

void CTessaroApp::MakeWorkingFolderFor(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    // Compared as folders: with a trailing '/', '.' and '..' resolved.
    const auto folder = [&error](const std::string& dir) {
        return (fs::absolute(dir, error) / "").lexically_normal();
    };
    const std::string dir = kex::ParentDir(path);
    for (const std::string* working : {&state_.backgroundDir, &state_.documentDir}) {
        if (working->empty() || folder(*working) != folder(dir)) continue;
        // A failure is the write's to tell, with the file it could not write.
        fs::create_directories(dir, error);
        return;
    }
}

CMapObject* CTessaroApp::Object(int i) const {
    return i >= 0 && i < ObjectCount() ? objects_[i].get() : nullptr;
}

int CTessaroApp::AppendObject(std::unique_ptr<CMapObject> object) {
    if (!object || ObjectCount() >= kMaxObjects) return -1;
    objects_.push_back(std::move(object));
    return ObjectCount() - 1;
}

void CTessaroApp::SetCurrentObject(CMapObject* object) {
    if (object != current_ && view_) view_->m_nSelPolyline = 0;
    current_ = object;
}

void CTessaroApp::RemoveObject(int i) {
    if (i < 0 || i >= ObjectCount()) return;
    patterns_.Release(objects_[i]->patternFile);
    objects_.erase(objects_.begin() + i);
    current_ = nullptr;
    if (view_) {
        view_->m_nCurObject = -1;
        view_->m_nSelPolyline = 0;
    }
    RefreshProperties();
}

void CTessaroApp::RemoveAll() {
    while (ObjectCount() > 0) RemoveObject(0);
    state_.documentName.clear();
    while (MaskedAreaCount() > 0) RemoveMaskedArea(0);
    if (view_) view_->ResetSelection();
    CurrentUi().Redraw();
}

void CTessaroApp::ReplaceObjects(std::vector<std::unique_ptr<CMapObject>> objects) {
    while (ObjectCount() > 0) RemoveObject(0);
    if (view_) view_->OnObjectsReplaced();
    if (objects.size() > static_cast<size_t>(kMaxObjects)) {
        for (size_t k = kMaxObjects; k < objects.size(); ++k)
            patterns_.Release(objects[k]->patternFile);
        objects.resize(kMaxObjects);
    }
    objects_ = std::move(objects);
}

int CTessaroApp::IndexOf(const CMapObject* object) const {
    for (int i = 0; i < ObjectCount(); ++i)
        if (objects_[i].get() == object) return i;
    return -1;
}

MapPolyline* CTessaroApp::MaskedArea(int i) const {
    return i >= 0 && i < MaskedAreaCount() ? masked_[i].get() : nullptr;
}

int CTessaroApp::AddMaskedArea() {
    if (MaskedAreaCount() >= kMaxMaskedAreas) {
        ShowMessage(IDS_TOO_MANY_MASKED, MsgButtons::Ok, MsgIcon::Error);
        return -1;
    }
    auto area = std::make_unique<MapPolyline>();
    area->type = PL_MASKED_NEW;
    area->points.reserve(kNewBoundRoom);
    masked_.push_back(std::move(area));
    state_.saved = false;
    return MaskedAreaCount() - 1;
}

bool CTessaroApp::AppendMaskedArea(std::unique_ptr<MapPolyline> area) {
    if (!area || MaskedAreaCount() >= kMaxMaskedAreas) return false;
    masked_.push_back(std::move(area));
    return true;
}

void CTessaroApp::RemoveMaskedArea(int i) {
    if (i < 0 || i >= MaskedAreaCount()) return;
    masked_.erase(masked_.begin() + i);
}

int CTessaroApp::LoadBackground(const std::string& path) {
    const bool removeObjects =
        ObjectCount() > 0 &&
        ShowMessage(IDS_BOUNDS_DESTROYED, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
    CImageBuffer image;
    std::string why;
    const int loaded = LoadBackgroundImage(path, image, &why);
    if (loaded != 1) {
        // One too big has been told already.
        if (loaded == 0)
            CurrentUi().MessageText(BackgroundFailureText(path, why), MsgButtons::Ok,
                                    MsgIcon::Error);
        return 0;
    }
    SetBackground(std::move(image), path);
    if (removeObjects) RemoveAll();
    ReportCutShort(background_);
    return 1;
}

void CTessaroApp::SetBackground(CImageBuffer image, const std::string& path) {
    background_ = std::move(image);
    state_.backgroundPath = path;
    ++backgroundSerial_;
}

void CTessaroApp::RefreshProperties() const {
    if (properties_) properties_->Refresh();
}

const OXA_FileFilter* CTessaroApp::OpenFilters() {
    static FilterTable table;
    return BuildFilters(table, Reads);
}

const OXA_FileFilter* CTessaroApp::SaveFilters() {
    static FilterTable table;
    return BuildFilters(table, WritesRgbRows);
}

const OXA_FileFilter* CTessaroApp::BackgroundFilters() {
    static FilterTable table;
    return BuildFilters(table, WritesAndReadsRgbRows, KeepsEveryColour);
}

int CTessaroApp::ChooseImageFile(std::string& path, int kind) {
    const std::string_view dirValue = kind == kChooseBackground ? "DirBackground" : "DirPattern";
    std::string& dirField = kind == kChooseBackground ? state_.backgroundDir : state_.patternDir;
    if (auto state = ReadBinarySetting("OpenDlg", OXA_DIALOG_STATE_SIZE))
        std::copy(state->begin(), state->end(), state_.openDialogState.begin());
    std::string start = ReadSetting(dirValue).value_or(dirField);

    char name[kOpenImageNameSize] = {};
    std::vector<char> dir(std::max<size_t>(start.size() + 1, 4096), '\0');
    std::copy(start.begin(), start.end(), dir.begin());
    const int result =
        OXA_OpenFileDialog("Open image", name, sizeof name, state_.openDialogState.data(),
                           OpenFilters(), dir.data(), dir.size());
    path = result ? std::string(name) : std::string();

    WriteBinarySetting("OpenDlg", state_.openDialogState.data(), state_.openDialogState.size());
    const std::string browsed(dir.data());
    if (!browsed.empty() && browsed.size() <= kStoredDirMax) {
        WriteSetting(dirValue, browsed);
        dirField = browsed;
    }
    return result;
}

int CTessaroApp::BuildGrid(bool discard, bool& gridDisplay) {
    return BuildObjectGrid(current_, discard, state_.editMode, background_.Width(),
                           background_.Height(), gridDisplay);
}

}  // namespace tessaro
