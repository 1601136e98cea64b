// The viewer's main window keeps inside the work area of its monitor: a placement kept from a
// larger screen is brought back onto this one, and on a laptop's low work area the window with
// its frame, every control of its panels and the print preview stay within reach.
#include "ViewerTestSupport.h"

#include "ids/BrelvoxaIds.h"
#include "platform/ScriptedMessageSink.h"
#include "platform/Settings.h"
#include "ui/TemplateWindow.h"
#include "ui/testing/GuiTest.h"
#include "ui/testing/WindowManager.h"
#include "viewer3d/app/CalibFrm.h"
#include "viewer3d/app/MainFrame.h"
#include "viewer3d/app/View3dFrm.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <wx/display.h>
#include <wx/print.h>
#include <wx/scrolwin.h>

// Last: Xlib's macros must not reach the headers above.
#include "tests/ui/WindowStacking.h"

namespace {

std::string text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Each control of the panel, scrolled to, shows whole inside its bar and the work area.
void expectEveryControlReachable(ui::TemplatePanel* panel, const wxRect& area) {
    auto* bar = dynamic_cast<wxScrolled<wxPanel>*>(panel->GetParent());
    ASSERT_NE(bar, nullptr);
    int unitX = 0, unitY = 0;
    bar->GetScrollPixelsPerUnit(&unitX, &unitY);
    bar->Scroll(0, 0);
    ui::testing::ProcessPending();
    std::vector<std::pair<wxWindow*, int>> controls; // each with its place in the panel
    for (wxWindow* c : panel->GetChildren())
        if (c->IsShown())
            controls.emplace_back(c, c->GetPosition().y);
    const wxRect seen = wxRect(bar->ClientToScreen(wxPoint(0, 0)), bar->GetClientSize()).Intersect(area);
    for (const auto& [c, y] : controls) {
        bar->Scroll(0, unitY ? y / unitY : 0);
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return seen.Contains(c->GetScreenRect()); }, 2000))
            << c->GetId() << " \"" << c->GetLabel() << "\" at " << text(c->GetScreenRect()) << " out of "
            << text(seen);
    }
    bar->Scroll(0, 0);
}

wxPreviewFrame* shownPreview() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w); p && !p->IsBeingDeleted() && p->IsShown())
            return p;
    return nullptr;
}

} // namespace

TEST(ViewerPlacement, APlacementKeptFromALargerScreenComesBackInsideThisOne) {
    ScratchFolder dir("brx-placed-past");
    SetSettingsFilePath(dir.Path() + "/Brelvoxa.ini");
    WriteIniString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,200,300,1700,1500");
    brxtest::RunningViewer viewer(dir.Path());
    const wxRect area = wxDisplay(0u).GetClientArea();
    wxRect frame;
    EXPECT_TRUE(ui::testing::PumpUntil(
        [&] { return area.Contains(frame = stacking::FrameRect(viewer.App().MainFrame())); }, 3000))
        << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
    viewer.Stop();
}

// A work area 688 pixels high beside a dock, as a laptop's: a document opened into the window
// shrunk without one comes without toolkit complaints; shrunk, the window stops at a minimum
// that keeps it inside the area with its frame; every control of the 3D screen's panel is
// reached by scrolling it, so also the measurement screen's and the 3D panel's after the turn
// through it (which brings the 3D panel's minimum back); each print preview opens inside the area.
TEST(ViewerPlacement, OnALaptopsWorkAreaTheWindowItsPanelsAndThePreviewStayWithinReach) {
    ui::testing::WindowManager wm;
    ASSERT_TRUE(wm.Started()) << "openbox is needed (apt-get install openbox)";
    const wxRect area = wm.PanelAlongTheBottom(wxDisplay(0u).GetGeometry().height - 688);
    ASSERT_EQ(area.height, 688);
    ScratchFolder dir("brx-laptop");
    CScriptedMessageSink sink(IDOK);
    SetSettingsFilePath(dir.Path() + "/Brelvoxa.ini");
    brxtest::RunningViewer viewer(dir.Path());
    brx::CMainFrame* main = viewer.App().MainFrame();
    ASSERT_TRUE(ui::testing::PumpUntil(
        [&] { return stacking::FrameOf(stacking::XidOf(main)) != stacking::XidOf(main); }));
    // Shrunk as far as it goes; a minimum that grows meanwhile (the layout after a document or a
    // screen change settles later) is shrunk to again, as a user who drags the border once more.
    auto shrunk = [&] {
        return ui::testing::PumpUntil([&] {
            if (main->GetSize() == main->GetMinSize())
                return true;
            main->SetSize(100, 100);
            return false;
        });
    };
    ASSERT_TRUE(shrunk());
    const std::string path = dir.Path() + "/d.vv3";
    brxtest::WriteFile(path, brxtest::HeightSet(200, 150, 1.0, true));
    ::testing::internal::CaptureStderr();
    brx::CView3dFrm* frame = brxtest::OpenShown(viewer, path);
    EXPECT_TRUE(frame && ui::testing::PumpUntil([&] { return main->GetSize().x > 400; }));
    ui::testing::WaitForPaint(main);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("Gtk-"), std::string::npos) << printed;
    ASSERT_NE(frame, nullptr);

    ASSERT_TRUE(shrunk());
    wxRect outer;
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return area.Contains(outer = stacking::FrameRect(main)); }))
        << text(outer);
    const wxSize minimum3d = main->GetMinSize();
    expectEveryControlReachable(main->Panel3d(), area);
    frame->ShowScreenMeasure();
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return main->PanelMeasure()->IsShownOnScreen(); }));
    ASSERT_TRUE(shrunk());
    expectEveryControlReachable(main->PanelMeasure(), area);
    frame->ShowScreen3d();
    EXPECT_TRUE(ui::testing::PumpUntil([&] { return main->GetMinSize() == minimum3d; }))
        << main->GetMinSize().x << "x" << main->GetMinSize().y;
    ASSERT_TRUE(shrunk());
    expectEveryControlReachable(main->Panel3d(), area);

    // A calibration window opened at the minimum widens the window as far as its bar needs.
    ASSERT_TRUE(frame->HandleCommand(bxid::cmd::Calibration));
    ASSERT_NE(frame->CalibWindow(), nullptr);
    wxWindow* calibBar = frame->CalibWindow()->Bar();
    EXPECT_TRUE(ui::testing::PumpUntil([&] {
        return calibBar->GetSize().x >= calibBar->GetBestSize().x &&
               main->GetSize().x == main->GetMinSize().x;
    }));
    EXPECT_LT(main->GetSize().x, calibBar->GetBestSize().x + 100) << main->GetSize().x;
    frame->CalibWindow()->Close();
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return frame->IsEnabled() && !frame->CalibWindow(); }));
    for (int opening = 0; opening < 2; ++opening) {
        frame->OnFilePrint(true);
        wxPreviewFrame* preview = nullptr;
        wxRect placed;
        EXPECT_TRUE(ui::testing::PumpUntil([&] {
            preview = shownPreview();
            return preview && area.Contains(placed = stacking::FrameRect(preview));
        })) << opening
            << ": " << text(placed);
        ASSERT_NE(preview, nullptr);
        preview->Close(); // as its close box does: the windows it disabled come back
        ASSERT_TRUE(ui::testing::PumpUntil([] { return !shownPreview(); }));
    }
    ui::testing::ScreenshotRoot(ui::testing::OutputFolder() + "/laptop-work-area.png");
    viewer.Stop();
}
