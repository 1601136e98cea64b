/*
 * Docks named bars around a frame's center window through one wxAuiManager, turning a DockSide
 * into an AUI direction and an extent into the pane's best and minimum size across its dock. Pane
 * changes take effect only when one of the Update variants runs. ScrollingSideBar holds a
 * fixed-size panel in a vertically scrolling panel and docks itself through AddBar. On each size
 * event it works out the width it needs, and a new width is applied after the event through
 * SetExtent and Update, then reported through its callback.
 */
#include "ui/DockingBars.h"

#include <utility>
#include <vector>

#include "ui/ResourceWidgets.h"

#include <wx/settings.h>

#include <gtk/gtk.h>

namespace ui {

DockingBars::DockingBars(wxWindow* frame) {
    manager_.SetManagedWindow(frame);
}

DockingBars::~DockingBars() {
    // Detaches the manager from the frame before manager_ is destroyed.
    manager_.UnInit();
}

void DockingBars::SetCenter(wxWindow* window) {
    manager_.AddPane(window, wxAuiPaneInfo().Name("center").CenterPane().PaneBorder(false));
}

static int directionOf(DockSide side) {
    switch (side) {
    case DockSide::Left:
        return wxAUI_DOCK_LEFT;
    case DockSide::Top:
        return wxAUI_DOCK_TOP;
    case DockSide::Right:
        return wxAUI_DOCK_RIGHT;
    case DockSide::Bottom:
        return wxAUI_DOCK_BOTTOM;
    }
    // Reached only by a value outside the enum's four cases.
    return wxAUI_DOCK_LEFT;
}

// True where the extent is a width (left or right dock), false where it is a height.
static bool across(DockSide side) {
    return side == DockSide::Left || side == DockSide::Right;
}

bool DockingBars::AddBar(const std::string& name, wxWindow* bar, DockSide side, int extent, bool shown,
                         bool resizable) {
    // A taken name is refused, so each name finds exactly one pane through GetPane.
    if (HasBar(name))
        return false;
    wxAuiPaneInfo info;
    info.Name(FromUtf8(name))
        .Direction(directionOf(side))
        .CaptionVisible(false)
        .CloseButton(false)
        .Show(shown);
    info.Floatable(true).Resizable(resizable).PaneBorder(false);
    wxSize best = bar->GetBestSize();
    if (extent > 0)
        best = across(side) ? wxSize(extent, best.y) : wxSize(best.x, extent);
    // The minimum pins only the axis across the dock (-1 leaves the other free), e.g. 200x-1 for
    // the left bar above.
    info.BestSize(best).MinSize(across(side) ? wxSize(best.x, -1) : wxSize(-1, best.y));
    return manager_.AddPane(bar, info);
}

wxAuiPaneInfo* DockingBars::pane(const std::string& name) {
    wxAuiPaneInfo& p = manager_.GetPane(FromUtf8(name));
    // GetPane hands back an invalid pane for an unknown name; IsOk turns that into nullptr.
    return p.IsOk() ? &p : nullptr;
}

bool DockingBars::HasBar(const std::string& name) const {
    // GetPane is not const; the pane is only read here.
    return const_cast<wxAuiManager&>(manager_).GetPane(FromUtf8(name)).IsOk();
}

void DockingBars::ShowBar(const std::string& name, bool show) {
    if (auto* p = pane(name))
        p->Show(show);
}

void DockingBars::FloatBar(const std::string& name, bool floating) {
    if (auto* p = pane(name)) {
        if (floating)
            p->Float();
        else
            p->Dock();
    }
}

void DockingBars::SetExtent(const std::string& name, int extent) {
    if (auto* p = pane(name)) {
        // The axis comes from the pane's current direction, so a bar the user redocked is sized
        // along its new axis.
        bool side = p->dock_direction == wxAUI_DOCK_LEFT || p->dock_direction == wxAUI_DOCK_RIGHT;
        wxSize s = p->best_size;
        if (side)
            s.x = extent;
        else
            s.y = extent;
        p->BestSize(s).MinSize(side ? wxSize(extent, -1) : wxSize(-1, extent));
        // The window is resized now as well, so State reads the new extent before the next Update.
        p->window->SetSize(side ? wxSize(extent, p->window->GetSize().y)
                                : wxSize(p->window->GetSize().x, extent));
    }
}

DockState DockingBars::State(const std::string& name) const {
    DockState st;
    wxAuiPaneInfo& p = const_cast<wxAuiManager&>(manager_).GetPane(FromUtf8(name));
    if (!p.IsOk())
        return st;
    switch (p.dock_direction) {
    case wxAUI_DOCK_TOP:
        st.side = DockSide::Top;
        break;
    case wxAUI_DOCK_RIGHT:
        st.side = DockSide::Right;
        break;
    case wxAUI_DOCK_BOTTOM:
        st.side = DockSide::Bottom;
        break;
    default:
        st.side = DockSide::Left;
        break;
    }
    st.shown = p.IsShown();
    st.floating = p.IsFloating();
    bool side = st.side == DockSide::Left || st.side == DockSide::Right;
    // A docked, shown bar reports its real size (sash drags included); a hidden or floating one
    // reports best_size.
    wxSize s = p.window && p.window->IsShown() && !st.floating ? p.window->GetSize() : p.best_size;
    st.extent = side ? s.x : s.y;
    return st;
}

void DockingBars::Update() {
    manager_.Update();
}

void DockingBars::UpdateAtFullExtent() {
    std::vector<std::pair<wxAuiPaneInfo*, wxSize>> widened;
    wxAuiPaneInfoArray& panes = manager_.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        wxAuiPaneInfo& p = panes.Item(i);
        const bool side = p.dock_direction == wxAUI_DOCK_LEFT || p.dock_direction == wxAUI_DOCK_RIGHT;
        // Only shown, docked side bars whose minimum width is below their best width are widened.
        if (!side || !p.IsShown() || p.IsFloating() || p.min_size.x >= p.best_size.x)
            continue;
        widened.emplace_back(&p, p.min_size);
        // Example: best width 240, minimum 100 gives minimum 240 for this Update, then 100 again
        // below so the sash can narrow it.
        p.MinSize(p.best_size.x, p.min_size.y);
    }
    manager_.Update();
    for (auto& [p, minimum] : widened)
        p->MinSize(minimum);
}

void DockingBars::UpdateSized() {
    if (wxWindow* frame = manager_.GetManagedWindow())
        if (GtkWidget* top = frame->GetHandle(); top && GTK_IS_CONTAINER(top))
            gtk_container_check_resize(GTK_CONTAINER(top));
    manager_.Update();
}

ScrollingSideBar::ScrollingSideBar(wxWindow* frame)
    : wxScrolled<wxPanel>(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxVSCROLL) {
    // A scroll bar that is always seen beside the panel, not one drawn over it only while the
    // pointer moves there: the user sees that the panel goes on below.
    if (GtkWidget* scrolled = GetHandle(); scrolled && GTK_IS_SCROLLED_WINDOW(scrolled))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
}

bool ScrollingSideBar::Dock(DockingBars& bars, const std::string& name, wxWindow* panel, DockSide side,
                            bool shown, std::function<void()> widthChanged) {
    // Refuses, changing nothing, a null panel or one whose parent is not this bar.
    if (!panel || panel->GetParent() != this)
        return false;
    bars_ = &bars;
    name_ = name;
    panel_ = panel;
    widthChanged_ = std::move(widthChanged);
    width_ = panel->GetSize().x;
    SetVirtualSize(panel->GetSize());
    // No horizontal scrolling; vertical steps of 8 pixels over the panel's virtual size.
    SetScrollRate(0, 8);
    // The panel goes and comes with the bar (its own show events tell it it is seen).
    Bind(wxEVT_SHOW, [this](wxShowEvent& ev) {
        ev.Skip();
        // Show events of other windows that reach this handler do not toggle the panel.
        if (ev.GetEventObject() == this)
            panel_->Show(ev.IsShown());
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& ev) {
        ev.Skip();
        fit();
    });
    return bars.AddBar(name, this, side, width_, shown);
}

bool ScrollingSideBar::Scrolls() const {
    return panel_ && GetSize().y < panel_->GetSize().y;
}

void ScrollingSideBar::fit() {
    if (!bars_ || !panel_)
        return;
    const int width =
        panel_->GetSize().x + (Scrolls() ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) : 0);
    // An unchanged width stops here, ending the cycle in which SetExtent resizes the bar and
    // raises another size event.
    if (width == width_)
        return;
    width_ = width;
    // Once the size event is handled: the layout sizes the bar again.
    CallAfter([this] {
        bars_->SetExtent(name_, width_);
        bars_->Update();
        if (widthChanged_)
            widthChanged_();
    });
}

} // namespace ui
