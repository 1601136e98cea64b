// The real viewer under an address-space limit (as ulimit -v sets it) close to what a document
// needs: what it admits is followed by the ordinary screens (the file dialog, the print preview)
// with the program still running; what does not leave room for them is refused with its box.
#include "ViewerTestSupport.h"

#include "imaging/bitmaps/MemoryRoom.h"
#include "platform/MallocArenas.h"
#include "ui/testing/GuiTest.h"
#include "ui/testing/WindowManager.h"
#include "viewer3d/core/data/View3dData.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using brxtest::WindowTitlesOf;

bool alive(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Waits (bounded) until the titles of the process's windows satisfy pred, or it has ended.
bool waitForWindows(pid_t pid, const std::function<bool(const std::vector<std::string>&)>& pred,
                    int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && alive(pid)) {
        if (pred(WindowTitlesOf(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The viewer's windows while it has no document or tells a refusal: a window with the bare
// title (the main window without a document, the refusal's box).
bool refusing(const std::vector<std::string>& titles) {
    return std::count(titles.begin(), titles.end(), "Brelvoxa") > 0;
}

bool opened(const std::vector<std::string>& titles) {
    return std::any_of(titles.begin(), titles.end(),
                       [](const std::string& t) { return t.rfind("Brelvoxa - View3D", 0) == 0; });
}

// A key with its modifier through the X server, to the window that has the focus.
void press(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator hand;
    hand.Char(key, modifiers);
}

} // namespace

TEST(BrelvoxaUnderALimitPointerGui,
     ADocumentAdmittedNearTheLimitIsFollowedByTheFileDialogAndThePrintPreview) {
    ui::testing::WindowManager manager; // it gives the focus to the window shown last, as a desktop
    ASSERT_TRUE(manager.Started());
    // What a first document of 200 x 100 took before the ordinary screens were counted: the
    // document, the threads it starts with their arena, and the memory kept free.
    const uint64_t threads = brxtest::FirstDocumentThreads();
    const uint64_t document = uint64_t(200) * 100 * 40 + kMemoryHeadroom +
                              threads * v3d::View3dData::ThreadStackBytes() + kMallocArenaReserve;
    int admitted = 0;
    // Beyond that the record's thread and arena, and the document's frame with the graphics
    // library it loads, take their room before the document is read.
    for (uint64_t margin = 96; margin <= 480; margin += 32) {
        SCOPED_TRACE(margin);
        ScratchFolder dir("brx-limit-" + std::to_string(margin));
        const std::string exe = brxtest::viewerIn(dir.Path());
        const pid_t viewer = brxtest::start(exe, {}, dir.Path());
        std::string title;
        ASSERT_TRUE(brxtest::waitForTitle([](const std::string& t) { return t == "Brelvoxa"; }, &title))
            << title;
        // The main window and the toolkit's own windows beside it.
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return !WindowTitlesOf(viewer).empty(); }, 30000));
        const size_t shown = WindowTitlesOf(viewer).size();
        const rlimit limit{brxtest::addressSpaceOf(viewer) + document + (margin << 20), RLIM_INFINITY};
        ASSERT_EQ(::prlimit(viewer, RLIMIT_AS, &limit, nullptr), 0);
        const std::string record = dir.Path() + "/step.bin";
        brxtest::WriteFile(record, brxtest::HeightSet(200, 100, 1.0, false));
        std::atomic<int> sent{-1};
        brxtest::SendRecordFromPeer(record, "VV3D", &sent);
        // The record is answered, then the document shows, or the refusal's box beside the main
        // window without a document. A refusal found after its frame was made shows the frame
        // for a moment: the box that follows takes the keys below, and ends the checks.
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return sent >= 0 || !alive(viewer); }, 30000));
        const auto refused = [&](const std::vector<std::string>& t) {
            return refusing(t) && t.size() > shown;
        };
        ASSERT_TRUE(waitForWindows(viewer, [&](const auto& t) { return refused(t) || opened(t); }));
        bool admittedHere = !refused(WindowTitlesOf(viewer));
        // The file dialog opens over the main window, is browsed to a folder and closes, then
        // the print preview opens beside it, and the program runs on: it still answers a record.
        if (admittedHere) {
            press('o', wxMOD_CONTROL);
            EXPECT_TRUE(waitForWindows(viewer, [&](const auto& t) { return t.size() > shown; }));
            admittedHere = !refusing(WindowTitlesOf(viewer));
        }
        if (admittedHere) {
            press('l', wxMOD_CONTROL); // the location field: a folder typed, as the user browses
            wxUIActionSimulator hand;
            hand.Text((dir.Path() + "/").c_str());
            press(WXK_RETURN); // into the folder: the dialog lists it and stays
            EXPECT_TRUE(alive(viewer));
            // The first Escape closes the location's completion list, which comes up with the
            // folder's names, and the second the dialog; when the list has not come up yet, the
            // first closes the dialog and the second goes to the main window, which ignores it.
            // The keys are taken in their order, however late.
            const auto closed = [&](const auto& t) { return t.size() == shown; };
            press(WXK_ESCAPE);
            press(WXK_ESCAPE);
            EXPECT_TRUE(waitForWindows(viewer, closed));
            press('f', wxMOD_ALT);
            press('v');
            EXPECT_TRUE(waitForWindows(viewer, [&](const auto& t) { return t.size() == shown + 1; }));
            brxtest::SendRecordFromPeer(record, "VV3D", &sent);
            EXPECT_TRUE(ui::testing::PumpUntil([&] { return sent >= 0 || !alive(viewer); }, 30000));
            EXPECT_EQ(sent, 0);
            ++admitted;
        }
        EXPECT_TRUE(alive(viewer)) << "ended with the document admitted at " << margin << " MB";
        kill(viewer, SIGTERM);
        int status = 0;
        waitpid(viewer, &status, 0);
    }
    EXPECT_GT(admitted, 0); // the largest limit admits it
}
