// The link's bookkeeping. The reply ledger: after owed lines were given up, the answers are doubted
// until every line owed has come (at once), or until no query has gone unanswered and no line come
// unplaced for the bound, which grows with the longest lateness measured, from 35 s up to 45 s. And
// the target a relative motion is known to have.
#include "devices/serial/ControllerLink.h"
#include "devices/serial/ReplyLedger.h"

#include "platform/Time.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ReplyLedger, ADoubtEndsWhenTheCountClosesOrAfterTheBoundWithoutTrouble) {
    ScopedManualClock clock(1000);
    ReplyLedger ledger;
    EXPECT_TRUE(ledger.Trusted());

    // A controller that stopped for a while: its lines come after the link gave them up.
    ledger.Sent(1);
    ledger.Unanswered();
    ledger.GaveUp();
    EXPECT_FALSE(ledger.Trusted());
    clock.Advance(5000);
    ledger.Sent(1);
    ledger.Came(); // the late line, taken for the second query's answer
    EXPECT_FALSE(ledger.Trusted());
    ledger.Came();
    EXPECT_TRUE(ledger.Trusted());
    EXPECT_EQ(ledger.Bound(), kLostForGoodMinMs);

    // A line lost for good: the count never closes; the bound runs from the last unanswered query,
    // not from the giving up.
    ledger.Sent(2);
    ledger.Unanswered();
    ledger.Came();
    clock.Advance(30000);
    ledger.Unanswered();
    clock.Advance(20000);
    ledger.GaveUp();
    clock.Advance(kLostForGoodMinMs - 20000);
    EXPECT_FALSE(ledger.Trusted());
    clock.Advance(1);
    EXPECT_TRUE(ledger.Trusted());
    EXPECT_EQ(ledger.Owed(), 0u);

    // The line taken as lost comes after all: doubted again, and a count that then closes does
    // not end it; only the bound does.
    ledger.Came();
    EXPECT_FALSE(ledger.Trusted());
    ledger.Sent(1);
    ledger.Came();
    EXPECT_FALSE(ledger.Trusted());
    clock.Advance(kLostForGoodMinMs + 1);
    EXPECT_TRUE(ledger.Trusted());

    // A line 43 s late lengthens the bound, up to 45 s.
    ledger.Sent(1);
    clock.Advance(43000);
    ledger.Came();
    EXPECT_EQ(ledger.Bound(), kLostForGoodMaxMs);
}

// A relative motion whose target would pass the range of a count has no known target: a wait
// then ends at rest anywhere rather than at a target the arithmetic wrapped.
TEST(MotionTarget, ARelativeMoveBeyondTheCountsRangeHasNone) {
    ControllerLink link;
    link.BeginMotion();
    link.MoveSentAbs(0, INT_MAX - 1);
    link.WaitEnded(0, true, INT_MAX - 1);
    link.BeginMotion();
    link.MoveSentRel(0, 1);
    EXPECT_FALSE(link.EndAgrees(0, 5));
    link.WaitEnded(0, true, INT_MAX - 1);
    link.BeginMotion();
    link.MoveSentRel(0, 2);
    EXPECT_TRUE(link.EndAgrees(0, 5));
}
