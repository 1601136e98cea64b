// Base of the controller emulators: serves one pseudo terminal, splits what the program writes
// into command lines, lets the protocol answer them, moves simulated axes, records every byte
// received, and can be told to misbehave (silent, garbage, too long, never stop) or to suffer the
// faults of a real line (see below).
//
// The current position of the focus axis, as the program reads it, times the micrometres per
// pulse, is written to the file that VANTOREL_STAGE_POSITION_FILE names (one decimal number per
// write, replaced atomically).
#pragma once

#include "tools/emulators/SimAxis.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

enum class FailureMode {
    None,      // answers as the controller does
    Silent,    // reads commands, answers nothing
    Garbage,   // answers every query with a line that fits no reply format
    TooLong,   // answers with the right start and then more than 300 characters before CR LF
    NeverStop, // axes never come to rest and ignore the stop command
};

// The unasked line that SetExtraLines sends after a reply: "?", "OK", a copy of that reply, or one
// of the three drawn from the seed's sequence.
enum class ExtraKind { Question, Ok, Copy, Mix };

// The forms of the replies: Usual the emulator's own (fixed widths, right-aligned numbers, plain
// separators); Other one of the further forms its protocol's layout allows, drawn for each reply
// from the seed's sequence: numbers padded, left-aligned or signed, other characters where the
// layout fixes none, values with unequal decimals, a worded line ending CR CR LF or holding a CR.
enum class ReplyForms { Usual, Other };

struct EmulatorOptions {
    double speedScale = 1.0;   // multiplies every axis speed (tests run fast)
    double umPerPulse = 0.0;   // for the position file; 0: the controller's own (1.0, STM6 its step)
    std::string positionFile;  // empty: $VANTOREL_STAGE_POSITION_FILE (none when unset)
    unsigned requiredBaud = 0; // nonzero: a line set to another rate hears garbage
    unsigned replyDelayMs = 0; // every reply goes out this long after its command came in
    // A share (0..1) of the replies goes out late, each by a time drawn from lateMinMs..lateMaxMs
    // with the seed's random sequence; the replies keep their order (one behind a late one waits
    // for it).
    double lateShare = 0.0;
    unsigned lateMinMs = 0;
    unsigned lateMaxMs = 0;
    unsigned seed = 1;
};

// Line settings as the program configured the terminal.
struct LineSettings {
    unsigned baud = 0;
    int dataBits = 8;
    char parity = 'N'; // N, O, E, M, S
    int stopBits = 1;
    bool xonXoff = false;
    bool raw = false; // no canonical mode, no echo, no output processing
};

class ControllerEmulator {
public:
    ControllerEmulator(std::string protocol, EmulatorOptions options);
    virtual ~ControllerEmulator();

    ControllerEmulator(const ControllerEmulator&) = delete;
    ControllerEmulator& operator=(const ControllerEmulator&) = delete;

    // Opens the pseudo terminal and starts serving it; false when no terminal could be had.
    bool Start();
    // Stops serving, within one reply's time on the line at most. Every protocol class calls it in
    // its destructor, before its own state goes.
    void Shutdown();

    const std::string& Protocol() const { return protocol_; }
    const std::string& SlavePath() const { return slavePath_; }

    // Every byte received since the start or the last ClearLog, in order.
    std::string Received() const;
    // The complete command lines received (with their CR LF), in order.
    std::vector<std::string> Commands() const;
    // Commands that the protocol did not recognise or refused in its current state.
    std::vector<std::string> Rejected() const;
    void ClearLog();
    // Waits until `count` command lines have been received in total.
    bool WaitForCommands(size_t count, int ms) const;

    void SetFailureMode(FailureMode mode);
    // Replies to the commands that come from now on go out `ms` after their command (0: at once);
    // with `onlyPrefix`, only the replies that begin with it.
    void SetReplyDelay(unsigned ms, std::string onlyPrefix = std::string());
    // From now on `share` of the replies go out late by minMs..maxMs, in order (see
    // EmulatorOptions); a share of 0 ends it.
    void SetLateReplies(double share, unsigned minMs, unsigned maxMs, unsigned seed);
    // Replies sent late so far by the late share.
    unsigned LateReplies() const;

    // Faults of a real line. Each can be set at any time from any thread, each draws from a
    // random sequence of its own seed (so one fault never shifts another's draws), and none
    // changes a byte on the wire while it is off: with no fault set the emulator behaves exactly
    // as before. A share of 0 ends a fault.
    //
    // Lost replies: `share` of the replies (each reply line counts, a CT-7 noise line and the
    // two lines of an STM6 REMOTE answer included) are never sent. LoseReply(n) loses exactly the
    // n-th reply from now (1: the next one), whatever the share.
    void SetLostReplies(double share, unsigned seed);
    void LoseReply(int n);
    // Extra lines: after `share` of the replies an unasked line of `kind` follows, a random
    // 0..maxDelayMs after its reply (so it can land behind the program's next query); replies keep
    // their order, so a reply to that query comes after it. Commands are handled as ever.
    void SetExtraLines(double share, ExtraKind kind, unsigned seed, unsigned maxDelayMs = 50);
    // Dropped bytes: `share` of the bytes in each direction are lost, of the command bytes before
    // the controller sees them and of the reply bytes on their way out. A command line that lost a
    // byte (its line feed included, which runs it into the next line) is garbled: the controller
    // ignores it (every protocol here ignores a line it cannot take) and it is listed in Rejected.
    // Received and Commands hold what the controller got, after the loss.
    void SetDroppedBytes(double share, unsigned seed);
    // Reply forms (see ReplyForms), from the next reply on; positions and states stay the same.
    void SetReplyForms(ReplyForms forms, unsigned seed);
    // A silent spell: for the next `ms` the controller is as if switched off: it hears nothing
    // (what comes in is dropped unread and unlogged), sends nothing, and the replies it still
    // owed are gone. A motion that was running goes on. 0 ends a spell.
    void SetSilentFor(unsigned ms);
    // A controller that stops for `ms` and then goes on (a process stopped and continued): it
    // reads nothing and sends nothing meanwhile; once it goes on, it takes what came in and sends
    // what it owes, in order.
    void Pause(unsigned ms);
    // A replug of the USB adapter: the pseudo terminal goes away (a client holding it gets a
    // hang-up: its reads fail or end, its writes fail) together with its LinkPath, and `gapMs`
    // later (at once for 0) a new one comes up, under a new SlavePath and at the same LinkPath,
    // as an adapter's name is absent for a while when it is replugged. The controller itself
    // keeps everything: positions, modes, parameters, the faults set and the logs. Returns once
    // the old terminal has gone (for a gap of 0, once the new one is up); false when no new
    // terminal could be had at once.
    bool Replug(unsigned gapMs = 0);
    // Waits up to `ms` until the terminal of the last replug is up; true when it is. `upAt` (when
    // given) gets the time it came up (that of the start without a replug).
    bool WaitForTerminal(int ms, std::chrono::steady_clock::time_point* upAt = nullptr) const;
    // Keeps `path` a symbolic link to the current terminal from Start (or now) until Shutdown,
    // across replugs; a program pointed at the link finds the controller again after a replug.
    bool SetLinkPath(const std::string& path);
    const std::string& LinkPath() const { return linkPath_; }
    // What the faults did so far.
    unsigned LostReplies() const;
    unsigned ExtraLines() const;
    unsigned DroppedBytes() const;
    unsigned Replugs() const;
    // The next reply is replaced by these bytes (one queued text per reply).
    void QueueReply(std::string raw);
    // Sends these bytes now, unasked, ahead of any reply still waiting for its time (a line the
    // controller sends of its own accord).
    void SendNow(const std::string& raw);
    // Gives every axis the travel limits low..high (in the controller's counts).
    void SetTravelLimits(long low, long high);
    // A drive that creeps after it came to rest: once a motion has ended, the first
    // `reportsAtRest` commands equal to `query` (its position or status query) find the focus
    // axis where it stopped, and the next one finds it `pulses` further (the program's count).
    // Each motion arms it again; 0 pulses ends it.
    void SetCreepAfterRest(long pulses, unsigned reportsAtRest, std::string query);
    // A reading that dithers by a count at rest (a drive whose reading moves by its last digit):
    // while the focus axis is at rest, every `every`-th command equal to `query` (every command
    // when it is empty) finds it one count further up than before, the next such one back down.
    // 0 ends it.
    void SetDitherAtRest(unsigned every, std::string query = std::string());
    // A line that is no reply (a status or error line, CR LF included) goes out before every
    // reply: a controller that sends such lines beside its replies. Empty ends it.
    void SetNoiseLine(std::string line);
    // The user turns the drive's own focus knob: the focus axis moves by `pulses` (as the program
    // counts) at once, unasked.
    void TurnKnob(long pulses);
    bool GetLineSettings(LineSettings& settings) const;

    // The focus axis position as the program reads it, in pulses.
    long ProgramPosition() const;
    // Puts the focus axis at `position` as the program reads it.
    void SetProgramPosition(long position);
    bool AxisMoving() const;

protected:
    // Called on the serving thread with the lock held; `line` without its CR LF.
    virtual void HandleCommand(const std::string& line) = 0;
    // The focus position as the program sees it (lock held).
    virtual long ProgramPositionLocked() const = 0;
    virtual void SetProgramPositionLocked(long position) = 0;
    virtual bool MovingLocked() const = 0;
    // Every axis of the emulator (for the never-stop mode).
    virtual std::vector<SimAxis*> Axes() = 0;
    // Micrometres per pulse of the position file when the options give none (lock held).
    virtual double OwnUmPerPulseLocked() const { return 1.0; }

    // Sends a reply (CR LF included) through the failure mode (lock held).
    void Reply(const std::string& text);
    void Reject(const std::string& line);
    // The form of the reply being made, of `count` forms: 0 the usual one, and with
    // ReplyForms::Other one of the others, 1..count-1 (lock held).
    unsigned FormOf(unsigned count);
    double SpeedScale() const { return options_.speedScale; }

    mutable std::mutex mutex_;

private:
    void Serve();
    // Writes a reply after its time on the line; what the terminal will not take at once is
    // dropped, so the emulator never waits for a client that stopped reading.
    void Transmit(const std::string& bytes);
    // Transmits now, or keeps the bytes for their time when replies are delayed (lock held).
    void Emit(const std::string& bytes);
    // Transmits the delayed replies whose time has come (lock held).
    void TransmitDue();
    void WritePositionFile(bool force);
    bool LineMatchesRequiredRate() const;
    // Opens a new pseudo terminal into master_, holder_ and slavePath_ (serving thread or before
    // it starts).
    bool OpenTerminal();
    void CloseTerminal();
    bool UpdateLink();
    // Brings the new terminal of a replug up once its gap has passed (serving thread, lock held).
    void PlugInWhenDue();
    // Takes a command line that arrived whole (lock held).
    void TakeLine(std::string line);
    // HandleCommand with the creep after rest (lock held).
    void HandleCreeping(const std::string& line);
    // The bytes of a reply (or extra line) as they leave, after the dropped-byte fault (lock held).
    std::string AfterDrops(const std::string& bytes);
    // Queues bytes to go out `ms` from now, behind every reply queued before them (lock held).
    void EmitAfter(const std::string& bytes, unsigned ms);
    bool SilentNow() const;

    std::string protocol_;
    EmulatorOptions options_;
    std::string positionFile_;
    std::atomic<int> master_{-1};
    int holder_ = -1;
    std::string slavePath_;
    std::string linkPath_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    std::string received_;
    std::string partial_;
    std::vector<std::string> commands_;
    std::vector<std::string> rejected_;
    std::deque<std::string> queued_;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> delayed_;
    std::string delayedPrefix_;
    std::mt19937 random_;
    unsigned lateCount_ = 0;
    FailureMode mode_ = FailureMode::None;
    mutable std::condition_variable commandSeen_;
    // Faults of the line.
    double lostShare_ = 0;
    std::mt19937 lostRandom_;
    long loseAt_ = 0; // the reply number (replySerial_) that is lost; 0: none
    long replySerial_ = 0;
    unsigned lostCount_ = 0;
    double extraShare_ = 0;
    ExtraKind extraKind_ = ExtraKind::Question;
    unsigned extraDelayMs_ = 50;
    std::mt19937 extraRandom_;
    unsigned extraCount_ = 0;
    double dropShare_ = 0;
    std::mt19937 dropInRandom_;
    std::mt19937 dropOutRandom_;
    unsigned dropCount_ = 0;
    bool partialGarbled_ = false;
    ReplyForms forms_ = ReplyForms::Usual;
    std::mt19937 formRandom_;
    std::chrono::steady_clock::time_point silentUntil_{};
    std::chrono::steady_clock::time_point pausedUntil_{};
    bool replugWanted_ = false;
    bool replugDone_ = false;
    bool replugOk_ = false;
    unsigned replugGapMs_ = 0;
    bool terminalUp_ = true;
    std::chrono::steady_clock::time_point plugAt_{}; // when the new terminal is due, then when it came up
    unsigned replugs_ = 0;
    mutable std::condition_variable replugSeen_;
    long creepPulses_ = 0;
    unsigned creepAfter_ = 0;
    std::string creepQuery_;
    bool creepArmed_ = false;
    unsigned creepSeen_ = 0;
    std::string noise_;
    unsigned ditherEvery_ = 0;
    std::string ditherQuery_;
    unsigned ditherSeen_ = 0;
    bool ditherUp_ = true;
    bool havePositionWritten_ = false;
    double lastWrittenUm_ = 0;
};
