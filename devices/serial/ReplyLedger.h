// The one book of the reply lines a link is owed, and whether the lines it reads now answer the
// queries it sends now.
//
// Every query enters the lines it is owed (none, one or two, each with the word it begins with or
// the check of its layout). Replies come in the order of their queries, so a reply line answers
// the first line owed that it can be; the lines owed before it did not come and never will (a
// later reply came first): they are lost. A line that can answer no line owed, yet is a reply of
// the protocol (a reply word, a layout the protocol answers with), came unplaced; a line that is
// no reply at all (a status, error or echo line a controller sends beside its replies, "?", "OK",
// an empty line) is no part of the count.
//
// While the link waits for an owed line itself, the line is awaited. Once the link stops waiting
// (no byte came for the time it waits, or it took another line for the answer), the line is given
// up but still owed: a controller that answers later than that still sends it, and the link takes
// it for the answer to a later query. From then on the book doubts every answer, until:
// - the count closes: every line owed has come, so nothing given up can still come (a controller
//   that stopped for a while and then answered all it owed); or
// - no query has gone unanswered, and no line come unplaced, for longer than the bound (Bound):
//   what is still owed is taken as lost for good (a controller switched off, a command that lost a
//   byte). A line later than the bound would be taken for a later query's answer; the bound grows
//   with the longest lateness measured on the line.
// A line that comes unplaced makes the book doubt, and then only the bound clears it.
#pragma once

#include "platform/WinTypes.h"

#include <deque>
#include <functional>
#include <string>

// The least and most time without an unanswered query or an unplaced line after which what was
// given up is taken as lost for good: a few seconds over the 30 s of a wait, and the longest
// lateness measured (plus a reply time) in between.
constexpr DWORD kLostForGoodMinMs = 35000;
constexpr DWORD kLostForGoodMaxMs = 45000;

// Whether a reply line (CR LF kept) can be the answer to a query; an empty check takes any line.
using LineCheck = std::function<bool(const std::string& line)>;

class ReplyLedger {
public:
    // A query went out that is owed `lines` lines beginning with `word` ("" any word) or passing
    // `check`. The number names its entry (Settled).
    unsigned Sent(int lines, const std::string& word = {}, const LineCheck& check = {});
    // A line came (CR LF kept). False when it is no reply of the protocol: no part of the count.
    // A reply answers the first line owed that it can be, and the lines owed before it are lost.
    bool Came(const std::string& raw);
    // The link took an answer for the query `ticket` and waits for `stillAwaited` more lines of it
    // at most, for no line owed before it. Such a line still in the book (the line taken was
    // booked to an earlier one) is given up, and the book doubts.
    void Settled(unsigned ticket, size_t stillAwaited = 0);
    // A query's line did not come within its reply time.
    void Unanswered();
    // The link no longer waits for the lines owed: they may still come.
    void GiveUp();
    // The user connects again: the lines owed are forgotten. A doubt then ends by the bound only.
    void Forget();
    // Whether the answers the link takes now answer their own queries (the bound is applied here).
    bool Trusted();
    // The time without an unanswered query or an unplaced line that clears a doubt by itself.
    DWORD Bound() const;
    // Lines owed, awaited or given up: while there are any, what comes is to be read and counted.
    bool Empty() const { return owed_.empty(); }
    // Lines the link still waits for, and whether one of them could be taken for a line of `word`.
    size_t Awaited() const;
    bool Awaits(const std::string& word) const;

    // Which lines are replies of the protocol: none given, every line but "", "?" and "OK".
    void SetReplyLine(LineCheck isReply) { isReply_ = std::move(isReply); }

private:
    struct Line {
        unsigned ticket;
        std::string word;
        LineCheck check;
        DWORD asked;
        bool awaited;
    };
    bool Answers(const Line& owed, const std::string& raw) const;

    std::deque<Line> owed_; // the lines owed, the oldest first
    LineCheck isReply_;
    unsigned tickets_ = 0;
    bool doubt_ = false;
    bool countable_ = true; // the doubt clears when the count closes (no line came unplaced)
    DWORD lastTrouble_ = 0; // the last query gone unanswered or line come unplaced
    DWORD longestLate_ = 0; // the longest time from a query to the late line that answered it
};

// The line without its CR and LF characters.
std::string StrippedLine(const std::string& raw);
// Lines that are never the answer to a query, nor an owed reply: nothing, "?" and "OK" (what a
// controller may send unasked).
bool IsNoiseLine(const std::string& text);
