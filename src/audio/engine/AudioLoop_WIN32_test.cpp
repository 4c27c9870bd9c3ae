#include "AudioLoop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

void Nothing(TModuleMem*) {}

struct Chain {
    std::vector<AudioRoutine> routines{3, &Nothing};
    std::vector<TModuleMem*> records{3, nullptr};
};

TEST(AudioLoopWin32, CodeIsExecuteReadOnlyAndFreedWithTheChain) {
    Chain chain;
    const void* code = nullptr;
    {
        const AudioLoop loop(chain.routines, chain.records);
        ASSERT_TRUE(loop.IsGenerated());
        code = loop.Code().data();
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_NE(VirtualQuery(code, &info, sizeof info), 0u);
        EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
        EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    }
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(code, &info, sizeof info), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
    DWORD64 base = 0;
    EXPECT_EQ(RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(code), &base, nullptr), nullptr);
}

// Unwinds the chain's frame from a stopped position: the system's unwinder, given the registered
// data, must find the caller's return address and stack pointer. rspAtIp is the stack pointer at
// that position, returnSlot where the chain's return address lies.
void ExpectUnwind(std::uintptr_t ip, std::uint64_t* rspAtIp, std::uint64_t* returnSlot) {
    DWORD64 base = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(ip, &base, nullptr);
    ASSERT_NE(function, nullptr) << "no unwind data at " << std::hex << ip;
    CONTEXT context{};
    context.Rip = ip;
    context.Rsp = reinterpret_cast<DWORD64>(rspAtIp);
    PVOID handlerData = nullptr;
    DWORD64 establisher = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ip, function, &context, &handlerData, &establisher, nullptr);
    EXPECT_EQ(context.Rip, *returnSlot);
    EXPECT_EQ(context.Rsp, reinterpret_cast<DWORD64>(returnSlot + 1));
}

TEST(AudioLoopWin32, UnwindDataDescribesTheChainsFrame) {
    Chain chain;
    for (const bool farCalls : {false, true}) {
        SCOPED_TRACE(farCalls ? "far calls" : "near calls");
        const AudioLoop loop(chain.routines, chain.records, {AudioLoopForm::Generated, farCalls});
        ASSERT_TRUE(loop.IsGenerated());
        ASSERT_EQ(farCalls ? loop.FarCalls() : loop.NearCalls(), 3u);
        const std::uintptr_t code = reinterpret_cast<std::uintptr_t>(loop.Code().data());
        const std::size_t entryBytes = farCalls ? 22 : 15;

        std::uint64_t stack[8] = {};
        stack[0] = 0x0000000140001234; // the return address at the chain's first instruction
        ExpectUnwind(code, stack, &stack[0]);
        // After the prologue and at the return address of each call (the last one is followed by
        // the epilogue): the frame is 40 bytes, with the return address above it.
        stack[5] = 0x0000000140005678;
        ExpectUnwind(code + 4, stack, &stack[5]);
        for (std::size_t i = 0; i < 3; ++i)
            ExpectUnwind(code + 4 + entryBytes * (i + 1), stack, &stack[5]);
    }
}

} // namespace
