// How the continuous composition's two views share the height of their splitter, and where they
// put their picture: the client rectangle widened by 1 at the left and top and narrowed by 5 at
// the right and bottom, less a 20-pixel margin on every side, fitted to the frame's width : height
// ratio and centred in that area.
// Rectangles are left, top, right, bottom.
#pragma once

#include "platform/WinTypes.h"

#include <optional>

// The picture rectangle for a frame of frameW x frameH in a view's client rectangle. Nothing
// for an empty client, a client too small for the margins, or a frame without width or height.
std::optional<RECT> VossaPictureRect(const RECT& client, int frameW, int frameH);

// The live view above and the composite below share the splitter's height in proportion: the
// live view takes `share` of it (the user sets the share with the sash), and neither takes less
// than a third, so that both pictures stay in sight at every size of the window.
constexpr double kVossaDefaultShare = 0.5;
// The sash position (the live view's height) for a splitter `height` high.
int VossaSashPosition(int height, double share);
// The share a sash the user put at `sash` in a splitter `height` high gives (kept within thirds).
double VossaShareOf(int sash, int height);
