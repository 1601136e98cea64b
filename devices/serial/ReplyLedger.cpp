#include "devices/serial/ReplyLedger.h"

#include "devices/serial/ControllerLink.h"
#include "platform/Time.h"

#include <algorithm>

std::string StrippedLine(const std::string& raw) {
    std::string line;
    for (char c : raw)
        if (c != '\r' && c != '\n')
            line.push_back(c);
    return line;
}

bool IsNoiseLine(const std::string& text) {
    return text.empty() || text == "?" || text == "OK";
}

unsigned ReplyLedger::Sent(int lines, const std::string& word, const LineCheck& check) {
    const unsigned ticket = ++tickets_;
    for (int i = 0; i < lines; ++i)
        owed_.push_back({ticket, word, check, GetTickCount(), true});
    return ticket;
}

bool ReplyLedger::Answers(const Line& owed, const std::string& raw) const {
    if (owed.check)
        return owed.check(raw);
    const std::string text = StrippedLine(raw);
    return text.compare(0, owed.word.size(), owed.word) == 0;
}

bool ReplyLedger::Came(const std::string& raw) {
    const std::string text = StrippedLine(raw);
    if (IsNoiseLine(text) || (isReply_ && !isReply_(raw)))
        return false;
    const auto it = std::find_if(owed_.begin(), owed_.end(), [&](const Line& l) { return Answers(l, raw); });
    if (it == owed_.end()) {
        // A reply that answers nothing owed: the count cannot tell which line answers what.
        countable_ = false;
        doubt_ = true;
        lastTrouble_ = GetTickCount();
        return true;
    }
    const DWORD took = TicksSince(it->asked);
    if (took > kReplyTimeoutMs)
        longestLate_ = std::max(longestLate_, took);
    // The lines owed before it would have come first: they are lost.
    owed_.erase(owed_.begin(), it + 1);
    if (doubt_ && countable_ && owed_.empty())
        doubt_ = false; // every line owed has come: none given up is still on its way
    return true;
}

void ReplyLedger::Settled(unsigned ticket, size_t stillAwaited) {
    const size_t ofTicket =
        std::count_if(owed_.begin(), owed_.end(), [&](const Line& l) { return l.ticket == ticket; });
    size_t release = ofTicket > stillAwaited ? ofTicket - stillAwaited : 0;
    for (Line& l : owed_) {
        if (l.ticket > ticket || (l.ticket == ticket && release-- == 0))
            break;
        l.awaited = false;
        doubt_ = true;
    }
}

void ReplyLedger::Unanswered() {
    lastTrouble_ = GetTickCount();
}

void ReplyLedger::GiveUp() {
    // The trouble was the query that went unanswered (Unanswered), not the giving up.
    for (Line& l : owed_) {
        l.awaited = false;
        doubt_ = true;
    }
}

void ReplyLedger::Forget() {
    if (doubt_ && !owed_.empty())
        countable_ = false; // the count can no longer close
    owed_.clear();
}

size_t ReplyLedger::Awaited() const {
    return std::count_if(owed_.begin(), owed_.end(), [](const Line& l) { return l.awaited; });
}

bool ReplyLedger::Awaits(const std::string& word) const {
    return std::any_of(owed_.begin(), owed_.end(), [&](const Line& l) {
        if (!l.awaited)
            return false;
        const size_t n = std::min(l.word.size(), word.size());
        return l.check || n == 0 || l.word.compare(0, n, word, 0, n) == 0;
    });
}

DWORD ReplyLedger::Bound() const {
    return std::clamp<DWORD>(longestLate_ + kReplyTimeoutMs, kLostForGoodMinMs, kLostForGoodMaxMs);
}

bool ReplyLedger::Trusted() {
    if (doubt_ && TicksSince(lastTrouble_) > Bound()) {
        // What is still owed is taken as lost for good; a line of it that comes after all is
        // unplaced and doubted again.
        owed_.erase(std::remove_if(owed_.begin(), owed_.end(), [](const Line& l) { return !l.awaited; }),
                    owed_.end());
        doubt_ = false;
        countable_ = true;
    }
    return !doubt_;
}
