/*
 * Emulates a serial motion controller on a pseudo terminal served by its own thread. Start opens
 * the terminal, optionally points a symbolic link at it and runs Serve, which polls for bytes,
 * splits them into lines and passes each through TakeLine and HandleCreeping to the protocol's
 * HandleCommand. Replies return through Reply, Emit, EmitAfter and Transmit, where the failure
 * mode and the lost, late, extra and dropped-byte faults are applied in that order. All shared
 * state sits under mutex_, which the public setters take and under which HandleCommand and Reply
 * run. Test threads wait on commandSeen_ for command lines and on replugSeen_ for replugs.
 */
#include "tools/emulators/ControllerEmulator.h"
#include "tools/emulators/Emulators.h"

// The kernel's termios2 lets the emulator read the rate that the program set, whatever it is.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
// Filler characters that TooLong appends after the reply body, so the line holds at least this
// many before its CR LF.
constexpr size_t kTooLongPadding = 300;
// Sent whole in place of a reply, in Garbage mode or when the line runs at a rate other than the
// required one; it ends in CR LF so the client still sees one complete line.
const char kGarbage[] = "#?~*%!\r\n";
} // namespace

// random_ can be seeded from options_.seed here because options_ is declared before random_ and is
// therefore already constructed.
ControllerEmulator::ControllerEmulator(std::string protocol, EmulatorOptions options)
    : protocol_(std::move(protocol)), options_(std::move(options)), random_(options_.seed) {
    positionFile_ = options_.positionFile;
    // A position file named in the options takes precedence; otherwise the environment variable is
    // used, and a variable that is set but empty counts as unset.
    if (positionFile_.empty()) {
        if (const char* env = std::getenv("VANTOREL_STAGE_POSITION_FILE"); env && *env)
            positionFile_ = env;
    }
}

// Calling Shutdown a second time joins nothing and closes nothing, because running_ is already
// false and both descriptors are already -1.
ControllerEmulator::~ControllerEmulator() {
    Shutdown();
}

bool ControllerEmulator::OpenTerminal() {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    char name[128];
    // Replies never wait for the program: what the terminal will not take is dropped, as a line
    // drops what nobody listens to, so a client that stops reading never stalls the emulator.
    int flags = -1;
    // If any step fails, the new master is closed and master_ and slavePath_ keep their old
    // values. The non-blocking flag makes reads in Serve and writes in Transmit return EAGAIN
    // instead of waiting.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0 ||
        (flags = fcntl(master, F_GETFL)) < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(master);
        return false;
    }
    slavePath_ = name;
    master_ = master;
    // Holding the slave side open keeps the master readable while the program has the port
    // closed between its operations. The terminal starts raw so that nothing is echoed back.
    holder_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Failing to open the holder does not fail the call; the terminal still comes up, just without
    // the raw setup.
    if (holder_ >= 0) {
        termios2 t{};
        // The settings are applied to the slave side, so the program that opens it inherits them
        // until it changes them; GetLineSettings later reads back whatever it set, through the
        // master.
        if (ioctl(holder_, TCGETS2, &t) == 0) {
            t.c_iflag = 0;
            t.c_oflag = 0;
            t.c_lflag = 0;
            t.c_cflag |= CREAD | CLOCAL;
            t.c_cc[VMIN] = 0;
            t.c_cc[VTIME] = 0;
            ioctl(holder_, TCSETS2, &t);
        }
    }
    return true;
}

// The descriptors are reset to -1 so a repeated close is harmless; during a replug gap, poll
// ignores the negative descriptor and simply times out.
void ControllerEmulator::CloseTerminal() {
    if (holder_ >= 0)
        ::close(holder_);
    if (master_ >= 0)
        ::close(master_);
    holder_ = -1;
    master_ = -1;
}

bool ControllerEmulator::UpdateLink() {
    // With no link wanted or no terminal yet there is nothing to point at, and that counts as
    // success.
    if (linkPath_.empty() || slavePath_.empty())
        return true;
    // Made beside the link and renamed over it, so the name is never missing while it changes.
    std::string temp = linkPath_ + ".new" + std::to_string(getpid());
    ::unlink(temp.c_str());
    // The temporary name is, for example, "/tmp/stage.new1234" for process 1234. It is unlinked
    // first so a leftover from an earlier run cannot make symlink fail.
    if (::symlink(slavePath_.c_str(), temp.c_str()) != 0)
        return false;
    if (std::rename(temp.c_str(), linkPath_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The order matters: terminal first, then link, and running_ is set before the thread starts so
// Serve's loop runs. plugAt_ records the start time so WaitForTerminal reports it when no replug
// has happened.
bool ControllerEmulator::Start() {
    if (running_)
        return true;
    if (!OpenTerminal())
        return false;
    if (!UpdateLink()) {
        CloseTerminal();
        return false;
    }
    running_ = true;
    plugAt_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ControllerEmulator::Shutdown() {
    // exchange lets only the first caller join. The join comes before CloseTerminal so the serving
    // thread is no longer using the descriptors when they close.
    if (running_.exchange(false) && thread_.joinable())
        thread_.join();
    CloseTerminal();
    if (!linkPath_.empty()) {
        // The link goes with the emulator, unless another one has taken the name since.
        char target[256];
        // slavePath_ survives CloseTerminal, so the link is compared with the last terminal
        // served. A link that now points elsewhere is left in place.
        ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == slavePath_)
            ::unlink(linkPath_.c_str());
    }
}

bool ControllerEmulator::SetLinkPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    linkPath_ = path;
    // While serving, the link is made at once; before Start, Start makes it.
    return !running_ || UpdateLink();
}

bool ControllerEmulator::Replug(unsigned gapMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // When not serving, the replug happens directly on the caller's thread: close, count and
    // reopen, with no gap.
    if (!running_) {
        CloseTerminal();
        ++replugs_;
        return OpenTerminal() && UpdateLink();
    }
    // When serving, the request is handed to Serve, and the caller waits until Serve has closed
    // the old terminal or serving stops. With a gap, replugOk_ is still true at that moment
    // because the new terminal is only opened later; Shutdown in the meantime yields false.
    replugWanted_ = true;
    replugGapMs_ = gapMs;
    replugDone_ = false;
    replugSeen_.wait(lock, [&] { return replugDone_ || !running_; });
    return replugDone_ && replugOk_;
}

bool ControllerEmulator::WaitForTerminal(int ms, std::chrono::steady_clock::time_point* upAt) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also ends the wait when serving stops, and up then still requires terminalUp_.
    // If the wait times out while the terminal is down, upAt gets the time it is due rather than
    // the time it came up.
    const bool up = replugSeen_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return terminalUp_ || !running_;
    }) && terminalUp_;
    if (upAt)
        *upAt = plugAt_;
    return up;
}

// Runs on every turn of Serve and does nothing while the terminal is up or its due time is still
// ahead.
void ControllerEmulator::PlugInWhenDue() {
    if (terminalUp_ || std::chrono::steady_clock::now() < plugAt_)
        return;
    // The terminal is marked up and counted even when opening it failed; only replugOk_ records
    // the result.
    replugOk_ = OpenTerminal() && UpdateLink();
    plugAt_ = std::chrono::steady_clock::now();
    terminalUp_ = true;
    ++replugs_;
    replugSeen_.notify_all();
}

unsigned ControllerEmulator::Replugs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return replugs_;
}

void ControllerEmulator::SetLostReplies(double share, unsigned seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    lostShare_ = share;
    lostRandom_.seed(seed);
}

void ControllerEmulator::LoseReply(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The number is taken from the current serial: with replySerial_ at 7 and n = 1, loseAt_
    // becomes 8, and the next Emit raises the serial to 8 and loses that reply. An n of 0 or less
    // clears it.
    loseAt_ = n > 0 ? replySerial_ + n : 0;
}

void ControllerEmulator::SetExtraLines(double share, ExtraKind kind, unsigned seed, unsigned maxDelayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    extraShare_ = share;
    extraKind_ = kind;
    extraDelayMs_ = maxDelayMs;
    extraRandom_.seed(seed);
}

void ControllerEmulator::SetReplyForms(ReplyForms forms, unsigned seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    forms_ = forms;
    formRandom_.seed(seed);
}

unsigned ControllerEmulator::FormOf(unsigned count) {
    // With fewer than two forms there is no other form to choose.
    if (forms_ == ReplyForms::Usual || count < 2)
        return 0;
    // For count 4 with ReplyForms::Other, the result is 1 + r % 3, so always 1, 2 or 3 and never
    // the usual form 0.
    return 1 + static_cast<unsigned>(formRandom_() % (count - 1));
}

void ControllerEmulator::SetDroppedBytes(double share, unsigned seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropShare_ = share;
    // One sequence for each direction, so the bytes lost of the replies do not depend on how the
    // command bytes happened to arrive.
    dropInRandom_.seed(seed);
    dropOutRandom_.seed(seed ^ 0x9e3779b9u);
}

void ControllerEmulator::SetSilentFor(unsigned ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    silentUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A call with 0 sets the end to now, which SilentNow already treats as over. Nothing is sent
    // during a spell because no line reaches HandleCommand, so no reply is ever made.
    if (ms > 0) {
        // Switched off: what it still owed never goes out, and a half-heard line is forgotten.
        delayed_.clear();
        partial_.clear();
        partialGarbled_ = false;
    }
}

void ControllerEmulator::Pause(unsigned ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Serve checks this on every turn and only sleeps while it lasts. Incoming bytes wait in the
    // terminal, and delayed replies keep their due times, so they go out together once the pause
    // ends.
    pausedUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

bool ControllerEmulator::SilentNow() const {
    // Read by Serve with mutex_ held, which guards silentUntil_.
    return std::chrono::steady_clock::now() < silentUntil_;
}

unsigned ControllerEmulator::LostReplies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lostCount_;
}

unsigned ControllerEmulator::ExtraLines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return extraCount_;
}

unsigned ControllerEmulator::DroppedBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropCount_;
}

std::string ControllerEmulator::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<std::string> ControllerEmulator::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

std::vector<std::string> ControllerEmulator::Rejected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rejected_;
}

void ControllerEmulator::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
    commands_.clear();
    rejected_.clear();
}

bool ControllerEmulator::WaitForCommands(size_t count, int ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is the total since the last ClearLog, which empties commands_ and so restarts it.
    return commandSeen_.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return commands_.size() >= count; });
}

void ControllerEmulator::SetFailureMode(FailureMode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
    // Every axis gets the flag, so leaving NeverStop clears it on all of them.
    for (SimAxis* axis : Axes())
        axis->SetNeverStop(mode == FailureMode::NeverStop);
}

void ControllerEmulator::SetReplyDelay(unsigned ms, std::string onlyPrefix) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_.replyDelayMs = ms;
    // An empty prefix matches every reply, because a zero-length compare in Emit yields 0.
    delayedPrefix_ = std::move(onlyPrefix);
}

void ControllerEmulator::SetLateReplies(double share, unsigned minMs, unsigned maxMs, unsigned seed) {
    std::lock_guard<std::mutex> lock(mutex_);
    options_.lateShare = share;
    options_.lateMinMs = minMs;
    // A maximum below the minimum is raised to it so the distribution range in Emit stays valid;
    // for example 20 and 5 become 20..20.
    options_.lateMaxMs = maxMs < minMs ? minMs : maxMs;
    random_.seed(seed);
}

unsigned ControllerEmulator::LateReplies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lateCount_;
}

void ControllerEmulator::QueueReply(std::string raw) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A queued reply skips the rate check, the failure mode and the noise line in Reply, but Emit
    // still applies delay, loss, extra lines and dropped bytes to it.
    queued_.push_back(std::move(raw));
}

void ControllerEmulator::SendNow(const std::string& raw) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes straight to the wire: it passes no fault and skips the delayed_ queue, so it overtakes
    // replies that are still waiting.
    Transmit(raw);
}

void ControllerEmulator::SetTravelLimits(long low, long high) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SimAxis* axis : Axes())
        axis->SetLimits(low, high);
}

bool ControllerEmulator::GetLineSettings(LineSettings& s) const {
    termios2 t{};
    if (master_ < 0 || ioctl(master_, TCGETS2, &t) != 0)
        return false;
    // c_ospeed holds the exact rate, including rates that have no Bnnn constant.
    s.baud = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(t.c_cflag & PARENB))
        s.parity = 'N';
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else
        s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    // XON/XOFF counts only when it is on in both directions.
    s.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
    s.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST) &&
            !(t.c_iflag & (ICRNL | INLCR | IGNCR));
    return true;
}

long ControllerEmulator::ProgramPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ProgramPositionLocked();
}

void ControllerEmulator::SetProgramPosition(long position) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetProgramPositionLocked(position);
}

bool ControllerEmulator::AxisMoving() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return MovingLocked();
}

bool ControllerEmulator::LineMatchesRequiredRate() const {
    // Without a required rate every line setting is accepted; settings that cannot be read count
    // as a mismatch.
    if (options_.requiredBaud == 0)
        return true;
    LineSettings s;
    return GetLineSettings(s) && s.baud == options_.requiredBaud;
}

void ControllerEmulator::Reply(const std::string& text) {
    // Queued replacement bytes come first and bypass everything below.
    if (!queued_.empty()) {
        std::string raw = std::move(queued_.front());
        queued_.pop_front();
        Emit(raw);
        return;
    }
    if (!LineMatchesRequiredRate()) {
        Emit(kGarbage);
        return;
    }
    switch (mode_) {
    case FailureMode::Silent:
        return;
    case FailureMode::Garbage:
        Emit(kGarbage);
        return;
    case FailureMode::TooLong: {
        // Trailing CR and LF are stripped before padding, so "12\r\n" becomes "12", then 300
        // sevens, then "\r\n", 304 characters in all.
        std::string body = text;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
            body.pop_back();
        Emit(body + std::string(kTooLongPadding, '7') + "\r\n");
        return;
    }
    // None and NeverStop both answer normally. The noise line goes through its own Emit, so it
    // counts as a separate reply for the loss and extra-line faults.
    default:
        if (!noise_.empty())
            Emit(noise_);
        Emit(text);
        return;
    }
}

void ControllerEmulator::Reject(const std::string& line) {
    // Records the line only; no reply is sent for it.
    rejected_.push_back(line);
}

void ControllerEmulator::Emit(const std::string& bytes) {
    // The fixed delay applies only to bytes that begin with delayedPrefix_; a late draw adds to
    // it.
    unsigned ms = bytes.compare(0, delayedPrefix_.size(), delayedPrefix_) == 0 ? options_.replyDelayMs : 0;
    if (options_.lateShare > 0) {
        std::uniform_real_distribution<double> share(0.0, 1.0);
        if (share(random_) < options_.lateShare) {
            std::uniform_int_distribution<unsigned> late(options_.lateMinMs, options_.lateMaxMs);
            ms += late(random_);
            ++lateCount_;
        }
    }
    // Every emitted piece advances the serial, including pieces that are then lost.
    ++replySerial_;
    bool lost = replySerial_ == loseAt_;
    if (lostShare_ > 0) {
        std::uniform_real_distribution<double> share(0.0, 1.0);
        // The draw comes first, so with a share set the sequence advances once per reply whether
        // or not loseAt_ matches. A lost reply gets no extra line either.
        lost = share(lostRandom_) < lostShare_ || lost;
    }
    if (lost) {
        ++lostCount_;
        return;
    }
    EmitAfter(AfterDrops(bytes), ms);
    if (extraShare_ <= 0)
        return;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    if (share(extraRandom_) >= extraShare_)
        return;
    ExtraKind kind = extraKind_;
    if (kind == ExtraKind::Mix)
        kind = static_cast<ExtraKind>(std::uniform_int_distribution<int>(0, 2)(extraRandom_));
    const std::string extra =
        kind == ExtraKind::Question ? "?\r\n" : (kind == ExtraKind::Ok ? "OK\r\n" : bytes);
    ++extraCount_;
    EmitAfter(AfterDrops(extra),
              ms + std::uniform_int_distribution<unsigned>(0, extraDelayMs_)(extraRandom_));
}

void ControllerEmulator::EmitAfter(const std::string& bytes, unsigned ms) {
    // Going straight out is allowed only when nothing is waiting; otherwise even a zero-delay
    // reply joins the queue.
    if (ms == 0 && delayed_.empty()) {
        Transmit(bytes);
        return;
    }
    // In order: a reply never overtakes one sent before it.
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A reply due earlier than the last one queued is pushed back to that one's time. For example,
    // with the last reply due at t+100, a new reply with 0 ms becomes due at t+100.
    if (!delayed_.empty() && due < delayed_.back().first)
        due = delayed_.back().first;
    delayed_.emplace_back(due, bytes);
}

std::string ControllerEmulator::AfterDrops(const std::string& bytes) {
    if (dropShare_ <= 0)
        return bytes;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::string kept;
    for (char c : bytes) {
        // Each byte draws independently, and each dropped byte adds one to the count.
        if (share(dropOutRandom_) < dropShare_)
            ++dropCount_;
        else
            kept.push_back(c);
    }
    return kept;
}

void ControllerEmulator::TransmitDue() {
    // Called once per Serve turn, so a due reply leaves up to about one poll timeout, 5 ms, after
    // its time.
    while (!delayed_.empty() && delayed_.front().first <= std::chrono::steady_clock::now()) {
        Transmit(delayed_.front().second);
        delayed_.pop_front();
    }
}

void ControllerEmulator::Transmit(const std::string& bytes) {
    // The reply takes its time on the line: ten bits a character at the configured rate,
    // shortened by the speed scale like every motion.
    LineSettings line;
    // Callers hold mutex_, so this sleep also holds off the setters and the serving loop. Before
    // Start nothing sleeps, since running_ is false. For example, 20 bytes at 9600 baud and scale
    // 1 give 200 / 9600 ≈ 0.021 s, and no sleep is ever longer than 0.5 s.
    if (running_ && GetLineSettings(line) && line.baud > 0) {
        double seconds =
            bytes.size() * 10.0 / line.baud / (options_.speedScale > 0 ? options_.speedScale : 1.0);
        if (seconds > 0.0001)
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds < 0.5 ? seconds : 0.5));
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // Only EINTR retries; a zero return or any other error ends the write.
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return; // full (EAGAIN) or gone: the rest is dropped
    }
}

void ControllerEmulator::WritePositionFile(bool force) {
    if (positionFile_.empty())
        return;
    double um;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock is held only while the position is read; the file is written outside it.
        double factor = options_.umPerPulse > 0 ? options_.umPerPulse : OwnUmPerPulseLocked();
        um = static_cast<double>(ProgramPositionLocked()) * factor;
    }
    // Unless forced, a value equal to the last one written is skipped, which keeps the loop from
    // rewriting the file every 5 ms.
    if (!force && havePositionWritten_ && um == lastWrittenUm_)
        return;
    std::string temp = positionFile_ + ".tmp" + std::to_string(getpid());
    if (FILE* f = std::fopen(temp.c_str(), "w")) {
        // For example, 1234 pulses at 0.5 µm per pulse write "617.000".
        std::fprintf(f, "%.3f\n", um);
        bool ok = std::fclose(f) == 0;
        if (ok && std::rename(temp.c_str(), positionFile_.c_str()) == 0) {
            havePositionWritten_ = true;
            lastWrittenUm_ = um;
        } else {
            // After a failure the last written value stays unrecorded, so the next turn tries
            // again.
            std::remove(temp.c_str());
        }
    }
}

void ControllerEmulator::TakeLine(std::string line) {
    commands_.push_back(line);
    const bool garbled = partialGarbled_;
    partialGarbled_ = false;
    // Serve calls this only once a '\n' has arrived, so the last character is always the line
    // feed; a CR before it is optional.
    line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The garbled mark belongs to the line just completed and is cleared for the next one.
    if (garbled)
        Reject(line); // a line with a gap: no controller here takes it
    else
        HandleCreeping(line);
}

void ControllerEmulator::SetCreepAfterRest(long pulses, unsigned reportsAtRest, std::string query) {
    std::lock_guard<std::mutex> lock(mutex_);
    creepPulses_ = pulses;
    creepAfter_ = reportsAtRest;
    creepQuery_ = std::move(query);
    // Disarmed here so a new creep setting waits for the next motion before it can take effect.
    creepArmed_ = false;
}

void ControllerEmulator::SetDitherAtRest(unsigned every, std::string query) {
    std::lock_guard<std::mutex> lock(mutex_);
    ditherEvery_ = every;
    ditherQuery_ = std::move(query);
    ditherSeen_ = 0;
    ditherUp_ = true;
}

void ControllerEmulator::SetNoiseLine(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    noise_ = std::move(line);
}

void ControllerEmulator::TurnKnob(long pulses) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetProgramPositionLocked(ProgramPositionLocked() + pulses);
}

void ControllerEmulator::HandleCreeping(const std::string& line) {
    // The short circuit counts only matching queries made at rest while armed. With reportsAtRest
    // 2, the third such query finds the axis moved by pulses, and the creep then disarms.
    if (creepArmed_ && line == creepQuery_ && !MovingLocked() && ++creepSeen_ > creepAfter_) {
        creepArmed_ = false;
        SetProgramPositionLocked(ProgramPositionLocked() + creepPulses_);
    }
    // With every = 3, the 3rd, 6th, 9th matching commands at rest move the axis alternately +1 and
    // -1. It runs before HandleCommand, so the reply already shows the change.
    if (ditherEvery_ > 0 && (ditherQuery_.empty() || line == ditherQuery_) && !MovingLocked() &&
        ++ditherSeen_ % ditherEvery_ == 0) {
        SetProgramPositionLocked(ProgramPositionLocked() + (ditherUp_ ? 1 : -1));
        ditherUp_ = !ditherUp_;
    }
    HandleCommand(line);
    // Any command that leaves the axis moving re-arms the creep and restarts its count.
    if (creepPulses_ != 0 && MovingLocked()) {
        creepArmed_ = true;
        creepSeen_ = 0;
    }
}

void ControllerEmulator::Serve() {
    // Forced so the file exists with the starting position before any command arrives.
    WritePositionFile(true);
    char buffer[512];
    while (running_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (replugWanted_) {
                // The adapter goes: the client's terminal hangs up, and what was on its way is
                // lost with it; its name is absent for the gap, then a new one comes up under it.
                replugWanted_ = false;
                CloseTerminal();
                delayed_.clear();
                partial_.clear();
                partialGarbled_ = false;
                // With a gap of 0, UpdateLink's rename replaces the link at once, so only a real
                // gap removes it.
                if (replugGapMs_ > 0 && !linkPath_.empty())
                    ::unlink(linkPath_.c_str());
                terminalUp_ = false;
                plugAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(replugGapMs_);
                replugOk_ = true;
                // With a gap of 0 the new terminal comes up here, before replugDone_ is set, so
                // Replug sees replugOk_ for it.
                PlugInWhenDue();
                replugDone_ = true;
                replugSeen_.notify_all();
            }
            PlugInWhenDue();
        }
        bool paused = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked after the replug handling, so a replug still goes ahead during a pause.
            paused = std::chrono::steady_clock::now() < pausedUntil_;
        }
        if (paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{master_, POLLIN, 0};
        // The 5 ms timeout paces the whole loop: replugs, pauses, delayed replies and
        // position-file writes.
        int r = ::poll(&p, 1, 5);
        if (r > 0 && (p.revents & POLLIN)) {
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                // Switched off, it hears nothing.
                for (ssize_t i = 0; i < n && running_ && !SilentNow(); ++i) {
                    if (dropShare_ > 0) {
                        std::uniform_real_distribution<double> share(0.0, 1.0);
                        if (share(dropInRandom_) < dropShare_) {
                            ++dropCount_;
                            // Losing any byte, the line feed included, marks the line being built;
                            // a lost line feed runs two commands together into one garbled line.
                            partialGarbled_ = true;
                            continue;
                        }
                    }
                    received_.push_back(buffer[i]);
                    // Clearing comes before the push, so a line longer than the limit loses its
                    // start but keeps any garbled mark.
                    if (partial_.size() > 4096)
                        partial_.clear(); // no controller takes lines that long
                    partial_.push_back(buffer[i]);
                    if (buffer[i] != '\n')
                        continue;
                    std::string line = std::move(partial_);
                    partial_.clear();
                    TakeLine(std::move(line));
                }
                // Wakes WaitForCommands after each read batch, not after each line.
                commandSeen_.notify_all();
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // No slave side at the moment: wait for the program to open it again.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else if (r > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            TransmitDue();
        }
        WritePositionFile(false);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Wakes any Replug or WaitForTerminal caller, whose predicates now see that serving has
        // stopped.
        replugSeen_.notify_all();
    }
    // A final forced write leaves the last position in the file.
    WritePositionFile(true);
}

long OneAxisEmulator::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return axis_.Position();
}

void OneAxisEmulator::SetCount(long count) {
    std::lock_guard<std::mutex> lock(mutex_);
    axis_.SetPosition(count);
}

TwoAxisEmulator::TwoAxisEmulator(std::string protocol, EmulatorOptions options)
    : ControllerEmulator(std::move(protocol), std::move(options)) {
    for (int i = 0; i < 2; ++i)
        SetSpeedOf(i, speed_[i][0], speed_[i][1], speed_[i][2]);
}

long TwoAxisEmulator::AxisPosition(int axis) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // axis & 1 maps any index to 0 or 1; for example, 3 and -1 both select axis 1.
    return axes_[axis & 1].Position();
}

void TwoAxisEmulator::SetAxisPosition(int axis, long position) {
    std::lock_guard<std::mutex> lock(mutex_);
    axes_[axis & 1].SetPosition(position);
}

void TwoAxisEmulator::Speed(int axis, int* low, int* high, int* rate) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *low = speed_[axis & 1][0];
    *high = speed_[axis & 1][1];
    *rate = speed_[axis & 1][2];
}

void TwoAxisEmulator::SetSpeedOf(int axis, int low, int high, int rate) {
    // Takes no lock and does not mask the index, so it needs a valid index and must run in the
    // constructor or with mutex_ held. The axis speed is the high value times the scale, for
    // example 1000 × 10 = 10000.
    speed_[axis][0] = low;
    speed_[axis][1] = high;
    speed_[axis][2] = rate;
    axes_[axis].SetSpeed(high * SpeedScale());
}
