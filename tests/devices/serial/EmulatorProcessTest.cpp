// The emulator program as a user runs it: a client that floods it with queries and stops reading
// never stalls it, and SIGTERM ends it promptly with its link removed. And the faults of a real
// line that the emulators offer: lost replies, extra lines, dropped bytes, a silent spell and a
// replug.
#include "EmulatorHarness.h"
#include "EmulatorProcess.h"
#include "tests/support/ScratchFolder.h"
#include "tools/emulators/Emulators.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Writes `count` position queries without reading a reply; gives up when the terminal takes
// nothing for three seconds. The number of queries written.
int Flood(int fd, int count) {
    const std::string query = "@POS 1 ?\r\n";
    int written = 0;
    auto idleSince = Clock::now();
    while (written < count && Clock::now() - idleSince < std::chrono::seconds(3)) {
        if (::write(fd, query.data(), query.size()) == static_cast<ssize_t>(query.size())) {
            ++written;
            idleSince = Clock::now();
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return written;
}

// Reads and drops whatever is waiting until nothing more comes for 300 ms.
void Drain(int fd) {
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 300) <= 0 || ::read(fd, buffer, sizeof buffer) <= 0)
            return;
    }
}

// One reply line, waiting up to `ms`.
std::string ReadLine(int fd, int ms) {
    std::string line;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            continue;
        line.push_back(c);
        if (c == '\n')
            return line;
    }
    return line;
}

// The emulator's terminal opened by a client in raw mode; -1 when it cannot be.
int OpenRaw(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (fd < 0 || tcgetattr(fd, &t) != 0)
        return -1;
    cfmakeraw(&t);
    return tcsetattr(fd, TCSANOW, &t) == 0 ? fd : -1;
}

TEST(EmulatorProcess, AClientThatStopsReadingNeverStallsItAndSigtermEndsIt) {
    ScratchFolder folder("vt-emu");
    std::string link = folder / "focus-drive";
    EmulatorProcess emu("ct7", link, {"--speed-scale", "1000", "--mode", "toolong"});
    ASSERT_GT(emu.Pid(), 0);
    std::string path = emu.FirstLine(5000);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);

    int fd = OpenRaw(path);
    ASSERT_GE(fd, 0);

    // Far more reply bytes than the terminal holds (each over 300 characters), none read.
    EXPECT_EQ(Flood(fd, 3000), 3000);
    // The emulator went on reading: once the client reads again, a new query is answered.
    Drain(fd);
    ASSERT_EQ(::write(fd, "@POS 1 ?\r\n", 10), 10);
    std::string reply = ReadLine(fd, 5000);
    EXPECT_EQ(reply.rfind("@POS  1 ABS=", 0), 0u) << reply.substr(0, 40);

    // Stop reading again, then end it.
    EXPECT_EQ(Flood(fd, 3000), 3000);
    ASSERT_EQ(::kill(emu.Pid(), SIGTERM), 0);
    EXPECT_EQ(emu.WaitExit(5000), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    ::close(fd);
}

TEST(EmulatorProcess, TheLateShareOptionsMakeRepliesLate) {
    ScratchFolder folder("vt-emu");
    EmulatorProcess emu("mmc2", folder / "stage",
                        {"--late-share", "1", "--late-ms", "400-400", "--seed", "3"});
    int fd = OpenRaw(emu.FirstLine(5000));
    ASSERT_GE(fd, 0);
    const auto start = Clock::now();
    ASSERT_EQ(::write(fd, "Q:\r\nQ:\r\n", 8), 8);
    const std::string first = ReadLine(fd, 5000);
    const double firstAfter = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string second = ReadLine(fd, 5000);
    EXPECT_GE(firstAfter, 0.39);
    EXPECT_EQ(first.size(), 27u);
    EXPECT_EQ(second.size(), 27u);
    ::close(fd);
}

// Writes a command line.
void Send(int fd, const std::string& line) {
    ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

// An MMC-2 emulator in this process with a raw client on its terminal.
struct Mmc2Client {
    explicit Mmc2Client(double speedScale = 1.0)
        : emu([&] {
              EmulatorOptions o;
              o.speedScale = speedScale;
              return o;
          }()) {
        emu.Start();
        fd = OpenRaw(emu.SlavePath());
    }
    ~Mmc2Client() { ::close(fd); }
    // Sets the focus position, queries the status and waits until the emulator took the query.
    void QueryAt(long position) {
        emu.SetProgramPosition(position);
        const size_t before = emu.Commands().size();
        Send(fd, "Q:\r\n");
        ASSERT_TRUE(emu.WaitForCommands(before + 1, 5000));
    }
    Mmc2Emulator emu;
    int fd = -1;
};

TEST(EmulatorFaults, TheNthReplyFromNowIsLostAndNoOther) {
    Mmc2Client c;
    ASSERT_GE(c.fd, 0);
    c.QueryAt(0);
    EXPECT_EQ(ReadLine(c.fd, 5000).size(), 27u);
    c.emu.LoseReply(2);
    c.QueryAt(101);
    c.QueryAt(202);
    c.QueryAt(303);
    EXPECT_NE(ReadLine(c.fd, 5000).find("101,K"), std::string::npos);
    EXPECT_NE(ReadLine(c.fd, 5000).find("303,K"), std::string::npos); // 202's reply never came
    EXPECT_EQ(c.emu.LostReplies(), 1u);
}

TEST(EmulatorFaults, AnExtraLineComesBeforeTheNextQuerysReply) {
    Mmc2Client c;
    c.emu.SetExtraLines(1.0, ExtraKind::Question, 5, 300);
    c.QueryAt(7);
    EXPECT_NE(ReadLine(c.fd, 5000).find("7,K"), std::string::npos);
    // Asked at once: the unasked "?" still comes first, then the answer, then its own extra line.
    c.QueryAt(8);
    EXPECT_EQ(ReadLine(c.fd, 5000), "?\r\n");
    EXPECT_NE(ReadLine(c.fd, 5000).find("8,K"), std::string::npos);
    EXPECT_EQ(ReadLine(c.fd, 5000), "?\r\n");
    c.emu.SetExtraLines(1.0, ExtraKind::Copy, 5, 0);
    c.QueryAt(9);
    const std::string reply = ReadLine(c.fd, 5000);
    EXPECT_NE(reply.find("9,K"), std::string::npos);
    EXPECT_EQ(ReadLine(c.fd, 5000), reply);
    EXPECT_EQ(c.emu.ExtraLines(), 3u);
}

// Forty absolute moves (four-digit targets, so that no shortened one is among them) through a
// line that drops 5 % of the bytes. The command lines as the controller got them, and where the
// axis ended.
std::vector<std::string> DamagedMoves(unsigned seed, long* endedAt, size_t* rejected) {
    Mmc2Client c(1000);
    c.emu.SetDroppedBytes(0.05, seed);
    for (int i = 1; i <= 40; ++i)
        Send(c.fd, "A:YP" + std::to_string(1000 + 7 * i) + "\r\n");
    Send(c.fd, std::string(16, '\n')); // one of these ends a last line that lost its line feed
    Settle(c.emu);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (c.emu.AxisMoving() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *endedAt = c.emu.AxisPosition(1);
    *rejected = c.emu.Rejected().size();
    return c.emu.Commands();
}

TEST(EmulatorFaults, ACommandThatLostAByteIsIgnoredAndTheSeedFixesTheLoss) {
    long endedAt = 0;
    size_t rejected = 0;
    const auto commands = DamagedMoves(3, &endedAt, &rejected);
    long lastWhole = 0;
    int whole = 0;
    for (int i = 1; i <= 40; ++i) {
        const std::string sent = "A:YP" + std::to_string(1000 + 7 * i) + "\r\n";
        if (std::find(commands.begin(), commands.end(), sent) != commands.end()) {
            lastWhole = 1000 + 7 * i;
            ++whole;
        }
    }
    EXPECT_GT(whole, 10);
    EXPECT_LT(whole, 40);
    // Every line that did not come whole was turned away, a shortened move that would parse too.
    EXPECT_EQ(rejected, commands.size() - static_cast<size_t>(whole));
    // The axis went to the last target that came whole, never to one that lost a digit.
    EXPECT_EQ(endedAt, lastWhole);
    long again = 0;
    EXPECT_EQ(DamagedMoves(3, &again, &rejected), commands);
}

TEST(EmulatorFaults, ASilentSpellHearsAndAnswersNothingThenAnswersAgain) {
    Mmc2Client c;
    const auto start = Clock::now();
    c.emu.SetSilentFor(2000);
    Send(c.fd, "A:YP500\r\nQ:\r\n");
    EXPECT_EQ(ReadLine(c.fd, 2000), "");
    while (Clock::now() - start < std::chrono::milliseconds(2100))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(c.emu.Commands().empty());
    EXPECT_EQ(c.emu.AxisPosition(1), 0);
    c.QueryAt(0);
    EXPECT_EQ(ReadLine(c.fd, 5000).size(), 27u);
}

TEST(EmulatorProcess, TheFaultOptionsLoseAReplyAndAddLines) {
    ScratchFolder folder("vt-emu");
    EmulatorProcess emu("mmc2", folder / "stage",
                        {"--lose-reply", "2", "--extra-share", "1", "--extra-kind", "ok", "--extra-ms", "0"});
    int fd = OpenRaw(emu.FirstLine(5000));
    ASSERT_GE(fd, 0);
    Send(fd, "Q:\r\n");
    EXPECT_EQ(ReadLine(fd, 5000).size(), 27u);
    EXPECT_EQ(ReadLine(fd, 5000), "OK\r\n");
    Send(fd, "Q:\r\n");
    EXPECT_EQ(ReadLine(fd, 500), ""); // lost, and no extra line follows a lost reply
    Send(fd, "Q:\r\n");
    EXPECT_EQ(ReadLine(fd, 5000).size(), 27u);
    EXPECT_EQ(ReadLine(fd, 5000), "OK\r\n");
    ::close(fd);
}

// At rest every status finds the axis a count away from the one before: up, back, up.
TEST(EmulatorProcess, TheDitherOptionMovesTheReadingAtRestByACount) {
    ScratchFolder folder("vt-emu");
    EmulatorProcess emu("mmc2", folder / "stage", {"--dither-at-rest", "1"});
    int fd = OpenRaw(emu.FirstLine(5000));
    ASSERT_GE(fd, 0);
    std::string replies[3];
    for (std::string& reply : replies) {
        Send(fd, "Q:\r\n");
        reply = ReadLine(fd, 5000);
    }
    EXPECT_EQ(replies[0].size(), 27u);
    EXPECT_NE(replies[0], replies[1]);
    EXPECT_EQ(replies[0], replies[2]);
    ::close(fd);
}

// Queries the CT-7 position until it reads `expected` (up to five seconds); the last reply.
std::string PositionUntil(int fd, const std::string& expected) {
    std::string reply;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    do {
        Send(fd, "@POS 1 ?\r\n");
        reply = ReadLine(fd, 2000);
    } while (reply != expected && Clock::now() < deadline);
    return reply;
}

TEST(EmulatorProcess, AReplugHangsUpTheOldTerminalAndKeepsTheNameAndThePosition) {
    ScratchFolder folder("vt-emu");
    const std::string link = folder / "focus-drive";
    EmulatorProcess emu("ct7", link, {"--speed-scale", "1000", "--replug-gap-ms", "300"});
    ASSERT_FALSE(emu.FirstLine(5000).empty());
    int old = OpenRaw(link);
    ASSERT_GE(old, 0);
    Send(old, "@MOD 1\r\n@PTP 1 8000H 1234\r\n");
    EXPECT_EQ(PositionUntil(old, "@POS  1 ABS=1234\r\n"), "@POS  1 ABS=1234\r\n");

    // The name is absent for the gap, as a replugged adapter's is; then it names the new terminal.
    ASSERT_EQ(::kill(emu.Pid(), SIGUSR1), 0);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (std::filesystem::is_symlink(link) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    const std::string second = emu.NextLine(5000);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), second);
    // The holder of the old terminal hears a hang-up, not silence.
    pollfd p{old, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    char byte = 0;
    errno = 0;
    const ssize_t n = ::read(old, &byte, 1);
    EXPECT_TRUE(n == 0 || (n < 0 && errno != EAGAIN)) << n << " " << errno;
    ::close(old);

    int fresh = OpenRaw(link);
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(PositionUntil(fresh, "@POS  1 ABS=1234\r\n"), "@POS  1 ABS=1234\r\n");
    ::close(fresh);
}

} // namespace
