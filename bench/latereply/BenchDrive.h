// What the serial benches share: the drivers by controller type (1..9 through the facade, 10 the
// PAT-001), the emulator protocol of each, one move/wait/read handle per driver, the processor
// time of the calling thread, and a run of every driver in a process of its own.
#pragma once

#include "platform/WinTypes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

constexpr int kBenchDrivers = 10;
// Emulator protocol and display name per type (index 0 unused).
extern const char* const kBenchProtocols[kBenchDrivers + 1];
extern const char* const kBenchNames[kBenchDrivers + 1];

struct BenchDrive {
    std::function<BOOL(int*)> position;
    std::function<BOOL(int)> move;
    std::function<BOOL()> wait;
    // Opens the driver again and keeps the connection open, as a series does (the drivers that
    // hold theirs then hold it until a close).
    std::function<BOOL()> hold;
};

// Opens the driver of `type` on COM1 (and closes it again, so that every call makes its own
// connection) with the speeds the benches use.
BenchDrive PrepareDrive(int type);

// Processor seconds of the calling thread.
double ThreadCpu();

// Runs `run` for every driver type, each in a forked process of its own and all side by side,
// and hands each result (or null when the process gave none) to `report` in type order.
template <class R>
void RunEveryDriver(const std::function<R(int)>& run, const std::function<void(int, const R*)>& report) {
    struct Child {
        int type;
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    for (int type = 1; type <= kBenchDrivers; ++type) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            R r = run(type);
            if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r))
                _exit(1);
            _exit(0);
        }
        close(fds[1]);
        children.push_back({type, pid, fds[0]});
    }
    for (const auto& c : children) {
        R r{};
        bool got = read(c.fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        close(c.fd);
        waitpid(c.pid, nullptr, 0);
        report(c.type, got ? &r : nullptr);
        std::fflush(stdout);
    }
}
