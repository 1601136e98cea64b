#include "devices/serial/ControllerLink.h"

#include "platform/Time.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
bool BeginsWith(const std::string& line, const std::string& prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int ReplyAssembler::Next(CSerialPort& port, DWORD start, DWORD limitMs, std::string& line, size_t stopPast) {
    // Each read sleeps until a byte comes or the time is up, never longer than what is left.
    const int saved = port.GetReadTimeout();
    int result = 0;
    while (!port.IsTimeOver(start, limitMs)) {
        DWORD left = limitMs - TicksSince(start) + 1;
        port.SetReadTimeout(static_cast<int>(left < static_cast<DWORD>(saved) ? left : saved));
        char c = 0;
        int n = port.Read(&c, 1);
        if (n < 0) {
            result = -1;
            break;
        }
        if (n == 0)
            continue;
        if (stopPast > 0 && length + crlf >= stopPast) {
            result = -2;
            break;
        }
        if (text.size() < 2 * kReplyLineMax)
            text.push_back(c);
        (c == '\r' || c == '\n' ? crlf : length) += 1;
        if (c == '\n') {
            line = text;
            Clear();
            result = 1;
            break;
        }
    }
    port.SetReadTimeout(saved);
    return result;
}

void ControllerLink::Store(int portIndex, int baud, int data, int parity, int stop, int flow) {
    // What waits on a port still open is read and counted: it belongs to the old connection.
    if (port.HasHandle())
        Drain();
    if (held_) {
        held_ = false;
        port.Close();
    }
    ledger_.Forget();
    lines_.Clear();
    unsure_ = false;
    nPort = portIndex;
    nBaud = baud;
    nData = data;
    nParity = parity;
    nStop = stop;
    nFlow = flow;
}

BOOL ControllerLink::StoreAndTry(int portIndex, int baud, int data, int parity, int stop, int flow) {
    Store(portIndex, baud, data, parity, stop, flow);
    connected = OpenPort();
    return connected;
}

void ControllerLink::CloseIfConnected() {
    if (connected)
        ClosePort();
}

BOOL ControllerLink::OpenPort() {
    if (held_ && port.HasHandle() && !port.LineLost())
        return TRUE;
    if (held_)
        Gone(); // the device of the held port went away: a new one owes nothing
    held_ = false;
    lines_.Clear();
    return port.Open(nPort, nBaud, nStop, nParity, nData, nFlow);
}

void ControllerLink::ClosePort() {
    connected = FALSE;
    ledger_.Trusted(); // what the bound takes as lost is owed no more
    held_ = !ledger_.Empty() && port.HasHandle() && !port.LineLost();
    if (!held_)
        port.Close();
}

bool ControllerLink::Connect() {
    const bool gone = port.HasHandle() ? port.LineLost() : connected != FALSE;
    if (connected && !gone)
        return false;
    if (gone)
        Gone(); // the device has gone (or the port was closed at its failed read): what it owed goes
    else if (port.HasHandle())
        ClosePort(); // the open or the set-up failed: closed, or held for what it still owes
    connected = OpenPort();
    return connected != FALSE;
}

void ControllerLink::Release() {
    Gone();
    connected = FALSE;
    port.SetAutoConnect(1);
}

BOOL ControllerLink::Send(const char* text) {
    if (port.Write(text) > 0)
        return TRUE;
    if (port.LineLost())
        Gone();
    return FALSE;
}

BOOL ControllerLink::SendF(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0 || n >= static_cast<int>(sizeof buffer))
        return FALSE;
    return Send(buffer);
}

void ControllerLink::Gone() {
    port.Close();
    held_ = false;
    GiveUpOwed();
    unsure_ = false; // the port opened anew holds nothing of the old device
}

void ControllerLink::GiveUpOwed() {
    // A controller still on the line (behind an adapter replugged) may send them yet.
    ledger_.GiveUp();
    lines_.Clear();
}

void ControllerLink::SetReplyWords(std::vector<std::string> words) {
    ledger_.SetReplyLine([words = std::move(words)](const std::string& raw) {
        const std::string text = StrippedLine(raw);
        return std::any_of(words.begin(), words.end(),
                           [&](const std::string& w) { return BeginsWith(text, w); });
    });
}

void ControllerLink::Owe() {
    heard_ = GetTickCount();
    NoteTrouble();
    ledger_.Unanswered();
}

void ControllerLink::ExpireDebt() {
    // Bytes waiting unread came: the debt is not over while they have not been looked at.
    if (ledger_.Awaited() > 0 && TicksSince(heard_) > kLateReplyMs && port.Pending() == 0) {
        GiveUpOwed();
        MarkUnsure();
    }
}

int ControllerLink::NextLine(DWORD start, DWORD limitMs, std::string& line) {
    const size_t before = lines_.text.size();
    int n = lines_.Next(port, start, limitMs, line);
    if (n == 1 || lines_.text.size() != before)
        heard_ = GetTickCount();
    if (n == -1) {
        Gone();
        return -1;
    }
    if (n == 1) {
        // The book counts it off what is owed; a line that is no reply (a "?" or an "OK" sent
        // unasked, a line the protocol's replies never begin with) changes nothing.
        lineCounted_ = LineCame(line);
        if (lineCounted_)
            lastLine_ = StrippedLine(line);
        else if (IsNoiseLine(StrippedLine(line)))
            NoteTrouble();
    }
    return n;
}

int ControllerLink::NextPrefixed(DWORD start, DWORD limitMs, const std::string& prefix, std::string& rest) {
    for (;;) {
        std::string raw;
        int n = NextLine(start, limitMs, raw);
        if (n != 1)
            return n;
        // A worded line ends at its line feed; a CR anywhere in it is not part of it.
        std::string line = StrippedLine(raw);
        if (!BeginsWith(line, prefix))
            continue;
        if (line.size() > kReplyLineMax)
            return -1;
        rest = line.substr(prefix.size());
        return 1;
    }
}

bool ControllerLink::QuietFor(DWORD ms) {
    const size_t before = lines_.text.size();
    std::string line;
    int n = NextLine(GetTickCount(), ms, line);
    return n == 0 && lines_.text.size() == before;
}

void ControllerLink::NoteTrouble() {
    troubleAt_ = GetTickCount();
    trouble_ = true;
}

void ControllerLink::MarkUnsure() {
    unsure_ = true;
    NoteTrouble();
}

bool ControllerLink::Wary() const {
    return trouble_ && TicksSince(troubleAt_) < kWaryMs;
}

void ControllerLink::Purge() {
    if (Drain())
        MarkUnsure();
}

bool ControllerLink::Drain() {
    std::string text = lines_.text;
    lines_.Clear();
    // What is there now, not what keeps coming (a controller sending without end).
    DWORD left = port.Pending();
    const bool any = !text.empty() || left > 0;
    char buffer[512];
    while (left > 0) {
        // The bytes are there: the read returns at once.
        const int got = port.Read(buffer, static_cast<int>(left < sizeof buffer ? left : sizeof buffer));
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
        left -= std::min(static_cast<DWORD>(got), left);
    }
    // A part of a line is dropped; its end, when it comes, is counted as the line it is.
    bool reply = false;
    size_t from = 0;
    for (size_t end = 0; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        reply = LineCame(text.substr(from, end + 1 - from)) || reply;
    return any && (reply || from < text.size());
}

bool ControllerLink::ReadWhatCame() {
    bool reply = false;
    const DWORD start = GetTickCount();
    while ((port.Pending() > 0 || !lines_.text.empty()) && !port.IsTimeOver(start, kReplyTimeoutMs)) {
        const size_t before = lines_.text.size();
        std::string line;
        const int n = NextLine(GetTickCount(), kAnswerGraceMs, line);
        reply = (n == 1 && lineCounted_) || reply;
        if (n == -1 || (n == 0 && lines_.text.size() == before))
            break; // the port failed, or a part of a line that stopped coming
    }
    return reply;
}

bool ControllerLink::LineCame(const std::string& raw) {
    return ledger_.Came(raw);
}

unsigned ControllerLink::SendQuery(const char* command, int lines, const std::string& word,
                                   const LineCheck& check) {
    if (!Send(command))
        return 0;
    lastTicket_ = ledger_.Sent(lines, word, check);
    return lastTicket_;
}

bool ControllerLink::AwaitOwed(DWORD capMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        ExpireDebt();
        if (ledger_.Awaited() == 0)
            return true;
        const DWORD spent = TicksSince(start);
        const DWORD quiet = TicksSince(heard_);
        if (spent > capMs || !port.HasHandle())
            return false;
        DWORD limit = capMs - spent;
        if (quiet <= kLateReplyMs && kLateReplyMs - quiet < limit)
            limit = kLateReplyMs - quiet;
        std::string line;
        if (NextLine(GetTickCount(), limit + 1, line) == -1)
            return false;
    }
}

bool ControllerLink::GetInStep(const std::string& prefix) {
    const DWORD cap = lentMs > 0 ? lentMs : kLateReplyMs + kReplyTimeoutMs;
    const DWORD start = GetTickCount();
    for (;;) {
        ExpireDebt();
        if (!unsure_ && (ledger_.Awaited() == 0 || !Owes(prefix)))
            return true;
        if (TicksSince(start) > cap || !port.HasHandle())
            return false;
        const std::pair<std::string, std::string>* telling = nullptr;
        for (const auto& q : tellingQueries)
            if (!Owes(q.second)) {
                telling = &q;
                break;
            }
        if (telling) {
            // Every line before its answer is discarded; its answer comes after every owed one.
            Drain();
            std::string rest;
            const unsigned ticket = SendQuery(telling->first.c_str(), 1, telling->second);
            if (ticket == 0)
                return false;
            int n = NextPrefixed(GetTickCount(), kReplyTimeoutMs, telling->second, rest);
            if (n == -1)
                return false;
            if (n == 1) {
                // Its answer came after every owed one: the link waits for none of them.
                ledger_.Settled(ticket);
                unsure_ = !QuietFor(kAnswerGraceMs); // nothing else may be pending
                continue;
            }
            Owe(); // it may still come
            continue;
        }
        if (ledger_.Awaited() == 0) {
            // Nothing owed and no telling query: a quiet reply time puts the link in step.
            if (QuietFor(kReplyTimeoutMs))
                unsure_ = false;
            continue;
        }
        // Every owed word is owed: count them off until they come or the debt ends.
        const DWORD left = cap - TicksSince(start);
        if (!AwaitOwed(left))
            return false;
    }
}

bool ControllerLink::Query(const char* command, std::string& line, const LineCheck& isAnswer) {
    line.clear();
    answered = false;
    if (!port.HasHandle())
        return false;
    // The owed replies come before the query goes out, or the debt ends; else it is not sent.
    if (!AwaitOwed(lentMs > 0 ? lentMs : kLateReplyMs + 1))
        return false;
    Purge();
    // Kept in the book with the query's entry: it holds its own copy of the check.
    const LineCheck taken = [isAnswer](const std::string& raw) {
        const std::string text = StrippedLine(raw);
        return !IsNoiseLine(text) && EndsOnce(raw) && (!isAnswer || isAnswer(raw));
    };
    for (int tries = 0; tries < 3; ++tries) {
        // In step, a further answer within a short time replaces the first (a repeated reply that
        // came before it); getting back in step, the one answer must be followed by a quiet reply
        // time.
        const bool resync = unsure_;
        const unsigned ticket = SendQuery(command, 1, {}, taken);
        if (ticket == 0)
            return false;
        const DWORD sent = GetTickCount();
        std::string got;
        int count = 0;
        int n = 1;
        while (count == 0 && n == 1) {
            std::string raw;
            n = lines_.Next(port, sent, kReplyTimeoutMs, raw, kReplyLineMax);
            if (n == 1)
                LineCame(raw);
            if (n == 1 || n == -2) {
                heard_ = GetTickCount();
                answered = true;
            }
            if (n == 1 && taken(raw)) {
                got = raw;
                count = 1;
            } else if (n == 1) {
                NoteTrouble(); // a line that cannot answer this query
            }
        }
        if (n == -1)
            Gone();
        if (count == 0) {
            if (n == 0 || n == -2) {
                // A line cut off at its limit still ends with its own line feed: that one is owed.
                Owe();
            }
            return false;
        }
        const DWORD quiet = resync ? kReplyTimeoutMs : kAnswerGraceMs;
        bool clean = true;
        for (bool look = resync || Wary(); look;) {
            std::string raw;
            n = lines_.Next(port, GetTickCount(), quiet, raw, kReplyLineMax);
            if (n == 0 && lines_.text.empty())
                break;
            if (n == -1) {
                Gone();
                return false;
            }
            heard_ = GetTickCount();
            if (n == 1) {
                LineCame(raw);
                NoteTrouble(); // a second line after the answer: a repeated reply or a stray one
            }
            if (n == 1 && taken(raw)) {
                got = raw;
                ++count;
            } else if (n != 1) {
                lines_.Clear();
                clean = false;
                break;
            }
        }
        ledger_.Settled(ticket); // an answer came: the link waits for no line of it
        if (!resync || (clean && count == 1)) {
            unsure_ = resync ? false : !clean;
            line = got;
            return true;
        }
        // More than one answer came: the line is quiet now, but which one answered is unknown.
        unsure_ = !clean;
    }
    return false;
}

bool ControllerLink::QueryPrefixed(const char* command, const std::string& prefix, std::string& rest,
                                   int lines) {
    rest.clear();
    if (!port.HasHandle())
        return false;
    if (ledger_.Awaited() == 0)
        Purge();
    if (!GetInStep(prefix))
        return false;
    if (ledger_.Awaited() == 0)
        Purge();
    if (unsure_ && !GetInStep(prefix))
        return false;
    // A repeat of the last reply could be taken for this one's answer when it has the same word.
    const bool repeatable = BeginsWith(lastLine_, prefix);
    const unsigned ticket = SendQuery(command, lines, prefix);
    if (ticket == 0)
        return false;
    int n = NextPrefixed(GetTickCount(), kReplyTimeoutMs, prefix, rest);
    if (n == 1) {
        if (lines == 1 && repeatable && Wary()) {
            // A repeated reply may have come just before this one: a later line of the word is
            // the answer.
            std::string later;
            int m = 0;
            while ((m = NextPrefixed(GetTickCount(), kAnswerGraceMs, prefix, later)) == 1)
                rest = later;
            if (m == -1) {
                rest.clear();
                return false; // a later line that cannot be read: which one answered is unknown
            }
            if (!lines_.text.empty()) {
                lines_.Clear();
                MarkUnsure();
            }
        }
        // The further lines of its reply are still awaited (ReadPrefixed).
        ledger_.Settled(ticket, static_cast<size_t>(lines - 1));
        return true;
    }
    if (n != -1)
        Owe();
    return false;
}

bool ControllerLink::ReadPrefixed(const std::string& prefix, std::string& rest) {
    rest.clear();
    int n = NextPrefixed(GetTickCount(), kReplyTimeoutMs, prefix, rest);
    if (n == 1) {
        ledger_.Settled(lastTicket_);
        return true;
    }
    if (n != -1)
        Owe();
    return false;
}

void ControllerLink::BeginMotion() {
    axes_[0].moved = axes_[1].moved = false;
}

void ControllerLink::MoveSentAbs(int axis, int target) {
    AxisMotion& a = axes_[axis & 1];
    a.moved = a.known = true;
    a.target = target;
    a.atKnown = false;
}

void ControllerLink::MoveSentRel(int axis, int delta) {
    AxisMotion& a = axes_[axis & 1];
    // A target past the range of a count is none the drive can report: it is not known.
    const long long target = static_cast<long long>(a.at) + delta;
    const bool known = a.atKnown && target >= INT_MIN && target <= INT_MAX;
    MoveSentAbs(axis, known ? static_cast<int>(target) : 0);
    a.known = known;
}

void ControllerLink::MoveSentJog(int axis) {
    MoveSentAbs(axis, 0);
    axes_[axis & 1].known = false;
}

bool ControllerLink::EndAgrees(int axis, int pos) const {
    const AxisMotion& a = axes_[axis & 1];
    return !a.moved || !a.known || NearTarget(axis, pos);
}

void ControllerLink::WaitEnded(int axis, bool ok, int pos) {
    AxisMotion& a = axes_[axis & 1];
    a.atKnown = ok;
    a.at = pos;
}

void ControllerLink::StepBegins(int axis, bool ok, int pos) {
    // A read the book doubts may answer an earlier query: no place to count from.
    WaitEnded(axis, ok && ledger_.Trusted(), pos);
}

bool ControllerLink::KeptReadsTrusted() {
    // What came since the last read is read and counted as the next query would: off what is
    // owed, or else as lines that came unasked.
    if (port.HasHandle() && !port.LineLost()) {
        const bool awaited = ledger_.Awaited() > 0;
        if (ReadWhatCame() && !awaited)
            MarkUnsure();
        ExpireDebt();
    }
    return ledger_.Trusted();
}

bool ControllerLink::NearTarget(int axis, int pos) const {
    const AxisMotion& a = axes_[axis & 1];
    const long long diff = static_cast<long long>(pos) - a.target;
    return a.moved && a.known && diff <= resolution && -diff <= resolution;
}

bool ControllerLink::PositionSettles(int axis, DWORD pauseMs, const std::function<BOOL(int*)>& read) {
    int at = 0;
    const bool settled = WaitPositionSettled(
        port, pauseMs, read, &at, [this, axis](int pos) { return EndAgrees(axis, pos); },
        [this, axis](int pos) { return NearTarget(axis, pos); }, resolution);
    WaitEnded(axis, settled, at);
    return settled;
}

bool ReadReplyLine(CSerialPort& port, std::string& line) {
    line.clear();
    ReplyAssembler lines;
    int n = lines.Next(port, GetTickCount(), kReplyTimeoutMs, line, kReplyLineMax);
    if (n == -2)
        line = lines.text;
    return n == 1;
}

bool ReadPrefixedLine(CSerialPort& port, const std::string& prefix, std::string& rest) {
    rest.clear();
    ReplyAssembler lines;
    const DWORD start = GetTickCount();
    for (;;) {
        std::string raw;
        if (lines.Next(port, start, kReplyTimeoutMs, raw) != 1)
            return false;
        std::string line = StrippedLine(raw);
        if (line.size() > kReplyLineMax)
            return false;
        if (BeginsWith(line, prefix)) {
            rest = line.substr(prefix.size());
            return true;
        }
    }
}

bool ParseIntField(const std::string& text, size_t from, size_t to, int* value) {
    if (to > text.size())
        to = text.size();
    size_t i = from;
    while (i < to && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < to && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Leading zeros are no digits of the value: a number padded with zeros past ten digits is
    // read. Past ten digits of the value it cannot fit; the accumulation stops there.
    const size_t begin = i;
    while (i < to && text[i] == '0')
        ++i;
    long long v = 0;
    size_t digits = 0;
    while (i < to && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i++] - '0');
        if (++digits > 10)
            return false;
    }
    if (i == begin)
        return false;
    if (negative)
        v = -v;
    if (v < -2147483648LL || v > 2147483647LL)
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool EndsOnce(const std::string& line) {
    if (line.empty() || line.back() != '\n')
        return false;
    const size_t end = line.find_first_of("\r\n");
    return line.find_first_not_of('\r', end) == line.size() - 1;
}

bool WaitPositionSettled(CSerialPort& port, DWORD pauseMs, const std::function<BOOL(int*)>& read,
                         int* settled, const std::function<bool(int)>& atTarget,
                         const std::function<bool(int)>& nearTarget, int resolution) {
    // At the target a reading may flicker by the drive's resolution at rest; elsewhere it must
    // repeat exactly, so that a drive still moving is never taken for one at rest.
    const auto agree = [&](int a, int b) {
        const long long diff = static_cast<long long>(a) - b;
        return diff == 0 ||
               (nearTarget && nearTarget(a) && nearTarget(b) && diff <= resolution && -diff <= resolution);
    };
    DWORD start = GetTickCount();
    int last = 0;
    if (!read(&last))
        return false;
    int equal = 0; // readings in a row that agree with the one before
    for (;;) {
        if (pauseMs > 0)
            Sleep(pauseMs);
        int now = 0;
        if (!read(&now))
            return false;
        equal = agree(now, last) ? equal + 1 : 0;
        if (equal > 0) {
            if (settled)
                *settled = now;
            const bool agrees = !atTarget || atTarget(now);
            if (agrees)
                return true;
            if (equal >= 2)
                return false;
        }
        last = now;
        if (port.IsTimeOver(start, kWaitStopTimeoutMs))
            return false;
    }
}
