// Which window a message box or dialog belongs to, and where it opens. A box belongs to the
// window the user acted in (pressed a mouse button or a key in) last, not to whichever window
// the program brought forward since; it opens inside the work area of the monitor that window
// is on, its frame included; and while it is modal it stays above every window of the program
// (all of them wait for it), with or without a window manager: raising, clicking or activating any
// of them (its title bar clicked) brings the box up again, and a minimise of the box is undone at once.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace ui {

// Starts noting the window of every mouse press and key press (the window layer does it at
// start-up; more calls change nothing).
void WatchUserInput();

// The top-level window the user acted in last while it is still shown (a hidden dialog gives
// its parent's window); else the active top-level window, else the application's top window.
// Null when there is none.
wxWindow* ActingWindow();

// Places the top-level window `dialog` inside the work area of the monitor `owner` is on (the
// monitor under the pointer when owner is null or on none) each time the toolkit shows it, with
// the frame the window manager puts around it, moved as little as can be; a resizable window
// (wxRESIZE_BORDER) that is larger than the area with its frame is made as much smaller. Where
// the user then moves it is his. A frame passes itself as the owner: the monitor it is on.
void KeepInWorkArea(wxWindow* dialog, wxWindow* owner);

// The work area of the monitor that holds the most of `window` (the first monitor's when none
// holds any of it).
wxRect WorkAreaOf(const wxRect& window);
// The top-level window's rectangle on the screen with the frame the window manager put around
// it; its own rectangle while it is not shown or has no frame.
wxRect OuterRectOf(const wxWindow& window);
// Makes `wanted` the window's minimum size (a part of 0 or less: none in that direction), no more
// than the work area of the monitor that holds the most of `outer` (the window with its frame) less
// the part of the frame that the window's size leaves out, so that a small screen still takes the
// whole window, its frame included. False when the minimum was that already.
bool SetMinimumWithinWorkArea(wxWindow& window, wxSize wanted, const wxRect& outer);
// The room a window that scrolls needs for both its scroll bars at their least length, each
// beside the other (0 x 0 for a window that does not scroll): given less, the toolkit reports a
// scroll bar without room on the standard error.
wxSize ScrollBarsRoom(wxWindow* window);
// A window smaller than its minimum size is made as large.
void GrowToMinimum(wxWindow& window);
// `window` (its frame included) made as much smaller as it is larger than `area`, then moved
// into the area as little as can be.
wxRect FitIntoArea(wxRect window, const wxRect& area);

// While it lives, the shown modal `dialog` comes up above the program's other top-level windows
// (`owner`'s among them) when one of them is raised, clicked or activated, and a window manager's minimise
// of the dialog, which takes the windows it belongs to along, is undone for them all at once.
// The windows the dialog opens in turn (transient for it) are left alone; of nested modal
// dialogs the innermost does this.
class KeepAboveOwner {
public:
    KeepAboveOwner(wxWindow* dialog, wxWindow* owner);
    ~KeepAboveOwner();
    KeepAboveOwner(const KeepAboveOwner&) = delete;
    KeepAboveOwner& operator=(const KeepAboveOwner&) = delete;
    struct State;

private:
    State* state_;
};

} // namespace ui
