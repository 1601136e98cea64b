#include "tools/emulators/Emulators.h"
#include "tools/emulators/Scan.h"

#include <iterator>

Ct7Emulator::Ct7Emulator(EmulatorOptions options) : OneAxisEmulator("ct7", std::move(options), true) { ApplySpeed(); }

void Ct7Emulator::Parameters(int* p04a, int* p04b, int* p07a, int* p07b) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *p04a = p04_[0];
    *p04b = p04_[1];
    *p07a = p07_[0];
    *p07b = p07_[1];
}

// Travel runs at the high speed of parameter 04.
void Ct7Emulator::ApplySpeed() { axis_.SetSpeed(p04_[0] * SpeedScale()); }

void Ct7Emulator::HandleCommand(const std::string& line) {
    int a = 0, b = 0, n = 0;
    char p[3] = {0, 0, 0};
    if (line.empty())
        return; // the empty line that starts a connection
    if (line == "@MOD 1" || line == "@MOD 0") {
        remote_ = line == "@MOD 1";
    } else if (line == "@POS 1 ?") {
        // The number after the word; a CR is no part of a line.
        static const char* const kForms[] = {"@POS  1 ABS=%ld\r\n",   "@POS  1 ABS= %ld\r\n",
                                             "@POS  1 ABS=%+ld\r\n",  "@POS  1 ABS=%8ld \r\n",
                                             "@POS  1 ABS=%ld\r\r\n", "@POS  1 ABS=\r%ld\r\n",
                                             "@POS  1 ABS=%012ld\r\n"};
        Reply(Formatted(kForms[FormOf(std::size(kForms))], axis_.Position()));
    } else if (ScanLine(line, "@SYS 1 %2c ?", &p)) {
        // The first number after the word; a second value may follow it (a form of one value
        // leaves the second argument unused).
        static const char* const kForms[] = {"SYS  1 %ld\r\n", "SYS  1 %ld %ld\r\n", "SYS  1 %+ld,%ld\r\n",
                                             "SYS  1  %ld\r\r\n"};
        std::string number(p, 2);
        const char* form = kForms[FormOf(std::size(kForms))];
        if (number == "04")
            Reply(Formatted(form, static_cast<long>(p04_[0]), static_cast<long>(p04_[1])));
        else if (number == "05")
            Reply(Formatted(form, static_cast<long>(p04_[1]), static_cast<long>(p04_[0])));
        else if (number == "07")
            Reply(Formatted(form, static_cast<long>(p07_[0]), static_cast<long>(p07_[1])));
        else
            Reject(line);
    } else if (ScanLine(line, "@SYS 1 04 %d, %d", &a, &b)) {
        p04_[0] = a;
        p04_[1] = b;
        ApplySpeed();
    } else if (ScanLine(line, "@SYS 1 07 %d, %d", &a, &b)) {
        p07_[0] = a;
        p07_[1] = b;
    } else if (!remote_) {
        Reject(line); // motion only in remote mode
    } else if (ScanLine(line, "@PTP 1 8000H %d", &n)) {
        axis_.MoveTo(n);
    } else if (ScanLine(line, "@PTP 1 0 %d", &n)) {
        axis_.MoveBy(n);
    } else if (line == "@JGF 1") {
        axis_.Jog(1);
    } else if (line == "@JGR 1") {
        axis_.Jog(-1);
    } else if (line == "@DCL 1") {
        axis_.Stop();
    } else {
        Reject(line);
    }
}
