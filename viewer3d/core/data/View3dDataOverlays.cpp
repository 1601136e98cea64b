// The contour and slice pictures of the 2D panes and the measurement picture fitted to a
// rectangle: View3dData members kept apart from the plane processing.
#include "ids/BrelvoxaIds.h"
#include "viewer3d/core/bitmaps/OverlayPictures.h"
#include "viewer3d/core/data/PlaneImages.h"
#include "viewer3d/core/data/View3dData.h"

#include <cstdlib>
#include <functional>

namespace v3d {

namespace {

// Locks the image and gives its width and the absolute value of its height, so an image stored
// with either row order yields a positive height; false when the lock fails or either size comes
// out zero.
bool sizeOf(HDIB dib, int* w, int* h) {
    GlobalLockGuard lock(dib);
    if (!lock)
        return false;
    *w = DibGetWidth(lock.get());
    *h = std::abs(static_cast<int>(DibGetHeight(lock.get())));
    return *w > 0 && *h > 0;
}

// Frees what the slot holds unless it is the very handle being stored, so storing the held handle
// again keeps it alive; storing null frees and empties the slot.
void replace(HDIB& slot, HDIB next) {
    if (slot && slot != next)
        GlobalFree(slot);
    slot = next;
}

// The height display image fitted for a pane, made again while it is flagged stale or none is
// kept.
HDIB overlayCache(View3dData& d, const RECT* target, HDIB& cache, int& stale,
                  const std::function<bool(RECT*)>& paneArea,
                  const std::function<HDIB(HDIB, int, int)>& resample, bool* noMemory) {
    *noMemory = false;
    int iw = 0, ih = 0;
    // Without a height display image there is nothing to fit; *noMemory stays false, so callers
    // report no refusal.
    if (!sizeOf(d.heightDisplay, &iw, &ih))
        return nullptr;
    // A cache that is not stale is reused as it is, whatever target is passed this time.
    if (!stale && cache)
        return cache;
    RECT area{};
    if (target)
        area = *target;
    else if (!paneArea(&area))
        return nullptr;
    int fw = 0, fh = 0;
    // A failed fit or a fitted size below one pixel gives null without a memory refusal.
    if (!FitSize(iw, ih, area.right - area.left, area.bottom - area.top, &fw, &fh) || fw < 1 || fh < 1)
        return nullptr;
    // Within a tenth of the image's size the image itself is kept: the pane stretches it.
    const bool resize = stale || std::abs(fw - iw) > iw / 10 || std::abs(fh - ih) > ih / 10;
    // Example: a 200-pixel-wide image fitted to 215 differs by 15, not more than 200/10 = 20, so a
    // same-size copy is kept; fitted to 230 it goes through the resample hook at 230.
    HDIB next = resize ? resample(d.heightDisplay, fw, fh) : ResampleDib(d.heightDisplay, iw, ih);
    // Only a failed copy or resample counts as a memory shortage.
    if (!next) {
        *noMemory = true;
        return nullptr;
    }
    replace(cache, next);
    stale = 0;
    return cache;
}

} // namespace

HDIB View3dData::ResampleImage(HDIB source, int /*type*/, int width, int height) {
    return ResampleDib(source, width, height);
}

int View3dData::MakeContourImage(const RECT* target, bool* refused) {
    bool noMemory = false;
    HDIB cache = overlayCache(
        *this, target, contourCache, contourStale,
        [this](RECT* a) { return OverlayTargetArea(kContentContour, a); },
        [this](HDIB s, int w, int h) { return ResampleImage(s, heightDisplayType, w, h); }, &noMemory);
    // The refusal flag is raised only when a cache existed but its picture failed, or when the
    // cache itself could not be made; a missing height display or a failed fit returns 0 quietly.
    HDIB picture = cache ? MakeContourPicture(cache, view_.contourCount, minLevel, maxLevel) : nullptr;
    *refused = !picture && (noMemory || cache);
    if (!picture)
        return 0;
    replace(contourOverlay, picture);
    return 1;
}

int View3dData::MakeBinaryImage(const RECT* target, bool* refused) {
    bool noMemory = false;
    HDIB cache = overlayCache(
        *this, target, binaryCache, binaryStale,
        [this](RECT* a) { return OverlayTargetArea(kContentSlice, a); },
        [this](HDIB s, int w, int h) { return ResampleImage(s, heightDisplayType, w, h); }, &noMemory);
    // The slice level is kept in calibrated units above the lowest level.
    const double zScale = calib_.zScale > 0.0 ? calib_.zScale : 1.0;
    // Example: a slice level of 5.0 with a z scale of 0.5 and a minimum level of 10 gives level
    // 20; a z scale that is not positive is taken as 1.
    HDIB picture = cache ? MakeSlicePicture(cache, view_.sliceLevel / zScale + minLevel) : nullptr;
    *refused = !picture && (noMemory || cache);
    if (!picture)
        return 0;
    replace(binaryOverlay, picture);
    return 1;
}

int View3dData::MakeTold(int (View3dData::*make)(const RECT*, bool*), const RECT* target) {
    bool refused = false;
    // Calls whichever of the two makers was passed, so both share the one message path.
    const int made = (this->*make)(target, &refused);
    if (refused)
        ShowProcessingMessage(bxid::str::CannotCreateImage);
    return made;
}

int View3dData::BuildContourImage(const RECT* target) {
    return MakeTold(&View3dData::MakeContourImage, target);
}

int View3dData::BuildBinaryImage(const RECT* target) {
    return MakeTold(&View3dData::MakeBinaryImage, target);
}

void View3dData::FreeOverlayPictures() {
    for (HDIB* picture : {&contourOverlay, &binaryOverlay, &contourCache, &binaryCache})
        replace(*picture, nullptr);
    // Marking both stale makes the next make rebuild each cache, whatever the target then is.
    contourStale = binaryStale = 1;
}

HDIB View3dData::CreateRoiImages(const RECT* rect) {
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return nullptr;
    // The old fitted images go before the source is checked, so a call without a texture leaves
    // both empty.
    replace(fitted, nullptr);
    replace(fittedDisplay, nullptr);
    HDIB source = regionCut[1] ? regionCut[1] : texture_;
    if (!source)
        return nullptr;
    fitted = ResampleImage(source, textureType_, rect->right - rect->left, rect->bottom - rect->top);
    if (!fitted) {
        ShowProcessingMessage(bxid::str::CannotCreateImage);
        return nullptr;
    }
    // When the display conversion fails the caller still gets the resampled image.
    fittedDisplay = DibConvertForDisplay(fitted, nullptr, windowStart, windowEnd, textureType_);
    return fittedDisplay ? fittedDisplay : fitted;
}

} // namespace v3d
