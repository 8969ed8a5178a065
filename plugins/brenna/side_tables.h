// Vemlo plug-in: the ink and colorway tables that side files put into the
// image record, built aside and installed whole.
//
// The host releases each colorway's items and each detail's ink details by
// the record's counts (the ink count, or the palette count without inks), so
// every array installed here is at least that long whatever the files say.
#pragma once

#include <cstdint>

#include "imagefmt/oxa.h"
#include "plugins/brenna/brenna_state.h"

namespace brenna {

// Zero-filled OXA blocks of `count` records, none for a count of 0 or below.
template <typename T>
T* AllocArray(int64_t count) {
    return count > 0 ? static_cast<T*>(OXA_Alloc(count * static_cast<int64_t>(sizeof(T))))
                     : nullptr;
}

// How many items of each colorway the host releases for this record.
int HostItemCount(const OXA_ImageInfo& info);

class InkTable {
public:
    InkTable() = default;
    ~InkTable();
    InkTable(const InkTable&) = delete;
    InkTable& operator=(const InkTable&) = delete;

    bool Allocate(int count);
    OXA_Ink* inks() { return inks_; }
    int count() const { return count_; }

    // Puts the inks into the record in place of its own, which are released;
    // the image's colorways are fitted to the new ink count.
    void Install(OXA_ImageInfo& info, BrennaState& s);

private:
    OXA_Ink* inks_ = nullptr;
    int count_ = 0;
};

class ColorwayTable {
public:
    ColorwayTable() = default;
    ~ColorwayTable();
    ColorwayTable(const ColorwayTable&) = delete;
    ColorwayTable& operator=(const ColorwayTable&) = delete;

    // `items` per colorway (raised to what the host releases for `info`),
    // and with details of `detailInks` ink details each when asked. Fails
    // when the items would take more memory than any real image needs.
    bool Allocate(const OXA_ImageInfo& info, int count, int items, bool details, int detailInks);
    OXA_Colorway* colorways() { return colorways_; }
    OXA_ColorwayDetail* details() { return details_; }
    int count() const { return count_; }

    // Puts the colorways (and details, or none) into the record in place of
    // its own, which are released.
    void Install(OXA_ImageInfo& info, BrennaState& s);

private:
    OXA_Colorway* colorways_ = nullptr;
    OXA_ColorwayDetail* details_ = nullptr;
    int count_ = 0;
    int items_ = 0;
    int detailInks_ = 0;
};

// Releases the record's colorways and details with everything they own.
void ReleaseColorways(OXA_ImageInfo& info, BrennaState& s);

}  // namespace brenna
