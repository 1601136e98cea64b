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
// Further cases, each with a table of its own:
//   reads   single position reads, the drive at a new position before each, with 1 % of the bytes
//           dropped both ways: the reads that succeeded and those of them with a wrong value;
//   gap     the connection held open (as during a series) and the adapter replugged with its name
//           absent for 0.2 s and 1 s, idle and with a reply owed; moves, waits and reads go on
//           throughout: the calls begun after the name came back that failed (0 wanted), and the
//           time from its return to the end of the first call that succeeded;
//   login   the SZX held open with the reply to its login lost: the later calls that fail;
//   switch  the controller changed after a fault (the STM6 chosen for an MMC-2 and its query
//           unanswered, then the MMC-2 chosen; and the other way round): whether the port opens.
// Each driver runs in a process of its own, on COM1 pointed at a link to its emulator; the drivers
// of one fault run side by side. Bounded: each driver's run stops at --limit-s (marked "cut").
//   line_fault_bench [--quick] [--clean N] [--silent-s N] [--drop-s N] [--extra-moves N]
//                    [--reads N] [--limit-s N] [--reply-forms usual|other] [fault...]
//                    (default: every fault and case)
// --reply-forms other: the emulators answer in the other forms their protocols' layouts allow.
// --quick: 4 clean moves, 5 s silent, 10 s of dropped bytes, 10 moves with extra lines, 40 reads,
// 240 s.
#include "bench/latereply/BenchDrive.h"
#include "devices/serial/ControllerSettings.h"
#include "tools/emulators/Emulators.h"

#include <atomic>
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
    int reads = 100;
    int limitS = 600;
};
// The reply forms of every emulator of the run (set once from the command line).
ReplyForms g_forms = ReplyForms::Usual;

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

// A time back in seconds, or "never" for a negative one.
std::string BackText(double seconds) {
    char text[32];
    if (seconds < 0)
        std::snprintf(text, sizeof text, "never");
    else
        std::snprintf(text, sizeof text, "%.2fs", seconds);
    return text;
}

// An emulator of the driver's protocol behind a link in a folder of its own, COM1 pointed at it.
struct BenchLine {
    explicit BenchLine(int type) {
        char name[] = "/tmp/vt-linefaults-XXXXXX";
        if (mkdtemp(name))
            folder = name;
        link = folder + "/com1";
        EmulatorOptions o;
        o.speedScale = 0.2;
        emu = MakeEmulator(kBenchProtocols[type], o);
        emu->SetReplyForms(g_forms, 1);
        emu->SetLinkPath(link);
        emu->Start();
        setenv("VANTOREL_COM1", link.c_str(), 1);
    }
    ~BenchLine() {
        emu.reset();
        ::rmdir(folder.c_str());
    }
    std::string folder;
    std::string link;
    std::unique_ptr<ControllerEmulator> emu;
};

class Run {
public:
    Run(int type, const std::string& fault, const Settings& settings)
        : type_(type), fault_(fault), settings_(settings) {}

    Result Measure() {
        BenchLine line(type_);
        emu_ = line.emu.get();
        drive_ = PrepareDrive(type_);
        start_ = Clock::now();
        Faulty();
        Clean();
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
    ControllerEmulator* emu_ = nullptr;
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

struct ReadsResult {
    int made = 0;
    int good = 0;
    int wrong = 0;
};

// Single reads with 1 % of the bytes dropped, the drive put at a new position before each.
ReadsResult MeasureReads(int type, const Settings& settings) {
    BenchLine line(type);
    BenchDrive drive = PrepareDrive(type);
    line.emu->SetDroppedBytes(0.01, 17);
    unsigned draw = 12345;
    ReadsResult r;
    const auto start = Clock::now();
    for (int i = 0; i < settings.reads && Since(start) < settings.limitS; ++i) {
        draw = draw * 1103515245u + 12345u;
        const long magnitude = 100 + static_cast<long>((draw >> 8) % 99900);
        line.emu->SetProgramPosition(i % 2 ? -magnitude : magnitude);
        int pos = 0;
        ++r.made;
        if (!drive.position(&pos))
            continue;
        ++r.good;
        if (pos != line.emu->ProgramPosition())
            ++r.wrong;
    }
    return r;
}

struct RecoveryResult {
    int calls = 0;    // calls begun after the fault ended
    int failures = 0; // of them, those that failed
    double backAfter = -1;
    bool cut = false;
};

// Moves, waits and reads after a fault that ends at `ended` (set by another thread, or before),
// until `cycles` cycles have run since then; counts the calls begun after it.
class Recovery {
public:
    Recovery(ControllerEmulator& emu, BenchDrive& drive, int limitS)
        : emu_(emu), drive_(drive), limitS_(limitS) {}

    // Seconds since the recovery began; `at` from the same clock.
    double Now() const { return Since(epoch_); }
    double SecondsOf(Clock::time_point at) const {
        return std::chrono::duration<double>(at - epoch_).count();
    }

    // The calls are told apart once the fault's end is known: it may be learnt late.
    RecoveryResult Run(const std::atomic<double>& ended, int cycles) {
        const auto start = Clock::now();
        RecoveryResult r;
        int after = 0;
        for (int i = 0; after < cycles; ++i) {
            if (Since(start) > limitS_) {
                r.cut = true;
                break;
            }
            const int target = (i % 2 ? -1 : 1) * (200 + 150 * (i % 8));
            const bool counted = ended.load() >= 0;
            bool ok = Call([&] { return drive_.move(target); });
            ok = ok && Call([&] { return drive_.wait(); });
            const auto rest = Clock::now() + std::chrono::seconds(30);
            while (emu_.AxisMoving() && Clock::now() < rest)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int pos = 0;
            ok = Call([&] { return drive_.position(&pos); }) && ok;
            if (counted)
                ++after;
            if (!ok) // no spinning while the name is gone
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double end = ended.load();
        for (const auto& c : calls_) {
            if (end < 0)
                break;
            if (c.begun >= end) {
                ++r.calls;
                r.failures += c.ok ? 0 : 1;
            }
            if (c.ok && c.ended >= end && r.backAfter < 0)
                r.backAfter = c.ended - end;
        }
        return r;
    }

private:
    struct CallRecord {
        double begun;
        double ended;
        bool ok;
    };

    bool Call(const std::function<BOOL()>& call) {
        const double begun = Now();
        const bool ok = call() != FALSE;
        calls_.push_back({begun, Now(), ok});
        return ok;
    }

    const Clock::time_point epoch_ = Clock::now();
    ControllerEmulator& emu_;
    BenchDrive& drive_;
    int limitS_;
    std::vector<CallRecord> calls_;
};

// The connection held open; `owed`: a reply is owed when the adapter is replugged with its name
// absent for `gapMs`.
RecoveryResult MeasureGap(int type, unsigned gapMs, bool owed, const Settings& settings) {
    BenchLine line(type);
    BenchDrive drive = PrepareDrive(type);
    drive.hold();
    int pos = 0;
    drive.position(&pos);
    if (owed) {
        line.emu->QueueReply(""); // the reply to the next query never comes
        drive.position(&pos);
    }
    Recovery recovery(*line.emu, drive, settings.limitS);
    std::atomic<double> back{-1};
    line.emu->Replug(gapMs);
    std::thread watch([&] {
        Clock::time_point upAt;
        if (line.emu->WaitForTerminal(static_cast<int>(gapMs) + 10000, &upAt))
            back = recovery.SecondsOf(upAt);
    });
    RecoveryResult r = recovery.Run(back, 4);
    watch.join();
    return r;
}

// The SZX held open while the reply to its login is lost: the calls after it.
RecoveryResult MeasureLogin(const Settings& settings) {
    BenchLine line(4);
    BenchDrive drive = PrepareDrive(4);
    line.emu->LoseReply(1);
    drive.hold();
    Recovery recovery(*line.emu, drive, settings.limitS);
    std::atomic<double> ended{0};
    return recovery.Run(ended, 16);
}

// The check of the panel for `wrong` on the device of `right` (its query unanswered), then for
// `right`.
ControllerCheck MeasureSwitch(int wrong, int right) {
    BenchLine line(right);
    CXyTblCtrl xy;
    ControllerCommSettings s;
    s.baud = 12;
    SpeedPresets p;
    s.controller = wrong;
    OpenControllerWithSettings(xy, s, p);
    s.controller = right;
    return OpenControllerWithSettings(xy, s, p);
}

const char* CheckName(ControllerCheck c) {
    switch (c) {
    case ControllerCheck::Opened:
        return "opened";
    case ControllerCheck::PortFailed:
        return "refused (877)";
    case ControllerCheck::WrongController:
        return "no answer (878)";
    default:
        return "none";
    }
}

void PrintRecovery(const char* label, int type, const RecoveryResult* r) {
    if (!r) {
        std::printf("%-16s %-8s (no result)\n", label, kBenchNames[type]);
        return;
    }
    std::printf("%-16s %-8s %7d/%-5d %11s%s\n", label, kBenchNames[type], r->failures, r->calls,
                BackText(r->backAfter).c_str(), r->cut ? " cut" : "");
}

void RunCases(const std::vector<std::string>& cases, const Settings& settings) {
    for (const auto& which : cases) {
        if (which == "reads") {
            std::printf("%-16s %-8s %14s %8s\n", "case", "driver", "wrong/good", "made");
            RunEveryDriver<ReadsResult>(
                [&](int type) { return MeasureReads(type, settings); },
                [&](int type, const ReadsResult* r) {
                    if (!r) {
                        std::printf("%-16s %-8s (no result)\n", "reads 1%", kBenchNames[type]);
                        return;
                    }
                    char wrong[32];
                    std::snprintf(wrong, sizeof wrong, "%d/%d", r->wrong, r->good);
                    std::printf("%-16s %-8s %14s %8d\n", "reads 1%", kBenchNames[type], wrong, r->made);
                });
        } else if (which == "gap") {
            std::printf("%-16s %-8s %13s %11s\n", "case", "driver", "fails after", "back after");
            for (unsigned gap : {200u, 1000u}) {
                for (bool owed : {false, true}) {
                    char label[32];
                    std::snprintf(label, sizeof label, "gap %.1fs %s", gap / 1000.0, owed ? "owed" : "idle");
                    RunEveryDriver<RecoveryResult>(
                        [&](int type) { return MeasureGap(type, gap, owed, settings); },
                        [&](int type, const RecoveryResult* r) { PrintRecovery(label, type, r); });
                }
            }
        } else if (which == "login") {
            std::printf("%-16s %-8s %13s %11s\n", "case", "driver", "fails after", "back after");
            const RecoveryResult r = MeasureLogin(settings);
            PrintRecovery("login lost", 4, &r);
        } else if (which == "switch") {
            std::printf("%-24s %s\n", "change of controller", "the second check");
            std::printf("%-24s %s\n", "STM6 owing -> MMC-2", CheckName(MeasureSwitch(CTRL_STM6, CTRL_MMC2)));
            std::printf("%-24s %s\n", "MMC-2 owing -> STM6", CheckName(MeasureSwitch(CTRL_MMC2, CTRL_STM6)));
        }
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    std::vector<std::string> faults;
    std::vector<std::string> cases;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--quick") {
            settings.cleanMoves = 4;
            settings.silentMs = 5000;
            settings.dropMs = 10000;
            settings.extraMoves = 10;
            settings.reads = 40;
            settings.limitS = 240;
        } else if (a == "--clean") {
            settings.cleanMoves = number();
        } else if (a == "--silent-s") {
            settings.silentMs = number() * 1000;
        } else if (a == "--drop-s") {
            settings.dropMs = number() * 1000;
        } else if (a == "--extra-moves") {
            settings.extraMoves = number();
        } else if (a == "--reads") {
            settings.reads = number();
        } else if (a == "--limit-s") {
            settings.limitS = number();
        } else if (a == "--reply-forms" && i + 1 < argc) {
            g_forms = std::strcmp(argv[++i], "other") == 0 ? ReplyForms::Other : ReplyForms::Usual;
        } else if (a == "lost" || a == "silent" || a == "drop" || a == "extra" || a == "replug") {
            faults.push_back(a);
        } else if (a == "reads" || a == "gap" || a == "login" || a == "switch") {
            cases.push_back(a);
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--quick] [--clean N] [--silent-s N] [--drop-s N] [--extra-moves N] "
                "[--reads N] [--limit-s N] [--reply-forms usual|other] "
                "[lost|silent|drop|extra|replug|reads|gap|login|switch...]\n",
                argv[0]);
            return 2;
        }
    }
    if (faults.empty() && cases.empty()) {
        faults = {"lost", "silent", "drop", "extra", "replug"};
        cases = {"reads", "gap", "login", "switch"};
    }
    if (!faults.empty()) {
        std::printf("%-7s %-8s %6s %6s %12s %11s %8s %8s %6s\n", "fault", "driver", "false", "false",
                    "clean fails", "back after", "fail s", "cpu s", "cpu %");
        std::printf("%-7s %-8s %6s %6s %12s %11s %8s %8s %6s\n", "", "", "waits", "reads", "(of calls)", "",
                    "", "", "");
    }
    for (const auto& fault : faults) {
        RunEveryDriver<Result>(
            [&](int type) { return Run(type, fault, settings).Measure(); },
            [&](int type, const Result* r) {
                if (!r) {
                    std::printf("%-7s %-8s (no result)\n", fault.c_str(), kBenchNames[type]);
                    return;
                }
                const std::string back = BackText(r->backAfter);
                char clean[32];
                std::snprintf(clean, sizeof clean, "%d/%d", r->cleanFailures, r->cleanCalls);
                std::printf(
                    "%-7s %-8s %6d %6d %12s %11s %8.2f %8.3f %5.1f%%%s\n", fault.c_str(), kBenchNames[type],
                    r->falseWaits, r->falseReads, clean, back.c_str(), r->failSeconds, r->failCpu,
                    r->failSeconds > 0 ? 100.0 * r->failCpu / r->failSeconds : 0.0, r->cut ? " cut" : "");
            });
    }
    RunCases(cases, settings);
    return 0;
}
