/*
 * Emulates a one-axis drive that needs a login: until "1LOG IN" every other command is rejected.
 * Once logged in, FCPOS answers with the axis count in one of several layouts, FCSTOP stops the
 * axis, and an FCH or FCL move sets high or low speed and moves without any answer.
 */
#include "tools/emulators/Emulators.h"
#include "tools/emulators/Scan.h"

#include <iterator>

namespace {
constexpr double kHighSpeed = 20000.0;
constexpr double kLowSpeed = 2000.0;
} // namespace

SzxEmulator::SzxEmulator(EmulatorOptions options) : OneAxisEmulator("szx", std::move(options), false) {
    // The axis starts at the low speed.
    axis_.SetSpeed(kLowSpeed * SpeedScale());
}

bool SzxEmulator::LoggedIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loggedIn_;
}

void SzxEmulator::HandleCommand(const std::string& line) {
    char variant[5] = {0};
    char direction = 0;
    long distance = 0;
    if (line == "1LOG IN" || line == "1LOG OUT") {
        // LOG IN and LOG OUT both get the same "1LOG +" answer.
        loggedIn_ = line == "1LOG IN";
        Reply("1LOG +\r\n");
    } else if (!loggedIn_) {
        Reject(line);
        // Position and stop still get a '!' answer after the rejection. Cutting at '?' turns
        // "1FCPOS?" into "1FCPOS !"; "1FCSTOP" has no '?', so it is kept whole.
        if (line == "1FCPOS?" || line == "1FCSTOP")
            Reply(line.substr(0, line.find('?')) + " !\r\n");
    } else if (line == "1FCPOS?") {
        // The number after the first blank; a CR is no part of a line.
        static const char* const kForms[] = {"1FCPOS %ld\r\n",   "1FCPOS  %ld\r\n",  "1FCPOS %ld \r\n",
                                             "1FCPOS %+ld\r\n",  "1FCPOS %ld\r\r\n", "1FCPOS \r%ld\r\n",
                                             "1FCPOS %012ld\r\n"};
        Reply(Formatted(kForms[FormOf(std::size(kForms))], axis_.Position()));
    } else if (line == "1FCSTOP") {
        axis_.Stop();
        Reply("1FCSTOP +\r\n");
    } else if (ScanLine(line, "%4c %c,%ld", &variant, &direction, &distance) &&
               (std::string(variant) == "1FCH" || std::string(variant) == "1FCL") &&
               (direction == 'F' || direction == 'N') && distance >= 0) {
        lastVariant_ = variant;
        // FCH selects kHighSpeed and FCL selects kLowSpeed, both scaled by SpeedScale.
        axis_.SetSpeed((lastVariant_ == "1FCH" ? kHighSpeed : kLowSpeed) * SpeedScale());
        // 'F' moves toward negative counts and 'N' toward positive, so "1FCL F,100" moves by -100
        // at the low speed.
        axis_.MoveBy(direction == 'F' ? -distance : distance);
    } else {
        Reject(line);
    }
}
