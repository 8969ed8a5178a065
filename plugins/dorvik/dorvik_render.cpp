/*
 * Rebuilds an image's palette from one colorway's items. Without inks, each palette entry simply
 * takes the colour of the item with the same index. With inks, each ink gets a tint table running
 * from white toward its colorway colour. Each entry then starts from ink 0's tint at its mapped
 * level, and every other ink at a nonzero level is blended over it according to that ink's
 * strength. The tables are built fresh from the items on every call, so the result never depends
 * on the palette it replaces.
 */
#include "plugins/dorvik/dorvik_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A per-ink table of tinted colours, indexed by ink level.
struct InkTints {
    int levels;  // at least 1
    uint8_t rgb[256][3];
};

uint8_t Clamp(double v) {
    // Truncates toward zero, then clamps into 0..255.
    return uint8_t(std::clamp(std::trunc(v), 0.0, 255.0));
}

// Between white (coverage 0) and the colorway colour (coverage 255); exact in
// integers so that a white ink stays white at every level.
void BuildTints(const OXA_Ink& ink, const OXA_ColorwayInk& colour, InkTints* t) {
    // Example: coverage 85 toward red 128 gives (128·85 + 170·255) / 255 = 212.
    t->levels = std::clamp<int>(ink.levelCount, 1, 256);
    for (int l = 0; l < t->levels; ++l) {
        const int c = ink.levelCoverage[l];
        for (int ch = 0; ch < 3; ++ch)
            t->rgb[l][ch] = uint8_t((colour.rgb[ch] * c + (255 - c) * 255) / 255);
    }
}

}  // namespace

bool Dvk_RenderColorway(OXA_ImageInfo* info, int k) {
    if (!info || !info->palette || !info->colorways || k < 0 || k >= info->colorwayCount)
        return false;
    const OXA_ColorwayInk* items = info->colorways[k].items;
    const int p = std::max(info->paletteCount, 0);
    const int n = info->inks ? std::max(info->inkCount, 0) : 0;
    if (!items) return false;
    if (n == 0) {
        for (int i = 0; i < p; ++i) {
            info->palette[i].red = items[i].rgb[0];
            info->palette[i].green = items[i].rgb[1];
            info->palette[i].blue = items[i].rgb[2];
        }
        return true;
    }
    if (n > DVK_MAX_INKS) return false;
    for (int i = 0; i < n; ++i)
        if (!info->inks[i].levelMap) return false;  // a header-only read has no maps
    std::vector<InkTints> tints(n);
    for (int i = 0; i < n; ++i) BuildTints(info->inks[i], items[i], &tints[i]);

    for (int e = 0; e < p; ++e) {
        const InkTints& paper = tints[0];
        // Ink 0 acts as the paper: its tint is the starting colour, whatever its strength or
        // level.
        const uint8_t* t0 = paper.rgb[std::min<int>(info->inks[0].levelMap[e], paper.levels - 1)];
        int x[3] = {t0[0], t0[1], t0[2]};
        for (int i = 1; i < n; ++i) {
            const int raw = info->inks[i].levelMap[e];
            if (raw == 0) continue;
            const InkTints& ti = tints[i];
            // Levels beyond the ink's count take its highest level.
            const int l = std::min(raw, ti.levels - 1);
            const uint8_t* t = ti.rgb[l];
            const int s = std::clamp<int>(info->inks[i].strength, -100, 100);
            // One level has no span: it counts as the full level.
            const double span = ti.levels > 1 ? (ti.levels - 1) * 100.0 : 100.0;
            const double sl = double(s) * (ti.levels > 1 ? l : 1);
            for (int ch = 0; ch < 3; ++ch) {
                if (s == 0) {
                    // Strength 0 multiplies; for example, white 255 under 128 gives (255·128) >> 8
                    // = 127.
                    x[ch] = (x[ch] * t[ch]) >> 8;
                } else if (s > 0) {
                    // g falls from 1 at level 0 to 1 − s/100 at the top level. At strength 100 and
                    // the top level g is 0, so the ink's tint replaces x.
                    const double g = 1 - sl / span;
                    x[ch] = Clamp((x[ch] * g + (1 - g) * 255) * t[ch] / 255);
                } else {
                    const double g = 1 + sl / span;
                    // At strength −100 and the top level g is 0, so x is kept unchanged.
                    x[ch] = Clamp((t[ch] * g + (1 - g) * 255) * x[ch] / 255);
                }
            }
        }
        info->palette[e].red = uint8_t(x[0]);
        info->palette[e].green = uint8_t(x[1]);
        info->palette[e].blue = uint8_t(x[2]);
    }
    return true;
}
