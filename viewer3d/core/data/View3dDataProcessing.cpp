// Plane processing and scene preparation of the 3D document: what the views draw is derived
// here from the texture and height planes after a load and after every setting that changes
// the picture.
#include "ids/BrelvoxaIds.h"
#include "viewer3d/core/data/View3dData.h"

#include "platform/MessageSink.h"
#include "viewer3d/core/bitmaps/OverlayPictures.h"
#include "viewer3d/core/bitmaps/PaletteTable.h"
#include "viewer3d/core/data/PlaneImages.h"
#include "viewer3d/core/data/SlotImageType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>

namespace v3d {

namespace {

void freeDib(HDIB& h) {
    if (h)
        GlobalFree(h);
    h = nullptr;
}

// Unlike the overlay helper, the height keeps its sign and zero sizes still return true;
// ProcessPlanes checks for negative sizes itself.
bool sizeOf(HDIB dib, int* w, int* h, int* bits = nullptr) {
    if (!dib)
        return false;
    GlobalLockGuard lock(dib);
    if (!lock)
        return false;
    *w = DibGetWidth(lock.get());
    *h = DibGetHeight(lock.get());
    if (bits)
        *bits = DibGetBitCount(lock.get());
    return true;
}

// Range of a type by its low 7 bits.
int rangeOfType(int type) {
    // Only the low 7 bits count: for example 0x85 masks to 5 and gives 4095; any code not listed
    // gives 255.
    switch (type & 0x7F) {
    case 4:
    case 7:
    case 10:
        return 1023;
    case 5:
    case 8:
    case 11:
        return 4095;
    case 6:
    case 9:
    case 12:
        return 65535;
    default:
        return 255;
    }
}

// True only when a colour table is read and each of its 256 entries holds i in red, green and
// blue.
bool isGreyRamp(HDIB dib) {
    RgbEntry t[256];
    if (!DibGetColorTable(dib, t))
        return false;
    for (int i = 0; i < 256; ++i)
        if (t[i].red != i || t[i].green != i || t[i].blue != i)
            return false;
    return true;
}

// The preset Z scale the scene starts with for a scale factor f.
double presetForScale(double f) {
    // Example: f = 4 gives m = 0.25, which falls in 0.18..0.36 and yields 0.2; f above about 11 (m
    // below 0.09) yields 0.0, and f of 1 or less yields 1.0.
    if (f <= 1.0)
        return 1.0;
    const double m = 1.0 / f;
    return m < 0.09   ? 0.0
           : m < 0.18 ? 0.1
           : m < 0.36 ? 0.2
           : m < 0.54 ? 0.4
           : m < 0.72 ? 0.6
           : m < 0.9  ? 0.8
                      : 1.0;
}

} // namespace

void View3dData::ShowProcessingMessage(unsigned id) {
    ShowMessage(id, MB_OK | MB_ICONEXCLAMATION);
}

void View3dData::BuildHeightHistogram() {
    // The level range of the height display image.
    if (!heightDisplay)
        return;
    GlobalLockGuard lock(heightDisplay);
    const BYTE* b = lock.get();
    const int w = DibGetWidth(b), h = DibGetHeight(b), bits = DibGetBitCount(b);
    int lo = INT32_MAX, hi = INT32_MIN;
    // A negative width gives an empty row buffer rather than an invalid size.
    std::vector<int> row(size_t(std::max(w, 0)));
    for (int y = 0; y < h; ++y) {
        const int n = DibReadRow(row.data(), b, 0, y, w);
        for (int x = 0; x < n; ++x)
            lo = std::min(lo, row[x]), hi = std::max(hi, row[x]);
    }
    // An image with no pixels leaves lo above hi; in either case, and for depths other than 8 or
    // 16 bits, the stored levels stay as they were.
    if (lo > hi || (bits != 8 && bits != 16))
        return;
    minLevel = lo;
    maxLevel = hi;
}

HDIB View3dData::BuildHeightDisplay(HDIB source, bool* smoothingRefused) const {
    int w = 0, h = 0;
    if (!sizeOf(source, &w, &h))
        return nullptr;
    // A full-size cut is a separate copy, so the smoothing below never alters the source plane.
    HDIB display = CutDib(source, RECT{0, 0, w, h});
    if (!display)
        return nullptr;
    if (view_.smoothingOn)
        SmoothHeightImage(display, view_.smoothingMethod, view_.smoothingWidth, smoothingRefused);
    RgbEntry grey[256];
    LoadPaletteTable(grey, -1);
    DibSetColorTable(display, grey);
    return display;
}

int View3dData::ProcessPlanes(int format, int slotType) {
    // 1. The texture: palette, type, display window and display image.
    texturePalette.DeleteObject();
    freeDib(textureDisplay);
    int w = 0, h = 0, bits = 0;
    if (!sizeOf(texture_, &w, &h, &bits))
        return 0;
    // A negative size is refused here: the texture is freed and the data-too-large message shown.
    if (w < 0 || h < 0) {
        freeDib(texture_);
        ShowProcessingMessage(bxid::str::DataTooLarge);
        return 0;
    }
    // When no display palette can be made, the texture type, display window and display image are
    // left untouched, but processing still goes on.
    if (DibCreateDisplayPalette(texture_, &texturePalette, 0)) {
        switch (bits) {
        case 8:
            // 8-bit textures are type 0 with a pure grey ramp, else 1; 16 and 48 bits take the
            // reader's slot type, or 6 and 9 when it gave none.
            textureType_ = isGreyRamp(texture_) ? 0 : 1;
            break;
        case 16:
            textureType_ = slotType < 0 ? 6 : slotType;
            break;
        case 24:
            textureType_ = 3;
            break;
        case 48:
            textureType_ = slotType < 0 ? 9 : slotType;
            break;
        default:
            textureType_ = -1;
            break;
        }
        // The display window and the height maximum are set only while unset, so values a reader
        // stored stand.
        if (windowStart < 0 || windowEnd < 0) {
            windowStart = 0;
            windowEnd = rangeOfType(textureType_);
        }
        if (heightMax_ == -1)
            heightMax_ = rangeOfType(textureType_);
        textureDisplay = DibConvertForDisplay(texture_, nullptr, windowStart, windowEnd, textureType_);
    } else {
        texturePalette.DeleteObject();
    }
    // 2. The processing interior.
    interior[0] = 1, interior[1] = 1, interior[2] = w - 2, interior[3] = h - 2;
    // 3. The scene.
    if (!RebuildScene())
        return 0;
    // 4. Height types.
    if (heightType_ == -1) {
        // An unknown height type comes from the height plane's depth (8 bits gives 0, else 6);
        // without a height plane, texture types 7, 8 and 9 give 4, 5 and 6, and any other gives 0.
        int hw = 0, hh = 0, hb = 0;
        if (sizeOf(height_, &hw, &hh, &hb))
            heightType_ = hb == 8 ? 0 : 6;
        else
            heightType_ = textureType_ == 7 ? 4 : textureType_ == 8 ? 5 : textureType_ == 9 ? 6 : 0;
    }
    // The display uses the grey code of a pseudo-colour type (1 to 0, 10 to 4, 11 to 5, 12 to 6),
    // the inverse of the mapping in ApplyHeightPalette.
    heightDisplayType = heightType_ == 1    ? 0
                        : heightType_ == 10 ? 4
                        : heightType_ == 11 ? 5
                        : heightType_ == 12 ? 6
                                            : heightType_;
    // 5. The measure view's height cut and its display image.
    freeDib(heightCutMeasure);
    // Without a non-empty 3D cut the measure view's height cut stays freed.
    freeDib(profileDisplay);
    if (cut3d.right > cut3d.left && cut3d.bottom > cut3d.top)
        heightCutMeasure = CutDib(height_, cut3d);
    profileDisplay = BuildHeightDisplay(GetHeightSource(1));
    // 6. Lines through the middle, except for document files whose stored positions stand.
    if (format != 6) {
        // Example: a 200 x 100 texture puts the horizontal line at row 50 and the vertical line at
        // column 100.
        SetLinePosition(kLineHorizontal, h / 2);
        SetLinePosition(kLineVertical, w / 2);
    }
    // 7.
    ResetLinePositions(kAllLineKinds);
    // The profile and roughness are those of the current measuring line (setting both lines
    // above leaves the last one's, and a document file sets none).
    ExtractProfile(lineKind_);
    ComputeRoughness();
    // 8. Histogram, level range and perimeter.
    RebuildAreaData();
    // 9. The slice level in the middle of the height range.
    if (format != 6)
        view_.sliceLevel = calib_.zScale * (maxLevel - minLevel) * 0.5;
    // 10.
    binaryStale = contourStale = sceneReady = 1;
    // Both measurement pitches take the single document pitch.
    measure_.xPitch = measure_.yPitch = pitch_;
    // 11. State repair.
    if (measure_.lineMode != 0 && measure_.lineMode != 1)
        measure_.lineMode = 0;
    // The line count is kept odd and between 1 and 19: for example 4 or 21 becomes 1.
    if (measure_.lineCount < 1 || measure_.lineCount > 19 || measure_.lineCount % 2 == 0)
        measure_.lineCount = 1;
    return 1;
}

int View3dData::RebuildScene() {
    // Returns before anything is freed, so a missing texture leaves the earlier derived images in
    // place.
    if (!texture_)
        return 0;
    freeDib(heightDisplay);
    freeDib(levelledHeight);
    freeDib(glTexture);
    DeleteGlLists();
    const ProcParams& params = GlobalProcParams();
    // Only while the parameter source is 1 do the global smoothing settings override the
    // document's.
    if (paramSource_ == 1) {
        view_.smoothingOn = params.smoothingOn;
        view_.smoothingMethod = params.smoothingMethod;
        view_.smoothingWidth = params.smoothingWidth;
    }
    // The 3D scene uses the first region cut when one exists, else the whole texture.
    HDIB source = regionCut[0] ? regionCut[0] : texture_;
    int bits = 0;
    sizeOf(source, &sourceWidth, &sourceHeight, &bits);
    // A height plane is derived only when none was read; when that fails the message is shown but
    // the scene is still built, without a height display image.
    if (!height_) {
        height_ = DeriveHeightPlane(source);
        if (!height_)
            ShowProcessingMessage(bxid::str::CannotCreateImage);
    }
    freeDib(heightCut3d);
    if (cut3d.right > cut3d.left && cut3d.bottom > cut3d.top)
        heightCut3d = CutDib(height_, cut3d);
    heightDisplay = BuildHeightDisplay(GetHeightSource(0));
    if (GetHeightSource(0) && !heightDisplay)
        ShowProcessingMessage(bxid::str::CannotCreateImage);
    // The levelled image also narrows minLevel and maxLevel, which the scale factor below uses.
    if (heightDisplay)
        levelledHeight = BuildLevelledImage(heightDisplay, &minLevel, &maxLevel);
    bool tooLarge = false;
    glTexture = BuildGlTexture(source, windowStart, windowEnd, &tooLarge);
    if (tooLarge)
        ShowProcessingMessage(bxid::str::DataTooLarge);
    // Every rebuild starts the scene from the identity rotation.
    std::fill(std::begin(rotationMatrix), std::end(rotationMatrix), 0.0);
    rotationMatrix[0] = rotationMatrix[5] = rotationMatrix[10] = rotationMatrix[15] = 1.0;

    textureOn = view_.displayMode == 0 ? 1 : 0;
    // Example: a 200 x 100 source with an xy pitch of 0.5 in height units gives length 100; levels
    // 0..250 with a z scale of 1 give f = 2.5, a scale factor of -0.4 and, when the preset is not
    // fixed or free, the preset 0.4.
    const double length = double(std::max(sourceWidth, sourceHeight)) * XyPitchInZUnit();
    double f = 1.0;
    scaleFactor = 1.0f;
    if (length > 0) {
        f = (maxLevel - minLevel) * calib_.zScale / length;
        scaleFactor = f > 1.0 ? float(-1.0 / f) : 1.0f;
    }
    sceneScale = f;
    if (paramSource_ == 1) {
        view_.contourCount = params.contourCount;
        view_.zAxisLength = params.zAxisLength;
        view_.zAxisFixed = params.zAxisFixed;
        view_.scaleLinesShown = params.scaleLinesShown;
        view_.zScaleFixed = params.zScaleFixed;
        // With the z scale fixed, the preset and the free flag come from the globals; otherwise
        // the preset comes from them only while free scaling is on, else from f.
        if (params.zScaleFixed) {
            view_.zScalePreset = params.zScalePreset;
            view_.zScaleFreeOn = params.zScaleFreeOn;
        } else {
            view_.zScaleFreeOn = params.zScaleFreeOn;
            view_.zScalePreset = params.zScaleFreeOn ? params.zScalePreset : presetForScale(f);
        }
        view_.rotationFixed = params.rotationFixed;
        view_.rotationX = params.rotationX;
        view_.rotationY = params.rotationY;
        view_.rotationZ = params.rotationZ;
        view_.zoom = params.zoom;
        // The fixed view is applied only after the rotation and zoom values have been copied in.
        if (view_.rotationFixed)
            ApplyFixedView();
    }
    MakeAxisTexts();
    // The display lists are built before the views are told the scene is ready.
    BuildSceneLists(kListAll);
    OnScenePrepared();
    return 1;
}

int View3dData::ReprocessHeight() {
    // The new height pictures are made beside those shown, which go only once every one of them
    // is made: memory refused midway (a picture, the smoothing's working copy) leaves the
    // document as it was, and the user is told why the heights did not change.
    HDIB made[3] = {}; // height display, levelled, profile display
    int lo = minLevel, hi = maxLevel;
    bool refused = false;
    try {
        const HDIB source = GetHeightSource(0), profileSource = GetHeightSource(1);
        made[0] = BuildHeightDisplay(source, &refused);
        // A null result from a present source counts as refused; a missing source gives null
        // without refusal.
        refused = refused || (source && !made[0]);
        int w = 0, h = 0, bits = 0;
        if (!refused && sizeOf(made[0], &w, &h, &bits)) {
            made[1] = BuildLevelledImage(made[0], &lo, &hi);
            // Only 8- and 16-bit display images get a levelled image, so only they can refuse it.
            refused = (bits == 8 || bits == 16) && !made[1]; // other depths have none
        }
        if (!refused) {
            made[2] = BuildHeightDisplay(profileSource, &refused);
            refused = refused || (profileSource && !made[2]);
        }
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    // On any refusal all three new pictures go and the shown ones stay untouched.
    if (refused) {
        for (HDIB& dib : made)
            freeDib(dib);
        ShowProcessingMessage(bxid::str::NotEnoughMemory);
        return 0;
    }
    freeDib(heightDisplay);
    freeDib(levelledHeight);
    freeDib(profileDisplay);
    heightDisplay = made[0];
    levelledHeight = made[1];
    profileDisplay = made[2];
    // The level range changes only when a levelled image was made.
    if (levelledHeight)
        minLevel = lo, maxLevel = hi;
    // The profile and its roughness are those of the heights now shown (smoothing and pitch
    // change them); the graph measures again from this profile when it is drawn.
    ExtractProfile(lineKind_);
    ComputeRoughness();
    MakeAxisTexts();
    // The colour and white material lists do not depend on the heights and are left as built.
    BuildSceneLists(kListSurface | kListFrameBox | kListTexts);
    RebuildAreaData();
    OnScenePrepared();
    return 1;
}

int View3dData::RebuildExtentLists() {
    MakeAxisTexts();
    BuildSceneLists(kListFrameBox | kListTexts);
    return 1;
}

int View3dData::RebuildGlLists() {
    textureOn = view_.displayMode == 0 ? 1 : 0;
    BuildSceneLists(kListColorMaterial | kListSurface | kListFrameBox);
    return 1;
}

int View3dData::ApplyRoi(int flag, const RECT& rect) {
    // Any flag other than 0 does nothing and still reports success.
    if (flag != 0)
        return 1;
    const int pair = screenMode_ == kScreenMeasure ? 1 : 0; // the region pair of the screen
    freeDib(regionCut[pair]);
    freeDib(regionCutDisplay[pair]);
    // An empty rectangle removes the screen's region cut, so the whole texture is used again.
    const bool cut = rect.right - rect.left >= 1 && rect.bottom - rect.top >= 1;
    if (cut) {
        regionCut[pair] = CutDib(texture_, rect);
        if (regionCut[pair])
            regionCutDisplay[pair] =
                DibConvertForDisplay(regionCut[pair], nullptr, windowStart, windowEnd, textureType_);
    }
    int cw = 0, ch = 0;
    // Returns 1 even when neither the cut nor the texture has a readable size.
    if (!sizeOf(regionCut[pair] ? regionCut[pair] : texture_, &cw, &ch))
        return 1;
    // On the measure screen the lines move to the middle of the cut, the ROI is cleared and the
    // profile and roughness are taken again.
    if (pair == 1) {
        SetLinePosition(kLineHorizontal, ch / 2);
        SetLinePosition(kLineVertical, cw / 2);
        freeDib(heightCutMeasure);
        if (cut)
            heightCutMeasure = CutDib(height_, rect);
        freeDib(profileDisplay);
        profileDisplay = BuildHeightDisplay(GetHeightSource(1));
        roi_ = RECT{};
        ResetLinePositions(kAllLineKinds);
        ExtractProfile(lineKind_);
        ComputeRoughness();
    } else {
        // On the 3D screen the interior follows the cut with a one-pixel border, the scene and
        // area data are rebuilt and the slice level goes to the middle of the new range.
        interior[0] = 1, interior[1] = 1, interior[2] = cw - 2, interior[3] = ch - 2;
        cut3d = cut ? rect : RECT{};
        RebuildScene();
        RebuildAreaData();
        SetSliceLevel(calib_.zScale * (maxLevel - minLevel) * 0.5);
        binaryStale = contourStale = 1;
    }
    return 1;
}

int View3dData::ApplyHeightPalette() {
    if (!height_)
        return 0;
    RgbEntry table[256];
    const bool pseudo = view_.displayMode == 1 || view_.displayMode == 2;
    for (int i = 0; i < 256; ++i) {
        if (pseudo) {
            double r = 0, g = 0, b = 0;
            PseudoColour(i, &r, &g, &b);
            // Each colour component from PseudoColour is scaled by 255 and truncated to a byte.
            table[i] = RgbEntry{BYTE(r * 255), BYTE(g * 255), BYTE(b * 255), 0};
        } else {
            table[i] = RgbEntry{BYTE(i), BYTE(i), BYTE(i), 0};
        }
    }
    // When the table cannot be set, the height type keeps its code.
    if (!DibSetColorTable(height_, table))
        return 0;
    // The type code flips between its grey and pseudo-colour form (0/1, 4/10, 5/11, 6/12); other
    // codes stay.
    if (pseudo)
        heightType_ = heightType_ == 0   ? 1
                      : heightType_ == 4 ? 10
                      : heightType_ == 5 ? 11
                      : heightType_ == 6 ? 12
                                         : heightType_;
    else
        heightType_ = heightType_ == 1    ? 0
                      : heightType_ == 10 ? 4
                      : heightType_ == 11 ? 5
                      : heightType_ == 12 ? 6
                                          : heightType_;
    return 1;
}

int View3dData::EnsureHistogram() {
    // An existing histogram is kept, so this never rebuilds the area data a second time.
    if (!area_.histogram.empty())
        return 0;
    RebuildAreaData();
    return 1;
}

void View3dData::RebuildAreaData() {
    // The curve's maximum only grows while the curve is built, so a curve of an earlier image
    // must not stand beside the new one: everything starts from zero.
    BuildHeightHistogram();
    // A negative maximum level still gives one entry.
    area_.perimeter.assign(size_t(std::max(maxLevel, 0)) + 1, 0.0);
    std::fill(std::begin(area_.curve), std::end(area_.curve), 0.0);
    area_.curveMax = 0.0;
    BuildPerimeterCurve();
}

int View3dData::UpdateSliceMeasures() {
    const double z = calib_.zScale;
    // A z scale that is not positive, or a non-finite slice level, stores nothing.
    if (!(z > 0.0) || !std::isfinite(view_.sliceLevel))
        return 0;
    // Example: a slice level of 12.5 with a z scale of 0.5 and minimum level 3 gives 25 + 3 = 28,
    // so the area is pitch squared times histogram entry 28.
    const double index = std::trunc(view_.sliceLevel / z + minLevel);
    if (!(index >= 0.0) || index > double(INT32_MAX))
        return 0;
    const size_t i = size_t(index);
    int stored = 0;
    if (i < area_.histogram.size())
        stored = SetSliceArea(pitch_ * pitch_ * area_.histogram[i]);
    // The perimeter is stored only when the area data's flag is set; an entry of 0 is measured
    // again on every call, since 0 marks it as not yet measured.
    if (area_.flag && i < area_.perimeter.size()) {
        if (area_.perimeter[i] == 0.0)
            area_.perimeter[i] = MeasureSlicePerimeter(int(i));
        SetSlicePerimeter(area_.perimeter[i] * pitch_);
    }
    return stored;
}

void View3dData::MakeAxisTexts() {
    // A unit matching one of the eight unit texts is shown by its ASCII spelling, unless that
    // spelling is empty; any other unit text is shown as it is.
    auto label = [](const std::string& unit) {
        for (int i = 0; i < 8; ++i)
            if (LoadText(kUnitStringFirst + i) == unit) {
                const std::string l = LoadText(kAsciiUnitStringFirst + i);
                return l.empty() ? unit : l;
            }
        return unit;
    };
    auto text = [](double v, const std::string& unit) {
        char b[100];
        // Texts longer than the 100-byte buffer are cut by snprintf.
        std::snprintf(b, sizeof b, "%.2f %s", v, unit.c_str());
        return std::string(b);
    };
    const std::string xy = label(calib_.xyUnit), z = label(calib_.zUnit);
    extentTexts[0] = text(sourceWidth * pitch_, xy);
    extentTexts[1] = text(sourceHeight * pitch_, xy);
    const double range = (maxLevel - minLevel) * calib_.zScale;
    // With a fixed z axis the z extent shows the fixed length and the range gets its own text;
    // otherwise the z extent is the range plus the base offset and the range text is empty.
    if (view_.zAxisFixed) {
        extentTexts[2] = text(view_.zAxisLength, z);
        rangeText = text(range, z);
    } else {
        extentTexts[2] = text(range + baseOffset_, z);
        rangeText.clear();
    }
    baseText = text(baseOffset_, z);
}

} // namespace v3d
