/*
 * Checks on the host build that a heap refuses a block of another heap, reports it once and leaves
 * the block intact.
 */
#include "THeap.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using tessorn::testing::recordedMessages;

TEST(THeapHost, RefusedFreeIsReportedAndTheProgramGoesOn) {
    THeap heap;
    THeap other;
    void* foreign = other.Alloc(64);
    heap.Free(foreign);
    ASSERT_EQ(recordedMessages().size(), 1u);
    const std::string& text = recordedMessages()[0].text;
    const std::string expected =
        "THeap::Free Error: HeapFree returned Zero, ErrorCode is " + std::to_string(EINVAL) + "\nin File '";
    // Searching from position 0 only accepts a match at the start, so the file path and line that
    // follow stay open.
    EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    // The block still belongs to its own heap.
    other.Free(foreign);
    EXPECT_EQ(recordedMessages().size(), 1u);
}

} // namespace
