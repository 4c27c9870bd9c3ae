#include "Streams/ResourceStream_GP.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace QX::GP;

// The test program carries the program's string table; message 20015 is in block 20015 / 16 + 1,
// as the 16th of that block's length-prefixed UTF-16 strings.
TEST(ResourceStorage, ReadsAStringTableBlockOfTheExecutable) {
    const int id = 20015;
    ResourceStream st;
    ASSERT_TRUE(st.open(GetModuleHandleA(nullptr), id / 16 + 1, MAKEINTRESOURCEA(6)));
    IStorage& s = *st.getStorage();
    EXPECT_EQ(s.getMode(), kModeRead);
    const long long size = s.getSize();
    ASSERT_GT(size, 32);
    st.setByteOrder(kByteOrderLittleEndian);
    for (int i = 0; i < id % 16; ++i) {
        const int length = st.readInt16();
        ASSERT_TRUE(st.seek(s.getPosition() + 2 * length));
    }
    const int length = st.readInt16();
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(st.readInt16());
    EXPECT_EQ(text.rfind("Too many wires", 0), 0u) << text;
    EXPECT_TRUE(st.isGood());

    // Resource bytes are read-only; reading past the end fails as with any storage.
    EXPECT_EQ(s.write("x", 1), 0);
    s.setPosition(0, kSeekEnd);
    EXPECT_EQ(s.getPosition(), size);
    EXPECT_EQ(st.readUInt8(), 0);
    EXPECT_EQ(s.getState(), kStateError);
    s.setPosition(0, kSeekStart);
    EXPECT_TRUE(st.isGood());
    st.close();
    EXPECT_FALSE(s.isOpen());
}

} // namespace
