#include "devices/serial/ReplyLedger.h"

#include "devices/serial/ControllerLink.h"
#include "platform/Time.h"

#include <algorithm>

void ReplyLedger::Sent(int lines) {
    for (int i = 0; i < lines; ++i)
        owed_.push_back(GetTickCount());
}

void ReplyLedger::Came() {
    if (owed_.empty()) {
        // More lines came than were asked for: the count cannot tell which line answers what.
        countable_ = false;
        doubt_ = true;
        lastTrouble_ = GetTickCount();
        return;
    }
    const DWORD took = TicksSince(owed_.front());
    owed_.pop_front();
    if (took > kReplyTimeoutMs)
        longestLate_ = std::max(longestLate_, took);
    if (doubt_ && countable_ && owed_.empty())
        doubt_ = false; // every line owed has come: none given up is still on its way
}

void ReplyLedger::Unanswered() {
    lastTrouble_ = GetTickCount();
}

void ReplyLedger::GaveUp() {
    // The trouble was the query that went unanswered (Unanswered), not the giving up.
    doubt_ = true;
}

DWORD ReplyLedger::Bound() const {
    return std::clamp<DWORD>(longestLate_ + kReplyTimeoutMs, kLostForGoodMinMs, kLostForGoodMaxMs);
}

bool ReplyLedger::Trusted() {
    if (doubt_ && TicksSince(lastTrouble_) > Bound()) {
        // What is still owed is taken as lost for good; a line of it that comes after all is
        // unplaced and doubted again.
        owed_.clear();
        doubt_ = false;
        countable_ = true;
    }
    return !doubt_;
}
