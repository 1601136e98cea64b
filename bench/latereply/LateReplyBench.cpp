// Every driver against an emulated controller whose replies come late: eight moves with their
// waits and reads, for replies all late by 6.5, 9 and 15 s and for 35 % of them late by 3.5 to
// 9 s (in order). Prints per driver: the false successes (a wait or read reported good that the
// emulator contradicts), the moves that fully succeeded, the time each failed call took (mean and
// longest) and the processor time of the driver's thread. Each driver runs in a process of its
// own, on COM1 pointed at its emulator; the drivers of one case run side by side.
//   late_reply_bench [case...]     (cases: 6500 9000 15000 share; default all)
#include "bench/latereply/BenchDrive.h"
#include "tools/emulators/Emulators.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    int falseWaits = 0;
    int falseReads = 0;
    int moves = 0; // move, wait and read all succeeded
    int failures = 0;
    double failSeconds = 0;
    double longestFail = 0;
    double cpuSeconds = 0;
};

// One driver through the eight moves of one case, in this process.
Result Run(int type, const std::string& which) {
    EmulatorOptions o;
    o.speedScale = 0.2;
    auto emu = MakeEmulator(kBenchProtocols[type], o);
    emu->Start();
    setenv("VANTOREL_COM1", emu->SlavePath().c_str(), 1);
    BenchDrive drive = PrepareDrive(type);
    if (which == "share")
        emu->SetLateReplies(0.35, 3500, 9000, 11);
    else
        emu->SetReplyDelay(static_cast<unsigned>(std::atoi(which.c_str())));
    Result r;
    const double cpu = ThreadCpu();
    auto timed = [&](const std::function<BOOL()>& call) {
        const auto start = Clock::now();
        BOOL ok = call();
        if (!ok) {
            double s = std::chrono::duration<double>(Clock::now() - start).count();
            ++r.failures;
            r.failSeconds += s;
            r.longestFail = s > r.longestFail ? s : r.longestFail;
        }
        return ok;
    };
    for (int i = 0; i < 8; ++i) {
        const int target = (i % 2 ? -1 : 1) * (200 + 150 * i);
        BOOL moved = timed([&] { return drive.move(target); });
        BOOL ended = timed([&] { return drive.wait(); });
        const long atEnd = emu->ProgramPosition();
        if (ended && std::labs(atEnd - target) > (type == 5 ? 1 : 0))
            ++r.falseWaits;
        const auto limit = Clock::now() + std::chrono::seconds(20);
        while (emu->AxisMoving() && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int pos = 0;
        BOOL read = timed([&] { return drive.position(&pos); });
        if (read && pos != emu->ProgramPosition())
            ++r.falseReads;
        if (moved && ended && read && atEnd == emu->ProgramPosition())
            ++r.moves;
    }
    r.cpuSeconds = ThreadCpu() - cpu;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i)
        cases.push_back(argv[i]);
    if (cases.empty())
        cases = {"6500", "9000", "15000", "share"};
    std::printf("%-8s %-8s %11s %10s %8s %9s %10s %10s %8s\n", "case", "driver", "false waits", "false reads",
                "moves/8", "failures", "mean fail", "max fail", "cpu s");
    for (const auto& which : cases) {
        const char* label = which == "share" ? "35%" : which.c_str();
        RunEveryDriver<Result>([&](int type) { return Run(type, which); },
                               [&](int type, const Result* r) {
                                   if (!r) {
                                       std::printf("%-8s %-8s (no result)\n", label, kBenchNames[type]);
                                       return;
                                   }
                                   std::printf("%-8s %-8s %11d %10d %8d %9d %9.2fs %9.2fs %8.3f\n", label,
                                               kBenchNames[type], r->falseWaits, r->falseReads, r->moves,
                                               r->failures, r->failures ? r->failSeconds / r->failures : 0.0,
                                               r->longestFail, r->cpuSeconds);
                               });
    }
    return 0;
}
