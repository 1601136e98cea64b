// The stage motion against emulated drives on pseudo terminals: an STM6 step query that goes
// unanswered is a failed read that keeps the last step, a drive that stops short of its target
// fails the move although it answers, and a zero not taken at the panel's open is taken at the
// first read that answers, before anything moves.
#include "devices/serial/XyTblCtrl.h"
#include "ids/VantorelIds.h"
#include "platform/ScriptedMessageSink.h"
#include "shell/core/capture/StageMotion.h"
#include "tools/emulators/Emulators.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StageMotionTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("VANTOREL_COM1"); }
    // The facade of `type` opened on the emulator as COM1 (its port held for the test).
    bool Open(ControllerEmulator& emu, int type) {
        if (!emu.Start())
            return false;
        ::setenv("VANTOREL_COM1", emu.SlavePath().c_str(), 1);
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

} // namespace
