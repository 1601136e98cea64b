/*
 * Defines the per-type tables and helpers the header declares: the emulator protocol and display
 * name of each controller type, the calling thread's processor clock, and one move/wait/read/hold
 * handle per type. Each handle's lambdas capture the controller through a shared pointer, so it
 * lives as long as any copy of the handle.
 */
#include "bench/latereply/BenchDrive.h"

#include "devices/serial/Pat001.h"
#include "devices/serial/XyTblCtrl.h"

#include <time.h>

#include <memory>

const char* const kBenchProtocols[kBenchDrivers + 1] = {"",   "mmc2", "msc2", "mfs", "szx",   "stm6",
                                                        "qt", "qt",   "ct7",  "mii", "pat001"};
const char* const kBenchNames[kBenchDrivers + 1] = {"",       "MMC-2",  "MS-C2", "MFS", "SZX",    "STM6",
                                                    "QT-CD1", "QT-CM2", "CT-7",  "MII", "PAT-001"};

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

BenchDrive PrepareDrive(int type) {
    // Type 10, the PAT-001, has a class of its own instead of the facade; its SetSpeed takes no
    // axis argument.
    if (type == 10) {
        auto ctrl = std::make_shared<CPAT_001>();
        ctrl->Open(0, 12, 1, 0, 0, 0);
        ctrl->Close();
        ctrl->SetSpeed(500, 5000, 100);
        return {[ctrl](int* p) { return ctrl->GetPosition(p); }, [ctrl](int t) { return ctrl->MoveAbs(t); },
                [ctrl] { return ctrl->WaitStop(); }, [ctrl] { return ctrl->Open(0, 12, 1, 0, 0, 0); }};
    }
    auto xy = std::make_shared<CXyTblCtrl>();
    xy->SetType(type);
    xy->Open(0, 12, 1, 0, 0, 0);
    xy->Close();
    // Types 5 (STM6) and 4 (SZX) get their own speed setup; type 3 (MFS) gets no speed call.
    if (type == 5)
        xy->SetSpeed(2, 0, 5, 100);
    else if (type == 4)
        xy->SetSZXSpeedMode(1);
    else if (type != 3)
        xy->SetSpeed(2, 1000, 5000, 100);
    return {[xy](int* p) {
                // The facade reads two positions; only the second, handed to the caller, is kept.
                int unused = 0;
                return xy->GetPosition(&unused, p);
            },
            [xy](int t) { return xy->MoveAbs(2, 0, t); }, [xy] { return xy->WaitStop(); },
            [xy] { return xy->Open(0, 12, 1, 0, 0, 0); }};
}
