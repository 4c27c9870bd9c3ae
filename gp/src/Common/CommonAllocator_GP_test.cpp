#include "Common/CommonAllocator_GP.h"

#include "Common/Init_GP.h"
#include "Common/Message_GP.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>
#include <string>

namespace {

using namespace QX::GP;
using tessorn::testing::recordedMessages;

// What the runtime does when an allocation cannot be served: it calls the installed handler and
// retries after each return. Answers the number of retries the handler allowed before it gave up
// (with std::bad_alloc), up to `limit`.
int retriesAllowed(int limit) {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return -1;
    int retries = 0;
    try {
        while (retries < limit) {
            handler();
            ++retries;
        }
    } catch (const std::bad_alloc&) {
    }
    return retries;
}

// The handler that the library start installs frees the reserve for one retry, then gives up.
TEST(MemoryReserve, BuysExactlyOneRetryThenBadAlloc) {
    struct Case {
        int reserveKib;
        long long bytes;
        int retries;
    };
    const Case cases[] = {{2048, 2048 * 1024, 1}, {1, 1024, 1}, {0, 0, 0}, {-5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserveKib);
        setMemoryReserve(c.reserveKib);
        EXPECT_EQ(memoryReserveBytes(), c.bytes);
        ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
        EXPECT_EQ(retriesAllowed(5), c.retries);
        EXPECT_EQ(memoryReserveBytes(), 0);
        EXPECT_EQ(retriesAllowed(5), 0); // the next failing allocation is not retried
        EXPECT_TRUE(exit());
    }
}

#include "Common/UnderAddressSanitizer_test.h"

#if !defined(GP_TEST_UNDER_ASAN)
// A real allocation that no reserve can serve: the reserve is spent on its one retry and the
// allocation ends in std::bad_alloc instead of retrying for ever. (The sanitizer's allocator does
// not call the handler.)
TEST(MemoryReserve, AnAllocationBeyondTheReserveFailsWithBadAlloc) {
    setMemoryReserve(64);
    ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
    volatile std::size_t size = std::numeric_limits<std::size_t>::max() / 2;
    void* volatile block = nullptr; // kept, so that the allocation cannot be left out
    EXPECT_THROW(block = ::operator new(size), std::bad_alloc);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(memoryReserveBytes(), 0);
    EXPECT_TRUE(exit());
}
#endif

TEST(MemoryReserve, OutOfMemoryNoticeIsCutToFit2048Bytes) {
    const std::string long3000(3000, 'y');
    struct Case {
        const char* text;
        std::string shown;
    };
    const Case cases[] = {
        {nullptr, "Out of memory!"},
        {"while loading", "Out of memory:\nwhile loading\n"},
        {long3000.c_str(), "Out of memory:\n" + long3000.substr(0, 2047 - 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.size());
        const std::size_t before = recordedMessages().size();
        outOfMemory(c.text);
        ASSERT_EQ(recordedMessages().size(), before + 1);
        EXPECT_EQ(recordedMessages().back().text, c.shown);
        EXPECT_EQ(recordedMessages().back().buttons, kButtonsOk);
    }
}

} // namespace
