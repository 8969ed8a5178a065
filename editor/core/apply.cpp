/*
 * Restores an object's area from the background file and then maps a pattern onto it, for one
 * object, a group or all objects. Every Apply first calls RestoreCurrentObject, which copies the
 * rows inside the bound back from the file, so a new mapping never lands on an earlier one.
 * MapCurrent then builds the grid, gathers the meter, masked areas and image into a MappingRequest
 * and calls ApplyMapping; smoothing follows when the object asks for it. The app's current object
 * is the shared state: ApplyListed sets it for each object in turn before restoring and mapping. A
 * restore that fails stops the whole group or all command.
 */
#include "editor/core/apply.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "editor/core/admission.h"
#include "editor/core/image_io.h"
#include "editor/core/map_modes.h"
#include "editor/core/mapping.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "editor/core/view.h"

namespace tessaro {
namespace {

// The background as a surface of four bytes per pixel, rows width*4 bytes apart; the stride is
// computed in 64 bits so a wide image cannot overflow int.
PixelSurface BackgroundSurface(CTessaroApp& app) {
    CImageBuffer& bg = app.Background();
    return {bg.RowAddress(0), bg.Width(), bg.Height(), int64_t{bg.Width()} * 4};
}

// Restored and NoObject show nothing; only a missing file or a changed size is reported.
void ReportUnmapFailure(const CTessaroApp& app, UnmapResult r) {
    if (r == UnmapResult::NoFile) {
        CurrentUi().MessageText("Cannot open the background image file " + app.BackgroundPath(),
                                MsgButtons::Ok, MsgIcon::Error);
    } else if (r == UnmapResult::SizeMismatch) {
        CurrentUi().MessageText("The background image file " + app.BackgroundPath() +
                                    " no longer matches the image in memory",
                                MsgButtons::Ok, MsgIcon::Error);
    }
}

enum class Mapped { NoGrid, Painted, NotPainted };

// Builds the current object's grid and maps it.
Mapped MapCurrent(CTessaroApp& app, const PatternEntry* entry) {
    // Requires a current object. A grid that does not build (BuildGrid not 1) ends here with
    // NoGrid before any request is made.
    CMapObject& o = *app.CurrentObject();
    bool gridDisplay = false;
    if (app.BuildGrid(false, gridDisplay) != 1) return Mapped::NoGrid;
    MappingRequest rq;
    rq.object = &o;
    rq.pattern = entry;
    // Meter lengths go into the request only when the object's meter is enabled.
    if (o.meter.enabled) {
        rq.meterPixels = o.meter.pixelLength;
        rq.meterMillimetres = o.meter.realLength;
    }
    // Every masked area is passed; whether they mask is decided by the separate active flag.
    for (const auto& m : app.MaskedAreas()) rq.maskedAreas.push_back(m->view());
    rq.masksActive = app.MaskedAreasActive();
    rq.image = BackgroundSurface(app);
    if (ApplyMapping(rq) != kMapPainted) return Mapped::NotPainted;
    SetStatusTextId(IDS_MAPPING_OK);
    return Mapped::Painted;
}

void Smooth(CTessaroApp& app, const CMapObject& o) {
    SetStatusTextId(IDS_SMOOTHING);
    o.SmoothBound(BackgroundSurface(app));
}

// No outline is drawn over what the Apply maps; the View menu's checks and
// the state icons follow the switches. Batch runs have no view.
void HideOutlines(CTessaroApp& app, bool vectorsToo) {
    CTessaroView* view = app.View();
    if (!view) return;
    view->m_bShowBounds = false;
    if (vectorsToo) view->m_bShowVectors = false;
    app.PaintIndicators();
}

// One object of Apply group or Apply all. False when the Apply must stop.
bool ApplyListed(CTessaroApp& app, CMapObject& o) {
    // The object becomes current first, because the restore and the mapping both work on the
    // current object.
    app.SetCurrentObject(&o);
    const UnmapResult r = RestoreCurrentObject(app);
    if (r != UnmapResult::Restored) {
        ReportUnmapFailure(app, r);
        return false;
    }
    CurrentUi().Redraw();
    const PatternEntry* entry = app.Patterns().Find(o.patternFile);
    // The object being mapped shows by its bound until the mapping repaints the view.
    if (CTessaroView* view = app.View(); view && o.PolylineCount() > 0)
        view->DrawPolyline(&o.polylines[0], kDrawCopyToo, COLOR_BOUND);
    // An object with no loaded pattern is skipped without mapping unless it maps a flat colour,
    // and the Apply goes on.
    if (o.mode != MAP_COLOR && !entry) return true;
    if (MapCurrent(app, entry) == Mapped::Painted) {
        // Here smoothing follows only a painted mapping, unlike Apply current.
        if (o.smooth) Smooth(app, o);
        CurrentUi().Redraw();
    }
    return true;
}

}  // namespace

bool SameGroup(const std::string& a, const std::string& b) {
    // The four-iterator std::equal also requires equal lengths: "Roof" matches "ROOF" but not
    // "Roofs". Bytes go through unsigned char so that tolower gets a valid argument.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

void RestoreRowInsideBound(int32_t y, PolylineView bound, std::vector<int32_t>& crossings,
                           const uint8_t* fileRow, uint8_t* imageRow, int32_t width) {
    // crossings is the caller's buffer, refilled for each row so that no row allocates its own.
    PolygonRowCrossings(y, bound.points, bound.count, &crossings);
    std::vector<PixelRun> runs;
    PairsToRuns(crossings, runs);
    for (const PixelRun& r : runs) {
        // Runs are clipped to the row, so crossings outside the image write nothing beyond it.
        const int32_t first = std::max(r.first, 0), last = std::min(r.last, width - 1);
        for (int32_t x = first; x <= last; ++x) {
            // File pixels are three bytes and image pixels four. For x = 2 the image bytes 8, 9
            // and 10 get file bytes 8, 7 and 6, reversing the colour order, and the fourth byte 11
            // is left unchanged.
            imageRow[4 * int64_t{x}] = fileRow[3 * int64_t{x} + 2];
            imageRow[4 * int64_t{x} + 1] = fileRow[3 * int64_t{x} + 1];
            imageRow[4 * int64_t{x} + 2] = fileRow[3 * int64_t{x}];
        }
    }
}

UnmapResult RestoreCurrentObject(CTessaroApp& app) {
    const CMapObject* o = app.CurrentObject();
    MapRect box;
    if (!o || !app.HasBackground() || !o->GetBoundRect(box)) return UnmapResult::NoObject;
    // The file is opened without a message of its own; failures become UnmapResult values for the
    // caller to report.
    image_io::HostImage file(app.BackgroundPath(), "r", image_io::OpenFailure::Silent);
    if (!file) return UnmapResult::NoFile;
    CImageBuffer& bg = app.Background();
    if (file.info().width != bg.Width() || file.info().height != bg.Height())
        return UnmapResult::SizeMismatch;
    const int32_t w = bg.Width();
    // A row buffer that cannot be allocated is reported as NoFile.
    auto row = image_io::TryAllocate(int64_t{w} * 3 + 10000);
    if (!row) return UnmapResult::NoFile;
    std::vector<int32_t> crossings;
    crossings.reserve(o->polylines[0].points.size() + 1);
    CurrentUi().SetStatusText("Unmapping object...");
    // Rows are clipped to the image; bottom is exclusive, as the loop's < shows.
    const int32_t top = std::max(box.top, 0), bottom = std::min(box.bottom, bg.Height());
    bool fileEnded = false;
    for (int32_t y = top; y < bottom; ++y) {
        // Below the last row the file holds, the picture is grey, as loaded.
        if (!fileEnded && OXA_ReadRgbLine(file.handle(), y, row.get()) != 0) {
            fileEnded = true;
            std::memset(row.get(), CImageBuffer::kNoPictureGrey, static_cast<size_t>(w) * 3);
        }
        RestoreRowInsideBound(y, o->polylines[0].view(), crossings, row.get(), bg.RowAddress(y), w);
    }
    return UnmapResult::Restored;
}

int UnmapObject(CTessaroApp& app, int redraw) {
    // Nothing is reported here; OnUnmap is the form that tells the user.
    if (RestoreCurrentObject(app) != UnmapResult::Restored) return 0;
    if (redraw) CurrentUi().Redraw();
    return 1;
}

void OnUnmap(CTessaroApp& app) {
    const UnmapResult r = RestoreCurrentObject(app);
    ReportUnmapFailure(app, r);
    if (r == UnmapResult::Restored) CurrentUi().Redraw();
}

bool OnApplyCurrent(CTessaroApp& app) {
    // When select mode is not granted the command ends quietly and counts as not stopped.
    if (!CurrentUi().RequestSelectMode()) return true;
    CMapObject* o = app.CurrentObject();
    if (!o) return true;
    const PatternEntry* entry = app.Patterns().Find(o->patternFile);
    // Only flat-colour objects may be applied without a loaded pattern.
    if (!entry && o->mode != MAP_COLOR) {
        ShowMessage(IDS_PATTERN_NOT_LOADED, MsgButtons::Ok, MsgIcon::Warning);
        return true;
    }
    HideOutlines(app, true);
    CurrentUi().Redraw();
    const UnmapResult r = RestoreCurrentObject(app);
    if (r != UnmapResult::Restored) {
        ReportUnmapFailure(app, r);
        // No object counts as not stopped; a missing or changed file stops the caller.
        return r == UnmapResult::NoObject;
    }
    // Apply current smooths whatever the mapping gave, once the grid built.
    if (MapCurrent(app, entry) != Mapped::NoGrid && o->smooth) Smooth(app, *o);
    CurrentUi().Redraw();
    return true;
}

bool OnApplyGroup(CTessaroApp& app, const std::string& group) {
    if (!CurrentUi().RequestSelectMode()) return true;
    CurrentUi().Redraw();
    // Objects are taken by index: mapping never adds or removes any.
    for (int i = 0; i < app.ObjectCount(); ++i) {
        CMapObject* o = app.Object(i);
        // Objects of other groups are passed over. The first object whose restore fails ends the
        // group with false, leaving the later objects unmapped.
        if (o && SameGroup(o->group, group) && !ApplyListed(app, *o)) return false;
    }
    CurrentUi().SetStatusText("Mapping group ok");
    return true;
}

bool OnApplyChosenGroup(CTessaroApp& app, const std::string& group) {
    // The bounds are hidden and the view redrawn before OnApplyGroup, which itself asks for select
    // mode.
    HideOutlines(app, false);
    CurrentUi().Redraw();
    return OnApplyGroup(app, group);
}

bool OnApplyAll(CTessaroApp& app) {
    if (!CurrentUi().RequestSelectMode()) return true;
    // Unlike Apply group, this hides the bounds but leaves vectors shown, and it sets no final
    // status text.
    HideOutlines(app, false);
    for (int i = 0; i < app.ObjectCount(); ++i) {
        CMapObject* o = app.Object(i);
        if (o && !ApplyListed(app, *o)) return false;
    }
    return true;
}

}  // namespace tessaro
