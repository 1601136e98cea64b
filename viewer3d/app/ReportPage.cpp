#include "viewer3d/app/ReportPage.h"
#include "ids/BrelvoxaIds.h"

#include "imaging/bitmaps/MemoryRoom.h"
#include "imaging/gui/WxDibDrawTarget.h"
#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/measure/gui/AnalysisVw.h"
#include "viewer3d/measure/gui/GraphVw.h"
#include "viewer3d/measure/gui/ImageVw.h"
#include "viewer3d/measure/gui/MeasurePanes.h"
#include "viewer3d/app/View3dDoc.h"
#include "viewer3d/app/View3dFrm.h"
#include "viewer3d/core/bitmaps/Dib.h"
#include "viewer3d/measure/core/MeasuredText.h"
#include "viewer3d/render/View3dView.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

namespace brx {

namespace {

using v3d::image::CalcFitRect;

std::string text(UINT id) {
    return ui::Resources().LoadString(id);
}

template <class... Args> wxString format(UINT id, Args... args) {
    char b[512];
    std::snprintf(b, sizeof b, text(id).c_str(), args...);
    return wxString::FromUTF8(b);
}

bool sizeOf(HDIB dib, int* w, int* h) {
    GlobalLockGuard lock(dib);
    if (!lock)
        return false;
    *w = v3d::DibGetWidth(lock.get());
    *h = std::abs(static_cast<int>(v3d::DibGetHeight(lock.get())));
    return *w > 0 && *h > 0;
}

// Room for a cell's picture with the working memory of its making and drawing (bytes a pixel of
// the cell), the stacks of the threads the toolkit starts for its text kept beside it: the
// toolkit ends the program when it cannot start one, so a page near the memory limit leaves a
// picture out rather than take that room.
bool roomForCell(ReportPage& page, const RECT& cell, uint64_t bytesPerPixel) {
    const uint64_t pixels = uint64_t(std::max<LONG>(0, cell.right - cell.left)) *
                            uint64_t(std::max<LONG>(0, cell.bottom - cell.top));
    if (HasRoomFor(pixels * bytesPerPixel, v3d::kThreadsAfterOpen * v3d::View3dData::ThreadStackBytes()))
        return true;
    page.memoryShort = true;
    return false;
}

// A picture's bytes a pixel while it is drawn fitted: its part, the part stretched, the bitmap.
constexpr uint64_t kDrawBytes = 10;

// A picture fitted into a cell; the rectangle it took (empty when none). A picture whose room
// the drawing refused marks the page short of memory.
RECT drawFitted(wxDC& dc, ReportPage& page, HDIB picture, const RECT& cell, int* width = nullptr,
                int* height = nullptr) {
    int w = 0, h = 0;
    RECT fit{};
    if (!sizeOf(picture, &w, &h) || !CalcFitRect(w, h, cell.right - cell.left, cell.bottom - cell.top, &fit))
        return RECT{};
    fit = RECT{fit.left + cell.left, fit.top + cell.top, fit.right + cell.left, fit.bottom + cell.top};
    if (!roomForCell(page, fit, kDrawBytes))
        return RECT{};
    CWxDibDrawTarget target(dc);
    const RECT src{0, 0, w, h};
    if (!v3d::DibDraw(&target, &fit, picture, &src, nullptr)) {
        page.memoryShort = true;
        return RECT{};
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return fit;
}

// The rectangle of a pane's aspect fitted into a cell.
RECT fitPane(const wxWindow* pane, const RECT& cell) {
    const wxSize s = pane ? pane->GetClientSize() : wxSize(0, 0);
    RECT fit{};
    if (!CalcFitRect(s.x, s.y, cell.right - cell.left, cell.bottom - cell.top, &fit))
        return RECT{};
    return RECT{fit.left + cell.left, fit.top + cell.top, fit.right + cell.left, fit.bottom + cell.top};
}

bool isEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The region of an image pane scaled into the picture's rectangle on the page.
void drawRegion(wxDC& dc, CImageVw* pane, const RECT& fit, int width, int height) {
    if (!pane || isEmpty(pane->roiRect) || isEmpty(fit) || width <= 0 || height <= 0)
        return;
    const auto map = v3d::image::SetImageMapping(fit, width, height);
    const POINT a = map.ToClient(pane->roiRect.left, pane->roiRect.top);
    const POINT b = map.ToClient(pane->roiRect.right, pane->roiRect.bottom);
    pane->DrawRoiShape(dc, RECT{a.x, a.y, b.x, b.y}, true, pane->roiPending != 0);
}

// The slice picture (white at and above the slice level) shown red; false when it was not.
bool drawRed(wxDC& dc, ReportPage& page, HDIB slice, const RECT& cell) {
    int w = 0, h = 0;
    RECT fit{};
    if (!sizeOf(slice, &w, &h) || !CalcFitRect(w, h, cell.right - cell.left, cell.bottom - cell.top, &fit))
        return false;
    wxImage image;
    if (!CWxDibDrawTarget::RoomForPicture(w, h) ||
        !CWxDibDrawTarget::RoomForPicture(fit.right - fit.left, fit.bottom - fit.top) ||
        !image.Create(w, h, false)) {
        page.memoryShort = true;
        return false;
    }
    {
        GlobalLockGuard lock(slice);
        std::vector<int> row(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            v3d::DibReadRow(row.data(), lock.get(), 0, y, w);
            for (int x = 0; x < w; ++x)
                image.SetRGB(x, y, row[x] ? 255 : 0, 0, 0);
        }
    }
    image.Rescale(fit.right - fit.left, fit.bottom - fit.top, wxIMAGE_QUALITY_NEAREST);
    const wxBitmap red(image);
    if (!image.IsOk() || !red.IsOk()) {
        page.memoryShort = true;
        return false;
    }
    dc.DrawBitmap(red, fit.left + cell.left, fit.top + cell.top);
    return true;
}

// The area and perimeter graph as its pane draws it, with the two values below it.
void drawAreaGraphCell(wxDC& dc, ReportPage& page, CView3dFrm* frame, CView3dDoc* doc, int fontPixels) {
    const auto& m = page.metrics;
    if (auto* graph = dynamic_cast<CGraphVw*>(frame->GetPaneWindow(kPaneAreaGraph))) {
        const RECT fitted = fitPane(graph, page.cells.cell[4]);
        if (!isEmpty(fitted)) {
            page.drawn[4] = graph->DrawAreaPerimeterGraph(dc, fitted, fontPixels);
            dc.SetFont(PaneFont(fontPixels));
            dc.SetTextForeground(*wxBLACK);
            const wxString area = format(bxid::str::AreaCaption, doc->GetViewState()->sliceArea);
            const wxString perimeter =
                format(bxid::str::PerimeterCaption, doc->GetViewState()->slicePerimeter);
            const int width = fitted.right - fitted.left, y = fitted.bottom + m.charHeight / 2;
            const wxSize ea = dc.GetTextExtent(area), ep = dc.GetTextExtent(perimeter);
            const int xa = fitted.left + width / 4 - ea.x / 2,
                      xp = fitted.left + 3 * width / 4 - ep.x / 2;
            if (xa + ea.x >= xp) {
                const wxString both = area + " " + perimeter;
                dc.DrawText(both, fitted.left + (width - dc.GetTextExtent(both).x) / 2, y);
            } else {
                dc.DrawText(area, xa, y);
                dc.DrawText(perimeter, xp, y);
            }
        }
    }
}

// The measured results, one line each.
void drawResultsCell(wxDC& dc, ReportPage& page, CView3dDoc* doc, int fontPixels) {
    const auto& m = page.metrics;
    const RECT& cell = page.cells.cell[3];
    dc.SetFont(PaneFont(fontPixels));
    dc.SetTextForeground(*wxBLACK);
    std::string z, xy, area;
    doc->GetUnitText(2, &z);
    doc->GetUnitText(0, &xy);
    area = z;
    doc->GetUnitLabel(&area, 2);
    const v3d::MeasureState& ms = *doc->GetMeasureState();
    const double values[7] = {ms.measured[0],    ms.xPitch * ms.measured[1], ms.measured[2],   ms.measured[3],
                              doc->Roughness(1), doc->Roughness(0),          doc->Roughness(2)};
    const std::string units[7] = {z, xy, area, "", z, z, z};
    int y = cell.top + (cell.bottom - cell.top - 7 * m.charHeight) / 2;
    constexpr UINT first = bxid::str::MeasuredHeight;
    for (UINT id = first; id <= bxid::str::MeasuredRzjis; ++id, y += 2 * m.charHeight)
        dc.DrawText(
            wxString::FromUTF8(v3d::FillMeasuredFormat(text(id), values[id - first], units[id - first])),
            cell.left, y);
    page.drawn[3] = true;
}

} // namespace

ReportPage PrintReportPage(CView3dFrm* frame, wxDC& dc, int pageWidth, int pageHeight, int dpiX, int dpiY) {
    ReportPage page;
    CView3dDoc* doc = frame ? frame->Doc() : nullptr;
    const int fontPixels = v3d::image::PageFontPixels(dpiY);
    dc.SetFont(PaneFont(fontPixels));
    const wxSize ch = dc.GetTextExtent("0");
    page.metrics = v3d::image::MakePageMetrics(pageWidth, pageHeight, dpiX, dpiY, ch.x, ch.y);
    const auto& m = page.metrics;
    if (!doc)
        return page;
    const v3d::ScreenMode mode = doc->ScreenMode();
    page.cells = v3d::image::ReportLayout(m, mode);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    const std::string name = doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
    const std::string extra = mode == v3d::kScreen3d ? doc->GetViewState()->CommentUtf8() : std::string();
    dc.DrawText(format(bxid::str::DataNameCaption, name.c_str(), extra.c_str()), m.textLeft, m.topMargin);
    auto caption = [&](const wxString& t, const RECT& cell) {
        dc.SetFont(PaneFont(fontPixels));
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(t, cell.left, cell.top - m.charHeight);
    };
    HDIB colour = doc->textureDisplay ? doc->textureDisplay : doc->TexturePlane();
    // Each cell by itself: one whose working memory is refused on the way is left as far as it
    // was drawn, and the next is drawn.
    auto inCell = [&page](const std::function<void()>& draw) {
        try {
            draw();
        } catch (const std::bad_alloc&) {
            page.memoryShort = true;
        }
    };

    // The texture in the first cell, with the region of the pane that shows it.
    auto textureCell = [&](int pane) {
        inCell([&] {
            int w = 0, h = 0;
            RECT fit = drawFitted(dc, page, colour, page.cells.cell[0], &w, &h);
            page.drawn[0] = !isEmpty(fit);
            drawRegion(dc, dynamic_cast<CImageVw*>(frame->GetPaneWindow(pane)), fit, w, h);
        });
    };

    if (mode == v3d::kScreen3d) {
        textureCell(kPaneImage);

        // The contour and slice pictures are made for their cells (one refused is told with the
        // page's memory message, after the page) and freed after them; the panes make theirs
        // again at their next paint.
        inCell([&] {
            doc->contourStale = 1;
            bool refused = false;
            // Its fitted heights, the picture and its grid of levels: 8 bytes a pixel.
            if (roomForCell(page, page.cells.cell[1], 8 + kDrawBytes) &&
                doc->MakeContourImage(&page.cells.cell[1], &refused))
                page.drawn[1] = !isEmpty(drawFitted(dc, page, doc->contourOverlay, page.cells.cell[1]));
            page.memoryShort = page.memoryShort || refused;
            caption(format(bxid::str::ContourCountCaption, static_cast<int>(doc->GetViewState()->contourCount)),
                    page.cells.cell[1]);
        });
        inCell([&] {
            doc->binaryStale = 1;
            bool refused = false;
            if (roomForCell(page, page.cells.cell[2], 2 + kDrawBytes) &&
                doc->MakeBinaryImage(&page.cells.cell[2], &refused))
                page.drawn[2] = drawRed(dc, page, doc->binaryOverlay, page.cells.cell[2]);
            page.memoryShort = page.memoryShort || refused;
            caption(format(bxid::str::SliceLevelCaption, doc->GetViewState()->sliceLevel), page.cells.cell[2]);
        });
        doc->FreeOverlayPictures(); // made for the page: the panes make theirs again

        // The 3D scene as the view renders it off screen, with the page's own copy.
        inCell([&] {
            HDIB scene = doc->renderCache;
            bool ownScene = false;
            if (!scene && frame->View3d()) {
                scene = frame->View3d()->RenderToDib();
                ownScene = scene != nullptr;
            }
            page.drawn[3] = !isEmpty(drawFitted(dc, page, scene, page.cells.cell[3]));
            if (ownScene)
                GlobalFree(scene);
        });

        inCell([&] { drawAreaGraphCell(dc, page, frame, doc, fontPixels); });
        return page;
    }

    textureCell(kPaneMeasureImage);

    inCell([&] {
        HDIB measure = doc->regionCut[1]
                           ? (doc->regionCutDisplay[1] ? doc->regionCutDisplay[1] : doc->regionCut[1])
                           : colour;
        int w = 0, h = 0;
        const RECT fit = drawFitted(dc, page, measure, page.cells.cell[1], &w, &h);
        if (auto* analysis = dynamic_cast<CAnalysisVw*>(frame->GetPaneWindow(kPaneAnalysis));
            analysis && !isEmpty(fit)) {
            analysis->DrawMeasureOverlay(dc, fit, w, h, fontPixels);
            page.drawn[1] = true;
        }
        const v3d::LineKind kind = doc->LineKind();
        if (kind == v3d::kLineHorizontal || kind == v3d::kLineVertical)
            caption(format(kind == v3d::kLineHorizontal ? bxid::str::YLineCaption : bxid::str::XLineCaption,
                           doc->GetMeasureState()->linePosition[kind]),
                    page.cells.cell[1]);
    });

    inCell([&] {
        if (auto* graph = dynamic_cast<CGraphVw*>(frame->GetPaneWindow(kPaneProfileGraph))) {
            const RECT fitted = fitPane(graph, page.cells.cell[2]);
            if (!isEmpty(fitted))
                page.drawn[2] = graph->DrawProfileGraph(dc, fitted, fontPixels);
        }
    });

    inCell([&] { drawResultsCell(dc, page, doc, fontPixels); });
    return page;
}

} // namespace brx
