// The real viewer worked from the keyboard as a user does: its panels' slider knobs stand at the
// values in use after the empty state, which set the sliders while their panel was going out of
// view.
#include "ViewerTestSupport.h"

#include "ui/testing/GuiTest.h"
#include "ui/testing/WindowManager.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/uiaction.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

void press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator hand;
    hand.Char(key, modifiers);
}

// The screen's pixels of a rectangle once they have stopped changing (two looks a fifth of a
// second apart agree) and differ from `before`; empty when that did not happen within 20 s.
std::vector<unsigned long> settledOther(const wxRect& r, const std::vector<unsigned long>& before) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<unsigned long> last = brxtest::ScreenPixels(r);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<unsigned long> now = brxtest::ScreenPixels(r);
        if (now == last && now != before)
            return now;
        last = std::move(now);
    }
    return {};
}

} // namespace

TEST(BrelvoxaPanelsPointerGui, AfterTheLastDocumentClosedFromLineAnalysisTheNextShowsItsGraphScale) {
    ui::testing::WindowManager manager; // it gives the focus to the window shown last, as a desktop
    ASSERT_TRUE(manager.Started());
    ScratchFolder dir("brx-sliders");
    const std::string data = dir.Path() + "/step.vv3";
    brxtest::WriteFile(data, brxtest::HeightSet(200, 100, 1.0, true));
    const std::string exe = brxtest::viewerIn(dir.Path());
    const pid_t viewer = brxtest::start(exe, {data}, dir.Path());
    std::string title;
    const auto withDocument = [](const std::string& t) { return t == "Brelvoxa - step.vv3"; };
    ASSERT_TRUE(brxtest::waitForTitle(withDocument, &title)) << title;
    // The pointer away from the panels and bars (no tool tip over them); the panel's top part,
    // with the line analysis screen's graph scale, as the first start places the window.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    wxUIActionSimulator hand;
    hand.MouseMove(screen.GetRight() - 5, screen.GetBottom() - 5);
    const wxRect panel(screen.x, screen.y, 240, 300);
    const auto lineAnalysis = [] { // 表示 > ﾗｲﾝ解析画面
        press('v', wxMOD_ALT);
        press(WXK_DOWN);
        press(WXK_RETURN);
    };
    const std::vector<unsigned long> screen3d = settledOther(panel, {});
    ASSERT_FALSE(screen3d.empty());
    lineAnalysis();
    const std::vector<unsigned long> inUse = settledOther(panel, screen3d);
    ASSERT_FALSE(inUse.empty());

    // Closed there, the last document leaves the empty panels; the same file opened again (a
    // second start hands it over) shows the same line analysis panel.
    press(WXK_F4, wxMOD_CONTROL);
    ASSERT_TRUE(brxtest::waitForTitle([](const std::string& t) { return t == "Brelvoxa"; }, &title)) << title;
    const pid_t second = brxtest::start(exe, {data}, dir.Path());
    int status = 0;
    EXPECT_EQ(waitpid(second, &status, 0), second);
    ASSERT_TRUE(brxtest::waitForTitle(withDocument, &title)) << title;
    ASSERT_FALSE(settledOther(panel, inUse).empty()); // the 3D screen
    lineAnalysis();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool same = false;
    while (!same && std::chrono::steady_clock::now() < end) {
        same = brxtest::ScreenPixels(panel) == inUse;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(same);
    kill(viewer, SIGTERM);
    waitpid(viewer, &status, 0);
}
