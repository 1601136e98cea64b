/*
 * Runs the live half of the continuous composition mode. Each GrabAndCompose step grabs one camera
 * frame into the document. While composing, it hands each delivered frame to the image view's
 * composer, and it shows the frame fitted into the live picture under the scale overlay. A failed
 * grab shows a copy of the last good frame, which is never composed. While this view is the active
 * one, it also polls the lens port once a second for the main frame. Host, ImageView and
 * GetDocument look their partners up on every call, and each step returns early when the host,
 * document or parameter record is missing.
 */
#include "shell/vossa/VossaLiveView.h"

#include "devices/camera/gui/XYCalibSetDlg.h"
#include "devices/serial/ControllerSettings.h"
#include "imaging/bitmaps/Dib.h"
#include "imaging/bitmaps/DibConvert.h"
#include "platform/MessageSink.h"
#include "shell/capture/CameraSource.h"
#include "shell/capture/LiveCalibLine.h"
#include "shell/capture/MultiView.h"
#include "shell/settings/ScaleSettingsCommand.h"
#include "shell/app/OrsandelDoc.h"
#include "shell/controls/ScaleStatic.h"
#include "shell/frame/TopMenuDialog.h"
#include "shell/vossa/VossaDialog.h"
#include "shell/vossa/VossaHost.h"
#include "shell/vossa/VossaImageView.h"
#include "shell/core/layout/ViewGeometry.h"
#include "shell/core/layout/VossaGeometry.h"
#include "ids/VantorelIds.h"

#include <wx/dc.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The one module whose second extension field asks for still grabs in the live picture.
bool IsStillGrabModule(const std::string& name, const CamParamRecord& r) {
    return name == "DP70" && r.GetInt(VT_CAMPARAM_EXT2) == 1;
}
} // namespace

CVossaLiveView::CVossaLiveView() : ui::FormView(vtid::dlg::VossaLive), m_timers(this) {
    ReplaceControl(vtid::VossaLive::LivePicture,
                   [this](wxWindow* parent, const ui::ControlTemplate& c, const wxRect& r) {
                       m_pLive = new CSampleStatic(parent, c.id, r, wxString::FromUTF8("ライブ画像"));
                       return static_cast<wxWindow*>(m_pLive);
                   });
    ReplaceControl(vtid::VossaLive::ScaleOverlay,
                   [this](wxWindow* parent, const ui::ControlTemplate& c, const wxRect&) {
                       m_pScale = new CScaleStatic(parent, c.id);
                       return static_cast<wxWindow*>(m_pScale);
                   });
    OnUpdateUI(vtid::cmd::InitialMenu, [this](ui::CmdUI& c) {
        VossaHost* host = Host();
        // The initial menu is disabled while the panel's end button is enabled or while the host
        // names a stage busy owner.
        const bool composing = host && host->VossaPanel() && host->VossaPanel()->IsEndEnabled();
        c.Enable(!composing && !(host && host->StageBusyOwner()));
    });
    RegisterLiveScaleCommands(*this, {[this] { return GetDocument(); }, [this] { return Host(); },
                                      [this] { return static_cast<wxWindow*>(m_pLive); }});
    // The result scale settings stay enabled in every state of this view.
    OnUpdateUI(vtid::cmd::ResultScaleSettings, [](ui::CmdUI& c) { c.Enable(true); });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
        if (id == kVossaLensTimer)
            OnLensTimer();
        return LRESULT(0);
    });
}

CVossaLiveView::~CVossaLiveView() {
    // The timer stops before the port closes; the last good frame is the one DIB freed here.
    m_timers.KillTimer(kVossaLensTimer);
    m_lensPort.Close();
    if (m_hLastGood)
        GlobalFree(m_hLastGood);
}

bool CVossaLiveView::Create(wxWindow* parent) {
    if (VossaHost* host = dynamic_cast<VossaHost*>(wxGetTopLevelParent(parent)))
        m_pParams = host->JoinVossaView(this);
    if (!ui::FormView::Create(parent))
        return false;
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxBORDER_MASK);
    // A pane of the mode's splitter, which shares its height between the two views: the
    // template's size is no minimum (it would push the other view out of a low window).
    SetMinSize(wxDefaultSize);
    if (m_pLive)
        m_pLive->Hide(); // until the first frame: the caption shows
    AttachCalibLine();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
        ev.Skip();
        OnSizeView();
    });
    return true;
}

void CVossaLiveView::OnDraw(wxDC& dc) {
    PaintVossaCaption(dc, GetClientSize(), "LIVE");
}

VossaHost* CVossaLiveView::Host() const {
    return dynamic_cast<VossaHost*>(wxGetTopLevelParent(const_cast<CVossaLiveView*>(this)));
}

CVossaImageView* CVossaLiveView::ImageView() const {
    VossaHost* host = Host();
    return host ? host->VossaImageView() : nullptr;
}

COrsandelDoc* CVossaLiveView::GetDocument() const {
    return m_pDoc ? m_pDoc : dynamic_cast<COrsandelDoc*>(ui::View::GetDocument());
}

void CVossaLiveView::OnInitialUpdate() {
    m_pDoc = dynamic_cast<COrsandelDoc*>(ui::View::GetDocument());
    if (m_pScale)
        m_pScale->SetDocument(m_pDoc);
}

void CVossaLiveView::OnSizeView() {
    // Panes are laid out only after a frame has been shown; before that only the caption is
    // painted and refreshed.
    if (m_pLive && m_pLive->HasImage())
        LayoutPanes(-1, -1);
    Refresh();
}

void CVossaLiveView::LayoutPanes(int width, int height) {
    // A size of -1 keeps the last layout size, as OnSizeView passes; a size that changes repaints
    // the whole view.
    const int w = width == -1 ? m_nLayoutWidth : width;
    const int h = height == -1 ? m_nLayoutHeight : height;
    if (w != m_nLayoutWidth || h != m_nLayoutHeight)
        Refresh();
    m_nLayoutWidth = w;
    m_nLayoutHeight = h;
    // The image view gets the same frame size so both pictures fit alike; sizes of zero or below
    // are not passed on.
    if (CVossaImageView* image = ImageView())
        if (w > 0 && h > 0)
            image->SetImageSize(w, h);
    const wxSize s = GetClientSize();
    const auto rect = VossaPictureRect(RECT{0, 0, s.x, s.y}, w, h);
    if (!rect || !m_pLive)
        return;
    const wxRect r(rect->left, rect->top, RectWidth(*rect), RectHeight(*rect));
    if (m_pLive->GetRect() != r)
        m_pLive->SetSize(r);
    if (m_pScale) {
        m_pScale->SetSize(r);
        // The overlay takes the picture's rectangle and scales by displayed width over frame
        // width; for example, a 1600-wide frame shown 800 wide gives 0.5.
        m_pScale->SetDisplayScale(static_cast<double>(r.width) / w);
    }
}

void CVossaLiveView::AttachCalibLine() {
    AttachLiveCalibLine(
        m_calibLine, m_pLive, m_pScale,
        {[this] { return Host(); }, [this] { return GetDocument(); }, [this] { return m_nLayoutWidth; }});
}

void CVossaLiveView::ResetCalibLine() {
    ResetLiveCalibLine(m_calibLine, m_pScale);
}

int CVossaLiveView::CalibPictureWidth() const {
    // Falls back to 1 while the picture has no width yet.
    return m_pLive && m_pLive->PictureWidth() > 0 ? m_pLive->PictureWidth() : 1;
}

// Grabs one frame into a scratch DIB and frees it at once; it stops quietly when the capture info
// or the parameters cannot be set.
void CVossaLiveView::DiscardOneGrab() {
    VossaHost* host = Host();
    CamParamRecord* record = m_pParams ? m_pParams->m_pRecord : nullptr;
    if (!host || !record)
        return;
    CCamDll& cam = host->Camera().CameraModule();
    if (!cam.UpdateCaptureInfo(record) || cam.ParamSet(record) != VT_CAM_OK)
        return;
    const int width = cam.GetWidth();
    const int height = cam.GetHeight();
    int type = -1;
    if (HDIB scratch = cam.CreateFrameDib(width, height, &type)) {
        {
            GlobalLockGuard lock(scratch);
            cam.SetFrameToDib(record, DibGetBits(lock.get()), width, height);
        }
        GlobalFree(scratch);
    }
    cam.ParamClear(record);
}

void CVossaLiveView::GrabAndCompose() {
    VossaHost* host = Host();
    COrsandelDoc* doc = GetDocument();
    CamParamRecord* record = m_pParams ? m_pParams->m_pRecord : nullptr;
    if (!host || !doc || !record)
        return;
    // m_nSteps counts each step that has a host, document and record, including steps that then
    // stop at a failed camera.
    ++m_nSteps;
    CameraSource& source = host->Camera();
    if (source.CameraFailed())
        return;
    const auto started = Clock::now();
    CCamDll& cam = source.CameraModule();
    const bool usable = cam.IsLoaded() && cam.IsBound();
    m_nImageType = -1;
    // On a pending layout refresh with a live-mode camera, the still-grab module gets a still grab
    // and keeps the refresh pending; any other module is set to grab kind -1, discards one grab
    // and clears the refresh.
    if (usable && source.LayoutRefreshPending() && cam.IsHaveLiveMode()) {
        if (IsStillGrabModule(source.CameraModuleName(), *record)) {
            record->SetGrabKind(0);
            record->SetExt1(2);
            record->SetInt(VT_CAMPARAM_EXT2, 1); // the refresh stays pending
        } else {
            record->SetGrabKind(-1);
            DiscardOneGrab();
            source.SetLayoutRefresh(false);
        }
    }
    record->SetFrameWindow(HandleToToken(GetSafeHwnd()));
    // FreeFrame runs before all the returns below, so a step that stops after it sets no new frame
    // on the document.
    doc->FreeFrame();
    if (!cam.IsLoaded()) {
        // Once until a module loads or the mode is entered again: a box at every step of the
        // ticker would keep the user from the input device command.
        if (!m_bNoCameraShown) {
            m_bNoCameraShown = true;
            ShowMessage(vtid::str::ImageInputFailed, MB_OK);
        }
        return;
    }
    m_bNoCameraShown = false;
    if (!usable)
        return;
    // A live-mode camera left at grab kind 0 grabs with kind 1, except the still-grab module,
    // which keeps the still grab set above.
    if (cam.IsHaveLiveMode() && record->GrabKind() == 0 &&
        !IsStillGrabModule(source.CameraModuleName(), *record))
        record->SetGrabKind(1);
    // When the parameters cannot be set, the step ends here, before the done-message check at the
    // end.
    if (!cam.UpdateCaptureInfo(record) || cam.ParamSet(record) != VT_CAM_OK)
        return;
    int width = cam.GetWidth();
    int height = cam.GetHeight();
    int type = -1;
    HDIB frame = cam.CreateFrameDib(width, height, &type);
    bool delivered = false;
    if (frame) {
        GlobalLockGuard lock(frame);
        delivered = cam.SetFrameToDib(record, DibGetBits(lock.get()), width, height) == VT_CAM_OK;
    }
    cam.ParamClear(record);
    // A delivered frame becomes the document's frame, and a duplicate of it replaces the previous
    // last good frame together with its type.
    if (delivered) {
        ++m_nDelivered;
        doc->m_hFrame = frame;
        m_nImageType = type;
        if (m_hLastGood)
            GlobalFree(m_hLastGood);
        m_hLastGood = DibDuplicate(frame);
        m_nLastGoodType = type;
    } else {
        if (frame)
            GlobalFree(frame);
        if (m_hLastGood) {
            doc->m_hFrame = DibDuplicate(m_hLastGood);
            m_nImageType = m_nLastGoodType;
            GlobalLockGuard lock(m_hLastGood);
            width = DibGetWidth(lock.get());
            height = DibGetHeight(lock.get());
        }
    }
    // The grab time runs from the step's start to here, so it includes the parameter handling and
    // the copies.
    m_times.grab = MsSince(started);
    m_times.compose = 0.0;
    const auto composeStart = Clock::now();
    // Only delivered frames are composed; a repeated last good frame is shown but not added.
    if (m_bComposing && delivered)
        if (CVossaImageView* image = ImageView()) {
            // The composer works on its own copies; the frame stays the document's.
            image->AddFrame(doc->m_hFrame, &m_nImageType);
            m_times.compose = image->LastAddMs();
        }
    // The compose block's time beyond AddImage is spent on the preview's own conversion and
    // display, so it counts as display time together with the live display below.
    const double afterCompose = MsSince(composeStart) - m_times.compose; // the preview's display
    const auto displayStart = Clock::now();
    if (doc->m_hFrame) {
        HDIB shown = DibConvertForDisplay(doc->m_hFrame, nullptr, record->RangeLow(), record->RangeHi(),
                                          m_nImageType, -1);
        LayoutPanes(width, height);
        if (m_pLive) {
            m_pLive->SetImage(shown ? shown : doc->m_hFrame, -1, 0, 0, 0);
            m_pLive->Show();
        }
        if (shown)
            GlobalFree(shown);
        const CMultiView* capture = host->CaptureView();
        // With an MII controller the overlay redraws with frame width over 1600, for example 2.0
        // for a 3200-wide frame; otherwise it redraws with 1.
        const bool mii = capture && capture->m_comm.controller == CTRL_MII;
        if (m_pScale)
            m_pScale->Redraw(mii ? width / 1600.0 : 1.0);
    }
    m_times.display = afterCompose + MsSince(displayStart);
    // m_bWasComposing changes only here, so the panel gets WM_VOSSA_DONE once, at the first step
    // that reaches this point after composing turned off.
    if (!m_bComposing && m_bWasComposing)
        if (CVossaDialog* panel = host->VossaPanel())
            ui::PostMessageTo(panel->GetSafeHwnd(), WM_VOSSA_DONE, 0, 0);
    m_bWasComposing = m_bComposing;
}

// ---- lens port ---------------------------------------------------------------------------------

void CVossaLiveView::OnActivateView(bool activate, ui::View* activated, ui::View*) {
    // Each activation change starts afresh: the timer stops, the controller settings are read
    // again, and the one-second timer restarts only when FollowView, told whether this view was
    // the one activated, returns true.
    m_timers.KillTimer(kVossaLensTimer);
    const ControllerCommSettings comm = ReadControllerSettings();
    m_nLensPort = comm.lensPort;
    if (m_lensPort.FollowView(comm.controller, m_nLensPort, activate && activated == this))
        m_timers.SetTimer(kVossaLensTimer, 1000);
}

// m_nLensPolls counts the ticks; when the host is not a message target, the poll gets an empty
// handle.
void CVossaLiveView::OnLensTimer() {
    ++m_nLensPolls;
    // The frame receives the lens states.
    auto* frame = dynamic_cast<ui::MessageTarget*>(Host());
    m_lensPort.PollTo(frame ? frame->GetSafeHwnd() : HWND{});
}
