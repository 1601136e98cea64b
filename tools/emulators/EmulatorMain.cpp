// A controller emulator on a pseudo terminal, for trying the program without the hardware:
//   vt-emu-<protocol> [--link PATH] [--speed-scale X] [--um-per-pulse X] [--position-file PATH]
//                     [--mode silent|garbage|toolong|neverstop] [--reply-delay-ms N]
//                     [--late-share X --late-ms MIN-MAX] [--lost-share X] [--lose-reply N]
//                     [--extra-share X [--extra-kind ?|ok|copy|mix] [--extra-ms N]]
//                     [--drop-share X] [--silent-ms N] [--replug-gap-ms N] [--dither-at-rest N]
//                     [--seed N] [--reply-forms usual|other] [--noise-line TEXT] [--knob-pulses N]
// Prints the terminal's path (and makes PATH a symbolic link to it), then serves until SIGINT or
// SIGTERM, which always end it (within three seconds whatever the client does). Point the
// program's port at it with VANTOREL_COM<n>=<path>. SIGUSR1 replugs it (PATH is absent for the
// --replug-gap-ms time, 0 by default, then a new terminal comes up at it, whose path it prints);
// SIGUSR2 makes it silent for the --silent-ms time (20 s by default); SIGHUP turns the drive's own
// focus knob by --knob-pulses (100 by default), as a user focusing by hand between steps.
#include "tools/emulators/Emulators.h"

#include <csignal>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#ifndef VT_EMULATOR_PROTOCOL
#define VT_EMULATOR_PROTOCOL "mmc2"
#endif

namespace {
constexpr unsigned kShutdownLimitSeconds = 3;
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_replug = 0;
volatile std::sig_atomic_t g_silent = 0;
volatile std::sig_atomic_t g_knob = 0;
void OnSignal(int) {
    g_stop = 1;
}
void OnReplug(int) {
    g_replug = 1;
}
void OnSilent(int) {
    g_silent = 1;
}
void OnKnob(int) {
    g_knob = 1;
}

const char kUsage[] = "usage: %s [--link PATH] [--speed-scale X] [--um-per-pulse X] "
                      "[--position-file PATH] [--mode silent|garbage|toolong|neverstop] "
                      "[--reply-delay-ms N] [--late-share X --late-ms MIN-MAX] [--lost-share X] "
                      "[--lose-reply N] [--extra-share X [--extra-kind ?|ok|copy|mix] [--extra-ms N]] "
                      "[--drop-share X] [--silent-ms N] [--replug-gap-ms N] [--dither-at-rest N] "
                      "[--seed N] [--reply-forms usual|other] [--noise-line TEXT] [--knob-pulses N]\n";

unsigned Unsigned(const std::string& text) {
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}
} // namespace

int main(int argc, char** argv) {
    EmulatorOptions options;
    std::string link;
    FailureMode mode = FailureMode::None;
    double lostShare = 0, extraShare = 0, dropShare = 0;
    int loseReply = 0;
    ReplyForms forms = ReplyForms::Usual;
    ExtraKind extraKind = ExtraKind::Question;
    unsigned extraMs = 50, silentMs = 20000, replugGapMs = 0, ditherEvery = 0;
    std::string noiseLine;
    long knobPulses = 100;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--link") {
            link = value();
        } else if (a == "--speed-scale") {
            options.speedScale = std::atof(value().c_str());
        } else if (a == "--um-per-pulse") {
            options.umPerPulse = std::atof(value().c_str());
        } else if (a == "--position-file") {
            options.positionFile = value();
        } else if (a == "--reply-delay-ms") {
            options.replyDelayMs = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
        } else if (a == "--late-share") {
            options.lateShare = std::atof(value().c_str());
        } else if (a == "--late-ms") {
            std::string range = value();
            char* end = nullptr;
            options.lateMinMs = static_cast<unsigned>(std::strtoul(range.c_str(), &end, 10));
            options.lateMaxMs =
                *end == '-' ? static_cast<unsigned>(std::strtoul(end + 1, nullptr, 10)) : options.lateMinMs;
            if (options.lateMaxMs < options.lateMinMs)
                options.lateMaxMs = options.lateMinMs;
        } else if (a == "--lost-share") {
            lostShare = std::atof(value().c_str());
        } else if (a == "--lose-reply") {
            loseReply = static_cast<int>(Unsigned(value()));
        } else if (a == "--extra-share") {
            extraShare = std::atof(value().c_str());
        } else if (a == "--extra-kind") {
            std::string k = value();
            if (k == "?")
                extraKind = ExtraKind::Question;
            else if (k == "ok")
                extraKind = ExtraKind::Ok;
            else if (k == "copy")
                extraKind = ExtraKind::Copy;
            else if (k == "mix")
                extraKind = ExtraKind::Mix;
            else {
                std::fprintf(stderr, "unknown extra line kind %s\n", k.c_str());
                return 2;
            }
        } else if (a == "--extra-ms") {
            extraMs = Unsigned(value());
        } else if (a == "--drop-share") {
            dropShare = std::atof(value().c_str());
        } else if (a == "--silent-ms") {
            silentMs = Unsigned(value());
        } else if (a == "--replug-gap-ms") {
            replugGapMs = Unsigned(value());
        } else if (a == "--noise-line") {
            noiseLine = value() + "\r\n";
        } else if (a == "--knob-pulses") {
            knobPulses = std::strtol(value().c_str(), nullptr, 10);
        } else if (a == "--dither-at-rest") {
            ditherEvery = Unsigned(value());
        } else if (a == "--seed") {
            options.seed = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
        } else if (a == "--reply-forms") {
            std::string f = value();
            if (f == "usual" || f == "other") {
                forms = f == "other" ? ReplyForms::Other : ReplyForms::Usual;
            } else {
                std::fprintf(stderr, "unknown reply forms %s\n", f.c_str());
                return 2;
            }
        } else if (a == "--mode") {
            std::string m = value();
            if (m == "silent")
                mode = FailureMode::Silent;
            else if (m == "garbage")
                mode = FailureMode::Garbage;
            else if (m == "toolong")
                mode = FailureMode::TooLong;
            else if (m == "neverstop")
                mode = FailureMode::NeverStop;
            else {
                std::fprintf(stderr, "unknown mode %s\n", m.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, kUsage, argv[0]);
            return 2;
        }
    }
    auto emulator = MakeEmulator(VT_EMULATOR_PROTOCOL, options);
    if (!emulator || !emulator->Start()) {
        std::fprintf(stderr, "no pseudo terminal\n");
        return 1;
    }
    emulator->SetFailureMode(mode);
    // Every fault draws from the one seed, each in a sequence of its own.
    if (lostShare > 0)
        emulator->SetLostReplies(lostShare, options.seed);
    if (loseReply > 0)
        emulator->LoseReply(loseReply);
    if (extraShare > 0)
        emulator->SetExtraLines(extraShare, extraKind, options.seed, extraMs);
    if (dropShare > 0)
        emulator->SetDroppedBytes(dropShare, options.seed);
    if (ditherEvery > 0)
        emulator->SetDitherAtRest(ditherEvery);
    if (!noiseLine.empty())
        emulator->SetNoiseLine(noiseLine);
    if (forms != ReplyForms::Usual)
        emulator->SetReplyForms(forms, options.seed);
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (!emulator->SetLinkPath(link)) {
            std::perror("symlink");
            return 1;
        }
    }
    // The handlers are in place before the path is printed, so a signal sent once it is read is
    // never the default action.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnReplug;
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = OnSilent;
    sigaction(SIGUSR2, &action, nullptr);
    action.sa_handler = OnKnob;
    sigaction(SIGHUP, &action, nullptr);
    std::printf("%s\n", emulator->SlavePath().c_str());
    std::fflush(stdout);
    while (!g_stop) {
        ::usleep(20000);
        if (g_silent) {
            g_silent = 0;
            emulator->SetSilentFor(silentMs);
        }
        if (g_knob) {
            g_knob = 0;
            emulator->TurnKnob(knobPulses);
        }
        if (g_replug) {
            g_replug = 0;
            if (!emulator->Replug(replugGapMs) ||
                !emulator->WaitForTerminal(static_cast<int>(replugGapMs) + 5000)) {
                std::fprintf(stderr, "no pseudo terminal\n");
                return 1;
            }
            std::printf("%s\n", emulator->SlavePath().c_str());
            std::fflush(stdout);
        }
    }
    // The serving thread ends within one reply's time; should it not, the alarm's default action
    // ends the process all the same. The link goes with the emulator, unless another emulator has
    // taken the name since (Shutdown).
    ::alarm(kShutdownLimitSeconds);
    emulator->Shutdown();
    return 0;
}
