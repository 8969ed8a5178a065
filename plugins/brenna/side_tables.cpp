/*
 * Builds the image record's ink and colorway tables aside and swaps them in whole, keeping every
 * colorway's item array and every detail's ink-detail array at least as long as the host will
 * release. BrennaState's colorwayItems and detailInks hold the lengths actually allocated, and
 * only ReleaseColorways lowers them. InkTable::Install replaces the inks and then has FitColorways
 * grow or trim the existing colorway arrays to the new count; ColorwayTable::Install releases the
 * old colorways and adopts the table's lengths. A table owns its arrays until Install hands them
 * over, and its destructor frees whatever was never installed.
 */
#include "plugins/brenna/side_tables.h"

#include <algorithm>
#include <cstring>

namespace brenna {
namespace {

// Zero items over an image without inks cost memory for each palette entry;
// tables beyond this carry nothing a real image needs.
constexpr int64_t kItemBudget = int64_t{16} << 20;

// Releases what the items in [from, to) own and zeroes them, so a later release by the host or by
// the old lengths finds nothing left to free a second time.
void FreeItems(OXA_ColorwayInk* items, int from, int to) {
    if (!items) return;
    for (int i = from; i < to; ++i) {
        if (items[i].kind == OXA_INK_LEVEL_NAMES) OXA_Free(items[i].value.levelNames.names);
        std::memset(&items[i], 0, sizeof items[i]);
    }
}

// Nulls each freed pointer for the same reason: the records may be released again by a longer
// length.
void FreeInkDetails(OXA_InkDetail* details, int from, int to) {
    if (!details) return;
    for (int i = from; i < to; ++i) {
        OXA_Free(details[i].namedValues);
        details[i].namedValues = nullptr;
    }
}

void FreeInkArray(OXA_Ink* inks, int count) {
    if (!inks) return;
    for (int i = 0; i < count; ++i) OXA_Free(inks[i].levelMap);
    OXA_Free(inks);
}

// A colorway record carries no length of its own, so the caller passes the allocated item count,
// which for the record is BrennaState::colorwayItems.
void FreeColorwayArray(OXA_Colorway* colorways, int count, int items) {
    if (!colorways) return;
    for (int c = 0; c < count; ++c) {
        FreeItems(colorways[c].items, 0, items);
        OXA_Free(colorways[c].items);
    }
    OXA_Free(colorways);
}

void FreeDetailArray(OXA_ColorwayDetail* details, int count, int inks) {
    if (!details) return;
    for (int c = 0; c < count; ++c) {
        FreeInkDetails(details[c].inkDetails, 0, inks);
        OXA_Free(details[c].inkDetails);
    }
    OXA_Free(details);
}

// Moves `had` records into a new zero-filled array of `want`.
template <typename T>
bool Grow(T*& array, int had, int want) {
    // On failure the old array stays in place, untouched, and the caller still owns it.
    T* bigger = AllocArray<T>(want);
    if (!bigger) return false;
    // The copy moves the records with their owned pointers, so afterwards only the old block
    // itself is freed, not what its records point to.
    if (array && had > 0) std::memcpy(bigger, array, static_cast<size_t>(had) * sizeof(T));
    OXA_Free(array);
    array = bigger;
    return true;
}

// After the ink count changed: arrays too short for the host's release grow,
// and what lies beyond it is released here, since the host will not.
void FitColorways(OXA_ImageInfo& info, BrennaState& s) {
    const int items = HostItemCount(info);
    const int inks = info.inks ? std::max(info.inkCount, 0) : 0;
    bool ok = true;
    for (int c = 0; c < info.colorwayCount && info.colorways; ++c) {
        OXA_ColorwayInk*& list = info.colorways[c].items;
        // Grow runs before the &&, so every colorway is still tried after one fails. Shrinking
        // only frees the tail and keeps the array's length: going from 8 items to 3 inks frees
        // items 3 to 7, and colorwayItems stays 8.
        if (items > s.colorwayItems)
            ok = Grow(list, s.colorwayItems, items) && ok;
        else
            FreeItems(list, items, s.colorwayItems);
    }
    for (int c = 0; c < info.colorwayCount && info.colorwayDetails; ++c) {
        OXA_InkDetail*& list = info.colorwayDetails[c].inkDetails;
        if (inks > s.detailInks)
            ok = Grow(list, s.detailInks, inks) && ok;
        else
            FreeInkDetails(list, inks, s.detailInks);
    }
    // Records beyond the old lengths are zero, so the old lengths release all.
    if (!ok) return ReleaseColorways(info, s);
    // Lengths never shrink here: trimmed tails lie beyond what the host releases and are zero, so
    // ReleaseColorways later frees nothing twice.
    s.colorwayItems = std::max(s.colorwayItems, items);
    s.detailInks = std::max(s.detailInks, inks);
}

}  // namespace

// With an ink array the count is the ink count, otherwise the palette count, each clamped at 0: 4
// inks give 4, and no ink array with 256 palette entries gives 256.
int HostItemCount(const OXA_ImageInfo& info) {
    const int inks = info.inks ? std::max(info.inkCount, 0) : 0;
    return inks ? inks : std::max(info.paletteCount, 0);
}

// Releases by the allocated lengths in the state rather than by the host counts, since arrays may
// be longer than those, then resets the lengths so the next install starts from zero.
void ReleaseColorways(OXA_ImageInfo& info, BrennaState& s) {
    FreeColorwayArray(info.colorways, info.colorwayCount, s.colorwayItems);
    FreeDetailArray(info.colorwayDetails, info.colorwayCount, s.detailInks);
    info.colorways = nullptr;
    info.colorwayDetails = nullptr;
    info.colorwayCount = 0;
    s.colorwayItems = 0;
    s.detailInks = 0;
}

InkTable::~InkTable() {
    FreeInkArray(inks_, count_);
}

// A count of 0 or below succeeds with no array.
bool InkTable::Allocate(int count) {
    count_ = std::max(count, 0);
    inks_ = AllocArray<OXA_Ink>(count_);
    return count_ == 0 || inks_;
}

// Frees the record's old inks together with their level maps, then hands the table's array to the
// record and empties the table so its destructor frees nothing.
void InkTable::Install(OXA_ImageInfo& info, BrennaState& s) {
    FreeInkArray(info.inks, info.inkCount);
    info.inks = inks_;
    info.inkCount = count_;
    inks_ = nullptr;
    count_ = 0;
    FitColorways(info, s);
}

ColorwayTable::~ColorwayTable() {
    FreeColorwayArray(colorways_, count_, items_);
    FreeDetailArray(details_, count_, detailInks_);
}

// Items are raised to the host count so the host's release never runs past the end of an array.
bool ColorwayTable::Allocate(const OXA_ImageInfo& info, int count, int items, bool details,
                             int detailInks) {
    count_ = std::max(count, 0);
    items_ = std::max(items, HostItemCount(info));
    detailInks_ = details ? std::max(detailInks, 0) : 0;
    const int64_t perColorway = int64_t{items_} * static_cast<int64_t>(sizeof(OXA_ColorwayInk));
    // An empty table succeeds before the budget check, with no arrays at all. The check divides
    // rather than multiplies so count times perColorway cannot overflow; all items together must
    // fit in 16 MiB.
    if (count_ == 0) return true;
    if (perColorway > kItemBudget || count_ > kItemBudget / std::max<int64_t>(perColorway, 1))
        return false;
    colorways_ = AllocArray<OXA_Colorway>(count_);
    if (!colorways_) return false;
    // On a partial failure the arrays made so far stay in the members for the destructor to free;
    // the zero-filled rest are null.
    for (int c = 0; c < count_; ++c)
        if (items_ && !(colorways_[c].items = AllocArray<OXA_ColorwayInk>(items_))) return false;
    // Without details, details_ stays null and detailInks_ is 0.
    if (!details) return true;
    details_ = AllocArray<OXA_ColorwayDetail>(count_);
    if (!details_) return false;
    for (int c = 0; c < count_; ++c)
        if (detailInks_ && !(details_[c].inkDetails = AllocArray<OXA_InkDetail>(detailInks_)))
            return false;
    return true;
}

void ColorwayTable::Install(OXA_ImageInfo& info, BrennaState& s) {
    // The old colorways are released by the state's old lengths before those lengths are replaced
    // with the table's.
    ReleaseColorways(info, s);
    info.colorways = colorways_;
    info.colorwayDetails = details_;
    info.colorwayCount = count_;
    s.colorwayItems = items_;
    s.detailInks = detailInks_;
    colorways_ = nullptr;
    details_ = nullptr;
    count_ = 0;
}

}  // namespace brenna
