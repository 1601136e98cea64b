#include "shell/core/capture/StageMotion.h"

#include "devices/serial/XyTblCtrl.h"
#include "ids/VantorelIds.h"
#include "platform/MessageSink.h"
#include "shell/core/capture/ZPositionRule.h"

#include <cmath>
#include <cstdlib>

namespace {
// How far from its target a drive may stand after a move: the STM6 reports its Z as a decimal
// that its pulses are truncated from, every other drive its pulses.
int TargetTolerance(int type) {
    return type == CTRL_STM6 ? 1 : 0;
}
} // namespace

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

void StageMotion::ReportLastFailure() const {
    // The messages a failure can carry are named here, where they are shown.
    UINT message = vtid::str::WrongController;
    if (m_failure == vtid::str::NoDistance)
        message = vtid::str::NoDistance;
    else if (m_failure == vtid::str::MoveTooFar)
        message = vtid::str::MoveTooFar;
    ShowMessage(message, MB_OK);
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

std::optional<StageReading> StageMotion::Read(int origin) {
    int p1 = 0, p2 = 0;
    if (ControllerType() == CTRL_NONE || !m_xy.GetPosition(&p1, &p2) || !RefreshStep())
        return std::nullopt;
    const std::optional<double> u = CurrentStep();
    if (!u)
        return std::nullopt;
    const Frame f = m_frame();
    StageReading r;
    r.pulses = p2;
    r.umPerPulse = *u;
    r.raw = RawZ(p2, origin, *u);
    r.z = DisplayedZ(p2, origin, *u, f.sign);
    return r;
}

std::optional<StageReading> StageMotion::ReadFromOrigin() {
    int origin = m_frame().origin;
    std::optional<StageReading> r = Read(origin);
    if (!r)
        return r;
    if (m_zeroPending) {
        // The zero the panel could not take when it opened: taken now, before anything moves.
        m_zeroPending = false;
        if (m_setOrigin)
            m_setOrigin(r->pulses);
        origin = r->pulses;
        r->raw = RawZ(r->pulses, origin, r->umPerPulse);
        r->z = DisplayedZ(r->pulses, origin, r->umPerPulse, m_frame().sign);
    }
    if (m_shown)
        m_shown(*r);
    return r;
}

std::optional<StageReading> StageMotion::ReadZ(Report report) {
    std::optional<StageReading> r = ReadFromOrigin();
    if (!r)
        return Fail(vtid::str::WrongController, report, r);
    return r;
}

std::optional<StageReading> StageMotion::ReadAxis(Report report) {
    std::optional<StageReading> r = Read(0);
    if (!r)
        return Fail(vtid::str::WrongController, report, r);
    return r;
}

std::optional<double> StageMotion::StepToMoveBy(Report report) {
    const std::optional<double> none;
    if (ControllerType() == CTRL_NONE || !RefreshStep())
        return Fail(vtid::str::WrongController, report, none);
    const std::optional<double> u = CurrentStep();
    if (!u || !(*u > 0.0) || !std::isfinite(*u))
        return Fail(vtid::str::NoDistance, report, none);
    return u;
}

std::optional<StageReading> StageMotion::MoveToZ(double z, Report report) {
    const std::optional<StageReading> none;
    // A pending zero is taken first: the target is counted from it.
    if (m_zeroPending && !ReadFromOrigin())
        return Fail(vtid::str::WrongController, report, none);
    const std::optional<double> u = StepToMoveBy(report);
    if (!u)
        return none;
    const Frame f = m_frame();
    const std::optional<int> target = ZMoveTarget(z, *u, f.origin, f.sign);
    if (!target)
        return Fail(vtid::str::MoveTooFar, report, none);
    // The wait is asked only of a move that went out; a wait that fails has stopped the drive.
    if (!m_xy.MoveAbs(2, 0, *target) || !m_xy.WaitStop())
        return Fail(vtid::str::WrongController, report, none);
    std::optional<StageReading> at = ReadFromOrigin();
    if (!at || std::llabs(static_cast<long long>(at->pulses) - *target) > TargetTolerance(ControllerType()))
        return Fail(vtid::str::WrongController, report, none);
    return at;
}

std::optional<StageReading> StageMotion::Step(double um, Report report) {
    const std::optional<StageReading> none;
    const std::optional<double> u = StepToMoveBy(report);
    if (!u)
        return none;
    const double pulses = std::trunc(um / *u);
    if (!(std::fabs(pulses) <= 2147483647.0))
        return Fail(vtid::str::MoveTooFar, report, none);
    const bool moved = m_xy.MoveRel(2, 0, static_cast<int>(pulses)) && m_xy.WaitStop();
    // The Z shown is where the drive reports itself, also after a move that failed.
    std::optional<StageReading> at = ReadFromOrigin();
    if (!moved || !at)
        return Fail(vtid::str::WrongController, report, none);
    return at;
}

std::optional<StageReading> StageMotion::SetZero(Report report) {
    const std::optional<StageReading> none;
    if (ControllerType() == CTRL_NONE)
        return Fail(vtid::str::WrongController, report, none);
    bool answered = true;
    if (ControllerType() == CTRL_STM6) {
        answered = m_xy.ResetController() != 0;
    } else {
        int p1 = 0, p2 = 0;
        answered = m_xy.GetPosition(&p1, &p2) != 0;
        if (answered) {
            m_zeroPending = false;
            if (m_setOrigin)
                m_setOrigin(p2);
        }
    }
    std::optional<StageReading> at = ReadFromOrigin();
    if (!answered || !at)
        return Fail(vtid::str::WrongController, report, none);
    return at;
}

std::optional<StageReading> StageMotion::ZeroAtOpen(Report report) {
    const std::optional<StageReading> none;
    m_zeroPending = false;
    if (ControllerType() == CTRL_NONE)
        return none;
    if (ControllerType() == CTRL_STM6) {
        if (m_setOrigin)
            m_setOrigin(0);
        return ReadZ(report);
    }
    int p1 = 0, p2 = 0;
    if (!m_xy.GetPosition(&p1, &p2)) {
        m_zeroPending = true;
        return Fail(vtid::str::WrongController, report, none);
    }
    return SetZero(report);
}

bool StageMotion::GoHome(Report report) {
    if (!m_xy.GoHome() || !m_xy.WaitStop())
        return Fail(vtid::str::WrongController, report, false);
    return true;
}

bool StageMotion::StartJog(int direction, Report report) {
    if (ControllerType() == CTRL_NONE)
        return Fail(vtid::str::WrongController, report, false);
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
    std::optional<StageReading> at = ReadFromOrigin();
    if (ControllerType() == CTRL_MII)
        m_xy.Close();
    if (!stopped || !at)
        return Fail(vtid::str::WrongController, report, std::optional<StageReading>());
    return at;
}
