// StageMotion: the one way the capture windows move and read the focus drive (the automatic
// series, the manual capture's height, the position list's 移動 and 追加, steps and jogs, the
// zero, the Z calibration's points). The rule it keeps for all of them: a move, a wait or a read
// that failed is a failure the caller cannot overlook (every result is [[nodiscard]]) and the
// user is told (ReportLastFailure, the one place the message is shown), so that no work goes on
// and nothing is recorded at a Z the drive did not report.
//
// A Z is converted with the step the drive moves by: the STM6's own step, asked of it with each
// read and move (a step query that goes unanswered is a failed read: the last step it reported
// stays, and nothing is stored), or for every other drive the Z calibration (1PULSE), which the
// STM6's step never replaces. A move whose step is not known, or not above 0, is refused with a
// message. A move to a Z ends with a read of the position: it has succeeded only when the drive
// stands at its target (the STM6 within one pulse, for the truncation of its reading).
#pragma once

#include <functional>
#include <optional>

#include "ids/VantorelIds.h"
#include "platform/WinTypes.h"

class CXyTblCtrl;

// Where a read found the focus axis.
struct StageReading {
    int pulses = 0;          // p, the focus axis position the drive reported
    double umPerPulse = 0.0; // u, the step the Z was converted with
    double z = 0.0;          // displayed Z: s·(p − o)·u
    double raw = 0.0;        // raw Z: (p − o)·u
};

class StageMotion {
public:
    // The capture view's frame of the Z at the time of a call.
    struct Frame {
        int sign = 1;            // s: -1 with the reversed-Z flag or [COMM] SIDE
        int origin = 0;          // o, pulses
        double umPerPulse = 0.0; // the Z calibration (1PULSE); the STM6 uses its own step
    };
    // Now: a failure is shown when it happens. Caller: the caller shows it (ReportLastFailure)
    // when it is ready to, once for several failed steps of one action.
    enum class Report { Now, Caller };

    // frame: read at each call; setOrigin: a zero taken (pulses).
    StageMotion(CXyTblCtrl& xy, std::function<Frame()> frame, std::function<void(int)> setOrigin);

    // Reads the position (and the STM6's step): the displayed Z from the origin. While a zero
    // is pending the position read becomes the zero first.
    [[nodiscard]] std::optional<StageReading> ReadZ(Report report = Report::Now);
    // The same read from the drive's own zero (origin 0, no zero taken): the manual capture's
    // height and the Z calibration's points.
    [[nodiscard]] std::optional<StageReading> ReadAxis(Report report = Report::Now);
    // Moves to a displayed Z, waits for the end and reads where the drive stands; the reading
    // only when it stands at the target.
    [[nodiscard]] std::optional<StageReading> MoveToZ(double z, Report report = Report::Now);
    // Moves by `um` micrometres (up: +), waits and reads; the reading is asked also after a
    // move that failed, so that the Z shown is where the drive reports itself.
    [[nodiscard]] std::optional<StageReading> Step(double um, Report report = Report::Now);
    // The current position becomes the zero (the STM6: its controller is reset); then read.
    [[nodiscard]] std::optional<StageReading> SetZero(Report report = Report::Now);
    // The zero when the automatic panel opens: the STM6 counts from its own zero; every other
    // drive takes its position now, or, when it does not answer, at its first read that does
    // (the zero is pending until then, and a move first reads).
    [[nodiscard]] std::optional<StageReading> ZeroAtOpen(Report report = Report::Now);
    bool ZeroPending() const { return m_zeroPending; }
    // The MⅡ's homing and its wait.
    [[nodiscard]] bool GoHome(Report report = Report::Now);
    // A continuous jog (direction 1 plus, 0 minus); the MⅡ is opened for it. A jog that did
    // not start is stopped at once.
    [[nodiscard]] bool StartJog(int direction, Report report = Report::Now);
    // Stops the jog, waits for the rest and reads where it stopped (the MⅡ is closed after).
    [[nodiscard]] std::optional<StageReading> StopJog(Report report = Report::Now);

    // The micrometres per pulse the drive moves by now: the STM6's last reported step (none
    // before its first), the Z calibration for the other drives.
    std::optional<double> CurrentStep() const;
    // Another controller was chosen: the STM6's step is forgotten.
    void ControllerChanged();
    // Each successful read from the origin (the automatic panel shows it).
    void SetOnReading(std::function<void(const StageReading&)> shown) { m_shown = std::move(shown); }

    // The message of the last failure (878: the controller failed to move or to answer; 886:
    // no Z calibration; 902: a target the drive cannot be given).
    UINT LastFailure() const { return m_failure; }
    // Shows the last failure's message: the one place the capture windows tell it.
    void ReportLastFailure() const;
    int ControllerType() const;

private:
    template <typename T> T Fail(UINT message, Report report, T none);
    // Position and, for the STM6, its step; no message.
    std::optional<StageReading> Read(int origin);
    // The STM6 asks its step (false when unanswered; the last one stays); other drives: true.
    bool RefreshStep();
    std::optional<StageReading> ReadFromOrigin();
    // The step a move goes by (the STM6 asked for its own): none, with the failure noted, when
    // there is no controller, the STM6 does not answer, or no step above 0 is known.
    std::optional<double> StepToMoveBy(Report report);

    CXyTblCtrl& m_xy;
    std::function<Frame()> m_frame;
    std::function<void(int)> m_setOrigin;
    std::function<void(const StageReading&)> m_shown;
    std::optional<double> m_stm6Step;
    bool m_zeroPending = false;
    UINT m_failure = vtid::str::WrongController; // the message of the last failure
};
