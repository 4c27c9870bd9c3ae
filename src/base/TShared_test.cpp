#include "TShared.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A follower with another base in front of TNotified, as the forms have, so that the receiver of a
// slot needs the pointer adjustment.
struct FormBase {
    virtual ~FormBase() = default;
    int formData[3] = {};
};

struct Follower : FormBase, TNotified {
    Follower(int id, std::vector<int>* log) : id(id), log(log) {}
    ~Follower() override { Disconnect(followed); }

    void Follow(TShared* shared) {
        Disconnect(followed);
        followed = shared;
        ConnectSlot(shared, new Slot<Follower>(this, &Follower::OnChange, TStr()));
    }
    int OnChange() {
        log->push_back(id);
        if (followed != nullptr) seenCurrent = followed->CurrentSlot();
        return id * 10;
    }

    int id;
    std::vector<int>* log;
    TShared* followed = nullptr;
    TSlot* seenCurrent = nullptr;
};

TEST(TShared, BroadcastSkipsTheExceptedFollowerAndKeepsOrder) {
    std::vector<int> log;
    TShared shared("panel");
    Follower a(1, &log), b(2, &log), c(3, &log);
    a.Follow(&shared);
    b.Follow(&shared);
    c.Follow(&shared);

    shared.Broadcast(&b);
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    shared.Broadcast(nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(TShared, PerformMakesTheSlotCurrentOnlyDuringItsHandler) {
    std::vector<int> log;
    TShared shared("instrument");
    Follower a(4, &log);
    a.Follow(&shared);
    TSlot* slot = shared.FindSlot(&a);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Receiver(), static_cast<TNotified*>(&a));

    EXPECT_EQ(shared.Perform(slot), 40);
    EXPECT_EQ(a.seenCurrent, slot);
    EXPECT_EQ(shared.CurrentSlot(), nullptr);
    EXPECT_EQ(shared.Perform(nullptr), 0);
}

TEST(TShared, AddSlotNotifiesAtOnceOnlyWhenAsked) {
    std::vector<int> log;
    TShared shared("x");
    Follower a(1, &log), b(2, &log);
    shared.AddSlot(new Slot<Follower>(&a, &Follower::OnChange, TStr("now")), true);
    EXPECT_EQ(log, std::vector<int>{1});
    shared.AddSlot(new Slot<Follower>(&b, &Follower::OnChange, TStr()), false);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_STREQ(shared.FindSlot(&a)->Name()->GetText(), "now");
    a.followed = b.followed = &shared; // so that they disconnect on destruction
}

TEST(TShared, DisconnectRemovesOnlyTheFollowersOwnSlot) {
    std::vector<int> log;
    TShared shared("x");
    TShared other("y");
    Follower a(1, &log), b(2, &log), stranger(9, &log);
    a.Follow(&shared);
    b.Follow(&shared);

    stranger.Disconnect(&shared); // has no slot there: nothing changes
    stranger.Disconnect(nullptr);
    EXPECT_EQ(shared.SlotCount(), 2);

    // A slot registered twice leaves the list entirely (and is deleted once).
    ConnectSlot(&shared, shared.FindSlot(&a));
    EXPECT_EQ(shared.SlotCount(), 3);
    a.Disconnect(&shared);
    a.followed = nullptr;
    EXPECT_EQ(shared.SlotCount(), 1);
    EXPECT_EQ(shared.FindSlot(&a), nullptr);
    shared.Broadcast(nullptr);
    EXPECT_EQ(log, std::vector<int>{2});

    // Following another object leaves the first one.
    b.Follow(&other);
    EXPECT_EQ(shared.SlotCount(), 0);
    EXPECT_EQ(other.SlotCount(), 1);
    // Following nothing: the new slot is not kept anywhere (the sanitizers see a leak otherwise).
    b.Follow(nullptr);
    EXPECT_EQ(other.SlotCount(), 0);
}

TEST(TShared, SlotWithoutTargetIsHarmless) {
    TShared shared("x");
    Slot<Follower> empty(nullptr, &Follower::OnChange, TStr());
    EXPECT_EQ(empty.Receiver(), nullptr);
    shared.AddSlot(&empty, true);
    shared.Broadcast(nullptr);
    EXPECT_EQ(shared.FindSlot(nullptr), &empty);
    shared.DetachAll();
    EXPECT_EQ(shared.SlotCount(), 0);
}

} // namespace
