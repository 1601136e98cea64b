/*
 * Holds a composed or opened image and its optional height map, turns them into pictures for the
 * view, saves them or hands them to other programs, and removes noise from the heights. The source
 * DIB is converted once into a display DIB. The heights are copied into original, working and
 * focus rows, and the working rows are drawn as the height picture. Interpolating noise removal
 * runs on a worker thread that posts progress and a done message carrying its run number; the
 * window passes that number to OnWorkDone or OnPreviewDone, which commits the result or shows it
 * as a preview. m_generation rises whenever a picture is replaced or freed.
 */
#include "result/ImageDoc.h"

#include "ids/VantorelIds.h"
#include "imaging/bitmaps/Dib.h"
#include "imaging/bitmaps/DibConvert.h"
#include "imaging/bitmaps/MemoryRoom.h"
#include "imaging/files/ImageFile.h"
#include "imaging/compose/WorkerMessages.h"
#include "devices/camera/CalibrationSettings.h"
#include "devices/camera/LensTable.h"
#include "devices/serial/ControllerSettings.h"
#include "platform/File.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"
#include "platform/WindowMessages.h"
#include "result/core/HandOver.h"
#include "result/core/HeightPicture.h"
#include "ui/ResourceWidgets.h"
#include "result/ImageView.h"
#include "result/core/NoiseCut.h"

#include <cstdlib>
#include <cstring>
#include <vector>

CImageDoc::CImageDoc() = default;

CImageDoc::~CImageDoc() {
    StopWorker();
    FreeData();
}

// Cancels and joins a running cut and drops any result it stored; with no worker it returns at
// once and leaves m_busy as it was.
void CImageDoc::StopWorker() {
    if (!m_worker.joinable())
        return;
    // Set before the join so that the interpolation's cancel check ends the loop the join waits
    // for.
    m_cancel = true;
    m_worker.join();
    // The worker may already have stored a result holding a preview DIB. It is freed here: the
    // done message arrives later, finds no joinable worker and is ignored.
    std::lock_guard<std::mutex> lock(m_resultLock);
    if (m_result.preview)
        GlobalFree(m_result.preview);
    m_result = CutResult{};
    m_busy = 0;
}

void CImageDoc::FreeData() {
    StopWorker();
    ++m_generation;
    for (HDIB* d : {&m_image, &m_display, &m_heightPicture, &m_preview}) {
        if (*d)
            GlobalFree(*d);
        *d = nullptr;
    }
    m_heights.Free();
    m_working.Free();
    m_focus.Free();
    m_width = m_height = 0;
    // -1 marks no display range until PrepareImage sets one.
    m_displayLow = m_displayHigh = -1;
    m_previewFlag = 0;
    m_minimum = m_step = 0.0;
}

namespace {

// What the window takes for each pixel of its image: the image (up to 6 bytes), its screen
// conversion (3), the view's picture (3) and the bitmap it is drawn through (4).
constexpr uint64_t kImageBytesPerPixel = 16;
// And for each pixel of its heights: the height, working and noise-cut rows (8 each), the
// focus values and the noise mask (4 each), the height and preview pictures (1 each).
constexpr uint64_t kHeightBytesPerPixel = 34;

// Whether a w x h picture with that much per pixel fits in the memory free now; when it does
// not, the memory message is shown.
bool RoomOrReport(int64_t w, int64_t h, uint64_t perPixel) {
    // A zero or negative size asks for no room and passes. Example: a 2000 x 1500 image asks
    // HasRoomFor for 2000 * 1500 * 16 = 48,000,000 bytes.
    if (w <= 0 || h <= 0 || HasRoomFor(uint64_t(w) * uint64_t(h) * perPixel))
        return true;
    ShowMessage(vtid::str::NoMemory, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Gives the width through w and the height's magnitude, since a DIB's height may be negative; when
// the DIB cannot be locked it gives 0 and leaves w as it was.
int64_t DibPixels(HDIB dib, int64_t* w) {
    GlobalLockGuard lock(dib);
    if (!lock)
        return 0;
    *w = DibGetWidth(lock.get());
    return std::abs(int64_t(DibGetHeight(lock.get())));
}

} // namespace

// Keeps a copy of the composition result, so the caller keeps its own DIB. The document is emptied
// first, and on a failed room check or copy it holds no image.
bool CImageDoc::SetResultImage(HDIB image) {
    if (!image)
        return false;
    FreeData();
    m_title = ui::ToUtf8(ui::LoadResString(vtid::str::CompositionResultTitle));
    int64_t w = 0;
    const int64_t h = DibPixels(image, &w);
    if (!RoomOrReport(w, h, kImageBytesPerPixel))
        return false;
    HDIB copy = DibDuplicate(image);
    if (!copy) {
        ShowMessage(kMsgImageTooLarge, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_image = copy;
    m_saved = 0;
    // -1 lets the bit depth choose the type code: a 16-bit image gets 6, a 48-bit one 9.
    PrepareImage(-1);
    // PrepareImage frees an image it refuses, so this reports that case too.
    return m_image != nullptr;
}

// Null heights clear the height map. Otherwise heights and focus are copied at the size
// PrepareImage set, so their rows must cover m_width x m_height, and the working rows start as a
// copy of the heights.
bool CImageDoc::SetHeightData(const double* const* heights, const int* const* focus) {
    StopWorker();
    m_heights.Free();
    m_focus.Free();
    m_working.Free();
    if (heights && !m_image)
        return false; // no image to carry the heights: refused
    if (heights && !RoomOrReport(m_width, m_height, kHeightBytesPerPixel)) {
        // With the rows empty this only frees the old height picture.
        BuildHeightDisplay();
        return false;
    }
    if (heights) {
        // A partial copy is undone, so the three row sets are either all filled or all empty.
        if (!m_heights.CopyFrom(heights, m_width, m_height) || !m_focus.CopyFrom(focus, m_width, m_height) ||
            !m_working.CopyFrom(m_heights)) {
            m_heights.Free();
            m_focus.Free();
            m_working.Free();
            ShowMessage(kMsgImageTooLarge, MB_OK | MB_ICONEXCLAMATION);
            BuildHeightDisplay();
            return false;
        }
    }
    BuildHeightDisplay();
    return true;
}

namespace {

// True only for a 256-entry table whose entry i is (i, i, i); a shorter palette gives false even
// when it is all grey.
bool IsGreyRamp(HDIB dib) {
    RGBQUAD t[256];
    const void* b = GlobalLock(dib);
    const bool full = DibColorCount(b) == 256;
    GlobalUnlock(dib);
    if (!full || !DibGetColorTable(dib, t))
        return false;
    for (int i = 0; i < 256; ++i)
        if (t[i].rgbRed != i || t[i].rgbGreen != i || t[i].rgbBlue != i)
            return false;
    return true;
}

} // namespace

// Takes the size and type code from the image's header and converts it for display over the code's
// full range. typeCode is used only for 16- and 48-bit images.
void CImageDoc::PrepareImage(int typeCode) {
    ++m_generation;
    if (m_display)
        GlobalFree(m_display);
    m_display = nullptr;
    m_displayLow = m_displayHigh = -1;
    if (!m_image)
        return;
    const void* b = GlobalLock(m_image);
    const LONG w = DibGetWidth(b), h = DibGetHeight(b);
    const int bits = DibGetBitCount(b);
    GlobalUnlock(m_image);
    // A negative width or height is refused: the image is freed and reported.
    if (w < 0 || h < 0) {
        GlobalFree(m_image);
        m_image = nullptr;
        ShowMessage(kMsgImageTooLarge, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_width = w;
    m_height = h;
    // Traced: an 8-bit grey ramp gives 0, any other 8-bit table 1, 24 bits 3, and an unknown depth
    // -1.
    switch (bits) {
    case 8:
        m_typeCode = IsGreyRamp(m_image) ? 0 : 1;
        break;
    case 16:
        m_typeCode = typeCode == -1 ? 6 : typeCode;
        break;
    case 24:
        m_typeCode = 3;
        break;
    case 48:
        m_typeCode = typeCode == -1 ? 9 : typeCode;
        break;
    default:
        m_typeCode = -1;
        break;
    }
    // The top of the display range follows the type code: code 7 gives 0..1023, and a 48-bit
    // image's default code 9 gives 0..65535.
    int high = 255;
    if (m_typeCode == 4 || m_typeCode == 7 || m_typeCode == 10)
        high = 1023;
    else if (m_typeCode == 5 || m_typeCode == 8 || m_typeCode == 11)
        high = 4095;
    else if (m_typeCode == 6 || m_typeCode == 9 || m_typeCode == 12)
        high = 65535;
    m_displayLow = 0;
    m_displayHigh = high;
    m_display = DibConvertForDisplay(m_image, nullptr, m_displayLow, m_displayHigh, m_typeCode, -1);
}

// Redraws the height picture from the working rows and records m_minimum and m_step from that
// drawing.
void CImageDoc::BuildHeightDisplay() {
    ++m_generation;
    if (m_heightPicture)
        GlobalFree(m_heightPicture);
    m_heightPicture = nullptr;
    if (m_working.Empty())
        return;
    const HeightRange r = ScanHeightRange(m_working);
    // Heights that are all exactly zero count as no height data, and all three row sets are freed.
    // A flat map at any other height is kept.
    if (r.max == r.min && r.min == 0.0) {
        m_heights.Free();
        m_focus.Free();
        m_working.Free();
        return;
    }
    m_heightPicture = BuildHeightPicture(m_working, &m_minimum, &m_step);
}

// Mode 0, or no height picture, draws the display conversion, or the raw image when there is none.
// Mode 1 draws the preview while one is flagged and present. Any other mode draws nothing.
HDIB CImageDoc::GetDrawImage() const {
    if (!m_heightPicture || m_displayMode == 0)
        return m_display ? m_display : m_image;
    if (m_displayMode == 1)
        return m_previewFlag && m_preview ? m_preview : m_heightPicture;
    return nullptr;
}

// Opens an image into an emptied document. ReadImageFile's type reaches PrepareImage, so 16- and
// 48-bit files keep their own code.
bool CImageDoc::OnOpenDocument(const std::string& path) {
    FreeData();
    int type = -1;
    HDIB dib = nullptr;
    if (ImageFileFormatIndex(path) >= 0) {
        dib = ReadImageFile(path, &type);
    } else { // a name of no image format is read as BMP
        try {
            CFile file;
            if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
                dib = DibReadBmpFile(&file, 0);
        } catch (const CFileException&) {
            dib = nullptr;
        }
    }
    if (!dib) {
        ShowMessage(vtid::str::CannotReadData, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    int64_t w = 0;
    const int64_t h = DibPixels(dib, &w);
    if (!RoomOrReport(w, h, kImageBytesPerPixel)) {
        // Freed here because m_image does not own it yet.
        GlobalFree(dib);
        return false;
    }
    m_title = path;
    m_image = dib;
    PrepareImage(type);
    // A refused image has already been freed and reported by PrepareImage.
    if (!m_image)
        return false;
    BuildHeightDisplay();
    m_displayMode = 0;
    // A file just opened counts as saved.
    m_saved = 1;
    return true;
}

namespace {

// By the extension; a name of no image format is written as BMP, beside the target first.
bool WritePicture(HDIB picture, const std::string& path, int type) {
    if (ImageFileFormatIndex(path) >= 0)
        return SaveImageFile(picture, path, type, 75);
    // The BMP is written beside the target first; an aborted write leaves any existing file as it
    // was.
    AtomicFileWriter writer(path);
    if (!writer.Open())
        return false;
    try {
        if (!SaveDibAsBmp(picture, &writer.File())) {
            writer.Abort();
            return false;
        }
    } catch (const CFileException&) {
        writer.Abort();
        return false;
    }
    return writer.Commit();
}

} // namespace

bool CImageDoc::SaveImage(const std::string& path) {
    {
        // A name that cannot be created is reported as such; nothing is written.
        AtomicFileWriter probe(path);
        if (!probe.Open()) {
            ShowMessage(kMsgInvalidFileName, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // The probe only tests the name and is aborted before the real write.
        probe.Abort();
    }
    // Mode 1 with a height picture saves that picture as type 1; otherwise the image is saved with
    // its own code.
    HDIB picture = m_displayMode == 1 && m_heightPicture ? m_heightPicture : m_image;
    int type = picture == m_heightPicture ? 1 : m_typeCode;
    HDIB burnt = nullptr;
    // With a scale bar on, the bars are drawn into a copy that is saved as type 3 and then freed,
    // so the document's pictures stay unmarked.
    if (picture && (m_scaleOn || m_dotScaleOn)) {
        burnt = RenderScaleBars(*this, picture);
        if (!burnt) {
            ShowMessage(vtid::str::CannotWriteData, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        picture = burnt;
        type = 3;
    }
    // A null picture, as with no image, counts as a failed write.
    const bool written = picture && WritePicture(picture, path, type);
    if (burnt)
        GlobalFree(burnt);
    if (!written) {
        ShowMessage(vtid::str::CannotWriteData, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    m_saved = 1;
    return true;
}

// Describes the result for the VV3 writer and the hand-over blocks. heights points at the
// document's working rows, so it holds only while they are unchanged.
ResultPixels CImageDoc::Pixels() const {
    ResultPixels r;
    r.picture = m_display ? m_display : m_image;
    r.typeCode = m_typeCode;
    r.heights = &m_working;
    r.minimum = m_minimum;
    r.pitch = m_lens.umPerPixel;
    return r;
}

bool CImageDoc::SaveVv3(const std::string& path) {
    if (m_working.Empty()) {
        ShowMessage(kMsgNo3dData, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!WriteVv3File(path, Pixels())) {
        ShowMessage(vtid::str::CannotWriteData, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_saved = 1;
    return true;
}

// Returns 0 on success, otherwise a nonzero code. A block that cannot be built counts as a failed
// send.
UINT CImageDoc::TransferHeightMap() {
    if (m_working.Empty()) {
        ShowMessage(kMsgNo3dData, MB_OK | MB_ICONEXCLAMATION);
        return kMsgNo3dData;
    }
    std::vector<BYTE> block;
    UINT r = kMsgHeightTransferFailed;
    if (BuildHeightTransferBlock(Pixels(), block))
        r = SendToHeightViewer(block, m_viewerPath, m_handOverTiming);
    if (r != 0)
        ShowMessage(kMsgHeightTransferFailed, MB_OK | MB_ICONEXCLAMATION);
    return r;
}

UINT CImageDoc::TransferToAnalysis(bool imageOnly) {
    // The height picture shown without heights sends nothing, but the program is looked for
    // (and started) all the same.
    std::vector<std::vector<BYTE>> records;
    std::vector<BYTE> rec;
    bool built = true;
    // Mode 1 sends the height picture with m_step as its unit. imageOnly, or any other mode, sends
    // the image as GRAY with a unit of 1.0.
    if (!imageOnly && m_displayMode == 1) {
        if (!m_working.Empty() && m_heightPicture) {
            built = BuildImageTransferRecord(m_lens.umPerPixel, m_step, "HEIGHT", m_heightPicture, rec);
            records.push_back(rec);
        }
    } else {
        built = BuildImageTransferRecord(m_lens.umPerPixel, 1.0, "GRAY", m_image, rec);
        records.push_back(rec);
    }
    const UINT r =
        built ? SendToAnalysisProgram(records, m_analysisPath, m_handOverTiming) : kMsgAnalysisTransferFailed;
    if (r != 0)
        ShowMessage(kMsgAnalysisTransferFailed, MB_OK | MB_ICONEXCLAMATION);
    return r;
}

// ---- noise removal ---------------------------------------------------------------------------

void CImageDoc::RunCut(CutResult& out, const CutSettings& s, const std::function<void(int)>& progress) {
    // Selects noise pixels below the focus threshold into a mask and a copy of the heights, then
    // fills them. Type 0 interpolates and is the only type that reports progress or can be
    // cancelled; 1 fills with the lowest height, and any other type with the highest.
    MaskRows mask;
    out.noise = SelectNoise(m_heights, m_focus, NoiseThreshold(s.amount), mask, out.cut);
    // A negative count from SelectNoise marks a failed selection.
    if (out.noise < 0) {
        out.cancelled = true; // nothing to commit
        return;
    }
    if (s.type == 0) {
        const long long n = out.noise;
        const bool done = InterpolateAll(
            mask, out.cut,
            [&](long long total) { progress(n == 0 ? 0 : int(double(total) / double(n) * 100)); },
            [&] { return m_cancel.load(); });
        // A cancel that lands after the last pixel still counts, so a stopped run is never
        // committed.
        out.cancelled = !done || m_cancel.load();
    } else if (s.type == 1) {
        FillNoiseWithLowest(mask, out.cut);
    } else {
        FillNoiseWithHighest(mask, out.cut);
    }
    mask.Free();
    if (out.cancelled)
        return; // the smoothing of a cancelled cut would be thrown away
    // The filter is a percentage of the width: a map 2000 pixels wide with filter 3 smooths over
    // 60.
    if (s.filter != 0)
        SmoothHeights(out.cut, m_width / 100.0 * s.filter);
    // The preview marks a finished cut: Commit and InstallPreview take the result only when it is
    // set.
    out.preview = BuildHeightPicture(out.cut, nullptr, nullptr);
}

// Runs RunCut on m_worker. Each caller stops any earlier worker first, since assigning to a
// joinable std::thread terminates the program.
void CImageDoc::StartWorker(const CutSettings& s, HWND notify, int progressScale) {
    m_cancel = false; // cleared before the start, so an early cancel is never lost
    // Each start gets a new run number, carried by the done message, so a message from a stopped
    // run no longer matches m_run.
    const WPARAM run = ++m_run;
    m_worker = std::thread([this, s, notify, progressScale, run] {
        CutResult r;
        RunCut(r, s,
               [&](int pct) { PostMessage(notify, WM_WORK_PROGRESS, WPARAM(pct * progressScale / 100), 0); });
        if (progressScale != 100)
            PostMessage(notify, WM_WORK_PROGRESS, 100, 0);
        {
            std::lock_guard<std::mutex> lock(m_resultLock);
            // Stored under the lock because the window thread takes it in TakeResult or
            // StopWorker.
            m_result = std::move(r);
        }
        PostMessage(notify, WM_WORK_DONE, run, 0);
    });
}

// Joins the worker, which posts the done message as its last act, then moves the result out and
// leaves an empty one.
CImageDoc::CutResult CImageDoc::TakeResult() {
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard<std::mutex> lock(m_resultLock);
    CutResult r = std::move(m_result);
    m_result = CutResult{};
    return r;
}

// Type 0 runs on the worker and is committed in OnWorkDone. Types 1 and 2 run at once on this
// thread and are committed here. An empty height map or a type outside 0..2 does nothing.
void CImageDoc::RunNoiseCut(HWND notify) {
    StopWorker();
    if (m_heights.Empty() || m_cutType < 0 || m_cutType > 2)
        return;
    // m_busy stays 1 until Commit or StopWorker clears it.
    m_busy = 1;
    const CutSettings s{m_cutAmount, m_cutType, m_filterSize};
    if (m_cutType == 0) {
        StartWorker(s, notify, 100);
        return;
    }
    m_cancel = false;
    CutResult r;
    RunCut(r, s, [](int) {});
    Commit(r);
}

// False for a stale run number or an already stopped worker, so a late message changes nothing.
bool CImageDoc::OnWorkDone(WPARAM run) {
    if (run != m_run || !m_worker.joinable())
        return false;
    CutResult r = TakeResult();
    Commit(r);
    return true;
}

// Paints each pixel whose focus value falls below the threshold for that amount into a copy of the
// height picture, and shows the copy as the preview.
void CImageDoc::ShowNoisePreview(int amount) {
    if (!m_heightPicture || m_focus.Empty())
        return;
    HDIB copy = DibDuplicate(m_heightPicture);
    if (!copy)
        return;
    const int t = NoiseThreshold(amount);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (m_focus[y][x] < t)
                DibSetPixel(copy, x, y, 0, 255);
    if (m_preview)
        GlobalFree(m_preview);
    m_preview = copy;
    m_previewFlag = 1;
    ++m_generation;
    UpdateAllViews(nullptr);
}

// Like RunNoiseCut, but the result only replaces the preview. The worker's progress tops out at 90
// before the final 100, and OnPreviewDone installs the result. m_busy is left as it is.
void CImageDoc::PreviewCut(int amount, int type, int smoothing, HWND notify) {
    StopWorker();
    if (m_heights.Empty())
        return;
    const CutSettings s{amount, type, smoothing};
    if (type == 0) {
        // Flagged at once; until a new preview exists the view keeps drawing the height picture or
        // an older preview.
        m_previewFlag = 1;
        StartWorker(s, notify, 90);
        return;
    }
    m_cancel = false;
    CutResult r;
    RunCut(r, s, [](int) {});
    InstallPreview(r);
}

bool CImageDoc::OnPreviewDone(WPARAM run) {
    if (run != m_run || !m_worker.joinable())
        return false;
    CutResult r = TakeResult();
    InstallPreview(r);
    return true;
}

// Takes the preview DIB only from a finished cut and frees it otherwise, so r owns no DIB
// afterwards.
void CImageDoc::InstallPreview(CutResult& r) {
    m_lastNoiseCount = r.noise;
    m_lastCancelled = r.cancelled;
    if (!r.cancelled && r.preview) {
        if (m_preview)
            GlobalFree(m_preview);
        m_preview = r.preview;
        r.preview = nullptr;
        m_previewFlag = 1;
    } else if (r.preview) {
        GlobalFree(r.preview);
    }
    ++m_generation;
    UpdateAllViews(nullptr);
}

void CImageDoc::DiscardPreview() {
    StopWorker();
    if (m_preview)
        GlobalFree(m_preview);
    m_preview = nullptr;
    m_previewFlag = 0;
    // Redraws the height picture from the working rows, which a preview never changes.
    BuildHeightDisplay();
    UpdateAllViews(nullptr);
}

// A finished cut swaps its rows into the working rows, so r.cut then holds the old rows. A
// cancelled one keeps the working rows and only redraws.
void CImageDoc::Commit(CutResult& r) {
    ++m_generation;
    m_lastNoiseCount = r.noise;
    m_lastCancelled = r.cancelled;
    if (!r.cancelled && r.preview) {
        // The committed rows get their own minimum and step, so heights start at 0 and the step
        // describes the picture.
        m_working.Swap(r.cut);
        if (m_heightPicture)
            GlobalFree(m_heightPicture);
        m_heightPicture = r.preview;
        r.preview = nullptr;
        const HeightRange range = ScanHeightRange(m_working);
        m_minimum = range.min;
        // The step spreads the range over 256 levels: heights from 10 to 61 give (61 - 10) / 255 =
        // 0.2.
        m_step = (range.max - range.min) / 255.0;
    } else {
        if (r.preview)
            GlobalFree(r.preview);
        BuildHeightDisplay();
    }
    if (m_preview)
        GlobalFree(m_preview);
    m_preview = nullptr;
    m_previewFlag = 0;
    // Cleared on both paths, so the document is idle again.
    m_busy = 0;
    UpdateAllViews(nullptr);
}

// ---- settings --------------------------------------------------------------------------------

void CImageDoc::LoadScaleSettings() {
    std::string slotNames[5];
    // The five lens-name strings must have consecutive ids from Lens1Name, since each one indexes
    // slotNames by its distance from that id.
    for (UINT id = vtid::str::Lens1Name; id <= vtid::str::Lens5Name; ++id)
        slotNames[id - vtid::str::Lens1Name] = ui::ToUtf8(ui::LoadResString(id));
    // A slot without a dot count of its own shows a bar of 200 dots here.
    LensScale scaleDefaults;
    scaleDefaults.dots = 200;
    for (int i = 0; i < 5; ++i) {
        CalibSlot& s = m_slots[i];
        const LensKeys slot = LensKeys::Slot(i);
        // Defaults are the slot's resource name, 1.0 micrometre per pixel and an interval of 0.
        const LensCalibration calibration =
            ReadLensCalibration(slot, LensCalibration{slotNames[i], 1.0, 0.0}, kWholeNameBuffer);
        s.calib = calibration.umPerPixel;
        s.gap = calibration.interval;
        s.name = calibration.registeredName;
        const LensScale scale = ReadLensScale(slot, scaleDefaults);
        s.colour = COLORREF(int(scale.colour));
        s.length = scale.length;
        s.dots = scale.dots;
        s.ceiling = scale.ceiling;
        s.position = scale.position;
    }
    m_scaleColour = m_slots[0].colour;
    m_scalePosition = m_slots[0].position;
    m_wideController = ReadControllerSettings().controller == CTRL_MII;
    const ScaleSwitches switches = ReadScaleSwitches();
    m_scaleOn = switches.um;
    m_dotScaleOn = switches.dots;
    m_slot = ReadCurrentSlot();
    // A lens of the lens table: the table is read again (with each lens's own calibration
    // section), so that a calibration made in either window since counts.
    const CMLens* tableLens = nullptr;
    // A current slot outside 0..4 means a lens of the lens table.
    if ((m_slot < 0 || m_slot > 4) && m_lensTable) {
        m_lensTable->Reload();
        // When At gives no lens for the stored name, slot 0 is used below.
        tableLens = m_lensTable->At(m_lensTable->IndexOf(ReadCurrentLensName(kWholeNameBuffer)));
    }
    if (tableLens) {
        m_slot = -1;
        m_lens = ResultLens::FromTable(*tableLens);
        return;
    }
    if (m_slot < 0 || m_slot > 4)
        m_slot = 0; // a lens the table does not hold: the first slot
    m_lens = ResultLens::FromSlot(m_slots[m_slot]);
}

// A slot lens gets index -1 and only its registered name; name keeps its default.
ResultLens ResultLens::FromSlot(const CalibSlot& s) {
    ResultLens lens;
    lens.index = -1;
    lens.registeredName = s.name;
    lens.umPerPixel = s.calib;
    lens.interval = s.gap;
    lens.scaleColour = s.colour;
    lens.scalePosition = s.position;
    lens.scaleLength = s.length;
    lens.scaleDots = s.dots;
    lens.scaleCeiling = s.ceiling;
    return lens;
}

// Copies the table lens, keeping its own index.
ResultLens ResultLens::FromTable(const CMLens& m) {
    ResultLens lens;
    lens.index = m.m_index;
    lens.name = m.GetName();
    lens.registeredName = m.GetRegName();
    lens.umPerPixel = m.m_calib;
    lens.interval = m.m_gap;
    lens.scaleColour = m.m_scaleColor;
    lens.scalePosition = m.m_scalePos;
    lens.scaleLength = m.m_scaleLength;
    lens.scaleDots = m.m_scaleDots;
    lens.scaleCeiling = m.m_scaleCeiling;
    return lens;
}

// Both paths live under [APPPATH]; the analysis path defaults to empty and the viewer path to
// DefaultViewerPath().
void CImageDoc::LoadProgramPaths() {
    m_analysisPath = ReadIniString("APPPATH", "PVPPATH", "");
    m_viewerPath = ReadIniString("APPPATH", "BRXPATH", DefaultViewerPath().c_str());
}

void CImageDoc::SaveProgramPaths() const {
    WriteIniString("APPPATH", "PVPPATH", m_analysisPath.c_str());
    WriteIniString("APPPATH", "BRXPATH", m_viewerPath.c_str());
}
