// The main window's placement over starts of the program, under a window manager (openbox) and
// without one: the outer rectangle (the window manager's frame included) and the client area
// come back as they were, and a stored height below what the mode's panel needs opens tall
// enough for the panel's last button.
#include "ShellGuiFixture.h"

#include "ids/VantorelIds.h"
#include "shell/capture/AutoDialog.h"
#include "shell/capture/MultiView.h"
#include "shell/controls/ScaleStatic.h"
#include "shell/frame/TopMenuDialog.h"
#include "shell/vossa/VossaDialog.h"
#include "shell/vossa/VossaImageView.h"
#include "shell/vossa/VossaLiveView.h"
#include "ui/StageControlBar.h"
#include "tests/ui/WindowStacking.h"
#include "ui/testing/Pointer.h"
#include "ui/testing/WindowManager.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <wx/dcclient.h>
#include <wx/splitter.h>
#include <wx/statbox.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Placed {
    wxRect outer, client;
};

// The frame's client window and its outer rectangle as the X server has them: the window's
// place on the root and the frame extents the window manager set (none without one).
std::optional<Placed> PlacedOnScreen(wxWindow* frame) {
    GtkWidget* widget = frame ? frame->GetHandle() : nullptr;
    GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !gdk_window_is_visible(gdk))
        return std::nullopt;
    Display* d = GDK_WINDOW_XDISPLAY(gdk);
    const Window w = GDK_WINDOW_XID(gdk);
    XWindowAttributes a;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(d, w, &a) ||
        !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    long e[4] = {0, 0, 0, 0};
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                           &format, &n, &left, &data) == Success &&
        data && n == 4)
        std::memcpy(e, data, sizeof e);
    if (data)
        XFree(data);
    Placed p;
    p.client = wxRect(x, y, a.width, a.height);
    p.outer = wxRect(x - int(e[0]), y - int(e[2]), a.width + int(e[0] + e[1]), a.height + int(e[2] + e[3]));
    return p;
}

std::string Text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class Placement : public ShellWindows {
protected:
    void TearDown() override {
        ShellWindows::TearDown();
        wm.reset();
    }
    // Starts openbox on the test's display and waits until it manages windows.
    bool StartWindowManager() {
        wm = std::make_unique<ui::testing::WindowManager>();
        return wm->Started();
    }
    // One start: waits until the frame's outer rectangle is the one wanted (or the wait ends),
    // and returns where the frame is.
    Placed StartAndLook(const wxRect& wanted, const std::string& shot = "") {
        Placed seen;
        EXPECT_TRUE(StartProgram());
        if (!Frame())
            return seen;
        ui::testing::PumpUntil([&] {
            const std::optional<Placed> p = PlacedOnScreen(Frame());
            if (p)
                seen = *p;
            return p && p->outer == wanted;
        });
        if (!shot.empty())
            ui::testing::ScreenshotRoot(Shot(shot));
        return seen;
    }
    wxRect Stored() const {
        return wxRect(ReadIniInt("WindowsSettings", "LEFT", -1), ReadIniInt("WindowsSettings", "TOP", -1),
                      ReadIniInt("WindowsSettings", "WIDTH", -1),
                      ReadIniInt("WindowsSettings", "HEIGHT", -1));
    }
    // Three starts and closes: the same outer and client rectangle each time, as stored.
    void ThreeRounds(const std::string& shot) {
        const wxRect wanted(100, 80, 1100, 950);
        Settings(vtid::StartDialog::AutoCapture,
                 "[WindowsSettings]\nLEFT=100\nTOP=80\nWIDTH=1100\nHEIGHT=950\n");
        std::optional<wxRect> firstClient;
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE(round);
            const Placed p = StartAndLook(wanted, round == 3 ? shot : "");
            EXPECT_EQ(Text(p.outer), Text(wanted));
            if (!firstClient)
                firstClient = p.client;
            EXPECT_EQ(Text(p.client), Text(*firstClient));
            CloseProgram();
            EXPECT_EQ(Text(Stored()), Text(wanted));
        }
    }
    // A stored height far below what the automatic panel needs: the frame opens at the
    // minimum height, with the capture buttons in full above the composition bar, and keeps it.
    void LowHeightOpensAtTheMinimum() {
        Settings(vtid::StartDialog::AutoCapture,
                 "[WindowsSettings]\nLEFT=60\nTOP=40\nWIDTH=1100\nHEIGHT=300\n");
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(StartProgram());
            CMainFrame* f = Frame();
            ASSERT_NE(f->AutoDialog(), nullptr);
            // The minimum as the bars' layout ends with it.
            EXPECT_TRUE(ui::testing::PumpUntil([&] { return f->IsPlacementSettled(); }));
            const int minimum = f->GetMinSize().y;
            EXPECT_GT(minimum, 300);
            const wxRect wanted(60, 40, 1100, minimum);
            EXPECT_EQ(Text(PlacedOnScreen(f) ? PlacedOnScreen(f)->outer : wxRect()), Text(wanted));
            ui::testing::ProcessPending();
            // The panel's bar shows the start and stop buttons whole.
            wxWindow* bar = f->AutoDialog()->GetParent();
            const wxRect shown = bar->GetScreenRect().Intersect(f->GetScreenRect());
            for (int id : {vtid::AutoPanel::StartCapture, vtid::AutoPanel::StopCapture}) {
                wxWindow* button = f->AutoDialog()->GetDlgItem(id);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(shown.Contains(button->GetScreenRect()))
                    << id << " at " << Text(button->GetScreenRect()) << " in " << Text(shown);
            }
            if (round == 1)
                ui::testing::ScreenshotRoot(Shot("placement-minimum-height.png"));
            CloseProgram();
            EXPECT_EQ(Text(Stored()), Text(wanted));
        }
    }

    std::unique_ptr<ui::testing::WindowManager> wm;
};

TEST_F(Placement, UnderAWindowManagerEachStartComesBackWhereTheLastEnded) {
    ASSERT_TRUE(StartWindowManager()) << "openbox is needed (apt-get install openbox)";
    ThreeRounds("placement-third-start.png");
    // Hidden for the initial menu and shown again in another mode, the window stays in place,
    // also when the window manager, late on a loaded machine, maps the hidden window once more
    // while the menu is open (the toolkit gets the map as it comes from the server).
    const wxRect wanted(100, 80, 1100, 950);
    StartAndLook(wanted);
    ui::testing::WhenModal([this](wxDialog* d) {
        GtkWidget* frame = Frame()->GetHandle();
        GdkEvent* map = gdk_event_new(GDK_MAP);
        map->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(frame)));
        gtk_widget_event(frame, map);
        gdk_event_free(map);
        ui::testing::Click(ui::testing::FindById(d, vtid::StartDialog::ManualCapture));
    });
    Frame()->RouteCommandId(vtid::cmd::InitialMenu);
    EXPECT_TRUE(ui::testing::PumpUntil([&] {
        const std::optional<Placed> p = PlacedOnScreen(Frame());
        return p && p->outer == wanted;
    })) << Text(PlacedOnScreen(Frame()) ? PlacedOnScreen(Frame())->outer : wxRect());
    CloseProgram();
    EXPECT_EQ(Text(Stored()), Text(wanted));
    LowHeightOpensAtTheMinimum();
}

// Beside a dock that leaves a work area of 1600 x 800, lower than the automatic panel asks for:
// a stored placement taller than the area, or one that reaches below it, opens inside the area
// with its frame, at the area's top; the composition bar's buttons are on the screen and the
// panel's bar scrolls to its last button; maximised, the window fills the area.
TEST_F(Placement, UnderAWindowManagerBesideADockTheWindowKeepsInsideTheWorkArea) {
    ASSERT_TRUE(StartWindowManager()) << "openbox is needed (apt-get install openbox)";
    const wxRect area = wm->PanelAlongTheBottom(400);
    ASSERT_EQ(Text(area), Text(wxRect(0, 0, 1600, 800)));
    const struct {
        const char* stored;
        wxRect wanted;
        const char* shot;
    } starts[] = {
        {"LEFT=60\nTOP=40\nWIDTH=1200\nHEIGHT=901\n", wxRect(60, 0, 1200, 800), "placement-dock-tall.png"},
        {"LEFT=900\nTOP=700\nWIDTH=1200\nHEIGHT=901\n", wxRect(400, 0, 1200, 800), ""},
        {"LEFT=60\nTOP=40\nWIDTH=1200\nHEIGHT=901\nZOOMED=1\n", area, "placement-dock-zoomed.png"}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.stored);
        Settings(vtid::StartDialog::AutoCapture, std::string("[WindowsSettings]\n") + start.stored);
        EXPECT_EQ(Text(StartAndLook(start.wanted).outer), Text(start.wanted));
        CMainFrame* f = Frame();
        ASSERT_NE(f, nullptr);
        for (int id : {vtid::CompositionBar::InitialMenu, vtid::CompositionBar::Speed,
                       vtid::CompositionBar::StartComposition}) {
            wxWindow* button = f->CompositionBar()->GetDlgItem(id);
            ASSERT_NE(button, nullptr);
            // Once the bars are laid out in the window's size (the bar cuts the buttons' lowest
            // pixels off, with or without a dock).
            EXPECT_TRUE(ui::testing::PumpUntil([&] {
                const wxRect r = button->GetScreenRect();
                return area.Contains(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
            })) << id
                << " at " << Text(button->GetScreenRect());
        }
        // The panel's bar, lower than the panel, scrolls to the last button.
        auto* bar = dynamic_cast<CStageControlBar*>(f->AutoDialog()->GetParent());
        ASSERT_NE(bar, nullptr);
        bar->Scroll(0, bar->GetVirtualSize().y);
        ui::testing::ProcessPending();
        const wxRect shown = bar->GetScreenRect().Intersect(area);
        for (int id : {vtid::AutoPanel::StartCapture, vtid::AutoPanel::StopCapture}) {
            const wxRect button = f->AutoDialog()->GetDlgItem(id)->GetScreenRect();
            EXPECT_TRUE(shown.Contains(button)) << id << " at " << Text(button) << " in " << Text(shown);
        }
        if (*start.shot)
            ui::testing::ScreenshotRoot(Shot(start.shot));
        CloseProgram();
    }
}

// Beside a dock that leaves a work area of 1600 x 800, a placement stored inside the area but so low that the
// panel's minimum height takes it below the area: only the fit once the window is framed sees the minimum,
// and lifts the window into the area.
TEST_F(Placement, UnderAWindowManagerBesideADockAPlacementTheMinimumTakesBelowTheAreaIsLifted) {
    ASSERT_TRUE(StartWindowManager()) << "openbox is needed (apt-get install openbox)";
    const wxRect area = wm->PanelAlongTheBottom(400);
    ASSERT_EQ(Text(area), Text(wxRect(0, 0, 1600, 800)));
    Settings(vtid::StartDialog::AutoCapture, "[WindowsSettings]\nLEFT=60\nTOP=600\nWIDTH=1200\nHEIGHT=150\n");
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return f->IsPlacementSettled(); }));
    const int minimum = f->GetMinSize().y;
    ASSERT_GT(600 + minimum, area.GetBottom());
    const std::optional<Placed> low = PlacedOnScreen(f);
    ASSERT_TRUE(low);
    EXPECT_EQ(Text(low->outer), Text(wxRect(60, area.GetBottom() + 1 - minimum, 1200, minimum)));
    CloseProgram();
}

// Without a window manager, which keeps no maximised state: a maximised start from a placement
// taller than the announced work area gets the size the fit at start gives it, since the fit once
// the window is on the screen leaves a maximised window alone.
TEST_F(Placement, WithoutAWindowManagerAMaximisedStartKeepsInsideTheWorkArea) {
    stacking::AnnouncedWorkArea panel(stacking::ScreenAbovePanel(400));
    const wxRect area = panel.Area();
    ASSERT_EQ(Text(area), Text(wxRect(0, 0, 1600, 800)));
    Settings(vtid::StartDialog::AutoCapture,
             "[WindowsSettings]\nLEFT=60\nTOP=40\nWIDTH=1200\nHEIGHT=1100\nZOOMED=1\n");
    ASSERT_TRUE(StartProgram());
    CMainFrame* f = Frame();
    ASSERT_TRUE(f->IsZoomed());
    std::optional<Placed> shown;
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return (shown = PlacedOnScreen(f)).has_value(); }));
    ui::testing::ProcessPending();
    shown = PlacedOnScreen(f);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(area.Contains(shown->outer)) << Text(shown->outer);
}

// The controls of a panel or bar that are shown, group boxes aside (they hold others).
std::vector<wxWindow*> ShownControls(wxWindow* panel) {
    std::vector<wxWindow*> controls;
    for (wxWindow* c : panel->GetChildren())
        if (c->IsShown() && !dynamic_cast<wxStaticBox*>(c) && c->GetSize().x > 0 && c->GetSize().y > 0)
            controls.push_back(c);
    return controls;
}

// Every shown control of the bar's panel can be scrolled into the part of the bar that the screen
// shows (`seen`), and no two of them overlap.
void ExpectReachableAndApart(CStageControlBar* bar, const wxRect& seen) {
    const std::vector<wxWindow*> controls = ShownControls(bar->Panel());
    EXPECT_FALSE(controls.empty());
    for (size_t i = 0; i < controls.size(); ++i) {
        wxWindow* c = controls[i];
        const wxRect r = c->GetRect(); // in the panel, which scrolls as a whole
        int unitX = 0, unitY = 0;
        bar->GetScrollPixelsPerUnit(&unitX, &unitY);
        bar->Scroll(unitX ? r.x / unitX : 0, unitY ? r.y / unitY : 0);
        ui::testing::ProcessPending();
        const wxRect visible = bar->GetScreenRect().Intersect(seen);
        EXPECT_TRUE(visible.Contains(c->GetScreenRect()))
            << c->GetId() << " \"" << c->GetLabel() << "\" at " << Text(c->GetScreenRect()) << " out of "
            << Text(visible);
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.Intersects(controls[j]->GetRect()))
                << c->GetId() << " at " << Text(r) << " and " << controls[j]->GetId() << " at "
                << Text(controls[j]->GetRect());
    }
    bar->Scroll(0, 0);
}

// Beside an 80-pixel dock, each mode opened far below its minimum size opens at that minimum: the
// mode's panel (the focus image box's command bar in the thumbnail mode) shows every control or
// scrolls to it (the Vossa panel) or shows it whole, none over another; the top menu and composition bars'
// controls are all inside the window; the capture view's preview pane still holds its caption.
TEST_F(Placement, UnderAWindowManagerBesideADockEachModeAtItsMinimumShowsEveryControl) {
    ASSERT_TRUE(StartWindowManager()) << "openbox is needed (apt-get install openbox)";
    const wxRect area = wm->PanelAlongTheBottom(80);
    ASSERT_FALSE(area.IsEmpty());
    const struct {
        int mode;
        const char* bar;
        bool whole; // the minimum size holds the whole panel (the Vossa panel's ends at 1221)
    } modes[] = {{vtid::StartDialog::SelectByThumbnail, "FocusBoxCmdDlg", true},
                 {vtid::StartDialog::ManualCapture, "ManiualZDlg", true},
                 {vtid::StartDialog::AutoCapture, "AutoZDlg", true},
                 {vtid::StartDialog::VossaComposition, "VossaZDlg", false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.bar);
        Settings(m.mode, "[WindowsSettings]\nLEFT=0\nTOP=0\nWIDTH=200\nHEIGHT=200\n");
        ASSERT_TRUE(StartProgram());
        CMainFrame* f = Frame();
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return f->IsPlacementSettled(); }));
        EXPECT_EQ(f->GetSize(), f->GetMinSize());
        ui::testing::ProcessPending();
        const wxRect client(f->ClientToScreen(wxPoint(0, 0)), f->GetClientSize());
        const wxRect seen = client.Intersect(area);
        auto* bar = dynamic_cast<CStageControlBar*>(f->Bars().Manager().GetPane(m.bar).window);
        ASSERT_NE(bar, nullptr);
        ExpectReachableAndApart(bar, seen);
        if (m.whole) {
            const wxSize shown = bar->GetClientSize(), all = bar->GetVirtualSize();
            EXPECT_TRUE(all.x <= shown.x && all.y <= shown.y)
                << "scrolls " << all.x << "x" << all.y << " in " << shown.x << "x" << shown.y;
        }
        for (wxWindow* strip :
             {static_cast<wxWindow*>(f->TopMenu()), static_cast<wxWindow*>(f->CompositionBar())})
            for (wxWindow* c : ShownControls(strip))
                EXPECT_TRUE(seen.Contains(c->GetScreenRect()))
                    << c->GetId() << " \"" << c->GetLabel() << "\" at " << Text(c->GetScreenRect());
        if (wxWindow* preview = f->CaptureView() && f->CaptureView()->IsShown()
                                    ? ui::testing::FindById(f->CaptureView(), vtid::CaptureView::Preview)
                                    : nullptr) {
            wxClientDC dc(preview);
            dc.SetFont(wxFont(wxFontInfo(wxSize(0, 16)).FaceName("Noto Serif CJK JP")));
            EXPECT_GE(preview->GetSize().x, dc.GetTextExtent("FOCUSING PREVIEW").x);
        }
        ui::testing::ScreenshotRoot(Shot("minimum-" + std::string(m.bar) + ".png"));
        CloseProgram();
    }
}

// The continuous composition on a laptop's screen (1366 x 768 with an 80-pixel dock: the window as
// large as the work area, then its client area 718 and 665 pixels high) and at the mode's minimum:
// the live view and the composite each hold a third of the height or more, and both pictures are
// on the screen whole, kept to the frame's 4:3 shape.
TEST_F(Placement, UnderAWindowManagerBesideADockTheVossaModeShowsTheLivePictureAndTheCompositeAtEverySize) {
    ASSERT_TRUE(StartWindowManager()) << "openbox is needed (apt-get install openbox)";
    const wxRect area = wm->PanelAlongTheBottom(80);
    ASSERT_FALSE(area.IsEmpty());
    for (const int clientHeight : {0, 718, 665, -1}) { // 0: as it opens, -1: at the minimum
        SCOPED_TRACE(clientHeight);
        Settings(vtid::StartDialog::VossaComposition,
                 std::string("[WindowsSettings]\nLEFT=0\nTOP=0\n") +
                     (clientHeight < 0 ? "WIDTH=200\nHEIGHT=200\n" : "WIDTH=1366\nHEIGHT=688\n"));
        ASSERT_TRUE(StartProgram());
        CMainFrame* f = Frame();
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return f->IsPlacementSettled(); }));
        app->Ticker().StopTicking();
        if (clientHeight > 0) {
            f->SetClientSize(f->GetClientSize().x, clientHeight);
            EXPECT_TRUE(ui::testing::PumpUntil([&] { return f->GetClientSize().y == clientHeight; }));
        }
        CVossaLiveView* live = f->VossaLiveView();
        CVossaImageView* image = f->VossaImageView();
        live->GrabAndCompose();
        ui::testing::Click(f->VossaPanel()->GetDlgItem(vtid::VossaPanel::Start));
        live->GrabAndCompose(); // a composite of one frame
        ASSERT_TRUE(image->HasComposite());
        auto expectBothSeen = [&] {
            ui::testing::ProcessPending();
            const int shared = live->GetSize().y + image->GetSize().y;
            const wxRect seen = wxRect(f->ClientToScreen(wxPoint(0, 0)), f->GetClientSize()).Intersect(area);
            for (wxWindow* view : {static_cast<wxWindow*>(live), static_cast<wxWindow*>(image)})
                EXPECT_GE(view->GetSize().y * 3, shared - 2) << view->GetSize().y << " of " << shared;
            for (CSampleStatic* picture : {live->LivePane(), image->PicturePane()}) {
                const wxRect r = picture->GetScreenRect();
                EXPECT_TRUE(picture->IsShown() && picture->HasImage() && r.height >= 100) << Text(r);
                EXPECT_TRUE(seen.Contains(r)) << Text(r) << " out of " << Text(seen);
                EXPECT_LE(std::abs(r.width * 3 - r.height * 4), 4) << Text(r);
            }
        };
        expectBothSeen();
        if (clientHeight == 665) {
            // The sash drawn to the bottom leaves the composite its third at the drop, and the live
            // view keeps its two thirds when the window grows.
            auto* split = dynamic_cast<wxSplitterWindow*>(live->GetParent());
            ASSERT_NE(split, nullptr);
            const wxPoint sash(split->GetClientSize().x / 2,
                               split->GetSashPosition() + split->GetSashSize() / 2);
            EXPECT_TRUE(ui::testing::Drag(split, sash, wxPoint(sash.x, split->GetClientSize().y - 2)));
            expectBothSeen();
            f->SetClientSize(f->GetClientSize().x, 718);
            EXPECT_TRUE(ui::testing::PumpUntil([&] { return f->GetClientSize().y == 718; }));
            expectBothSeen();
            EXPECT_NEAR(live->GetSize().y * 3, (live->GetSize().y + image->GetSize().y) * 2, 6);
        }
        ui::testing::ScreenshotRoot(Shot("vossa-" + std::to_string(clientHeight) + ".png"));
        CloseProgram();
    }
}

TEST_F(Placement, WithoutAWindowManagerEachStartComesBackWhereTheLastEnded) {
    ThreeRounds("");
    LowHeightOpensAtTheMinimum();
}

} // namespace
