// Whether the lines a link reads now answer the queries it sends now: the count of the reply lines
// its queries are owed and of the lines that came.
//
// Replies come in the order of their queries, and each query is owed a known number of lines, so
// the n-th line that comes answers the n-th line owed. While the link waits for its owed lines
// itself, they are what it takes; once it gave some up (no byte came for the time it waits), a
// controller that answers later than that still sends them, and the link takes each of them for
// the answer to a later query. From then on the ledger doubts every answer, until:
// - the count closes: every line owed has come, so nothing given up can still come (a controller
//   that stopped for a while and then answered all it owed); or
// - no query has gone unanswered, and no line come that the count could not place, for longer
//   than the bound (Bound): what was given up is taken as lost for good (a controller switched
//   off, a command that lost a byte). A line later than the bound would be taken for a later
//   query's answer; the bound grows with the longest lateness measured on the line.
// A line that comes when no line is owed (a line taken as lost came after all, or an unasked line
// that looks like a reply) makes the ledger doubt again, and then only the bound clears it.
#pragma once

#include "platform/WinTypes.h"

#include <deque>

// The least and most time without an unanswered query or an unplaced line after which what was
// given up is taken as lost for good: a few seconds over the 30 s of a wait, and the longest
// lateness measured (plus a reply time) in between.
constexpr DWORD kLostForGoodMinMs = 35000;
constexpr DWORD kLostForGoodMaxMs = 45000;

class ReplyLedger {
public:
    // A query went out that is owed `lines` lines.
    void Sent(int lines);
    // A reply line came (not a line that is never an answer: nothing, "?", "OK").
    void Came();
    // A query's line did not come within its reply time.
    void Unanswered();
    // The link gave owed lines up: they may still come.
    void GaveUp();
    // Whether the answers the link takes now answer their own queries (the bound is applied here).
    bool Trusted();
    // The time without an unanswered query or an unplaced line that clears a doubt by itself.
    DWORD Bound() const;
    size_t Owed() const { return owed_.size(); }

private:
    std::deque<DWORD> owed_; // when each line owed was asked for, the oldest first
    bool doubt_ = false;
    bool countable_ = true; // the doubt clears when the count closes (no line came unplaced)
    DWORD lastTrouble_ = 0; // the last query gone unanswered or line come unplaced
    DWORD longestLate_ = 0; // the longest time from a query to the late line that answered it
};
