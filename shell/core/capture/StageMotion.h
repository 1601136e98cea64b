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
// STM6's step never replaces. A move, a jog or a read whose step is not known, or not above 0,
// is refused with a message. A move to a Z ends with a read of the position: it has succeeded
// only when the drive stands at its target (the STM6 within one pulse, for the truncation of its
// reading). A Z or a count that is kept (a start or an end of the range, a listed position, the
// manual capture's height, a point of the Z calibration, a zero) is taken only from two reads in
// a row that agree within the drive's resolution (the later one kept; a drive that crept is read
// again, a few times): a single read may be an earlier poll's answer that came late, or a line
// that lost a byte. And it is taken only while the link knows its answers answer their own
// queries: after it gave up a debt (a controller answering later than the link waits), every read
// may be a late answer to a poll made before the drive last moved, until every line owed has come
// or the link has taken what it gave up as lost for good (CXyTblCtrl::KeptReadsTrusted). That
// ends by itself, with no move, once the controller answers again.
//
// Moves and steps are actions the user stops with Esc or the right mouse button (AbortKeyScope):
// a press seen at any time in one stops it at its next wait or before its next move, and such a
// stop is no failure of the controller: nothing is told.
#pragma once

#include <functional>
#include <optional>

#include "devices/serial/AbortKeys.h"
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
    // LastFailure of an action the user stopped with an abort key.
    static constexpr UINT kStoppedByUser = 0;

    // Several motions of one action (the automatic series): the drives that move only while
    // connected (SZX, STM6, MⅡ) stay connected from its start to its end, and the abort keys
    // stop it as a whole (the presses before it are discarded once, at its start).
    class Hold {
    public:
        explicit Hold(StageMotion& motion);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // An abort key was pressed since the hold began (the keys are sampled now).
        bool StopAsked() const { return AbortKeyPressed(); }

    private:
        StageMotion& m_motion;
        AbortKeyScope m_action;
        bool m_connected = false;
    };

    // frame: read at each call; setOrigin: a zero taken (pulses).
    StageMotion(CXyTblCtrl& xy, std::function<Frame()> frame, std::function<void(int)> setOrigin);

    // False, told as 878, when no controller is chosen: whatever needs the drive does nothing.
    [[nodiscard]] bool HasController(Report report = Report::Now);
    // Reads the position once (and the STM6's step): the displayed Z from the origin, to show.
    // While a zero is pending the position two reads agree on becomes the zero first.
    [[nodiscard]] std::optional<StageReading> ReadZ(Report report = Report::Now);
    // The displayed Z from two reads that agree, to be kept (a start or end of the range, a
    // listed position).
    [[nodiscard]] std::optional<StageReading> RecordZ(Report report = Report::Now);
    // The Z from the drive's own zero (origin 0, no zero taken) of two reads that agree: the
    // manual capture's height.
    [[nodiscard]] std::optional<StageReading> RecordAxisZ(Report report = Report::Now);
    // The position count of two reads that agree, whether or not a step is known: the Z
    // calibration's points.
    [[nodiscard]] std::optional<int> RecordCount(Report report = Report::Now);
    // Moves to a displayed Z, waits for the end and reads where the drive stands; the reading
    // only when it stands at the target.
    [[nodiscard]] std::optional<StageReading> MoveToZ(double z, Report report = Report::Now);
    // Moves by `um` micrometres (up: +), waits and reads; the reading is asked also after a
    // move that failed, so that the Z shown is where the drive reports itself.
    [[nodiscard]] std::optional<StageReading> Step(double um, Report report = Report::Now);
    // The current position becomes the zero (the STM6: its controller is reset); then the Z
    // there, when the step is known (else 886, the zero taken all the same).
    [[nodiscard]] std::optional<StageReading> SetZero(Report report = Report::Now);
    // The zero when the automatic panel opens: the STM6 counts from its own zero; every other
    // drive takes its position now, or, when two reads do not agree on one, at its first read
    // that does (the zero is pending until then, and a move first reads). False, with 878,
    // only when the drive did not answer; no zero is pending without a controller.
    [[nodiscard]] bool ZeroAtOpen(Report report = Report::Now);
    bool ZeroPending() const { return m_zeroPending; }
    // The MⅡ's homing and its wait.
    [[nodiscard]] bool GoHome(Report report = Report::Now);
    // A continuous jog (direction 1 plus, 0 minus); the MⅡ is opened for it. A jog without a
    // known step is refused as a move is; a jog that did not start is stopped at once.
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

    // The message of the last failure (878: the controller failed to move or to answer, or two
    // reads disagreed; 886: no Z calibration; 902: a target the drive cannot be given), or
    // kStoppedByUser.
    UINT LastFailure() const { return m_failure; }
    bool StoppedByUser() const { return m_failure == kStoppedByUser; }
    // Shows the last failure's message: the one place the capture windows tell it. A stop the
    // user asked for is not told.
    void ReportLastFailure() const;
    int ControllerType() const;

private:
    template <typename T> T Fail(UINT message, Report report, T none);
    // After a move or its wait failed: the user's stop when an abort key was seen, else 878.
    template <typename T> T MotionFailed(Report report, T none);
    // The reading of `pulses` from `origin` by the current step; none (886 noted) without one.
    std::optional<StageReading> ReadingAt(int pulses, int origin);
    // Position and, for the STM6, its step; the failure noted, not shown.
    std::optional<StageReading> Read(int origin);
    // The count of a position to be kept: reads until two in a row agree within the drive's
    // resolution (and, `withStep`, on the STM6's step asked with each), the later one kept; at
    // most kKeptReadsMax reads. Refused (878) when they do not, and while the link doubts that
    // its answers answer their own queries (CXyTblCtrl::KeptReadsTrusted).
    std::optional<int> KeptCount(bool withStep);
    // The reading of KeptCount(true) from `origin`.
    std::optional<StageReading> KeptReading(int origin);
    // The STM6 asks its step (false when unanswered; the last one stays); other drives: true.
    bool RefreshStep();
    enum class Reads { One, TwoAgreeing };
    std::optional<StageReading> ReadFromOrigin(Reads reads);
    void TakeZero(int pulses);
    void Show(const StageReading& reading) const;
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
