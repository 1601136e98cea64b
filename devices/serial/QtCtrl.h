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
    // query. In the one-axis use a line of another length still counts when it begins with
    // the number (an optional sign and digits, no blank) and the state letter follows it before
    // CR LF; a line of 12 holds the number right-aligned in its first nine characters. The
    // two-axis use takes its own form alone. Any other line is refused: a line that lost a byte
    // is no status.
    static bool ParseStatus(const std::string& line, bool twoAxes, ColonStatus& status);

protected:
    bool TwoAxes() const { return m_nType == 7; }
    // The commands on an open connection.
    bool QueryStatus(ColonStatus& status) override;
    BOOL SendSpeed(int axes, int low, int high, int rate) override;

    int m_nType = 6;
};
