/*
 * Speaks the MMC-2 colon protocol: it checks and decodes the fixed 27-character status line and
 * formats absolute, relative, jog and speed commands. `axes` 0 addresses both axes as W, 1
 * addresses X with the first value, and any other value addresses Y with the second. Relative and
 * jog commands are followed by "G:" to start the motion.
 */
#include "devices/serial/Mmc2Ctrl.h"

#include <string>

namespace {
const char* DirSign(int dir) {
    return dir == 0 ? "+" : "-";
}
} // namespace

bool CMmc2Ctrl::ParseStatus(const std::string& line, ColonStatus& status) {
    // Any other length, or no CR LF at 25 and 26, is no status, so a 26-character line fails
    // before any field is read.
    if (line.size() != 27 || line[25] != '\r' || line[26] != '\n')
        return false;
    if (!ParseIntField(line, 0, 10, &status.pos1) || !ParseIntField(line, 10, 20, &status.pos2))
        return false;
    // Only a 'B' at column 24 means busy; a blank or any other character counts as ready.
    status.ready = line[24] != 'B';
    status.fault = line[20] == 'X' || line[22] == 'L';
    return true;
}

bool CMmc2Ctrl::QueryStatus(ColonStatus& status) {
    std::string line;
    // The lambda only lets ColonQuery recognise the status reply and throws its parse away, so the
    // line is parsed again below.
    if (!ColonQuery(m_Link, "Q:\r\n", line, [](const std::string& l) {
            ColonStatus s;
            return ParseStatus(l, s);
        }))
        return false;
    ColonStatus parsed;
    if (!ParseStatus(line, parsed))
        return false;
    // The caller's status is written only after a full parse, so a failure leaves it untouched.
    status = parsed;
    return true;
}

BOOL CMmc2Ctrl::SendMoveAbs(int axes, int val1, int val2) {
    if (axes == 0)
        return m_Link.SendF("A:WP%ldP%ld\r\n", static_cast<long>(val1), static_cast<long>(val2));
    if (axes == 1)
        return m_Link.SendF("A:XP%ld\r\n", static_cast<long>(val1));
    return m_Link.SendF("A:YP%ld\r\n", static_cast<long>(val2));
}

BOOL CMmc2Ctrl::SendMoveRel(int axes, int d1, int d2) {
    BOOL ok;
    if (axes == 0)
        ok = m_Link.SendF("M:WP%ldP%ld\r\n", static_cast<long>(d1), static_cast<long>(d2));
    else if (axes == 1)
        ok = m_Link.SendF("M:XP%ld\r\n", static_cast<long>(d1));
    else
        ok = m_Link.SendF("M:YP%ld\r\n", static_cast<long>(d2));
    // "G:" goes out only when the move command was sent, because && stops at the first failure.
    return ok && m_Link.Send("G:\r\n");
}

BOOL CMmc2Ctrl::SendJog(int axes, int dir1, int dir2) {
    std::string command;
    if (axes == 0)
        command = std::string("J:W") + DirSign(dir1) + DirSign(dir2) + "\r\n";
    else if (axes == 1)
        command = std::string("J:X") + DirSign(dir1) + "\r\n";
    else
        command = std::string("J:Y") + DirSign(dir2) + "\r\n";
    return m_Link.Send(command.c_str()) && m_Link.Send("G:\r\n");
}

BOOL CMmc2Ctrl::SendSpeed(int axes, int low, int high, int rate) {
    // `heads` is indexed by `axes` directly, so only 0, 1 or 2 are valid here; the clamps turn low
    // 0 into 1 and high 70000 into 65000.
    static const char* heads[] = {"D:WP", "D:XP", "D:YP"};
    return m_Link.SendF("%s%dP%dP%d\r\n", heads[axes], ClampInt(low, 1, 50000), ClampInt(high, 1, 65000),
                        ClampInt(rate, 1, 8000));
}
