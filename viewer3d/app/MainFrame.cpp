#include "viewer3d/app/MainFrame.h"

#include "ids/BrelvoxaIds.h"
#include "ui/Clipboard.h"
#include "ui/DialogPlacement.h"
#include "platform/MessageSink.h"
#include "ui/DockingBars.h"
#include "ui/FindableWindowLink.h"
#include "ui/ResourceWidgets.h"
#include "ui/Services.h"
#include "ui/StatusBar.h"
#include "ui/TemplateWindow.h"
#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/app/CalibFrm.h"
#include "viewer3d/app/View3dApp.h"
#include "viewer3d/app/View3dDoc.h"
#include "viewer3d/app/View3dFrm.h"
#include "viewer3d/core/data/ViewerSettings.h"

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdio>

#include <gtk/gtk.h>

namespace brx {

namespace {

namespace panel3d = bxid::View3dPanel;
namespace panelMeasure = bxid::MeasurePanel;

constexpr int kStatusBarId = 59393;

bool parsePlacement(const std::string& text, int v[10]) {
    unsigned a = 0, b = 0;
    if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &a, &b, &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9]) != 10)
        return false;
    v[0] = int(a);
    v[1] = int(b);
    return true;
}

} // namespace

CMainFrame::CMainFrame()
    : ui::RoutedMdiParentFrame(wxString::FromUTF8(ui::Resources().LoadString(bxid::str::AppTitle))) {
    // Placement: stored, else the whole screen in normal state; applied hidden.
    int p[10] = {};
    const bool stored = parsePlacement(v3d::ReadWindowPlacement(), p);
    if (stored) {
        SetSize(wxRect(p[6], p[7], p[8] - p[6], p[9] - p[7]));
        if (p[1] == 3)
            View3dApp::Get().startShowCommand = 3;
    } else {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        SetSize(wxRect(0, 0, screen.width, screen.height));
    }
    normalRect_ = GetRect();
    // Inside the work area of its monitor once the window manager has put its frame around it
    // (the whole screen of a first start would reach past the screen's edges by the frame).
    ui::KeepInWorkArea(this, this);
    measureFlag = v3d::ReadMeasureSwitch() != 0 ? 1 : 0;

    status_ = new ui::StatusBar(this);
    status_->SetId(kStatusBarId); // above wx's range for creation ids
    status_->SetIndicators(
        {ui::ID_SEPARATOR, ui::ID_INDICATOR_CAPS, ui::ID_INDICATOR_NUM, ui::ID_INDICATOR_SCRL});
    SetStatusBar(status_);

    bars_ = std::make_unique<ui::DockingBars>(this);
    bars_->SetCenter(GetClientWindow());
    // Each panel in a bar of its own that scrolls it where the window is lower than the panel.
    auto dock = [this](const char* name, int templateId, ui::ScrollingSideBar*& holder) {
        holder = new ui::ScrollingSideBar(this);
        auto* panel = new ui::TemplatePanel(templateId);
        panel->Create(holder);
        holder->Dock(*bars_, name, panel, ui::DockSide::Left, true, [this] { UpdateMinimumSizeSoon(); });
        return panel;
    };
    panel3d_ = dock("Panel3d", bxid::dlg::View3dPanel, holder3d_);
    panelMeasure_ = dock("PanelMeasure", bxid::dlg::MeasurePanel, holderMeasure_);
    bars_->Update();
    panel3d_->Item<wxSlider>(panel3d::SliceSlider)->SetRange(0, 0);
    panel3d_->Item<wxSlider>(panel3d::SliceSlider)->SetLineSize(100);
    panel3d_->Item<wxSlider>(panel3d::ZScaleSlider)->SetRange(0, 10);
    panelMeasure_->Item<wxSlider>(panelMeasure::GraphScaleSlider)->SetRange(0, 10);
    panel3d_->Item<wxCheckBox>(panel3d::MeasureOnOpen)->SetValue(measureFlag != 0);
    bindPanelHandlers();
    for (ui::TemplatePanel* panel : {panel3d_, panelMeasure_})
        panel->Bind(wxEVT_SHOW, [this, panel](wxShowEvent& ev) {
            if (ev.IsShown())
                showSliderValues(panel);
            ev.Skip();
        });
    notePanelsAtStart();
    SwitchModeMenu(v3d::kScreen3d, 1);

    OnCommand(bxid::cmd::OpenFile, &CMainFrame::OnFileOpen);
    OnCommand(bxid::cmd::CopyMeasuredData, [this] {
        if (CView3dDoc* doc = GetActive3dDoc())
            doc->CopyMeasuredText();
    });
    OnCommand(bxid::cmd::CopyImage, [this] {
        CView3dDoc* doc = GetActive3dDoc();
        copyPane(ImagePaneOf(doc ? doc->ScreenMode() : v3d::kScreen3d));
    });
    static const struct {
        int command;
        PaneRole role;
    } kCopy[] = {{bxid::cmd::CopyContourImage, kPaneContour},
                 {bxid::cmd::CopySliceImage, kPaneSlice},
                 {bxid::cmd::Copy3dImage, kPane3d},
                 {bxid::cmd::CopyAreaGraph, kPaneAreaGraph},
                 {bxid::cmd::CopyMeasureImage, kPaneAnalysis},
                 {bxid::cmd::CopyMeasureGraph, kPaneProfileGraph}};
    for (const auto& c : kCopy) {
        const PaneRole role = c.role;
        OnCommand(c.command, [this, role] { copyPane(role); });
    }
    OnCommand(bxid::cmd::Exit, [this] { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::onClose, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
        noteNormalRect();
        showWaitingTabs();
        // The window manager's frame, once known or changed, is taken off the room the minimum
        // may take.
        if (const wxSize frame = ui::OuterRectOf(*this).GetSize() - GetSize(); frame != frameAround_) {
            frameAround_ = frame;
            UpdateMinimumSizeSoon();
        }
        ev.Skip();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& ev) {
        noteNormalRect();
        ev.Skip();
    });
    keepEmptyClientAreaPlain();
    link_ = std::make_unique<ui::FindableWindowLink>(
        this, kMainWindowClass, [this](const COPYDATASTRUCT& r) { return OnCopyData(r); });
    RefreshTitle();
}

CMainFrame::~CMainFrame() {
    link_.reset();
    if (bars_)
        bars_->Manager().UnInit();
}

void CMainFrame::keepEmptyClientAreaPlain() {
    // The document frames are the pages of a notebook. Once its last page has gone, the notebook
    // keeps its tab strip and draws its empty page area white, unlike at the start: without pages
    // the strip goes, and the client area is the plain background of a start again.
    GtkWidget* client = GetClientWindow() ? GetClientWindow()->GetHandle() : nullptr;
    if (!client || !GTK_IS_NOTEBOOK(client))
        return;
    auto pagesChanged = +[](GtkNotebook* notebook, GtkWidget*, guint, gpointer) {
        gtk_notebook_set_show_tabs(notebook, gtk_notebook_get_n_pages(notebook) > 0);
    };
    g_signal_connect(client, "page-added", G_CALLBACK(pagesChanged), nullptr);
    g_signal_connect(client, "page-removed", G_CALLBACK(pagesChanged), nullptr);
}

void CMainFrame::keepRoomForTabs() {
    // The client area is sized by the frame's layout, not by the toolkit: the tab of a page just
    // added to a client area narrower than the tab strip would be laid out without room (a window
    // shrunk without documents), and the toolkit complains at each layout. The strip waits hidden
    // until the window, made as much wider, gives it its room.
    wxWindow* client = GetClientWindow();
    GtkWidget* notebook = client ? client->GetHandle() : nullptr;
    if (!notebook || !GTK_IS_NOTEBOOK(notebook))
        return;
    int least = 0, natural = 0;
    gtk_widget_get_preferred_width(notebook, &least, &natural);
    const int lacking = least - client->GetSize().x;
    if (lacking <= 0)
        return;
    tabStripWidth_ = least;
    gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
    if (IsMaximized() || IsIconized())
        return;
    SetMinSize(wxSize(std::max(GetMinSize().x, GetSize().x + lacking), GetMinSize().y));
    ui::GrowToMinimum(*this);
}

void CMainFrame::showWaitingTabs() {
    wxWindow* client = GetClientWindow();
    GtkWidget* notebook = client ? client->GetHandle() : nullptr;
    // The width the toolkit laid the client area out in last: the window's own size is the one
    // asked for until the window manager has answered.
    if (tabStripWidth_ <= 0 || !notebook || !GTK_IS_NOTEBOOK(notebook) ||
        std::min(client->GetSize().x, gtk_widget_get_allocated_width(notebook)) < tabStripWidth_)
        return;
    tabStripWidth_ = 0;
    gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)) > 0);
}

bool CMainFrame::IsFindable() const {
    return link_ && link_->IsRegistered();
}

void CMainFrame::RefreshTitle() {
    // The active child's document, of either kind.
    std::string title = ui::Resources().LoadString(bxid::str::AppTitle);
    if (auto* child = dynamic_cast<ui::RoutedMdiChildFrame*>(GetActiveChild()))
        if (const ui::Document* doc = child->GetDocument(); doc && !doc->GetTitle().empty())
            title += " - " + doc->GetTitle();
    if (link_)
        link_->SetTitle(wxString::FromUTF8(title));
    else
        SetTitle(wxString::FromUTF8(title));
}

void CMainFrame::ChildClosed() {
    if (IsBeingDeleted())
        return;
    if (!GetActiveChild()) {
        SwitchModeMenu(v3d::kScreen3d, 0);
        ShowEmptyPanels();
    }
    RefreshTitle();
}

void CMainFrame::UpdateMinimumSize() {
    if (IsBeingDeleted())
        return;
    showWaitingTabs();
    // The shown panel whole (its bar as wide as it is now), with the menu bar, status bar and
    // borders around the client area.
    const bool measure = panelMode_ == v3d::kScreenMeasure;
    wxWindow* panel = measure ? panelMeasure_ : panel3d_;
    wxWindow* holder = measure ? holderMeasure_ : holder3d_;
    wxSize wanted = GetSize() - GetClientSize();
    if (panel && panel->IsShownOnScreen())
        wanted += wxSize(holder->GetSize().x, panel->GetBestSize().y);
    // A child frame counts once the toolkit has laid it out as the client area's page (as wide
    // as the area but for the page's border): what lies around it is not known until then, and
    // its size event asks again.
    auto laidOut = [this](wxWindow* child) {
        GtkWidget* page = child->GetHandle();
        const int area = GetClientWindow()->GetSize().x, width = child->GetSize().x;
        return page && gtk_widget_get_mapped(page) && width <= area && width >= area - 16 &&
               child->GetSize().y <= GetClientSize().y;
    };
    if (CView3dFrm* frame = GetActive3dFrame(); frame && frame->IsShownOnScreen()) {
        if (!laidOut(frame))
            return;
        // The document frame's bars whole: the screen and measuring-line bars side by side across
        // the top, the file bar below them on the right; all else around the frame (the panel,
        // the tabs and the borders of the page) keeps its size.
        wxSize bars(0, 0);
        for (int i = 0; i < 2; ++i)
            if (wxToolBar* bar = frame->Bar(i))
                bars = wxSize(bars.x + bar->GetBestSize().x + 1, std::max(bars.y, bar->GetBestSize().y));
        const wxSize side = frame->Bar(2) ? frame->Bar(2)->GetBestSize() : wxSize(0, 0);
        const wxSize around = GetSize() - frame->GetSize();
        wanted.x = around.x + bars.x + side.x;
        wanted.y = std::max(wanted.y, around.y + bars.y + side.y);
    } else if (auto* calib = dynamic_cast<CCalibFrm*>(GetActiveChild()); calib && calib->IsShownOnScreen()) {
        // The calibration window's bar whole.
        if (!laidOut(calib))
            return;
        wanted = GetSize() - calib->GetSize() + calib->Bar()->GetBestSize();
    }
    // Never more than the work area of the window's monitor, the window manager's frame included:
    // a lower area gives the panel less room, and its bar scrolls to the rest.
    if (ui::SetMinimumWithinWorkArea(*this, wanted, ui::OuterRectOf(*this)) && !IsMaximized() &&
        !IsIconized())
        ui::GrowToMinimum(*this);
}

void CMainFrame::UpdateMinimumSizeSoon() {
    // Once the toolkit has sized what changed (a frame just shown, a bar just widened).
    if (minimumPending_)
        return;
    minimumPending_ = true;
    CallAfter([this] {
        minimumPending_ = false;
        if (GtkWidget* top = GetHandle(); top && IsShown())
            gtk_container_check_resize(GTK_CONTAINER(top));
        UpdateMinimumSize();
    });
}

CView3dFrm* CMainFrame::GetActive3dFrame() const {
    return dynamic_cast<CView3dFrm*>(GetActiveChild());
}

CView3dDoc* CMainFrame::GetActive3dDoc() const {
    CView3dFrm* frame = GetActive3dFrame();
    return frame ? frame->Doc() : nullptr;
}

void CMainFrame::SwitchModeMenu(int mode, int onlyIfChanged) {
    if (CView3dDoc* doc = GetActive3dDoc())
        UpdatePanelsFromDoc(doc);
    const bool screen = mode == v3d::kScreen3d || mode == v3d::kScreenMeasure;
    if (screen)
        LoadMenuResource(mode == v3d::kScreen3d ? bxid::menu::MainMenu : bxid::menu::MeasureMenu);
    if (screen && onlyIfChanged && panelMode_ == mode) {
        UpdateMinimumSizeSoon(); // a document frame just activated brings its bars
        return;
    }
    bars_->ShowBar("Panel3d", mode == v3d::kScreen3d);
    bars_->ShowBar("PanelMeasure", mode == v3d::kScreenMeasure);
    panelMode_ = screen ? mode : kNoPanel;
    // A shown window lays the panels out once the toolkit has sized what changed with them (a
    // child frame just added, a page just switched): the layout repaints at once, and a repaint
    // before that sizing draws windows that have no size yet. The minimum follows the layout:
    // before it, the panel of the screen left still holds its place.
    if (!IsShown()) {
        bars_->Update();
        UpdateMinimumSizeSoon();
        return;
    }
    if (barsPending_)
        return;
    barsPending_ = true;
    CallAfter([this] {
        barsPending_ = false;
        bars_->UpdateSized();
        UpdateMinimumSize();
    });
}

std::vector<ui::RoutedMdiChildFrame*> CMainFrame::ChildFrames() const {
    // Child frames hang below the frame or below its client window, depending on the port.
    std::vector<ui::RoutedMdiChildFrame*> frames;
    auto collect = [&frames](const wxWindowList& children) {
        for (wxWindow* child : children)
            if (auto* f = dynamic_cast<ui::RoutedMdiChildFrame*>(child); f && !f->IsBeingDeleted())
                frames.push_back(f);
    };
    collect(GetChildren());
    if (GetClientWindow())
        collect(GetClientWindow()->GetChildren());
    return frames;
}

std::vector<CView3dFrm*> CMainFrame::DocFrames() const {
    std::vector<CView3dFrm*> frames;
    for (ui::RoutedMdiChildFrame* child : ChildFrames())
        if (auto* f = dynamic_cast<CView3dFrm*>(child))
            frames.push_back(f);
    return frames;
}

int CMainFrame::EnableDocFrames(bool enable) {
    for (CView3dFrm* frame : DocFrames())
        frame->Enable(enable);
    return 1;
}

CView3dFrm* CMainFrame::NewDocumentFrame(const std::string& title) {
    auto doc = std::make_unique<CView3dDoc>();
    doc->SetTitle(title);
    auto* frame = new CView3dFrm(this, std::move(doc), title);
    // Its bars' room is known once the frame has its size.
    frame->Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
        ev.Skip();
        UpdateMinimumSizeSoon();
    });
    frame->Show();
    keepRoomForTabs();
    frame->Activate();
    return frame;
}

std::string CMainFrame::NewCalibrationTitle() {
    return "CalibrationSetting" + std::to_string(++untitledCalibrations_);
}

LRESULT CMainFrame::OnCopyData(const COPYDATASTRUCT& record) {
    // The record's tag is not looked at: its size and contents decide. A data set that does not
    // fit in memory gets no window: its views would take memory before it is refused. The sender
    // waits for the answer: a refusal is answered at once, and its message shown after.
    int w = 0, h = 0;
    if (v3d::CheckHeightRecord(record.lpData, record.cbData, &w, &h) &&
        !v3d::View3dData::RoomForDocument(w, h)) {
        refuseReceivedSoon(bxid::str::NotEnoughMemory);
        return 0;
    }
    CView3dFrm* frame = NewDocumentFrame("View3D" + std::to_string(++untitled_));
    CView3dDoc* doc = frame ? frame->Doc() : nullptr;
    if (!doc)
        return 0;
    UINT refusal = 0;
    if (doc->LoadVv3dRecord(record.lpData, record.cbData, &refusal))
        UpdatePanelsFromDoc(doc);
    if (refusal == bxid::str::NotEnoughMemory)
        frame->Destroy(); // what it took is given back; an unreadable record leaves its frame
    else
        RefreshTitle();
    if (refusal)
        refuseReceivedSoon(refusal);
    return 0;
}

void CMainFrame::refuseReceivedSoon(UINT message) {
    // The sender's window is in front: the viewer comes up with its box over it.
    CallAfter([this, message] {
        if (IsIconized())
            Iconize(false);
        Raise();
        ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
    });
}

void CMainFrame::OnFileOpen() {
    if (GetActiveChild() && !GetActive3dFrame())
        return; // a calibration window is active
    const auto& r = ui::Resources();
    std::string filter;
    for (UINT id = bxid::str::ImageFiles; id <= bxid::str::TdvPattern; ++id)
        filter += r.LoadString(id) + "|";
    filter += r.LoadString(bxid::str::AllFiles) + "|" + r.LoadString(bxid::str::AllPattern);
    ui::FileDialogRequest request;
    request.open = true;
    request.filter = filter;
    const ui::FileDialogResult chosen = ui::RunFileDialog(this, request);
    if (!chosen.paths.empty())
        View3dApp::Get().OpenDocumentFile(chosen.paths.front());
}

void CMainFrame::copyPane(PaneRole role) {
    CView3dFrm* frame = GetActive3dFrame();
    if (!frame || !frame->Doc())
        return;
    wxImage image;
    if (!frame->RenderPaneToImage(role, &image))
        return;
    ui::PutBitmapOnClipboard(wxBitmap(image));
}

void CMainFrame::noteNormalRect() {
    if (!IsMaximized() && !IsIconized() && !IsFullScreen())
        normalRect_ = GetRect();
}

void CMainFrame::onClose(wxCloseEvent& ev) {
    // A maximised window keeps the rectangle it is restored to.
    const bool maximised = IsMaximized();
    const wxRect rect = maximised || IsIconized() ? normalRect_ : GetRect();
    char text[128];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", maximised ? 2u : 0u,
                  maximised ? 3u : 1u, -1, -1, -1, -1, rect.x, rect.y, rect.x + rect.width,
                  rect.y + rect.height);
    v3d::WriteWindowPlacement(text);
    if (CView3dFrm* frame = GetActive3dFrame())
        frame->WritePaneSizes();
    v3d::WriteMeasureSwitch(measureFlag);
    ev.Skip();
}

} // namespace brx
