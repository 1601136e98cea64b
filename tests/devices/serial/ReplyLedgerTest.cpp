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
    // The count never closes; the bound runs from the last unanswered query, not from the giving up.
    ledger.Sent(2);
    ledger.Unanswered();
    ledger.Came();
    clock.Advance(20000);
    ledger.GaveUp();
    clock.Advance(kLostForGoodMinMs - 20000);
    EXPECT_FALSE(ledger.Trusted());
    clock.Advance(1);
    EXPECT_TRUE(ledger.Trusted());
    // The line taken as lost comes after all: doubted again, and a count that then closes does
    // not end it.
    ledger.Came();
    ledger.Sent(1);
    ledger.Came();
    EXPECT_FALSE(ledger.Trusted());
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
    link.MoveSentAbs(0, INT_MAX - 1);
    link.WaitEnded(0, true, INT_MAX - 1);
    link.BeginMotion();
    link.MoveSentRel(0, 2);
    EXPECT_TRUE(link.EndAgrees(0, 5));
}
