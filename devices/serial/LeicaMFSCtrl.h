// CLeicaMFSCtrl: the Motor-Focus System (controller type 3), driven by five-digit numeric
// commands. It has no speed command. The program's position is the negated controller position.
#pragma once

#include "devices/serial/FocusDrive.h"

class CLeicaMFSCtrl : public CFocusDrive {
public:
    BOOL Open(int port, int baud, int data, int parity, int stop, int flow) override;
    // Each command has its own connection: the close only closes a port still open.
    BOOL Close(int autoConnect) override;
    BOOL GetPosition(int* pos) override;
    BOOL MoveAbs(int pos) override;
    BOOL MoveRel(int dist) override;
    BOOL Jog(int dir) override;
    BOOL Stop() override;
    // Reads the position again at once (no pause) until two readings agree.
    BOOL WaitStop() override;
    // The controller position of a reply line: the number read from its seventh character
    // (blanks, an optional sign, digits; what follows is not part of it), whatever stands before
    // it and whatever the length. A line without a number there, with a digit or sign just before
    // it (the number began earlier), or with a CR before its end (it ran into the next one), is no
    // position.
    static bool ParsePosition(const std::string& line, int* controllerPos);
};
