// recorded_z_bench: how often a Z that the capture windows keep is wrong, through the stage motion
// (StageMotion) on every driver, against a line that drops 1 % of its bytes both ways, a controller
// that sends every reply N s late (lateN: late12, late15, late20, late25, ...) or one reply in five
// (someN), a controller that stops for 3 to 5 s during each move and then goes on (pause), and
// one that sends a line without a reply word before every reply (noise: the worded protocols'
// layouts skip it, so it matters to the CT-7, STM6 and SZX; the other drivers are not measured). A
// kept Z (RecordZ: a start or an end of the range, a listed position; the manual height, the Z
// calibration's points and a zero are taken the same way) needs two reads that agree; --single
// measures the single read (ReadZ) instead, under the same faults. Each cycle moves the drive
// through the service (the move may fail under the fault), lets the emulated axis come to rest and
// reads once (--at-once: reads at once after the move, as a user who meets 878 and keeps the
// position); a read that succeeds with another count than the emulator's is wrong. --targets A,B
// sends the drive to Z A and Z B in turn (a wait's late polls then come from the same place two
// moves before). stop and off measure the way back instead: a controller stopped for 3.5 s during
// a kept read, or silent for 20 s with its replies lost, then kept reads at +10, +20, +30 and
// +45 s with no move ('+' right, '-' refused, 'x' wrong).
//   recorded_z_bench [--single] [--at-once] [--cycles N] [--late-cycles N] [--targets A,B]
//                    [drop|lateN|someN|pause|noise|stop|off...]
//   (default: 80 cycles with dropped bytes, 6 with late replies or pauses, drop late12 late15)
// Each driver runs in a process of its own against an emulator of its own, side by side.
#include "bench/latereply/BenchDrive.h"
#include "devices/serial/XyTblCtrl.h"
#include "shell/core/capture/StageMotion.h"
#include "tools/emulators/Emulators.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Plain data: it crosses a pipe from the driver's process.
struct Result {
    int good = 0;    // reads that succeeded
    int wrong = 0;   // of them, with another count than the drive's
    int refused = 0; // reads that failed (878: unanswered, or two reads that disagreed)
    double seconds = 0;
    bool measured = false;
    char after[4] = {' ', ' ', ' ', ' '}; // stop, off: each kept read after the fault, + - or x
};

// The kept reads after a controller stopped 3.5 s during one (stop) or went silent for 20 s, its
// replies lost (off): at these seconds after it answers again, with no move in between.
constexpr int kRecoverAt[4] = {10, 20, 30, 45};

// Z A and Z B in turn, or none for the default course.
struct Targets {
    bool given = false;
    double a = 0, b = 0;
};

// The way back after the controller stopped 3.5 s (stop) or went silent for 20 s (off) during a
// kept read: the kept reads at kRecoverAt seconds after it answers again, with no move.
void MeasureWayBack(int type, const std::string& fault, ControllerEmulator& emu, StageMotion& motion,
                    Result& result) {
    (void)motion.MoveToZ(type == CTRL_STM6 ? 2.5 : 50.0, StageMotion::Report::Caller);
    const unsigned ms = fault == "stop" ? 3500 : 20000;
    if (fault == "stop")
        emu.Pause(ms);
    else
        emu.SetSilentFor(ms);
    const auto back = Clock::now() + std::chrono::milliseconds(ms);
    (void)motion.RecordZ(StageMotion::Report::Caller);
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_until(back + std::chrono::seconds(kRecoverAt[i]));
        const std::optional<StageReading> r = motion.RecordZ(StageMotion::Report::Caller);
        result.after[i] = !r ? '-' : (r->pulses == emu.ProgramPosition() ? '+' : 'x');
    }
}

// Cycles of a move and a read under the fault.
void MeasureCycles(int type, const std::string& fault, int cycles, bool single, bool atOnce, Targets targets,
                   ControllerEmulator& emu, StageMotion& motion, Result& result) {
    std::mt19937 pauses(static_cast<unsigned>(type) * 7919u + 1u);
    const unsigned lateMs = static_cast<unsigned>(std::atoi(fault.c_str() + 4)) * 1000u; // lateN, someN
    if (fault == "noise")
        emu.SetNoiseLine("E 1 02\r\n");
    else if (fault == "drop")
        emu.SetDroppedBytes(0.01, 17);
    else if (fault.rfind("some", 0) == 0)
        emu.SetLateReplies(0.2, lateMs, lateMs, 23);
    else if (fault != "pause" && fault != "noise")
        emu.SetReplyDelay(lateMs);
    const auto start = Clock::now();
    for (int i = 0; i < cycles; ++i) {
        const double z =
            targets.given ? (i % 2 ? targets.b : targets.a) : (i % 2 ? -1 : 1) * (20.0 + 15.0 * (i % 8));
        std::thread pause;
        if (fault == "pause") {
            // The controller stops a while after the move went out.
            const unsigned ms = std::uniform_int_distribution<unsigned>(3000, 5000)(pauses);
            const unsigned after = std::uniform_int_distribution<unsigned>(0, 1500)(pauses);
            pause = std::thread([&emu, ms, after] {
                std::this_thread::sleep_for(std::chrono::milliseconds(after));
                emu.Pause(ms);
            });
        }
        (void)motion.MoveToZ(type == CTRL_STM6 ? z * 0.05 : z, StageMotion::Report::Caller);
        const auto rest = Clock::now() + std::chrono::seconds(30);
        while (!atOnce && emu.AxisMoving() && Clock::now() < rest)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::optional<StageReading> r =
            single ? motion.ReadZ(StageMotion::Report::Caller) : motion.RecordZ(StageMotion::Report::Caller);
        result.good += r ? 1 : 0;
        result.wrong += r && r->pulses != emu.ProgramPosition() ? 1 : 0;
        result.refused += r ? 0 : 1;
        if (pause.joinable())
            pause.join();
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

Result Measure(int type, const std::string& fault, int cycles, bool single, bool atOnce, Targets targets) {
    Result result;
    if (type > CTRL_MII) // the PAT-001 has no controller type of the capture windows
        return result;
    if (fault == "noise" && type != CTRL_CT7 && type != CTRL_STM6 && type != CTRL_SZX)
        return result; // a layout that fixes the whole line takes no line beside its replies
    char folder[] = "/tmp/vt-recordedz-XXXXXX";
    if (!mkdtemp(folder))
        return result;
    const std::string link = std::string(folder) + "/com1";
    EmulatorOptions o;
    o.positionFile = std::string(folder) + "/position"; // not the caller's
    std::unique_ptr<ControllerEmulator> emu = MakeEmulator(kBenchProtocols[type], o);
    emu->SetLinkPath(link);
    emu->Start();
    setenv("VANTOREL_COM1", link.c_str(), 1);
    CXyTblCtrl xy;
    xy.SetType(type);
    xy.Open(0, 12, 1, 0, 0, 0);
    xy.Close();
    if (type == CTRL_STM6)
        xy.SetSpeed(2, 0, 5, 100);
    else if (type == CTRL_SZX)
        xy.SetSZXSpeedMode(1);
    else if (type != CTRL_MFS)
        xy.SetSpeed(2, 1000, 5000, 100);
    StageMotion motion(
        xy,
        [] {
            return StageMotion::Frame{1, 0, 1.0};
        },
        [](int) {});
    (void)motion.ReadZ(StageMotion::Report::Caller); // the STM6 learns its step on a clean line
    if (fault == "stop" || fault == "off")
        MeasureWayBack(type, fault, *emu, motion, result);
    else
        MeasureCycles(type, fault, cycles, single, atOnce, targets, *emu, motion, result);
    result.measured = true;
    emu.reset();
    std::remove(o.positionFile.c_str());
    ::rmdir(folder);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    int cycles = 80;
    int lateCycles = 6;
    bool single = false;
    bool atOnce = false;
    Targets targets;
    std::vector<std::string> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--single") {
            single = true;
        } else if (a == "--at-once") {
            atOnce = true;
        } else if (a == "--cycles" && i + 1 < argc) {
            cycles = std::atoi(argv[++i]);
        } else if (a == "--late-cycles" && i + 1 < argc) {
            lateCycles = std::atoi(argv[++i]);
        } else if (a == "--targets" && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%lf,%lf", &targets.a, &targets.b) == 2) {
            targets.given = true;
            ++i;
        } else if (a == "drop" || a == "pause" || a == "noise" || a == "stop" || a == "off" ||
                   ((a.rfind("late", 0) == 0 || a.rfind("some", 0) == 0) && std::atoi(a.c_str() + 4) > 0)) {
            faults.push_back(a);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--single] [--at-once] [--cycles N] [--late-cycles N] [--targets A,B] "
                         "[drop|lateN|someN|pause|noise|stop|off...]\n",
                         argv[0]);
            return 2;
        }
    }
    if (faults.empty())
        faults = {"drop", "late12", "late15"};
    std::printf("%s reads\n%-7s %-8s %6s %6s %8s %8s\n", single ? "single" : "kept (two agreeing)", "fault",
                "driver", "wrong", "good", "refused", "time s");
    for (const std::string& fault : faults) {
        const int n = fault == "drop" ? cycles : lateCycles;
        RunEveryDriver<Result>(
            [&](int type) { return Measure(type, fault, n, single, atOnce, targets); },
            [&](int type, const Result* r) {
                if (r && r->measured && (fault == "stop" || fault == "off"))
                    std::printf("%-7s %-8s kept read at +10 +20 +30 +45 s: %c %c %c %c\n", fault.c_str(),
                                kBenchNames[type], r->after[0], r->after[1], r->after[2], r->after[3]);
                else if (r && r->measured)
                    std::printf("%-7s %-8s %6d %6d %8d %8.0f\n", fault.c_str(), kBenchNames[type], r->wrong,
                                r->good, r->refused, r->seconds);
            });
    }
    return 0;
}
