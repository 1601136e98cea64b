/*
 * Emulates a one-axis drive driven by five-digit numeric commands. 70032 reads the axis count,
 * 70030 and 70031 move to or by a count, and 70010 and 70011 jog forward or back. 70012 stops the
 * axis, and any other line is rejected. The speed is set once at construction and no command
 * changes it.
 */
#include "tools/emulators/Emulators.h"
#include "tools/emulators/Scan.h"

#include <iterator>

MfsEmulator::MfsEmulator(EmulatorOptions options, double countsPerSecond)
    : OneAxisEmulator("mfs", std::move(options), true) {
    // The fixed speed is the given counts per second times SpeedScale(), so the default 5000 at a
    // scale of 0.5 becomes 2500.
    axis_.SetSpeed(countsPerSecond * SpeedScale());
}

void MfsEmulator::HandleCommand(const std::string& line) {
    long v = 0;
    // The position read from the seventh character (zero-padded past ten digits too); the length
    // is free.
    static const char* const kForms[] = {"70032 %ld\r\n",  "70032 %+ld\r\n", "70032  %8ld\r\n",
                                         "70032 %ld \r\n", "70032:%ld\r\n",  "70032 %012ld\r\n"};
    // ScanLine needs the whole line to match, so "70030 12x" or a trailing blank is rejected.
    if (line == "70032")
        Reply(Formatted(kForms[FormOf(std::size(kForms))], axis_.Position()));
    else if (ScanLine(line, "70030 %ld", &v))
        axis_.MoveTo(v);
    else if (ScanLine(line, "70031 %ld", &v))
        axis_.MoveBy(v);
    else if (line == "70010")
        axis_.Jog(1);
    else if (line == "70011")
        axis_.Jog(-1);
    else if (line == "70012")
        axis_.Stop();
    else
        Reject(line);
}
