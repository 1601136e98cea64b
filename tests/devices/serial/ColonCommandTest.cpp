// The colon-command stage controllers against their emulators: the exact bytes of every
// command, the status replies, and the waits.
#include "EmulatorHarness.h"

#include "devices/serial/MIICtrl.h"
#include "devices/serial/Mmc2Ctrl.h"
#include "devices/serial/Msc2Ctrl.h"
#include "devices/serial/Pat001.h"
#include "devices/serial/QtCtrl.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Measures real time on the steady clock, which the TestClock hooks do not touch. A wait that ends
// early therefore shows in real milliseconds even while the program's clock jumps.
long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Members are built in declaration order, so the TestClock hooks are in place before the emulator
// and controller exist, and they are removed only after both are destroyed. TearDown fails the
// test if the emulator rejected any line, and prints those lines joined.
class Mmc2Test : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<Mmc2Emulator>(FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<Mmc2Emulator> emu;
    CMmc2Ctrl ctrl;
};

// The axis number picks the letter and which value is sent: 2 sends the second value on Y, 1 sends
// the first on X, and 0 sends both on W. An absolute move is one line; a relative move is followed
// by a G: start line.
TEST_F(Mmc2Test, MovesSendTheirExactCommands) {
    ASSERT_TRUE(ctrl.MoveAbs(2, 0, 1500));
    EXPECT_EQ(Wire(*emu, 1), "A:YP1500\r\n"); // no start command after an absolute move
    emu->ClearLog();
    ASSERT_TRUE(ctrl.MoveRel(2, 0, -300));
    EXPECT_EQ(Wire(*emu, 2), "M:YP-300\r\nG:\r\n");
    emu->ClearLog();
    ASSERT_TRUE(ctrl.MoveAbs(0, 10, -20));
    ASSERT_TRUE(ctrl.MoveAbs(1, 7, 99));
    ASSERT_TRUE(ctrl.MoveRel(0, 5, -6));
    ASSERT_TRUE(ctrl.MoveRel(1, -8, 99));
    EXPECT_EQ(Wire(*emu, 6), "A:WP10P-20\r\nA:XP7\r\nM:WP5P-6\r\nG:\r\nM:XP-8\r\nG:\r\n");
}

// Direction 0 is sent as + and 1 as -, and each jog is followed by G:. Speeds are clamped before
// sending: low 0 becomes 1, 70000 becomes 65000, a rate of 9000 becomes 8000, and on Y a low of
// 60000 becomes 50000 while zeros are raised to 1. That makes ten lines in all.
TEST_F(Mmc2Test, JogsSpeedsAndStop) {
    ASSERT_TRUE(ctrl.Jog(0, 0, 1));
    ASSERT_TRUE(ctrl.Jog(1, 1, -1));
    ASSERT_TRUE(ctrl.Jog(2, -1, 0));
    ASSERT_TRUE(ctrl.Stop());
    ASSERT_TRUE(ctrl.SetSpeed(0, 0, 70000, 9000));
    ASSERT_TRUE(ctrl.SetSpeed(1, 100, 2000, 50));
    ASSERT_TRUE(ctrl.SetSpeed(2, 60000, 0, 0));
    EXPECT_EQ(Wire(*emu, 10), "J:W+-\r\nG:\r\nJ:X-\r\nG:\r\nJ:Y+\r\nG:\r\nL:W\r\n"
                              "D:WP1P65000P8000\r\nD:XP100P2000P50\r\nD:YP50000P1P1\r\n");
    // The emulator's axis 1 is the controller's Y. It keeps the clamped low of 50000 and high of 1
    // as sent, even though low exceeds high.
    int low, high, rate;
    emu->Speed(1, &low, &high, &rate);
    EXPECT_EQ(low, 50000);
    EXPECT_EQ(high, 1);
}

// Axes 3, -1 and 5, and directions 2 and -1 on the value the axis uses, are refused before
// anything is written, so the emulator gets no line.
TEST_F(Mmc2Test, BadAxesOrDirectionsSendNothing) {
    EXPECT_FALSE(ctrl.MoveAbs(3, 1, 2));
    EXPECT_FALSE(ctrl.MoveRel(-1, 1, 2));
    EXPECT_FALSE(ctrl.Jog(2, 0, 2));
    EXPECT_FALSE(ctrl.Jog(0, -1, 0));
    EXPECT_FALSE(ctrl.SetSpeed(5, 1, 2, 3));
    EXPECT_EQ(Wire(*emu, 0), "");
}

TEST_F(Mmc2Test, PositionFromTheStatusLine) {
    emu->SetAxisPosition(0, -4567);
    emu->SetAxisPosition(1, 123);
    int p1 = 9, p2 = 9;
    ASSERT_TRUE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1, -4567);
    EXPECT_EQ(p2, 123);
    EXPECT_EQ(Wire(*emu, 1), "Q:\r\n");

    emu->QueueReply("      123,      456,K,K,R\n"); // 26 characters
    // The queued reply lacks the CR of the valid 27-character line, so the read fails and clears
    // both outputs from -4567 and 123 to 0.
    EXPECT_FALSE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(p2, 0);
}

// The layout checked here: the first number in characters 0 to 9, the second in 10 to 18,
// separators at 9, 19, 21 and 23, the two status letters at 20 and 22 with K as normal, ready or
// busy at 24, then CR LF.
TEST(Mmc2Status, FieldsAreReadWithinTheirBounds) {
    ColonStatus s;
    ASSERT_TRUE(CMmc2Ctrl::ParseStatus("       12,     -345,K,K,R\r\n", s));
    EXPECT_EQ(s.pos1, 12);
    EXPECT_EQ(s.pos2, -345);
    EXPECT_TRUE(s.ready);
    // Digits that run on into the next field are not read past the field's end.
    ASSERT_TRUE(CMmc2Ctrl::ParseStatus("1234567891234567890,K,K,R\r\n", s));
    // Of the 19 digits, characters 0 to 9 give 1234567891 and characters 10 to 18 give 234567890.
    EXPECT_EQ(s.pos1, 1234567891);
    EXPECT_EQ(s.pos2, 234567890);
    EXPECT_FALSE(s.fault);
    // B in the last place means busy, which is neither ready nor a fault.
    EXPECT_TRUE(CMmc2Ctrl::ParseStatus("        0,        0,K,K,B\r\n", s));
    EXPECT_FALSE(s.ready);
    EXPECT_FALSE(s.fault);
    // At rest after a command error or at a limit: not busy, but not where it was sent.
    EXPECT_TRUE(CMmc2Ctrl::ParseStatus("        0,        0,X,K,R\r\n", s));
    EXPECT_TRUE(s.ready);
    EXPECT_TRUE(s.fault);
    EXPECT_TRUE(CMmc2Ctrl::ParseStatus("        0,        0,K,L,R\r\n", s));
    EXPECT_TRUE(s.ready);
    EXPECT_TRUE(s.fault);
    // Two CRs instead of CR LF, or a number field of blanks, makes the parse fail.
    EXPECT_FALSE(CMmc2Ctrl::ParseStatus("        0,        0,K,K,R\r\r", s));
    EXPECT_FALSE(CMmc2Ctrl::ParseStatus("         ,        0,K,K,R\r\n", s));
    ASSERT_TRUE(CMmc2Ctrl::ParseStatus("1234     ;-345     ;K;K;R\r\n", s)); // left-aligned, other separators
    EXPECT_EQ(s.pos2, -345);
}

TEST_F(Mmc2Test, WaitSeesMotionThenRest) {
    // The speed makes the move last long enough to get at least one busy reply before the ready
    // one. A wait that ends normally sends no stop, and Settle lets any late line arrive before
    // the count.
    ASSERT_TRUE(ctrl.SetSpeed(2, 1000, 5000, 100));
    ASSERT_TRUE(ctrl.MoveAbs(2, 0, 1500));
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(1), 1500);
    EXPECT_GE(CountOf(*emu, "Q:\r\n"), 2u); // busy at least once, then ready
    Settle(*emu);
    EXPECT_EQ(CountOf(*emu, "L:W\r\n"), 0u);
}

TEST_F(Mmc2Test, AStopAtALimitEndsTheWaitAtOnceAsAFailure) {
    emu->SetTravelLimits(-1000, 1000);
    // The emulator halts at 1000 and reports the limit letter. The wait fails well inside 5 s of
    // real time instead of running to its time limit, and it sends no stop.
    ASSERT_TRUE(ctrl.MoveAbs(2, 0, 5000));
    auto start = Clock::now();
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_EQ(emu->AxisPosition(1), 1000);
    Settle(*emu);
    EXPECT_EQ(CountOf(*emu, "L:W\r\n"), 0u); // already at rest: nothing to stop
    // A motion back inside the limits clears the flag and is waited for as usual.
    ASSERT_TRUE(ctrl.MoveAbs(2, 0, 500));
    EXPECT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(1), 500);
}

TEST_F(Mmc2Test, WaitTimesOutAndStops) {
    emu->SetFailureMode(FailureMode::NeverStop);
    ASSERT_TRUE(ctrl.MoveRel(2, 0, 100));
    // The move and its start are two commands, so the program's clock jumps 31 s once four queries
    // have followed. The wait then fails and ends with a stop line.
    clock.JumpWhenCommands(*emu, 6, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_EQ(LastCommand(*emu, "L:W\r\n"), "L:W\r\n");
}

TEST_F(Mmc2Test, EscOrRightButtonEndsTheWait) {
    TestAbortKeys keys;
    emu->SetFailureMode(FailureMode::NeverStop);
    // Each key is latched 80 ms of real time into the wait. The log is cleared for each key, so
    // LastCommand sees that key's own stop.
    for (int vk : {VK_ESCAPE, VK_RBUTTON}) {
        emu->ClearLog();
        keys.PressAfter(80, vk);
        auto start = Clock::now();
        EXPECT_FALSE(ctrl.WaitStop());
        EXPECT_LT(MsSince(start), 5000);
        EXPECT_EQ(LastCommand(*emu, "L:W\r\n"), "L:W\r\n");
    }
}

TEST_F(Mmc2Test, PressesBeforeTheWaitAreDiscarded) {
    TestAbortKeys keys;
    // Both latches are set before the move, yet the wait succeeds and the axis reaches 200.
    // Presses already pending when the wait starts therefore do not abort it.
    keys.Press(VK_ESCAPE);
    keys.Press(VK_RBUTTON);
    ASSERT_TRUE(ctrl.MoveAbs(2, 0, 200));
    EXPECT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(1), 200);
}

TEST_F(Mmc2Test, WaitOnAPortThatCannotOpenFailsAtOnce) {
    // The next fixture's StartOnCom1 sets COM1 again, so this path lasts for this test only. The
    // wait and the read both fail within a second of real time, the read zeroes its outputs, and
    // the emulator hears nothing.
    setenv("VANTOREL_COM1", "/nonexistent/tty", 1);
    auto start = Clock::now();
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_LT(MsSince(start), 1000);
    int p1 = 1, p2 = 1;
    EXPECT_FALSE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1 | p2, 0);
    EXPECT_TRUE(emu->Commands().empty());
}

class Msc2Test : public ::testing::Test {
protected:
    void SetUp() override {
        emu = StartOnCom1(std::make_unique<AbEmulator>(AbEmulator::Kind::Msc2, FastOptions()));
    }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<AbEmulator> emu;
    CMsc2Ctrl ctrl;
};

// Axis 1 is A, 2 is B, and 0 is both. Direction 0 is + and 1 is -, and the value an axis does not
// use is ignored (7 here). No start line follows jogs or moves. Speeds are clamped to a low of at
// least 10, a high of at most 50000 and a rate of at most 1000, and axis 0 sends one speed line
// per axis, giving ten lines.
TEST_F(Msc2Test, CommandsOnTheWire) {
    ASSERT_TRUE(ctrl.Jog(2, -1, 1));
    ASSERT_TRUE(ctrl.Jog(0, 0, 1));
    ASSERT_TRUE(ctrl.Jog(1, 1, 7));
    ASSERT_TRUE(ctrl.Stop());
    ASSERT_TRUE(ctrl.SetSpeed(2, 5, 70000, 9000));
    ASSERT_TRUE(ctrl.SetSpeed(0, 20, 30, 40));
    ASSERT_TRUE(ctrl.MoveAbs(0, 1, -2));
    ASSERT_TRUE(ctrl.MoveAbs(2, 0, 500));
    ASSERT_TRUE(ctrl.MoveRel(1, -7, 0));
    EXPECT_EQ(Wire(*emu, 10), "JGO:B-\r\nJGO:A+B-\r\nJGO:A-\r\nL:\r\nD:B10,50000,1000\r\n"
                              "D:A20,30,40\r\nD:B20,30,40\r\nAGO:A1B-2\r\nAGO:B500\r\nMGO:A-7\r\n");
    EXPECT_FALSE(ctrl.Jog(1, 2, 0));
}

// A valid status line is 23 characters. The queued 24- and 22-character replies both fail, and the
// failed reads leave the outputs at 0.
TEST_F(Msc2Test, StatusLineAndItsLength) {
    emu->SetAxisPosition(0, 77);
    emu->SetAxisPosition(1, -1234);
    int p1, p2;
    ASSERT_TRUE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1, 77);
    EXPECT_EQ(p2, -1234);
    EXPECT_EQ(Wire(*emu, 1), "Q:0\r\n");
    emu->QueueReply("       77K,    -1234K \r\n"); // 24 characters
    emu->QueueReply("       77K,    -1234\r\n");
    EXPECT_FALSE(ctrl.GetPosition(&p1, &p2));
    EXPECT_FALSE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p2, 0);

    // Each number read from the start of its nine characters (padded, signed, left-aligned), the
    // state letters at 9 and 20 (unknown ones not driving), any character at 10; the length, CR
    // LF, the letters and a number at each place are fixed.
    struct Case {
        const char* line;
        bool ok;
        // Expected values, compared only for rows that parse. The letters map D to 0, E to 1, H to
        // 2 and K to 4, and the unknown Z maps to -1.
        int pos1 = 0, pos2 = 0, state1 = 0, state2 = 0;
    } const cases[] = {
        {"123456789D,        5E\r\n", true, 123456789, 5, 0, 1}, {"        1H,        2Z\r\n", true, 1, 2, 2, -1},
        {"     1234K      -345K\r\n", true, 1234, -345, 4, 4}, {"     1234K;     -345K\r\n", true, 1234, -345, 4, 4},
        {"1234     K,-345     K\r\n", true, 1234, -345, 4, 4}, {"+1234    D,+0       K\r\n", true, 1234, 0, 0, 4},
        {"     1234K,     -345K \r\n", false}, {"     1234K,     -345\r\n", false},
        {"     12345,     -345K\r\n", false}, {"         K,     -345K\r\n", false},
    };
    for (const Case& c : cases) {
        // Each row is parsed into a fresh status, and a failing row checks only the return value.
        ColonStatus s;
        EXPECT_EQ(CMsc2Ctrl::ParseStatus(c.line, s), c.ok) << c.line;
        EXPECT_TRUE(!c.ok || (s.pos1 == c.pos1 && s.pos2 == c.pos2 && s.state1 == c.state1 && s.state2 == c.state2))
            << c.line;
    }
}

TEST_F(Msc2Test, WaitFollowsTheDrivingState) {
    ASSERT_TRUE(ctrl.SetSpeed(2, 100, 5000, 100));
    ASSERT_TRUE(ctrl.MoveRel(2, 0, 1200));
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(1), 1200);
    EXPECT_GE(CountOf(*emu, "Q:0\r\n"), 2u);

    // An unknown state letter does not hold the wait.
    emu->ClearLog();
    // Both state letters are unknown, so the first reply ends the wait with success after a single
    // query.
    emu->QueueReply("        0X,        0Y\r\n");
    EXPECT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(CountOf(*emu, "Q:0\r\n"), 1u);
}

TEST_F(Msc2Test, WaitTimesOutAndStops) {
    emu->SetFailureMode(FailureMode::NeverStop);
    // No move is made here, so the jump comes after five queries; the wait fails and ends with a
    // stop line.
    clock.JumpWhenCommands(*emu, 5, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_EQ(LastCommand(*emu, "L:\r\n"), "L:\r\n");
}

class QtTest : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<AbEmulator>(AbEmulator::Kind::Qt, FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<AbEmulator> emu;
    CQtCtrl ctrl;
};

// Unlike Msc2, a low speed of 5 is sent unchanged; only 0 is raised to 1. High is clamped to 65000
// and the rate to 8000, and axis 0 sends one line per axis.
TEST_F(QtTest, SpeedClampsAndTheTwoAxisSpeedCommand) {
    ASSERT_TRUE(ctrl.SetSpeed(2, 5, 70000, 9000));
    ASSERT_TRUE(ctrl.SetSpeed(0, 0, 10, 0));
    EXPECT_EQ(Wire(*emu, 3), "D:B5,65000,8000\r\nD:A1,10,1\r\nD:B1,10,1\r\n");
}

TEST_F(QtTest, OneAndTwoAxisQueries) {
    emu->SetAxisPosition(0, 42);
    emu->SetAxisPosition(1, -17);
    // Type 6 sends the one-axis query and sets the second position to 0; type 7 asks for both
    // axes.
    ctrl.SetType(6);
    int p1 = 5, p2 = 5;
    ASSERT_TRUE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1, 42);
    EXPECT_EQ(p2, 0);
    ctrl.SetType(7);
    ASSERT_TRUE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1, 42);
    EXPECT_EQ(p2, -17);
    EXPECT_EQ(Wire(*emu, 2), "Q:A0\r\nQ:A0B0\r\n");
}

TEST_F(QtTest, ShortRepliesOfTheOneAxisQuery) {
    ctrl.SetType(6);
    emu->QueueReply("1234D\r\n");
    int p1 = 0, p2 = 0;
    ASSERT_TRUE(ctrl.GetPosition(&p1, &p2));
    EXPECT_EQ(p1, 1234);

    // One axis: the number read from the start (within nine characters in the 12-character form),
    // the state the letter just before CR LF. The two-axis use takes its own length alone.
    struct Case {
        const char* line;
        bool twoAxes, ok;
        // Rows that fail leave pos1 and state1 at 0, and those values are not compared.
        int pos1 = 0, state1 = 0;
    } const cases[] = {
        {"1234D\r\n", false, true, 1234, 0},       {"-5K\r\n", false, true, -5, 4},
        {"    -1234K\r\n", false, true, -1234, 4}, {"-1234    K\r\n", false, true, -1234, 4},
        {"+1234    K\r\n", false, true, 1234, 4},  {"  -5K\r\n", false, true, -5, 4},
        {"\r\n", false, false},                   {"\n", false, false},
        {"#?~*%!\r\n", false, false},             {"     1234\r\n", false, false}, // no number, no letter
        {"     1234K\n", false, false},           {"1234D\r\n", true, false},
        {"      12D,     -345K\r\n", true, false}, {"       12D,     -345K\r\n", true, true, 12, 0},
        {"-1234K\r\r\n", false, true, -1234, 4},   {"12D\r34K\r\n", false, false},
    };
    for (const Case& c : cases) {
        ColonStatus s;
        // The one-axis form accepts a doubled CR before the LF. A CR inside the line, a missing
        // CR, or a 22-character two-axis line fails.
        EXPECT_EQ(CQtCtrl::ParseStatus(c.line, c.twoAxes, s), c.ok) << c.line;
        EXPECT_TRUE(!c.ok || (s.pos1 == c.pos1 && s.state1 == c.state1)) << c.line;
    }
}

TEST_F(QtTest, WaitInBothUses) {
    // Under type 6, axis 1 drives the emulator's axis 0. Under type 7, axis 0 with values 0 and
    // -700 moves the emulator's axis 1 to -700 and leaves axis 0 at 0. Each part sets its speed
    // first.
    ctrl.SetType(6);
    ASSERT_TRUE(ctrl.SetSpeed(1, 100, 5000, 100));
    ASSERT_TRUE(ctrl.MoveAbs(1, 900, 0));
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(0), 900);
    ctrl.SetType(7);
    ASSERT_TRUE(ctrl.SetSpeed(0, 100, 5000, 100));
    ASSERT_TRUE(ctrl.MoveAbs(0, 0, -700));
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(1), -700);
    EXPECT_EQ(emu->AxisPosition(0), 0);
    EXPECT_GE(CountOf(*emu, "Q:A0B0\r\n"), 2u);
}

class MIITest : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<AbEmulator>(AbEmulator::Kind::MII, FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<AbEmulator> emu;
    CMIICtrl ctrl;
};

TEST_F(MIITest, EachOperationEntersAndLeavesRemoteModeWhenNotHeldOpen) {
    ctrl.SetType(9);
    // Without Open, a single MoveAbs is wrapped in RMT:ON and RMT:OFF, with a speed line before
    // the move, and the emulator ends up out of remote mode.
    ASSERT_TRUE(ctrl.MoveAbs(1, 500, 0));
    EXPECT_EQ(Wire(*emu, 4), "RMT:ON\r\nD:A1000,5000,100\r\nAGO:A500\r\nRMT:OFF\r\n");
    EXPECT_FALSE(emu->Remote());
}

TEST_F(MIITest, OpenHoldsTheConnectionUntilClose) {
    ctrl.SetType(9);
    // StoreSpeed only keeps the clamped speed (1, 65000, 8000), which goes out after RMT:ON and
    // before the first move. Open turns the port's auto-connect off and Close(1) turns it back on.
    // In between, every operation shares one remote session, so RMT:ON appears once among the
    // eight lines.
    ASSERT_TRUE(ctrl.StoreSpeed(2, 0, 70000, 9000));
    ASSERT_TRUE(ctrl.Open(0, 6, 1, 0, 0, 0));
    EXPECT_EQ(ctrl.Port().GetAutoConnect(), 0);
    ASSERT_TRUE(ctrl.MoveRel(1, -40, 0));
    ASSERT_TRUE(ctrl.Jog(1, 1, 0));
    ASSERT_TRUE(ctrl.Stop());
    ASSERT_TRUE(ctrl.SetSpeed(1, 200, 3000, 50));
    int p1 = 0, p2 = 0;
    ASSERT_TRUE(ctrl.GetPosition(&p1, &p2));
    ASSERT_TRUE(ctrl.Close(1));
    EXPECT_EQ(ctrl.Port().GetAutoConnect(), 1);
    EXPECT_EQ(Wire(*emu, 8), "RMT:ON\r\nD:A1,65000,8000\r\nMGO:A-40\r\nJGO:A-\r\nL:\r\nD:A200,3000,50\r\n"
                             "Q:A0\r\nRMT:OFF\r\n");
    EXPECT_EQ(CountOf(*emu, "RMT:ON\r\n"), 1u);
}

TEST_F(MIITest, GoHomeAndThePositionWait) {
    ctrl.SetType(9);
    emu->SetAxisPosition(0, 800);
    ASSERT_TRUE(ctrl.Open(0, 6, 1, 0, 0, 0));
    DWORD before = GetTickCount();
    // GoHome spends at least 10 s of the program's clock, which the TestClock counts without
    // sleeping through it. The home line is heard and the position wait reaches 0. Afterwards an
    // axis that never stops makes the wait fail with a stop once the clock jumps 31 s.
    ASSERT_TRUE(ctrl.GoHome());
    EXPECT_GE(GetTickCount() - before, 10000u); // the pause after the home command
    ASSERT_TRUE(ctrl.WaitStop());
    EXPECT_EQ(emu->AxisPosition(0), 0);
    EXPECT_TRUE(Heard(*emu, "H:A\r\n"));
    EXPECT_GE(CountOf(*emu, "Q:A0\r\n"), 2u);

    emu->SetFailureMode(FailureMode::NeverStop);
    emu->ClearLog();
    clock.JumpWhenCommands(*emu, 4, 31000);
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_EQ(LastCommand(*emu, "L:\r\n"), "L:\r\n");
    emu->SetFailureMode(FailureMode::None);
    ctrl.Close(1);
}

TEST_F(MIITest, AFailedReadEndsTheWaitWithAStop) {
    ctrl.SetType(9);
    ASSERT_TRUE(ctrl.Open(0, 6, 1, 0, 0, 0));
    // A silent emulator leaves the query unanswered. The wait fails and still sends a stop; the
    // failure mode is reset before Close.
    emu->SetFailureMode(FailureMode::Silent);
    clock.JumpWhenCommands(*emu, 3, 4000); // the first query's reply time runs out
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_EQ(LastCommand(*emu, "L:\r\n"), "L:\r\n");
    emu->SetFailureMode(FailureMode::None);
    ctrl.Close(1);
}

class Pat001Test : public ::testing::Test {
protected:
    void SetUp() override { emu = StartOnCom1(std::make_unique<Pat001Emulator>(FastOptions())); }
    void TearDown() override { EXPECT_TRUE(emu->Rejected().empty()) << Lines(emu->Rejected()); }
    TestClock clock;
    std::unique_ptr<Pat001Emulator> emu;
    CPAT_001 ctrl;
};

// Each move and jog first resends the speed set and the S:J line, then its command and G:. The
// sign goes before P, Jog(1) is -, and MoveRel(0) succeeds without sending anything, so three
// operations make twelve lines.
TEST_F(Pat001Test, MovesResendTheSpeedSet) {
    ASSERT_TRUE(ctrl.MoveAbs(-250));
    ASSERT_TRUE(ctrl.MoveRel(40));
    ASSERT_TRUE(ctrl.MoveRel(0));
    ASSERT_TRUE(ctrl.Jog(1));
    EXPECT_EQ(Wire(*emu, 12), "D:1S500F5000R100\r\nS:J500\r\nA:1-P250\r\nG:\r\n"
                              "D:1S500F5000R100\r\nS:J500\r\nM:1+P40\r\nG:\r\n"
                              "D:1S500F5000R100\r\nS:J500\r\nJ:1-\r\nG:\r\n");
}

TEST_F(Pat001Test, SpeedIsClampedAndKept) {
    // SetSpeed raises 50 to 100, lowers 30000 to 20000 and 2000 to 1000, and sends the set once;
    // the next move resends the clamped values. Origin and Stop are single lines, and direction 2
    // is refused.
    ASSERT_TRUE(ctrl.SetSpeed(50, 30000, 2000));
    ASSERT_TRUE(ctrl.MoveAbs(7));
    ASSERT_TRUE(ctrl.Origin());
    ASSERT_TRUE(ctrl.Stop());
    EXPECT_EQ(Wire(*emu, 8), "D:1S100F20000R1000\r\nS:J100\r\nD:1S100F20000R1000\r\nS:J100\r\nA:1+P7\r\nG:\r\n"
                             "R:1\r\nL:1\r\n");
    EXPECT_FALSE(ctrl.Jog(2));
}

TEST_F(Pat001Test, StatusAndWait) {
    ColonStatus s;
    // After the sign, spaces among the nine digit places are skipped, so "- 9 8 7 6 " gives -9876.
    // A missing CR fails, and L in the second letter is a fault while the line still reads ready.
    ASSERT_TRUE(CPAT_001::ParseStatus("+     1234,K,K,R\r\n", s));
    EXPECT_EQ(s.pos1, 1234);
    EXPECT_TRUE(s.ready);
    ASSERT_TRUE(CPAT_001::ParseStatus("- 9 8 7 6 ,K,K,B\r\n", s));
    EXPECT_EQ(s.pos1, -9876);
    EXPECT_FALSE(s.ready);
    EXPECT_FALSE(CPAT_001::ParseStatus("+     1234,K,K,R\n", s));
    ASSERT_TRUE(CPAT_001::ParseStatus("+       12,K,L,R\r\n", s));
    EXPECT_TRUE(s.ready);
    EXPECT_TRUE(s.fault);

    ASSERT_TRUE(ctrl.SetSpeed(100, 5000, 100));
    ASSERT_TRUE(ctrl.MoveAbs(-600));
    ASSERT_TRUE(ctrl.WaitStop());
    int pos = 0;
    ASSERT_TRUE(ctrl.GetPosition(&pos));
    EXPECT_EQ(pos, -600);
}

TEST_F(Pat001Test, AStopAtALimitEndsTheWaitAtOnceAsAFailure) {
    emu->SetTravelLimits(-300, 300);
    // Jog(1) runs the axis negative until it stops at the -300 limit. The wait fails fast and
    // sends no stop.
    ASSERT_TRUE(ctrl.Jog(1));
    auto start = Clock::now();
    EXPECT_FALSE(ctrl.WaitStop());
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_EQ(emu->AxisPosition(), -300);
    Settle(*emu);
    EXPECT_EQ(CountOf(*emu, "L:1\r\n"), 0u);
}

} // namespace
