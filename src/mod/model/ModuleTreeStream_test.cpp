/*
 * Checks that ReadExpectedBytes accepts the exact stream head and refuses a truncated, altered or
 * empty stream with its message.
 */
#include "ModuleTreeStream.h"

#include "TInOut.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// A marker is read whole or refused with the reader's message: a short stream, a byte that differs.
TEST(ModuleTreeStream, ExpectedBytesAreReadOrRefused) {
    const struct Case {
        std::vector<std::uint8_t> bytes;
        bool ok;
    } cases[] = {{{0x3A, 0x01, 0x01, 0x00, 0x00}, true},
                 {{0x3A, 0x01, 0x01}, false},
                 {{0x3A, 0x01, 0x02, 0x00, 0x00}, false},
                 {{}, false}};
    for (const Case& c : cases) {
        MemoryFile stream;
        ASSERT_TRUE(stream.create(QX::GP::kModeReadWrite, static_cast<int>(c.bytes.size()), 0));
        // An empty vector may return a null data pointer, so the empty case writes nothing.
        if (!c.bytes.empty()) stream.Write(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
        // Writing leaves the position behind the last byte; without the rewind even the matching
        // case would read nothing and be refused.
        stream.setPosition(0, QX::GP::kSeekStart);
        if (c.ok) {
            EXPECT_NO_THROW(ReadExpectedBytes(stream, ModuleTreeStreamHead.data(), 5));
        } else {
            try {
                ReadExpectedBytes(stream, ModuleTreeStreamHead.data(), 5);
                ADD_FAILURE() << "accepted " << c.bytes.size() << " bytes";
            } catch (const std::exception& e) {
                // Matching a fragment ties the exception to the refusal, so another error does not
                // pass.
                EXPECT_NE(std::string(e.what()).find("Not a valid"), std::string::npos) << e.what();
            }
        }
    }
}
