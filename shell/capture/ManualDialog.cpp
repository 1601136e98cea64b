/*
 * Runs manual capture: the user picks a save path, starts a run, then takes numbered pictures one
 * press at a time. Each picture is saved through the capture view, added to the selected box with
 * a height, and folded into a focus-composition preview. OnStartCapture must come before
 * OnCapture, because it sets m_strCurrentName and m_bInRun, and OnCapture moves the number on only
 * after a picture is taken. m_bBusy is set while CaptureOne runs. WaitIdle records a close request
 * during that time, and CaptureOne retries the close when it finishes.
 */
#include "shell/capture/ManualDialog.h"

#include "shell/controls/StringStatic.h"

#include "browser/SelListCtrl.h"
#include "imaging/bitmaps/Dib.h"
#include "imaging/compose/FocusComp.h"
#include "imaging/files/ImageFile.h"
#include "platform/MessageSink.h"
#include "platform/ProgramHelpers.h"
#include "shell/capture/CameraSource.h"
#include "shell/capture/CaptureHost.h"
#include "shell/capture/MultiView.h"
#include "shell/app/OrsandelApp.h"
#include "shell/app/OrsandelDoc.h"
#include "shell/controls/ScaleStatic.h"
#include "shell/capture/SelectedBox.h"
#include "shell/controls/StageEdit.h"
#include "shell/capture/StageFileDialog.h"
#include "shell/core/capture/CapturePathCheck.h"
#include "shell/core/capture/StageMotion.h"
#include "shell/core/compose/CompositionRun.h"
#include "ui/resources/ResourceRegistry.h"
#include "ids/VantorelIds.h"

#include <wx/checkbox.h>

#include <cstdio>
#include <cstdlib>

namespace ids = vtid::ManualPanel;

namespace {
// Symmetric bound on the typed height; HeightTextValid rejects values outside it.
constexpr double kHeightLimit = 999999.0;

// Returns the text before the last slash: "/a.bmp" gives "/" and "a.bmp" (no slash) gives an empty
// string, which OnInitDialog treats as no folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// Folders under 20 characters are kept. Longer ones keep their first three characters, then "..",
// then the last two components. For example, "/home/user/pics/run/set" (23 chars) has its last
// slash at 19 and the one before it at 15, giving "/ho../run/set". Text with fewer than two
// slashes after position 0 is returned unchanged.
std::string ShortenFolderText(const std::string& folder) {
    if (folder.size() < 20)
        return folder;
    const size_t last = folder.find_last_of('/');
    if (last == std::string::npos || last == 0)
        return folder;
    // The search starts just before the last slash so it finds the one ahead of it; last is above
    // 0 here, so last - 1 cannot wrap.
    const size_t second = folder.find_last_of('/', last - 1);
    if (second == std::string::npos || second == 0)
        return folder;
    const std::string tail = folder.substr(second);
    // A tail of only two characters (two slashes together at the end) is not shortened.
    if (tail.size() < 3)
        return folder;
    return folder.substr(0, 3) + ".." + tail;
}

// The height edit is built as a CStageEdit and kept in m_pHeight, so it is null until the template
// creates it. Every later use checks it first.
CManualDialog::CManualDialog(CaptureHost* host) : ui::TemplatePanel(vtid::dlg::ManualPanel), m_pHost(host) {
    ReplaceControl(ids::FileName, StringStaticFactory());
    ReplaceControl(ids::Height, [this](wxWindow* parent, const ui::ControlTemplate& c, const wxRect& r) {
        m_pHeight = new CStageEdit(parent, c.id, r.GetPosition(), r.GetSize());
        m_pHeight->SetWindowStyleFlag(m_pHeight->GetWindowStyleFlag() | wxTE_RIGHT);
        return static_cast<wxWindow*>(m_pHeight);
    });
    OnCommand(ids::SelectFolder, [this] { OnSelectFolder(); });
    OnCommand(ids::StartCapture, [this] { OnStartCapture(); });
    OnCommand(ids::TakePicture, [this] { OnCapture(); });
    OnCommand(ids::EndCapture, [this] { OnEndCapture(); });
    OnControl(ui::EN_CHANGE, ids::Height, [this] { OnHeightChange(); });
    // Enter and Esc close nothing: the panel is no dialog and has no OK or Cancel.
}

// The frame closes only while no picture is being taken (WaitIdle), so the panel goes idle and
// its preview composer goes with it.
CManualDialog::~CManualDialog() = default;

// Takes the save path from the app and sets the app's image path to that path's folder. Starts
// with only the setup controls shown and the picture button off. The stage speed is sent only if a
// controller is still set after InitStageController, which sets the controller to none when
// connecting fails.
bool CManualDialog::OnInitDialog() {
    ui::TemplatePanel::OnInitDialog();
    COrsandelApp* app = COrsandelApp::GetApp();
    m_strSavePath = app ? app->m_strAutoPath : std::string();
    const std::pair<int, UINT> icons[4] = {{ids::SelectFolder, vtid::icon::SelectFolderIcon},
                                           {ids::StartCapture, vtid::icon::StartCaptureIcon},
                                           {ids::TakePicture, vtid::icon::TakePictureIcon},
                                           {ids::EndCapture, vtid::icon::EndCaptureIcon}};
    for (const auto& [id, icon] : icons)
        if (wxWindow* b = GetDlgItem(id))
            SetButtonIcon(ui::WindowHandle(b), icon);
    UpdatePathDisplay();
    if (app) {
        const std::string folder = FolderOf(m_strSavePath);
        if (!folder.empty())
            app->m_strImagePath = folder;
    }
    SetDlgItemText(ids::FileName, wxString());
    ShowRunControls(false);
    EnableItem(ids::TakePicture, false);
    if (CMultiView* view = m_pHost ? m_pHost->CaptureView() : nullptr) {
        view->InitStageController();
        if (view->m_comm.controller != 0)
            view->ApplySpeed();
    }
    return true;
}

// With no folder, both texts become ten spaces. Otherwise the folder comes from the app's auto
// directory and the file part from its auto path, so the two are read from different app fields.
void CManualDialog::UpdatePathDisplay() {
    COrsandelApp* app = COrsandelApp::GetApp();
    const std::string folder = app ? app->m_strAutoDir : std::string();
    if (folder.empty()) {
        m_strFolderText = "          ";
        m_strFileText = "          ";
    } else {
        m_strFolderText = ShortenFolderText(folder);
        m_strFileText = GetFileNamePart(app->m_strAutoPath);
    }
    SetDlgItemText(ids::FolderText, wxString::FromUTF8(m_strFolderText));
    SetDlgItemText(ids::FileText, wxString::FromUTF8(m_strFileText));
    // A text too long for its place is cut at the panel's edge: the whole path is in the tip.
    const wxString whole = wxString::FromUTF8(app ? app->m_strAutoPath : std::string());
    for (int id : {ids::FolderText, ids::FileText})
        if (wxWindow* w = GetDlgItem(id))
            w->SetToolTip(whole);
}

// Cancel changes nothing. On OK, the save path, auto path, auto directory and image path all take
// the chosen values before the texts are redrawn.
void CManualDialog::OnSelectFolder() {
    COrsandelApp* app = COrsandelApp::GetApp();
    if (!app)
        return;
    // Pairs of text and pattern: all images, BMP, DIB, TIFF, JPEG, and the framework's all files.
    const ui::ResourceRegistry& r = ui::Resources();
    // The filter is description|pattern pairs joined by "|", and ends with "||".
    const std::string filter =
        r.LoadString(vtid::str::ImageFilesFilter) + "|" + r.LoadString(vtid::str::ImagePatterns) + "|" +
        r.LoadString(vtid::str::BmpFilesFilter) + "|" + r.LoadString(vtid::str::BmpPattern) + "|" +
        r.LoadString(vtid::str::DibFilesFilter) + "|" + r.LoadString(vtid::str::DibPattern) + "|" +
        r.LoadString(vtid::str::TiffFilesFilter) + "|" + r.LoadString(vtid::str::TifPattern) + "|" +
        r.LoadString(vtid::str::JpegFilesFilter) + "|" + r.LoadString(vtid::str::JpgPattern) + "|" +
        r.LoadString(vtid::str::AllFilesFilter) + "|" + r.LoadString(vtid::str::AnyFilePattern) + "||";
    CStageFileDialog dlg(true, "bmp", app->m_strAutoPath, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, filter, this);
    dlg.m_title = r.LoadString(vtid::str::SavePathTitle);
    dlg.m_initialDir = app->m_strAutoDir;
    if (dlg.DoModal() != IDOK)
        return;
    m_strSavePath = dlg.GetPathName();
    app->m_strAutoDir = dlg.GetFolderPath();
    app->m_strImagePath = app->m_strAutoDir;
    app->m_strAutoPath = m_strSavePath;
    UpdatePathDisplay();
}

// False when the checkbox is absent, so the run then behaves as if height input were off.
bool CManualDialog::HeightInputOn() const {
    const auto* check = Item<wxCheckBox>(ids::HeightInput);
    return check && check->GetValue();
}

// atof reads a leading number and gives 0 for text it cannot parse. Only the range, empty text and
// a lone "-" are checked here. For example, "1e7" reads as 10000000, which is above the limit, so
// the result is false.
bool CManualDialog::HeightTextValid() const {
    const std::string text = GetDlgItemText(ids::Height).ToStdString();
    const double value = std::atof(text.c_str());
    if (value < -kHeightLimit || value > kHeightLimit)
        return false;
    return !text.empty() && text != "-";
}

// Swaps the setup controls and the run controls. The height controls are hidden when a run ends,
// and only OnStartCapture shows them again, when height input is on.
void CManualDialog::ShowRunControls(bool run) {
    for (int id : {ids::StartCapture, ids::HeightInput, ids::SelectFolder, ids::StartLabel})
        ShowItem(id, !run);
    for (int id : {ids::TakePicture, ids::EndCapture, ids::FileNameLabel, ids::FileName,
                   ids::TakePictureLabel, ids::EndLabel})
        ShowItem(id, run);
    if (!run)
        for (int id : {ids::Height, ids::HeightLabel, ids::HeightUnit})
            ShowItem(id, false);
}

void CManualDialog::ShowFileName() {
    SetDlgItemText(ids::FileName, wxString::FromUTF8(GetFileNamePart(m_strCurrentName)));
    Refresh();
}

// Requires an input device and both a save path and a directory; otherwise it shows a message and
// stays in setup.
void CManualDialog::OnStartCapture() {
    COrsandelApp* app = COrsandelApp::GetApp();
    if (!m_pHost || m_pHost->Camera().InputDevice().empty()) {
        ShowMessage(vtid::str::SelectInputDevice, MB_OK);
        return;
    }
    if (!app || app->m_strAutoPath.empty() || app->m_strAutoDir.empty()) {
        ShowMessage(vtid::str::NoSavePath, MB_OK);
        return;
    }
    ShowRunControls(true);
    CMultiView* view = m_pHost->CaptureView();
    // A connected controller is one whose type is not zero.
    const bool stage = view && view->m_comm.controller != 0;
    if (HeightInputOn()) {
        for (int id : {ids::Height, ids::HeightLabel, ids::HeightUnit})
            ShowItem(id, true);
        if (stage) {
            EnableItem(ids::Height, false); // the height comes from the stage
            EnableItem(ids::TakePicture, true);
        } else {
            EnableItem(ids::Height, true);
            EnableItem(ids::TakePicture, HeightTextValid());
        }
    } else {
        for (int id : {ids::Height, ids::HeightLabel, ids::HeightUnit})
            ShowItem(id, false);
        // With height input off, every picture records height 0. "0" passes HeightTextValid, so
        // OnHeightChange switches the picture button on unless a picture is being taken.
        SetDlgItemText(ids::Height, "0");
        OnHeightChange();
    }
    // Clears the focus box and empties the preview pane so the new run starts from nothing.
    m_pHost->RemoveFromFocusBox(true);
    if (view && view->PreviewPane()) {
        view->PreviewPane()->SetImage(nullptr, -1, 0, 0, 0);
        view->PreviewPane()->SetSize(0, 0, 0, 0);
    }
    m_strCurrentName = m_strSavePath;
    // The first file name is built from the save path with step 0. OnCapture later steps it by 1
    // after each saved picture.
    CheckNumberedFileName(nullptr, nullptr);
    MakeNumberedFileName(m_strCurrentName, m_strCurrentName, 0);
    ShowFileName();
    // m_bInRun is what lets OnCapture switch the picture button back on after each press.
    m_bLimitReached = 0;
    m_bInRun = 1;
}

// The button is off for the whole press. If CheckNumberedFileName returns -1, nothing is captured
// and the name stays. Refused, or no next number, sets the limit flag so later presses only show a
// message. Failed keeps the same name for the next try.
void CManualDialog::OnCapture() {
    if (m_bLimitReached) {
        ShowMessage(vtid::str::CaptureLimitReached, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EnableItem(ids::TakePicture, false);
    std::string name;
    MakeNumberedFileName(m_strCurrentName, name, 0);
    if (CheckNumberedFileName(name.c_str(), &name) != -1) {
        m_strCurrentName = name;
        const Shot shot = CaptureOne();
        // A picture that was not saved does not count: the next press takes the same name.
        if (shot == Shot::Refused) {
            m_bLimitReached = 1; // the box holds no more pictures
        } else if (shot == Shot::Taken) {
            std::string next;
            if (MakeNumberedFileName(m_strCurrentName, next, 1) != 0) {
                m_strCurrentName = next;
                ShowFileName();
            } else {
                m_bLimitReached = 1;
            }
        }
        // Focus goes back to the height edit so the next height can be typed straight away.
        if (HeightInputOn() && m_pHeight)
            m_pHeight->SetFocus();
    }
    if (m_bInRun)
        EnableItem(ids::TakePicture, true);
}

// Returns true without reading when there is no stage or height input is off, so the capture goes
// ahead. Returns false only when the stage read fails.
bool CManualDialog::ReadStageHeight() {
    CMultiView* view = m_pHost ? m_pHost->CaptureView() : nullptr;
    if (!view || view->m_comm.controller == 0 || !HeightInputOn())
        return true;
    // Two reads that agree; the STM6's step is asked with each, the other drives use the Z
    // calibration (none known: no height, 886).
    const std::optional<StageReading> read = view->Motion().RecordAxisZ(StageMotion::Report::Caller);
    if (!read)
        return false;
    const double height = read->z;
    char text[64];
    // For example, 12.5 is written as "12.500". This runs while m_bBusy is set, so the EN_CHANGE
    // it causes does not switch the picture button on.
    std::snprintf(text, sizeof text, "%.3f", height);
    SetDlgItemText(ids::Height, text);
    return true;
}

// Only the width and height are read under the lock. The composer is created on the first picture
// of a series and started for that size; if StartSeries fails, none is kept and the next picture
// tries again.
void CManualDialog::FeedPreview(const std::string& path) {
    // The saved file is the picture as it was stored: it is read back once for the preview.
    int type = -1;
    HDIB picture = ReadImageFile(path, &type);
    if (!picture)
        return;
    int width = 0, height = 0;
    {
        GlobalLockGuard lock(picture);
        width = DibGetWidth(lock.get());
        height = DibGetHeight(lock.get());
    }
    if (!m_pPreview) {
        // m_pHost is used without a check: FeedPreview is called only from CaptureOne after a box
        // taken from the host accepted the file.
        COrsandelDoc* doc = m_pHost->Document();
        auto comp = std::make_unique<CFocusComp>();
        if (comp->StartSeries(CompositionSettings(doc, width, height, 3)))
            m_pPreview = std::move(comp);
    }
    if (m_pPreview && m_pPreview->AddImage(picture)) {
        CMultiView* view = m_pHost->CaptureView();
        if (view && view->PreviewPane() && m_pPreview->GetComposite()) {
            view->PlaceFocusPreview();
            view->PreviewPane()->SetImage(m_pPreview->GetComposite(), -1, 0, 0, 0);
        }
    }
    // The read picture is freed on every path once it has been read, whether or not the composer
    // accepted it.
    GlobalFree(picture);
}

// Returns Failed unless the file was saved. The end button, the list's busy flag and m_bBusy
// bracket the whole attempt. Checks run in order: the path must be writable, then the stage height
// is read, then the picture is captured and saved, then the box entry is added.
CManualDialog::Shot CManualDialog::CaptureOne() {
    CSelListCtrl* list = m_pHost ? m_pHost->FocusBoxList() : nullptr;
    CSelectedBox* box = m_pHost ? m_pHost->SelectedBox() : nullptr;
    CMultiView* view = m_pHost ? m_pHost->CaptureView() : nullptr;
    EnableItem(ids::EndCapture, false);
    if (!list || list->GetItemCount() < 2)
        m_pPreview.reset(); // a new run starts a new preview
    if (list) {
        list->m_captureBusy = 1;
        list->SetInsertPosition(-1);
    }
    m_bBusy = 1;
    Shot shot = Shot::Failed;
    if (!CanWriteCapturePath(m_strCurrentName)) {
        ShowMessage(vtid::str::PathMissing, MB_OK);
    } else if (!ReadStageHeight()) {
        // No picture under a height the stage did not give: the user may press again.
        m_pHost->CaptureView()->Motion().ReportLastFailure();
    } else {
        if (!view || !view->CaptureAndSave(m_strCurrentName)) {
            ShowMessage(vtid::str::CaptureFailed, MB_OK);
        } else {
            // Read after ReadStageHeight so a stage height replaces any typed one; with height
            // input off this is "0".
            const double z = std::atof(GetDlgItemText(ids::Height).ToStdString().c_str());
            // A full box refuses the entry (the list says so): the saved file stays, and the
            // refused entry is not used.
            if (box && box->AddFile(m_strCurrentName, z)) {
                shot = Shot::Taken;
                PumpOneMessage(nullptr); // the box shows its new entry
                FeedPreview(m_strCurrentName);
            } else {
                shot = Shot::Refused;
            }
        }
    }
    EnableItem(ids::EndCapture, true);
    if (list)
        list->m_captureBusy = 1;
    m_bBusy = 0;
    // WaitIdle refused the close while m_bBusy was set; it is retried now that the flag is clear.
    if (m_closeRequested) {
        m_closeRequested = false;
        m_pHost->RetryClose();
    }
    return shot;
}

// Leaves the run and clears the limit. The preview composer is kept until the list is nearly empty
// at the next capture, or until WaitIdle.
void CManualDialog::OnEndCapture() {
    m_bLimitReached = 0;
    ShowRunControls(false);
    EnableItem(ids::TakePicture, false);
    m_bInRun = 0;
}

void CManualDialog::OnHeightChange() {
    // While a picture is taken the picture button stays off (the stage height written into the height
    // edit changes it).
    if (m_bBusy || !GetDlgItem(ids::TakePicture))
        return;
    // Follows every edit of the height text while a picture is not being taken.
    EnableItem(ids::TakePicture, HeightTextValid());
}

// While a picture is being taken it refuses and records the request for CaptureOne to retry.
// Otherwise it drops the preview composer and allows the close.
bool CManualDialog::WaitIdle() {
    if (m_bBusy) {
        m_closeRequested = true;
        return false;
    }
    m_pPreview.reset();
    return true;
}
