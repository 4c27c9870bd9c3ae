#include "THeap.h"

#include "TMessageText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

const char kOutOfMemory[] = "THeap: Out of Memory";

[[noreturn]] void ReportOutOfMemory(const char* message, int line) {
    AssertReport("", message, __FILE__, line);
    throw std::logic_error(kOutOfMemory);
}

bool IsPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

THeap::THeap() {
    Create(kDefaultMaximum);
}

THeap::THeap(int maximum) {
    Create(maximum);
}

void THeap::Create(int maximum) {
    if (maximum >= 0) {
        // A fixed heap cannot start larger than it may grow.
        const int initial = (maximum != 0 && maximum < kInitialSize) ? maximum : kInitialSize;
        heap_ = SystemCreate(static_cast<size_t>(initial), static_cast<size_t>(maximum));
    }
    if (heap_ == nullptr) ReportOutOfMemory("THeap::THeap Error: HeapCreate returned NULL!", __LINE__);
}

THeap::~THeap() {
    SystemDestroy(heap_);
}

void* THeap::Alloc(int bytes) {
    void* block = bytes >= 0 ? SystemAlloc(heap_, static_cast<size_t>(bytes)) : nullptr;
    if (block == nullptr) ReportOutOfMemory("THeap::Alloc Error: HeapAlloc returned NULL!", __LINE__);
    return block;
}

void THeap::Free(void* block) {
    if (block == nullptr) return;
    int errorCode = 0;
    if (!SystemFree(heap_, block, &errorCode)) {
        char message[80];
        std::snprintf(message, sizeof message, "THeap::Free Error: HeapFree returned Zero, ErrorCode is %d",
                      errorCode);
        AssertReport("", message, __FILE__, __LINE__);
    }
}

void* THeap::AllocAligned(int bytes, int alignment) {
    if (bytes < 0 || alignment <= 0) return nullptr;
    // A pointer aligned to 4 is aligned to 1 and 2 as well; below 4 the flag byte at r - 4 could lie
    // in front of the underlying block.
    if (alignment < kMinAlignment) alignment = kMinAlignment;
    // The distance byte holds at most 255, and the distance may reach the alignment.
    if (alignment > kMaxAlignment || !IsPowerOfTwo(alignment)) return nullptr;

    const size_t total = static_cast<size_t>(bytes) + static_cast<size_t>(alignment);
    unsigned char* base = nullptr;
    unsigned char source = 0;
    if (bytes <= kAlignedHeapLimit) base = static_cast<unsigned char*>(SystemAlloc(heap_, total));
    if (base == nullptr) {
        base = static_cast<unsigned char*>(std::malloc(total));
        source = 1;
    }
    if (base == nullptr) return nullptr;

    const size_t distance = alignment - reinterpret_cast<uintptr_t>(base) % static_cast<size_t>(alignment);
    if (distance < kMinAlignment) {
        // Only an allocator that answers blocks aligned to less than 4 bytes gets here: the flag
        // byte would fall outside the block.
        if (source != 0)
            std::free(base);
        else
            Free(base);
        return nullptr;
    }
    unsigned char* result = base + distance;
    result[-1] = static_cast<unsigned char>(distance);
    result[-4] = source;
    return result;
}

void THeap::FreeAligned(void* block) {
    if (block == nullptr) return;
    auto* result = static_cast<unsigned char*>(block);
    unsigned char* base = result - result[-1];
    if (result[-4] != 0)
        std::free(base);
    else
        Free(base);
}
