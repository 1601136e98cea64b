// The automatic panel's window, the focus drive's position, jogs, range and states. The series
// is in AutoDialogSeries.cpp, the position files and the editor in AutoDialogList.cpp.
#include "shell/capture/AutoDialog.h"

#include "devices/serial/ZCalibration.h"
#include "devices/serial/XyTblCtrl.h"
#include "imaging/compose/FocusComp.h"
#include "imaging/compose/WorkerMessages.h"
#include "platform/MessageSink.h"
#include "platform/ProgramHelpers.h"
#include "platform/Settings.h"
#include "shell/controls/ButtonOn.h"
#include "shell/capture/CaptureHost.h"
#include "shell/capture/MultiView.h"
#include "shell/app/OrsandelApp.h"
#include "shell/app/OrsandelDoc.h"
#include "shell/controls/StageEdit.h"
#include "shell/capture/TakePicStatic.h"
#include "shell/frame/TopMenuDialog.h"
#include "shell/core/capture/AutoFocusSettings.h"
#include "shell/core/capture/CapturePositions.h"
#include "shell/core/capture/StageMotion.h"
#include "shell/core/capture/ZPositionRule.h"
#include "shell/core/settings/InitialSettings.h"
#include "ui/DataExchange.h"
#include "ids/VantorelIds.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>

namespace ids = vtid::AutoPanel;

namespace {
// kLimit bounds the start, end and interval in DoDataExchange to plus or minus
// kCaptureCoordinateLimit.
constexpr double kLimit = kCaptureCoordinateLimit;

// Controls that follow the panel's idle or running state (EnableControls).
constexpr int kStateControls[] = {
    ids::ZeroZ,    ids::JogUp,      ids::JogDown,          ids::StepDown,     ids::StepUp,
    ids::EditList, ids::SaveList,   ids::LoadList,         ids::StartCapture, ids::SetStart,
    ids::SetEnd,   ids::SelectPath, ids::UseEqualInterval, ids::AutoCompose};
// The range controls that only the equal-interval mode uses.
constexpr int kRangeControls[] = {ids::SetStart,    ids::StartPosition, ids::SetEnd,
                                  ids::EndPosition, ids::Interval,      ids::PictureCount};

// A folder as the folder text shows it: whole when shorter than 20 characters, else its first three
// characters, "..", and the tail from its second-last '/'.
std::string ShortenFolder(const std::string& folder) {
    // Example: "/home/user/scans/run/a" (22 characters) has its last '/' at 20 and the one before
    // at 16, giving "/ho../run/a".
    if (folder.size() < 20)
        return folder;
    const size_t last = folder.rfind('/');
    // With no slash, or only a leading one, the folder is kept whole.
    if (last == std::string::npos || last == 0)
        return folder;
    const size_t second = folder.rfind('/', last - 1);
    if (second == std::string::npos || second < 1)
        return folder;
    const std::string tail = folder.substr(second);
    if (tail.size() < 3)
        return folder;
    return folder.substr(0, 3) + ".." + tail;
}

// Gives the calibrated z of a reading, or nullopt when the read produced none.
std::optional<double> ZOf(const std::optional<StageReading>& reading) {
    return reading ? std::optional<double>(reading->z) : std::nullopt;
}
} // namespace

// Template controls are swapped for custom ones before creation. The diagram and jog-button
// pointers are kept for later calls, and stay null if the template lacks those controls.
CAutoDialog::CAutoDialog(CaptureHost* host) : ui::TemplatePanel(vtid::dlg::AutoPanel), m_pHost(host) {
    ReplaceControl(ids::TravelDiagram,
                   [this](wxWindow* parent, const ui::ControlTemplate& c, const wxRect& r) {
                       m_pDiagram = new CTakePicStatic(parent, c.id, r.GetPosition(), r.GetSize());
                       return static_cast<wxWindow*>(m_pDiagram);
                   });
    for (int id : {ids::JogUp, ids::JogDown})
        ReplaceControl(id, [this](wxWindow* parent, const ui::ControlTemplate& c, const wxRect& r) {
            auto* b = new CButtonOn(parent, c.id, wxString::FromUTF8(c.text), r.GetPosition(), r.GetSize());
            (c.id == ids::JogUp ? m_pJogUp : m_pJogDown) = b;
            return static_cast<wxWindow*>(b);
        });
    ReplaceControl(ids::JogStep, [](wxWindow* parent, const ui::ControlTemplate& c, const wxRect& r) {
        // The template's height includes the drop-down list.
        return static_cast<wxWindow*>(new CStageComboBox(parent, c.id, r.GetPosition(), wxSize(r.width, -1)));
    });
    for (int id : {ids::StartPosition, ids::EndPosition, ids::Interval})
        ReplaceControl(id, [](wxWindow* parent, const ui::ControlTemplate& c, const wxRect& r) {
            auto* edit = new CStageEdit(parent, c.id, r.GetPosition(), r.GetSize());
            // Adds right alignment to the edit's existing style.
            edit->SetWindowStyleFlag(edit->GetWindowStyleFlag() | wxTE_RIGHT);
            return static_cast<wxWindow*>(edit);
        });

    OnCommand(ids::StepUp, [this] { OnJogStep(true); });
    OnCommand(ids::StepDown, [this] { OnJogStep(false); });
    OnCommand(ids::ZeroZ, [this] { OnZero(); });
    OnCommand(ids::SetStart, [this] { OnSetStartOrEnd(true); });
    OnCommand(ids::SetEnd, [this] { OnSetStartOrEnd(false); });
    for (int id : {ids::StartPosition, ids::EndPosition, ids::Interval})
        OnControl(ui::EN_CHANGE, id, [this] { OnRangeEdit(); });
    OnCommand(ids::AutoInterval, [this] {
        // While AutoInterval is on, the interval edit is read-only, because ApplyLensInterval
        // fills it then.
        if (auto* edit = Item<wxTextCtrl>(ids::Interval))
            edit->SetEditable(!GetCheckState(ids::AutoInterval));
    });
    OnCommand(ids::UseEqualInterval, [this] { OnEqualInterval(); });
    // The tick is the panel's own at once: a later transfer into the controls (a start or end
    // position taken, the lens's interval) shows it as the user left it.
    OnCommand(ids::AutoCompose, [this] { m_bAutoComp = GetCheckState(ids::AutoCompose) ? 1 : 0; });
    OnCommand(ids::EditList, [this] { OnEditor(); });
    OnCommand(ids::SaveList, [this] { OnSaveList(); });
    OnCommand(ids::LoadList, [this] { OnLoadList(); });
    OnCommand(ids::SelectPath, [this] { OnSelectPath(); });
    OnCommand(ids::StartCapture, [this] { OnStart(); });
    OnCommand(ids::StopCapture, [this] { OnStop(); });
    OnMessage(WM_WORK_CANCEL, &CAutoDialog::OnWorkCancel);
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& ev) {
        ev.Skip();
        // Limits OnDestroyPanel to the panel's own destroy event.
        if (ev.GetEventObject() == this)
            OnDestroyPanel();
    });
}

CAutoDialog::~CAutoDialog() {
    // OnDestroyPanel calls FreeComposer too, so a destroyed panel reaches it twice.
    FreeComposer();
}

// ---- access -------------------------------------------------------------------------------

CMultiView* CAutoDialog::View() const {
    // With no host there is no view or motion, and ControllerType then reports CTRL_NONE.
    return m_pHost ? m_pHost->CaptureView() : nullptr;
}

StageMotion* CAutoDialog::Motion() const {
    CMultiView* v = View();
    return v ? &v->Motion() : nullptr;
}

int CAutoDialog::ControllerType() const {
    StageMotion* motion = Motion();
    return motion ? motion->ControllerType() : CTRL_NONE;
}

// The id may name a toggle button or a checkbox. Anything else reads as false.
bool CAutoDialog::GetCheckState(int id) const {
    if (auto* t = Item<wxToggleButton>(id))
        return t->GetValue();
    if (auto* c = Item<wxCheckBox>(id))
        return c->GetValue();
    return false;
}

// ---- dialog start ---------------------------------------------------------------------------

bool CAutoDialog::OnInitDialog() {
    // Order matters: the stage controller is started and zeroed before the calibration and jog
    // buttons are shown. m_bInitialised is set last, so OnRangeEdit ignores every change made
    // during setup.
    ui::TemplatePanel::OnInitDialog();
    COrsandelApp* app = COrsandelApp::GetApp();
    if (app) {
        m_strPath = app->m_strAutoPath;
        // Example: "/a/b/c" makes the image path "/a/b". Without a slash the image path is left
        // alone.
        const size_t slash = m_strPath.rfind('/');
        if (slash != std::string::npos)
            app->m_strImagePath = m_strPath.substr(0, slash);
    }
    const std::pair<int, UINT> icons[] = {{ids::JogUp, vtid::icon::JogUpIcon},
                                          {ids::JogDown, vtid::icon::JogDownIcon},
                                          {ids::EditList, vtid::icon::EditListIcon},
                                          {ids::StartCapture, vtid::icon::StartSeriesIcon},
                                          {ids::StopCapture, vtid::icon::StopSeriesIcon},
                                          {ids::SelectPath, vtid::icon::SelectFolderIcon},
                                          {ids::ZeroZ, vtid::icon::ZeroZIcon},
                                          {ids::StepUp, vtid::icon::StepUpIcon},
                                          {ids::StepDown, vtid::icon::StepDownIcon},
                                          {ids::SaveList, vtid::icon::SaveListIcon},
                                          {ids::LoadList, vtid::icon::LoadListIcon}};
    for (const auto& [id, icon] : icons)
        if (wxWindow* b = GetDlgItem(id))
            SetButtonIcon(ui::WindowHandle(b), icon);
    if (wxWindow* z = GetDlgItem(ids::ZPosition)) {
        wxFont font = z->GetFont();
        font.SetPixelSize(wxSize(0, 20));
        z->SetFont(font);
        z->SetWindowStyleFlag(z->GetWindowStyleFlag() | wxBORDER_SIMPLE);
        z->SetBackgroundColour(*wxWHITE);
        z->SetForegroundColour(*wxBLACK);
    }
    UpdatePathDisplay();
    const AutoPanelSettings stored = ReadAutoPanelSettings();
    m_dJogStep = stored.jogStep;
    if (auto* combo = Item<wxComboBox>(ids::JogStep)) {
        for (const char* step : {"0.1", "0.5", "1", "5", "10", "50", "100"})
            combo->Append(step);
        // The stored step is shown even when it is not one of the presets.
        combo->SetValue(wxString::FromUTF8(FormatDoubleText(m_dJogStep)));
    }
    // The range starts at zero before ComputeRange sets the count and positions.
    m_dStart = m_dEnd = m_dInterval = 0.0;
    m_nCount = 0;
    m_bAutoComp = stored.autoCompose;
    ComputeRange();
    ShowRangeControls(true);

    CMultiView* view = View();
    if (view) {
        view->InitStageController();
        StageMotion& motion = view->Motion();
        // Readings drive the Z display until OnDestroyPanel clears this callback.
        motion.SetOnReading([this](const StageReading& r) { ShowReading(r); });
        const int type = motion.ControllerType();
        // A drive that could not be sent home, or to the lens's origin offset below, or whose
        // position gave no zero, is said so (once): the zero taken then is not the one the user
        // expects, and a zero not taken is taken at the first read that succeeds.
        bool driven = true;
        // Only a CTRL_MII drive is sent home here, and driven stays true for the others.
        if (type == CTRL_MII)
            driven = motion.GoHome(StageMotion::Report::Caller);
        if (type != CTRL_NONE)
            view->ApplySpeed();
        // A controller that did not answer its opening check has been told; none is left, and
        // no zero is pending.
        const bool zeroed = motion.ZeroAtOpen(StageMotion::Report::Caller);
        bool reported = false;
        // A failed home and a failed zero share one report.
        if (!zeroed || !driven) {
            motion.ReportLastFailure();
            reported = true;
        }
        if (type == CTRL_MII) {
            COrsandelDoc* doc = view->GetDocument();
            int lens = -1;
            double zoom = -1.0;
            // Only a result of 1 copies the lens number and zoom into the document.
            if (view->ReadLensState(&lens, &zoom) == 1 && doc) {
                doc->m_lensNumber = lens;
                doc->m_zoom = zoom;
            }
            if (doc && doc->m_lensNumber != -1) {
                double offset = ReadOriginOffset(doc->m_lensNumber);
                // A lens with no stored offset gets 0 written, so later reads find one.
                if (offset == kNoOriginOffset) {
                    WriteOriginOffset(doc->m_lensNumber, 0.0);
                    offset = 0.0;
                }
                // The offset move is made only after a successful home with nothing reported, so a
                // drive in an unknown position is not moved.
                if (offset != 0.0 && driven && !reported)
                    (void)motion.MoveToZ(-offset);
            }
        }
    }
    ShowCalibration(" um/pulse");
    if (m_pDiagram)
        m_pDiagram->SetPanel(this);
    ShowJogButtons();
    EnableControls(true);
    m_bInitialised = false; // the transfer below must not recompute from half-filled edits
    UpdateData(false);
    m_bInitialised = true;
    return true;
}

void CAutoDialog::DoDataExchange(ui::DataExchange& dx) {
    // Each MinMax follows its Text, so a read from the controls checks the value just parsed.
    dx.Text(ids::StartPosition, m_dStart);
    dx.MinMax(ids::StartPosition, m_dStart, -kLimit, kLimit);
    dx.Text(ids::EndPosition, m_dEnd);
    dx.MinMax(ids::EndPosition, m_dEnd, -kLimit, kLimit);
    dx.Text(ids::Interval, m_dInterval);
    dx.MinMax(ids::Interval, m_dInterval, -kLimit, kLimit);
    dx.Check(ids::AutoCompose, m_bAutoComp);
}

// ---- the focus drive ----------------------------------------------------------------------

void CAutoDialog::ShowCalibration(const char* unit) {
    StageMotion* motion = Motion();
    // With no motion the step shows as 0.0000. A motion with no step yet leaves the label blank.
    const std::optional<double> u = motion ? motion->CurrentStep() : std::optional<double>(0.0);
    // An STM6 that has not reported its step yet shows none.
    if (!u) {
        SetDlgItemText(ids::PulseSize, wxString());
        return;
    }
    char text[64];
    // Example: 0.05 with " um/pulse" gives "0.0500 um/pulse".
    std::snprintf(text, sizeof text, "%.4f%s", *u, unit);
    SetDlgItemText(ids::PulseSize, wxString::FromUTF8(text));
}

void CAutoDialog::ShowPulseValue(double umPerPulse) {
    SetDlgItemText(ids::PulseSize, wxString::FromUTF8(FormatPulseLabel(umPerPulse)));
}

void CAutoDialog::ShowJogButtons() {
    // A CTRL_STM6 drive hides both jog buttons and detaches them from the motion. Other drives
    // show them, with direction 1 for up and 0 for down.
    const bool stm6 = ControllerType() == CTRL_STM6;
    for (CButtonOn* b : {m_pJogUp, m_pJogDown}) {
        if (!b)
            continue;
        b->Show(!stm6);
        b->SetController(stm6 ? nullptr : Motion(), b == m_pJogUp ? 1 : 0);
    }
}

void CAutoDialog::OnControllerChanged() {
    ShowJogButtons();
    ShowCalibration("  um/pulse");
    Layout();
    // The Z shown is the new drive's: none until it answers (the controller dialog has told a
    // drive that did not).
    SetDlgItemText(ids::ZPosition, wxString());
    if (StageMotion* motion = Motion(); motion && ControllerType() != CTRL_NONE)
        (void)motion->ReadZ(StageMotion::Report::Caller);
}

void CAutoDialog::OnZCalibrationApplied(bool tellFailure) {
    // Motion() is non-null here, because ControllerType reports CTRL_NONE without one.
    if (ControllerType() != CTRL_NONE)
        (void)Motion()->ReadZ(tellFailure ? StageMotion::Report::Now : StageMotion::Report::Caller);
}

void CAutoDialog::ShowReading(const StageReading& r) {
    // The raw value feeds the diagram and the calibrated one the display. Update repaints at once
    // instead of waiting for idle.
    m_dRawZ = r.raw;
    m_dCurrentZ = r.z;
    char text[64];
    // Example: 12.3456 shows as "12.346".
    std::snprintf(text, sizeof text, "%.3f", m_dCurrentZ);
    SetDlgItemText(ids::ZPosition, text);
    if (wxWindow* z = GetDlgItem(ids::ZPosition))
        z->Refresh();
    if (ControllerType() == CTRL_STM6)
        ShowCalibration("  um/pulse"); // the step the drive has just reported
    InvalidateDiagram();
    Update();
}

std::optional<double> CAutoDialog::ReadZ() {
    StageMotion* motion = Motion();
    return motion ? ZOf(motion->ReadZ()) : std::nullopt;
}

std::optional<double> CAutoDialog::RecordZ() {
    StageMotion* motion = Motion();
    return motion ? ZOf(motion->RecordZ()) : std::nullopt;
}

bool CAutoDialog::MoveToZ(double z) {
    StageMotion* motion = Motion();
    return motion && motion->MoveToZ(z).has_value();
}

bool CAutoDialog::SetZOrigin() {
    StageMotion* motion = Motion();
    return motion && motion->SetZero().has_value();
}

void CAutoDialog::OnZero() {
    // Without a controller the user is told why nothing happens.
    if (StageMotion* motion = Motion(); motion && motion->HasController())
        SetZOrigin();
}

void CAutoDialog::OnJogStep(bool up) {
    StageMotion* motion = Motion();
    // UpdateData(true) validates the range edits first, so invalid range values block jogging too,
    // as does a series in progress.
    if (!motion || m_bCapturing || !UpdateData(true))
        return;
    // atof reads text that is not a number as 0, so such a step moves nothing.
    m_dJogStep = std::atof(GetDlgItemText(ids::JogStep).ToUTF8().data());
    if (m_dJogStep < -9999 || m_dJogStep > 9999) {
        ShowMessage(vtid::str::MoveTooFar, MB_OK);
        return;
    }
    // A step that failed is said so by the motion; the Z shown is where the drive reports itself.
    (void)motion->Step(up ? m_dJogStep : -m_dJogStep);
}

// ---- diagram ----------------------------------------------------------------------------------

void CAutoDialog::InvalidateDiagram() {
    if (m_pDiagram)
        m_pDiagram->Refresh(false);
}

double CAutoDialog::DiagramCurrent() {
    // The raw Z of the last read: a paint does not talk to the drive.
    return DiagramCurrentZ(ControllerType(), m_dRawZ);
}

// The output has one entry per list position, in the same order, mapped through controller type,
// reverse flag and side.
std::vector<double> CAutoDialog::DiagramPositions() const {
    CMultiView* v = View();
    const int type = ControllerType();
    std::vector<double> out;
    out.reserve(m_positions.size());
    for (double p : m_positions)
        out.push_back(DiagramPositionZ(type, v && v->m_bReverseZ != 0, v ? v->m_comm.side : 0, p));
    return out;
}

// ---- range ------------------------------------------------------------------------------------

void CAutoDialog::ComputeRange() {
    // Replaces both the count and the positions from start, end and interval, then shows the
    // count.
    EqualIntervalRange range = ComputeEqualIntervalRange(m_dStart, m_dEnd, m_dInterval);
    m_nCount = range.count;
    m_positions = std::move(range.positions);
    SetDlgItemText(ids::PictureCount, RangeCountText(m_nCount));
}

void CAutoDialog::SetPositions(std::vector<double> positions) {
    m_positions = std::move(positions);
    InvalidateDiagram();
}

void CAutoDialog::OnRangeEdit() {
    // Only the user's typing recomputes; a transfer into the edits does not.
    if (!m_bInitialised || m_nListMode != 1)
        return;
    auto value = [this](int id) { return std::atof(GetDlgItemText(id).ToUTF8().data()); };
    m_dStart = value(ids::StartPosition);
    m_dEnd = value(ids::EndPosition);
    m_dInterval = value(ids::Interval);
    ComputeRange();
    InvalidateDiagram();
}

void CAutoDialog::OnSetStartOrEnd(bool start) {
    if (!Motion() || !Motion()->HasController())
        return;
    // Only a Z the drive reports now, twice alike, becomes the start or the end.
    const std::optional<double> z = RecordZ();
    if (!z)
        return;
    (start ? m_dStart : m_dEnd) = *z;
    // Clearing the flag makes each edit's change event, caused by the transfer, skip OnRangeEdit.
    // ComputeRange then runs once with all three values set.
    m_bInitialised = false;
    UpdateData(false);
    m_bInitialised = true;
    ComputeRange();
    InvalidateDiagram();
}

// Equal-interval mode hides the save, notice and use-equal controls and enables the range ones.
// List mode does the reverse.
void CAutoDialog::ShowRangeControls(bool equalInterval) {
    for (int id : {ids::SaveList, ids::EditedNotice, ids::UseEqualInterval})
        ShowItem(id, !equalInterval);
    for (int id : kRangeControls)
        EnableItem(id, equalInterval);
}

void CAutoDialog::OnEqualInterval() {
    // Reads the edits directly without DataExchange validation, then switches to mode 1.
    auto value = [this](int id) { return std::atof(GetDlgItemText(id).ToUTF8().data()); };
    m_dStart = value(ids::StartPosition);
    m_dEnd = value(ids::EndPosition);
    m_dInterval = value(ids::Interval);
    ComputeRange();
    ShowRangeControls(true);
    InvalidateDiagram();
    m_nListMode = 1;
}

// With AutoInterval off, the edit is left editable and nothing else changes. A zero interval turns
// AutoInterval off and writes 0.
void CAutoDialog::ApplyLensInterval(double interval, bool compare) {
    auto* edit = Item<wxTextCtrl>(ids::Interval);
    if (!edit)
        return;
    edit->SetEditable(true);
    if (!GetCheckState(ids::AutoInterval))
        return;
    if (interval != 0.0) {
        edit->SetEditable(false);
        char text[64], shown[64];
        std::snprintf(text, sizeof text, "%.2f", interval);
        std::snprintf(shown, sizeof shown, "%.2f", std::atof(edit->GetValue().ToUTF8().data()));
        // Compares at two decimals: interval 2.504 against a shown 2.5 gives "2.50" both times, so
        // nothing is rewritten.
        if (compare && std::string(text) == shown)
            return;
        edit->SetValue(text); // as typed: the range follows
        // The interval is the panel's own too, in every list mode: the refresh below writes the
        // fields back into the edits.
        m_dInterval = std::atof(text);
    } else {
        if (auto* t = Item<wxToggleButton>(ids::AutoInterval))
            t->SetValue(false);
        edit->SetValue("0");
        m_dInterval = 0.0;
    }
    m_bInitialised = false;
    UpdateData(false);
    m_bInitialised = true;
    // A list is kept in mode 0, so only the range mode recomputes positions.
    if (m_nListMode == 1)
        ComputeRange();
    InvalidateDiagram();
}

// ---- states -----------------------------------------------------------------------------------

void CAutoDialog::EnableControls(bool enable) {
    // Disabling claims the host's stage-busy owner only if none is set, and enabling releases it
    // only if this panel holds it.
    if (m_pHost) {
        if (!enable) {
            if (!m_pHost->StageBusyOwner())
                m_pHost->SetStageBusyOwner(this);
        } else if (m_pHost->StageBusyOwner() == this) {
            m_pHost->SetStageBusyOwner(nullptr);
        }
    }
    for (int id : kStateControls)
        EnableItem(id, enable);
    // The stop button is always the inverse of the rest.
    EnableItem(ids::StopCapture, !enable);
    // An edited or loaded list stays: the range buttons would replace it by the range.
    if (enable && m_nListMode == 0)
        ShowRangeControls(false);
    if (!m_pHost)
        return;
    if (CTopMenuDialog* top = m_pHost->TopMenu())
        for (int id : {vtid::TopMenuBar::MultiView, vtid::TopMenuBar::Thumbnails})
            top->EnableItem(id, enable);
    m_pHost->EnableCompositionBar(enable);
}

void CAutoDialog::EnableListControls(bool enable) {
    for (int id : {ids::EditList, ids::SaveList, ids::LoadList, ids::SetStart, ids::SetEnd, ids::SelectPath,
                   ids::UseEqualInterval})
        EnableItem(id, enable);
    if (m_pHost)
        if (CTopMenuDialog* top = m_pHost->TopMenu())
            for (int id : {vtid::TopMenuBar::MultiView, vtid::TopMenuBar::Thumbnails})
                top->EnableItem(id, enable);
    // Start is enabled only while no window holds the stage-busy owner, and stop is always off
    // here.
    EnableItem(ids::StartCapture, !m_pHost || !m_pHost->StageBusyOwner());
    EnableItem(ids::StopCapture, false);
}

void CAutoDialog::OnEditorAccepted(const std::vector<double>& positions) {
    m_positions = positions;
    InvalidateDiagram();
    // An accepted list switches to mode 0 and keeps its positions until another range is chosen.
    m_nListMode = 0;
    ShowRangeControls(false);
}

void CAutoDialog::OnEditorClosed() {
    EnableListControls(true);
    if (CMultiView* view = View())
        view->EndStageOperation();
    EnableItem(ids::StartCapture, true);
    if (m_nListMode == 0)
        ShowRangeControls(false);
}

// ---- path -------------------------------------------------------------------------------------

void CAutoDialog::UpdatePathDisplay() {
    COrsandelApp* app = COrsandelApp::GetApp();
    const std::string blanks(52, ' ');
    const std::string folder = app ? app->m_strAutoDir : std::string();
    if (folder.empty()) {
        m_strFolderDisplay = m_strNameDisplay = blanks;
    } else {
        m_strFolderDisplay = ShortenFolder(folder);
        m_strNameDisplay = GetFileNamePart(app->m_strAutoPath);
    }
    // Each text is first overwritten with 52 spaces and then set. An empty folder shows blanks in
    // both.
    SetDlgItemText(ids::FolderText, blanks);
    SetDlgItemText(ids::FolderText, wxString::FromUTF8(m_strFolderDisplay));
    SetDlgItemText(ids::FileText, blanks);
    SetDlgItemText(ids::FileText, wxString::FromUTF8(m_strNameDisplay));
}

// ---- close ------------------------------------------------------------------------------------

bool CAutoDialog::RequestClose() {
    // During a series, closing is refused. The series is asked to stop and close the panel after
    // it ends.
    if (!m_bCapturing)
        return true;
    m_bStopRequest = 1;
    m_bCloseAfterSeries = 1;
    return false;
}

void CAutoDialog::OnDestroyPanel() {
    m_bStopRequest = 1;
    if (StageMotion* motion = Motion())
        motion->SetOnReading(nullptr);
    if (m_pEditor) {
        // A child of the panel: it goes with the panel's children.
        m_pEditor->Hide();
        m_pEditor = nullptr;
    }
    FreeComposer();
    // Settings are saved only for a fully initialised panel, and the flag is cleared afterwards,
    // so a second call saves nothing. Only the first 80 characters of the step text are parsed.
    if (m_bInitialised) {
        const std::string step = GetDlgItemText(ids::JogStep).ToUTF8().data();
        WriteAutoPanelSettings(
            {std::atof(step.substr(0, 80).c_str()), GetCheckState(ids::AutoCompose) ? 1 : 0});
    }
    m_bInitialised = false;
}
