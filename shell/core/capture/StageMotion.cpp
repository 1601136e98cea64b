#include "shell/core/capture/StageMotion.h"

#include "devices/serial/XyTblCtrl.h"
#include "ids/VantorelIds.h"
#include "platform/MessageSink.h"
#include "shell/core/capture/ZPositionRule.h"

#include <cmath>
#include <cstdlib>

namespace {
// The reads a kept position may take: two in a row that agree, the later kept; after a reading
// that moved more than the drive's resolution (a drive that crept after its rest) the drive is
// read again, a few times within the command.
constexpr int kKeptReadsMax = 5;

bool KnownStep(const std::optional<double>& u) {
    return u && *u > 0.0 && std::isfinite(*u);
}

// The drives that move only while a connection is held across the motions of an action.
bool HeldAcrossMotions(int type) {
    return type == CTRL_SZX || type == CTRL_STM6 || type == CTRL_MII;
}
} // namespace

StageMotion::Hold::Hold(StageMotion& motion) : m_motion(motion) {
    if (!HeldAcrossMotions(m_motion.ControllerType()))
        return;
    const CommArgs c = m_motion.m_xy.GetCommArgs();
    m_motion.m_xy.Open(c.port, c.baud, c.data, c.parity, c.stop, c.flow);
    m_connected = true;
}

StageMotion::Hold::~Hold() {
    if (m_connected)
        m_motion.m_xy.Close();
}

StageMotion::StageMotion(CXyTblCtrl& xy, std::function<Frame()> frame, std::function<void(int)> setOrigin)
    : m_xy(xy), m_frame(std::move(frame)), m_setOrigin(std::move(setOrigin)) {}

int StageMotion::ControllerType() const {
    return m_xy.GetType();
}

template <typename T> T StageMotion::Fail(UINT message, Report report, T none) {
    m_failure = message;
    if (report == Report::Now)
        ReportLastFailure();
    return none;
}

template <typename T> T StageMotion::MotionFailed(Report report, T none) {
    return Fail(AbortKeyPressed() ? kStoppedByUser : UINT(vtid::str::WrongController), report, none);
}

void StageMotion::ReportLastFailure() const {
    if (m_failure == kStoppedByUser)
        return; // the user's own stop: nothing failed
    // The messages a failure can carry are named here, where they are shown.
    UINT message = vtid::str::WrongController;
    if (m_failure == vtid::str::NoDistance)
        message = vtid::str::NoDistance;
    else if (m_failure == vtid::str::MoveTooFar)
        message = vtid::str::MoveTooFar;
    ShowMessage(message, MB_OK);
}

bool StageMotion::HasController(Report report) {
    if (ControllerType() == CTRL_NONE)
        return Fail(vtid::str::WrongController, report, false);
    return true;
}

std::optional<double> StageMotion::CurrentStep() const {
    if (ControllerType() == CTRL_STM6)
        return m_stm6Step;
    return m_frame().umPerPulse;
}

void StageMotion::ControllerChanged() {
    m_stm6Step.reset();
}

bool StageMotion::RefreshStep() {
    if (ControllerType() != CTRL_STM6)
        return true;
    // 0 is the driver's answer for a query that went unanswered, never a step of the drive.
    const double u = m_xy.GetUmPerPulse();
    if (!(u > 0.0))
        return false;
    m_stm6Step = u;
    return true;
}

std::optional<StageReading> StageMotion::ReadingAt(int pulses, int origin) {
    const std::optional<double> u = CurrentStep();
    if (!KnownStep(u)) {
        m_failure = vtid::str::NoDistance; // a Z by a step of 0 would be 0 wherever the drive is
        return std::nullopt;
    }
    StageReading r;
    r.pulses = pulses;
    r.umPerPulse = *u;
    r.raw = RawZ(pulses, origin, *u);
    r.z = DisplayedZ(pulses, origin, *u, m_frame().sign);
    return r;
}

std::optional<StageReading> StageMotion::Read(int origin) {
    int p1 = 0, p2 = 0;
    if (ControllerType() == CTRL_NONE || !m_xy.GetPosition(&p1, &p2) || !RefreshStep()) {
        m_failure = vtid::str::WrongController;
        return std::nullopt;
    }
    return ReadingAt(p2, origin);
}

std::optional<int> StageMotion::KeptCount(bool withStep) {
    const std::optional<int> none;
    auto failed = [this, none] {
        m_failure = vtid::str::WrongController;
        return none;
    };
    // After a debt the link gave up, reads that agree may all be late answers to earlier polls.
    if (ControllerType() == CTRL_NONE || !m_xy.KeptReadsTrusted())
        return failed();
    // The tolerance of the drive's own target check: the STM6's reading moves by a pulse at rest.
    const long long resolution = m_xy.Resolution();
    std::optional<int> last;
    std::optional<double> lastStep;
    for (int read = 0; read < kKeptReadsMax; ++read) {
        int p1 = 0, here = 0;
        if (!m_xy.GetPosition(&p1, &here) || (withStep && !RefreshStep()))
            return failed();
        const std::optional<double> step = withStep ? CurrentStep() : std::nullopt;
        if (last && std::llabs(static_cast<long long>(here) - *last) <= resolution && step == lastStep) {
            // The reads themselves may have had to give a debt up.
            if (!m_xy.KeptReadsTrusted())
                return failed();
            return here;
        }
        last = here;
        lastStep = step;
    }
    return failed();
}

std::optional<StageReading> StageMotion::KeptReading(int origin) {
    const std::optional<int> here = KeptCount(true);
    if (!here)
        return std::nullopt;
    return ReadingAt(*here, origin);
}

void StageMotion::TakeZero(int pulses) {
    m_zeroPending = false;
    if (m_setOrigin)
        m_setOrigin(pulses);
}

void StageMotion::Show(const StageReading& reading) const {
    if (m_shown)
        m_shown(reading);
}

std::optional<StageReading> StageMotion::ReadFromOrigin(Reads reads) {
    const int origin = m_frame().origin;
    // A zero is a kept position: taken only where two reads agree.
    std::optional<StageReading> r =
        reads == Reads::TwoAgreeing || m_zeroPending ? KeptReading(origin) : Read(origin);
    if (!r)
        return r;
    if (m_zeroPending) {
        // The zero the panel could not take when it opened: taken now, before anything moves.
        TakeZero(r->pulses);
        r = ReadingAt(r->pulses, r->pulses);
    }
    Show(*r);
    return r;
}

std::optional<StageReading> StageMotion::ReadZ(Report report) {
    std::optional<StageReading> r = ReadFromOrigin(Reads::One);
    if (!r)
        return Fail(m_failure, report, r);
    return r;
}

std::optional<StageReading> StageMotion::RecordZ(Report report) {
    std::optional<StageReading> r = ReadFromOrigin(Reads::TwoAgreeing);
    if (!r)
        return Fail(m_failure, report, r);
    return r;
}

std::optional<StageReading> StageMotion::RecordAxisZ(Report report) {
    std::optional<StageReading> r = KeptReading(0);
    if (!r)
        return Fail(m_failure, report, r);
    return r;
}

std::optional<int> StageMotion::RecordCount(Report report) {
    std::optional<int> at = KeptCount(false);
    if (!at)
        return Fail(m_failure, report, at);
    return at;
}

std::optional<double> StageMotion::StepToMoveBy(Report report) {
    const std::optional<double> none;
    if (ControllerType() == CTRL_NONE || !RefreshStep())
        return Fail(vtid::str::WrongController, report, none);
    const std::optional<double> u = CurrentStep();
    if (!KnownStep(u))
        return Fail(vtid::str::NoDistance, report, none);
    return u;
}

std::optional<StageReading> StageMotion::MoveToZ(double z, Report report) {
    const std::optional<StageReading> none;
    const AbortKeyScope action;
    if (AbortKeyPressed())
        return Fail(kStoppedByUser, report, none);
    // A pending zero is taken first: the target is counted from it.
    if (m_zeroPending && !ReadFromOrigin(Reads::One))
        return Fail(m_failure, report, none);
    const std::optional<double> u = StepToMoveBy(report);
    if (!u)
        return none;
    const Frame f = m_frame();
    const std::optional<int> target = ZMoveTarget(z, *u, f.origin, f.sign);
    if (!target)
        return Fail(vtid::str::MoveTooFar, report, none);
    // The wait is asked only of a move that went out; a wait that fails has stopped the drive.
    if (!m_xy.MoveAbs(2, 0, *target) || !m_xy.WaitStop()) {
        const std::optional<StageReading> failed = MotionFailed(report, none);
        if (StoppedByUser())
            (void)ReadFromOrigin(Reads::One); // the Z shown is where the user stopped it
        return failed;
    }
    std::optional<StageReading> at = ReadFromOrigin(Reads::One);
    // A press the wait did not look at (it came during its last query or the read) stops here.
    if (AbortKeyPressed())
        return Fail(kStoppedByUser, report, none);
    if (!at || std::llabs(static_cast<long long>(at->pulses) - *target) > m_xy.Resolution())
        return Fail(vtid::str::WrongController, report, none);
    return at;
}

std::optional<StageReading> StageMotion::Step(double um, Report report) {
    const std::optional<StageReading> none;
    const AbortKeyScope action;
    if (AbortKeyPressed())
        return Fail(kStoppedByUser, report, none);
    const std::optional<double> u = StepToMoveBy(report);
    if (!u)
        return none;
    const double pulses = std::trunc(um / *u);
    if (!(std::fabs(pulses) <= 2147483647.0))
        return Fail(vtid::str::MoveTooFar, report, none);
    const bool moved = m_xy.MoveRel(2, 0, static_cast<int>(pulses)) && m_xy.WaitStop();
    // The Z shown is where the drive reports itself, also after a move that failed.
    std::optional<StageReading> at = ReadFromOrigin(Reads::One);
    if (!moved || !at)
        return MotionFailed(report, none);
    return at;
}

std::optional<StageReading> StageMotion::SetZero(Report report) {
    const std::optional<StageReading> none;
    if (ControllerType() == CTRL_NONE)
        return Fail(vtid::str::WrongController, report, none);
    if (ControllerType() == CTRL_STM6) {
        // The drive counts from its own zero: its reset is the zero, its reading the Z there.
        const bool reset = m_xy.ResetController() != 0;
        std::optional<StageReading> at = ReadFromOrigin(Reads::One);
        if (!reset || !at)
            return Fail(vtid::str::WrongController, report, none);
        return at;
    }
    const std::optional<int> here = KeptCount(false);
    if (!here)
        return Fail(m_failure, report, none);
    TakeZero(*here);
    std::optional<StageReading> at = ReadingAt(*here, *here);
    if (!at)
        return Fail(m_failure, report, none);
    Show(*at);
    return at;
}

bool StageMotion::ZeroAtOpen(Report report) {
    m_zeroPending = false;
    if (ControllerType() == CTRL_NONE)
        return true;
    if (ControllerType() == CTRL_STM6) {
        if (m_setOrigin)
            m_setOrigin(0);
        return ReadZ(report).has_value();
    }
    const std::optional<int> here = KeptCount(false);
    if (!here) {
        m_zeroPending = true;
        return Fail(vtid::str::WrongController, report, false);
    }
    TakeZero(*here);
    // Without a Z calibration the Z is not shown; the first move or read says why.
    if (const std::optional<StageReading> at = ReadingAt(*here, *here))
        Show(*at);
    return true;
}

bool StageMotion::GoHome(Report report) {
    if (!m_xy.GoHome() || !m_xy.WaitStop())
        return Fail(vtid::str::WrongController, report, false);
    return true;
}

bool StageMotion::StartJog(int direction, Report report) {
    if (!StepToMoveBy(report))
        return false;
    if (ControllerType() == CTRL_MII) {
        const CommArgs c = m_xy.GetCommArgs();
        m_xy.Open(c.port, c.baud, c.data, c.parity, c.stop, c.flow);
    }
    const BOOL started = direction == 0 ? m_xy.JogReverse() : m_xy.JogForward();
    if (!started) {
        // Whatever of the jog reached the controller is stopped at once; there is no jog to hold.
        m_xy.Stop();
        if (ControllerType() == CTRL_MII)
            m_xy.Close();
        return Fail(vtid::str::WrongController, report, false);
    }
    return true;
}

std::optional<StageReading> StageMotion::StopJog(Report report) {
    // The wait is asked also when the stop command failed: it stops the drive once more on its
    // own failure.
    const bool stopSent = m_xy.Stop() != 0;
    const bool stopped = m_xy.WaitStop() && stopSent;
    std::optional<StageReading> at = ReadFromOrigin(Reads::One);
    if (ControllerType() == CTRL_MII)
        m_xy.Close();
    if (!stopped || !at)
        return Fail(vtid::str::WrongController, report, std::optional<StageReading>());
    return at;
}
