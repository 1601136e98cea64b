/*
 * Draws the graph pane of a 3D document: kind 0 the area and perimeter curves over the height
 * levels, kind 1 the profile of the measuring line with its roughness and waviness curves and the
 * cursors A to D. On screen, OnDraw renders the graph into picture_ at the client size. For the
 * profile it then lays the cursors over a copy in cursorLayer_ and, when no drag is under way,
 * storeResults writes height, width, area and angle into the document. A left press hit-tests the
 * cursors into dragState_, moves drag them while picture_ is reused, and the release writes all
 * four cursors back as line coordinates. With fontPixels > 0 the same drawing goes to paper and
 * leaves the pane's cached layout and cursors alone.
 */
#include "viewer3d/measure/gui/GraphVw.h"

#include "ids/BrelvoxaIds.h"
#include "ui/ResourceWidgets.h"
#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/app/MainFrame.h"
#include "viewer3d/measure/gui/MeasurePanes.h"
#include "viewer3d/app/View3dDoc.h"
#include "viewer3d/app/View3dFrm.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brx {

namespace {

using namespace v3d::graph;

const COLORREF kGridColour = RGB(128, 100, 128);
const COLORREF kProfileColour = RGB(0, 0, 255);
const COLORREF kRoughnessColour = RGB(128, 255, 0);
const COLORREF kWavinessColour = RGB(255, 0, 255);
const COLORREF kCursorAB = RGB(0, 255, 0);
const COLORREF kCursorCD = RGB(255, 0, 0);
// The colour of the line and label of a cursor while it is held in a drag on screen.
const COLORREF kCursorHeld = RGB(0, 255, 255);
const COLORREF kHeightLabel = RGB(178, 178, 0);

std::string text(UINT id) {
    return ui::Resources().LoadString(id);
}

// The string-table text is used as a printf format that gets the double first and the unit text
// second; the result is cut at 127 bytes.
wxString formatted(UINT id, double v, const std::string& unit = std::string()) {
    char b[128];
    std::snprintf(b, sizeof b, text(id).c_str(), v, unit.c_str());
    return wxString::FromUTF8(b);
}

// The first character of a string-table text.
wxString firstCharacter(UINT id) {
    const wxString s = wxString::FromUTF8(text(id));
    // An empty text gives an empty string rather than failing in Left.
    return s.empty() ? s : s.Left(1);
}

// A pitch of -1 is taken as 1, so the values stay unscaled; any other value passes as it is.
double pitchOr1(double p) {
    return p == -1.0 ? 1.0 : p;
}

// A single point or none draws nothing, because DrawLines needs at least two.
void polyline(wxDC& dc, const std::vector<POINT>& points) {
    if (points.size() < 2)
        return;
    std::vector<wxPoint> p;
    p.reserve(points.size());
    for (const POINT& q : points)
        p.emplace_back(q.x, q.y);
    dc.DrawLines(static_cast<int>(p.size()), p.data());
}

} // namespace

CGraphVw::CGraphVw(wxWindow* parent, int kind) : v3d::CBaseImgView(parent), GraphKind(kind) {
    backgroundColour = RGB(205, 205, 205);
    // The base class then only clears to the background; the graphs are drawn by this class.
    contentKind = v3d::kContentBackground; // the base paints the background only
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_LEFT_DOWN, &CGraphVw::onMouse, this);
    Bind(wxEVT_LEFT_UP, &CGraphVw::onMouse, this);
    Bind(wxEVT_MOTION, &CGraphVw::onMouse, this);
    // A lost capture ends the drag without the release path, so the dragged cursors are not
    // written to the document and the next paint redraws the whole picture.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragState_ = 0; });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& ev) {
        const wxPoint p =
            ev.GetPosition() == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(ev.GetPosition());
        ShowPaneMenu(this, BuildContextMenu(), p.x, p.y);
    });
    OnCommand(bxid::cmd::Copy, &CGraphVw::OnEditCopy);
}

CView3dDoc* CGraphVw::doc() const {
    return dynamic_cast<CView3dDoc*>(GetDocument());
}

wxMenu* CGraphVw::BuildContextMenu() const {
    CView3dDoc* d = doc();
    // With no document, or off the measurement screen, only the copy menu is offered.
    const int menu =
        d && d->ScreenMode() == v3d::kScreenMeasure ? bxid::menu::GraphPaneMenu : bxid::menu::CopyMenu;
    return ui::BuildPopupMenu(menu, 0);
}

void CGraphVw::OnEditCopy() {
    // Kind 1 copies as the profile graph pane; any other kind copies as the area graph pane.
    CopyPaneToClipboard(this, GraphKind == 1 ? kPaneProfileGraph : kPaneAreaGraph);
}

void CGraphVw::OnDraw(wxDC& dc) {
    const wxSize size = GetClientSize();
    clientRect = RECT{0, 0, size.x, size.y};
    dc.SetBackground(wxBrush(ToColour(backgroundColour)));
    dc.Clear();
    // A zero-sized client still gets its background cleared, but no bitmaps are made for it.
    if (size.x <= 0 || size.y <= 0)
        return;
    // kPressedNoHit marks a press that hit no cursor; only a press that holds a cursor counts as
    // dragging.
    const bool dragging = dragState_ != 0 && dragState_ != kPressedNoHit;
    // While a cursor is dragged the graph picture stays; only the cursors are drawn again.
    if (!dragging || !picture_.IsOk() || pictureSize_ != size) {
        // The bitmap is reallocated only when the client size changed; otherwise the old one is
        // redrawn in place.
        if (!picture_.IsOk() || pictureSize_ != size) {
            picture_ = wxBitmap(size.x, size.y, 24);
            pictureSize_ = size;
        }
        wxMemoryDC m(picture_);
        m.SetBackground(wxBrush(ToColour(backgroundColour)));
        m.Clear();
        // A kind other than 0 or 1 leaves the picture as background only.
        if (GraphKind == 0)
            DrawAreaPerimeterGraph(m, clientRect);
        else if (GraphKind == 1)
            DrawProfileGraph(m, clientRect);
    }
    CView3dDoc* d = doc();
    // Without a drawable profile layout there are no cursors and no results: the picture alone is
    // shown.
    if (GraphKind != 1 || !d || !layout_.drawable) {
        dc.DrawBitmap(picture_, 0, 0);
        return;
    }
    if (!cursorLayer_.IsOk() || cursorLayer_.GetSize() != size)
        cursorLayer_ = wxBitmap(size.x, size.y, 24);
    {
        wxMemoryDC m(cursorLayer_);
        // The cursors are composed in memory over a copy of the picture, so the window receives
        // one finished bitmap and picture_ stays free of cursors for the next drag frame.
        m.DrawBitmap(picture_, 0, 0);
        drawCursors(m, 0);
    }
    dc.DrawBitmap(cursorLayer_, 0, 0);
    // Results go to the document only outside a drag, so measured values and panels change once,
    // at the release repaint.
    if (!dragging)
        storeResults(*d);
}

bool CGraphVw::DrawProfileGraph(wxDC& dc, const RECT& area, int fontPixels) {
    CView3dDoc* d = doc();
    int w = 0, h = 0;
    const bool paper = fontPixels > 0;
    // On screen the cached layout is reset first, so a return below leaves it undrawable and
    // OnDraw then skips the cursors.
    if (!paper)
        layout_ = ProfileLayout{};
    if (!d || !MeasureImageSize(*d, &w, &h))
        return false; // no document or no image: the background only
    CrispLines(dc);
    dc.SetFont(PaneFont(fontPixels));
    const wxSize ch = dc.GetTextExtent("0");
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    if (!paper) {
        charHeight_ = ch.y;
        // The insets are two characters as a fraction of the area, e.g. an 8 x 16 character in 400
        // x 300 gives 0.04 and about 0.107; paper reuses the screen's fractions so the printed
        // layout keeps the screen's proportions.
        printInsetX = areaW > 0 ? 2.0 * ch.x / areaW : 0.0;
        printInsetY = areaH > 0 ? 2.0 * ch.y / areaH : 0.0;
    }
    const v3d::LineKind kind = d->LineKind();
    RECT line{};
    d->GetRoiRect(&line);
    const int n = LineSampleCount(kind, w, h, line);
    const ProfileLayout l = LayoutProfileGraph(area, printInsetX, printInsetY, w, h, n, d->GetGraphScale());
    if (!paper) {
        layout_ = l;
        // The samples across the plot and the plot's height in the same units.
        imageWidth = l.total;
        // The plot height in sample units is nine rows of stepY scaled by samplesPerPixel, e.g.
        // stepY 20 at 1.5 gives 270.
        imageHeight = static_cast<int>(std::lround(9 * l.stepY * l.samplesPerPixel));
    }
    if (!l.drawable)
        return false;
    const RECT& f = l.frame;
    dc.SetPen(wxPen(ToColour(kGridColour), PaperLinePixels(fontPixels)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(f.left, f.top, f.right - f.left, f.bottom - f.top);
    // Nine horizontal grid lines from the frame's top, one row apart.
    for (int i = 0; i < 9; ++i)
        dc.DrawLine(f.left, f.top + i * l.stepY, f.right, f.top + i * l.stepY);
    // Ten tick marks hang below the frame, each a quarter of a row long.
    for (int i = 0; i < 10; ++i)
        dc.DrawLine(f.left + i * l.stepX, f.bottom, f.left + i * l.stepX, f.bottom + l.stepY / 4);

    const double xPitch = pitchOr1(d->GetPitch(0)), zScale = pitchOr1(d->GetPitch(2));
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(ToColour(backgroundColour));
    dc.SetTextForeground(*wxBLACK);
    // The maximum label is drawn on an opaque background one and a quarter lines above the frame,
    // so grid lines do not show through it.
    dc.DrawText(formatted(bxid::str::ProfileMaximum, d->GetProfileMax() * zScale + d->BaseOffset()), f.left,
                f.top - ch.y - ch.y / 4);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ToColour(kHeightLabel));
    const wxString height = firstCharacter(bxid::str::HeightLabel);
    // The height letter is right-aligned to the frame's left edge, two text lines above it.
    dc.DrawText(height, f.left - dc.GetTextExtent(height).x, f.top - 2 * ch.y);

    // A change of line kind marks the panels stale, so they are refreshed even if the measured
    // values turn out equal.
    if (!paper && lastDrawnKind_ != kind) {
        lastDrawnKind_ = kind;
        panelsStale_ = true;
    }
    const PlotMapping m = l.Mapping();
    char number[64];
    // The line length is the sample count times the x pitch, e.g. 512 samples at 0.5 gives
    // "256.00".
    std::snprintf(number, sizeof number, "%.2f", n * xPitch);
    dc.SetTextForeground(ToColour(kProfileColour));
    const wxSize extent = dc.GetTextExtent(number);
    const wxRect extentLabel(static_cast<int>(m.ToDeviceX(l.last)) - extent.x / 2, f.bottom + ch.y / 2,
                             extent.x, extent.y);
    dc.DrawText(number, extentLabel.GetTopLeft());
    if (!paper)
        extentLabel_ = extentLabel;

    // Paper starts from empty cursors; since paper never counts as dragging, they are always
    // replaced by the document's defaults below.
    Cursors c = paper ? Cursors{} : cursors_;
    const bool dragging = !paper && dragState_ != 0 && dragState_ != kPressedNoHit;
    // During a drag the user's cursors stand; otherwise they come from the document's line
    // coordinates, and a default chosen for C or D is stored back.
    if (!dragging) {
        bool storeC = false, storeD = false;
        c = CursorDefaults(d->GetLineCoord(0, kind), d->GetLineCoord(1, kind), d->GetLineCoord(2, kind),
                           d->GetLineCoord(3, kind), d->GetProfileMax(), d->GetProfileMin(), zScale, &storeC,
                           &storeD);
        if (storeC)
            d->SetLineCoord(2, kind, c.c);
        if (storeD)
            d->SetLineCoord(3, kind, 0.0);
    }
    // A graph scale of zero is passed on as the flat mode of the curve points.
    const bool flat = d->GetGraphScale() == 0.0;
    const int* samples = d->GetProfileSamples();
    const int profileCount = WalkCount(l.count, d->GetProfileCount());
    const int minimum = d->GetProfileMin();
    double sum = 0.0;
    // A curve factor of zero hides the profile and leaves the height sum at 0.
    if (profileCurveFactor != 0.0 && samples && profileCount > 0) {
        dc.SetPen(wxPen(ToColour(kProfileColour), PaperLinePixels(fontPixels)));
        polyline(dc, CurvePoints(
                         l, profileCount, [&](int j) { return (samples[j] - minimum) * zScale; }, flat));
        // The sum covers the heights between cursors A and B and later feeds the area result.
        sum = SumHeights(samples, profileCount, minimum, zScale, c.a, c.b);
    }
    const v3d::ProfileRoughness& r = d->RoughnessState();
    // A series is drawn only when shown, non-empty and allocated, with its heights taken relative
    // to its own minimum.
    auto series = [&](bool shown, const v3d::ProfileSeries& s, double low, COLORREF colour) {
        const int count = WalkCount(l.count, s.count);
        if (!shown || count <= 0 || !s.samples.allocated)
            return;
        dc.SetPen(wxPen(ToColour(colour), PaperLinePixels(fontPixels)));
        polyline(dc, CurvePoints(
                         l, count, [&](int j) { return v3d::GetVectorValue(&s.samples, j) - low; }, flat));
    };
    series(d->showRoughness, r.Roughness(), r.RoughnessMin(), kRoughnessColour);
    series(d->showWaviness, r.Waviness(), r.WavinessMin(), kWavinessColour);
    // On paper the cursors go straight onto this device; on screen they are kept for OnDraw to
    // draw on the cursor layer.
    if (paper) {
        drawCursors(dc, fontPixels, l, extentLabel, c);
    } else {
        cursors_ = c;
        heightSum_ = sum;
    }
    return true;
}

void CGraphVw::drawCursors(wxDC& dc, int fontPixels) {
    drawCursors(dc, fontPixels, layout_, extentLabel_, cursors_);
}

// The cursors are drawn from the given layout and label box; in automatic mode C and D in c are
// overwritten.
void CGraphVw::drawCursors(wxDC& dc, int fontPixels, const ProfileLayout& l, const wxRect& extentLabel,
                           Cursors& c) {
    CView3dDoc* d = doc();
    const PlotMapping m = l.Mapping();
    // Without a document or a valid plot mapping no cursor is drawn.
    if (!d || !m.Valid())
        return;
    const bool paper = fontPixels > 0;
    const v3d::LineKind kind = d->LineKind();
    CrispLines(dc);
    dc.SetFont(PaneFont(fontPixels));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize ch = dc.GetTextExtent("0");
    // Printed cursor pens are at least 3 pixels wide so they stay visible; the screen uses 1.
    const int width = paper ? std::max(3, PaperLinePixels(fontPixels)) : 1;
    auto pen = [&](unsigned which, COLORREF normal) {
        // Only the cursors whose bits are set in dragState_ take the held colour, and only on
        // screen.
        const bool held = !paper && dragState_ != kPressedNoHit && (dragState_ & which);
        const COLORREF colour = held ? kCursorHeld : normal;
        dc.SetPen(wxPen(ToColour(colour), width));
        dc.SetTextForeground(ToColour(colour));
    };
    auto vertical = [&](unsigned which, double position, const std::string& label) {
        pen(which, kCursorAB);
        const int x = static_cast<int>(std::lround(m.ToDeviceX(l.first + position)));
        // The vertical line runs the whole plot height, one pixel past its bottom.
        dc.DrawLine(x, m.plot.top, x, m.plot.bottom + 1);
        const wxString t = wxString::FromUTF8(label);
        wxRect box(wxPoint(x - dc.GetTextExtent(t).x / 2, l.frame.bottom + ch.y / 2), dc.GetTextExtent(t));
        // A cursor at the line's end would write its label over the line's length, centred under
        // the same place: the label goes left of it then (no cursor passes the line's end).
        if (box.Intersects(extentLabel))
            box.x = extentLabel.x - ch.x / 2 - box.width;
        dc.DrawText(t, box.GetTopLeft());
        // The label boxes are kept for A at index 0 and B at index 1.
        if (!paper)
            cursorLabels_[which == kCursorB ? 1 : 0] = box;
    };
    vertical(kCursorA, c.a, text(bxid::str::CursorA));
    vertical(kCursorB, c.b, text(bxid::str::CursorB));
    // Outside manual mode (lineMode 1), the C and D levels are recomputed from the samples at
    // every drawing, paper included, and written to the document.
    const bool automatic = d->GetMeasureState()->lineMode != 1;
    if (automatic) {
        AutomaticLevels(d->GetProfileSamples(), WalkCount(l.count, d->GetProfileCount()), d->GetProfileMin(),
                        pitchOr1(d->GetPitch(2)), &c);
        d->SetLineCoord(2, kind, c.c);
        d->SetLineCoord(3, kind, c.d);
    }
    auto horizontal = [&](unsigned which, double level, const std::string& label) {
        pen(which, kCursorCD);
        const int y =
            static_cast<int>(std::lround(m.ToDeviceY(ClampedHeight(level, l.verticalRange, false))));
        dc.DrawLine(l.plot.left, y, l.plot.right, y);
        const wxString t = wxString::FromUTF8(label);
        const wxSize e = dc.GetTextExtent(t);
        // The label sits right of the plot, one label width in, vertically centred on its line.
        dc.DrawText(t, l.plot.right + e.x, y - e.y / 2);
    };
    horizontal(kCursorC, c.c, text(bxid::str::CursorC));
    horizontal(kCursorD, c.d, text(bxid::str::CursorD));
    // A stale mark is cleared here after one panel update, so repeated drawings do not update the
    // panels again.
    if (automatic && !paper && panelsStale_) {
        panelsStale_ = false;
        if (CMainFrame* main = MainOfPane(this))
            main->UpdatePanelsFromDoc(d);
    }
}

void CGraphVw::storeResults(CView3dDoc& d) {
    // Area and angle join lengths along the line with heights: both in the unit of heights.
    const ProfileResults r = ComputeResults(cursors_, heightSum_, d.XyPitchInZUnit());
    const v3d::MeasureState& state = *d.GetMeasureState();
    // The area is always written but counts as a change only when it differs; height, width and
    // angle are written only when they differ.
    bool changed = state.measured[2] != r.area;
    d.SetMeasuredValue(2, r.area);
    const double values[4] = {r.height, r.width, r.area, r.angle};
    // The document's measured indexes are 0 height, 1 width, 2 area and 3 angle.
    for (int i : {0, 1, 3})
        if (state.measured[i] != values[i]) {
            d.SetMeasuredValue(i, values[i]);
            changed = true;
        }
    if (changed || panelsStale_) {
        panelsStale_ = false;
        if (CMainFrame* main = MainOfPane(this))
            main->UpdatePanelsFromDoc(&d);
    }
}

bool CGraphVw::DrawAreaPerimeterGraph(wxDC& dc, const RECT& area, int fontPixels) {
    CView3dDoc* d = doc();
    const bool paper = fontPixels > 0;
    if (!paper)
        areaLayout_ = AreaLayout{};
    // Without a height display only the background is drawn.
    if (!d || !d->heightDisplay)
        return false;
    CrispLines(dc);
    dc.SetFont(PaneFont(fontPixels));
    const wxSize ch = dc.GetTextExtent("0");
    const AreaLayout l = LayoutAreaGraph(area, ch.x, ch.y);
    if (!paper)
        areaLayout_ = l;
    if (!l.drawable)
        return false;
    dc.SetPen(wxPen(ToColour(kGridColour), PaperLinePixels(fontPixels)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const RECT& s : {l.left, l.right})
        dc.DrawRectangle(s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1);
    for (int i = 0; i < 9; ++i)
        dc.DrawLine(l.frame.left, l.frame.top + i * l.stepY, l.frame.right, l.frame.top + i * l.stepY);
    // Eleven ticks, 0 to 10, so both ends of the frame are marked, where the profile graph draws
    // ten.
    for (int i = 0; i <= 10; ++i)
        dc.DrawLine(l.frame.left + i * l.stepX, l.frame.bottom, l.frame.left + i * l.stepX,
                    l.frame.bottom + l.stepY / 4);

    const double zScale = pitchOr1(d->GetPitch(2));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    const wxString height = firstCharacter(bxid::str::HeightLabel);
    const wxSize he = dc.GetTextExtent(height);
    // The height letter is centred on the frame's left edge, one line up on paper and two on
    // screen.
    dc.DrawText(height, l.frame.left - he.x / 2, l.frame.top - (paper ? 1 : 2) * ch.y);
    std::string unit;
    d->GetUnitText(2, &unit);
    // The span shown is the base offset plus the level range times z, e.g. levels 10 to 210 at 0.5
    // with offset 0 give 100.
    dc.DrawText(
        formatted(bxid::str::ValueWithUnit, d->BaseOffset() + (d->maxLevel - d->minLevel) * zScale, unit),
        l.frame.left + (paper ? he.x : 0), l.frame.top - ch.y);
    wxFont bold = PaneFont(fontPixels, true);
    dc.SetFont(bold);
    // Every id from AreaLabel to PerimeterLabel is drawn; AreaLabel titles the left box and any
    // other id the right box.
    for (UINT id = bxid::str::AreaLabel; id <= bxid::str::PerimeterLabel; ++id) {
        const RECT& s = id == bxid::str::AreaLabel ? l.left : l.right;
        const wxString title = wxString::FromUTF8(text(id));
        const wxSize e = dc.GetTextExtent(title);
        dc.DrawText(title, (s.left + s.right - e.x) / 2, l.frame.top - 2 * ch.y);
    }
    dc.SetFont(PaneFont(fontPixels));

    const v3d::AreaData& a = d->GetAreaData();
    const double perRow = LevelsPerRow(l.left, d->minLevel, d->maxLevel);
    const double slice = d->GetViewState()->sliceLevel / zScale;
    // The slice level is turned back into levels and then into rows, e.g. 50 at z 0.5 gives 100
    // levels, and at 2 levels per row row 50; with no levels per row the row is -1.
    const int sliceRow = perRow > 0.0 ? static_cast<int>(std::lround(slice / perRow)) : -1;
    // The x of the first curve point at or above the slice row, or the box's left edge when none
    // reaches it.
    auto curveXAt = [&](const std::vector<POINT>& points, const RECT& s) {
        const LONG y = s.bottom - sliceRow;
        for (const POINT& p : points)
            if (p.y <= y)
                return static_cast<int>(p.x);
        return static_cast<int>(s.left);
    };
    // The area curve is drawn only when area data exist, the perimeter curve only when its maximum
    // is positive.
    if (d->areaData) {
        const auto curve = AreaCurvePoints(l.left, a.histogram, a.histogramSum, d->minLevel, d->maxLevel);
        dc.SetPen(wxPen(ToColour(kProfileColour), PaperLinePixels(fontPixels)));
        polyline(dc, curve);
        dc.SetPen(wxPen(ToColour(kCursorCD), PaperLinePixels(fontPixels)));
        polyline(dc, SliceIndicator(l.left, slice, perRow, curveXAt(curve, l.left)));
    }
    if (a.curveMax > 0.0) {
        const auto curve = PerimeterCurvePoints(l.right, a.curve, v3d::kCurvePoints, a.curveMax);
        dc.SetPen(wxPen(ToColour(kCursorAB), PaperLinePixels(fontPixels)));
        polyline(dc, curve);
        dc.SetPen(wxPen(ToColour(kCursorCD), PaperLinePixels(fontPixels)));
        polyline(dc, SliceIndicator(l.right, slice, perRow, curveXAt(curve, l.right)));
    }
    return true;
}

void CGraphVw::onMouse(wxMouseEvent& ev) {
    if (ev.LeftDown())
        OnLButtonDown(ev.GetX(), ev.GetY());
    else if (ev.LeftUp())
        OnLButtonUp(ev.GetX(), ev.GetY());
    else if (ev.Moving() || ev.Dragging())
        OnMouseMove(ev.GetX(), ev.GetY(), ev.LeftIsDown());
    // The event is skipped so the default handling still sees every mouse event.
    ev.Skip();
}

void CGraphVw::OnLButtonDown(int x, int y) {
    CView3dDoc* d = doc();
    // Only the profile graph with a document reacts to presses.
    if (GraphKind != 1 || !d)
        return;
    if (!HasCapture())
        CaptureMouse();
    // The press counts as a miss until a cursor is hit; a miss still holds the capture until the
    // release.
    dragState_ = kPressedNoHit;
    moveCounter_ = 0;
    const PlotMapping m = layout_.Mapping();
    pressX_ = m.ToLogicalX(x) - layout_.first;
    pressY_ = m.ToLogicalY(y);
    const bool manual = d->GetMeasureState()->lineMode == 1;
    // The hit test gets the line mode, so which cursors can be picked depends on manual mode.
    const unsigned hit = HitCursors(layout_, cursors_, x, y, manual);
    if (hit) {
        dragState_ = hit;
        SetCursor(ui::LoadCursorResource(bxid::cursor::DragCursor));
    }
}

void CGraphVw::OnMouseMove(int x, int y, bool leftDown) {
    CView3dDoc* d = doc();
    if (GraphKind != 1 || !d)
        return;
    const bool manual = d->GetMeasureState()->lineMode == 1;
    // Moving drags only while the left button is down and a cursor is held.
    if (leftDown && dragState_ != 0 && dragState_ != kPressedNoHit) {
        const PlotMapping m = layout_.Mapping();
        // When DragCursors reports no change, nothing is redrawn.
        if (!DragCursors(dragState_, m.ToLogicalX(x) - layout_.first, m.ToLogicalY(y), layout_.count,
                         layout_.verticalRange, manual, &cursors_))
            return;
        // Every second move is drawn: the layer is redrawn at half the event rate.
        moveCounter_ = (moveCounter_ + 1) % 2;
        if (moveCounter_ == 1)
            Refresh(false);
        return;
    }
    // Without a drag, the pointer shape only shows whether a cursor is under it.
    const bool over = HitCursors(layout_, cursors_, x, y, manual) != 0;
    SetCursor(over ? ui::LoadCursorResource(bxid::cursor::DragCursor) : wxCursor(wxCURSOR_ARROW));
}

void CGraphVw::OnLButtonUp(int, int) {
    if (HasCapture())
        ReleaseMouse();
    CView3dDoc* d = doc();
    const unsigned state = dragState_;
    // The state is cleared before any early return, so the next paint is a full one.
    dragState_ = 0;
    moveCounter_ = 0;
    // A click that held no cursor writes nothing.
    if (!d || state == 0 || state == kPressedNoHit)
        return;
    const v3d::LineKind kind = d->LineKind();
    d->SetLineCoord(0, kind, cursors_.a);
    d->SetLineCoord(1, kind, cursors_.b);
    d->SetLineCoord(2, kind, cursors_.c);
    d->SetLineCoord(3, kind, cursors_.d);
    // A free line has its positions reset in the document after the coordinates are stored.
    if (kind == v3d::kLineFree)
        d->ResetLinePositions(v3d::kLineFree);
    // The analysis pane is repainted because it shows the line the cursors belong to.
    if (CView3dFrm* frame = FrameOfPane(this))
        if (wxWindow* analysis = frame->GetPaneWindow(kPaneAnalysis))
            analysis->Refresh(false);
    // With dragState_ cleared, this repaint rebuilds the picture and stores the final results.
    Refresh(true);
}

} // namespace brx
