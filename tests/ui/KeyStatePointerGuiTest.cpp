// The abort keys on the X server, as the serial drivers sample them while a query holds the main
// loop: a press of Esc or the right button released before the next sample is seen at that
// sample, once.
#include "ui/Services.h"
#include "ui/testing/GuiTest.h"

#include "devices/serial/AbortKeys.h"
#include "devices/serial/gui/SerialGuiServices.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Waits, without running the main loop (a driver's wait on the controller holds it), until the
// X server reports the key or button in the state given.
bool ServerHas(const std::function<bool()>& down, bool want) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (down() != want) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(KeyStatePointerGui, AbortKeyTappedBetweenTwoSamplesIsSeenOnce) {
    InstallSerialGuiServices();
    // A wait's first samples: nothing held, and what came before is cleared.
    ReadAbortKeyState(VK_ESCAPE);
    ReadAbortKeyState(VK_RBUTTON);
    EXPECT_EQ(ReadAbortKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(ReadAbortKeyState(VK_RBUTTON), 0);

    wxUIActionSimulator sim;
    ASSERT_TRUE(sim.KeyDown(WXK_ESCAPE));
    ASSERT_TRUE(ServerHas([] { return wxGetKeyState(WXK_ESCAPE); }, true));
    ASSERT_TRUE(sim.KeyUp(WXK_ESCAPE));
    ASSERT_TRUE(ServerHas([] { return wxGetKeyState(WXK_ESCAPE); }, false));
    EXPECT_NE(ReadAbortKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(ReadAbortKeyState(VK_ESCAPE), 0); // seen once
    EXPECT_EQ(ReadAbortKeyState(VK_RBUTTON), 0);

    // The right button, tapped while the main loop runs.
    ASSERT_TRUE(sim.MouseDown(wxMOUSE_BTN_RIGHT));
    ASSERT_TRUE(ui::testing::PumpUntil([] { return wxGetMouseState().RightIsDown(); }));
    ASSERT_TRUE(sim.MouseUp(wxMOUSE_BTN_RIGHT));
    ASSERT_TRUE(ui::testing::PumpUntil([] { return !wxGetMouseState().RightIsDown(); }));
    EXPECT_EQ(ReadAbortKeyState(VK_ESCAPE), 0);
    EXPECT_TRUE(ui::AbortRequested());
    EXPECT_FALSE(ui::AbortRequested());
    SetAbortKeySource({});
}

} // namespace
