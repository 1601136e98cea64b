// The hold-to-jog buttons of the automatic panel under the real pointer: a held button moves the
// axis until it is let go, and whatever ends the hold (the release, another window taking the
// pointer, the focus leaving, the button going) stops the axis and leaves the pointer free.
#include "AutoPanelFixture.h"
#include "XServerInput.h"

#include "devices/serial/AbortKeys.h"
#include "devices/serial/gui/SerialGuiServices.h"
#include "ids/VantorelIds.h"
#include "shell/capture/SelectedBox.h"
#include "shell/capture/TakePicStatic.h"
#include "shell/controls/ButtonOn.h"
#include "ui/MessageBoxes.h"
#include "ui/testing/Pointer.h"

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

using ui::testing::PointerPress;
using ui::testing::PointerRelease;
using ui::testing::PointerTo;
using ui::testing::PumpUntil;

class AutoPanelPointer : public AutoPanel {
protected:
    CButtonOn* Jog(int id) { return dynamic_cast<CButtonOn*>(Item(id)); }
    // The left button held on the button's middle until the axis has run `pulses` away.
    ::testing::AssertionResult HoldUntilMoved(wxWindow* button, long pulses) {
        const long from = emulator->ProgramPosition();
        if (auto r = PointerTo(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
            !r)
            return r;
        if (auto r = PointerPress(); !r)
            return r;
        if (!PumpUntil([&] { return std::abs(emulator->ProgramPosition() - from) > pulses; }))
            return ::testing::AssertionFailure() << "the held button did not move the axis";
        return ::testing::AssertionSuccess();
    }
    // The axis stands still and stays where it stopped.
    ::testing::AssertionResult StaysStopped() {
        if (!PumpUntil([&] { return !emulator->AxisMoving(); }, 2000))
            return ::testing::AssertionFailure()
                   << "the axis is still moving at " << emulator->ProgramPosition();
        const long at = emulator->ProgramPosition();
        PumpUntil([] { return false; }, 300);
        if (emulator->ProgramPosition() != at)
            return ::testing::AssertionFailure()
                   << "the axis moved on from " << at << " to " << emulator->ProgramPosition();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(AutoPanelPointer, EachReleaseStopsTheJogAndFreesThePointer) {
    ASSERT_TRUE(Start("mmc2", 1, 0.5, 40));
    // The controller has had the stop (after the last go) by the time the program has handled
    // the release: the release stops the axis (or the held check did just before it), nothing
    // later does. Timed in milliseconds, this would measure the loaded machine's scheduling of
    // the line's two ends as well.
    bool handled = false, stopSentWhenHandled = false;
    for (int id : {vtid::AutoPanel::JogUp, vtid::AutoPanel::JogDown})
        Jog(id)->Bind(wxEVT_LEFT_UP, [&, id](wxMouseEvent& ev) {
            ev.Skip();
            // Runs once the button's own handling of this release has returned.
            Jog(id)->CallAfter([&] {
                handled = true;
                const std::vector<std::string> c = emulator->Commands();
                stopSentWhenHandled =
                    std::find(c.rbegin(), c.rend(), "L:W\r\n") < std::find(c.rbegin(), c.rend(), "G:\r\n");
            });
        });
    // One button, then the other (the second hold is the one that never stopped).
    for (int id : {vtid::AutoPanel::JogUp, vtid::AutoPanel::JogDown, vtid::AutoPanel::JogUp}) {
        CButtonOn* button = Jog(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(HoldUntilMoved(button, 60)) << id;
        EXPECT_TRUE(button->IsJogging());
        handled = stopSentWhenHandled = false;
        ASSERT_TRUE(PointerRelease());
        ASSERT_TRUE(PumpUntil([&] { return handled; })) << id;
        EXPECT_TRUE(stopSentWhenHandled) << id;
        EXPECT_TRUE(StaysStopped()) << id;
        EXPECT_FALSE(button->IsJogging());
        // The panel shows where it stopped.
        const long stopped = emulator->ProgramPosition();
        EXPECT_DOUBLE_EQ(panel->CurrentZ(), (stopped - 40) * 0.5);
        EXPECT_EQ(panel->GetDlgItemText(vtid::AutoPanel::ZPosition).ToStdString(),
                  wxString::Format("%.3f", (stopped - 40) * 0.5).ToStdString());
        EXPECT_TRUE(ui::testing::ClickElsewhereIsReceived(panel)) << id;
    }
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // A controller that does not report the stop: the user is told once the release is handled.
    CScriptedMessageSink sink(IDOK);
    CButtonOn* up = Jog(vtid::AutoPanel::JogUp);
    ASSERT_TRUE(HoldUntilMoved(up, 60));
    emulator->SetFailureMode(FailureMode::Silent);
    ASSERT_TRUE(PointerRelease());
    EXPECT_TRUE(PumpUntil([&] { return !sink.ShownIds().empty(); }, 15000));
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::WrongController});
    emulator->SetFailureMode(FailureMode{}); // None (X11 takes the name here)
}

TEST_F(AutoPanelPointer, ALostGrabALostFocusOrAClosedButtonStopsTheJog) {
    ASSERT_TRUE(Start("mmc2", 1, 0.5, 40));
    CButtonOn* up = Jog(vtid::AutoPanel::JogUp);
    CButtonOn* down = Jog(vtid::AutoPanel::JogDown);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);

    // Another window takes the pointer while the button is held.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(1300, 900), wxSize(80, 60));
    other->Show();
    ASSERT_TRUE(ui::testing::WaitForPaint(other));
    ASSERT_TRUE(HoldUntilMoved(down, 60));
    other->CaptureMouse();
    // The grab moves to the other window with the next event of the pointer.
    ASSERT_TRUE(PointerTo(down, wxPoint(2, 2)));
    EXPECT_TRUE(PumpUntil([&] { return !down->IsJogging(); }, 2000));
    EXPECT_TRUE(StaysStopped());
    other->ReleaseMouse();
    ASSERT_TRUE(PointerRelease());
    ui::testing::DestroyAndWait(other);
    EXPECT_TRUE(ui::testing::ClickElsewhereIsReceived(panel));

    // The focus goes to another control while held.
    ASSERT_TRUE(HoldUntilMoved(up, 60));
    panel->GetDlgItem(vtid::AutoPanel::ZPosition)->SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return !up->IsJogging(); }, 2000));
    EXPECT_TRUE(StaysStopped());
    ASSERT_TRUE(PointerRelease());
    EXPECT_TRUE(ui::testing::ClickElsewhereIsReceived(panel));

    // The button goes while held.
    auto* extra = new CButtonOn(panel, wxID_ANY, "+", wxPoint(0, 0), wxSize(40, 30));
    extra->SetController(&Frame()->CaptureView()->Motion(), 1);
    ASSERT_TRUE(HoldUntilMoved(extra, 60));
    extra->Destroy();
    EXPECT_FALSE(emulator->AxisMoving());
    EXPECT_TRUE(StaysStopped());
    ASSERT_TRUE(PointerRelease());
    EXPECT_TRUE(ui::testing::ClickElsewhereIsReceived(panel));
}

// A controller gone at the jog's start (its line closed): the button holds no jog, and the user
// is told once the press has been handled.
TEST_F(AutoPanelPointer, AJogThatDidNotStartIsNotHeldAndIsTold) {
    ASSERT_TRUE(Start("mmc2", 1, 1.0));
    CButtonOn* up = Jog(vtid::AutoPanel::JogUp);
    ASSERT_NE(up, nullptr);
    CScriptedMessageSink sink(IDOK);
    emulator->Shutdown();
    ASSERT_TRUE(PointerTo(up, wxPoint(up->GetClientSize().x / 2, up->GetClientSize().y / 2)));
    ASSERT_TRUE(PointerPress());
    EXPECT_TRUE(PumpUntil([&] { return !sink.ShownIds().empty(); }, 15000));
    EXPECT_FALSE(up->IsJogging());
    ASSERT_TRUE(PointerRelease());
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::WrongController});
}

// The MII controller is opened for a jog and closed after it (remote mode on and off).
TEST_F(AutoPanelPointer, MIIJogOpensAndClosesTheController) {
    ASSERT_TRUE(Start("mii", 9));
    CButtonOn* up = Jog(vtid::AutoPanel::JogUp);
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(Shown(vtid::AutoPanel::JogUp));
    const auto& commands = emulator->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "H:A\r\n"), commands.end()); // home at start
    emulator->ClearLog();
    const long before = emulator->ProgramPosition();
    ASSERT_TRUE(HoldUntilMoved(up, 50));
    EXPECT_TRUE(dynamic_cast<AbEmulator*>(emulator.get())->Remote());
    ASSERT_TRUE(PointerRelease());
    EXPECT_TRUE(StaysStopped());
    EXPECT_FALSE(dynamic_cast<AbEmulator*>(emulator.get())->Remote());
    const std::vector<std::string> seen = emulator->Commands();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "RMT:ON\r\n");
    EXPECT_EQ(seen.back(), "RMT:OFF\r\n");
    EXPECT_DOUBLE_EQ(panel->CurrentZ(), static_cast<double>(emulator->ProgramPosition() - before));
}

} // namespace

namespace {

// The status queries the controller has had since the `move`-th move of a series (1: the first),
// before the next one.
size_t QueriesAfterMove(const std::vector<std::string>& commands, int move) {
    int moves = 0;
    size_t queries = 0;
    for (const std::string& c : commands) {
        if (c.rfind("A:", 0) == 0 || c == "G:\r\n")
            ++moves;
        else if (moves == move && c == "Q:\r\n")
            ++queries;
    }
    return queries;
}

// The program's own abort keys (the X server's Esc and right button), for the length of a test.
struct ProgramAbortKeys {
    ProgramAbortKeys() { InstallSerialGuiServices(); }
    ~ProgramAbortKeys() { SetAbortKeySource({}); }
};

// The program's message boxes, each noted.
class NotedBoxes : public ui::WxMessageSink {
public:
    int Show(UINT id, UINT type, const std::vector<std::string>& args) override {
        ids.push_back(id);
        return ui::WxMessageSink::Show(id, type, args);
    }
    std::vector<UINT> ids;
};

// Esc or the right button tapped while a series waits on a controller that answers every query
// 2.5 s late, at the moments a wait does not look at the keys: during its last status query or
// during the read after it. The series stops as after 停止 (中止しました, the pictures taken so
// far kept, nothing composed), whichever key, and the box stays until the user closes it (the
// key's own press does not close it); a step the right button stops is no controller failure
// either.
TEST_F(AutoPanelPointer, AnAbortKeyTappedWhileTheControllerAnswersLateStopsTheSeries) {
    speedScale = 1e9; // a move ends before the first query of its wait is answered
    ASSERT_TRUE(Start("mmc2", 1, 1.0));
    const ProgramAbortKeys keys;
    CScriptedMessageSink sink(IDOK);
    // The right button lands on the travel diagram, which takes no click.
    ASSERT_TRUE(PointerTo(panel->Diagram(), wxPoint(panel->Diagram()->GetClientSize().x / 2, 10)));
    ui::testing::Type(Item(vtid::AutoPanel::StartPosition), "0");
    ui::testing::Type(Item(vtid::AutoPanel::EndPosition), "100");
    ui::testing::Type(Item(vtid::AutoPanel::Interval), "10");
    ui::testing::Click(Item(vtid::AutoPanel::AutoCompose));
    emulator->SetReplyDelay(2500);
    struct Tap {
        xinput::TapFromThread::Key key;
        const char* name;
        int move;     // during the queries after this move
        size_t query; // this many of them sent: 1 the wait's only (last) one, 2 the read
        size_t pictures;
    };
    for (const Tap& t : {Tap{xinput::TapFromThread::Key::Escape, "esc", 2, 1, 1},
                         Tap{xinput::TapFromThread::Key::RightButton, "right", 3, 2, 2}}) {
        SCOPED_TRACE(t.name);
        const std::string dir = folder + "/" + t.name;
        std::filesystem::create_directories(dir);
        ScriptFileDialogs({dir + "/img.bmp"});
        Click(vtid::AutoPanel::SelectPath);
        NotedBoxes boxes;
        const CMessageSinkScope boxScope(&boxes);
        bool boxStayed = false;
        ui::testing::WhenModal([&](wxDialog* box) {
            boxStayed = box->IsShown();
            box->EndModal(wxID_OK);
        });
        emulator->ClearLog();
        const auto start = std::chrono::steady_clock::now();
        std::atomic<double> tappedAt{0.0};
        {
            xinput::TapFromThread tap(t.key, [&] {
                if (QueriesAfterMove(emulator->Commands(), t.move) < t.query)
                    return false;
                tappedAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                return true;
            });
            Click(vtid::AutoPanel::StartCapture);
            EXPECT_TRUE(tap.Tapped());
        }
        const double ended = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto taken = static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
        std::printf("replies 2.5 s late, %s tapped at +%.1f s: series ended at +%.1f s, %s, %zu of 11 "
                    "pictures\n",
                    t.name, tappedAt.load(), ended,
                    panel->LastSeriesEnd() == CAutoDialog::SeriesEnd::Stopped ? "stopped" : "not stopped",
                    taken);
        EXPECT_EQ(panel->LastSeriesEnd(), CAutoDialog::SeriesEnd::Stopped);
        EXPECT_EQ(boxes.ids, std::vector<UINT>{vtid::str::CaptureStopped});
        EXPECT_TRUE(boxStayed);
        EXPECT_EQ(taken, t.pictures);
        EXPECT_EQ(Frame()->SelectedBox()->Entries().size(), t.pictures + 1);
        ui::testing::ProcessPending();
        EXPECT_FALSE(Frame()->IsComposing());
        EXPECT_EQ(app->m_pResultFrame, nullptr);
    }

    // A step whose wait sees the right button: the drive is stopped, and no controller message.
    emulator->SetReplyDelay(0);
    emulator->SetFailureMode(FailureMode::NeverStop);
    emulator->ClearLog();
    {
        xinput::TapFromThread tap(xinput::TapFromThread::Key::RightButton,
                                  [&] { return QueriesAfterMove(emulator->Commands(), 1) >= 2; });
        Click(vtid::AutoPanel::StepUp);
        EXPECT_TRUE(tap.Tapped());
    }
    const std::vector<std::string> sent = emulator->Commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "L:W\r\n"), sent.end());
    EXPECT_TRUE(sink.ShownIds().empty());
    emulator->SetFailureMode(FailureMode{}); // None (X11 takes the name here)
}

} // namespace
