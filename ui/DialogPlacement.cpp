#include "ui/DialogPlacement.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>
// After the wx headers: Xlib's macros (None, Bool, ...) must not reach them.
#include <gdk/gdkx.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// Notes the top-level window of each mouse or key press as the window the user acted in.
class InputWatch : public wxEventFilter {
public:
    int FilterEvent(wxEvent& ev) override {
        const wxEventType type = ev.GetEventType();
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
            type == wxEVT_LEFT_DCLICK || type == wxEVT_KEY_DOWN)
            if (auto* window = dynamic_cast<wxWindow*>(ev.GetEventObject()))
                if (wxWindow* top = wxGetTopLevelParent(window))
                    last = top;
        return Event_Skip;
    }
    wxWeakRef<wxWindow> last;
};

InputWatch* g_watch = nullptr;

// The window itself while it is shown, else the nearest shown top-level window that holds it.
wxWindow* shownTopLevel(wxWindow* window) {
    while (window && (!window->IsShown() || window->IsBeingDeleted()))
        window = window->GetParent() ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    return window;
}

wxRect workAreaFor(wxWindow* owner) {
    int index = owner ? wxDisplay::GetFromWindow(owner) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (index == wxNOT_FOUND)
        index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

// The origin that puts `frame` inside `area`, moved as little as can be; the top left corner
// stays inside when the frame is larger than the area.
wxPoint fittedOrigin(const wxRect& frame, const wxRect& area) {
    wxPoint at = frame.GetPosition();
    at.x = std::max(area.x, std::min(at.x, area.x + area.width - frame.width));
    at.y = std::max(area.y, std::min(at.y, area.y + area.height - frame.height));
    return at;
}

// How long after it is shown a window is still being placed (the window manager puts its frame
// around it in that time); afterwards the user moves it where he likes.
constexpr gint64 kPlacingUs = 2 * G_USEC_PER_SEC;
// How long the window's geometry must stay still before it is judged. A window being shown goes
// through several configurations (the program's own move and size land one after the other:
// the new position with the old size first); only the one it comes to rest in is fitted, so
// that a size the program sets just after showing the window is taken as it is meant.
constexpr guint kSettleMs = 120;

struct WorkAreaKeeper {
    GtkWidget* widget = nullptr;
    wxWeakRef<wxWindow> owner;
    bool shrink = false; // a resizable window larger than the area is made smaller
    gint64 shownAt = 0;
    int moves = 0;        // since the window was last shown: a window manager that puts it back ends it
    bool placing = false; // the window is being shown, or a correction of ours is on its way
    guint settle = 0;     // the timer that judges the window once it keeps still

    ~WorkAreaKeeper() {
        if (settle)
            g_source_remove(settle);
    }
};

// Fits the window at rest into the work area, frame included; the window manager's answer to
// a correction is judged in turn.
gboolean fitAtRest(gpointer data) {
    auto* keeper = static_cast<WorkAreaKeeper*>(data);
    keeper->settle = 0;
    keeper->placing = false;
    GtkWidget* widget = keeper->widget;
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || !gdk_window_is_visible(window))
        return G_SOURCE_REMOVE;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    wxRect outer(frame.x, frame.y, frame.width, frame.height);
    const wxRect area = workAreaFor(keeper->owner.get());
    const int wider = std::max(0, outer.width - area.width), taller = std::max(0, outer.height - area.height);
    if (keeper->shrink && (wider > 0 || taller > 0)) {
        ++keeper->moves;
        keeper->placing = true;
        // The client area gives up what the frame takes beyond the area.
        int w = 0, h = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
        gtk_window_resize(GTK_WINDOW(widget), std::max(1, w - wider), std::max(1, h - taller));
        outer.width -= wider;
        outer.height -= taller;
    }
    const wxPoint at = fittedOrigin(outer, area);
    if (at != outer.GetPosition()) {
        ++keeper->moves;
        keeper->placing = true;
        // The position of a window with north-west gravity is that of its frame.
        gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
    }
    return G_SOURCE_REMOVE;
}

// Each map and configuration of a window being placed restarts the wait for it to keep still.
gboolean fitIntoWorkArea(GtkWidget*, GdkEvent* event, gpointer data) {
    auto* keeper = static_cast<WorkAreaKeeper*>(data);
    if (event && event->type == GDK_MAP) {
        keeper->moves = 0;
        keeper->shownAt = g_get_monotonic_time();
        keeper->placing = true;
    }
    if (!keeper->placing || keeper->moves >= 4 || g_get_monotonic_time() - keeper->shownAt > kPlacingUs)
        return FALSE;
    if (keeper->settle)
        g_source_remove(keeper->settle);
    keeper->settle = g_timeout_add(kSettleMs, fitAtRest, keeper);
    return FALSE;
}

} // namespace

wxRect WorkAreaOf(const wxRect& window) {
    unsigned best = 0;
    long most = -1;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect common = wxDisplay(i).GetGeometry().Intersect(window);
        const long held = common.IsEmpty() ? 0 : long(common.width) * common.height;
        if (held > most) {
            most = held;
            best = i;
        }
    }
    return wxDisplay(best).GetClientArea();
}

wxRect OuterRectOf(const wxWindow& window) {
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !window.IsShown() || !gdk_window_is_visible(gdk))
        return window.GetRect();
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

bool SetMinimumWithinWorkArea(wxWindow& window, wxSize wanted, const wxRect& outer) {
    const wxRect area = WorkAreaOf(outer);
    // The frame's part that the window's own size does not count (none when the toolkit counts
    // the whole frame, or when `outer` is the window's own rectangle).
    const wxSize frame(std::max(0, outer.width - window.GetSize().x),
                       std::max(0, outer.height - window.GetSize().y));
    const wxSize minimum(wanted.x > 0 ? std::min(wanted.x, area.width - frame.x) : -1,
                         wanted.y > 0 ? std::min(wanted.y, area.height - frame.y) : -1);
    if (window.GetMinSize() == minimum)
        return false;
    window.SetMinSize(minimum);
    return true;
}

wxSize ScrollBarsRoom(wxWindow* window) {
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget))
        return wxSize(0, 0);
    // Each bar's least length, and its thickness beside the other one.
    wxSize room(0, 0);
    int least = 0, natural = 0;
    if (GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(widget))) {
        gtk_widget_get_preferred_width(bar, &least, &natural);
        room.x += least;
        gtk_widget_get_preferred_height(bar, &least, &natural);
        room.y += least;
    }
    if (GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(widget))) {
        gtk_widget_get_preferred_width(bar, &least, &natural);
        room.x += least;
        gtk_widget_get_preferred_height(bar, &least, &natural);
        room.y += least;
    }
    return room;
}

void GrowToMinimum(wxWindow& window) {
    const wxSize minimum = window.GetMinSize(), now = window.GetSize();
    if ((minimum.x > 0 && now.x < minimum.x) || (minimum.y > 0 && now.y < minimum.y))
        window.SetSize(std::max(now.x, minimum.x), std::max(now.y, minimum.y));
}

wxRect FitIntoArea(wxRect window, const wxRect& area) {
    window.width = std::min(window.width, area.width);
    window.height = std::min(window.height, area.height);
    window.SetPosition(fittedOrigin(window, area));
    return window;
}

void WatchUserInput() {
    if (g_watch)
        return;
    // Kept for the program's lifetime: the filter list holds it until the end.
    g_watch = new InputWatch;
    wxEvtHandler::AddFilter(g_watch);
}

wxWindow* ActingWindow() {
    if (g_watch)
        if (wxWindow* w = shownTopLevel(g_watch->last.get()))
            return w;
    if (wxWindow* active = wxGetActiveWindow())
        if (wxWindow* w = shownTopLevel(wxGetTopLevelParent(active)))
            return w;
    return wxTheApp ? shownTopLevel(wxTheApp->GetTopWindow()) : nullptr;
}

void KeepInWorkArea(wxWindow* dialog, wxWindow* owner) {
    GtkWidget* widget = dialog ? dialog->GetHandle() : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    auto* keeper = new WorkAreaKeeper;
    keeper->widget = widget;
    keeper->owner = owner;
    keeper->shrink = dialog->HasFlag(wxRESIZE_BORDER);
    g_object_set_data_full(G_OBJECT(widget), "vt-work-area", keeper,
                           [](gpointer p) { delete static_cast<WorkAreaKeeper*>(p); });
    gtk_widget_add_events(widget, GDK_STRUCTURE_MASK);
    g_signal_connect(widget, "map-event", G_CALLBACK(fitIntoWorkArea), keeper);
    g_signal_connect(widget, "configure-event", G_CALLBACK(fitIntoWorkArea), keeper);
}

struct KeepAboveOwner::State {
    GtkWidget* dialog = nullptr;
    gulong stateHandler = 0;
    guint present = 0; // the idle call that brings the dialog up, while one is pending
};

namespace {

// The keepers of the modal dialogs shown, the innermost last: only that one acts, so that two
// boxes never take turns to come up over each other.
std::vector<KeepAboveOwner::State*> g_keepers;

// The program's own top-level window (not a pop-up) that `window` lies in, when the modal
// dialog blocks it: any but the dialog itself and the windows it opened in turn (transient for
// it, as its questions are). Null for the others.
GtkWidget* blockedTopLevel(GdkDisplay* display, Window xid, GtkWidget* dialog) {
    GdkWindow* in = xid ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
    GdkWindow* top = in ? gdk_window_get_toplevel(in) : nullptr;
    if (!top || gdk_window_get_window_type(top) != GDK_WINDOW_TOPLEVEL)
        return nullptr;
    gpointer user = nullptr;
    gdk_window_get_user_data(top, &user);
    if (!user || !GTK_IS_WINDOW(user))
        return nullptr;
    for (GtkWindow* w = GTK_WINDOW(user); w; w = gtk_window_get_transient_for(w))
        if (GTK_WIDGET(w) == dialog)
            return nullptr;
    return GTK_WIDGET(user);
}

// The window that got the focus from the window manager (a core focus event, or the input
// extension's that the toolkit reads), 0 for none: the toolkit's windows take it in an
// input-only child of their own that it knows no window of, which counts as its parent.
Window FocusedWindow(GdkDisplay* display, const XEvent* ev) {
    Window window = 0;
    int detail = NotifyPointer;
    if (ev->type == FocusIn) {
        window = ev->xfocus.window;
        detail = ev->xfocus.detail;
    } else if (ev->type == GenericEvent && ev->xcookie.evtype == XI_FocusIn && ev->xcookie.data) {
        const auto* focus = static_cast<const XIFocusInEvent*>(ev->xcookie.data);
        window = focus->event;
        detail = focus->detail;
    }
    // Focus moving inside a window, or to the one under the pointer, activates nothing.
    if (!window || detail == NotifyPointer || detail == NotifyInferior)
        return 0;
    if (gdk_x11_window_lookup_for_display(display, window))
        return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(GDK_DISPLAY_XDISPLAY(display), window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// Brings the dialog up and gives it the keys, with the server's time of now: later than the
// activation of the blocked window that the window manager just made, which it would otherwise
// keep.
gboolean presentNow(gpointer data) {
    auto* state = static_cast<KeepAboveOwner::State*>(data);
    state->present = 0;
    if (GdkWindow* dialog = gtk_widget_get_window(state->dialog); dialog && gdk_window_is_visible(dialog))
        gtk_window_present_with_time(GTK_WINDOW(state->dialog), gdk_x11_get_server_time(dialog));
    return G_SOURCE_REMOVE;
}

GdkFilterReturn raiseOverBlocked(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* state = static_cast<KeepAboveOwner::State*>(data);
    const auto* ev = static_cast<const XEvent*>(native);
    GdkWindow* dialog = gtk_widget_get_window(state->dialog);
    if (g_keepers.back() != state || !dialog || !gdk_window_is_visible(dialog))
        return GDK_FILTER_CONTINUE;
    GdkDisplay* display = gdk_window_get_display(dialog);
    // A press: a core event, or the input extension's that the toolkit reads (its data
    // fetched before the filters run).
    Window pressed = 0;
    Time time = 0;
    if (ev->type == ButtonPress) {
        pressed = ev->xbutton.window;
        time = ev->xbutton.time;
    } else if (ev->type == GenericEvent && ev->xcookie.evtype == XI_ButtonPress && ev->xcookie.data) {
        const auto* device = static_cast<const XIDeviceEvent*>(ev->xcookie.data);
        pressed = device->event;
        time = device->time;
    }
    if (pressed) {
        // A click in any window the box blocks (the window manager may have raised that one
        // over it) brings the box up and gives it the keys; clicks in the box's own questions
        // and pop-ups leave it where it is.
        if (blockedTopLevel(display, pressed, state->dialog))
            gtk_window_present_with_time(GTK_WINDOW(state->dialog), static_cast<guint32>(time));
    } else if (Window focused = FocusedWindow(display, ev);
               focused && blockedTopLevel(display, focused, state->dialog)) {
        // A blocked window was activated without a click in it (on the window manager's title
        // bar, from its window list): the manager raised it over the box, which comes up again.
        if (!state->present)
            state->present = g_idle_add(presentNow, state);
    } else if (ev->type == ConfigureNotify &&
               blockedTopLevel(display, ev->xconfigure.window, state->dialog)) {
        // A blocked window was raised (or moved): without a window manager nothing else keeps
        // the box above it.
        gdk_window_raise(dialog);
    }
    return GDK_FILTER_CONTINUE;
}

// A window manager that minimises the box takes the windows it belongs to along (and offers the
// minimise whatever the box asks for): the box and the windows below it come back at once,
// since the program can go on only through the box.
gboolean undoMinimise(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
    if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) ||
        !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
        return FALSE;
    for (GtkWindow* w = gtk_window_get_transient_for(GTK_WINDOW(widget)); w;
         w = gtk_window_get_transient_for(w))
        gtk_window_deiconify(w);
    gtk_window_deiconify(GTK_WINDOW(widget));
    gtk_window_present(GTK_WINDOW(widget));
    return FALSE;
}

} // namespace

KeepAboveOwner::KeepAboveOwner(wxWindow* dialog, wxWindow*) : state_(new State) {
    GtkWidget* widget = dialog ? dialog->GetHandle() : nullptr;
    if (!widget || !GTK_IS_WINDOW(widget))
        return;
    state_->dialog = widget;
    g_keepers.push_back(state_);
    gdk_window_add_filter(nullptr, raiseOverBlocked, state_);
    state_->stateHandler = g_signal_connect(widget, "window-state-event", G_CALLBACK(undoMinimise), nullptr);
}

KeepAboveOwner::~KeepAboveOwner() {
    if (state_->dialog) {
        gdk_window_remove_filter(nullptr, raiseOverBlocked, state_);
        if (state_->present)
            g_source_remove(state_->present);
        g_signal_handler_disconnect(state_->dialog, state_->stateHandler);
        g_keepers.erase(std::find(g_keepers.begin(), g_keepers.end(), state_));
    }
    delete state_;
}

} // namespace ui
