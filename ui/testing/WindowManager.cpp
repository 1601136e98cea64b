/*
 * Runs the openbox window manager as a child process on the test display, and can reserve a strip
 * along the bottom of the screen as a dock panel, so that the work area is smaller than the
 * screen. The constructor starts the manager and waits for it to announce itself.
 * PanelAlongTheBottom relies on that manager to take the panel out of the work area. The
 * destructor removes the panel first and then stops the manager.
 */
#include "ui/testing/WindowManager.h"

#include "ui/testing/GuiTest.h"

#include <wx/display.h>

#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui::testing {

WindowManager::WindowManager() {
    pid_ = ::fork();
    // In the child, openbox replaces the process; if it cannot be run, the child ends with 127,
    // and the wait below sees it exit.
    if (pid_ == 0) {
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The fork failed: pid_ stays negative, so the destructor does nothing.
    if (pid_ < 0)
        return;
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // Polls until the manager sets _NET_SUPPORTING_WM_CHECK on the root window to exactly one
    // window, or until the child has exited.
    const bool managing = PumpUntil([&] {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true; // gone: not started
        }
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &n, &left, &data) == Success &&
                           n == 1;
        if (data)
            XFree(data);
        return found;
    });
    // Neither happened in time: the child is stopped and reaped so no half-started manager is
    // left, and pid_ -1 records that none runs.
    if (!managing && pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// For example, a 1600x1200 screen at the origin and a height of 40 give a panel at y 1160, a
// bottom strut of 40 and a returned area of 1600x1160. An empty rectangle means the manager or the
// toolkit never took the reduction.
wxRect WindowManager::PanelAlongTheBottom(int height) {
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect area(screen.x, screen.y, screen.width, screen.height - height);
    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window root = DefaultRootWindow(d);
    const int screenHeight = DisplayHeight(d, DefaultScreen(d));
    panel_ = XCreateSimpleWindow(d, root, screen.x, screen.GetBottom() + 1 - height, screen.width, height, 0,
                                 0, 0x808080);
    // Where it is put: the manager places a window that names no position of its own.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = screen.x;
    hints.y = screen.GetBottom() + 1 - height;
    hints.width = screen.width;
    hints.height = height;
    XSetWMNormalHints(d, panel_, &hints);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, panel_, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each edge's stretch
    const long strut[12] = {0, 0, 0,        screenHeight - (screen.GetBottom() + 1 - height),
                            0, 0, 0,        0,
                            0, 0, screen.x, screen.GetRight()};
    // The same values go out as the twelve-value partial strut and, in their first four, as the
    // plain strut.
    XChangeProperty(d, panel_, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(d, panel_, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    // A window manager that is still starting passes over a panel mapped then: it is mapped again
    // until the manager's work area leaves it out.
    const Atom workArea = XInternAtom(d, "_NET_WORKAREA", False);
    // The work area's fourth value is its height; it equals area.height only once the manager has
    // subtracted the panel's strut.
    auto announced = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(d, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &n,
                                              &left, &data) == Success &&
                           n == 4 && reinterpret_cast<const long*>(data)[3] == area.height;
        if (data)
            XFree(data);
        return found;
    };
    bool taken = false;
    // Up to ten unmap-and-map rounds, each waiting one second for the work area to shrink.
    for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
        XUnmapWindow(d, panel_);
        XMapWindow(d, panel_);
        XSync(d, False);
        taken = PumpUntil(announced, 1000);
    }
    // The toolkit's own client area must also match before the area is returned; it is polled for
    // up to 30 seconds.
    return taken && PumpUntil([&] { return wxDisplay(0u).GetClientArea() == area; }, 30000) ? area : wxRect();
}

// XSync makes the panel's removal reach the server before the manager is told to stop.
WindowManager::~WindowManager() {
    if (panel_) {
        Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        XDestroyWindow(d, panel_);
        XSync(d, False);
    }
    // A pid of zero or less means no manager was started, or it has already been stopped and
    // reaped.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace ui::testing
