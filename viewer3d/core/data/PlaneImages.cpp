/*
 * Derives and converts device-independent bitmaps held in global memory blocks: a grey height
 * plane, cut and nearest-neighbour resampled copies, an in-place smoothing of grey height images,
 * a contrast-stretched 8-bit display image and an RGB texture. The helpers read a bitmap's header
 * under a lock, create a bitmap of the same depth with its grey table copied, and address rows
 * from the top although the stored rows run from the bottom. Each builder returns a new block and
 * leaves its source unchanged; temporary blocks made along the way are freed here with GlobalFree.
 */
#include "viewer3d/core/data/PlaneImages.h"

#include "viewer3d/core/bitmaps/Dib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace v3d {

namespace {

// Header values of one bitmap; stride is the byte length of one stored row as DibStride gives it.
struct Info {
    int w = 0, h = 0, bits = 0;
    uint64_t stride = 0;
};

// False for a null handle, a failed lock or a width or height not above zero, so a negative
// (top-down) height fails too; in those last cases info is still filled.
bool infoOf(HDIB dib, Info* info) {
    if (!dib)
        return false;
    GlobalLockGuard lock(dib);
    if (!lock)
        return false;
    info->w = DibGetWidth(lock.get());
    info->h = DibGetHeight(lock.get());
    info->bits = DibGetBitCount(lock.get());
    info->stride = DibStride(info->w, info->bits);
    return info->w > 0 && info->h > 0;
}

int kindOfBits(int bits) {
    switch (bits) {
    case 8:
        return kKindGrey8;
    case 16:
        return kKindGrey16;
    case 24:
        return kKindRgb24;
    case 48:
        return kKindRgb48;
    default:
        return -1;
    }
}

// A new bitmap of the source's depth and table.
HDIB sameKind(HDIB source, int w, int h) {
    // Only 8- and 16-bit bitmaps get the source's table; when it cannot be read, the new bitmap
    // keeps the table DibCreate gave it.
    Info s;
    if (!infoOf(source, &s))
        return nullptr;
    HDIB out = DibCreate(w, h, kindOfBits(s.bits));
    if (out && (s.bits == 8 || s.bits == 16)) {
        RgbEntry table[256];
        if (DibGetColorTable(source, table))
            DibSetColorTable(out, table);
    }
    return out;
}

// Row y from the top.
BYTE* rowOf(BYTE* block, const Info& i, int y) {
    // Stored rows run bottom-up, so with h = 4 the top row y = 0 is stored row 3.
    return DibGetBits(block) + uint64_t(i.h - 1 - y) * i.stride;
}

int greyOf(int r, int g, int b) {
    // Integer weights of 0.3, 0.6 and 0.1; red 100, green 200, blue 50 gives (300 + 1200 + 50) /
    // 10 = 155.
    return (3 * r + 6 * g + b) / 10;
}

} // namespace

HDIB DeriveHeightPlane(HDIB source) {
    Info s;
    if (!infoOf(source, &s))
        return nullptr;
    // A grey source is already a height plane and is copied whole.
    if (s.bits == 8 || s.bits == 16)
        return CutDib(source, RECT{0, 0, s.w, s.h});
    HDIB out = DibCreate(s.w, s.h, s.bits == 24 ? kKindGrey8 : kKindGrey16);
    if (!out)
        return nullptr;
    GlobalLockGuard in(source), o(out);
    Info d;
    infoOf(out, &d);
    // Pixels are stored blue, green, red (two little-endian bytes each at 48 bits), so red is read
    // at the highest offset.
    for (int y = 0; y < s.h; ++y) {
        const BYTE* r = rowOf(in.get(), s, y);
        BYTE* t = rowOf(o.get(), d, y);
        for (int x = 0; x < s.w; ++x)
            if (s.bits == 24)
                t[x] = BYTE(greyOf(r[3 * x + 2], r[3 * x + 1], r[3 * x]));
            else
                le::put16(t + 2 * x, uint16_t(greyOf(le::get16(r + 6 * x + 4), le::get16(r + 6 * x + 2),
                                                     le::get16(r + 6 * x))));
    }
    return out;
}

HDIB CutDib(HDIB source, const RECT& rect) {
    Info s;
    if (!infoOf(source, &s))
        return nullptr;
    // The rectangle is clipped to the bitmap, right and bottom exclusive: {-5, 0, 10, 3} on an 8×8
    // bitmap becomes columns 0..7 and rows 0..2, an 8×3 result.
    const LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
    const LONG right = std::min<LONG>(rect.right, s.w), bottom = std::min<LONG>(rect.bottom, s.h);
    if (right <= left || bottom <= top)
        return nullptr;
    HDIB out = sameKind(source, right - left, bottom - top);
    if (!out)
        return nullptr;
    Info d;
    infoOf(out, &d);
    GlobalLockGuard in(source), o(out);
    // Pixels are whole bytes, so each row is one memcpy starting at the left column.
    const int bytes = s.bits / 8;
    for (int y = 0; y < d.h; ++y)
        std::memcpy(rowOf(o.get(), d, y), rowOf(in.get(), s, top + y) + uint64_t(left) * bytes,
                    uint64_t(d.w) * bytes);
    return out;
}

HDIB ResampleDib(HDIB source, int width, int height) {
    Info s;
    if (!infoOf(source, &s) || width <= 0 || height <= 0)
        return nullptr;
    HDIB out = sameKind(source, width, height);
    if (!out)
        return nullptr;
    Info d;
    infoOf(out, &d);
    GlobalLockGuard in(source), o(out);
    const int bytes = s.bits / 8;
    for (int y = 0; y < height; ++y) {
        // Nearest neighbour by truncation: 3 source rows stretched to 5 take rows 0, 0, 1, 1, 2;
        // the 64-bit product keeps large sizes from overflowing.
        const BYTE* r = rowOf(in.get(), s, int(int64_t(y) * s.h / height));
        BYTE* t = rowOf(o.get(), d, y);
        for (int x = 0; x < width; ++x)
            std::memcpy(t + uint64_t(x) * bytes, r + (int64_t(x) * s.w / width) * bytes, bytes);
    }
    return out;
}

// Smooths an 8- or 16-bit bitmap in place with a cross of half-width 2, 4, 8 or 12 picked by
// widthIndex; false for another index or depth, an unreadable bitmap or refused memory, and only
// the last case sets refused.
bool SmoothHeightImage(HDIB image, int method, int widthIndex, bool* refused) {
    if (refused)
        *refused = false;
    static const int kHalf[4] = {2, 4, 8, 12};
    static const int w0[] = {-3, 12, 17, 12, -3};
    static const int w1[] = {-21, 14, 39, 54, 59, 54, 39, 14, -21};
    static const int w2[] = {-21, -6, 7, 18, 27, 34, 39, 42, 43, 42, 39, 34, 27, 18, 7, -6, -21};
    static const int w3[] = {-253, -138, -33, 62,  147, 222, 287, 342, 387, 422, 447,  462, 467,
                             462,  447,  422, 387, 342, 287, 222, 147, 62,  -33, -138, -253};
    static const int* const kWeights[4] = {w0, w1, w2, w3};
    // Each divisor is twice the kernel's sum minus its centre weight, the total weight of the
    // cross: for the 5-tap kernel, 2 × 35 − 17 = 53, so a flat area keeps its value.
    static const int kDivisor[4] = {53, 403, 603, 9883};
    Info s;
    if (widthIndex < 0 || widthIndex > 3 || !infoOf(image, &s) || (s.bits != 8 && s.bits != 16))
        return false;
    const int h = kHalf[widthIndex];
    // An image this small is left unchanged and counts as done.
    if (s.w <= 2 * h || s.h <= 2 * h)
        return true; // no pixel lies far enough from the border
    GlobalLockGuard lock(image);
    // The samples are copied first so every pixel reads its neighbours unsmoothed, not values this
    // pass already wrote.
    std::vector<int> src;
    try {
        src.resize(size_t(s.w) * size_t(s.h));
    } catch (const std::bad_alloc&) {
        if (refused)
            *refused = true;
        return false;
    }
    for (int y = 0; y < s.h; ++y) {
        const BYTE* r = rowOf(lock.get(), s, y);
        for (int x = 0; x < s.w; ++x)
            src[size_t(y) * s.w + x] = s.bits == 8 ? r[x] : le::get16(r + 2 * x);
    }
    const int maximum = s.bits == 8 ? 255 : 65535;
    const int* weights = kWeights[widthIndex];
    // A border of h pixels on every side keeps its original values.
    for (int y = h; y < s.h - h; ++y) {
        BYTE* row = rowOf(lock.get(), s, y);
        for (int x = h; x < s.w - h; ++x) {
            const int centre = src[size_t(y) * s.w + x];
            int64_t sum = 0;
            int64_t divisor = 0;
            // Method 0 averages the 4h + 1 pixels of the row and column through the pixel, the
            // centre counted once: 9 pixels for h = 2.
            if (method == 0) {
                for (int j = -h; j <= h; ++j)
                    sum += src[size_t(y) * s.w + x + j] + src[size_t(y + j) * s.w + x];
                sum -= centre;
                divisor = 4 * h + 1;
            } else {
                for (int j = -h; j <= h; ++j)
                    sum += int64_t(weights[j + h]) *
                           (src[size_t(y) * s.w + x + j] + src[size_t(y + j) * s.w + x]);
                sum -= int64_t(weights[h]) * centre;
                divisor = kDivisor[widthIndex];
            }
            // Negative weights can push the sum outside the sample range, so it is clamped; the
            // division truncates toward zero.
            const int v = int(std::clamp<int64_t>(sum / divisor, 0, maximum));
            if (s.bits == 8)
                row[x] = BYTE(v);
            else
                le::put16(row + 2 * x, uint16_t(v));
        }
    }
    return true;
}

// Stretches the range of the sample values to 0..255 in a new 8-bit bitmap and reports that range
// through minLevel and maxLevel when they are given.
HDIB BuildLevelledImage(HDIB display, int* minLevel, int* maxLevel) {
    Info s;
    if (!infoOf(display, &s) || (s.bits != 8 && s.bits != 16))
        return nullptr;
    int lo = INT32_MAX, hi = INT32_MIN;
    {
        GlobalLockGuard lock(display);
        // 16-bit: every pixel; 8-bit: the interior (outermost rows and columns left out).
        const int inset = s.bits == 8 && s.w > 2 && s.h > 2 ? 1 : 0;
        for (int y = inset; y < s.h - inset; ++y) {
            const BYTE* r = rowOf(lock.get(), s, y);
            for (int x = inset; x < s.w - inset; ++x) {
                const int v = s.bits == 8 ? r[x] : le::get16(r + 2 * x);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    if (minLevel)
        *minLevel = lo;
    if (maxLevel)
        *maxLevel = hi;
    // One entry per possible sample value: with lo 50 and hi 150, the value 100 maps to 255 × 50 /
    // 100 = 127; a flat image, hi equal to lo, maps to 0.
    std::vector<BYTE> table(s.bits == 8 ? 256 : 65536);
    for (size_t v = 0; v < table.size(); ++v) {
        const int iv = int(v);
        if (iv < lo)
            table[v] = 0;
        else if (iv > hi)
            table[v] = 255;
        else
            table[v] = hi > lo ? BYTE(int64_t(255) * (iv - lo) / (hi - lo)) : 0;
    }
    HDIB out = DibCreate(s.w, s.h, kKindGrey8);
    if (!out)
        return nullptr;
    {
        GlobalLockGuard in(display), o(out);
        Info d;
        infoOf(out, &d);
        for (int y = 0; y < s.h; ++y) {
            const BYTE* r = rowOf(in.get(), s, y);
            BYTE* t = rowOf(o.get(), d, y);
            for (int x = 0; x < s.w; ++x)
                t[x] = table[s.bits == 8 ? r[x] : le::get16(r + 2 * x)];
        }
    }
    // An image under 512 on both sides is enlarged so its longer side is 512, keeping the ratio:
    // 200×100 becomes 512×256; if that fails, null is returned.
    if (s.w < 512 && s.h < 512) {
        const int w = s.w >= s.h ? 512 : std::max(1, int(int64_t(512) * s.w / s.h));
        const int h = s.w >= s.h ? std::max(1, int(int64_t(512) * s.h / s.w)) : 512;
        HDIB big = ResampleDib(out, w, h);
        GlobalFree(out);
        out = big;
    }
    return out;
}

// tooLarge is set only when a side exceeds 32768; other failures return null with it false.
HDIB BuildGlTexture(HDIB source, int windowStart, int windowEnd, bool* tooLarge) {
    if (tooLarge)
        *tooLarge = false;
    Info s;
    if (!infoOf(source, &s))
        return nullptr;
    HDIB scaled = nullptr;
    int tw = 512, th = 512;
    if (s.w >= 512 || s.h >= 512) {
        if (s.w > 32768 || s.h > 32768) {
            if (tooLarge)
                *tooLarge = true;
            return nullptr;
        }
        // Sides at 512 or more get power-of-two texture sides that hold the image unscaled:
        // 600×300 gives 1024×512.
        tw = 2, th = 2;
        while (tw < s.w)
            tw *= 2;
        while (th < s.h)
            th *= 2;
    } else {
        // Smaller images are resampled so the longer side is 512, then placed in a 512×512
        // texture.
        const int w = s.w >= s.h ? 512 : std::max(1, int(int64_t(512) * s.w / s.h));
        const int h = s.w >= s.h ? std::max(1, int(int64_t(512) * s.h / s.w)) : 512;
        scaled = ResampleDib(source, w, h);
        if (!scaled)
            return nullptr;
        source = scaled;
        infoOf(source, &s);
    }
    HDIB out = DibCreate(tw, th, kKindRgb24);
    if (!out) {
        if (scaled)
            GlobalFree(scaled);
        return nullptr;
    }
    // 16-bit samples: the display window [start, end] mapped to 0..255 through one table.
    std::vector<BYTE> table;
    if (s.bits == 16 || s.bits == 48) {
        table.resize(65536);
        // With the window 1000..1255 the step is 1 and the value 1100 maps to 100; values at or
        // past the end map to 255.
        double step = std::abs(double(windowEnd) - windowStart + 1) / 256.0;
        if (step <= 0)
            step = 1;
        for (int v = 0; v < 65536; ++v)
            table[v] = v < windowStart  ? 0
                       : v >= windowEnd ? 255
                                        : BYTE(std::min(255.0, (v - windowStart) / step));
    }
    {
        GlobalLockGuard in(source), o(out);
        Info d;
        infoOf(out, &d);
        // Source rows from the bottom go into the texture's rows from the bottom.
        for (int k = 0; k < s.h && k < d.h; ++k) {
            // Rows are addressed by stored index rather than from the top, and the loop bounds
            // stop at the smaller bitmap's edge.
            const BYTE* r = DibGetBits(in.get()) + uint64_t(k) * s.stride;
            BYTE* t = DibGetBits(o.get()) + uint64_t(k) * d.stride;
            for (int x = 0; x < s.w && x < d.w; ++x) {
                int red, green, blue;
                switch (s.bits) {
                case 8:
                    red = green = blue = r[x];
                    break;
                case 16:
                    red = green = blue = table[le::get16(r + 2 * x)];
                    break;
                case 24:
                    red = r[3 * x + 2], green = r[3 * x + 1], blue = r[3 * x];
                    break;
                default:
                    red = table[le::get16(r + 6 * x + 4)], green = table[le::get16(r + 6 * x + 2)],
                    blue = table[le::get16(r + 6 * x)];
                    break;
                }
                t[3 * x] = BYTE(red); // red first: the texture is handed to OpenGL as RGB
                t[3 * x + 1] = BYTE(green);
                t[3 * x + 2] = BYTE(blue);
            }
        }
    }
    // The resampled copy is needed only for this call.
    if (scaled)
        GlobalFree(scaled);
    return out;
}

} // namespace v3d
