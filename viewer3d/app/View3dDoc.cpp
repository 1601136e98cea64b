/*
 * Joins the viewer data with the toolkit document. Opening a file checks that there is memory for
 * it and reads it by the format its path gives, then processes the planes and refills the panels
 * through the callback the application set. Saving writes only format index 6. LoadVv3dRecord
 * loads a record held in memory by the same steps. The measured values are turned into text for a
 * CSV file or the clipboard. GL display lists are freed through the context the scene views share.
 */
#include "viewer3d/app/View3dDoc.h"

#include "ui/Clipboard.h"
#include "platform/File.h"
#include "platform/MessageSink.h"
#include "ui/Services.h"
#include "ui/Timers.h"
#include "ui/resources/ResourceRegistry.h"
#include "viewer3d/measure/core/MeasuredText.h"
#include "viewer3d/render/gl/GlEntryPoints.h"

namespace brx {

namespace {
// A record refused: the message goes to the caller that asked for it (it answers its sender
// first), else it is shown now. 0, the load's result.
int RefuseRecord(UINT message, UINT* refusal) {
    if (refusal)
        *refusal = message;
    else
        ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// Holds the callback set by SetPanelRefill; while it is empty, OnOpenDocument skips the panel
// refill.
std::function<void(CView3dDoc*)>& panelRefill() {
    static std::function<void(CView3dDoc*)> f;
    return f;
}

} // namespace

// Looks an id up in the resource registry; it is also the string loader handed to
// FormatMeasuredValues.
std::string ResourceText(unsigned id) {
    return ui::Resources().LoadString(id);
}

CView3dDoc::CView3dDoc() = default;

// The qualified call runs this class's DeleteContents, which clears the viewer data and then the
// document base.
CView3dDoc::~CView3dDoc() {
    DeleteGlLists();
    CView3dDoc::DeleteContents();
}

void CView3dDoc::SetPanelRefill(std::function<void(CView3dDoc*)> refill) {
    panelRefill() = std::move(refill);
}

void CView3dDoc::DeleteContents() {
    v3d::View3dData::DeleteContents();
    ui::Document::DeleteContents();
}

// Only the attached views that are CView3dView are kept; other panes of the document are skipped.
std::vector<v3d::CView3dView*> CView3dDoc::SceneViews() const {
    std::vector<v3d::CView3dView*> views;
    for (ui::View* v : GetViews())
        if (auto* view = dynamic_cast<v3d::CView3dView*>(v))
            views.push_back(view);
    return views;
}

void CView3dDoc::ReleaseGlLists(int32_t first, int32_t count) {
    // The lists live in the context the 3D views share; without one that can be made current
    // (no view, or the view not on screen) there is nothing of them to delete here.
    if (!v3d::gl::IsOpenGlBound() || !sharedRenderContext || count <= 0)
        return;
    // The lists belong to the shared context, so they are deleted once, through the first view
    // whose scene can be made current.
    for (v3d::CView3dView* view : SceneViews())
        if (view->MakeSceneCurrent()) {
            v3d::gl::Gl().glDeleteLists(GLuint(first), GLsizei(count));
            return;
        }
}

void CView3dDoc::BuildSceneLists(unsigned) {
    // Each view builds the whole scene anew in its context at its next frame: a partial
    // rebuild would leave lists of the old extents beside the new ones.
    for (v3d::CView3dView* view : SceneViews())
        view->RequestBuildAll();
}

// Redraws every view with hint 0 and no sending view.
void CView3dDoc::OnScenePrepared() {
    UpdateAllViews(nullptr, 0, nullptr);
}

bool CView3dDoc::OnOpenDocument(const std::string& path) {
    if (path.empty())
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        ShowMessage(bxid::str::CannotOpenDocument, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The old contents are cleared before the read, so a failed open leaves the document empty.
    DeleteContents();
    const int format = FormatIndexOfPath(path);
    int slotType = -1;
    bool read = false, room = true;
    {
        ui::WaitCursor wait;
        try {
            // A data set's size is in its header: one that cannot fit is not read at all.
            int w = 0, h = 0;
            // Only format 1 has its size read from the header beforehand; the other formats are
            // checked for room only after reading.
            if (format == 1 && v3d::ReadVv3Size(&file, &w, &h))
                room = RoomForDocument(w, h);
            read = room && ReadFileOfFormat(&file, format, &slotType);
            // After a good read, RoomForPlanes decides. After a failed read, room turns false only
            // if memory was refused. So a plain read error reports CannotReadData, and a refusal
            // reports NotEnoughMemory.
            room = room && (read ? RoomForPlanes() : !MemoryRefused());
            file.Close();
        } catch (const CFileException&) {
            file.Abort();
            DeleteContents();
            ShowMessage(bxid::str::CannotOpenDocument, MB_OK | MB_ICONEXCLAMATION);
            return false;
        } catch (const std::exception&) {
            file.Abort();
            read = false;
        }
    }
    // Lack of room is tested before the read result, so a refusal is never reported as unreadable
    // data.
    if (!room) {
        DeleteContents();
        ShowMessage(bxid::str::NotEnoughMemory, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!read) {
        DeleteContents();
        ShowMessage(bxid::str::CannotReadData, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The planes are processed before the panels refill, so the panels show the processed data.
    ProcessPlanes(format, slotType);
    SetModifiedFlag(false);
    if (panelRefill())
        panelRefill()(this);
    SetParamSource(2);
    return true;
}

bool CView3dDoc::OnSaveDocument(const std::string& path) {
    if (path.empty())
        return false;
    if (FormatIndexOfPath(path) != 6) {
        ShowMessage(bxid::str::UnsupportedExtension, MB_OK | MB_ICONEXCLAMATION);
        ShowMessage(bxid::str::CannotSaveImage, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    int result = 0;
    CFileException error;
    {
        ui::WaitCursor wait;
        result = SaveTdv(path, &error);
    }
    // A file that could not be created for want of access or room is not a wrong name.
    if (result == -1 &&
        (FileFailureOf(error) == FileFailure::AccessDenied || FileFailureOf(error) == FileFailure::DiskFull))
        result = -2;
    // 1 is success, -1 a wrong name, -2 a file that cannot be written, and any other value an
    // image save failure. For example, -1 with AccessDenied becomes -2 and shows
    // CannotSaveDocument with the path.
    switch (result) {
    case 1:
        SetModifiedFlag(false);
        return true;
    case -1:
        ShowMessage(bxid::str::InvalidFileName, MB_OK | MB_ICONEXCLAMATION, {path});
        return false;
    case -2:
        ShowMessage(bxid::str::CannotSaveDocument, MB_OK | MB_ICONEXCLAMATION, {path});
        return false;
    default:
        ShowMessage(bxid::str::CannotSaveImage, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

int CView3dDoc::LoadVv3dRecord(const void* data, uint64_t length, UINT* refusal) {
    // Reset first, so a caller finds 0 here when the record loads.
    if (refusal)
        *refusal = 0;
    int w = 0, h = 0;
    // A record whose header fails CheckHeightRecord skips this room check, and the load itself
    // decides.
    if (v3d::CheckHeightRecord(data, length, &w, &h) && !RoomForDocument(w, h)) {
        DeleteContents();
        return RefuseRecord(bxid::str::NotEnoughMemory, refusal);
    }
    bool loaded = false;
    {
        ui::WaitCursor wait;
        loaded = View3dData::LoadVv3dRecord(data, length);
    }
    if (!loaded) {
        // Read before the contents are cleared; it chooses between the memory message and the read
        // message.
        const bool memory = MemoryRefused();
        DeleteContents();
        return RefuseRecord(memory ? bxid::str::NotEnoughMemory : bxid::str::CannotReadData, refusal);
    }
    ProcessPlanes(-1, -1);
    return 1;
}

// Width is the measured count times xPitch: 40 with a pitch of 0.5 gives 20. Roughness slots 0, 1
// and 2 give Rz, Ra and RzJIS. The area label starts from the z unit before GetUnitLabel adjusts
// it.
std::string CView3dDoc::MeasuredText(bool csv) const {
    auto* self = const_cast<CView3dDoc*>(this);
    const v3d::MeasureState& m = *self->GetMeasureState();
    v3d::MeasuredValues v;
    v.height = m.measured[0];
    v.width = m.measured[1] * m.xPitch;
    v.area = m.measured[2];
    v.angle = m.measured[3];
    v.rz = Roughness(0);
    v.ra = Roughness(1);
    v.rzjis = Roughness(2);
    GetUnitText(2, &v.zUnit);
    GetUnitText(0, &v.xyUnit);
    v.areaLabel = v.zUnit;
    GetUnitLabel(&v.areaLabel, 2);
    return v3d::FormatMeasuredValues(v, csv, ResourceText);
}

int CView3dDoc::SaveMeasuredData(wxWindow* parent) {
    ui::FileDialogRequest request;
    request.open = false;
    const auto& r = ui::Resources();
    request.fileName = r.LoadString(bxid::str::CsvDefaultName) + "." + r.LoadString(bxid::str::CsvExtension);
    request.filter = r.LoadString(bxid::str::CsvFiles) + "|" + r.LoadString(bxid::str::CsvPattern) + "|" +
                     r.LoadString(bxid::str::AllFiles) + "|" + r.LoadString(bxid::str::AllPattern);
    request.confirmOverwrite = true;
    const ui::FileDialogResult chosen = ui::RunFileDialog(parent, request);
    // A cancelled dialog counts as success (1); only a failed write returns 0.
    if (chosen.paths.empty())
        return 1;
    std::string path = chosen.paths.front();
    const std::string ext = "." + r.LoadString(bxid::str::CsvExtension);
    // Adds the CSV extension only when the name after the last '/' has no dot: "/data/res" gets
    // it, while "/data/res.txt" keeps its name. With no '/', npos + 1 is 0, so the whole path is
    // searched.
    if (path.find('.', path.find_last_of('/') + 1) == std::string::npos)
        path += ext;
    const int written = v3d::WriteMeasuredCsv(path, MeasuredText(true));
    if (written <= 0) { // not created, or a write error: reported, never taken for success
        ShowMessage(bxid::str::CannotWriteMeasuredData, MB_OK | MB_ICONEXCLAMATION, {path});
        return 0;
    }
    return 1;
}

// The plain (non-CSV) form goes to the clipboard; 1 when it was placed, else 0.
int CView3dDoc::CopyMeasuredText() {
    const std::string text = MeasuredText(false);
    return ui::PutTextOnClipboard(wxString::FromUTF8(text)) ? 1 : 0;
}

} // namespace brx
