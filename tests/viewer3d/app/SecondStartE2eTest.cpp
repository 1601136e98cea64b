// The real program: a record sent by another process opens a document, and a second start hands
// its file to the running viewer and ends, so one viewer (and one settings file) stays.
#include "ViewerTestSupport.h"

#include "platform/FindableWindow.h"
#include "viewer3d/app/MainFrame.h"
#include "viewer3d/core/data/View3dData.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

using brxtest::addressSpaceOf;
using brxtest::start;
using brxtest::viewerIn;
using brxtest::waitForTitle;

// The viewer under an address-space limit (as ulimit -v sets it) that leaves room for a small
// data set and its threads but not for a large one: the large one is refused, the sender answered
// at once while the refusal box stays up, and with the box still up a small one opens, so the
// viewer lives on and took nothing for the refused one that the small one would need.
TEST(BrelvoxaProgramE2e, UnderAMemoryLimitARefusedRecordIsAnsweredAtOnceAndASmallOneStillOpens) {
    ScratchFolder dir("brx-e2e-limit");
    const std::string exe = viewerIn(dir.Path());
    const pid_t viewer = start(exe, {}, dir.Path());
    std::string title;
    ASSERT_TRUE(waitForTitle([](const std::string& t) { return t == "Brelvoxa"; }, &title)) << title;
    // Room for the stacks of the threads a first document starts, one arena, what the program
    // keeps for its screens after an open, and a margin: the record's thread and the document's
    // frame with the graphics library it loads take theirs before the document is read.
    const uint64_t threads = brxtest::FirstDocumentThreads();
    const uint64_t room = threads * v3d::View3dData::ThreadStackBytes() + v3d::View3dData::RoomAfterOpen() +
                          (uint64_t(480) << 20);
    const rlimit limit{addressSpaceOf(viewer) + room, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(viewer, RLIMIT_AS, &limit, nullptr), 0);

    auto send = [&](const std::string& rec) {
        const std::string command =
            std::string(VT_BINARY_DIR) + "/tools/findwin-peer/findwin-peer --send --class " +
            brx::kMainWindowClass + " --tag VV3D --data " + rec + " --timeout 20000 > /dev/null";
        return std::system(command.c_str());
    };
    const std::string large = dir.Path() + "/large.bin", small = dir.Path() + "/small.bin";
    brxtest::WriteFile(large, brxtest::HeightSet(4000, 4000, 1.0, false)); // 640 MB a document
    brxtest::WriteFile(small, brxtest::HeightSet(16, 12, 1.0, false));
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(send(large), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(15)); // not the time-out
    EXPECT_EQ(send(small), 0);
    EXPECT_TRUE(
        waitForTitle([](const std::string& t) { return t.rfind("Brelvoxa - View3D", 0) == 0; }, &title))
        << title;
    int status = 0;
    EXPECT_EQ(waitpid(viewer, &status, WNOHANG), 0); // still running, its refusal box up
    kill(viewer, SIGTERM);
    waitpid(viewer, &status, 0);
}

TEST(BrelvoxaProgramE2e, RecordAndSecondStartReachTheRunningViewer) {
    ScratchFolder dir("brx-e2e");
    const std::string exe = viewerIn(dir.Path());
    brxtest::WriteFile(dir.Path() + "/first.vv3", brxtest::HeightSet(16, 12, 1.0, true));
    brxtest::WriteFile(dir.Path() + "/second.vv3", brxtest::HeightSet(16, 12, 1.0, true));
    const pid_t viewer = start(exe, {dir.Path() + "/first.vv3"}, dir.Path());
    std::string title;
    ASSERT_TRUE(waitForTitle([](const std::string& t) { return t == "Brelvoxa - first.vv3"; }, &title))
        << title;

    const pid_t second = start(exe, {dir.Path() + "/second.vv3"}, dir.Path());
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status)); // it handed its path over and ended
    EXPECT_TRUE(waitForTitle([](const std::string& t) { return t == "Brelvoxa - second.vv3"; }, &title))
        << title;

    // A record from another process opens one more document.
    const std::string rec = dir.Path() + "/r.bin";
    brxtest::WriteFile(rec, brxtest::HeightSet(8, 8, 0.5, false));
    const std::string send = std::string(VT_BINARY_DIR) + "/tools/findwin-peer/findwin-peer --send --class " +
                             brx::kMainWindowClass + " --tag VV3D --data " + rec +
                             " --timeout 20000 > /dev/null";
    EXPECT_EQ(std::system(send.c_str()), 0);
    EXPECT_TRUE(
        waitForTitle([](const std::string& t) { return t.rfind("Brelvoxa - View3D", 0) == 0; }, &title))
        << title;
    EXPECT_TRUE(fs::exists(dir.Path() + "/Brelvoxa.ini"));
    EXPECT_TRUE(fs::exists(dir.Path() + "/xdg/mime/packages/brelvoxa.xml"));
    kill(viewer, SIGTERM);
    waitpid(viewer, &status, 0);
}
