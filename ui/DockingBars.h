// Bars docked at the sides of a frame (tool panels, dialog bars) on wxAuiManager, by name:
// side, shown, floating and extent (width of a side bar, height of a top or bottom bar).
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>
#include <string>

namespace ui {

enum class DockSide { Left, Top, Right, Bottom };

struct DockState {
    DockSide side = DockSide::Left;
    bool shown = false;
    bool floating = false;
    int extent = 0;
};

class DockingBars {
public:
    explicit DockingBars(wxWindow* frame);
    ~DockingBars();
    DockingBars(const DockingBars&) = delete;
    DockingBars& operator=(const DockingBars&) = delete;

    void SetCenter(wxWindow* window);
    // Adds a bar; extent in pixels (0: the window's best size). False when the name is taken.
    bool AddBar(const std::string& name, wxWindow* bar, DockSide side, int extent = 0, bool shown = true,
                bool resizable = true);
    bool HasBar(const std::string& name) const;
    void ShowBar(const std::string& name, bool show);
    void FloatBar(const std::string& name, bool floating);
    void SetExtent(const std::string& name, int extent);
    DockState State(const std::string& name) const;
    // Applies the changes made since the last call.
    void Update();
    // The same, with each bar shown docked at the left or right at least as wide as its extent
    // in this layout: the docking layer narrows a side bar whose dock it makes anew (a bar shown
    // again) to a share of the frame's width, and keeps it that narrow when the frame grows.
    // The sash can narrow the bars again afterwards.
    void UpdateAtFullExtent();
    // The same once the toolkit has given the frame's windows the sizes they wait for (a child
    // frame or a page just added, a page just switched): the layout repaints the frame at once,
    // and a repaint before that sizing draws windows at places and sizes they no longer have.
    void UpdateSized();
    wxAuiManager& Manager() { return manager_; }

private:
    wxAuiPaneInfo* pane(const std::string& name);
    wxAuiManager manager_;
};

// A bar docked at the left or right that holds a panel of a fixed size (a form made from a
// template, made with the bar as its parent). While the bar is lower than the panel it scrolls the
// panel up and down, and it is wider by its scroll bar, so that the panel keeps its whole width:
// every control can be reached at any height of the frame. The panel is shown and hidden with the
// bar.
class ScrollingSideBar : public wxScrolled<wxPanel> {
public:
    explicit ScrollingSideBar(wxWindow* frame);
    // Docks the bar under the name, holding `panel`; after a change of its width the frame's layout
    // is updated and `widthChanged` is called.
    bool Dock(DockingBars& bars, const std::string& name, wxWindow* panel, DockSide side, bool shown,
              std::function<void()> widthChanged);
    // Whether the bar is lower than its panel (and shows its scroll bar).
    bool Scrolls() const;

private:
    void fit();
    DockingBars* bars_ = nullptr;
    std::string name_;
    wxWindow* panel_ = nullptr;
    std::function<void()> widthChanged_;
    int width_ = 0; // the docked width asked for last
};

} // namespace ui
