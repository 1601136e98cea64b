/*
 * Draws one of the document's pictures (texture, measured cut, contour overlay or red height
 * slice) fitted into a canvas pane, copies the drawn part to the clipboard, and prints or previews
 * it as a single page. The print commands find the nearest ancestor window that is a
 * PrintPageSource. RunPrint then hands the request to an installed PrintService or runs a
 * wxPrinter or wxPrintPreview over a PanePrintout, whose one page calls PrintPage. PrintPage
 * either tiles the source's screenshot over the page or asks the source for a report, and memory
 * failures are reported through PictureRoomNotice. The print settings and the optional service are
 * process-wide; imageRect, set by OnDraw, drives copying and overlay rebuilds.
 */
#include "viewer3d/measure/gui/BaseImgView.h"

#include "ids/BrelvoxaIds.h"
#include "ui/Clipboard.h"
#include "ui/DialogPlacement.h"
#include "imaging/gui/WxDibDrawTarget.h"
#include "platform/MessageSink.h"
#include "ui/Document.h"
#include "ui/ResourceWidgets.h"
#include "ui/ViewFrame.h"
#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/core/bitmaps/Dib.h"
#include "viewer3d/render/View3dView.h"
#include "viewer3d/measure/core/ImageGeometry.h"
#include "viewer3d/measure/core/PrintTiles.h"
#include "viewer3d/measure/core/SoftwareRaster.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace v3d {
namespace {

// A negative DIB height marks a top-down bitmap, so the absolute value is the row count either
// way.
int heightOf(const void* block) {
    return std::abs(static_cast<int>(DibGetHeight(block)));
}

// An 8-bit overlay picture (white where set) as an RGB buffer, red where set.
wxBitmap redSlice(HDIB picture, int width, int height) {
    // Checked before the picture is locked, so an oversized request is refused without touching
    // the DIB.
    if (!CWxDibDrawTarget::RoomForPicture(width, height))
        return {};
    GlobalLockGuard lock(picture);
    image::RgbBuffer out(width, height, 0);
    if (!lock || width <= 0 || height <= 0)
        return {};
    // The overlay's own size can differ from the requested one; MergeCopyRed maps it into the
    // width by height output.
    const int w = DibGetWidth(lock.get()), h = heightOf(lock.get());
    if (!CWxDibDrawTarget::RoomForPicture(w, h))
        return {};
    image::RgbBuffer source(w, h, 0);
    std::vector<int> row(w);
    for (int y = 0; y < h; ++y) {
        // Any nonzero sample becomes white, which MergeCopyRed then turns into red in the output.
        v3d::DibReadRow(row.data(), lock.get(), 0, y, w);
        for (int x = 0; x < w; ++x)
            source.Set(x, y, row[x] ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    image::MergeCopyRed(out, RECT{0, 0, width, height}, source);
    wxImage img(width, height);
    if (!img.IsOk())
        return {};
    // wxImage keeps packed RGB triples, and out.rgb is copied into them in order.
    std::copy(out.rgb.begin(), out.rgb.end(), img.GetData());
    return wxBitmap(img);
}

// The eight frame patterns follow each other from the first.
constexpr int kPatternFirst = bxid::img::FramePattern1;
constexpr const char* kPageFace = "Noto Sans CJK JP";

// One page, in the printer's device pixels (the preview scales them).
class PanePrintout : public wxPrintout {
public:
    // The source is borrowed, not owned; a null source makes every page fail to print.
    explicit PanePrintout(PrintPageSource* source)
        : wxPrintout(wxString::FromUTF8(ui::Resources().LoadString(bxid::str::AppTitle))), source_(source) {}
    // Always a one-page document: page 1 is the only page, and the first and last.
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = *maxPage = *from = *to = 1;
    }
    // Begin and end are forwarded so the source can prepare and release its page data around the
    // job.
    void OnBeginPrinting() override {
        if (source_)
            source_->BeginPrinting();
    }
    void OnEndPrinting() override {
        if (source_)
            source_->EndPrinting();
    }
    bool OnPrintPage(int) override {
        wxDC* dc = GetDC();
        int w = 0, h = 0, dpiX = 0, dpiY = 0;
        GetPageSizePixels(&w, &h);
        GetPPIPrinter(&dpiX, &dpiY);
        if (!dc || !source_ || w <= 0 || h <= 0 || dpiX <= 0 || dpiY <= 0)
            return false;
        // The page is drawn in the printer's pixels; a preview's DC is smaller and scales them.
        const wxSize target = dc->GetSize();
        // For example, a page of 4960 by 7016 printer pixels shown on a 620 by 877 preview DC gets
        // a user scale of 0.125 on both axes.
        if (target.x > 0 && target.y > 0 && (target.x != w || target.y != h))
            dc->SetUserScale(static_cast<double>(target.x) / w, static_cast<double>(target.y) / h);
        return CBaseImgView::PrintPage(*source_, *dc, w, h, dpiX, dpiY);
    }

private:
    PrintPageSource* source_;
};

// Empty by default; once set, it takes over printing, preview and page setup entirely.
PrintService printService;

// Starts at the pane itself, so a pane that is its own page source is found first.
PrintPageSource* sourceAbove(const wxWindow* pane) {
    for (const wxWindow* w = pane; w; w = w->GetParent())
        if (auto* s = dynamic_cast<const PrintPageSource*>(w))
            return const_cast<PrintPageSource*>(s);
    return nullptr;
}

} // namespace

CBaseImgView::CBaseImgView(wxWindow* parent, wxWindowID id) : ui::CanvasView(parent, id) {
    // A pane is worked with the mouse only and never takes the keyboard focus: a focused window
    // hands its X window to the input method, which (XIM, as Japanese locales choose) makes it a
    // native X child window that the pane's paints no longer reach, so that it kept what a drag
    // or a closed dialog had left on it.
    SetCanFocus(false);
    // Loaded once per pane; a missing bitmap leaves the rest of the brushes empty.
    LoadPatternBrushes();
    OnCommand(bxid::cmd::Copy, [this] { OnCopy(); });
    OnCommand(bxid::cmd::Print, [this] { OnFilePrint(false); });
    // Direct printing goes through the same dialog path as the Print command.
    OnCommand(bxid::cmd::PrintDirect, [this] { OnFilePrint(false); });
    OnCommand(bxid::cmd::PrintPreview, [this] { OnFilePrint(true); });
    OnMessage(ui::WM_CONTEXTMENU, &CBaseImgView::OnContextMenu);
    EndBaseClassEntries(); // a derived pane's own copy and menu come first
}

// All eight brushes are reset first, so a failure at pattern k leaves k filled brushes and returns
// k; for example 3 when the fourth bitmap is missing.
int CBaseImgView::LoadPatternBrushes() {
    for (auto& b : patternBrushes_)
        b = wxBrush();
    for (int k = 0; k < 8; ++k) {
        const wxBitmap bitmap = ui::LoadBitmapResource(kPatternFirst + k);
        if (!bitmap.IsOk())
            return k;
        patternBrushes_[k] = wxBrush(bitmap);
    }
    return 8;
}

LRESULT CBaseImgView::OnContextMenu(WPARAM, LPARAM point) {
    // The packed coordinates are cast to short so positions left of or above the primary screen
    // stay negative; (-1,-1), the keyboard-invoked case, places the menu at the pane's origin.
    const wxPoint screen(static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)));
    ShowContextMenu(screen == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(screen));
    return 0;
}

void CBaseImgView::ShowContextMenu(wxPoint client) {
    // The menu is owned here; PopupMenu is modal, so it outlives the menu's use.
    std::unique_ptr<wxMenu> menu(ui::BuildPopupMenu(bxid::menu::CopyMenu, 0));
    if (!menu)
        return;
    // Owned by the document frame, which routes the item through this pane as its active view.
    ui::ViewFrame* frame = GetParentFrame();
    // The point goes from pane client coordinates through the screen into the frame's, and setting
    // the active view first makes the chosen item reach this pane.
    if (auto* owner = dynamic_cast<wxWindow*>(frame)) {
        frame->SetActiveView(this);
        owner->PopupMenu(menu.get(), owner->ScreenToClient(ClientToScreen(client)));
    } else {
        PopupMenu(menu.get(), client);
    }
}

// The whole client area is rendered, then cropped to imageRect. For example, a 400 by 300 pane
// with imageRect {50,0,350,300} copies a 300 by 300 bitmap starting at x 50. The inner scope
// closes the memory DC before the bitmap is read.
bool CBaseImgView::OnCopy() {
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        DrawTo(dc);
    }
    const RECT r = imageRect;
    // Intersecting with the client area clips an imageRect left over from a larger size.
    const wxRect part = wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top).Intersect(wxRect(size));
    if (part.IsEmpty())
        return false;
    return ui::PutBitmapOnClipboard(bitmap.GetSubBitmap(part));
}

// Fails with no message when no ancestor is a page source.
PrintResult CBaseImgView::OnFilePrint(bool preview) {
    PrintPageSource* source = sourceAbove(this);
    if (!source)
        return PrintResult::Failed;
    wxWindow* parent = wxGetTopLevelParent(this);
    // The source window, found in this same chain, becomes the dialog parent in place of the
    // top-level window.
    for (wxWindow* w = this; w; w = w->GetParent())
        if (dynamic_cast<PrintPageSource*>(w) == source)
            parent = w;
    return RunPrint(parent, source, preview, this);
}

std::string CBaseImgView::PrintHeader() const {
    const ui::Document* doc = GetDocument();
    View3dData* d = data();
    if (!doc)
        return std::string();
    // The full path is preferred; an unsaved document falls back to its title.
    const std::string name = doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
    const std::string extra =
        d && d->ScreenMode() == kScreen3d ? d->GetViewState()->CommentUtf8() : std::string();
    const std::string format = ui::Resources().LoadString(bxid::str::DataNameCaption);
    // The format is given 16 spare bytes. snprintf returns the length it wanted, so the result is
    // clamped to what fit, and an encoding error gives an empty string.
    std::string out(format.size() + name.size() + extra.size() + 16, '\0');
    const int n = std::snprintf(out.data(), out.size(), format.c_str(), name.c_str(), extra.c_str());
    out.resize(n > 0 ? std::min<size_t>(static_cast<size_t>(n), out.size() - 1) : 0);
    return out;
}

image::PrintPageMetrics CBaseImgView::SetupPrintPage(wxDC& dc, int pageWidth, int pageHeight, int dpiX,
                                                     int dpiY, const std::string* header) {
    // The font is sized once for the printer: 9 points on paper whatever its resolution.
    wxFont font(wxFontInfo(9).FaceName(kPageFace));
    // The pixel height comes from the vertical resolution, so the printed size does not depend on
    // the printer's dpi.
    font.SetPixelSize(wxSize(0, image::PageFontPixels(dpiY)));
    dc.SetFont(font);
    // The width and height of a "0" set the page's margins and line spacing in MakePageMetrics.
    const wxSize ch = dc.GetTextExtent("0");
    const image::PrintPageMetrics m = image::MakePageMetrics(pageWidth, pageHeight, dpiX, dpiY, ch.x, ch.y);
    // The metrics are returned whether or not a header is drawn, so callers can lay out pages
    // without one.
    if (header) {
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(wxString::FromUTF8(*header), m.textLeft, m.topMargin);
    }
    return m;
}

void CBaseImgView::PrintFrameScreenshot(wxDC& dc, const image::PrintPageMetrics& m, const wxBitmap& shot) {
    if (!shot.IsOk())
        return;
    // Converted once; each tile below is cut from this single image.
    const wxImage whole = shot.ConvertToImage();
    const RECT dest = image::ScreenshotPlacement(m, whole.GetWidth(), whole.GetHeight());
    for (const image::PrintTile& t : image::ScreenshotTiles(dest, whole.GetWidth(), whole.GetHeight())) {
        const wxRect from(t.source.left, t.source.top, t.source.right - t.source.left,
                          t.source.bottom - t.source.top);
        // Nearest samples, as a colour-on-colour stretch copies them.
        wxImage piece = whole.GetSubImage(from);
        // Each tile is stretched to its own destination size, so a large screenshot is never
        // scaled as one bitmap.
        piece.Rescale(t.dest.right - t.dest.left, t.dest.bottom - t.dest.top, wxIMAGE_QUALITY_NEAREST);
        dc.DrawBitmap(wxBitmap(piece), t.dest.left, t.dest.top);
    }
}

// Always returns true so the print job goes on; whether the page was really made only goes to the
// source's notice.
bool CBaseImgView::PrintPage(PrintPageSource& source, wxDC& dc, int pageWidth, int pageHeight, int dpiX,
                             int dpiY) {
    bool made = true;
    try {
        const wxBitmap* shot = source.PrintScreenshot();
        if (shot && shot->IsOk()) {
            const image::PrintPageMetrics m = SetupPrintPage(dc, pageWidth, pageHeight, dpiX, dpiY, nullptr);
            PrintFrameScreenshot(dc, m, *shot);
        } else {
            // With no usable screenshot the source draws its own report page.
            made = source.PrintReport(dc, pageWidth, pageHeight, dpiX, dpiY);
        }
    } catch (const std::bad_alloc&) {
        // An allocation failure anywhere in drawing is caught here rather than ending the print
        // job.
        made = false; // the page keeps what was drawn before
    }
    source.pageRoom.Note(made);
    return true;
}

// The caller owns the returned printout.
wxPrintout* CBaseImgView::MakePrintout(PrintPageSource* source) {
    return new PanePrintout(source);
}

PrintResult CBaseImgView::RunPrint(wxWindow* parent, PrintPageSource* source, bool preview,
                                   CBaseImgView* pane) {
    if (!source)
        return PrintResult::Failed;
    PrintResult result = PrintResult::Failed;
    // Order: an installed service first, then the native print dialog, then the preview window.
    if (printService) {
        result = printService(parent, source, preview ? PrintRequest::Preview : PrintRequest::Print);
    } else if (!preview) {
        wxPrintDialogData data(PrintSettings());
        wxPrinter printer(&data);
        std::unique_ptr<wxPrintout> printout(MakePrintout(source));
        if (printer.Print(parent, printout.get(), true)) {
            // The settings are kept only after a successful print, so a cancelled dialog leaves
            // them as they were.
            PrintSettings() = printer.GetPrintDialogData().GetPrintData();
            result = PrintResult::Done;
        } else {
            result = wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? PrintResult::Cancelled
                                                                      : PrintResult::Failed;
        }
    } else {
        result = openPreview(parent, source, pane) ? PrintResult::Done : PrintResult::Failed;
    }
    // Only a failure is reported; a cancel is silent.
    if (result == PrintResult::Failed)
        ShowMessage(bxid::str::CannotStartPrinting, MB_OK | MB_ICONEXCLAMATION);
    return result;
}

bool CBaseImgView::openPreview(wxWindow* parent, PrintPageSource* source, CBaseImgView* pane) {
    wxPrintDialogData data(PrintSettings());
    // wxPrintPreview takes both printouts, one to show and one for printing from the preview
    // window.
    auto* view = new wxPrintPreview(MakePrintout(source), MakePrintout(source), &data);
    if (!view->IsOk()) {
        delete view;
        return false;
    }
    // A page's height where the screen has room for it, never past the work area of the
    // program's window: each opening is fitted in anew, the window manager's frame included.
    const wxRect area = ui::WorkAreaOf(parent ? ui::OuterRectOf(*wxGetTopLevelParent(parent)) : wxRect());
    auto* window =
        new wxPreviewFrame(view, parent, wxString::FromUTF8(ui::Resources().LoadString(bxid::str::AppTitle)),
                           wxDefaultPosition, wxSize(std::min(900, area.width), std::min(1000, area.height)));
    ui::KeepInWorkArea(window, parent ? wxGetTopLevelParent(parent) : nullptr);
    if (pane) {
        // The pane is marked as having an open preview while the window lives.
        pane->previewFlag = 1;
        // The flag ends with the preview window, unless the pane went first.
        wxWeakRef<CBaseImgView> weak(pane);
        // The weak reference stops a pane destroyed first from being written to; the object check
        // acts only on the frame's own destruction, and Skip lets other handlers still see it.
        window->Bind(wxEVT_DESTROY, [weak, window](wxWindowDestroyEvent& ev) {
            if (ev.GetEventObject() == window && weak)
                weak->previewFlag = 0;
            ev.Skip();
        });
    }
    window->Initialize();
    window->Show();
    return true;
}

// Returns the previous service so a caller can put it back later.
PrintService SetPrintService(PrintService service) {
    PrintService old = std::move(printService);
    printService = std::move(service);
    return old;
}

// Created on first use and shared by printing, preview and page setup.
wxPrintData& PrintSettings() {
    static wxPrintData settings;
    return settings;
}

// Cancelling the dialog keeps the earlier settings.
PrintResult RunPrintSetup(wxWindow* parent) {
    if (printService)
        return printService(parent, nullptr, PrintRequest::Setup);
    wxPageSetupDialogData data(PrintSettings());
    wxPageSetupDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return PrintResult::Cancelled;
    PrintSettings() = dialog.GetPageSetupDialogData().GetPrintData();
    return PrintResult::Done;
}

// One message per run of failures. For example, the sequence fail, fail, success, fail shows a
// message at the first and the fourth calls only, since a success clears told_.
void PictureRoomNotice::Note(bool made) {
    if (made || told_) {
        told_ = !made;
        return;
    }
    told_ = true;
    // After the paint: a box inside it would paint the window again before this one ended.
    wxTheApp->CallAfter([] { ShowMessage(bxid::str::NotEnoughMemory, MB_OK | MB_ICONEXCLAMATION); });
}

// Null when the document is not a SceneDocument, which makes OnDraw leave only the background.
View3dData* CBaseImgView::data() const {
    auto* doc = dynamic_cast<SceneDocument*>(GetDocument());
    return doc ? &doc->SceneData() : nullptr;
}

// Display variants are preferred over raw pictures; the measure view falls back to the texture
// when there is no second region cut.
HDIB CBaseImgView::pictureOf(View3dData& d, int kind) const {
    switch (kind) {
    case kContentImage:
        return d.textureDisplay ? d.textureDisplay : d.TexturePlane();
    case kContentMeasureImage:
        if (d.regionCut[1])
            return d.regionCutDisplay[1] ? d.regionCutDisplay[1] : d.regionCut[1];
        return pictureOf(d, kContentImage);
    case kContentContour:
    case kContentSlice:
        return d.heightDisplay;
    default:
        return nullptr;
    }
}

// Returns false when a drawing step could not get its memory; an absent overlay still counts as
// drawn.
bool CBaseImgView::drawPicture(wxDC& dc, View3dData& d, HDIB picture, int w, int h, const RECT& fit) {
    bool drawn = true;
    if (contentKind == kContentImage || contentKind == kContentMeasureImage) {
        CWxDibDrawTarget target(dc);
        RECT src{0, 0, w, h};
        drawn = v3d::DibDraw(&target, &fit, picture, &src, nullptr) != 0;
    } else {
        // The document builds the overlay pictures for the fitted rectangle; a pane shows the
        // one it holds, rebuilt when flagged or when the pane changed size by more than a tenth.
        const bool contour = contentKind == kContentContour;
        HDIB overlay = contour ? d.contourOverlay : d.binaryOverlay;
        int& stale = contour ? d.contourStale : d.binaryStale;
        // imageRect still holds the previous fit here, which is what lets a resize be detected; a
        // stale flag stays set until the build runs.
        if (image::OverlayNeedsRebuild(overlay != nullptr, stale != 0, imageRect, fit))
            stale = 1;
        if (stale || !overlay) {
            if (contour)
                d.BuildContourImage(&fit);
            else
                d.BuildBinaryImage(&fit);
            // Read again after the build, because building can replace the document's overlay
            // handle.
            overlay = contour ? d.contourOverlay : d.binaryOverlay;
        }
        if (overlay) {
            const int fw = fit.right - fit.left, fh = fit.bottom - fit.top;
            if (contentKind == kContentSlice) {
                wxBitmap red = redSlice(overlay, fw, fh);
                drawn = red.IsOk();
                if (drawn)
                    dc.DrawBitmap(red, fit.left, fit.top);
            } else {
                CWxDibDrawTarget target(dc);
                GlobalLockGuard lock(overlay);
                // The contour overlay is drawn whole, from its own size, into the fitted
                // rectangle.
                RECT src{0, 0, DibGetWidth(lock.get()), heightOf(lock.get())};
                drawn = v3d::DibDraw(&target, &fit, overlay, &src, nullptr) != 0;
            }
        }
    }
    return drawn;
}

void CBaseImgView::OnDraw(wxDC& dc) {
    const wxSize size = dc.GetSize();
    // clientRect follows the DC's size on every paint.
    clientRect = RECT{0, 0, size.x, size.y};
    dc.SetBackground(wxBrush(
        wxColour(GetRValue(backgroundColour), GetGValue(backgroundColour), GetBValue(backgroundColour))));
    dc.Clear();
    View3dData* d = data();
    // The range check assumes the content kinds lie between kContentImage and
    // kContentMeasureImage.
    if (!d || contentKind < kContentImage || contentKind > kContentMeasureImage)
        return;
    HDIB picture = pictureOf(*d, contentKind);
    int w = 0, h = 0;
    {
        // The picture is locked only to read its size and is released before drawing.
        GlobalLockGuard lock(picture);
        if (!lock)
            return; // a missing image leaves the background
        w = DibGetWidth(lock.get());
        h = heightOf(lock.get());
    }
    RECT fit;
    if (!image::CalcFitRect(w, h, size.x, size.y, &fit))
        return; // an image of no size: background only
    bool drawn = true;
    try {
        drawn = drawPicture(dc, *d, picture, w, h, fit);
    } catch (const std::bad_alloc&) {
        drawn = false; // its working memory refused: the pane keeps its background
    }
    pictureRoom_.Note(drawn);
    // imageRect is updated only after drawing, so drawPicture compares the new fit against the old
    // one.
    if (fit.left != imageRect.left || fit.top != imageRect.top || fit.right != imageRect.right ||
        fit.bottom != imageRect.bottom) {
        imageRect = fit;
        imageWidth = w;
        imageHeight = h;
    }
}

} // namespace v3d
