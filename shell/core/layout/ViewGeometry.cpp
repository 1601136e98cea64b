/*
 * Layout arithmetic only: each function takes client rectangles and control sizes and returns
 * rectangles, and the callers move the windows. The live area and the preview both come from
 * CaptureViewSplit. The live area ends 5 above the split and the preview starts 16 below it, so
 * the two panes follow the split together as the width changes.
 */
#include "shell/core/layout/ViewGeometry.h"

#include <algorithm>
#include <cmath>

int CaptureViewSplit(const RECT& client) {
    // Example: a client 720 wide with bottom 600 gives 720/3.6 = 200, so the split is at 400.
    return client.bottom - static_cast<int>(RectWidth(client) / 3.6);
}

RECT CaptureViewUpperArea(const RECT& client) {
    return MakeRect(client.left - 1, client.top - 1, client.right - 5, CaptureViewSplit(client) - 5);
}

std::optional<RECT> CaptureViewLiveRect(const RECT& client, int frameW, int frameH) {
    if (RectEmpty(client) || frameW <= 0 || frameH <= 0)
        return std::nullopt;
    const RECT upper = CaptureViewUpperArea(client);
    const RECT area = MakeRect(upper.left + 20, upper.top + 20, upper.right - 20, upper.bottom - 20);
    const int aw = RectWidth(area);
    const int ah = RectHeight(area);
    if (aw <= 0 || ah <= 0)
        return std::nullopt;
    const double r = static_cast<double>(frameW) / frameH;
    RECT fit = area;
    // In a wide area the height limits the picture first. Example: an area of 600×400 and a frame
    // of 640×480 give w = min(533.3, 600) = 533, and the height is then recomputed as 533/1.333 =
    // 399.
    if (aw > ah) {
        const double w = std::min(ah * r, static_cast<double>(aw));
        fit.right = static_cast<int>(area.left + w);
        fit.bottom = static_cast<int>(area.top + RectWidth(fit) / r);
    } else {
        const double h = std::min(aw / r, static_cast<double>(ah));
        fit.bottom = static_cast<int>(area.top + h);
        fit.right = static_cast<int>(area.left + RectHeight(fit) * r);
    }
    const int w = RectWidth(fit);
    const int h = RectHeight(fit);
    // The picture is centred by size alone, without adding upper.left or upper.top, so the
    // rectangle is measured from the upper area's own corner.
    const int left = (RectWidth(upper) - w) / 2;
    const int top = (RectHeight(upper) - h) / 2;
    return MakeRect(left, top, left + w, top + h);
}

std::optional<RECT> CaptureViewPreviewRect(const RECT& client, int frameW, int frameH) {
    if (RectEmpty(client))
        return std::nullopt;
    RECT area = MakeRect(client.left, CaptureViewSplit(client) + 16, client.right, client.bottom + 2);
    // With no frame size known, the pane keeps the full client width. Example: a height of 184 at
    // 4:3 gives w = 245, centred on the client.
    if (frameW > 0 && frameH > 0 && RectHeight(area) > 0) {
        const int w = static_cast<int>(RectHeight(area) * (static_cast<double>(frameW) / frameH));
        const int left = client.left + (RectWidth(client) - w) / 2;
        area.left = left;
        area.right = left + w;
    }
    return area;
}

TopMenuLayout LayoutTopMenu(const TopMenuInput& in) {
    TopMenuLayout out;
    const RECT& b = in.client;
    const int bh = RectHeight(b);
    // The band starts as wide as the reference pane plus 3. The multi-view button sits 30 beyond
    // it, and the thumbnail button follows 8 after that.
    out.band = MakeRect(0, 0, in.paneWidth + 3, bh);
    const int bandH = RectHeight(out.band);
    out.upShown = in.thumbnailDown;
    {
        const int top = (bandH - in.up.cy) / 2;
        out.up = MakeRect(10, top, 10 + in.up.cx, top + in.up.cy);
    }
    const int multiLeft = in.paneWidth + 3 + 30;
    const int multiTop = (bandH - in.multi.cy) / 2;
    out.multi = MakeRect(multiLeft, multiTop, multiLeft + in.multi.cx, multiTop + in.multi.cy);
    out.thumb =
        MakeRect(out.multi.right + 8, multiTop, out.multi.right + 8 + in.multi.cx, multiTop + in.multi.cy);
    const int m = in.pictureWidth;
    out.picture = MakeRect(b.right - m, b.top, b.right, b.bottom);
    // When thumbnails are not pressed, the band instead spans everything left of the picture, from
    // 1 above the top to 3 below the bottom.
    if (!in.thumbnailDown)
        out.band = MakeRect(0, -1, RectWidth(b) - m - 1, bh + 3);
    // The picture is pushed right until it clears the thumbnail button, even past the client's
    // right edge.
    if (out.picture.left < out.thumb.right) {
        const int shift = out.thumb.right - out.picture.left;
        out.picture.left += shift;
        out.picture.right += shift;
    }
    // The lens controls run right to left, starting 8 left of the picture with 3 between each.
    // Index 0 is nearest the picture, and each is centred on the picture's height.
    int right = out.picture.left - (5 + 3);
    const int ph = RectHeight(out.picture);
    for (int i = 0; i < 6; ++i) {
        const SIZE s = in.lens[i];
        const int top = out.picture.top + (ph - s.cy) / 2;
        out.lens[i] = MakeRect(right - s.cx, top, right, top + s.cy);
        right = out.lens[i].left - 3;
    }
    out.minimumWidth = out.thumb.right + m + 24;
    if (in.lensShown)
        out.minimumWidth = std::max(out.minimumWidth, out.picture.left - out.lens[5].left + m + 8);
    return out;
}

CompositionBarLayout LayoutCompositionBar(const CompositionBarInput& in) {
    CompositionBarLayout out;
    const int r = in.client.right;
    const int b = in.client.bottom;
    auto place = [](int right, int bottom, SIZE s) {
        return MakeRect(right - s.cx, bottom - s.cy, right, bottom);
    };
    // The controls are anchored at their bottom-right corners and chained from the right with gaps
    // of 5. The combo sits 5 higher than the buttons, and its label sits above it, left-aligned.
    out.settings = place(r - 10, b - 5, in.settings);
    out.start = place(out.settings.left - 5, b - 5, in.start);
    out.height = place(out.start.left - 5, b - 5, in.height);
    out.combo = place(out.height.left - 5, b - 10, in.combo);
    out.label = MakeRect(out.combo.left, b - 25 - in.label.cy, out.combo.left + in.label.cx, b - 25);
    const int top = in.client.top + (RectHeight(in.client) - in.initialMenu.cy) / 2;
    out.initialMenu = MakeRect(8, top, 8 + in.initialMenu.cx, top + in.initialMenu.cy);
    return out;
}

FocusBoxLayout LayoutFocusBox(const RECT& client, const RECT& title) {
    FocusBoxLayout out;
    const int w = RectWidth(client);
    out.title = MakeRect(title.left, title.top, title.left + w, title.bottom);
    // These left edges are fixed offsets from the right, so the count, total and unit fields
    // follow the box's width.
    out.countLeft = w - 61;
    out.totalLeft = w - 89;
    out.unitLeft = w - 36;
    out.list = MakeRect(out.title.left, out.title.bottom, client.right, client.bottom);
    return out;
}

FocusBoxButtonsLayout LayoutFocusBoxButtons(const RECT& client, int titleBottom, const SIZE (&sizes)[9]) {
    FocusBoxButtonsLayout out;
    // 16 heights of 31, and at least what the buttons take with their spaces: 20 above 23 and
    // below 31, 10 between 23 and 24 and between 25 and 26, one button height between the last
    // five, and 10 at least above 25 and below 26, so that no button comes over another.
    int column =
        titleBottom + 20 + sizes[0].cy + 10 + sizes[1].cy + 10 + sizes[2].cy + 10 + sizes[3].cy + 10 + 20;
    for (int i : {4, 5, 6, 7, 8})
        column += sizes[i].cy + (i > 4 ? sizes[i].cy : 0);
    // Example with every button 24 high and titleBottom 0: the column is 176 + 24 + 4·48 = 392,
    // against 16·24 = 384, so the minimum is 392.
    out.minimumHeight = std::max(16 * sizes[8].cy, column);
    auto centred = [&](int i, int top) {
        const int left = client.left + (RectWidth(client) - sizes[i].cx) / 2;
        out.button[i] = MakeRect(left, top, left + sizes[i].cx, top + sizes[i].cy);
    };
    // 31, 30, 29 from the bottom, then 28 and 27, one button height apart.
    int bottom = client.bottom - 20;
    for (int i : {8, 7, 6, 5, 4}) {
        centred(i, bottom - sizes[i].cy);
        bottom = out.button[i].top - sizes[i].cy;
    }
    centred(0, titleBottom + 20);
    centred(1, out.button[0].bottom + 10);
    // 25 and 26 in the middle of the room between 24 and 27.
    const int room = out.button[4].top - out.button[1].bottom;
    const int pair = sizes[2].cy + sizes[3].cy + 10;
    // The pair is split evenly across the spare room. Example: a room of 200 and a pair of 58 put
    // button 2 at 71 below button 1.
    const int top = out.button[1].bottom + (room - pair) / 2;
    centred(2, top);
    centred(3, out.button[2].bottom + 10);
    return out;
}

ControlBarSizes ControlBarSizesFor(SIZE dialog) {
    ControlBarSizes s;
    s.floating = dialog;
    s.horizontal = SIZE{dialog.cx, dialog.cy + 9};
    s.vertical = SIZE{dialog.cx + 9, dialog.cy};
    return s;
}

int ClampControlBarExtent(int requested, int oldExtent, int frameExtent, int minimum) {
    // Example: requested 500, old extent 200 and frame 250 give min(500, 450) = 450. A request of
    // 10 gives 32.
    return std::max(minimum, std::min(requested, oldExtent + frameExtent));
}

RECT PlaceOnDisplays(const RECT& stored, const std::vector<RECT>& displays) {
    if (displays.empty())
        return stored;
    for (const RECT& d : displays) {
        const int l = std::max(stored.left, d.left);
        const int r = std::min(stored.right, d.right);
        const int t = std::max(stored.top, d.top);
        const int b = std::min(stored.bottom, d.bottom);
        // At least a grip of the title bar must be reachable on some display.
        if (r - l >= 40 && b - t >= 20)
            return stored;
    }
    // The fallback keeps the stored size, at least 1 and at most the display's size, and centres
    // it on the first display. Example: a stored window of 1200×900 on a 1024×768 display becomes
    // 1024×768 at the display's corner.
    const RECT& d = displays.front();
    const int w = std::min(std::max(RectWidth(stored), 1), RectWidth(d));
    const int h = std::min(std::max(RectHeight(stored), 1), RectHeight(d));
    const int left = d.left + (RectWidth(d) - w) / 2;
    const int top = d.top + (RectHeight(d) - h) / 2;
    return MakeRect(left, top, left + w, top + h);
}
