/*
 * Shared helpers of the focus drives: each motion notice begins a motion on the link for axis 0,
 * and the settle wait polls the drive's own GetPosition, stopping the drive on failure.
 */
#include "devices/serial/FocusDrive.h"

#include <climits>

bool CFocusDrive::PositionSettles(DWORD pauseMs) {
    return m_Link.PositionSettles(0, pauseMs, [this](int* pos) { return GetPosition(pos); });
}

void CFocusDrive::NoteMove(int target) {
    m_Link.BeginMotion();
    m_Link.MoveSentAbs(0, target);
}

void CFocusDrive::NoteShift(int delta) {
    m_Link.BeginMotion();
    m_Link.MoveSentRel(0, delta);
}

void CFocusDrive::NoteJog() {
    m_Link.BeginMotion();
    m_Link.MoveSentJog(0);
}

BOOL CFocusDrive::WaitSettledOrStop(DWORD pauseMs) {
    if (PositionSettles(pauseMs))
        return TRUE;
    Stop();
    return FALSE;
}

bool CFocusDrive::CountedDown(int count, int* pos) {
    // INT_MIN has no int negation, so it is refused.
    if (count < -INT_MAX)
        return false;
    *pos = -count;
    return true;
}
