#include "devices/serial/LeicaMFSCtrl.h"

#include <cctype>

BOOL CLeicaMFSCtrl::Open(int port, int baud, int data, int parity, int stop, int flow) {
    return m_Link.StoreAndTry(port, baud, data, parity, stop, flow);
}

BOOL CLeicaMFSCtrl::Close(int /*autoConnect*/) {
    m_Link.CloseIfConnected();
    return TRUE;
}

bool CLeicaMFSCtrl::ParsePosition(const std::string& line, int* controllerPos) {
    // The number read from the seventh character; what stands before it, and the length, are the
    // controller's. A line that ran into the next one is no reply (two would count as one). The
    // number begins there: a digit or sign just before it is the number of a line that lost a
    // character of its code or its blank, whose tail would read as another position.
    if (line.size() > 5 &&
        (std::isdigit(static_cast<unsigned char>(line[5])) || line[5] == '+' || line[5] == '-'))
        return false;
    return EndsOnce(line) && ParseIntField(line, 6, line.size(), controllerPos);
}

BOOL CLeicaMFSCtrl::GetPosition(int* pos) {
    *pos = 0;
    BOOL ok = FALSE;
    if (m_Link.OpenPort()) {
        std::string line;
        int controller = 0;
        auto isPosition = [](const std::string& l) {
            int unused = 0;
            return ParsePosition(l, &unused);
        };
        ok = m_Link.Query("70032\r\n", line, isPosition) && ParsePosition(line, &controller) &&
             CountedDown(controller, pos);
    }
    m_Link.ClosePort();
    return ok;
}

BOOL CLeicaMFSCtrl::MoveAbs(int pos) {
    NoteMove(pos);
    BOOL ok = m_Link.OpenPort() && m_Link.SendF("70030 %ld\r\n", -static_cast<long>(pos));
    m_Link.ClosePort();
    return ok;
}

BOOL CLeicaMFSCtrl::MoveRel(int dist) {
    NoteShift(-dist); // the controller counts the other way
    BOOL ok = m_Link.OpenPort() && m_Link.SendF("70031 %ld\r\n", static_cast<long>(dist));
    m_Link.ClosePort();
    return ok;
}

BOOL CLeicaMFSCtrl::Jog(int dir) {
    if (dir != 0 && dir != 1)
        return FALSE;
    NoteJog();
    BOOL ok = m_Link.OpenPort() && m_Link.Send(dir == 0 ? "70010\r\n" : "70011\r\n");
    m_Link.ClosePort();
    return ok;
}

BOOL CLeicaMFSCtrl::Stop() {
    BOOL ok = m_Link.OpenPort() && m_Link.Send("70012\r\n");
    m_Link.ClosePort();
    return ok;
}

BOOL CLeicaMFSCtrl::WaitStop() {
    return WaitSettledOrStop(0);
}
