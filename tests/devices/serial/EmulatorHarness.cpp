/*
 * Test doubles and helpers shared by the serial-driver tests. TestClock swaps the program's tick
 * and sleep hooks for ones built on the real clock plus a scale and an atomic offset, and its
 * helper threads advance that offset. TestAbortKeys swaps the abort-key source for two latches.
 * StartOnCom1 reads the reply forms kept in a global atomic, the log helpers poll the emulator's
 * received commands, and Prepare wraps a driver in Drive closures. Each double joins its threads
 * and then restores the previous hook in its destructor, so it has to be built before the driver
 * calls it is meant to affect.
 */
#include "EmulatorHarness.h"

#include "devices/serial/Pat001.h"

#include <algorithm>
#include <chrono>

// The hook copies the real hooks, so it does not read the member at call time.
TestClock::TestClock() : real_(RealClock()) {
    ClockHooks real = real_;
    ClockHooks hooks;
    // Program time is the anchor plus (real minus anchor) times the scale, plus the offset. With
    // anchor 1000, real 1500 and scale 4 that is 1000 + 2000 = 3000 plus the offset. At scale 1 it
    // is real time plus the offset.
    hooks.tick = [this, real] {
        DWORD since = scaledSince_.load();
        return since + (real.tick() - since) * scale_.load() + offset_.load();
    };
    // When scaled, a 150 ms pause sleeps 37 ms at factor 4 and the offset is left alone. Otherwise
    // a pause of 100 ms or more only adds to the offset and sleeps 1 ms, so a 10 s pause costs
    // almost no real time.
    hooks.sleep = [this, real](DWORD ms) {
        if (unsigned scale = scale_.load(); scale > 1) {
            real.sleep(ms / scale);
        } else if (ms >= 100) {
            offset_ += ms;
            real.sleep(1);
        } else {
            real.sleep(ms);
        }
    };
    previous_ = InstallClock(hooks);
}

// Clearing alive_ ends any RunFast loop. The threads are joined before the previous hooks go back,
// because the installed hooks capture this object.
TestClock::~TestClock() {
    alive_ = false;
    for (auto& t : threads_)
        t.join();
    InstallClock(previous_);
}

void TestClock::RunFast(bool on) {
    // exchange starts one thread per off-to-on switch, and each 5 ms of real time adds 500 ms.
    // Switching off ends that thread's loop, but the thread stays in the list until the destructor
    // joins it.
    bool was = fast_.exchange(on);
    if (on && !was) {
        threads_.emplace_back([this] {
            while (alive_ && fast_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                offset_ += 500;
            }
        });
    }
}

void TestClock::RunScaled(unsigned factor) {
    // The anchor is set before the factor. A tick read between the two still gives real time, and
    // the factor applies only from the anchor on, so program time does not jump.
    scaledSince_ = real_.tick();
    scale_ = factor;
}

void TestClock::JumpAfter(int realMs, DWORD ms) {
    threads_.emplace_back([this, realMs, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
        offset_ += ms;
    });
}

void TestClock::JumpWhenCommands(const ControllerEmulator& emulator, size_t count, DWORD ms) {
    // WaitForCommands' result is not checked: after at most 10 s of real time the jump happens
    // whether or not the count was reached.
    threads_.emplace_back([this, &emulator, count, ms] {
        emulator.WaitForCommands(count, 10000);
        offset_ += ms;
    });
}

TestAbortKeys::TestAbortKeys() {
    // Each sample is counted. exchange(false) reports a latched press as 1 exactly once, then 0
    // until the next press. Keys other than these two always read 0.
    previous_ = SetAbortKeySource([this](int vk) -> SHORT {
        ++samples_;
        if (vk == VK_ESCAPE)
            return esc_.exchange(false) ? 1 : 0;
        if (vk == VK_RBUTTON)
            return right_.exchange(false) ? 1 : 0;
        return 0;
    });
}

TestAbortKeys::~TestAbortKeys() {
    for (auto& t : threads_)
        t.join();
    SetAbortKeySource(previous_);
}

void TestAbortKeys::Press(int vk) {
    (vk == VK_ESCAPE ? esc_ : right_) = true;
}

void TestAbortKeys::PressAfter(int realMs, int vk) {
    threads_.emplace_back([this, realMs, vk] {
        std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
        Press(vk);
    });
}

namespace {
std::atomic<ReplyForms> g_forms{ReplyForms::Usual};
} // namespace

void UseReplyForms(ReplyForms forms) {
    g_forms = forms;
}

ReplyForms UsedReplyForms() {
    return g_forms;
}

// For example, types {1, 2} give (1, usual), (2, usual), (2, other), because type 1 is left out of
// the second pass.
std::vector<DriverCase> DriverCases(const std::vector<int>& types) {
    std::vector<DriverCase> cases;
    for (int t : types)
        cases.push_back({t, ReplyForms::Usual});
    // One driver of each reply parser that had to learn the other forms: the QT-CM2 reads the
    // MS-C2's line, the MⅡ the QT-CD1's; the MMC-2 and PAT-001 parsers always read their layouts.
    for (int t : types)
        if (t != 1 && t != 7 && t != 9 && t != 10)
            cases.push_back({t, ReplyForms::Other});
    return cases;
}

std::string DriverCaseName(const ::testing::TestParamInfo<DriverCase>& info) {
    // For example, type 2 in the other forms is named Type2_msc2_OtherForms.
    return "Type" + std::to_string(info.param.type) + "_" + ProtocolOf(info.param.type) +
           (info.param.forms == ReplyForms::Other ? "_OtherForms" : "");
}

EmulatorOptions FastOptions(double speedScale) {
    EmulatorOptions o;
    o.speedScale = speedScale;
    o.positionFile = "";
    return o;
}

std::string Wire(const ControllerEmulator& emulator, size_t expected) {
    emulator.WaitForCommands(expected, 2000);
    // The extra 15 ms lets an unexpected further line show up in the returned bytes, so a test
    // that expects n lines also catches an extra one.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return emulator.Received();
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines)
        all += l;
    return all;
}

bool Heard(const ControllerEmulator& emulator, const std::string& line) {
    // Polls every 2 ms for up to 1 s of real time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (CountOf(emulator, line) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

size_t CountOf(const ControllerEmulator& emulator, const std::string& line) {
    auto commands = emulator.Commands();
    // Only exact matches count, CR LF included.
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), line));
}

// Polls every 2 ms for up to 1 s. On time-out it returns whatever came last, or an empty string if
// nothing came, so a mismatch shows the actual line.
std::string LastCommand(const ControllerEmulator& emulator, const std::string& expected) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::string last;
    do {
        auto commands = emulator.Commands();
        last = commands.empty() ? std::string() : commands.back();
        if (last == expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return last;
}

// Returns once the byte count stays unchanged over one 20 ms interval, or after 100 intervals
// (about 2 s) if bytes keep arriving.
void Settle(const ControllerEmulator& emulator) {
    size_t before = emulator.Received().size();
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        size_t now = emulator.Received().size();
        if (now == before)
            return;
        before = now;
    }
}

// The table is indexed directly by type: 6 and 7 both give qt, and 10 gives pat001.
const char* ProtocolOf(int type) {
    static const char* names[] = {"",   "mmc2", "msc2", "mfs", "szx",   "stm6",
                                  "qt", "qt",   "ct7",  "mii", "pat001"};
    return names[type];
}

// Both paths open and close the driver once to check the connection before building any closures.
// The shared pointers keep the driver alive as long as the returned Drive.
Drive Prepare(int type) {
    if (type == 10) {
        auto ctrl = std::make_shared<CPAT_001>();
        EXPECT_TRUE(ctrl->Open(0, kFastBaud, 1, 0, 0, 0));
        ctrl->Close();
        auto reopen = [ctrl] {
            const BOOL ok = ctrl->Open(0, kFastBaud, 1, 0, 0, 0);
            ctrl->Close();
            return ok;
        };
        return {[ctrl](int* p) { return ctrl->GetPosition(p); },
                [ctrl](int t) { return ctrl->MoveAbs(t); },
                [ctrl] { return ctrl->WaitStop(); },
                reopen,
                [ctrl] { return ctrl->Open(0, kFastBaud, 1, 0, 0, 0); },
                nullptr};
    }
    // On the facade the focus axis is axis 2. Reads take the second position, and moves send the
    // target as the second value. Type 3 gets no speed setting.
    auto xy = std::make_shared<CXyTblCtrl>();
    xy->SetType(type);
    EXPECT_TRUE(xy->Open(0, kFastBaud, 1, 0, 0, 0));
    xy->Close();
    if (type == 5) {
        EXPECT_TRUE(xy->SetSpeed(2, 0, 5, 100)); // 5 x 1000 pulses a second before the scale
    } else if (type == 4) {
        EXPECT_TRUE(xy->SetSZXSpeedMode(1));
    } else if (type != 3) {
        EXPECT_TRUE(xy->SetSpeed(2, 1000, 5000, 100));
    }
    auto hold = [xy] { return xy->Open(0, kFastBaud, 1, 0, 0, 0); };
    return {[xy](int* p) {
                int unused = 0;
                return xy->GetPosition(&unused, p);
            },
            [xy](int t) { return xy->MoveAbs(2, 0, t); },
            [xy] { return xy->WaitStop(); },
            [xy, hold] {
                const BOOL ok = hold();
                xy->Close();
                return ok;
            },
            hold,
            xy};
}

void AtRest(const ControllerEmulator& emu) {
    // Polls every 10 ms, giving up after 15 s of real time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (emu.AxisMoving() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void MovesAgain(Drive& drive, ControllerEmulator& emu, int target) {
    EXPECT_TRUE(drive.move(target));
    EXPECT_TRUE(drive.wait());
    // Right after the wait the emulator may be 1 away from the target, but the read after rest has
    // to match the emulator exactly.
    EXPECT_NEAR(emu.ProgramPosition(), target, 1);
    AtRest(emu);
    int pos = 0;
    EXPECT_TRUE(drive.position(&pos));
    EXPECT_EQ(pos, emu.ProgramPosition());
}

// Polls every 2 ms, for up to 5 s, the input count that ClearError fills in. The reply bytes stay
// unread in the queue.
void LeaveReplyPending(CSerialPort& port, const char* query, DWORD length) {
    ASSERT_GT(port.Write(query), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    COMSTAT status;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        port.ClearError(&status);
    } while (status.cbInQue < length && std::chrono::steady_clock::now() < limit);
    ASSERT_GE(status.cbInQue, length);
}
