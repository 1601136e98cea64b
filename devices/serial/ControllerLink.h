// The serial connection every controller driver holds, and the reply reading and number parsing
// they share. Replies are read one character at a time within 3000 ms; a line longer than 255
// characters is rejected, whatever the driver.
//
// The link keeps count of the replies it is owed: a query whose reply did not come whole within
// the reply time leaves its reply owed, and a controller that answers late still sends it. While
// a reply is owed, or a line came that the link could not place, the link is out of step, and no
// line is taken as an answer until it is back in step (see GetInStep). Lines arrive in the order
// of their queries. An owed reply may also be lost: when no byte has come for kLateReplyMs the
// debt ends. A port whose device has gone is closed and opened anew at the next command, also
// one held across commands, and so is a held connection whose open or set-up failed.
#pragma once

#include "devices/serial/ReplyLedger.h"
#include "devices/serial/SerialPort.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

constexpr DWORD kReplyTimeoutMs = 3000;
constexpr DWORD kWaitStopTimeoutMs = 30000;
constexpr size_t kReplyLineMax = 255;

// Collects the characters of reply lines across reads: a read that ends in the middle of a line
// leaves the part read here, and the next read goes on with it.
struct ReplyAssembler {
    std::string text;  // the line so far, CR and LF kept, at most twice the line limit
    size_t length = 0; // characters of the line so far, CR and LF not counted
    size_t crlf = 0;   // CR and LF characters of the line so far
    void Clear() {
        text.clear();
        length = crlf = 0;
    }
    // Reads until a line has ended (1, the line in `line` with its CR LF, the assembler cleared),
    // the time from `start` passes `limitMs` (0) or the port fails (-1). With `stopPast` a line
    // growing past `stopPast` characters (CR LF counted) ends the read at once with -2.
    int Next(CSerialPort& port, DWORD start, DWORD limitMs, std::string& line, size_t stopPast = 0);
};

// The target of the last motion sent on each axis (0 the first, 1 the second), in the
// program's pulses, and the position the last wait ended at.
struct AxisMotion {
    bool moved = false; // the last motion command went to this axis
    bool known = false; // its target is known (an absolute move, or a relative one from a known position)
    int target = 0;
    bool atKnown = false; // the position is known: where the last wait of a motion ended
    int at = 0;
};

// How long an owed reply is waited for: when no byte has come for longer than this, the replies
// still owed are taken as lost (a command that lost a byte, a controller busy or switched off).
constexpr DWORD kLateReplyMs = 2 * kReplyTimeoutMs;
// After an answer in step, further lines that come within this time are looked at too: a line
// the controller sent unasked (a repeated reply) may come just before the answer.
// That look is taken only while the line has shown trouble (a stray line, a repeated or lost
// reply, bytes found waiting) within kWaryMs: a clean line pays no time for it.
constexpr DWORD kAnswerGraceMs = 150;
constexpr DWORD kWaryMs = 60000;

// Connected flag, port and the six open arguments in the facade's order.
struct ControllerLink {
    BOOL connected = FALSE;
    CSerialPort port;
    int nPort = 0;
    int nBaud = 6;
    int nData = 1;
    int nParity = 0;
    int nStop = 0;
    int nFlow = 0;
    // Whether a line came in answer to the last query (Query), usable or not.
    bool answered = false;
    // Pulses by which a position may differ from a target and still agree with it.
    int resolution = 0;
    // Time that a wait for the end of a motion lends an out-of-step link (what is left of its own
    // limit): the owed replies may take that long before the next query goes out. 0: up to
    // kLateReplyMs of silence.
    DWORD lentMs = 0;
    // Queries (command, reply prefix) whose answer can be told from every other reply by its
    // prefix and that change nothing in the controller. Empty for protocols whose replies all look
    // alike.
    std::vector<std::pair<std::string, std::string>> tellingQueries;

    // Stores the arguments. Storing them anew reads what is waiting on a port still open and
    // forgets the replies owed on the earlier connection (ReplyLedger::Forget): the user connects
    // again.
    void Store(int portIndex, int baud, int data, int parity, int stop, int flow);
    // The open and close of the drivers whose connection lasts one command: stores the
    // arguments and tries the port once (the result is the connected flag); closes the port
    // when that try had succeeded.
    BOOL StoreAndTry(int portIndex, int baud, int data, int parity, int stop, int flow);
    void CloseIfConnected();
    // Opens the port with the stored arguments (the port takes stop, parity, data). A port held
    // open while replies are owed is used as it is, unless its device has gone.
    BOOL OpenPort();
    // Closes the port; while the book owes lines, awaited or given up, it stays open (held), so
    // that none of them is emptied unread and their count stays true. The connected flag is
    // cleared either way.
    void ClosePort();
    // Brings up the connection of a command. One that is up (held across commands, or kept for
    // a jog) and whose device is still there is used as it is: false. Otherwise the port is
    // opened, anew when its device has gone (a read or write failed, the line hung up: what it
    // owed is forgotten) or when the connection's open or set-up failed before: the connected
    // flag is the open's result, true when the port opened now, and the driver then sets the
    // device up. So a connection held from the facade's Open is tried again at every command.
    bool Connect();
    // Gives the port up for another driver (the user chose another controller): closes it, held
    // or not, forgets what was owed, and leaves the connection closed with the auto-connect
    // flag 1. Nothing is sent: the device on the line may not be this driver's.
    void Release();
    // A command counts as sent when the port wrote more than 0 bytes. A failed write on a line
    // whose device has gone closes the port.
    BOOL Send(const char* text);
    BOOL SendF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool AutoConnect() { return port.GetAutoConnect() == 1; }

    // The reply lines the link still waits for.
    size_t OwedReplies() const { return ledger_.Awaited(); }
    // The words the protocol's replies begin with: only a line that begins with one of them is a
    // reply, counted as one; the other lines a controller sends beside its replies are not.
    void SetReplyWords(std::vector<std::string> words);
    // Sends a query and reads its reply line (CR LF kept, at most 255 characters, within the
    // reply time); lines that `isAnswer` refuses, and "?", "OK" and empty lines, are not taken.
    // In step, what is pending is discarded first, and while the line has shown trouble lately
    // (Wary) the last of the answers that come within kAnswerGraceMs is taken. Out of step, the owed replies
    // are waited for before the query goes out (lentMs, else until the debt ends); once the debt ended, the
    // query's one line must be followed by a quiet reply time. A query without an answer leaves it owed.
    bool Query(const char* command, std::string& line, const LineCheck& isAnswer = {});
    // Sends a query and reads the line that begins with `prefix`, other lines dropped; when it
    // does not come, `lines` replies of that word are owed. Out of step, a query whose reply word
    // no owed reply shares needs nothing more: its own line, in order after them all, puts the
    // link back in step. Else the link first gets back in step (GetInStep); when it cannot, the
    // query is not sent.
    bool QueryPrefixed(const char* command, const std::string& prefix, std::string& rest, int lines = 1);
    // Reads the line that begins with `prefix` (a further reply of the last query); a failure
    // leaves it owed.
    bool ReadPrefixed(const std::string& prefix, std::string& rest);

    // The motion bookkeeping of the waits: a motion is about to be sent (BeginMotion), then for
    // each axis it moves, its kind. An absolute move has its target; a relative one (`delta` in
    // the program's sense) has one when the position before it is known; a jog has none.
    void BeginMotion();
    void MoveSentAbs(int axis, int target);
    void MoveSentRel(int axis, int delta);
    void MoveSentJog(int axis);
    // True when the position `pos` of `axis` may end a wait: the axis did not move, or its target
    // is unknown (a jog), or `pos` is within the resolution of the target.
    bool EndAgrees(int axis, int pos) const;
    // The wait of the motion ended (`ok`) at `pos`, or failed (the position is then unknown).
    void WaitEnded(int axis, bool ok, int pos);
    // Where `axis` is as a relative step begins (`ok`: read now, and the book trusts the read), or
    // that it is unknown: the step's target counts from it. The controller's own knob may have
    // moved the drive since the last wait ended.
    void StepBegins(int axis, bool ok, int pos);
    // The wait for the end of the motion of `axis` by position polling (WaitPositionSettled with
    // the axis's target and the drive's resolution); notes where it ended.
    bool PositionSettles(int axis, DWORD pauseMs, const std::function<BOOL(int*)>& read);
    // Whether a position read now may be kept: the reply ledger (ReplyLedger) knows that every
    // line the link takes answers its own query. After the link gave owed replies up, a controller
    // that answers later than it waits still sends them, and the link takes each for the answer
    // to a later query, until the count of lines closes or the ledger's bound has passed. All that
    // came since the last read is read and counted first, a line on its way included (nothing is
    // sent).
    bool KeptReadsTrusted();

private:
    // Gets the link back in step for a query whose reply begins with `prefix` when an owed reply
    // could be mistaken for it, or a line came that the link could not place: a telling query
    // whose word no owed reply shares, answered with nothing else pending; without one, the owed
    // replies are counted off until they come or the debt ends, and then a quiet reply time. False
    // when that does not end within `lentMs` or until the debt ends, whichever is given.
    bool GetInStep(const std::string& prefix);
    // Waits for the owed replies, counting them off, within `capMs`: true once none is owed
    // (they came, or the debt ended because no byte came for kLateReplyMs).
    bool AwaitOwed(DWORD capMs);
    // Ends the debt when no byte has come for longer than kLateReplyMs.
    void ExpireDebt();
    // Discards what is pending; something waiting means the link is not sure to be in step.
    void Purge();
    // Reads what is waiting now and counts its whole lines (LineCame); a part of a line is dropped.
    // True when a reply line or a part of a line was waiting.
    bool Drain();
    // Reads what has come, and a line on its way until no byte comes for kAnswerGraceMs (within a
    // reply time): each line counted. True when a reply line came.
    bool ReadWhatCame();
    // A line came, by whatever read: the book counts it when it is a reply (true).
    bool LineCame(const std::string& raw);
    // Sends a query owed `lines` reply lines of `word` or `check` (the book's entry, else 0).
    unsigned SendQuery(const char* command, int lines = 1, const std::string& word = {},
                       const LineCheck& check = {});
    // The line showed trouble now (NoteTrouble); the link is also out of step (MarkUnsure).
    void NoteTrouble();
    void MarkUnsure();
    // Whether an answer in step is followed by the look for a repeated one (kAnswerGraceMs).
    bool Wary() const;
    // Whether `pos` is within the resolution of the known target of the last motion of `axis`.
    bool NearTarget(int axis, int pos) const;
    // Reads for `ms` and returns true when no byte came; a line that came is counted off.
    bool QuietFor(DWORD ms);
    // Notes that the replies of a query did not come: they stay owed.
    void Owe();
    // Whether an owed reply and a reply beginning with `prefix` could be mistaken for each other.
    bool Owes(const std::string& prefix) const { return ledger_.Awaits(prefix); }
    // Reads the next line of the link within `limitMs` from `start`; the owed reply it answers,
    // if any, is no longer owed. 1 a line, 0 time over, -1 the port failed (it is then closed).
    int NextLine(DWORD start, DWORD limitMs, std::string& line);
    // Reads lines until one begins with `prefix` (CR and LF not stored, at most 255 characters);
    // 1 with the text after it in `rest`, 0 time over, -1 the port failed or the line was too long.
    int NextPrefixed(DWORD start, DWORD limitMs, const std::string& prefix, std::string& rest);
    // The device has gone: the port is closed and what was owed no longer waited for.
    void Gone();
    // What was owed is no longer waited for, though it may still come: the book doubts.
    void GiveUpOwed();

    ReplyAssembler lines_;
    std::string lastLine_; // the last reply line that came (CR LF not stored)
    DWORD heard_ = 0;      // when a byte last came, or a reply was last owed
    DWORD troubleAt_ = 0;  // when the line last showed trouble
    bool trouble_ = false; // it has shown trouble since the port was opened
    bool unsure_ = false;  // a line came that the link could not place, or the debt ended
    bool held_ = false;
    bool lineCounted_ = false; // the last line NextLine read was a reply the book counted
    unsigned lastTicket_ = 0;  // the book's entry of the last query sent
    // The one book of the lines owed, kept across a reconnect and a replug: a late line may still come.
    ReplyLedger ledger_;
    AxisMotion axes_[2];
};

// Reads characters until a line feed has been appended; the line keeps its CR LF. Fails when
// 3000 ms pass from `start`, on a read error, or when the line grows past 255 characters.
bool ReadReplyLine(CSerialPort& port, std::string& line);

// Reads lines (CR and LF not stored) until one begins with `prefix`; other lines are dropped.
// The whole receive is limited to 3000 ms. `rest` gets the text after the prefix. A line longer
// than 255 characters fails the receive.
bool ReadPrefixedLine(CSerialPort& port, const std::string& prefix, std::string& rest);

// The decimal number read from text[from]: blanks, an optional sign, digits; what follows the
// digits is not part of it. False when no digit follows or the value does not fit an int.
// Nothing at or past `to` is looked at (a fixed field's end).
bool ParseIntField(const std::string& text, size_t from, size_t to, int* value);
// A reply line (CR LF kept) ends with its one line feed, only CRs before it (CR LF, CR CR LF),
// and holds no CR with text after it: a line that ran into the next one (its line feed lost)
// does. The replies that all look alike (the status and position lines of the colon-command
// controllers and the Motor-Focus System) must: such a line would count as one reply where two
// came. A worded line does not store its CRs at all.
bool EndsOnce(const std::string& line);

// The wait for the end of a motion by position polling: reads the position, then again every
// `pauseMs` (0: at once) until two readings in a row agree and `atTarget` takes the reading (true,
// the reading in `*settled`). Two readings agree when they are equal, or when both are within
// `resolution` of the motion's known target and of each other (`nearTarget`: a drive whose last
// digit flickers at rest); elsewhere only equal readings do, so that a drive still moving is not
// taken for one at rest. Two agreeing readings that `atTarget` refuses are read once more: a third
// agreeing one ends the wait with false (the motion stopped elsewhere, or never began), another
// goes on polling (one of the two was a repeated reply). A failed read, or 30000 ms, ends the wait
// with false; stopping the motion is the caller's.
bool WaitPositionSettled(CSerialPort& port, DWORD pauseMs, const std::function<BOOL(int*)>& read,
                         int* settled = nullptr, const std::function<bool(int)>& atTarget = {},
                         const std::function<bool(int)>& nearTarget = {}, int resolution = 0);
