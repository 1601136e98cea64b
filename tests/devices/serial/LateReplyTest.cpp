// Every driver against a controller that answers later than the reply time: once one query has
// gone unanswered, its late answer is never taken for the answer to a later query. A wait for
// the end of a move fails or ends at the target, never earlier; a position read fails. Nor is a
// reply that was waiting on a held connection before a query taken for its answer.
#include "EmulatorHarness.h"

#include "devices/serial/HiroxCT7Ctrl.h"
#include "devices/serial/LeicaMFSCtrl.h"
#include "devices/serial/MIICtrl.h"
#include "devices/serial/Pat001.h"
#include "devices/serial/XyTblCtrl.h"
#include "tests/support/ScratchFolder.h"

#include <chrono>
#include <functional>
#include <memory>

namespace {

// A reply 1 s after its query (4 s on the program's clock) comes after its query has failed and
// the next operations have begun, and well within one further reply time after the failure.
constexpr unsigned kLateMs = 1000;

class LateReply : public DriverTest {};

TEST_P(LateReply, IsNeverTakenForTheAnswerToALaterQuery) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale)));
    Drive drive = Prepare(GetParam());
    int pos = 77;
    ASSERT_TRUE(drive.position(&pos));
    ASSERT_EQ(pos, 0);

    clock.RunScaled(kClockFactor);
    emu->SetReplyDelay(kLateMs);
    pos = 77;
    EXPECT_FALSE(drive.position(&pos)); // its reply comes after the reply time
    EXPECT_EQ(pos, 0);

    // Drives that read the position before a move send none; the others start it.
    drive.move(kTarget);
    const BOOL ended = drive.wait();
    const long atWaitEnd = emu->ProgramPosition();
    if (ended) {
        EXPECT_EQ(atWaitEnd, kTarget) << "the wait reported the end of the move short of its target";
    }

    // The wait that failed stopped the drive; a move that ran on ends at its target.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (emu->AxisMoving() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(emu->AxisMoving());
    pos = 77;
    EXPECT_FALSE(drive.position(&pos)) << "read " << pos << " with the drive at " << emu->ProgramPosition();
    EXPECT_EQ(pos, 0);
}

// A reply 4.8 s after its query (on the program's clock), past the reply time of its own read,
// comes while the next read gets the link back in step: it is discarded there, and that read
// takes the count the controller has now. One 7.6 s late comes after that: the next read fails
// or takes the count of now, never the one of then. The STM6 and SZX drivers read the position in
// a sequence of queries: there the reply with the count is the late one.
TEST_P(LateReply, TheReadAfterATimedOutOneNeverTakesItsAnswer) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale)));
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    long count = 300;
    const char* counted = GetParam() == 5 ? "0 READ:" : (GetParam() == 4 ? "1FCPOS" : "");
    for (unsigned lateMs : {4800u, 7600u}) {
        emu->SetProgramPosition(count);
        emu->SetReplyDelay(lateMs / kClockFactor, counted);
        int pos = 77;
        EXPECT_FALSE(drive.position(&pos));
        emu->SetReplyDelay(0);
        emu->SetProgramPosition(count + 100);
        pos = 77;
        const BOOL ok = drive.position(&pos);
        EXPECT_FALSE(ok && pos == count) << "the late answer was taken, " << lateMs << " ms";
        if (lateMs < 2 * kReplyTimeoutMs) {
            EXPECT_TRUE(ok) << "not back in step after a reply " << lateMs << " ms late";
            EXPECT_EQ(pos, count + 100);
        }
        count += 1000;
    }
}

// A third of the replies late by 3.5 to 9 s, in order: eight moves with their waits and reads,
// and none reports a success that the emulator contradicts. Without late replies all succeed.
TEST_P(LateReply, AShareOfLateRepliesBringsNoFalseSuccess) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    for (bool late : {false, true}) {
        if (late)
            emu->SetLateReplies(0.35, 3500 / kClockFactor, 9000 / kClockFactor, 7);
        for (int i = 0; i < 8; ++i) {
            const int target = (i % 2 ? -1 : 1) * (200 + 150 * i);
            const BOOL moved = drive.move(target);
            const BOOL ended = drive.wait();
            const long atEnd = emu->ProgramPosition();
            if (ended) {
                EXPECT_NEAR(atEnd, target, GetParam() == 5 ? 1 : 0) << "move " << i << ": a false end";
            }
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (emu->AxisMoving() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int pos = 0;
            const BOOL read = drive.position(&pos);
            if (read) {
                EXPECT_EQ(pos, emu->ProgramPosition()) << "move " << i << ": a stale read";
            }
            if (!late) {
                EXPECT_TRUE(moved && ended && read) << "move " << i << " without late replies";
            }
        }
    }
}

// The status-polling waits: one status that comes past the reply time does not end the wait;
// the next query waits for it, the wait goes on and ends at the target.
class LateStatus : public ::testing::TestWithParam<int> {};

TEST_P(LateStatus, DoesNotEndTheWaitThatThenEndsAtTheTarget) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    ASSERT_TRUE(drive.move(kTarget));
    emu->SetReplyDelay(kLateMs); // the wait's first status, 4 s on the program's clock
    std::thread inTime([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        emu->SetReplyDelay(0);
    });
    const BOOL ended = drive.wait();
    inTime.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(emu->ProgramPosition(), kTarget);
}

INSTANTIATE_TEST_SUITE_P(StatusPolling, LateStatus, ::testing::Values(1, 2, 6, 7, 10),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param) + "_" + ProtocolOf(info.param);
                         });

TEST(PendingReply, IsNotTakenForTheAnswerToTheNextQuery) {
    TestClock clock;
    {
        auto emu = StartOnCom1(std::make_unique<Ct7Emulator>(FastOptions()));
        CHiroxCT7Ctrl ctrl;
        ASSERT_TRUE(ctrl.Open(0, 6, 1, 0, 0, 0)); // the connection is held
        LeaveReplyPending(ctrl.Port(), "@POS 1 ?\r\n", 15);
        emu->SetControllerPosition(-500);
        int pos = 0;
        ASSERT_TRUE(ctrl.GetPosition(&pos));
        EXPECT_EQ(pos, 500);
        ctrl.Close(1);
    }
    {
        auto emu = StartOnCom1(std::make_unique<AbEmulator>(AbEmulator::Kind::MII, FastOptions()));
        CMIICtrl ctrl;
        ASSERT_TRUE(ctrl.Open(0, 6, 1, 0, 0, 0));
        LeaveReplyPending(ctrl.Port(), "Q:A0\r\n", 12);
        emu->SetAxisPosition(0, 321);
        int pos = 0, unused = 0;
        ASSERT_TRUE(ctrl.GetPosition(&pos, &unused));
        EXPECT_EQ(pos, 321);
        ctrl.Close(1);
    }
}

TEST_P(LineFault, AWaitEndsOnlyAtItsTarget) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(GetParam());
    emu->SetTravelLimits(0, 0); // the controller ignores the move
    drive.move(kTarget);
    EXPECT_FALSE(drive.wait()) << "a move that never began reported finished";
    EXPECT_EQ(emu->ProgramPosition(), 0);
    emu->SetTravelLimits(-kTarget / 2, kTarget / 2); // it stops short below the target
    drive.move(kTarget);
    EXPECT_FALSE(drive.wait()) << "a move stopped at " << emu->ProgramPosition() << " reported finished";
    AtRest(*emu);
    emu->SetTravelLimits(-10 * kTarget, 10 * kTarget);
    MovesAgain(drive, *emu, kTarget);
}

TEST(LineFaultHoming, TheReturnHomeEndsOnlyAtHome) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator("mii", FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(9);
    ASSERT_TRUE(drive.move(500));
    ASSERT_TRUE(drive.wait());
    CXyTblCtrl xy;
    xy.SetType(9);
    emu->SetTravelLimits(500, 5000); // home lies past a limit: the axis stays
    ASSERT_TRUE(xy.GoHome());
    EXPECT_FALSE(xy.WaitStop());
    EXPECT_EQ(emu->ProgramPosition(), 500);
}

// One reply lost for good: the link no longer owes it once the line has been quiet longer than
// the lateness it accepts, and the next move, wait and read succeed.
TEST_P(LineFault, AReplyLostForGoodEndsItsDebt) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    emu->QueueReply(""); // the next reply never comes
    int pos = 0;
    EXPECT_FALSE(drive.position(&pos));
    MovesAgain(drive, *emu, kTarget);
    MovesAgain(drive, *emu, -kTarget / 2);
}

// Connecting again through the facade forgets what the old connection owed: the next read goes
// out at once.
TEST_P(LineFault, AReconnectForgetsTheDebt) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    emu->QueueReply("");
    int pos = 0;
    EXPECT_FALSE(drive.position(&pos));
    EXPECT_TRUE(drive.reopen());
    emu->SetProgramPosition(321);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(drive.position(&pos));
    EXPECT_EQ(pos, 321);
    EXPECT_LT(TicksSince(start), kLateReplyMs) << "the reconnect kept the old debt";
}

// The controller is restarted under the same name (a replugged adapter): the held port gets a
// hang-up, and the next command reaches the new device.
TEST_P(LineFault, TheNextCommandReachesARestartedController) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    CXyTblCtrl xy;
    xy.SetType(GetParam());
    ASSERT_TRUE(xy.Open(0, kFastBaud, 1, 0, 0, 0)); // held open by the drivers that keep it
    int p1 = 0, pos = 0;
    ASSERT_TRUE(xy.GetPosition(&p1, &pos));
    if (GetParam() == 1) {
        clock.RunScaled(kClockFactor);
        emu->QueueReply(""); // a reply owed: the port is held for it
        EXPECT_FALSE(xy.GetPosition(&p1, &pos));
    }
    emu.reset();
    emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)));
    emu->SetProgramPosition(-654);
    EXPECT_TRUE(xy.GetPosition(&p1, &pos));
    EXPECT_NEAR(pos, emu->ProgramPosition(), 1);
    xy.Close();
}

INSTANTIATE_TEST_SUITE_P(Drivers, LineFault,
                         ::testing::ValuesIn(DriverCases({1, 2, 3, 4, 5, 6, 7, 8, 9})),
                         DriverCaseName);

// Every fault of the line in turn (a share of the replies lost, extra lines of every kind, bytes
// dropped, a silent spell, a replug): no move, wait or read reports a success that the emulator
// contradicts, and once the line is clean each succeeds again at the first try.
TEST_P(LineFault, EveryFaultBringsNoFalseSuccessAndIsOvercome) {
    TestClock clock;
    ScratchFolder dir("vt-fault");
    auto emu =
        StartOnCom1Link(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)), dir / "com1");
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    const int tolerance = GetParam() == 5 ? 1 : 0;
    for (int fault = 0; fault < 5; ++fault) {
        switch (fault) {
        case 0:
            emu->SetLostReplies(0.2, 11);
            break;
        case 1:
            emu->SetExtraLines(0.3, ExtraKind::Mix, 12);
            break;
        case 2:
            emu->SetDroppedBytes(0.01, 13);
            break;
        case 3:
            emu->SetSilentFor(2500);
            break;
        default:
            ASSERT_TRUE(emu->Replug());
            break;
        }
        for (int i = 0; i < 2; ++i) {
            const int target = (i % 2 ? -1 : 1) * (300 + 200 * i + 50 * fault);
            drive.move(target);
            const BOOL ended = drive.wait();
            if (ended) {
                EXPECT_NEAR(emu->ProgramPosition(), target, tolerance) << "fault " << fault << " move " << i;
            }
            AtRest(*emu);
            int pos = 0;
            // A digit lost fits every layout and reads as another value; in the other forms the
            // dropped bytes fall elsewhere than the usual forms' seeds keep them, on digits too.
            const bool digitsMayGo = fault == 2 && GetParam().forms == ReplyForms::Other;
            if (drive.position(&pos) && !digitsMayGo) {
                EXPECT_NEAR(pos, emu->ProgramPosition(), tolerance) << "fault " << fault << " move " << i;
            }
        }
        emu->SetLostReplies(0, 11);
        emu->SetExtraLines(0, ExtraKind::Mix, 12);
        emu->SetDroppedBytes(0, 13);
        emu->SetSilentFor(0);
        SCOPED_TRACE("fault " + std::to_string(fault) + ", the line clean");
        MovesAgain(drive, *emu, 100 + 10 * fault);
    }
}

// A repeat of an earlier reply (the rest before the move) that comes for the wait's query does not
// end the wait: it goes on and ends at the target. (A colon status shows rest in one reply, the
// position-polling drivers in two equal readings.)
TEST(LineFaultRepeat, AnEarlierReplyRepeatedDoesNotEndTheWait) {
    TestClock clock;
    for (int type : {1, 8}) {
        auto emu = StartOnCom1(MakeEmulator(ProtocolOf(type), FastOptions(kSpeedScale * 4)));
        Drive drive = Prepare(type);
        const std::string rest = type == 1 ? "        0,        0,K,K,R\r\n" : "@POS  1 ABS=0\r\n";
        ASSERT_TRUE(drive.move(kTarget));
        emu->QueueReply(rest);
        if (type == 8)
            emu->QueueReply(rest); // two equal readings
        EXPECT_TRUE(drive.wait()) << type;
        EXPECT_EQ(emu->ProgramPosition(), kTarget) << type;
    }
}

// A stray line ("?") that comes while a reply is owed does not count it off: the late reply that
// comes after it is not taken for the next query's answer.
TEST(LineFaultStray, AStrayLineDoesNotCountOffAnOwedReply) {
    TestClock clock;
    auto emu = StartOnCom1(std::make_unique<MfsEmulator>(FastOptions()));
    clock.RunScaled(kClockFactor);
    ControllerLink link;
    ASSERT_TRUE(link.OpenPort());
    auto isPosition = [](const std::string& l) {
        int unused = 0;
        return CLeicaMFSCtrl::ParsePosition(l, &unused);
    };
    emu->SetControllerPosition(300);
    emu->SetReplyDelay(4000 / kClockFactor, "70032");
    std::string line;
    EXPECT_FALSE(link.Query("70032\r\n", line, isPosition));
    EXPECT_EQ(link.OwedReplies(), 1u);
    emu->SetReplyDelay(0);
    emu->QueueReply("?\r\n"); // sent unasked, before the late reply
    ASSERT_TRUE(link.Send("70032\r\n"));
    emu->SetControllerPosition(400);
    ASSERT_TRUE(link.Query("70032\r\n", line, isPosition));
    int controller = 0;
    ASSERT_TRUE(CLeicaMFSCtrl::ParsePosition(line, &controller));
    EXPECT_EQ(controller, 400);
    link.ClosePort();
}

INSTANTIATE_TEST_SUITE_P(AllDrivers, LateReply,
                         ::testing::ValuesIn(DriverCases({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})),
                         DriverCaseName);

} // namespace
