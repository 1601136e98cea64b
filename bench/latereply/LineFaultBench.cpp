// Every driver against the faults of a real line, each on an emulated controller of its own:
//   lost    one reply lost (the 6th after the driver was set up), nothing else;
//   silent  the controller silent (as if switched off) for 20 s from the start of a move;
//   drop    1 % of the bytes in each direction dropped for 30 s;
//   extra   an unasked line ("?", "OK" or a copy of the reply) after one reply in ten, for a
//           number of moves;
//   replug  the adapter replugged while the driver waits for a move (a new terminal at the same
//           name, the controller's position kept).
// The caller does what a careful caller does: it moves, waits only when the move was reported
// sent, lets the axis come to rest, and reads the position. Prints per fault and driver:
//   false waits / reads  a wait reported finished away from its target, or a read reported good
//                        with another value than the emulator's position (0 wanted)
//   clean fails          calls that failed after the line was clean, of all calls made then
//   back after           from the end of the fault to the start of the first move, wait and read
//                        that all succeed ("never" when none of the clean moves did)
//   fail s, cpu s        wall and processor time of every failed call, and the share of a
//                        processor they took
// Each driver runs in a process of its own, on COM1 pointed at a link to its emulator; the drivers
// of one fault run side by side. Bounded: each driver's run stops at --limit-s (marked "cut").
//   line_fault_bench [--quick] [--clean N] [--silent-s N] [--drop-s N] [--extra-moves N]
//                    [--limit-s N] [fault...]      (default: every fault)
// --quick: 4 clean moves, 5 s silent, 10 s of dropped bytes, 10 moves with extra lines, 240 s.
#include "bench/latereply/BenchDrive.h"
#include "tools/emulators/Emulators.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    int cleanMoves = 8;
    int silentMs = 20000;
    int dropMs = 30000;
    int extraMoves = 20;
    int limitS = 600;
};

// Plain data: it crosses a pipe from the driver's process.
struct Result {
    int falseWaits = 0;
    int falseReads = 0;
    int cleanCalls = 0;
    int cleanFailures = 0;
    double backAfter = -1; // seconds; -1: never
    int failures = 0;
    double failSeconds = 0;
    double failCpu = 0;
    bool cut = false;
};

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

class Run {
public:
    Run(int type, const std::string& fault, const Settings& settings)
        : type_(type), fault_(fault), settings_(settings) {}

    Result Measure() {
        char folder[] = "/tmp/vt-linefaults-XXXXXX";
        if (!mkdtemp(folder))
            return result_;
        const std::string link = std::string(folder) + "/com1";
        EmulatorOptions o;
        o.speedScale = 0.2;
        emu_ = MakeEmulator(kBenchProtocols[type_], o);
        emu_->SetLinkPath(link);
        emu_->Start();
        setenv("VANTOREL_COM1", link.c_str(), 1);
        drive_ = PrepareDrive(type_);
        start_ = Clock::now();
        Faulty();
        Clean();
        emu_.reset();
        ::rmdir(folder);
        return result_;
    }

private:
    // The moves while the fault is on; ends with the time the line became clean.
    void Faulty() {
        if (fault_ == "lost") {
            emu_->LoseReply(6);
            for (int i = 0; i < 12 && emu_->LostReplies() == 0 && Cycle(); ++i) {
            }
            clean_ = lostAt_;
        } else if (fault_ == "silent") {
            Cycle();
            const auto end = Clock::now() + std::chrono::milliseconds(settings_.silentMs);
            silenceAtMove_ = true;
            while (Clock::now() < end && Cycle()) {
            }
            clean_ = end;
        } else if (fault_ == "drop") {
            Cycle();
            emu_->SetDroppedBytes(0.01, 17);
            const auto end = Clock::now() + std::chrono::milliseconds(settings_.dropMs);
            while (Clock::now() < end && Cycle()) {
            }
            emu_->SetDroppedBytes(0, 0);
            clean_ = Clock::now();
        } else if (fault_ == "extra") {
            Cycle();
            emu_->SetExtraLines(0.1, ExtraKind::Mix, 23);
            for (int i = 0; i < settings_.extraMoves && Cycle(); ++i) {
            }
            emu_->SetExtraLines(0, ExtraKind::Mix, 0);
            clean_ = Clock::now();
        } else { // replug
            Cycle();
            replugAtMove_ = true;
            Cycle();
            clean_ = replugged_;
        }
        if (clean_ == Clock::time_point{})
            clean_ = Clock::now();
    }

    void Clean() {
        inClean_ = true;
        for (int i = 0; i < settings_.cleanMoves; ++i) {
            const auto started = Clock::now();
            if (!Cycle())
                break;
            if (lastCycleGood_ && result_.backAfter < 0)
                result_.backAfter = std::chrono::duration<double>(started - clean_).count();
        }
    }

    // One move with its wait and read; false when the run's limit has passed.
    bool Cycle() {
        if (Since(start_) > settings_.limitS) {
            result_.cut = true;
            return false;
        }
        const int target = (moves_ % 2 ? -1 : 1) * (200 + 150 * (moves_ % 8));
        ++moves_;
        if (silenceAtMove_) {
            silenceAtMove_ = false;
            emu_->SetSilentFor(static_cast<unsigned>(settings_.silentMs));
        }
        const BOOL moved = Timed([&] { return drive_.move(target); });
        std::thread replug;
        if (replugAtMove_) {
            // Pulled while the driver waits for the move, with its port open and a query likely
            // on its way.
            replugAtMove_ = false;
            replug = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                emu_->Replug();
                replugged_ = Clock::now();
            });
        }
        const BOOL ended = moved ? Timed([&] { return drive_.wait(); }) : FALSE;
        if (replug.joinable())
            replug.join();
        const long atEnd = emu_->ProgramPosition();
        const bool atTarget = std::labs(atEnd - target) <= (type_ == 5 ? 1 : 0);
        if (ended && !atTarget)
            ++result_.falseWaits;
        const auto rest = Clock::now() + std::chrono::seconds(30);
        while (emu_->AxisMoving() && Clock::now() < rest)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int position = 0;
        const BOOL read = Timed([&] { return drive_.position(&position); });
        const bool readRight = position == emu_->ProgramPosition();
        if (read && !readRight)
            ++result_.falseReads;
        lastCycleGood_ = moved && ended && read && atTarget && readRight;
        return true;
    }

    BOOL Timed(const std::function<BOOL()>& call) {
        const auto started = Clock::now();
        const double cpu = ThreadCpu();
        const BOOL ok = call();
        if (lostAt_ == Clock::time_point{} && emu_->LostReplies() > 0)
            lostAt_ = Clock::now();
        if (inClean_)
            ++result_.cleanCalls;
        if (!ok) {
            ++result_.failures;
            result_.failSeconds += Since(started);
            result_.failCpu += ThreadCpu() - cpu;
            if (inClean_)
                ++result_.cleanFailures;
        }
        return ok;
    }

    int type_;
    std::string fault_;
    Settings settings_;
    std::unique_ptr<ControllerEmulator> emu_;
    BenchDrive drive_;
    Result result_;
    Clock::time_point start_;
    Clock::time_point clean_{};
    Clock::time_point lostAt_{};
    bool inClean_ = false;
    bool lastCycleGood_ = false;
    bool silenceAtMove_ = false;
    bool replugAtMove_ = false;
    Clock::time_point replugged_{};
    int moves_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::vector<std::string> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--quick") {
            settings.cleanMoves = 4;
            settings.silentMs = 5000;
            settings.dropMs = 10000;
            settings.extraMoves = 10;
            settings.limitS = 240;
        } else if (a == "--clean") {
            settings.cleanMoves = number();
        } else if (a == "--silent-s") {
            settings.silentMs = number() * 1000;
        } else if (a == "--drop-s") {
            settings.dropMs = number() * 1000;
        } else if (a == "--extra-moves") {
            settings.extraMoves = number();
        } else if (a == "--limit-s") {
            settings.limitS = number();
        } else if (a == "lost" || a == "silent" || a == "drop" || a == "extra" || a == "replug") {
            faults.push_back(a);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--clean N] [--silent-s N] [--drop-s N] [--extra-moves N] "
                         "[--limit-s N] [lost|silent|drop|extra|replug...]\n",
                         argv[0]);
            return 2;
        }
    }
    if (faults.empty())
        faults = {"lost", "silent", "drop", "extra", "replug"};
    std::printf("%-7s %-8s %6s %6s %12s %11s %8s %8s %6s\n", "fault", "driver", "false", "false",
                "clean fails", "back after", "fail s", "cpu s", "cpu %");
    std::printf("%-7s %-8s %6s %6s %12s %11s %8s %8s %6s\n", "", "", "waits", "reads", "(of calls)", "", "",
                "", "");
    for (const auto& fault : faults) {
        RunEveryDriver<Result>(
            [&](int type) { return Run(type, fault, settings).Measure(); },
            [&](int type, const Result* r) {
                if (!r) {
                    std::printf("%-7s %-8s (no result)\n", fault.c_str(), kBenchNames[type]);
                    return;
                }
                char back[32];
                if (r->backAfter < 0)
                    std::snprintf(back, sizeof back, "never");
                else
                    std::snprintf(back, sizeof back, "%.2fs", r->backAfter);
                char clean[32];
                std::snprintf(clean, sizeof clean, "%d/%d", r->cleanFailures, r->cleanCalls);
                std::printf("%-7s %-8s %6d %6d %12s %11s %8.2f %8.3f %5.1f%%%s\n", fault.c_str(),
                            kBenchNames[type], r->falseWaits, r->falseReads, clean, back, r->failSeconds,
                            r->failCpu, r->failSeconds > 0 ? 100.0 * r->failCpu / r->failSeconds : 0.0,
                            r->cut ? " cut" : "");
            });
    }
    return 0;
}
