// Under AddressSanitizer: a start and stop gives back every byte it took, however many pooled
// critical sections were made in between (their chunks are heap memory the stop must free).
#include "Common/Init_GP.h"

#include "Allocators/RegularAllocator_GP_DA.h"
#include "Threading/CriticalSection_GP.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Common/UnderAddressSanitizer_test.h"

#if defined(GP_TEST_UNDER_ASAN)
// The sanitizer runtime's count of heap bytes now allocated.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace QX::GP;

#if defined(GP_TEST_UNDER_ASAN)
void startUseAndStop(CriticalSection* sections, int count) {
    ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(sections[i].init());
    for (int i = 0; i < count; i += 2)
        sections[i].destroy(); // half given back, half left held
    EXPECT_TRUE(exit());
    for (int i = 0; i < count; ++i)
        sections[i].destroy();
}
#endif

TEST(LibraryStartHost, StopFreesEveryPoolByte) {
#if defined(GP_TEST_UNDER_ASAN)
    static CriticalSection sections[1500]; // reaches chunks of the maximum size
    startUseAndStop(sections, 1500);       // first start: whatever is made once for the process
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    for (int round = 0; round < 3; ++round)
        startUseAndStop(sections, 1500);
    const std::size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_EQ(after, before);
    EXPECT_EQ(criticalSectionPool().totalBytes(), 0u);
#else
    GTEST_SKIP() << "needs AddressSanitizer";
#endif
}

} // namespace
