/*
 * Emulates a one-axis drive that takes text command lines and answers each with a line starting "0
 * ". HandleCommand reads one line at a time, answers through Reply and drives the shared axis_.
 * The getters read remote_, resets_, high_ and rate_ under mutex_, and the setters write status_
 * and outputMode_ under it. ZMOVR, ZMOVF and ZSTOP act only after "1 REMOTE= 4" has turned remote
 * mode on. READ turns the axis count into a Z reading with StepUm and a divisor chosen by status
 * bit 0x01.
 */
#include "tools/emulators/Emulators.h"
#include "tools/emulators/Scan.h"

#include <iterator>

namespace {
// Travel speed of the drive per unit of its high-speed setting.
constexpr double kCountsPerSpeedUnit = 1000.0;
} // namespace

Stm6Emulator::Stm6Emulator(EmulatorOptions options) : OneAxisEmulator("stm6", std::move(options), true) {
    // The starting speed is high_ speed units times kCountsPerSpeedUnit, scaled by SpeedScale.
    axis_.SetSpeed(high_ * kCountsPerSpeedUnit * SpeedScale());
}

void Stm6Emulator::SetStatusBits(int bits) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = bits;
}

void Stm6Emulator::SetOutputMode(int mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    outputMode_ = mode;
}

bool Stm6Emulator::Remote() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return remote_;
}

int Stm6Emulator::ResetCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resets_;
}

void Stm6Emulator::Speed(int* high, int* rate) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *high = high_;
    *rate = rate_;
}

void Stm6Emulator::HandleCommand(const std::string& line) {
    int a = 0, b = 0, c = 0;
    char text[128];
    // Motion and stop need remote mode; outside it the drive answers with '!'.
    auto motion = [&](const char* word, bool ok) {
        // Answers the word with '+' only when the command is valid and remote mode is on, else
        // with '!'; the return value says whether the motion should run.
        std::snprintf(text, sizeof text, "0 %s%c\r\n", word, ok && remote_ ? '+' : '!');
        Reply(text);
        return ok && remote_;
    };
    // A decimal number after the word; the readings as "%f" reads them (Z keeps nine decimals or
    // more); a CR is no part of a line.
    static const char* const kWord[] = {"0 %s:%d\r\n", "0 %s: %d\r\n", "0 %s:%+d\r\n", "0 %s:%d \r\r\n",
                                        "0 %s:%012d\r\n"};
    static const char* const kThree[] = {"0 READ:%.9f,%.9f,%.9f\r\n", "0 READ:%.1f,%.4f,%.10f\r\n",
                                         "0 READ:%+.9f, %+.9f, %+.9f\r\n", "0 READ:%g,%g,%.12g\r\n",
                                         "0 READ: %.2f,%.3f,%.9f\r\r\n"};
    static const char* const kOne[] = {"0 READ:%.9f\r\n", "0 READ:%+.9f\r\n", "0 READ: %.9f\r\n",
                                       "0 READ:%.12g\r\n", "0 READ:%.10f\r\r\n"};
    // FormOf picks one of the entries of kWord for each answer.
    auto word = [&](const char* name, int value) { Reply(Formatted(kWord[FormOf(std::size(kWord))], name, value)); };
    if (line == "1 GETSTS?") {
        word("GETSTS", status_);
    } else if (line == "1 ZSTS?") {
        // Reports 0x20 while the axis moves and 0 at rest.
        word("ZSTS", axis_.Moving() ? 0x20 : 0);
    } else if (line == "1 DOUT?") {
        word("DOUT", outputMode_);
    } else if (line == "1 READ?") {
        // Status bit 0x01 switches the divisor from 1000 to 25400: 5000 counts at a StepUm of 0.5
        // give 2500, read as 2.5, or about 0.0984 with the bit set.
        double factor = (status_ & 0x01) ? 25400.0 : 1000.0;
        double z = static_cast<double>(axis_.Position()) * StepUm() / factor;
        // Output mode 0 sends three values, the first two zero and Z last; any other mode sends Z
        // alone.
        if (outputMode_ == 0)
            Reply(Formatted(kThree[FormOf(std::size(kThree))], 0.0, 0.0, z));
        else
            Reply(Formatted(kOne[FormOf(std::size(kOne))], z));
    } else if (ScanLine(line, "1 RESET= %d", &a)) {
        // Only mode 2 counts as a reset and is answered '+'; any other value gets '!'.
        if (a == 2)
            ++resets_;
        std::snprintf(text, sizeof text, "0 RESET%c\r\n", a == 2 ? '+' : '!');
        Reply(text);
    } else if (ScanLine(line, "1 ZMOVR= %d,%d,%d", &a, &b, &c) && (a == 0 || a == 1) && c >= 0) {
        if (motion("ZMOVR", true))
            axis_.MoveBy(a == 1 ? c : -c);
    } else if (line == "1 ZMOVF= 1,0" || line == "1 ZMOVF= 0,0") {
        if (motion("ZMOVF", true))
            axis_.Jog(line[9] == '1' ? 1 : -1);
    } else if (line == "1 ZSTOP= ") {
        if (motion("ZSTOP", true))
            axis_.Stop();
    } else if (ScanLine(line, "1 ZSPD= %d,%d,%d", &a, &b, &c)) {
        high_ = b;
        rate_ = c;
        // A high speed of zero or less still moves at one unit, while high_ keeps the value as
        // sent for Speed: "1 ZSPD= 0,5,10" gives 5000 counts times SpeedScale.
        axis_.SetSpeed((high_ > 0 ? high_ : 1) * kCountsPerSpeedUnit * SpeedScale());
        Reply("0 ZSPD+\r\n");
    } else if (line == "1 REMOTE= 4" || line == "1 REMOTE= 0") {
        // A final '4' turns remote mode on and '0' turns it off; both get the acknowledgement and
        // then the new mode.
        remote_ = line.back() == '4';
        Reply("0 REMOTE+\r\n");
        Reply(remote_ ? "0 REMOTE=4\r\n" : "0 REMOTE=0\r\n");
    } else if (line == "1 REMOTE+") {
        // acknowledgement of the mode change: no answer
    } else {
        Reject(line);
    }
}
