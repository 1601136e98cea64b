/*
 * Turns the Z-calibration texts into numbers, derives micrometres per pulse from them, formats the
 * result and reads and writes the [ZCALIBRATION] settings through the ini helpers. Each parser
 * first cuts its text to a fixed length, so a long entry reads as its leading characters.
 */
#include "devices/serial/ZCalibration.h"

#include "platform/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* kSection = "ZCALIBRATION";
constexpr size_t kDistanceChars = 50;
constexpr size_t kPointChars = 20;
} // namespace

// Whitespace and one sign are handled here because from_chars takes neither a leading blank nor
// '+'. "  -12.5e1x" reads -125; "--2" or "+-2" reads 0; "1e999" overflows to a non-finite value or
// an error and reads 0.
double ParseZDistance(std::string_view text) {
    text = text.substr(0, kDistanceChars);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return 0.0; // one sign only, as atof reads it
    double value = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // general format accepts fixed and exponent forms without the locale's decimal point; end ==
    // first means no digits were found.
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end == first || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

int ParseZPoint(std::string_view text) {
    return ParseLeadingInt(text.substr(0, kPointChars));
}

// Example: distance 100 with points 250 and -150 gives a span of 400 and 0.25 um per pulse.
double ZCalibrationResult(int mode, double distance, int point1, int point2) {
    if (mode != kZCalibTwoPoint)
        return distance;
    if (point1 == point2)
        return 0.0;
    const std::int64_t span =
        std::llabs(static_cast<std::int64_t>(point1) - static_cast<std::int64_t>(point2));
    return distance / static_cast<double>(span);
}

std::string FormatPulseLabel(double umPerPulse) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f%s", umPerPulse, "  um/pulse");
    return text;
}

bool WriteZCalibrationSettings(const ZCalibrationValues& v) {
    // Each write comes before && ok, so every key is still written after an earlier write failed.
    bool ok = WriteIniInt(kSection, "MODE", v.mode) != 0;
    ok = WriteIniDouble(kSection, "MOVEMENT", v.distance) != 0 && ok;
    ok = WriteIniInt(kSection, "POINT1", v.point1) != 0 && ok;
    ok = WriteIniInt(kSection, "POINT2", v.point2) != 0 && ok;
    ok = WriteIniDouble(kSection, "1PULSE", v.umPerPulse) != 0 && ok;
    return ok;
}

ZCalibrationValues ReadZCalibrationSettings() {
    ZCalibrationValues v;
    v.mode = ReadIniInt(kSection, "MODE", 0);
    v.distance = ReadIniDouble(kSection, "MOVEMENT", 1.0);
    v.umPerPulse = ReadIniDouble(kSection, "1PULSE", 1.0);
    v.point1 = ReadIniInt(kSection, "POINT1", 0);
    // The defaults POINT1 0 and POINT2 1 give a span of 1, so a missing two-point entry divides by
    // a nonzero span.
    v.point2 = ReadIniInt(kSection, "POINT2", 1);
    return v;
}

void WriteZOriginSetting(int origin) {
    WriteIniInt(kSection, "ORIGIN", origin);
}
