/*
 * Reads a height data set, from an open .vv3 file or from a record in memory, into a 24-bit
 * texture bitmap and a 16-bit grey height bitmap. Both readers check the sizes and the available
 * bytes first. They then unpack the pixel records with fillTexture and pass the raw f32 heights to
 * heightPlane, which turns them into levels with HeightsToLevels and writes them with fillLevels.
 * Every refused allocation goes through memoryShort, and each failure path frees a texture it has
 * already created before returning null. HeightSetInfo collects the pitch, the z-scale and the
 * maximum level along the way.
 */
#include "viewer3d/core/files/Vv3Data.h"

#include "platform/File.h"
#include "platform/WinTypes.h"
#include "viewer3d/core/bitmaps/Dib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace v3d {

namespace {

// The little-endian 32 bits at p are taken as a float bit for bit; memcpy carries the bit pattern
// across without a pointer cast.
float getF32(const uint8_t* p) {
    const uint32_t u = le::get32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Reads in chunks of at most 2^30 bytes so that each length fits the UINT that Read takes; 3 x
// 2^30 bytes become three full reads. Any short read returns false and leaves out only partly
// filled.
bool readAll(CFile* file, uint8_t* out, uint64_t count) {
    while (count > 0) {
        const UINT chunk = static_cast<UINT>(std::min<uint64_t>(count, 1u << 30));
        if (file->Read(out, chunk) != chunk)
            return false;
        out += chunk;
        count -= chunk;
    }
    return true;
}

double pitchOr1(double v) {
    return std::isfinite(v) && v > 0.0 ? v : 1.0;
}

// Notes that memory was refused; null, the failed plane.
HDIB memoryShort(HeightSetInfo* info) {
    if (info)
        info->memoryShort = true;
    return nullptr;
}

// Fills a 24-bit bitmap from pixel records in memory order.
void fillTexture(HDIB dib, const uint8_t* records, int w, int h) {
    GlobalLockGuard lock(dib);
    BYTE* bits = DibGetBits(lock.get());
    // Rows are DibStride bytes apart, so any padding at the end of a row is skipped and not
    // written.
    const uint64_t stride = DibStride(w, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* row = bits + uint64_t(y) * stride;
        for (int x = 0; x < w; ++x, records += 4) {
            // The bitmap holds blue, green, red, so record bytes 2, 1, 0 go to offsets 0, 1, 2.
            // Records advance 4 bytes per pixel, and their fourth byte is ignored.
            row[3 * x] = records[2];
            row[3 * x + 1] = records[1];
            row[3 * x + 2] = records[0];
        }
    }
}

// Writes w x h levels, taken from levels in order, as little-endian 16-bit pixels, row by row at
// the stride of a 16-bit bitmap of width w.
void fillLevels(HDIB dib, const uint16_t* levels, int w, int h) {
    GlobalLockGuard lock(dib);
    BYTE* bits = DibGetBits(lock.get());
    const uint64_t stride = DibStride(w, 16);
    for (int y = 0; y < h; ++y) {
        BYTE* row = bits + uint64_t(y) * stride;
        for (int x = 0; x < w; ++x)
            le::put16(row + 2 * x, *levels++);
    }
}

// The height plane from f32 heights in memory order; null when memory is refused.
HDIB heightPlane(const uint8_t* raw, int w, int h, const InvalidHeightRule& rule, HeightSetInfo* info) {
    // Both buffers are sized before any work, so a refused allocation returns before the height
    // bitmap is created.
    const uint64_t count = uint64_t(w) * uint64_t(h);
    std::vector<float> heights;
    std::vector<uint16_t> levels;
    try {
        heights.resize(count);
        levels.resize(count);
    } catch (const std::bad_alloc&) {
        return memoryShort(info);
    }
    for (uint64_t i = 0; i < count; ++i)
        heights[i] = getF32(raw + 4 * i);
    const double zScale = HeightsToLevels(heights.data(), count, w, rule, levels.data());
    HDIB dib = DibCreate(w, h, kKindGrey16);
    if (!dib)
        return memoryShort(info);
    fillLevels(dib, levels.data(), w, h);
    if (info) {
        info->zScale = zScale;
        info->maxValue = 65535;
    }
    return dib;
}

} // namespace

// Works in two passes: the first finds the minimum and maximum over the valid heights, the second
// maps each row. Example: heights 10, 20, 30 give range 20 and factor 3276.75; 20 becomes
// trunc(32767.5) = 32767 and 30 becomes 65535, and the return is 20 / 65535.
double HeightsToLevels(const float* heights, uint64_t count, int width, const InvalidHeightRule& rule,
                       uint16_t* levels) {
    auto valid = [&](float v) { return std::isfinite(v) && !(rule.on && v >= rule.threshold); };
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (uint64_t i = 0; i < count; ++i) {
        const float v = heights[i];
        if (!valid(v))
            continue;
        // The first valid height seeds both bounds, so lo and hi stay at 0 only when no height is
        // valid.
        if (!any)
            lo = hi = v, any = true;
        lo = std::min<double>(lo, v);
        hi = std::max<double>(hi, v);
    }
    const double range = hi - lo;
    // A range of 0 (all valid heights equal, or none valid) gives factor 0, which makes every
    // level 0 and the return 1.0.
    const double factor = range > 0.0 ? 65535.0 / range : 0.0;
    auto level = [&](float v) -> uint16_t {
        if (factor == 0.0)
            return 0;
        const double l = std::trunc(factor * (double(v) - lo));
        return static_cast<uint16_t>(std::clamp(l, 0.0, 65535.0));
    };
    // With a width of 0 or less, 1.0 is returned before any level is written.
    if (width <= 0)
        return 1.0;
    // Each row is walked on its own, so an invalid height never takes a neighbour from another
    // row; a last partial row ends at count.
    for (uint64_t start = 0; start < count; start += uint64_t(width)) {
        const uint64_t end = std::min<uint64_t>(start + uint64_t(width), count);
        // The next valid height to the right is searched once per run of invalid ones.
        uint64_t j = start;
        for (uint64_t i = start; i < end; ++i) {
            if (valid(heights[i])) {
                levels[i] = level(heights[i]);
                continue;
            }
            // j stays on the valid height it found, or on end, while i passes through a run.
            // Example: levels 100, I, I, 300 give 200 for the first I, then (200 + 300) / 2 = 250
            // for the second, because the left neighbour is the level just written.
            if (j <= i) {
                j = i + 1;
                while (j < end && !valid(heights[j]))
                    ++j;
            }
            const bool hasLeft = i > start, hasRight = j < end;
            const int left = hasLeft ? levels[i - 1] : 0;
            const int right = hasRight ? level(heights[j]) : 0;
            if (hasLeft && hasRight)
                levels[i] = static_cast<uint16_t>((left + right) / 2);
            else if (hasLeft)
                levels[i] = static_cast<uint16_t>(left);
            else
                levels[i] = static_cast<uint16_t>(right);
        }
    }
    return range > 0.0 ? range / 65535.0 : 1.0;
}

HDIB ReadVv3File(CFile* file, const InvalidHeightRule& rule, HDIB* height, HeightSetInfo* info) {
    if (height)
        *height = nullptr;
    if (!file)
        return nullptr;
    uint8_t header[kVv3HeaderBytes];
    if (file->Read(header, sizeof header) != sizeof header)
        return nullptr;
    const int w = le::getS32(header), h = le::getS32(header + 4);
    if (w <= 0 || h <= 0)
        return nullptr;
    if (info)
        info->pitch = pitchOr1(le::getDouble(header + kVv3PitchOffset));
    // One block is 4 bytes per pixel: 640 x 480 gives 1,228,800 bytes. The pixel records and each
    // copy of the heights take one block.
    const uint64_t block = 4 * uint64_t(w) * uint64_t(h);
    const uint64_t length = file->GetLength(), pos = file->GetPosition();
    // length - pos is formed only once pos <= length is known, so the unsigned difference cannot
    // wrap.
    if (pos > length || length - pos < block)
        return nullptr;
    std::vector<uint8_t> raw;
    try {
        raw.resize(block);
    } catch (const std::bad_alloc&) {
        return memoryShort(info);
    }
    if (!readAll(file, raw.data(), block))
        return nullptr;
    HDIB texture = DibCreate(w, h, kKindRgb24);
    if (!texture)
        return memoryShort(info);
    // rest counts the bytes after the pixel records. More than one block, such as the heights
    // stored twice, passes, and only the first block is read.
    const uint64_t rest = length - file->GetPosition();
    if (rest > 0 && rest < block) {
        // The file ends inside its heights: cut short, not a texture without heights.
        GlobalFree(texture);
        return nullptr;
    }
    fillTexture(texture, raw.data(), w, h);
    if (rest == 0)
        return texture; // no heights: the texture alone
    // The raw buffer is reused for the heights, which is why the texture is filled from it before
    // this read.
    if (!readAll(file, raw.data(), block)) {
        GlobalFree(texture);
        return nullptr;
    }
    HDIB heights = heightPlane(raw.data(), w, h, rule, info);
    if (!heights) {
        // The texture's grey would stand in for the heights: the data set is refused instead.
        GlobalFree(texture);
        return memoryShort(info);
    }
    // Without a height out-pointer the plane is still built and then freed, so the call fails all
    // the same when the plane cannot be allocated.
    if (height)
        *height = heights;
    else
        GlobalFree(heights);
    return texture;
}

// Seeks back to start whether or not the read succeeded; *width and *height are written only when
// true is returned.
bool ReadVv3Size(CFile* file, int* width, int* height) {
    if (!file)
        return false;
    const uint64_t start = file->GetPosition();
    uint8_t header[8];
    const bool read = file->Read(header, sizeof header) == sizeof header;
    file->Seek(int64_t(start), CFile::begin);
    if (!read || le::getS32(header) <= 0 || le::getS32(header + 4) <= 0)
        return false;
    *width = le::getS32(header);
    *height = le::getS32(header + 4);
    return true;
}

bool CheckHeightRecord(const void* data, uint64_t length, int* width, int* height) {
    if (!data || length < kRecordHeaderBytes)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    const int32_t w = le::getS32(p), h = le::getS32(p + 4);
    if (w <= 0 || h <= 0)
        return false;
    // Each pixel takes 8 bytes, 4 of record and 4 of height: a 2 x 3 record needs 16 + 8 x 6 = 64
    // bytes. Any other length, longer or shorter, is refused.
    const uint64_t need = kRecordHeaderBytes + 8 * uint64_t(w) * uint64_t(h);
    if (need != length)
        return false;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return true;
}

HDIB LoadHeightRecord(const void* data, uint64_t length, HDIB* height, HeightSetInfo* info) {
    if (height)
        *height = nullptr;
    int w = 0, h = 0;
    if (!CheckHeightRecord(data, length, &w, &h))
        return nullptr;
    const auto* p = static_cast<const uint8_t*>(data);
    // The pitch sits at offset 8, straight after the two sizes; the pixel records start at
    // kRecordHeaderBytes.
    if (info)
        info->pitch = pitchOr1(le::getDouble(p + 8));
    HDIB texture = DibCreate(w, h, kKindRgb24);
    if (!texture)
        return memoryShort(info);
    fillTexture(texture, p + kRecordHeaderBytes, w, h);
    // The heights start right after the W x H pixel records. The default InvalidHeightRule leaves
    // only non-finite heights invalid.
    HDIB heights =
        heightPlane(p + kRecordHeaderBytes + 4 * uint64_t(w) * uint64_t(h), w, h, InvalidHeightRule{}, info);
    if (!heights) {
        GlobalFree(texture);
        return memoryShort(info);
    }
    if (height)
        *height = heights;
    else
        GlobalFree(heights);
    return texture;
}

} // namespace v3d
