/*
 * Backs the Map group dialog, which lists one chosen group's objects and changes them together.
 * The constructor records each object's pattern and colours and each loaded pattern's colorway.
 * SelectPattern takes new pattern uses at once but keeps the given-up ones in givenUp_, so Cancel
 * can restore every object without reloading files; Apply or the destructor finally releases them.
 * Every group operation goes through ForEachInGroup, which does nothing while no group is chosen.
 */
#include "editor/core/dialogs/map_group.h"

#include <algorithm>

#include "editor/core/apply.h"
#include "editor/core/dialogs/field_check.h"
#include "editor/core/dialogs/object_lists.h"
#include "editor/core/map_modes.h"

namespace tessaro {
namespace {

// An object's colour as a 32-bit pixel: blue, green, red from the low byte.
uint32_t PixelOf(const ColorTriple& c) {
    // For example, the triple {10, 20, 30} gives 0x001E140A.
    return uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16;
}

}  // namespace

MapGroupPresenter::MapGroupPresenter(CTessaroApp& app) : app_(app), groups_(GroupList(app)) {
    // The list is sorted, and its first item is chosen.
    SortForList(groups_);
    if (!groups_.empty()) group_ = groups_.front();
    // before_ holds raw object pointers, so the object list must not change while the presenter
    // lives. A colorway is recorded once per loaded pattern, and the first object that uses it
    // decides.
    for (const auto& o : app_.Objects()) {
        before_.push_back({o.get(), o->patternFile, o->color, o->refColor});
        const PatternEntry* e = app_.Patterns().Find(o->patternFile);
        if (e && std::none_of(colorways_.begin(), colorways_.end(),
                              [&](const auto& c) { return c.first == e->fileName; }))
            colorways_.emplace_back(e->fileName, e->currentColorway);
    }
}

MapGroupPresenter::~MapGroupPresenter() {
    ReleaseGivenUp();
}

// Releases once per entry, so an entry recorded twice gives up two uses. The list is cleared, so a
// second call releases nothing.
void MapGroupPresenter::ReleaseGivenUp() {
    for (const std::string& name : givenUp_) app_.Patterns().Release(name);
    givenUp_.clear();
}

template <class F>
void MapGroupPresenter::ForEachInGroup(F f) const {
    // SameGroup is also the test GroupList uses to merge groups, so the listed text reaches every
    // object it stands for.
    if (group_.empty()) return;
    for (const auto& o : app_.Objects())
        if (SameGroup(o->group, group_)) f(*o);
}

GroupListing MapGroupPresenter::List() const {
    GroupListing listing;
    const std::string* pattern = nullptr;
    bool mixed = false;
    ForEachInGroup([&](const CMapObject& o) {
        if (!pattern)
            pattern = &o.patternFile;
        else if (*pattern != o.patternFile)
            mixed = true;
        // The label follows the forced mode, but the picture below follows the object's own mode.
        const int mode = forceMode_ ? modeIndex_ : o.mode;
        GroupItem item;
        item.label = o.name + "\n" + ModeName(mode);
        // An object whose pattern is not loaded, or has no thumbnail, keeps the Placeholder
        // picture.
        if (o.mode == MAP_COLOR) {
            item.picture = ItemPicture::Solid;
            item.colour = PixelOf(o.color);
        } else if (const PatternEntry* e = app_.Patterns().Find(o.patternFile); e && e->thumbnail) {
            item.picture = ItemPicture::Thumbnail;
            item.thumbnail = e->thumbnail.get();
        }
        listing.items.push_back(std::move(item));
        // The last object of the group decides.
        listing.meterEnabled = o.meter.realLength != 0.0;
        listing.meterChecked = listing.meterEnabled && o.meter.enabled != 0;
    });
    // A pattern not loaded offers no colorways: choosing one would load it
    // without any object holding it.
    const PatternEntry* entry = pattern && !mixed ? app_.Patterns().Find(*pattern) : nullptr;
    // Colorways are offered only when all of the group's objects share one loaded pattern. An
    // empty group or mixed patterns leave the list empty and disabled.
    if (entry) {
        listing.colorways = entry->colorwayNames;
        listing.currentColorway = entry->currentColorway;
        listing.colorwaysEnabled = !listing.colorways.empty();
    }
    return listing;
}

// Example: with three group objects, one already on path, two objects change and the file is
// loaded twice. Each old pattern that was loaded is recorded as given up rather than released now.
// A failed first load leaves every object unchanged.
void MapGroupPresenter::SelectPattern(const std::string& path) {
    if (path.empty()) return;
    std::vector<CMapObject*> changing;
    ForEachInGroup([&](CMapObject& o) {
        if (o.patternFile != path) changing.push_back(&o);
    });
    // The file is read once for the whole group; once it is held, every
    // further object only takes another use of it.
    if (changing.empty() || !app_.Patterns().Load(path, -1)) return;
    for (size_t i = 0; i < changing.size(); ++i) {
        CMapObject& o = *changing[i];
        if (i > 0) app_.Patterns().Load(path, -1);
        if (app_.Patterns().Find(o.patternFile)) givenUp_.push_back(o.patternFile);
        o.patternFile = path;
    }
}

// The colorway applies to the first group object's pattern. When there is nothing to change the
// call returns true, so only a failed load returns false.
bool MapGroupPresenter::SelectColorway(int colorway) {
    const CMapObject* first = nullptr;
    ForEachInGroup([&](const CMapObject& o) {
        if (!first) first = &o;
    });
    // Only a loaded pattern changes colorway (the list offers no other).
    if (!first || colorway < 0 || !app_.Patterns().Find(first->patternFile)) return true;
    return LoadColorway(app_, first->patternFile, colorway);
}

void MapGroupPresenter::SelectColor(uint32_t colorRef) {
    ForEachInGroup([&](CMapObject& o) { o.SetColor(1, colorRef); });
}

void MapGroupPresenter::AssignReferenceColor(uint32_t colorRef) {
    ForEachInGroup([&](CMapObject& o) { o.SetColor(0, colorRef); });
}

// Both 0 and 1 pass this check, but Apply then leaves the scale as it was.
bool MapGroupPresenter::CheckScale(std::string_view text, int& percent) {
    return CheckIntRange(text, 0, kMaxScalePercent, percent);
}

// Where the pattern changed, the use SelectPattern took is released and one matching givenUp_
// entry is removed, so the old pattern keeps the use it never lost. Whatever remains in givenUp_
// is then released. A colorway is reloaded only for a pattern that is still loaded and whose
// colorway differs from the recorded one.
void MapGroupPresenter::Cancel() {
    for (const Before& b : before_) {
        CMapObject& o = *b.object;
        o.color = b.color;
        o.refColor = b.refColor;
        if (o.patternFile == b.pattern) continue;
        app_.Patterns().Release(o.patternFile);
        o.patternFile = b.pattern;
        // The use it gave up goes back to it.
        if (auto given = std::find(givenUp_.begin(), givenUp_.end(), b.pattern);
            given != givenUp_.end())
            givenUp_.erase(given);
    }
    ReleaseGivenUp();
    for (const auto& [name, colorway] : colorways_) {
        const PatternEntry* e = app_.Patterns().Find(name);
        if (e && e->currentColorway != colorway) LoadColorway(app_, name, colorway);
    }
}

// Releasing first makes the pattern changes final. For example, scalePercent 200 gives scale 0.5.
// The light level is written only for MAP_LIGHT, and mode, light level and smoothing only when
// mode is forced; the meter flag is always written.
bool MapGroupPresenter::Apply(const GroupSettings& s) {
    if (group_.empty()) return false;
    ReleaseGivenUp();
    ForEachInGroup([&](CMapObject& o) {
        o.meter.enabled = s.meter ? 1 : 0;
        if (s.scalePercent > 1) o.scale = 100.0 / s.scalePercent;
        if (s.forceMode) {
            o.mode = static_cast<uint8_t>(s.modeIndex);
            if (s.modeIndex == MAP_LIGHT) o.lightLevel = static_cast<int8_t>(s.lightLevel);
            o.smooth = s.forceSmooth ? 1 : 0;
        }
    });
    return true;
}

}  // namespace tessaro
