// The link's bookkeeping: the reply ledger's bound, which grows with the longest lateness
// measured, from 35 s up to 45 s, and the target a relative motion is known to have.
#include "devices/serial/ControllerLink.h"
#include "devices/serial/ReplyLedger.h"

#include "platform/Time.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ReplyLedger, WhereALineWasLostTheDoubtEndsAfterTheBoundOnly) {
    ScopedManualClock clock(1000);
    ReplyLedger ledger;
    const std::string line = "7\r\n";
    // The count never closes; the bound runs from the last unanswered query, not from the giving up.
    ledger.Sent(2);
    ledger.Unanswered();
    ledger.Came(line);
    clock.Advance(20000);
    ledger.GiveUp();
    clock.Advance(kLostForGoodMinMs - 20000);
    EXPECT_FALSE(ledger.Trusted());
    clock.Advance(1);
    EXPECT_TRUE(ledger.Trusted());
    // The line taken as lost comes after all: doubted again, and a count that then closes does
    // not end it.
    ledger.Came(line);
    ledger.Sent(1);
    ledger.Came(line);
    EXPECT_FALSE(ledger.Trusted());
    // A line 43 s late lengthens the bound, up to 45 s.
    ledger.Sent(1);
    clock.Advance(43000);
    ledger.Came(line);
    EXPECT_EQ(ledger.Bound(), kLostForGoodMaxMs);
}

// One book of the lines owed, by word: lines that are no reply never count, a reply answers the
// first line owed of its word (those before it are lost), and a line taken while an earlier one
// was given up leaves its own query's line given up, so the count closes when that comes late.
TEST(ReplyLedger, OnlyRepliesCountEachAgainstTheFirstLineOwedOfItsWord) {
    ScopedManualClock clock(1000);
    ReplyLedger ledger;
    // "?", "OK" and an empty line are no part of the count, whatever the protocol; a status line
    // beside the reply is none where the protocol's replies have their words.
    ledger.Sent(1, "@POS");
    for (const char* noise : {"?\r\n", "OK\r\n", "\r\n"})
        EXPECT_FALSE(ledger.Came(noise)) << noise;
    ledger.SetReplyLine(
        [](const std::string& raw) { return raw.rfind("@POS", 0) == 0 || raw.rfind("SYS", 0) == 0; });
    EXPECT_FALSE(ledger.Came("@ERR  1 02\r\n"));
    EXPECT_EQ(ledger.Awaited(), 1u);
    EXPECT_TRUE(ledger.Came("@POS  1 ABS=5\r\n"));
    EXPECT_TRUE(ledger.Empty());
    EXPECT_TRUE(ledger.Trusted());
    // A parameter line owed before a position line that came: lost, by the order of replies.
    ledger.Sent(1, "SYS");
    ledger.Sent(1, "@POS");
    ledger.Came("@POS  1 ABS=5\r\n");
    EXPECT_TRUE(ledger.Empty());
    // Given up, then the next query's answer taken: booked to the earlier line, so its own line is
    // still owed (given up) until it comes.
    ledger.Sent(1, "@POS");
    ledger.Unanswered();
    ledger.GiveUp();
    const unsigned next = ledger.Sent(1, "@POS");
    ledger.Came("@POS  1 ABS=5\r\n");
    ledger.Settled(next);
    EXPECT_EQ(ledger.Awaited(), 0u);
    EXPECT_FALSE(ledger.Trusted());
    ledger.Came("@POS  1 ABS=6\r\n");
    EXPECT_TRUE(ledger.Trusted());
    // A mode change owed two lines: the first taken, the second still awaited.
    const unsigned mode = ledger.Sent(2, "SYS");
    ledger.Came("SYS  1 +\r\n");
    ledger.Settled(mode, 1);
    EXPECT_EQ(ledger.Awaited(), 1u);
    EXPECT_TRUE(ledger.Trusted());
}

// A relative motion whose target would pass the range of a count has no known target: a wait
// then ends at rest anywhere rather than at a target the arithmetic wrapped.
TEST(MotionTarget, ARelativeMoveBeyondTheCountsRangeHasNone) {
    ControllerLink link;
    link.MoveSentAbs(0, INT_MAX - 1);
    link.WaitEnded(0, true, INT_MAX - 1);
    link.BeginMotion();
    link.MoveSentRel(0, 2);
    EXPECT_TRUE(link.EndAgrees(0, 5));
}
