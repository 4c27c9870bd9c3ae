/*
 * Checks that a failed open leaves the resource storage closed, with reads answering 0 and
 * position and size -1, and that a stream over it reads zeros.
 */
#include "Streams/ResourceStream_GP.h"

#include <gtest/gtest.h>

namespace {

using namespace QX::GP;

TEST(ResourceStorage, MissingResourceLeavesItClosed) {
    ResourceStorage s;
    EXPECT_FALSE(s.open(nullptr, 0x7FFE, "NO SUCH TYPE"));
    EXPECT_FALSE(s.isOpen());
    char b[4];
    EXPECT_EQ(s.read(b, 4), 0);
    EXPECT_EQ(s.getPosition(), -1);
    EXPECT_EQ(s.getSize(), -1);
    s.setPosition(0, kSeekStart);
    EXPECT_EQ(s.getState(), kStateClosed);

    ResourceStream st;
    EXPECT_FALSE(st.open(nullptr, 0x7FFE, "NO SUCH TYPE"));
    EXPECT_FALSE(st.isGood());
    EXPECT_EQ(st.readInt32(), 0);
}

} // namespace
