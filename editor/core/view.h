// The view: shows the background photograph zoomed and scrolled inside an area
// that reaches 200 image pixels beyond every edge of the image, draws the
// objects over it, and keeps the display and editing state. All document data
// lives in the application object; the view registers itself there. This is
// the toolkit-free part: it paints into a Canvas and reaches its window only
// through ViewHost.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/canvas.h"
#include "editor/core/edit_modes.h"
#include "editor/core/geometry.h"
#include "editor/core/inverted_lines.h"

namespace tessaro {

class CTessaroApp;
class CMapObject;
struct MapPolyline;
class Meter;

// Modify sub-modes.
enum ModifySubMode : int {
    MODIFY_NONE = 0,
    MODIFY_MOVE_POINT = 1,
    MODIFY_DELETE_POINT = 2,
    MODIFY_INSERT_POINT = 3,
    MODIFY_MOVE_VECTOR = 4,
    MODIFY_DELETE_POLYLINE = 5,
    MODIFY_COPY_VECTOR = 6,
};

// Print layouts.
constexpr int PRINT_FIT_PAGE = -1;
constexpr int PRINT_REAL_SIZE = 0;
constexpr int PRINT_SCALE_PAGE = -2;

// Display colours (m_colors), indexes 0 .. 10.
enum ViewColor : int {
    COLOR_BOUND = 0,
    COLOR_VERTICAL = 1,
    COLOR_HORIZONTAL = 2,
    COLOR_GRID = 3,
    COLOR_SELECT = 4,
    COLOR_SHARE_FILL = 5,
    COLOR_SHARE_BORDER = 6,
    COLOR_NONE = 7,
    COLOR_BLACK = 8,
    COLOR_NOT_AREA = 9,
    COLOR_NOT_AREA_SEL = 10,
};
constexpr int kViewColorCount = 11;

// Raster kinds of the polyline and line routines.
constexpr int kDrawCopy = 0;
constexpr int kDrawInvert = 1;
constexpr int kDrawCopyToo = 3;

// A scroll bar as the platform keeps it: range min .. max, a page, and a
// position that setting keeps within min .. max - page + 1.
struct ScrollBarState {
    int32_t min = 0, max = 0, page = 0, pos = 0;
    void SetPage(int32_t page);
    void SetPos(int32_t pos);
};

enum class ScrollCode {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbTrack,
    ThumbPosition,
    EndScroll,
    Top,
    Bottom
};
enum class ScrollBarId { Horizontal, Vertical };

// Cursor shapes of the edit modes (the numbers of their resources).
enum class ViewCursor {
    Arrow,
    Cross = 137,
    Crop = 192,
    Dropper = 1009,
    Pivot = 1013,
    Ruler = 1014,
    Share = 1015
};

// What the view needs of its window.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // The mouse cursor in client coordinates (it may lie outside the window).
    virtual MapPoint CursorPosition() = 0;
    // Repaint the whole view at the next paint (the canvas is painted anew).
    virtual void Invalidate() = 0;
    // Paint now what is pending (invalidated or drawn directly into the canvas).
    virtual void UpdateNow() = 0;
    // The canvas was drawn into outside a paint: show the changed part.
    virtual void CanvasChanged() = 0;
    // The scroll bars' states changed.
    virtual void ScrollBarsChanged() = 0;
    // Status pane 1.
    virtual void SetZoomText(const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void SetModeCursor(ViewCursor cursor) = 0;
    virtual void HoldMouse(bool on) = 0;
    // Opens the Define meter dialog on the application meter once the event
    // being handled is over; its end comes back through
    // CTessaroView::OnMeterDialogClosed. False when no dialog can be shown.
    virtual bool OpenMeterDialog() { return false; }
};

class CTessaroView {
public:
    explicit CTessaroView(CTessaroApp& app);
    ~CTessaroView();
    CTessaroView(const CTessaroView&) = delete;
    CTessaroView& operator=(const CTessaroView&) = delete;

    void SetHost(ViewHost* host) { host_ = host; }
    CTessaroApp& App() const { return app_; }
    Canvas& GetCanvas() { return canvas_; }

    // --- Coordinates, zoom and scrolling ---
    void OnInitialUpdate(int32_t clientWidth, int32_t clientHeight);
    void OnSize(int32_t clientWidth, int32_t clientHeight);
    MapPoint ClientToImage(int32_t cx, int32_t cy) const;
    MapPoint ImageToClient(int32_t x, int32_t y) const;
    MapPoint ClientToImage(MapPoint p) const { return ClientToImage(p.x, p.y); }
    MapPoint ImageToClient(MapPoint p) const { return ImageToClient(p.x, p.y); }
    void UpdateZoom();
    void UpdateScroll();
    void CenterOn(int32_t x, int32_t y);
    void ResetZoom();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomAll();
    void OnScroll(ScrollBarId bar, ScrollCode code, int32_t trackPos);
    void OnMouseWheel(int delta);
    void OnScrollDown();
    void OnScrollUp();
    void OnScrollLeft();
    void OnScrollRight();
    void OnKeyEnd();
    // 1 loaded, 0 not (the previous background stays).
    int LoadBackground(const std::string& path);
    // Takes up a background that the data store received elsewhere (a document
    // opened, a batch run); true when it was new.
    bool SyncBackground();
    // The view's state after every object, area and the background went.
    void ResetSelection();
    // The objects of a document took the place of those held: none is
    // current, and with the bounds shown as well as the vectors (as the
    // drawing modes leave them) the bounds show alone, since vectors show
    // only the current object's and would show nothing.
    void OnObjectsReplaced();

    // --- Drawing (outside a paint: into the canvas, then shown) ---
    void OnDraw();
    void DrawObjects();
    void DrawPolyline(const MapPolyline* polyline, int kind, int colorIndex);
    void DrawMaskedAreas();
    void DrawGrid(const CMapObject* object);
    void DrawRubberLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int colorIndex, int kind);
    void EraseRubberLine(bool reset);
    void DrawPivotIcon(int32_t x, int32_t y);
    void DrawShareHandle(int32_t x, int32_t y);
    // Repaint everything now ("redraw the view at once").
    void RedrawNow();
    void Invalidate();

    // --- Edit modes ---
    int SetMode(int mode, int force);
    void SetSubMode(int subMode);
    // Mouse and keys; the editing of the modes hooks in here.
    void OnLButtonDown(unsigned flags, MapPoint client);
    void OnLButtonUp(unsigned flags, MapPoint client);
    void OnRButtonDown(unsigned flags, MapPoint client);
    void OnMouseMove(unsigned flags, MapPoint client);
    void OnKeyEnter();
    void OnKeyBackspace();
    // The window lost the mouse it held: a drag in progress ends.
    void OnCaptureLost();
    // The Define meter dialog opened by a press has ended (OK or Cancel).
    void OnMeterDialogClosed();
    // The cursor of the current mode.
    ViewCursor ModeCursor() const;
    // The cursor left the view (inside false) or came back while a bound or a
    // vector is drawn: its rubber line is taken away or drawn again. `hidden`
    // is the window's note that it was taken away.
    void OnCursorInView(bool inside, bool& hidden);

    // Selects what lies at image point (x, y): the object (or in modify mode
    // the current object's polyline, with masked areas shown the masked area)
    // nearest within 30 image pixels. The selected object's polylines, the
    // selected masked area, or null.
    const MapPolyline* SelectObjectAt(int32_t x, int32_t y);
    // Whether a point of `polyline` (by default the selected masked area or
    // the current object's selected polyline) lies within 30 image pixels;
    // the nearest is m_nHitPoint, its client position m_ptGrabbed.
    bool HitPolylinePoint(int32_t x, int32_t y, const MapPolyline* polyline);
    // Modify mode: the press action of the sub-mode, the grab of a point
    // and the mouse move.
    void ModifyClick(MapPoint p);
    void BeginMovePoint(MapPoint p);
    void ModifyDrag(unsigned flags, MapPoint client);
    // The object whose bound or vector is being drawn (Add new and the trace
    // commands name it); null outside those modes or once it is gone.
    CMapObject* DrawnObject() const;
    void HoldDrawnObject(CMapObject* object) { drawn_ = object; }
    // The vector being traced is finished but no further one may begin:
    // back to select mode, keeping it.
    void EndTracing();
    // The polyline being drawn in the drawing modes, or null.
    MapPolyline* PolylineBeingDrawn() const;

    // The current object's polyline that is selected, after checking the
    // index against its polylines; null when there is none.
    const MapPolyline* SelectedPolyline() const;
    // The selected masked area after checking the index; null when none.
    MapPolyline* SelectedMaskedArea() const;

    // Mouse flags.
    static constexpr unsigned kLeftButton = 1, kRightButton = 2, kShift = 4, kControl = 8;

    // --- State, under the names the rest of the editor uses ---
    CMapObject* m_pSavedObject = nullptr;
    int32_t m_nSavedObject = -1;
    int32_t m_nShareSource = INT_MAX, m_nShareStart = INT_MAX, m_nShareEnd = INT_MAX,
            m_nShareVia = INT_MAX;
    int32_t m_nDestX = 0, m_nDestY = 0, m_nDestW = 0, m_nDestH = 0;
    int32_t m_nSrcX = 0, m_nSrcY = 0;
    int32_t m_nLineStep = 10, m_nPageStep = 200;
    int32_t m_nSrcW = 0, m_nSrcH = 0;
    float m_fZoom = 1.0f;
    int32_t m_nExtWidth = 0, m_nExtHeight = 0;
    ScrollBarState m_wndVScroll, m_wndHScroll;
    int m_nMode = MODE_SELECT;
    int m_nSubMode = MODIFY_MOVE_VECTOR;
    int32_t m_nCurObject = -1;
    int32_t m_nSelPolyline = 0;
    int32_t m_nHitPoint = 0;
    int32_t m_nSelMasked = -1;
    bool m_bShowBounds = true, m_bShowVectors = false, m_bShowGrid = false, m_bShowMasked = false;
    bool m_bRubberStale = false;
    bool m_bImageLoaded = false;
    bool m_bDrawObjects = true;
    bool m_bShowMeters = false;
    int m_nPrintMode = PRINT_SCALE_PAGE;
    std::string m_strPrintTitle;
    int m_nPrintFlags = 0;
    std::array<uint32_t, kViewColorCount> m_colors{};
    std::string m_strImagePath;
    MapPoint m_ptAnchor, m_ptLast, m_ptMouse;
    int32_t m_nZoomNum = 1, m_nZoomDen = 1;
    ViewRect m_rcArea;
    MapPoint m_ptZoomCentre;
    MapPoint m_ptPrevNeighbour, m_ptNextNeighbour, m_ptGrabbed;
    int32_t m_nPenWidth = 1;

private:
    void StepScroll(ScrollBarState& bar, int32_t delta);
    // Zoom in or out by one step, centred on the point under the mouse.
    void StepZoom(bool in);
    void ScrollBarsChanged();
    // The two halves of SetMode; false refuses.
    bool LeaveMode(int newMode, int force);
    bool EnterMode(int newMode);
    // Inverted lines over the canvas (rubber lines, drags, the crop
    // rectangle): shown replacing those shown, or taken away.
    void ShowInverted(std::vector<InvertedLine> lines);
    void HideInverted();
    // The rubber line from image point `from` to image point `to`.
    void ShowRubberLine(MapPoint from, MapPoint to);
    // The last segment of `polyline`, drawn in copy mode.
    void DrawLastSegment(const MapPolyline& polyline, int colorIndex);
    MapPoint ClampToImage(MapPoint p) const;

    // The modes' presses, moves and right presses (p in image coordinates).
    void DrawingPress(MapPoint p);
    void MaskedAreaPress(MapPoint p);
    void SharePress(MapPoint p);
    void DrawingMove(unsigned flags, MapPoint m);
    void BoundRightPress();
    void VectorRightPress();
    void ModifyPress(MapPoint p);
    void ModifyRelease();
    void EndModifyDrag();
    // The polyline modify mode acts on, and whether it is closed.
    MapPolyline* ModifiedPolyline() const;
    bool ModifiedPolylineClosed() const;
    void DeletePointAt(MapPoint p);
    void InsertPointAt(MapPoint p);
    void DeletePolylineAt();
    void PickColor(MapPoint client, bool press);
    void PivotPress(MapPoint p);
    void MeterPress();
    void MeterMove(MapPoint client);
    void CropPress(MapPoint client);
    void CropMove(MapPoint client);
    void CropRelease();
    void EndCropTracking();
    // The crop of the image, its file and the objects to a client rectangle.
    void Crop(const ViewRect& client);
    void DrawMeter(const Meter& meter, int32_t x, int32_t y, const std::string& name);

    CTessaroApp& app_;
    ViewHost* host_ = nullptr;
    Canvas canvas_;
    bool initialised_ = false;
    uint64_t backgroundSerial_ = 0;
    bool inPaint_ = false;
    InvertedLines inverted_;
    CMapObject* drawn_ = nullptr;
    // Set while EndTracing leaves a vector mode.
    bool vectorFinished_ = false;
    // Modify mode: a point grabbed by the press, a vector or object dragged.
    bool pointGrabbed_ = false;
    bool vectorDragged_ = false;
    bool meterDialogOpen_ = false;
    // Where the last press or move saw the mouse, in client coordinates.
    MapPoint mouseSeen_;
    // Crop mode: the rubber rectangle from the press to the mouse.
    bool cropTracking_ = false;
    MapPoint cropStart_, cropEnd_;
};

// The colour defaults and their profile names (none for index 7).
uint32_t DefaultViewColor(int index);
const char* ViewColorName(int index);

// The pin drawn at an image pivot: 32 x 32, its tip at (15, 31).
const Icon& PivotIcon();

}  // namespace tessaro
