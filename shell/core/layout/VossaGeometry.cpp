/*
 * Computes a continuous-composition view's picture rectangle and converts between the splitter's
 * sash position and the share it stands for. Both conversions clamp to the same range of a third
 * to two thirds, so a share read back from a sash stays within the range the sash is placed from.
 */
#include "shell/core/layout/VossaGeometry.h"

#include "shell/core/layout/ViewGeometry.h"

#include <algorithm>

std::optional<RECT> VossaPictureRect(const RECT& client, int frameW, int frameH) {
    if (RectEmpty(client) || frameW <= 0 || frameH <= 0)
        return std::nullopt;
    const RECT area = MakeRect(client.left - 1, client.top - 1, client.right - 5, client.bottom - 5);
    const int aw = RectWidth(area) - 40;
    const int ah = RectHeight(area) - 40;
    if (aw <= 0 || ah <= 0)
        return std::nullopt;
    int w = 0;
    int h = 0;
    if (aw > ah) {
        // Example: aw 760, ah 455 and a frame of 640×480 give w = min(760, 606.7) = 606 and h =
        // 606·480/640 = 454.
        w = static_cast<int>(std::min(static_cast<double>(aw), static_cast<double>(ah) * frameW / frameH));
        h = static_cast<int>(static_cast<double>(w) * frameH / frameW);
    } else {
        h = static_cast<int>(std::min(static_cast<double>(ah), static_cast<double>(aw) * frameH / frameW));
        w = static_cast<int>(static_cast<double>(h) * frameW / frameH);
    }
    // Truncation can leave a zero side for a very thin frame ratio, and that case gives no
    // rectangle.
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const int left = area.left + (RectWidth(area) - w) / 2;
    const int top = area.top + (RectHeight(area) - h) / 2;
    return MakeRect(left, top, left + w, top + h);
}

namespace {
constexpr double kLeastShare = 1.0 / 3.0;
} // namespace

double VossaShareOf(int sash, int height) {
    if (height <= 0)
        return kVossaDefaultShare;
    // A zero or negative height returns the default share instead of dividing by it.
    return std::clamp(static_cast<double>(sash) / height, kLeastShare, 1.0 - kLeastShare);
}

int VossaSashPosition(int height, double share) {
    if (height <= 0)
        return 0;
    // Rounded to the nearest pixel. Example: height 601 and share 0.5 give 301, while a share of
    // 0.9 is first held at 2/3 and gives 401.
    return static_cast<int>(height * std::clamp(share, kLeastShare, 1.0 - kLeastShare) + 0.5);
}
