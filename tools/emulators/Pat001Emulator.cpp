/*
 * Emulates a one-axis controller whose program position is the count itself, not its negation.
 * "Q:" reports an 18-character status, "A:1" moves absolutely, and "M:1" and "J:1" only set a
 * pending move or jog that "G:" starts. "D:1" stores start, travel and rate, "S:J" stores the jog
 * start, "R:1" moves to zero and "L:1" stops.
 */
#include "tools/emulators/Emulators.h"
#include "tools/emulators/Scan.h"

#include <cstdlib>

Pat001Emulator::Pat001Emulator(EmulatorOptions options) : OneAxisEmulator("pat001", std::move(options), false) {
    // Only the travel value drives the simulated axis: 5000 by default, times SpeedScale().
    axis_.SetSpeed(travel_ * SpeedScale());
}

void Pat001Emulator::Speed(int* start, int* travel, int* rate, int* jogStart) const {
    // Takes mutex_ so the four values are read together.
    std::lock_guard<std::mutex> lock(mutex_);
    *start = start_;
    *travel = travel_;
    *rate = rate_;
    *jogStart = jogStart_;
}

void Pat001Emulator::HandleCommand(const std::string& line) {
    long v = 0;
    int s = 0, f = 0, r = 0;
    char sign = 0;
    if (line == "Q:") {
        // 18 characters: the position in the first ten (blanks removed), the flags at 11, 13
        // and 15, CR LF.
        const long p = axis_.Position();
        const char limit = axis_.AtLimit() ? 'L' : 'K';
        const char busy = axis_.Moving() ? 'B' : 'R';
        // Picks one of four layouts that carry the same values. Form 0 prints the sign, then the
        // clamped magnitude in nine places, so -42 becomes "-" followed by "       42".
        switch (FormOf(4)) {
        case 0:
            Reply(Formatted("%c%9ld,K,%c,%c\r\n", p < 0 ? '-' : '+', Fit9(std::labs(p)), limit, busy));
            break;
        case 1:
            Reply(Formatted("%-+10ld,K,%c,%c\r\n", Fit9(p), limit, busy));
            break;
        case 2:
            Reply(Formatted("%10ld;K;%c;%c\r\n", Fit9(p), limit, busy));
            break;
        default:
            Reply(Formatted("%c %8ld K %c %c\r\n", p < 0 ? '-' : '+', Fit9(std::labs(p)), limit, busy));
            break;
        }
    } else if (ScanLine(line, "A:1%cP%ld", &sign, &v) && (sign == '+' || sign == '-') && v >= 0) {
        axis_.MoveTo(sign == '-' ? -v : v);
    } else if (ScanLine(line, "M:1%cP%ld", &sign, &v) && (sign == '+' || sign == '-') && v >= 0) {
        pending_ = Pending::Move;
        pendingValue_ = sign == '-' ? -v : v;
    } else if (line == "J:1+" || line == "J:1-") {
        pending_ = Pending::Jog;
        // Character 3 is the sign after "J:1".
        pendingValue_ = line[3] == '+' ? 1 : -1;
    } else if (line == "G:") {
        if (pending_ == Pending::Move)
            axis_.MoveBy(pendingValue_);
        else if (pending_ == Pending::Jog)
            axis_.Jog(static_cast<int>(pendingValue_));
        pending_ = Pending::None;
    } else if (ScanLine(line, "D:1S%dF%dR%d", &s, &f, &r)) {
        start_ = s;
        travel_ = f;
        rate_ = r;
        // Start and rate are only stored; the axis speed changes with travel alone.
        axis_.SetSpeed(travel_ * SpeedScale());
    } else if (ScanLine(line, "S:J%d", &s)) {
        jogStart_ = s;
    } else if (line == "R:1") {
        axis_.MoveTo(0);
    } else if (line == "L:1") {
        axis_.Stop();
    } else {
        Reject(line);
    }
}
