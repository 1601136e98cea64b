// CQtCtrl: the QT-CD1 (controller type 6, one axis A) and QT-CM2 (type 7, axes A and B) stage
// controllers. The type is set before the open and selects the status query. In the one-axis
// use GetPosition reports 0 as the second position.
#pragma once

#include "devices/serial/ColonCommand.h"

class CQtCtrl : public CColonAbCtrl {
public:
    void SetType(int type) { m_nType = type; }
    int GetType() const { return m_nType; }

    // A status line of the one-axis (12 characters) or two-axis (23 characters, as the MS-C2's)
    // query. In the one-axis use a line of any length counts when it ends CR LF or CR CR LF with
    // the state letter just before, and a number is read from its start (within the first nine characters
    // of a 12-character line): blanks, an optional sign, digits. The two-axis use takes its own
    // length alone. A line without its number or its state letter is no status.
    static bool ParseStatus(const std::string& line, bool twoAxes, ColonStatus& status);

protected:
    bool TwoAxes() const { return m_nType == 7; }
    // The commands on an open connection.
    bool QueryStatus(ColonStatus& status) override;
    BOOL SendSpeed(int axes, int low, int high, int rate) override;

    int m_nType = 6;
};
