// The hold-to-jog button of the automatic capture panel: while the left button is held down the
// focus axis moves continuously, and it stops when the button comes up. A jog also stops when
// the button-up can no longer arrive: the pointer grab is broken or lost, the button loses the
// focus, the left button is found up (let go where the release never reached this button) or
// the window goes.
#pragma once

#include <wx/button.h>
#include <wx/timer.h>

class StageMotion;

class CButtonOn : public wxButton {
public:
    CButtonOn(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size);
    ~CButtonOn() override;

    // The motion that jogs and the direction: 1 plus, 0 minus; null: the button jogs nothing.
    void SetController(StageMotion* motion, int direction);
    bool IsJogging() const { return m_bJogging; }

private:
    void OnLeftDown(wxMouseEvent& ev);
    void OnLeftUp(wxMouseEvent& ev);
    void StartJog();
    // Stops a running jog once, whatever ended it.
    void StopJog();
    // Tells the user, from the event loop after the press or release has been handled, that
    // the jog did not start or its stop was not reported (the drive may still move).
    void ReportFailure();

    StageMotion* m_pMotion = nullptr;
    int m_nDirection = 1;
    bool m_bJogging = false;
    bool m_bReportOnStop = true; // not while the button goes
    // While a jog runs: looks whether the left button is still down and the focus here.
    wxTimer m_heldCheck;
};
