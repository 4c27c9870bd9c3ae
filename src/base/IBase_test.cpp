#include "IBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// Two interfaces over one object, as the program's file names and progress objects have.
class INamed : public virtual IBase {
public:
    virtual int Name() const = 0;
};
class ICounted : public virtual IBase {
public:
    virtual int Count() const = 0;
};

int gDestroyed = 0;

// The interfaces come first so that their IBase part and the complete object differ in address.
class Thing : public INamed, public ICounted, public TBase {
public:
    explicit Thing(int id) : id_(id) {}
    ~Thing() override { ++gDestroyed; }
    int Name() const override { return id_; }
    int Count() const override { return id_ * 2; }

private:
    int id_;
    [[maybe_unused]] char payload_[64] = {};
};

TEST(EPtr, DestroysItsObjectExactlyOnce) {
    gDestroyed = 0;
    { EPtr<INamed> empty; } // holding null: nothing happens
    EXPECT_EQ(gDestroyed, 0);
    {
        EPtr<INamed> named(new Thing(1));
        EXPECT_EQ(named->Name(), 1);
        EPtr<ICounted> counted(new Thing(2)); // reached through the second interface
        EXPECT_EQ(counted->Count(), 4);
    }
    EXPECT_EQ(gDestroyed, 2);

    gDestroyed = 0;
    {
        EPtr<ICounted> first(new Thing(3));
        EPtr<ICounted> second(std::move(first)); // ownership moves, the object stays
        EXPECT_EQ(first.Get(), nullptr);
        EXPECT_EQ(gDestroyed, 0);
        second.Reset(new Thing(4)); // the old object goes at once
        EXPECT_EQ(gDestroyed, 1);
        first = std::move(second);
        EXPECT_EQ(gDestroyed, 1);
        EXPECT_EQ(first->Count(), 8);
        ICounted* released = first.Release();
        EXPECT_EQ(gDestroyed, 1);
        released->Destroy();
        EXPECT_EQ(gDestroyed, 2);
    }
    EXPECT_EQ(gDestroyed, 2); // nothing destroyed twice
}

TEST(TBase, Defaults) {
    Thing a(1);
    Thing b(1);
    IBase& base = static_cast<INamed&>(a);
    EXPECT_EQ(base.IsValid(), 1);
    EXPECT_FALSE(base.IsEqual(&static_cast<INamed&>(b)));
    base.Assign(&static_cast<INamed&>(b)); // nothing happens
    EXPECT_EQ(a.Name(), 1);
}

TEST(SafeDelete, FreesAndAnswersNull) {
    EXPECT_EQ(SafeDelete(nullptr), nullptr);
    void* block = std::malloc(32);
    ASSERT_NE(block, nullptr);
    block = SafeDelete(block); // a leak or a second free would show under the sanitizers
    EXPECT_EQ(block, nullptr);
}

} // namespace
