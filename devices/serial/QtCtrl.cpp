#include "devices/serial/QtCtrl.h"

bool CQtCtrl::ParseStatus(const std::string& line, bool twoAxes, ColonStatus& status) {
    status = ColonStatus{};
    if (twoAxes)
        return ParseAbStatus(line, status);
    // The line ends CR LF or CR CR LF, with no CR followed by text; the state is the letter just
    // before that end, whatever the length. The position is read from the start, within its nine
    // characters in the 12-character form.
    const size_t crlf = EndsOnce(line) ? line.find_first_of("\r\n") : 0;
    if (crlf == 0 || line[crlf] != '\r' || !IsStateLetter(line[crlf - 1]))
        return false;
    ColonStatus s;
    const size_t end = crlf - 1;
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
