// Shared pieces of the driver tests: a clock that can jump ahead, abort keys that the test
// presses, and an emulator served on the pseudo terminal that COM1 names.
#pragma once

#include "devices/serial/AbortKeys.h"
#include "devices/serial/XyTblCtrl.h"
#include "platform/Time.h"
#include "tools/emulators/Emulators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The real clock plus an offset. Pauses of 100 ms and more only move the offset, so the 150 ms
// and 10 s pauses of the drivers cost nothing; Jump and JumpAfter make a 30 s limit pass at once.
class TestClock {
public:
    TestClock();
    ~TestClock();
    void Jump(DWORD ms) { offset_ += ms; }
    // Jumps `ms` ahead after `realMs` real milliseconds (from a helper thread).
    void JumpAfter(int realMs, DWORD ms);
    // Jumps `ms` ahead as soon as the emulator has received `count` commands in total.
    void JumpWhenCommands(const ControllerEmulator& emulator, size_t count, DWORD ms);
    // While on, the clock runs a hundred times faster than real time: every reply limit passes
    // within tens of milliseconds, while a reply that comes at once still comes in time.
    void RunFast(bool on);
    // From now on the clock runs `factor` times faster than real time, and every pause lasts a
    // `factor`th of its time: the program's limits shrink in proportion to the real time of the
    // emulators, whatever the load on the machine. Call it once, before the rest of the test.
    void RunScaled(unsigned factor);

private:
    ClockHooks real_;
    std::atomic<unsigned> scale_{1};
    std::atomic<DWORD> scaledSince_{0};
    std::atomic<DWORD> offset_{0};
    std::atomic<bool> fast_{false};
    std::atomic<bool> alive_{true};
    ClockHooks previous_;
    std::vector<std::thread> threads_;
};

// Esc and the right button as latches: a press is reported once, by the next sample.
class TestAbortKeys {
public:
    TestAbortKeys();
    ~TestAbortKeys();
    void Press(int vk);
    void PressAfter(int realMs, int vk);
    int Samples() const { return samples_; }

private:
    std::atomic<bool> esc_{false};
    std::atomic<bool> right_{false};
    std::atomic<int> samples_{0};
    AbortKeySource previous_;
    std::vector<std::thread> threads_;
};

// Options for emulators in tests: fast axes, no position file unless asked.
EmulatorOptions FastOptions(double speedScale = 4.0);

// The seed of the other reply forms: which form each reply takes.
constexpr unsigned kFormsSeed = 1;
// The reply forms of the emulators the tests start from now on (StartOnCom1, StartOnCom1Link);
// the usual forms unless a test's parameter asks for the others.
void UseReplyForms(ReplyForms forms);
ReplyForms UsedReplyForms();

// Starts an emulator in the reply forms in use and points COM1 (port index 0) at it.
template <class E> std::unique_ptr<E> StartOnCom1(std::unique_ptr<E> emulator) {
    emulator->SetReplyForms(UsedReplyForms(), kFormsSeed);
    EXPECT_TRUE(emulator->Start());
    setenv("VANTOREL_COM1", emulator->SlavePath().c_str(), 1);
    return emulator;
}

// Starts an emulator behind the symbolic link `link` and points COM1 at the link, as a user
// points the program at a device name: after the emulator's Replug (a replugged adapter) COM1
// names the new terminal, while a port still open on the old one has hung up.
template <class E> std::unique_ptr<E> StartOnCom1Link(std::unique_ptr<E> emulator, const std::string& link) {
    emulator->SetReplyForms(UsedReplyForms(), kFormsSeed);
    EXPECT_TRUE(emulator->SetLinkPath(link));
    EXPECT_TRUE(emulator->Start());
    setenv("VANTOREL_COM1", link.c_str(), 1);
    return emulator;
}

// Waits for `expected` command lines, lets any extra bytes arrive, and returns every byte
// received.
std::string Wire(const ControllerEmulator& emulator, size_t expected);
// The concatenation of lines.
std::string Lines(const std::vector<std::string>& lines);
// True when `line` is among the commands received (waits up to a second for it).
bool Heard(const ControllerEmulator& emulator, const std::string& line);
// The last command line received, once no more arrive (waits up to a second for `expected`).
std::string LastCommand(const ControllerEmulator& emulator, const std::string& expected);
// Waits until no byte has arrived for 20 ms.
void Settle(const ControllerEmulator& emulator);
// The number of times `line` was received.
size_t CountOf(const ControllerEmulator& emulator, const std::string& line);

// The tests of the faults of a line run the program's clock four times faster than real time, so
// its 3 s reply time lasts 0.75 s of the emulator's time.
constexpr unsigned kClockFactor = 4;
// About 500 pulses a second (200 on the SZX): a move takes seconds of real time.
constexpr double kSpeedScale = 0.1;
constexpr int kFastBaud = 12; // 115200: the replies' time on the line is short
constexpr int kTarget = 2000;

// The emulator protocol of a controller type; type 10 is the PAT-001, which no type selects.
const char* ProtocolOf(int type);

// The calls a test makes, on the focus axis of one driver.
struct Drive {
    std::function<BOOL(int*)> position;
    std::function<BOOL(int)> move;
    std::function<BOOL()> wait;
    std::function<BOOL()> reopen;   // connects again through the facade, as storing the settings does
    std::function<BOOL()> hold;     // opens through the facade and keeps the connection, as a series does
    std::shared_ptr<CXyTblCtrl> xy; // the facade (none for the PAT-001)
};

// The driver of `type` on COM1, connected at 115200 with move speeds of about 500 pulses a second
// while the controller answers in time, then closed again.
Drive Prepare(int type);
// Waits until the emulated axis is at rest (a failed wait stopped it, or it ran to its end).
void AtRest(const ControllerEmulator& emu);
// Moves to `target`, waits and reads; all three succeed and agree with the emulator.
void MovesAgain(Drive& drive, ControllerEmulator& emu, int target);
// Sends `query` on the open connection of `port` and waits until its reply of `length` bytes has
// come, without reading it.
void LeaveReplyPending(CSerialPort& port, const char* query, DWORD length);

// A driver's test case: the controller type (what the test reads as its number) and the forms its
// emulator answers in.
struct DriverCase {
    int type;
    ReplyForms forms = ReplyForms::Usual;
    operator int() const { return type; }
};
// Every type of `types` in the usual forms, then those of a reply parser of their own in the other
// forms.
std::vector<DriverCase> DriverCases(const std::vector<int>& types);
// "Type<n>_<protocol>", with "_OtherForms" for the other forms.
std::string DriverCaseName(const ::testing::TestParamInfo<DriverCase>& info);
inline void PrintTo(const DriverCase& c, std::ostream* os) {
    *os << c.type << (c.forms == ReplyForms::Other ? " in the other reply forms" : "");
}

// Tests of the drivers that start their emulators in the forms of their parameter.
class DriverTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override { UseReplyForms(GetParam().forms); }
    void TearDown() override { UseReplyForms(ReplyForms::Usual); }
};

// Faults of the line besides late replies: a reply lost for good, a stray line, a controller that
// ignores a move or stops short, a device that goes away or comes back under its name. No wait
// or read reports a success the emulator contradicts, and once the line is clean every move, wait
// and read succeeds again. Parameter: the controller type and the reply forms.
class LineFault : public DriverTest {};
