/*
 * Geometry helpers for the measuring overlay. They cover hit testing against cross-line regions,
 * building those regions, the pick-up rule, the clamps for the line and cursor positions, and the
 * strip around a free line. None of the functions keeps state: the analysis pane passes in client
 * or image pixels and stores the results itself.
 */
#include "viewer3d/measure/core/MeasureOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace v3d::overlay {

namespace {

// Projects (x, y) onto a-b with t held to 0..1, so a point beyond an end is measured to that end;
// a segment of zero length is measured to a.
double distanceToSegment(const PointF& a, const PointF& b, double x, double y) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

} // namespace

bool PointInPolygon(const std::vector<PointF>& polygon, double x, double y) {
    const size_t n = polygon.size();
    if (n < 3)
        return false;
    bool inside = false;
    // j trails i by one, starting at the last vertex, so every edge, including the closing one
    // from the last vertex to the first, is visited once.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const PointF& a = polygon[i];
        const PointF& b = polygon[j];
        if (distanceToSegment(a, b, x, y) < 1e-3)
            return true;
        // The half-open test on a.y > y counts a vertex exactly at height y for only one of its
        // two edges and skips horizontal edges, so the division below never has b.y equal to a.y.
        if ((a.y > y) != (b.y > y)) {
            const double crossX = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < crossX)
                inside = !inside;
        }
    }
    return inside;
}

std::vector<PointF> CrossLineRegion(POINT a, POINT b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0)
        return {
            {a.x - 1.0, a.y - 1.0}, {a.x + 1.0, a.y - 1.0}, {a.x + 1.0, a.y + 1.0}, {a.x - 1.0, a.y + 1.0}};
    // Unit vectors along and across the segment; the corners lie 1 pixel out on both. For an
    // axis-parallel segment this is the rectangle 1 pixel larger on every side.
    const double ux = dx / length, uy = dy / length;
    const double nx = -uy, ny = ux;
    const PointF start{a.x - ux, a.y - uy}, end{b.x + ux, b.y + uy};
    return {{start.x + nx, start.y + ny},
            {end.x + nx, end.y + ny},
            {end.x - nx, end.y - ny},
            {start.x - nx, start.y - ny}};
}

// Example: a line at 50, last pointer at 47 and pointer at 53 is not within 1 pixel but was
// crossed, so it is picked up. Without haveLast only the 1-pixel test applies.
bool PicksUp(int pointer, int line, int last, bool haveLast) {
    if (std::abs(pointer - line) <= 1)
        return true;
    return haveLast && ((last < line && pointer > line) || (last > line && pointer < line));
}

// Example: half 2 and extent 10 keep the position to 2..7; with extent 4, high is 1, below low 2,
// so the middle 2 is returned.
int ClampLinePosition(int position, int half, int extent) {
    const int low = half, high = extent - 1 - half;
    if (high < low)
        return extent / 2;
    return std::clamp(position, low, high);
}

// A negative b is raised to 0 so that the bounds handed to std::clamp stay in order.
int ClampCursorA(int value, int b) {
    return std::clamp(value, 0, std::max(b, 0));
}

// The lower bound is min(a, last) for the same reason: an A beyond last would otherwise put the
// low bound above the high one.
int ClampCursorB(int value, int a, int last) {
    return std::clamp(value, std::min(a, last), last);
}

// Ties go to y, so a line at 45 degrees counts as running along y.
bool FreeLineAlongX(const RECT& line) {
    return std::abs(line.right - line.left) > std::abs(line.bottom - line.top);
}

int FreeLineLast(const RECT& line) {
    return FreeLineAlongX(line) ? std::abs(line.right - line.left) : std::abs(line.bottom - line.top);
}

int FreeCursorPosition(const RECT& line, POINT projected) {
    if (FreeLineAlongX(line))
        return projected.x - std::min(line.left, line.right);
    return projected.y - std::min(line.top, line.bottom);
}

// shiftX is the opposite of FreeLineAlongX, so the strip is offset across the dominant axis.
// Example: line (0,0)-(10,3) with half 2 gives (0,-2), (10,1), (10,5), (0,2).
std::array<PointF, 4> FreeBand(const RECT& line, int half) {
    const bool shiftX = std::abs(line.bottom - line.top) >= std::abs(line.right - line.left);
    const double ox = shiftX ? half : 0.0, oy = shiftX ? 0.0 : half;
    return {PointF{line.left - ox, line.top - oy}, PointF{line.right - ox, line.bottom - oy},
            PointF{line.right + ox, line.bottom + oy}, PointF{line.left + ox, line.top + oy}};
}

} // namespace v3d::overlay
