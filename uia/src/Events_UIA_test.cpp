/*
 * Checks the timer countdown, the order and removal of list entries, and the translation of keys,
 * with ticks fed by hand instead of a system timer. A recorder target notes when its event arrives
 * and can remove a subscription from inside that event. The target test goes through the global
 * service pointer, so it registers a local service and clears the pointer at the end. The key
 * tests are plain tables and round trips that share no state with the timer tests.
 */
#include "EventTarget_UIA.h"
#include "Keys_UIA.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace QX::UIA;

// Records the ticks it receives, by tick number; optionally cancels subscriptions from its event.
struct TickRecorder : EventTarget {
    // Holds the value of tickNumber at each firing; tests that need just the count leave
    // tickNumber at 0.
    std::vector<int> fired;
    std::vector<int>* order = nullptr;
    int name = 0;
    int tickNumber = 0;
    TimerSubscriptionList* list = nullptr;
    // May be the subscription that is firing; its use count is then 1, so the list only marks it.
    EventTimerSubscription* cancelOnFire = nullptr;
    int handleEvent(int code, void* record) override {
        if (code != kEventTimer) return 0;
        auto* e = static_cast<TimerEvent*>(record);
        EXPECT_EQ(e->subscription->getTarget(), this);
        // The count must be raised before the event goes out, or a removal from here would delete
        // the firing subscription.
        EXPECT_GE(e->subscription->getUseCount(), 1);
        fired.push_back(tickNumber);
        if (order) order->push_back(name);
        if (cancelOnFire) list->remove(cancelOnFire);
        return 1;
    }
};

TEST(EventTimerSubscription, FiresOnTheTicksOfItsIntervalAndNeverMissesTwoPeriodsInARow) {
    struct Case {
        int interval;
        std::vector<int> firstTicks; // the first ticks (1-based) that fire, with a 40 ms timer
    };
    // At 20 ms a 40 ms tick is 20 ms late, and twice 20 does not exceed 40, so every tick fires.
    // At 100 ms the time left runs 60, 20, -20: also 20 ms late, so the third tick fires.
    const Case cases[] = {
        {20, {1, 2, 3, 4, 5, 6}},
        {40, {1, 2, 3, 4, 5, 6}},
        {100, {3, 6, 9, 12, 15, 18}},
        {1000, {25, 50, 75}},
        // 90 ms: 90, 50, 10, then a tick 30 ms late (missed); the next period may not miss again,
        // so every other period fires.
        {90, {6, 12, 18, 24}},
        // 41 ms: one ms over a tick ends every period 39 ms late; every other period fires.
        {41, {4, 8, 12, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        TickRecorder target;
        EventTimerSubscription s(&target, c.interval, 0);
        // Stopping on the last expected firing means the time left has just been reset, which the
        // check after the loop relies on. An extra firing on the way would still show up in the
        // comparison.
        const int ticks = c.firstTicks.back();
        for (int t = 1; t <= ticks; ++t) {
            target.tickNumber = t;
            s.tick(40);
        }
        EXPECT_EQ(target.fired, c.firstTicks);
        EXPECT_EQ(s.getTimeLeft(), c.interval);
        EXPECT_EQ(s.getUseCount(), 0);
    }
}

TEST(EventTimerSubscription, ALateTickMissesThePeriodAndAnOnTimeOneFires) {
    struct Case {
        int elapsed;
        bool fires;
    };
    // 100 ms left: 300 ms elapsed is 200 ms late (twice that exceeds 300): missed; 150 ms fires.
    for (const Case& c : {Case{300, false}, Case{150, true}, Case{100, true}, Case{99, false}}) {
        SCOPED_TRACE(c.elapsed);
        TickRecorder target;
        // A new subscription for each case starts with no missed period; one carried over from an
        // earlier case would make the next late tick fire.
        EventTimerSubscription s(&target, 100, 0);
        s.tick(c.elapsed);
        EXPECT_EQ(target.fired.size(), c.fires ? 1u : 0u);
        // A period that ends restarts at 100 whether it fired or was missed; 99 ms leaves 1 ms and
        // ends nothing.
        EXPECT_EQ(s.getTimeLeft(), c.elapsed >= 100 ? 100 : 1);
    }
}

TEST(TimerSubscriptionList, HigherIdsFireFirstAndEqualIdsInTheOrderMade) {
    TimerSubscriptionList list;
    std::vector<int> order;
    TickRecorder a, b, c, d;
    int n = 0;
    for (TickRecorder* t : {&a, &b, &c, &d}) {
        t->order = &order;
        t->name = ++n;
    }
    // The ids 0, 0, 5, -10 give the list order c, a, b, d, hence the names 3, 1, 2, 4. The
    // interval equals the tick, so all four fire in one pass.
    list.add(&a, 40, 0);
    list.add(&b, 40, 0);
    list.add(&c, 40, 5);
    list.add(&d, 40, -10);
    list.tick(40);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4}));
}

TEST(TimerSubscriptionList, ASubscriptionCancelledInItsOwnEventGoesAfterItsTick) {
    TimerSubscriptionList list;
    TickRecorder self, other;
    EventTimerSubscription* own = list.add(&self, 40, 1);
    list.add(&other, 40, 0);
    self.list = &list;
    // The recorder removes its own subscription while the list is still ticking it, the case in
    // which an immediate delete would leave the list holding a dead pointer.
    self.cancelOnFire = own;
    list.tick(40);
    // Marked during its event, removed afterwards; the other subscription still fired.
    EXPECT_EQ(self.fired.size(), 1u);
    EXPECT_EQ(other.fired.size(), 1u);
    // Must stop the test on failure, because the next lines dereference the first entry.
    ASSERT_NE(list.first(), nullptr);
    EXPECT_EQ(list.first()->getTarget(), &other);
    EXPECT_EQ(TimerSubscriptionList::next(list.first()), nullptr);
    // A second pass shows that the removed entry is gone for good and that the links around it
    // still lead to the other one.
    list.tick(40);
    EXPECT_EQ(self.fired.size(), 1u);
    EXPECT_EQ(other.fired.size(), 2u);
}

// The timer service as the application gives it, without a system timer.
struct ListService : TimerService {
    TimerSubscriptionList list;
    EventTimerSubscription* addTimerSubscription(EventTarget* target, int interval, int id) override {
        // Interval 0 is replaced by the timer period, the same 40 that getTimerPeriod answers.
        return list.add(target, interval == 0 ? 40 : interval, id);
    }
    void removeTimerSubscription(EventTimerSubscription* s) override { list.remove(s); }
    int getTimerPeriod() const override { return 40; }
};

TEST(EventTarget, UnsubscribingAnotherTargetsSubscriptionLeavesItRunning) {
    TickRecorder owner, stranger;
    EXPECT_EQ(owner.subscribeTimer(40, 0), nullptr); // no application: no subscription
    ListService service;
    // The service is a local object, so the global pointer to it has to be cleared before the test
    // returns.
    SetTimerService(&service);
    EventTimerSubscription* s = owner.subscribeTimer(0, 0);
    EventTimerSubscription* s40 = owner.subscribeTimer(40, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInterval(), 40);
    // Both calls must change nothing; the tick below proves it by firing both of the owner's
    // subscriptions.
    stranger.unsubscribeTimer(s);
    stranger.unsubscribeTimer(nullptr);
    service.list.tick(40);
    EXPECT_EQ(owner.fired.size(), 2u); // interval 0 and interval 40 fire on the same tick
    owner.unsubscribeTimer(s);
    owner.unsubscribeTimer(s40);
    // Neither subscription was firing when it was removed, so both are gone at once, without
    // another tick.
    EXPECT_TRUE(service.list.empty());
    SetTimerService(nullptr);
}

TEST(Keys, KeyMessagesTranslateToKeyValuesAndPhysicalKeys) {
    constexpr uint32_t kExtended = 0x01000000u;
    struct Case {
        const char* what;
        int virtualKey;
        int scan;
        bool extended;
        int32_t modifiers;
        int32_t keyValue;
        int32_t physicalKey;
    };
    // The first two rows differ only in the extended flag: without it, virtual key 0x26 with scan
    // code 0x48 is the keypad's 8, with it the separate Up key. The two Windows-key rows show that
    // its bit appears together with Shift but not alone.
    const Case cases[] = {
        {"keypad 8 with Num Lock off", 0x26, 0x48, false, 0, 129 | kKeypadBit, 152},
        {"dedicated Up", 0x26, 0x48, true, 0, 129, 129},
        {"keypad Enter", 0x0D, 0x1C, true, 0, 13 | kKeypadBit, -1},
        {"Enter", 0x0D, 0x1C, false, 0, 13, 13},
        {"keypad 8 with Num Lock on", 0x68, 0x48, false, 0, 152 | kKeypadBit, 152},
        {"A with Shift and Windows", 0x41, 0x1E, false, ModifierBitsOf(true, false, false, true),
         65 | kShiftBit | kWindowsKeyBit, 65},
        {"A with Windows only", 0x41, 0x1E, false, ModifierBitsOf(false, false, false, true), 65, 65},
        {"Escape with Ctrl+Alt", 0x1B, 0x01, false, ModifierBitsOf(false, true, true, false),
         1 | kCtrlBit | kAltBit, 1},
        {"F12", 0x7B, 0x58, false, 0, 172, 172},
        {"Shift has no code", 0x10, 0x2A, false, 0, -1, -1},
        {"keypad period has no code", 0x6E, 0x53, false, 0, -1, -1},
        {"Windows key has no code", 0x5B, 0x5B, true, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects 7, so a call that leaves the output unwritten fails the check.
        int32_t physical = 7;
        // Laid out like the lParam of a Windows key message: repeat count 1 in the low bits, scan
        // code from bit 16, extended flag in bit 24. Scan code 0x48 with the flag gives
        // 0x01480001.
        const uint32_t flags = (static_cast<uint32_t>(c.scan) << 16) | (c.extended ? kExtended : 0) | 1;
        EXPECT_EQ(KeyValueOf(c.virtualKey, flags, c.modifiers, &physical), c.keyValue);
        EXPECT_EQ(physical, c.physicalKey);
    }
}

TEST(Keys, EveryCodeMapsBackFromItsVirtualKeyAndScanCode) {
    int codes = 0;
    for (int code = 0; code <= 172; ++code) {
        const int vk = KeysWin32::virtualKeyFromCode(code);
        if (vk < 0) continue;
        // Counted because a table that answered -1 for everything would otherwise pass the loop
        // without a single check.
        ++codes;
        EXPECT_EQ(KeysWin32::codeFromVirtualKey(vk), code);
        EXPECT_EQ(KeysWin32::codeFromScan(KeysWin32::scanFromCode(code)), code);
    }
    // 22 single keys + 10 digits + 26 letters + Num Lock and 4 arrows + 10 keypad digits + 4 keypad
    // operators + 12 function keys; 9, 14 and 18 are names only.
    EXPECT_EQ(codes, 89);
    EXPECT_EQ(KeysWin32::virtualKeyFromCode(14), -1);
    EXPECT_EQ(KeysWin32::scanFromCode(81), 0x10); // Q
    EXPECT_EQ(KeysWin32::scanFromCode(77), 0x32); // M
    // 300 does not fit in a byte, as Windows virtual-key codes do, so the lookup has to reject it.
    EXPECT_EQ(KeysWin32::codeFromVirtualKey(300), -1);
}

} // namespace
