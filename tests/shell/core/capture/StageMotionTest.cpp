// The stage motion against emulated drives on pseudo terminals: an STM6 step query that goes
// unanswered is a failed read that keeps the last step, a drive that stops short of its target
// or is read elsewhere after its wait fails the move although it answers, a zero not taken at the
// panel's open is taken at the first read that answers, before anything moves, a kept Z needs
// two reads in a row that agree within the drive's resolution, reads that answered their own
// queries and a known step, a jog that did not start is stopped, and an abort key stops an action
// without a message.
#include "devices/serial/AbortKeys.h"
#include "devices/serial/XyTblCtrl.h"
#include "ids/VantorelIds.h"
#include "platform/ScriptedMessageSink.h"
#include "shell/core/capture/StageMotion.h"
#include "tests/devices/serial/EmulatorHarness.h"
#include "tools/emulators/Emulators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

class StageMotionTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("VANTOREL_COM1"); }
    // The facade of `type` opened on the emulator as COM1 (its port held for the test); with a
    // `link`, COM1 names that link to the emulator's terminal, as a user names an adapter.
    bool Open(ControllerEmulator& emu, int type, const std::string& link = "") {
        if ((!link.empty() && !emu.SetLinkPath(link)) || !emu.Start())
            return false;
        ::setenv("VANTOREL_COM1", link.empty() ? emu.SlavePath().c_str() : link.c_str(), 1);
        xy.SetType(type);
        return xy.Open(0, 6, 1, 0, 0, 0) != 0;
    }
    // An emulator that keeps no position file, moving `speedScale` times its set speed.
    static EmulatorOptions Options(double speedScale) {
        EmulatorOptions options;
        options.positionFile = "";
        options.speedScale = speedScale;
        return options;
    }
    StageMotion Motion(int sign, double umPerPulse) {
        return StageMotion(
            xy,
            [this, sign, umPerPulse] {
                return StageMotion::Frame{sign, origin, umPerPulse};
            },
            [this](int o) { origin = o; });
    }

    CXyTblCtrl xy;
    int origin = 0;
    CScriptedMessageSink sink{IDOK};
};

TEST_F(StageMotionTest, Stm6StepQueryUnansweredIsAFailedReadAndTheLastStepStays) {
    Stm6Emulator emu(Options(1.0));
    ASSERT_TRUE(Open(emu, CTRL_STM6));
    emu.SetControllerCount(200); // 10 um at 0.05 um per step, reversed Z
    StageMotion motion = Motion(-1, 0.5);
    const std::optional<StageReading> first = motion.ReadZ();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->z, 10.0);
    EXPECT_EQ(motion.CurrentStep(), std::optional<double>(0.05));
    // The position answered, the step query after it not.
    for (const char* reply :
         {"0 DOUT:0\r\n", "0 READ:0.000000000,0.000000000,0.010000000\r\n", "0 GETSTS:0\r\n", ""})
        emu.QueueReply(reply);
    EXPECT_FALSE(motion.ReadZ());
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::WrongController});
    EXPECT_EQ(motion.CurrentStep(), std::optional<double>(0.05));
    // Once it answers again the Z is the drive's, by its step, not the calibration of others.
    const std::optional<StageReading> again = motion.ReadZ();
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->z, 10.0);
}

TEST_F(StageMotionTest, AMoveThatStopsShortOfItsTargetFailsThoughTheDriveAnswers) {
    const EmulatorOptions options = Options(8.0);
    Stm6Emulator emu(options);
    ASSERT_TRUE(Open(emu, CTRL_STM6));
    StageMotion motion = Motion(-1, 1.0);
    ASSERT_TRUE(motion.MoveToZ(2.0)); // 40 steps
    EXPECT_EQ(emu.ControllerCount(), 40);
    emu.SetTravelLimits(-100, 100);
    EXPECT_FALSE(motion.MoveToZ(10.0)); // 200 steps asked, 100 made
    EXPECT_EQ(emu.ControllerCount(), 100);
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::WrongController});
}

TEST_F(StageMotionTest, AZeroNotTakenAtOpenIsTakenAtTheFirstReadBeforeAnyMove) {
    const EmulatorOptions options = Options(8.0);
    Mmc2Emulator emu(options);
    ASSERT_TRUE(Open(emu, CTRL_MMC2));
    emu.SetAxisPosition(1, 40);
    origin = -7; // the zero of an earlier session
    StageMotion motion = Motion(1, 1.0);
    emu.SetFailureMode(FailureMode::Silent);
    EXPECT_FALSE(motion.ZeroAtOpen());
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::WrongController});
    EXPECT_TRUE(motion.ZeroPending());
    emu.SetFailureMode(FailureMode::None);
    ASSERT_TRUE(xy.Open(0, 6, 1, 0, 0, 0)); // the line clean again, what it owed forgotten
    // The first move reads first: the zero is where the drive stands, and Z 5 is 5 from it.
    ASSERT_TRUE(motion.MoveToZ(5.0));
    EXPECT_EQ(origin, 40);
    EXPECT_EQ(emu.ProgramPosition(), 45);
    EXPECT_FALSE(motion.ZeroPending());
    // No calibration: the move is refused with the calibration's message, nothing goes out.
    StageMotion uncalibrated = Motion(1, 0.0);
    emu.ClearLog();
    EXPECT_FALSE(uncalibrated.MoveToZ(1.0));
    EXPECT_EQ(uncalibrated.LastFailure(), static_cast<UINT>(vtid::str::NoDistance));
    for (const std::string& c : emu.Commands())
        EXPECT_NE(c.rfind("A:", 0), 0u) << c;
}

// The drive's wait ends at rest at the target, and the read after it finds the drive elsewhere:
// the move has not reached its target (the MMC-2, exactly), except for an STM6 read one pulse
// short, as the truncation of its decimal reading gives.
TEST_F(StageMotionTest, AMoveSucceedsOnlyWhereTheReadAfterItsWaitFindsTheDrive) {
    {
        Mmc2Emulator emu(Options(8.0));
        ASSERT_TRUE(Open(emu, CTRL_MMC2));
        StageMotion motion = Motion(1, 1.0);
        emu.SetCreepAfterRest(3, 1, "Q:"); // the wait's status at rest, then the read
        EXPECT_FALSE(motion.MoveToZ(20.0));
        EXPECT_EQ(emu.ProgramPosition(), 23);
        EXPECT_EQ(sink.ShownIds(), std::vector<UINT>{vtid::str::WrongController});
    }
    sink.ClearShown();
    Stm6Emulator emu(Options(8.0));
    ASSERT_TRUE(Open(emu, CTRL_STM6));
    StageMotion motion = Motion(-1, 1.0);
    emu.SetCreepAfterRest(1, 2, "1 READ?"); // the wait's two equal readings, then the read
    const std::optional<StageReading> at = motion.MoveToZ(2.0); // 40 steps
    ASSERT_TRUE(at);
    EXPECT_EQ(emu.ControllerCount(), 39);
    EXPECT_EQ(at->pulses, -39);
    EXPECT_TRUE(sink.ShownIds().empty());
}

// A Z or a count that is kept is taken only from two reads in a row that agree (an earlier poll's
// answer come late is read past), and a Z only with a known step; the Z calibration's count needs
// none.
TEST_F(StageMotionTest, AKeptPositionNeedsTwoAgreeingReadsAndAZNeedsAKnownStep) {
    Mmc2Emulator emu(Options(8.0));
    ASSERT_TRUE(Open(emu, CTRL_MMC2));
    emu.SetAxisPosition(1, 161);
    origin = 1;
    StageMotion motion = Motion(1, 0.5);
    // An earlier poll's answer come late is not kept: the drive is read again.
    const auto late = [&emu](int reads) {
        for (int i = 0; i < reads; ++i)
            emu.QueueReply(i % 2 ? "        0,      601,K,K,R\r\n" : "        0,      600,K,K,R\r\n");
    };
    late(1);
    EXPECT_EQ(motion.RecordCount(), std::optional<int>(161));
    // Reads that never agree twice in a row are refused, after a few.
    late(5);
    EXPECT_FALSE(motion.RecordZ());
    late(5);
    EXPECT_FALSE(motion.RecordAxisZ());
    late(5);
    EXPECT_FALSE(motion.RecordCount());
    late(5);
    EXPECT_FALSE(motion.SetZero());
    EXPECT_EQ(origin, 1);
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>(4, vtid::str::WrongController));
    const std::optional<StageReading> kept = motion.RecordZ();
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(kept->z, 80.0);
    EXPECT_DOUBLE_EQ(motion.RecordAxisZ().value_or(StageReading{}).z, 80.5);

    // No Z calibration: no Z is read, no jog starts (nothing is sent for it); the count is.
    sink.ClearShown();
    StageMotion uncalibrated = Motion(1, 0.0);
    emu.ClearLog();
    EXPECT_FALSE(uncalibrated.ReadZ());
    EXPECT_FALSE(uncalibrated.RecordAxisZ());
    EXPECT_FALSE(uncalibrated.StartJog(1));
    EXPECT_EQ(sink.ShownIds(), std::vector<UINT>(3, vtid::str::NoDistance));
    for (const std::string& c : emu.Commands())
        EXPECT_TRUE(c.rfind("J:", 0) != 0 && c != "G:\r\n") << c;
    EXPECT_EQ(uncalibrated.RecordCount(), std::optional<int>(161));
}

// Reads that differ by what the drive's resolution allows agree (an STM6 whose reading moves by a
// pulse at rest), and a drive that creeps after its rest is read again until two agree: the
// later read is kept.
TEST_F(StageMotionTest, AKeptPositionPassesADitheringOrCreepingDriveAndIsTheLaterRead) {
    {
        Stm6Emulator emu(Options(8.0));
        ASSERT_TRUE(Open(emu, CTRL_STM6));
        emu.SetControllerCount(200);
        StageMotion motion = Motion(-1, 1.0);
        emu.SetDitherAtRest(1, "1 READ?");
        EXPECT_EQ(motion.RecordZ().value_or(StageReading{}).pulses, emu.ProgramPosition());
        EXPECT_EQ(motion.RecordAxisZ().value_or(StageReading{}).pulses, emu.ProgramPosition());
        EXPECT_EQ(motion.RecordCount(), std::optional<int>(emu.ProgramPosition()));
        // Its moves end at their targets, though no two readings there are equal.
        emu.SetDitherAtRest(1);
        EXPECT_TRUE(motion.MoveToZ(3.0));
        EXPECT_TRUE(motion.Step(-1.0));
    }
    Mmc2Emulator emu(Options(8.0));
    ASSERT_TRUE(Open(emu, CTRL_MMC2));
    StageMotion motion = Motion(1, 1.0);
    // The wait's status at rest, the move's read and the first kept read find the drive at its
    // target, the next one a count further.
    emu.SetCreepAfterRest(1, 3, "Q:");
    ASSERT_TRUE(motion.MoveToZ(20.0));
    EXPECT_EQ(motion.RecordZ().value_or(StageReading{}).pulses, 21);
    ASSERT_TRUE(motion.MoveToZ(30.0));
    EXPECT_TRUE(motion.SetZero());
    EXPECT_EQ(origin, 31);
    EXPECT_EQ(emu.ProgramPosition(), 31);
    EXPECT_TRUE(sink.ShownIds().empty());
}

// A controller that stopped for a while (longer than the link waits for its replies) answers all
// it owed once it goes on: a kept Z is refused while a reply is owed (nothing is sent for it), and
// taken again at once, with no move, once the late replies came. Where a late reply may still come
// (lost with a replugged adapter), a move that ends at its target, a reconnect or a replug tell
// nothing of it, nor do kept reads that had to give a debt up themselves: a Z is kept again, with
// no move, once no query has gone unanswered for the link's bound.
TEST_F(StageMotionTest, AfterAPauseOfTheControllerAPositionIsKeptAgainWithoutAMove) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    const auto check = [&](ControllerEmulator& emu, StageMotion& motion, CSerialPort& port, bool telling) {
        const auto pause = [&] {
            emu.Pause(1500);
            EXPECT_FALSE(motion.RecordZ());
            clock.Jump(kLateReplyMs + 1);
        };
        const auto replied = [&port] {
            for (int i = 0; i < 1000 && port.Pending() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        const auto kept = [&] { return motion.RecordZ().value_or(StageReading{}).pulses; };
        ASSERT_TRUE(motion.MoveToZ(10.0));
        // A reply that waits unread has come, however long ago it was asked for.
        pause();
        replied();
        EXPECT_EQ(kept(), emu.ProgramPosition());
        pause();
        const size_t asked = emu.Commands().size();
        EXPECT_FALSE(motion.RecordZ()); // the debt given up
        EXPECT_EQ(emu.Commands().size(), asked);
        replied();
        EXPECT_EQ(kept(), emu.ProgramPosition());
        pause();
        ASSERT_TRUE(emu.Replug());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_TRUE(motion.MoveToZ(30.0));
        ASSERT_TRUE(xy.Open(0, 6, 1, 0, 0, 0));
        EXPECT_FALSE(motion.RecordZ());
        clock.Jump(kLostForGoodMaxMs + 1);
        EXPECT_EQ(kept(), emu.ProgramPosition());
        // A reply lost, whose debt the kept reads give up where the replies all look alike (the
        // CT-7 tells by a query of another word that it will not come).
        emu.QueueReply("");
        EXPECT_FALSE(motion.ReadZ());
        EXPECT_EQ(motion.RecordCount().has_value(), telling);
        clock.Jump(kLostForGoodMaxMs + 1);
        EXPECT_EQ(motion.RecordCount(), std::optional<int>(emu.ProgramPosition()));
        EXPECT_EQ(sink.ShownIds(), std::vector<UINT>(telling ? 6 : 7, vtid::str::WrongController));
        sink.ClearShown();
    };
    const std::string link = "/tmp/vt-stage-motion-" + std::to_string(::getpid());
    {
        Mmc2Emulator emu(Options(8.0));
        ASSERT_TRUE(Open(emu, CTRL_MMC2, link));
        StageMotion motion = Motion(1, 1.0);
        check(emu, motion, xy.Mmc2().Link().port, false);
    }
    Ct7Emulator emu(Options(8.0));
    ASSERT_TRUE(Open(emu, CTRL_CT7, link));
    StageMotion motion = Motion(-1, 1.0);
    check(emu, motion, xy.Ct7().Link().port, true);
}

// Controllers that send a line beside every reply (a status or error line without a reply word,
// which their replies' layout skips) keep their values: the line is no reply, counted by nothing.
// After a stop during which two queries went out, the first kept read once the controller answered
// is right.
TEST_F(StageMotionTest, ADriveThatSendsLinesBesideItsRepliesKeepsItsValues) {
    TestClock clock;
    const std::string link = "/tmp/vt-stage-noise-" + std::to_string(::getpid());
    for (const char* protocol : {"ct7", "stm6", "szx"}) {
        SCOPED_TRACE(protocol);
        auto emu = MakeEmulator(protocol, Options(8.0));
        const int type = std::string(protocol) == "ct7"
                             ? CTRL_CT7
                             : (std::string(protocol) == "stm6" ? CTRL_STM6 : CTRL_SZX);
        ASSERT_TRUE(Open(*emu, type, link));
        emu->SetNoiseLine("E 1 02\r\n");
        StageMotion motion = Motion(-1, 1.0);
        for (double z : {10.0, 4.0}) {
            ASSERT_TRUE(motion.MoveToZ(z));
            EXPECT_EQ(motion.RecordCount(), std::optional<int>(emu->ProgramPosition()));
            EXPECT_EQ(motion.RecordCount(), std::optional<int>(emu->ProgramPosition()));
        }
        {
            clock.RunScaled(kClockFactor);
            emu->Pause(6000);
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the emulator's poll
            EXPECT_FALSE(motion.ReadZ(StageMotion::Report::Caller));
            clock.Jump(kLateReplyMs + 1);
            (void)motion.ReadZ(StageMotion::Report::Caller); // the STM6's first query, unanswered too
            CSerialPort& port = xy.FocusDrive()->Port();
            for (int i = 0; i < 1000 && port.Pending() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(motion.RecordCount(), std::optional<int>(emu->ProgramPosition()));
            clock.RunScaled(1);
        }
        EXPECT_TRUE(sink.ShownIds().empty());
        xy.Close();
    }
}

// A drive whose connection lasts one command keeps its port open while the book owes a line,
// given up or not, so that a reply later than the link waits is read and counted when it comes,
// not emptied unread by a close and an open: the count closes with it, and the next kept read is
// right at once.
TEST_F(StageMotionTest, AReplyLaterThanTheWaitIsCountedWhereThePortClosesBetweenCommands) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    Mmc2Emulator emu(Options(8.0));
    ASSERT_TRUE(Open(emu, CTRL_MMC2));
    StageMotion motion = Motion(1, 1.0);
    ASSERT_TRUE(motion.MoveToZ(10.0));
    emu.Pause(4000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // past the emulator's poll
    EXPECT_FALSE(motion.RecordCount(StageMotion::Report::Caller));
    clock.Jump(kLateReplyMs + 1);
    EXPECT_FALSE(motion.RecordCount(StageMotion::Report::Caller)); // given up
    EXPECT_TRUE(xy.MoveAbs(2, 0, 10)); // a command with no reply, whose close keeps the port
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_EQ(motion.RecordCount(), std::optional<int>(10));
    EXPECT_TRUE(sink.ShownIds().empty());
}

// A step from a place the program does not know ends right: the first step of an STM6 whose
// reading flickers at rest, and a step after the drive was moved by its own knob.
TEST_F(StageMotionTest, AStepFromAPlaceTheProgramDoesNotKnowEndsRight) {
    for (unsigned every : {1u, 2u}) {
        Stm6Emulator emu(Options(8.0));
        ASSERT_TRUE(Open(emu, CTRL_STM6));
        emu.SetDitherAtRest(every);
        StageMotion motion = Motion(-1, 1.0);
        const auto begun = std::chrono::steady_clock::now();
        EXPECT_TRUE(motion.Step(1.0));
        EXPECT_TRUE(motion.Step(1.0));
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(4));
        xy.Close();
    }
    const auto knob = [&](ControllerEmulator& emu, int type, int sign) {
        ASSERT_TRUE(Open(emu, type));
        StageMotion motion = Motion(sign, 1.0);
        ASSERT_TRUE(motion.MoveToZ(10.0));
        emu.TurnKnob(-40);
        const auto at = motion.Step(2.0);
        ASSERT_TRUE(at);
        EXPECT_EQ(at->pulses, emu.ProgramPosition());
        xy.Close();
    };
    Mmc2Emulator mmc2(Options(8.0));
    knob(mmc2, CTRL_MMC2, 1);
    Stm6Emulator stm6(Options(8.0));
    knob(stm6, CTRL_STM6, -1);
    EXPECT_TRUE(sink.ShownIds().empty());
}

// A jog whose start went unanswered (its reply lost) is stopped at once: the drive does not run on.
TEST_F(StageMotionTest, AJogWhoseStartWentUnansweredIsStopped) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    Stm6Emulator emu(Options(1.0));
    ASSERT_TRUE(Open(emu, CTRL_STM6));
    StageMotion motion = Motion(-1, 1.0);
    emu.LoseReply(4); // the step, the two lines of the remote mode, then the jog's
    EXPECT_FALSE(motion.StartJog(1));
    EXPECT_EQ(CountOf(emu, "1 ZMOVF= 1,0\r\n"), 1u);
    EXPECT_EQ(CountOf(emu, "1 ZSTOP= \r\n"), 1u);
    EXPECT_FALSE(emu.AxisMoving());
}

// Esc as the window layer's key state gives it, pressed once, at a moment the test chooses.
class StageMotionKeys : public StageMotionTest {
protected:
    void SetUp() override {
        previous = SetAbortKeySource([this](int vk) -> SHORT {
            if (vk != VK_ESCAPE)
                return 0;
            return (std::exchange(pressed, false) || (pressWhen && pressWhen())) ? 1 : 0;
        });
    }
    void TearDown() override {
        SetAbortKeySource(previous);
        StageMotionTest::TearDown();
    }
    bool pressed = false;
    std::function<bool()> pressWhen;
    AbortKeySource previous;
};

// A press that no wait looked at stops the action before its next move; a press the wait sees
// stops the drive; neither is told as a fault of the controller. A press from before an action
// is not its own.
TEST_F(StageMotionKeys, AnAbortKeyStopsTheActionAndIsNoControllerFault) {
    Mmc2Emulator emu(Options(8.0));
    ASSERT_TRUE(Open(emu, CTRL_MMC2));
    StageMotion motion = Motion(1, 1.0);
    {
        const StageMotion::Hold hold(motion);
        ASSERT_TRUE(motion.MoveToZ(10.0));
        pressed = true; // after the last look of that move
        emu.ClearLog();
        EXPECT_FALSE(motion.MoveToZ(20.0));
        EXPECT_TRUE(motion.StoppedByUser());
        EXPECT_FALSE(motion.Step(5.0)); // and it holds for the rest of the action
        EXPECT_TRUE(motion.StoppedByUser());
        EXPECT_TRUE(hold.StopAsked());
        for (const std::string& c : emu.Commands())
            EXPECT_TRUE(c.rfind("A:", 0) != 0 && c.rfind("M:", 0) != 0) << c;
    }
    EXPECT_EQ(emu.ProgramPosition(), 10);
    pressed = true;
    ASSERT_TRUE(motion.MoveToZ(20.0));
    // Seen by the wait of a drive that does not come to rest: it is stopped, and the Z shown is
    // where it stands then.
    emu.SetFailureMode(FailureMode::NeverStop);
    emu.ClearLog();
    pressWhen = [&emu] {
        const std::vector<std::string> c = emu.Commands();
        return std::count(c.begin(), c.end(), "Q:\r\n") >= 2;
    };
    std::vector<int> shown;
    motion.SetOnReading([&shown](const StageReading& r) { shown.push_back(r.pulses); });
    EXPECT_FALSE(motion.MoveToZ(1000.0));
    EXPECT_TRUE(motion.StoppedByUser());
    const std::vector<std::string> sent = emu.Commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "L:W\r\n"), sent.end());
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(sink.ShownIds().empty());
    pressWhen = nullptr;
    emu.SetFailureMode(FailureMode::None);
}

} // namespace
