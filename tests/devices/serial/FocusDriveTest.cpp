// The one-axis focus drives against their emulators: CT-7, Motor-Focus System, STM6 and SZX.
#include "EmulatorHarness.h"

#include "devices/serial/HiroxCT7Ctrl.h"
#include "devices/serial/LeicaMFSCtrl.h"
#include "devices/serial/OlympusSTMCtrl.h"
#include "devices/serial/OlympusSZXMSCtrl.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Each test gets a fresh CT-7 emulator on COM1. TearDown fails the test if the emulator turned
// away any command line, so every test also checks that the driver sent only lines the emulator
// accepts.
class Ct7Test : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<Ct7Emulator>(FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    // The controller's own set, as SpeedReadAndAFullAbsoluteMove reads it back: high 50000, low
    // 1000, rate 100 twice. Settle runs first so that commands still on their way are applied
    // before the parameters are read.
    void ExpectOwnSetInController() {
        Settle(*emu);
        int a, b, c, d;
        emu->Parameters(&a, &b, &c, &d);
        EXPECT_EQ(a, 50000);
        EXPECT_EQ(b, 1000);
        EXPECT_EQ(c, 100);
        EXPECT_EQ(d, 100);
    }
    // Declared before the emulator and the driver, so it is constructed before them and outlives
    // both.
    TestClock clock;
    std::unique_ptr<Ct7Emulator> emu;
    CHiroxCT7Ctrl ctrl;
};

TEST_F(Ct7Test, SpeedReadAndAFullAbsoluteMove) {
    // Arguments are low, high, rate. The driver first reads the controller's own set, which
    // becomes NormalSpeed, and keeps the arguments as the move set.
    ASSERT_TRUE(ctrl.SetSpeed(20000, 120000, 200));
    EXPECT_EQ(Wire(*emu, 4), "\r\n@SYS 1 05 ?\r\n@SYS 1 04 ?\r\n@SYS 1 07 ?\r\n");
    EXPECT_EQ(ctrl.NormalSpeed().low, 1000);
    EXPECT_EQ(ctrl.NormalSpeed().high, 50000);
    EXPECT_EQ(ctrl.NormalSpeed().rate, 100);
    emu->ClearLog();
    // The move set goes in before the move, high before low and the rate given twice. The move is
    // framed by @MOD 1 and @MOD 0, and the absolute target goes out negated: program 1000 becomes
    // -1000.
    ASSERT_TRUE(ctrl.MoveAbs(1000));
    EXPECT_EQ(Wire(*emu, 6), "\r\n@SYS 1 04 120000, 20000\r\n@SYS 1 07 200, 200\r\n@MOD 1\r\n"
                             "@PTP 1 8000H -1000\r\n@MOD 0\r\n");
    emu->ClearLog();
    // A relative move replaces the 8000H flag with 0 and sends the distance with its sign as
    // given.
    ASSERT_TRUE(ctrl.MoveRel(1000));
    EXPECT_EQ(Wire(*emu, 6), "\r\n@SYS 1 04 120000, 20000\r\n@SYS 1 07 200, 200\r\n@MOD 1\r\n"
                             "@PTP 1 0 1000\r\n@MOD 0\r\n");
}

// Program positions are negated controller positions: 250 in the controller reads as -250. The
// noise line before the reply is skipped, not taken as a failure.
TEST_F(Ct7Test, PositionIsTheNegatedControllerPositionPastOtherLines) {
    emu->SetControllerPosition(250);
    emu->SetNoiseLine("@ERR  1 02\r\n");
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, -250);
    EXPECT_EQ(Wire(*emu, 2), "\r\n@POS 1 ?\r\n");

    // Lines without the prefix only, until the reply time runs out.
    emu->SetFailureMode(FailureMode::Garbage);
    emu->ClearLog();
    clock.JumpWhenCommands(*emu, 2, 3500);
    EXPECT_FALSE(ctrl.GetPosition(&pos));
    // A failed read sets the position to 0 rather than leaving the -250 read before.
    EXPECT_EQ(pos, 0);
}

TEST_F(Ct7Test, SpeedFailsOnASilentController) {
    emu->SetFailureMode(FailureMode::Silent);
    clock.JumpWhenCommands(*emu, 2, 3500);
    EXPECT_FALSE(ctrl.SetSpeed(1, 2, 3));
    // No move set was ever accepted, so the high speed is still 0 after the failed read.
    EXPECT_EQ(ctrl.MoveSpeed().high, 0); // the old move set stays
}

TEST_F(Ct7Test, JogKeepsThePortOpenUntilTheSlowStop) {
    ASSERT_TRUE(ctrl.SetSpeed(20000, 120000, 200));
    emu->ClearLog();
    // Without a running jog the slow stop returns false.
    EXPECT_FALSE(ctrl.MoveSlowStop()); // nothing runs: nothing sent
    ASSERT_TRUE(ctrl.MoveJog(0));
    // The second jog is refused without a command; the wire below holds one @JGF only.
    EXPECT_FALSE(ctrl.MoveJog(1)); // a second jog while jogging
    EXPECT_EQ(Wire(*emu, 5), "\r\n@SYS 1 04 120000, 20000\r\n@SYS 1 07 200, 200\r\n@MOD 1\r\n@JGF 1\r\n");
    EXPECT_TRUE(ctrl.Port().HasHandle());
    emu->ClearLog();
    ASSERT_TRUE(ctrl.MoveSlowStop());
    // The slow stop decelerates, writes back the controller's own set read by SetSpeed, leaves
    // with @MOD 0 and closes the port.
    EXPECT_EQ(Wire(*emu, 4), "@DCL 1\r\n@SYS 1 04 50000, 1000\r\n@SYS 1 07 100, 100\r\n@MOD 0\r\n");
    EXPECT_FALSE(ctrl.IsJogging());
    EXPECT_FALSE(ctrl.Port().HasHandle());
    ExpectOwnSetInController();
    // Direction 2 is refused.
    EXPECT_FALSE(ctrl.MoveJog(2));
}

// While the move runs, the controller holds the move set (high 120000). WaitStop polls the
// position at least twice, then writes back the controller's own set and clears the changed flag.
TEST_F(Ct7Test, WaitPutsTheControllersOwnSpeedsBack) {
    ASSERT_TRUE(ctrl.SetSpeed(20000, 120000, 200));
    ASSERT_TRUE(ctrl.MoveAbs(-3000));
    Settle(*emu);
    int a, b, c, d;
    emu->Parameters(&a, &b, &c, &d);
    EXPECT_EQ(a, 120000);
    ASSERT_TRUE(ctrl.WaitStop());
    // Absolute -3000 is controller position 3000, the negation again.
    EXPECT_EQ(emu->ControllerPosition(), 3000);
    EXPECT_GE(CountOf(*emu, "@POS 1 ?\r\n"), 2u);
    ExpectOwnSetInController();
    EXPECT_FALSE(ctrl.IsSpeedChanged());
}

TEST_F(Ct7Test, AFailedWaitStopsAnAbsoluteMoveAndRestoresTheSpeeds) {
    ASSERT_TRUE(ctrl.SetSpeed(20000, 120000, 200));
    emu->SetFailureMode(FailureMode::NeverStop);
    ASSERT_TRUE(ctrl.MoveAbs(500));
    Settle(*emu); // the move's commands logged before the log is cleared
    emu->ClearLog();
    // One reading at the target, between readings elsewhere, does not end the wait.
    emu->QueueReply("@POS  1 ABS=-499\r\n");
    emu->QueueReply("@POS  1 ABS=-500\r\n");
    // The clock jump lets the wait's time run out without a real wait. After the failed wait the
    // driver has decelerated, restored the own set and sent @MOD 0 last.
    clock.JumpWhenCommands(*emu, 6, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_EQ(LastCommand(*emu, "@MOD 0\r\n"), "@MOD 0\r\n");
    EXPECT_TRUE(Heard(*emu, "@DCL 1\r\n"));
    ExpectOwnSetInController();
    EXPECT_FALSE(ctrl.IsSpeedChanged());
}

// Without a move set, no @SYS 1 04 line is ever sent, so nothing can overwrite the controller's
// own speeds. The relative move keeps its sign: -200 leaves the controller at -200.
TEST_F(Ct7Test, WithoutAMoveSetTheControllersOwnSpeedsAreNeverOverwritten) {
    // A move, a wait, a jog and its stop before any speed set was given.
    ASSERT_TRUE(ctrl.MoveRel(-200));
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->ControllerPosition(), -200);
    ASSERT_TRUE(ctrl.MoveJog(1));
    ASSERT_TRUE(ctrl.MoveSlowStop());
    Settle(*emu);
    for (const std::string& line : emu->Commands())
        EXPECT_EQ(line.rfind("@SYS 1 04 ", 0), std::string::npos) << line;
    ExpectOwnSetInController();
    // A later speed set reads the controller's own set, not zeros.
    ASSERT_TRUE(ctrl.SetSpeed(20000, 120000, 200));
    EXPECT_EQ(ctrl.NormalSpeed().low, 1000);
    EXPECT_EQ(ctrl.NormalSpeed().high, 50000);
    EXPECT_EQ(ctrl.NormalSpeed().rate, 100);
}

// The move set is still in the controller after MoveRel, since no wait restored it. The second
// SetSpeed therefore puts the own set back before reading, so NormalSpeed stays 50000/1000 and
// only the move set takes the new 90000.
TEST_F(Ct7Test, SpeedReadWhileTheMoveSetIsInTheControllerRestoresFirst) {
    ASSERT_TRUE(ctrl.SetSpeed(20000, 120000, 200));
    ASSERT_TRUE(ctrl.MoveRel(10));
    ASSERT_TRUE(ctrl.SetSpeed(30000, 90000, 300));
    EXPECT_EQ(ctrl.NormalSpeed().high, 50000); // not the move set read back
    EXPECT_EQ(ctrl.NormalSpeed().low, 1000);
    EXPECT_EQ(ctrl.MoveSpeed().high, 90000);
}

// Inside Open and Close the move and the position read share one @MOD 1 / @MOD 0 frame. The line
// the emulator sees for these Open arguments is 38400 baud with two stop bits.
TEST_F(Ct7Test, OpenHoldsTheConnection) {
    ASSERT_TRUE(ctrl.Open(0, 9, 1, 0, 2, 0));
    ASSERT_TRUE(ctrl.MoveAbs(5));
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    ASSERT_TRUE(ctrl.Close(1));
    // No move set was given: the move runs at the controller's own speeds.
    EXPECT_EQ(Wire(*emu, 5), "\r\n@MOD 1\r\n@PTP 1 8000H -5\r\n@POS 1 ?\r\n@MOD 0\r\n");
    LineSettings line;
    ASSERT_TRUE(emu->GetLineSettings(line));
    EXPECT_EQ(line.baud, 38400u);
    EXPECT_EQ(line.stopBits, 2);
}

// Same arrangement as Ct7Test: a fresh MFS emulator per test, and no rejected line allowed.
class MfsTest : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<MfsEmulator>(FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<MfsEmulator> emu;
    CLeicaMFSCtrl ctrl;
};

// MFS codes on the wire: 70030 absolute with the target negated, 70031 relative with the distance
// as given, 70010 and 70011 for jog directions 0 and 1, 70012 stop. Jog(2) sends nothing.
TEST_F(MfsTest, CommandsAndPosition) {
    ASSERT_TRUE(ctrl.MoveAbs(500));
    ASSERT_TRUE(ctrl.MoveRel(500));
    ASSERT_TRUE(ctrl.Jog(0));
    ASSERT_TRUE(ctrl.Jog(1));
    ASSERT_TRUE(ctrl.Stop());
    EXPECT_FALSE(ctrl.Jog(2));
    EXPECT_EQ(Wire(*emu, 5), "70030 -500\r\n70031 500\r\n70010\r\n70011\r\n70012\r\n");

    emu->SetControllerPosition(1234);
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    // Negation again: 1234 in the controller is program position -1234.
    EXPECT_EQ(pos, -1234);
}

TEST_F(MfsTest, AShortReplyIsNotAPosition) {
    // The number read from the seventh character, whatever stands before it and after it; no
    // number there, or a line that ran into the next one, is no position.
    struct Case {
        const char* line;
        bool ok;
        int value;
    } const cases[] = {
        {"70032 1234\r\n", true, 1234}, {"70032 -7\r\n", true, -7},   {"70032:1234\r\n", true, 1234},
        {"70032  123\r\n", true, 123},  {"70032 1234 \r\n", true, 1234}, {"xxxxxx-7\r\n", true, -7},
        {"70032 1234\r\r\n", true, 1234},
        {"70032\r\n", false, 0},        {"700321\r\n", false, 0},      {"70032 ab\r\n", false, 0},
        {"70032 -161\r70032 -162\r\n", false, 0},
        // A character of the code or the blank lost: the number begins before the seventh.
        {"7032 1234\r\n", false, 0},  {"7032 -35\r\n", false, 0},    {"7003235\r\n", false, 0},
    };
    // The value is compared only for lines that should parse; a failed parse may leave anything in
    // controller.
    for (const Case& c : cases) {
        int controller = 0;
        EXPECT_EQ(CLeicaMFSCtrl::ParsePosition(c.line, &controller), c.ok) << c.line;
        EXPECT_TRUE(!c.ok || controller == c.value) << c.line;
    }
    emu->SetControllerPosition(99);
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    // A queued reply replaces the emulator's own answer: a bare code makes the read fail with
    // position 0.
    emu->QueueReply("70032\r\n");
    EXPECT_FALSE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, 0);
}

// WaitStop polls 70032 with no pause between queries, at least three times for this move. Under
// NeverStop it gives up after the clock jump and sends stop (70012) last.
TEST_F(MfsTest, WaitWithoutPauseAndItsTimeOut) {
    ASSERT_TRUE(ctrl.MoveAbs(-2000));
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->ControllerPosition(), 2000);
    EXPECT_GE(CountOf(*emu, "70032\r\n"), 3u);

    emu->SetFailureMode(FailureMode::NeverStop);
    emu->ClearLog();
    clock.JumpWhenCommands(*emu, 5, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_EQ(LastCommand(*emu, "70012\r\n"), "70012\r\n");
}

// A fresh STM6 emulator per test, with no rejected line allowed.
class Stm6Test : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<Stm6Emulator>(FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<Stm6Emulator> emu;
    COlympusSTMCtrl ctrl;
};

// Without Open, one relative move enters remote mode (REMOTE= 4, REMOTE+), moves, polls ZSTS?
// until the axis stops and only then leaves (REMOTE= 0, REMOTE+). The first 41 characters are the
// three opening lines (13 + 11 + 17); the last 24 are the two closing ones.
TEST_F(Stm6Test, RelativeMoveInRemoteModeWaitsForTheEndBeforeLeaving) {
    ASSERT_TRUE(ctrl.MoveRel(40));
    std::string wire = Wire(*emu, 6);
    EXPECT_EQ(wire.substr(0, 41), "1 REMOTE= 4\r\n1 REMOTE+\r\n1 ZMOVR= 1,0,40\r\n");
    EXPECT_NE(wire.find("1 ZSTS?\r\n"), std::string::npos);
    EXPECT_EQ(wire.substr(wire.size() - 24), "1 REMOTE= 0\r\n1 REMOTE+\r\n");
    EXPECT_FALSE(emu->AxisMoving());
    EXPECT_EQ(emu->ControllerCount(), 40);
    EXPECT_FALSE(emu->Remote());
}

// Inside Open, remote mode is entered once and left on Close. In ZMOVR the first field is the
// direction, the third the distance: +40 sends 1,0,40, and -40 sends 0,0,40. Jog(0) goes out as
// ZMOVF= 1,0, SetSpeed(100, 1000) as ZSPD= 0,100,1000, Reset as RESET= 2, and Jog(3) is refused.
TEST_F(Stm6Test, MoveJogStopSpeedAndResetCommands) {
    ASSERT_TRUE(ctrl.Open(0, 8, 1, 2, 2, 0));
    ASSERT_TRUE(ctrl.MoveRel(-40));
    ASSERT_TRUE(ctrl.MoveRel(0));
    ASSERT_TRUE(ctrl.Jog(0));
    EXPECT_TRUE(ctrl.IsJogging());
    ASSERT_TRUE(ctrl.Stop());
    EXPECT_FALSE(ctrl.IsJogging());
    ASSERT_TRUE(ctrl.SetSpeed(100, 1000));
    ASSERT_TRUE(ctrl.Reset());
    EXPECT_FALSE(ctrl.Jog(3));
    EXPECT_EQ(Wire(*emu, 8), "1 REMOTE= 4\r\n1 REMOTE+\r\n1 ZMOVR= 0,0,40\r\n1 ZMOVR= 0,0,0\r\n1 ZMOVF= 1,0\r\n"
                             "1 ZSTOP= \r\n1 ZSPD= 0,100,1000\r\n1 RESET= 2\r\n");
    EXPECT_EQ(emu->ResetCount(), 1);
    int high, rate;
    emu->Speed(&high, &rate);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(rate, 1000);
    ctrl.Close(1);
    EXPECT_EQ(LastCommand(*emu, "1 REMOTE+\r\n"), "1 REMOTE+\r\n");
    EXPECT_FALSE(emu->Remote());
}

TEST_F(Stm6Test, PositionFromTheZReading) {
    emu->SetControllerCount(2000); // 0.1 mm in 0.05 um steps
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, -2000);
    EXPECT_EQ(Wire(*emu, 3), "1 DOUT?\r\n1 READ?\r\n1 GETSTS?\r\n");
    emu->SetStatusBits(0x20);
    emu->SetControllerCount(3);
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, -3);
    EXPECT_DOUBLE_EQ(ctrl.GetUmPerPulse(), 0.025);
    emu->SetStatusBits(0x01); // inches
    emu->SetControllerCount(-777);
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, 777);
    EXPECT_DOUBLE_EQ(ctrl.GetUmPerPulse(), 0.05);
    emu->SetOutputMode(2);
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, 777);
    emu->SetOutputMode(1);
    emu->ClearLog();
    pos = 5;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(Wire(*emu, 1), "1 DOUT?\r\n");
}

// 0.1 mm at 0.05 um is 2000 pulses, at 0.025 um 4000. 0.0001 inch is 2.54 um, 50.8 pulses, giving
// 50.
TEST(Stm6Reading, PulsesAreTruncatedAndRepliesChecked) {
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(0.1, 0), 2000);
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(0.00015, 0), 3); // plain truncation would give 2
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(-0.00015, 0), -3);
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(0.1, 0x20), 4000);
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(0.0001, 0x01), 50); // 50.8 pulses
    // The values as "%f" reads them, a comma right after each of the first two.
    struct Case {
        const char* text;
        int mode;
        bool ok;
        double z;
    } const cases[] = {
        {"1.50,2.50,0.25", 0, true, 0.25}, {"0.000000000,0.000000000,-0.007650000", 0, true, -0.00765},
        {"0.125", 2, true, 0.125},         {"1.5,2.5,0.25", 0, true, 0.25},
        {"+1.5, 2.5,+0.25", 0, true, 0.25}, {"0,0,0.1", 0, true, 0.1},
        {"+0.1", 2, true, 0.1},            {" 0.1", 3, true, 0.1},
        {"0.125x", 2, true, 0.125},        {"1.5,2.5", 0, false, 0},
        {"1.5 ,2.5,0.25", 0, false, 0},    {"1.5 2.5 0.25", 0, false, 0},
        {"abc", 2, false, 0},              {"+-0.1", 2, false, 0},
        {"nan", 2, false, 0},
    };
    // z is compared only for texts that should parse.
    for (const Case& c : cases) {
        double z = -1;
        EXPECT_EQ(COlympusSTMCtrl::ParseReading(c.text, c.mode, &z), c.ok) << c.text;
        EXPECT_TRUE(!c.ok || z == c.z) << c.text;
    }
}

// The worded replies as their layout allows them (a number after the word: blanks, a sign, what
// follows it; CR no part of a line), through the drivers; a reply without its number is none. A
// number zero-padded past ten digits is read; one past the int range, as a count or negated, or
// in pulses, or hexadecimal, is no position. The one-axis colon lines may end CR CR LF.
TEST(WordedReplies, TakeEveryFormTheirLayoutAllows) {
    // pos is the program position expected after the replies, so CT-7 and MFS readings come back
    // negated (-250 gives 250) while SZX, QTCD1 and MII keep their sign.
    struct Case {
        int type;
        std::vector<std::string> replies;
        bool ok;
        int pos;
    };
    const Case cases[] = {
        {CTRL_CT7, {"@POS  1 ABS= -250\r\n"}, true, 250},
        {CTRL_CT7, {"@POS  1 ABS=+250 \r\n"}, true, -250},
        {CTRL_CT7, {"@POS  1\r ABS=-250\r\r\n"}, true, 250},
        {CTRL_CT7, {"@POS  1 ABS= x\r\n"}, false, 0},
        {CTRL_SZX, {"1LOG +\r\n", "1FCPOS  250 \r\n"}, true, 250},
        {CTRL_SZX, {"1LOG +\r\n", "1FCPOS -250\r\r\n"}, true, -250},
        {CTRL_SZX, {"1LOG +\r\n", "1FCPOS250\r\n"}, false, 0},
        {CTRL_STM6, {"0 DOUT: 0\r\n", "0 READ:0,0,0.1\r\n", "0 GETSTS: 0\r\n"}, true, -2000},
        {CTRL_STM6, {"0 DOUT:+2\r\n", "0 READ:+0.1\r\r\n", "0 GETSTS:\r32 \r\n"}, true, -4000},
        {CTRL_STM6, {"0 DOUT:0\r\n", "0 READ:0.0,0.0 0.1\r\n"}, false, 0},
        {CTRL_MFS, {"70032 -000000000000250\r\n"}, true, 250},
        {CTRL_SZX, {"1LOG +\r\n", "1FCPOS 000000000000250\r\n"}, true, 250},
        {CTRL_QTCD1, {"0000000000250K\r\n"}, true, 250},
        {CTRL_QTCD1, {"      250K\r\r\n"}, true, 250},
        {CTRL_MII, {"     -250K\r\r\n"}, true, -250},
        {CTRL_SZX, {"1LOG +\r\n", "1FCPOS 0002147483648\r\n"}, false, 0},
        {CTRL_MFS, {"70032 -2147483648\r\n"}, false, 0},
        {CTRL_CT7, {"@POS  1 ABS=-2147483648\r\n"}, false, 0},
        {CTRL_STM6, {"0 DOUT:0\r\n", "0 READ:0,0,200000\r\n", "0 GETSTS: 0\r\n"}, false, 0},
        {CTRL_STM6, {"0 DOUT:2\r\n", "0 READ:0x10\r\n", "0 GETSTS: 0\r\n"}, false, 0},
    };
    TestClock clock;
    // Each case gets a fresh emulator for its protocol. Its queued replies answer the driver's
    // queries in order, and Prepare gives the drive for that type.
    for (const Case& c : cases) {
        auto emu = StartOnCom1(MakeEmulator(ProtocolOf(c.type), FastOptions()));
        Drive drive = Prepare(c.type);
        for (const auto& reply : c.replies)
            emu->QueueReply(reply);
        int pos = 0;
        // position returns a BOOL, so it is compared with FALSE rather than taken as bool.
        EXPECT_EQ(drive.position(&pos) != FALSE, c.ok) << c.replies.back();
        EXPECT_EQ(pos, c.pos) << c.replies.back();
    }
}

// 0.0001499 mm is 2.998 pulses of 0.05 um and gives 2: readings between pulses are cut toward
// zero, negative ones too.
TEST(Stm6Reading, ReadingsBetweenPulsesAreCutAndReadingsOnThemKept) {
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(0.0001499, 0), 2); // 2.998 pulses
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(-0.0001499, 0), -2);
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(0.00007, 0x20), 2); // 2.8 pulses of 0.025 um
    EXPECT_EQ(COlympusSTMCtrl::PulsesOfReading(-0.0001, 0x01), -50);
    // Every count as the drive gives it, in millimetres and in inches to nine decimals.
    for (int status : {0x00, 0x01, 0x20, 0x21}) {
        double factor = (status & 0x01) ? 25400.0 : 1000.0;
        double step = (status & 0x20) ? 0.025 : 0.05;
        for (int count = -4000; count <= 4000; count += 3) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9f", count * step / factor);
            ASSERT_EQ(COlympusSTMCtrl::PulsesOfReading(std::strtod(text, nullptr), status), count)
                << text << " with status " << status;
        }
    }
}

// Count -100 is program 100, so target 40 goes out as a relative move with direction 1 and
// distance 60, and reads back as 40.
TEST_F(Stm6Test, AbsoluteMoveGoesAsARelativeOneAndNeedsAPosition) {
    emu->SetControllerCount(-100); // program position 100
    ASSERT_TRUE(ctrl.Open(0, 8, 1, 2, 2, 0));
    ASSERT_TRUE(ctrl.MoveAbs(40));
    EXPECT_TRUE(Heard(*emu, "1 ZMOVR= 1,0,60\r\n"));
    ASSERT_TRUE(ctrl.WaitStop());
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, 40);

    emu->ClearLog();
    emu->QueueReply("0 DOUT:0\r\n");
    emu->QueueReply("0 READ:not a number\r\n");
    EXPECT_FALSE(ctrl.MoveAbs(0));
    EXPECT_EQ(Wire(*emu, 2), "1 DOUT?\r\n1 READ?\r\n"); // no move by minus the target
    ctrl.Close(1);
}

// MoveRel's result is not checked: the wait for the end cannot succeed, and the test only needs
// remote mode left afterward, REMOTE+ last.
TEST_F(Stm6Test, LeavingRemoteModeIsBoundedWhileTheDriveNeverStops) {
    emu->SetFailureMode(FailureMode::NeverStop);
    clock.JumpWhenCommands(*emu, 8, 31000);
    ctrl.MoveRel(10);
    EXPECT_EQ(LastCommand(*emu, "1 REMOTE+\r\n"), "1 REMOTE+\r\n");
    EXPECT_TRUE(Heard(*emu, "1 REMOTE= 0\r\n"));
}

// Inside Open the jog keeps running, so WaitStop sees motion until the clock jump ends the wait.
// It then sends ZSTOP and the axis stops.
TEST_F(Stm6Test, WaitSeesMotionAndTimesOutWithAStop) {
    ASSERT_TRUE(ctrl.Open(0, 8, 1, 2, 2, 0));
    ASSERT_TRUE(ctrl.Jog(1));
    emu->ClearLog();
    clock.JumpWhenCommands(*emu, 12, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_TRUE(Heard(*emu, "1 ZSTOP= \r\n"));
    EXPECT_FALSE(emu->AxisMoving());
    ctrl.Close(1);
}

// A fresh SZX emulator per test, with no rejected line allowed.
class SzxTest : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<SzxEmulator>(FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<SzxEmulator> emu;
    COlympusSZXMSCtrl ctrl;
};

// Without Open, each operation, even a zero move, is framed by LOG IN and LOG OUT, and the
// emulator ends logged out.
TEST_F(SzxTest, EachOperationLogsInAndOut) {
    ASSERT_TRUE(ctrl.MoveRel(0));
    EXPECT_EQ(Wire(*emu, 3), "1LOG IN\r\n1FCL N,0\r\n1LOG OUT\r\n");
    EXPECT_FALSE(emu->LoggedIn());
}

// Inside Open there is one LOG IN, and LOG OUT comes on Close. Jog(1) is FCL N,1500000 and Jog(0)
// FCL F,1500000. MoveRel(25) is FCL F,25 and MoveRel(-25) FCL N,25. After SetHighSpeed(TRUE) the
// same commands use FCH instead of FCL. Jog(2) is refused.
TEST_F(SzxTest, SpeedVariantsJogAndStop) {
    ASSERT_TRUE(ctrl.Open(0, 8, 1, 2, 2, 0));
    ASSERT_TRUE(ctrl.Jog(1));
    ASSERT_TRUE(ctrl.Stop());
    ASSERT_TRUE(ctrl.MoveRel(25));
    ASSERT_TRUE(ctrl.SetHighSpeed(TRUE));
    ASSERT_TRUE(ctrl.Jog(0));
    ASSERT_TRUE(ctrl.Stop());
    ASSERT_TRUE(ctrl.MoveRel(-25));
    EXPECT_FALSE(ctrl.Jog(2));
    ctrl.Close(1);
    EXPECT_EQ(Wire(*emu, 8), "1LOG IN\r\n1FCL N,1500000\r\n1FCSTOP\r\n1FCL F,25\r\n1FCH F,1500000\r\n1FCSTOP\r\n"
                             "1FCH N,25\r\n1LOG OUT\r\n");
}

TEST_F(SzxTest, AbsoluteMoveNeedsAPosition) {
    emu->SetReading(100);
    // From a reading of 100, target 40 goes out as FCL F,60 and reads back as 40.
    ASSERT_TRUE(ctrl.MoveAbs(40));
    EXPECT_TRUE(Heard(*emu, "1FCL F,60\r\n"));
    ASSERT_TRUE(ctrl.WaitStop());
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, 40);

    emu->ClearLog();
    emu->QueueReply("1LOG +\r\n");
    emu->QueueReply("1FCPOS\r\n"); // no blank: no value
    // An unreadable reading stops the absolute move, yet the driver still logs out.
    EXPECT_FALSE(ctrl.MoveAbs(0));
    EXPECT_EQ(Wire(*emu, 3), "1LOG IN\r\n1FCPOS?\r\n1LOG OUT\r\n");
}

// Under NeverStop the wait ends with the clock jump and sends FCSTOP.
TEST_F(SzxTest, WaitTimesOutWithAStop) {
    emu->SetFailureMode(FailureMode::NeverStop);
    clock.JumpWhenCommands(*emu, 9, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_TRUE(Heard(*emu, "1FCSTOP\r\n"));
}

} // namespace
