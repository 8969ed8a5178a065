// The Map group dialog without its window: one group of objects chosen, its
// objects listed with their pictures and modes, and the settings that the
// whole group takes at once (pattern, colorway, colours) or when "Apply" is
// pressed (mode, light level, smoothing, meters, scale).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/core/app.h"

namespace tessaro {

// What a list item shows as its picture.
enum class ItemPicture {
    Solid,        // a square of the object's colour (mode COLOR)
    Thumbnail,    // the thumbnail of its loaded pattern
    Placeholder,  // no pattern loaded
};

struct GroupItem {
    std::string label;  // "name\nMODE"
    ItemPicture picture = ItemPicture::Placeholder;
    uint32_t colour = 0;                      // Solid: 32-bit pixel (blue in the low byte)
    const CImageBuffer* thumbnail = nullptr;  // Thumbnail
};

// The list and the controls that follow the chosen group.
struct GroupListing {
    std::vector<GroupItem> items;  // in object order
    bool meterEnabled = false;     // "Enable meter" can be ticked
    bool meterChecked = false;
    std::vector<std::string> colorways;
    int currentColorway = -1;
    bool colorwaysEnabled = false;
};

// What "Apply" writes.
struct GroupSettings {
    bool forceMode = false;
    int modeIndex = 0;
    int lightLevel = 0;
    bool forceSmooth = false;
    bool meter = false;
    int scalePercent = 0;
};

class MapGroupPresenter {
public:
    static constexpr int kMaxScalePercent = 500;

    explicit MapGroupPresenter(CTessaroApp& app);
    ~MapGroupPresenter();
    MapGroupPresenter(const MapGroupPresenter&) = delete;
    MapGroupPresenter& operator=(const MapGroupPresenter&) = delete;

    // The groups as the list shows them, sorted.
    const std::vector<std::string>& Groups() const { return groups_; }
    // The chosen group ("" when no object has one).
    const std::string& Group() const { return group_; }
    void SelectGroup(const std::string& group) { group_ = group; }
    // The mode each item shows: the forced one while mode is forced.
    void ShowForcedMode(bool force, int modeIndex) {
        forceMode_ = force;
        modeIndex_ = modeIndex;
    }

    GroupListing List() const;

    // The buttons and lists that change the group's objects at once; each does
    // nothing without a chosen group. A pattern that does not load is told
    // once and leaves every object with the pattern it had.
    void SelectPattern(const std::string& path);
    // False (after "Unable to load new colorway!") when the colorway failed.
    bool SelectColorway(int colorway);
    void SelectColor(uint32_t colorRef);
    void AssignReferenceColor(uint32_t colorRef);

    // "Apply", once the scale passed CheckScale: false when there is no group
    // to apply to (the dialog then ends with Cancel).
    bool Apply(const GroupSettings& settings);
    // The dialog ends without "Apply": every object gets back the pattern,
    // colours and colorway it had when the dialog opened.
    void Cancel();
    // The scale as typed, 0..500: false after the message (the dialog stays).
    static bool CheckScale(std::string_view text, int& percent);

private:
    // An object as the dialog found it.
    struct Before {
        CMapObject* object;
        std::string pattern;
        ColorTriple color, refColor;
    };

    template <class F>
    void ForEachInGroup(F f) const;
    // Lets go of the pattern uses the objects gave up.
    void ReleaseGivenUp();

    CTessaroApp& app_;
    std::vector<Before> before_;
    // Each loaded pattern's colorway when the dialog opened.
    std::vector<std::pair<std::string, int>> colorways_;
    // Pattern uses the objects gave up, held while the dialog shows so that
    // Cancel gives them back without reading any file again.
    std::vector<std::string> givenUp_;
    std::vector<std::string> groups_;
    std::string group_;
    bool forceMode_ = false;
    int modeIndex_ = 0;
};

}  // namespace tessaro
