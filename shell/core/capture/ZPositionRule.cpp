/*
 * Converts the focus axis's pulse counts into micrometre Z values for display and for the diagram,
 * and turns a typed Z back into a pulse target. The sign from ZDisplaySign is passed to both
 * DisplayedZ and ZMoveTarget, so each undoes the other up to truncation.
 */
#include "shell/core/capture/ZPositionRule.h"

#include <cmath>
#include <limits>

namespace {
bool NegatesDiagram(int controllerType) {
    return controllerType == 3 || controllerType == 4 || controllerType == 5 || controllerType == 8;
}
} // namespace

int ZDisplaySign(bool reversedZ, int side) {
    return reversedZ || side != 0 ? -1 : 1;
}

bool ReversedZForType(int t) {
    return !(t == 1 || t == 2 || t == 6 || t == 7 || t == 9);
}

double DisplayedZ(int pulses, int origin, double umPerPulse, int sign) {
    // + 0.0: at the origin a negative sign gives zero, not -0 (which showed as "-0.000").
    return sign * RawZ(pulses, origin, umPerPulse) + 0.0;
}

double RawZ(int pulses, int origin, double umPerPulse) {
    // In 64 bits: two pulse positions far apart do not overflow their difference.
    return static_cast<double>(static_cast<long long>(pulses) - origin) * umPerPulse;
}

std::optional<int> ZMoveTarget(double displayedZ, double umPerPulse, int origin, int sign) {
    if (!(umPerPulse > 0.0) || !std::isfinite(umPerPulse) || !std::isfinite(displayedZ))
        return std::nullopt;
    // Worked example: pulses 1500, origin 1000, u 0.5 and sign -1 give a displayed Z of -250. Here
    // -1·-250/0.5 + 1000 = 1500, which returns the same pulse.
    const double t = std::trunc(sign * displayedZ / umPerPulse + origin);
    // The test is negated so that an infinite quotient is also refused before the cast. A very
    // small u can produce one.
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(t);
}

double DiagramCurrentZ(int controllerType, double rawZ) {
    return NegatesDiagram(controllerType) ? -rawZ : rawZ;
}

double DiagramPositionZ(int controllerType, bool reversedZ, int side, double position) {
    if (NegatesDiagram(controllerType))
        return position;
    return reversedZ || side != 0 ? -position : position;
}
