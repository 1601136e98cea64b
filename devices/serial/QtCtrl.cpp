#include "devices/serial/QtCtrl.h"

bool CQtCtrl::ParseStatus(const std::string& line, bool twoAxes, ColonStatus& status) {
    status = ColonStatus{};
    if (twoAxes)
        return ParseAbStatus(line, status);
    const bool crlf = line.size() >= 3 && line.compare(line.size() - 2, 2, "\r\n") == 0;
    if (!crlf || !IsStateLetter(line[line.size() - 3]))
        return false;
    ColonStatus s;
    // The position is read from the start, within its nine characters in the 12-character form;
    // the state is the letter just before CR LF, whatever the length.
    const size_t end = line.size() - 3;
    if (!ParseIntField(line, 0, end, &s.pos1))
        return false;
    s.state1 = ColonStateOfLetter(line[end]);
    status = s;
    return true;
}

bool CQtCtrl::QueryStatus(ColonStatus& status) {
    std::string line;
    const bool two = TwoAxes();
    auto isStatus = [two](const std::string& l) {
        ColonStatus s;
        return ParseStatus(l, two, s);
    };
    return ColonQuery(m_Link, two ? "Q:A0B0\r\n" : "Q:A0\r\n", line, isStatus) &&
           ParseStatus(line, two, status);
}

BOOL CQtCtrl::SendSpeed(int axes, int low, int high, int rate) {
    return SendAbSpeed(m_Link, axes, ClampInt(low, 1, 50000), ClampInt(high, 1, 65000),
                       ClampInt(rate, 1, 8000));
}
