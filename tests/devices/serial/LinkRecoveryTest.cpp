// The link after a fault: a held connection comes back when its device's name does, also after a
// set-up that failed; another controller chosen after a fault gets the port; a line that breaks
// its reply's form is no answer; and the link gets back in step only where it can tell which
// line answered which query.
#include "EmulatorHarness.h"

#include "devices/serial/ControllerSettings.h"
#include "devices/serial/LeicaMFSCtrl.h"
#include "devices/serial/Mmc2Ctrl.h"
#include "devices/serial/QtCtrl.h"
#include "tests/support/ScratchFolder.h"
#include "tools/emulators/Scan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The adapter is replugged with its name absent for 0.2 s and for 1 s, idle and with a reply
// owed, while the connection is held open (as during a series) and a call is made while the name
// is absent: the first call after it came back reaches the controller, set up anew, within a
// reply time.
TEST_P(LineFault, AHeldConnectionComesBackWithTheNameOfItsDevice) {
    TestClock clock;
    ScratchFolder dir("vt-gap");
    auto emu =
        StartOnCom1Link(MakeEmulator(ProtocolOf(GetParam()), FastOptions(kSpeedScale * 4)), dir / "com1");
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    ASSERT_TRUE(drive.hold());
    int pos = 0;
    ASSERT_TRUE(drive.position(&pos)); // everything sent so far has reached the controller
    long at = 300;
    for (unsigned gapMs : {200u, 1000u}) {
        for (bool owed : {false, true}) {
            SCOPED_TRACE(std::to_string(gapMs) + " ms" + (owed ? ", a reply owed" : ""));
            if (owed) {
                emu->QueueReply(""); // the reply to the next query never comes
                EXPECT_FALSE(drive.position(&pos));
            }
            ASSERT_TRUE(emu->Replug(gapMs));
            drive.position(&pos); // while the name is absent
            ASSERT_TRUE(emu->WaitForTerminal(10000));
            emu->SetProgramPosition(at += 100);
            // The device that went took what it owed with it: the new one answers at once.
            const DWORD back = GetTickCount();
            EXPECT_TRUE(drive.position(&pos));
            EXPECT_LT(TicksSince(back), kReplyTimeoutMs)
                << "the new open kept the debt of the device that went";
            EXPECT_NEAR(pos, at, GetParam() == CTRL_STM6 ? 1 : 0);
        }
    }
    MovesAgain(drive, *emu, 200);
    EXPECT_TRUE(drive.xy->Close());
}

// The SZX held open while the reply to its login is lost: the later calls log in again.
TEST(LineFaultLogin, ASzxWhoseLoginWentUnansweredLogsInAtTheNextCall) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(4), FastOptions(kSpeedScale * 4)));
    Drive drive = Prepare(4);
    clock.RunScaled(kClockFactor);
    emu->LoseReply(1);
    EXPECT_FALSE(drive.hold());
    MovesAgain(drive, *emu, 200);
    EXPECT_TRUE(static_cast<SzxEmulator&>(*emu).LoggedIn());
}

// The user chose the wrong controller, whose query went unanswered (its driver holds the port for
// the reply it is owed), then the right one: the panel's opening check opens the port and reads.
TEST(LineFaultSwitch, TheControllerChosenAfterAFaultGetsThePort) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    const std::pair<int, int> switches[] = {{CTRL_STM6, CTRL_MMC2}, {CTRL_MMC2, CTRL_STM6}};
    for (auto [wrong, right] : switches) {
        SCOPED_TRACE(std::to_string(wrong) + " then " + std::to_string(right));
        auto emu = StartOnCom1(MakeEmulator(ProtocolOf(right), FastOptions()));
        CXyTblCtrl xy;
        ControllerCommSettings s;
        s.baud = kFastBaud;
        const SpeedPresets presets;
        s.controller = wrong;
        EXPECT_EQ(OpenControllerWithSettings(xy, s, presets), ControllerCheck::WrongController);
        s.controller = right;
        EXPECT_EQ(OpenControllerWithSettings(xy, s, presets), ControllerCheck::Opened);
    }
}

// A reply that lost a byte where its protocol's layout fixes one is no answer: the read fails
// rather than report the value the damage made. (The fixed lines of the MMC-2, MS-C2 and QT-CM2
// lost a digit; the QT-CD1 and MⅡ their state letter; the SZX the blank before its number, the
// CT-7 the '=' of its word, the STM6 a comma of its reading; the Motor-Focus System a line feed,
// running a repeated older reply into the answer.)
TEST_P(LineFault, AReplyThatBrokeItsFormIsNoAnswer) {
    TestClock clock;
    auto emu = StartOnCom1(MakeEmulator(ProtocolOf(GetParam()), FastOptions()));
    Drive drive = Prepare(GetParam());
    clock.RunScaled(kClockFactor);
    // The reply that reports 1610 (the CT-7 and the STM6: -1610), a byte of it lost.
    const std::vector<std::string> damaged[] = {
        {},
        {"        0,     161,K,K,R\r\n"},
        {"        0K,     161K\r\n"},
        {"70032 -1510\r70032 -1610\r\n"},
        {"1LOG +\r\n", "1FCPOS1610\r\n"},
        {"0 DOUT:0\r\n", "0 READ:0.000000000,0.000000000-0.080500000\r\n"},
        {"     1610\r\n"},
        {"        0K,     161K\r\n"},
        {"@POS  1 ABS-1610\r\n"},
        {"     1610\r\n"},
    };
    for (const auto& line : damaged[GetParam()])
        emu->QueueReply(line);
    emu->SetProgramPosition(1610);
    int pos = 0;
    EXPECT_FALSE(drive.position(&pos)) << "read " << pos;
}

// Reads the focus position on a bare link, on the emulator of its protocol: the MMC-2 status, the
// Motor-Focus System position (replies that all look alike), or the CT-7 position by its word,
// without a telling query.
struct BareReader {
    explicit BareReader(int type)
        : type(type), emu(StartOnCom1(MakeEmulator(ProtocolOf(type), FastOptions()))) {
        EXPECT_TRUE(link.OpenPort());
    }
    ~BareReader() { link.ClosePort(); }
    bool Read(int* pos) {
        std::string line;
        int value = 0;
        if (type == CTRL_CT7) {
            if (!link.QueryPrefixed("@POS 1 ?\r\n", "@POS  1 ABS=", line) ||
                !ParseIntField(line, 0, line.size(), &value))
                return false;
            *pos = -value;
            return true;
        }
        if (type == CTRL_MMC2) {
            ColonStatus s;
            auto check = [](const std::string& l) {
                ColonStatus unused;
                return CMmc2Ctrl::ParseStatus(l, unused);
            };
            if (!link.Query("Q:\r\n", line, check) || !CMmc2Ctrl::ParseStatus(line, s))
                return false;
            *pos = s.pos2;
            return true;
        }
        auto check = [](const std::string& l) {
            int unused = 0;
            return CLeicaMFSCtrl::ParsePosition(l, &unused);
        };
        if (!link.Query("70032\r\n", line, check) || !CLeicaMFSCtrl::ParsePosition(line, &value))
            return false;
        *pos = -value;
        return true;
    }
    // The reply line that reports `pos`.
    std::string Line(int pos) const {
        char b[64];
        if (type == CTRL_MMC2)
            std::snprintf(b, sizeof b, "%9d,%9d,K,K,R\r\n", 0, pos);
        else
            std::snprintf(b, sizeof b, "70032 %d\r\n", -pos);
        return b;
    }
    int type;
    std::unique_ptr<ControllerEmulator> emu;
    ControllerLink link;
};

// The protocols whose replies all look alike: a reply that comes after its debt ended (no byte
// for two reply times) is not taken for the next query's answer, though it comes first; and when
// two answers come to a query while the link gets back in step, neither is taken.
TEST(LineFaultStep, AReplyPastItsDebtAndASecondAnswerAreNotTaken) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    for (int type : {CTRL_MMC2, CTRL_MFS}) {
        SCOPED_TRACE(ProtocolOf(type));
        BareReader reader(type);
        int pos = 0;
        // Its reply 10 s late: the debt ends 9 s after the query, before it comes; the next
        // query's answer comes 2 s after that query, a second after the late reply.
        reader.emu->SetProgramPosition(300);
        reader.emu->SetReplyDelay(10000 / kClockFactor);
        EXPECT_FALSE(reader.Read(&pos));
        reader.emu->SetReplyDelay(2000 / kClockFactor);
        reader.emu->SetProgramPosition(400);
        EXPECT_TRUE(reader.Read(&pos));
        EXPECT_EQ(pos, 400);
        // Bytes waiting before the query put the link out of step; its answer is followed by a
        // repeat of an older reply.
        reader.emu->SetReplyDelay(0);
        LeaveReplyPending(reader.link.port, type == CTRL_MMC2 ? "Q:\r\n" : "70032\r\n", 10);
        reader.emu->SetProgramPosition(500);
        reader.emu->QueueReply(reader.Line(500) + reader.Line(300));
        EXPECT_TRUE(reader.Read(&pos));
        EXPECT_EQ(pos, 500);
    }
}

// On a line clean for over a minute, a "?" or an "OK" before the answer is no answer (the QT-CM2),
// and it makes the link look for a repeat of the last reply before the answer (the CT-7).
TEST(LineFaultNoise, AQuestionMarkOrOkBeforeTheAnswerIsNoAnswer) {
    TestClock clock;
    for (int type : {CTRL_QTCM2, CTRL_CT7}) {
        SCOPED_TRACE(ProtocolOf(type));
        auto emu = StartOnCom1(MakeEmulator(ProtocolOf(type), FastOptions()));
        Drive drive = Prepare(type);
        ASSERT_TRUE(drive.hold());
        auto reply = [type](long pos) {
            return type == CTRL_CT7 ? Format("@POS  1 ABS=%ld\r\n", -pos)
                                    : "        0K," + Format("%9ldK\r\n", pos);
        };
        emu->SetProgramPosition(300);
        int pos = 0;
        ASSERT_TRUE(drive.position(&pos));
        for (const char* noise : {"?\r\n", "OK\r\n"}) {
            clock.Jump(61000); // the line clean for over a minute
            const int next = pos + 100;
            emu->SetProgramPosition(next);
            emu->QueueReply(noise + (type == CTRL_CT7 ? reply(pos) : std::string()) + reply(next));
            EXPECT_TRUE(drive.position(&pos));
            EXPECT_EQ(pos, next) << noise;
        }
        drive.xy->Close();
    }
}

// The worded protocols on a held connection: a reply the program no longer waits for, found
// waiting before a read, puts the link out of step, so that another such reply still on its way
// is not taken for the read's answer; and a copy of the last reply that comes just before the
// answer to a single read is not taken for it.
TEST(LineFaultRepeat, BytesFoundWaitingAndACopyOfTheLastReplyAreNotTheAnswer) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    for (int type : {CTRL_CT7, CTRL_STM6, CTRL_SZX}) {
        SCOPED_TRACE(ProtocolOf(type));
        auto emu = StartOnCom1(MakeEmulator(ProtocolOf(type), FastOptions()));
        Drive drive = Prepare(type);
        ASSERT_TRUE(drive.hold());
        CSerialPort& port = drive.xy->FocusDrive()->Port();
        auto posLine = [type](long pos) {
            return type == CTRL_CT7 ? Format("@POS  1 ABS=%ld\r\n", -pos) : Format("1FCPOS %ld\r\n", pos);
        };
        const int tolerance = type == CTRL_STM6 ? 1 : 0;
        emu->SetProgramPosition(300);
        int pos = 0;
        ASSERT_TRUE(drive.position(&pos));
        // The STM6's stale reply is of its first query, the output mode: mode 1 reads no position.
        const char* query =
            type == CTRL_CT7 ? "@POS 1 ?\r\n" : (type == CTRL_STM6 ? "1 DOUT?\r\n" : "1FCPOS?\r\n");
        if (type == CTRL_STM6)
            static_cast<Stm6Emulator&>(*emu).SetOutputMode(1);
        LeaveReplyPending(port, query, 10);
        emu->SetReplyDelay(1200 / kClockFactor);
        const size_t heard = emu->Commands().size();
        ASSERT_GT(port.Write(query), 0);
        ASSERT_TRUE(emu->WaitForCommands(heard + 1, 5000));
        emu->SetReplyDelay(2200 / kClockFactor); // the read's own replies come a second after it
        if (type == CTRL_STM6)
            static_cast<Stm6Emulator&>(*emu).SetOutputMode(0);
        emu->SetProgramPosition(400);
        EXPECT_TRUE(drive.position(&pos));
        EXPECT_NEAR(pos, 400, tolerance);

        Settle(*emu);
        emu->SetReplyDelay(0);
        if (type == CTRL_STM6) {
            // The step read after a position read: its last reply was of the same word.
            static_cast<Stm6Emulator&>(*emu).SetStatusBits(0x20);
            emu->QueueReply("0 GETSTS:0\r\n0 GETSTS:32\r\n");
            EXPECT_DOUBLE_EQ(drive.xy->GetUmPerPulse(), 0.025);
        } else {
            emu->SetProgramPosition(500);
            emu->QueueReply(posLine(400) + posLine(500));
            EXPECT_TRUE(drive.position(&pos));
            EXPECT_EQ(pos, 500);
        }
        drive.xy->Close();
    }
}

// A held connection whose terminal fails every read while its writes still succeed: the port is
// closed at the failed read, and the next command opens it anew and reaches the controller.
TEST(LineFaultGone, AReadThatFailsClosesThePortForTheNextCommandToOpenAnew) {
    TestClock clock;
    for (int type : {CTRL_CT7, CTRL_MII}) {
        SCOPED_TRACE(ProtocolOf(type));
        auto emu = StartOnCom1(MakeEmulator(ProtocolOf(type), FastOptions()));
        Drive drive = Prepare(type);
        ASSERT_TRUE(drive.hold());
        int pos = 0;
        ASSERT_TRUE(drive.position(&pos));
        CSerialPort& port = type == CTRL_CT7 ? drive.xy->Ct7().Port() : drive.xy->MII().Port();
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(::dup2(sink, port.Handle()), 0);
        ::close(sink);
        EXPECT_FALSE(drive.position(&pos));
        emu->SetProgramPosition(321);
        EXPECT_TRUE(drive.position(&pos));
        EXPECT_EQ(pos, 321);
        drive.xy->Close();
    }
}

// A line of another word (or of another form) that comes while a reply is owed does not count it
// off: the owed reply, when it comes, is not taken for the next query's answer. On bare links:
// the Motor-Focus System's alike replies, and the CT-7's words without a telling query.
TEST(LineFaultStray, ALineOfAnotherWordDoesNotCountOffAnOwedReply) {
    TestClock clock;
    clock.RunScaled(kClockFactor);
    for (int type : {CTRL_MFS, CTRL_CT7}) {
        SCOPED_TRACE(ProtocolOf(type));
        BareReader reader(type);
        reader.emu->SetProgramPosition(300);
        reader.emu->SetReplyDelay(4000 / kClockFactor);
        int pos = 0;
        EXPECT_FALSE(reader.Read(&pos));
        EXPECT_EQ(reader.link.OwedReplies(), 1u);
        reader.emu->SendNow(type == CTRL_MFS ? "ERR\r\n" : "SYS  1 5\r\n");
        reader.emu->SetReplyDelay(2000 / kClockFactor);
        reader.emu->SetProgramPosition(400);
        EXPECT_TRUE(reader.Read(&pos));
        EXPECT_EQ(pos, 400);
    }
}

} // namespace
