// The emergency memory reserve and the out-of-memory report.
#pragma once

#include <new>

namespace QX::GP {

// Frees the present reserve; when kib > 0 takes a new block of kib * 1024 bytes.
void setMemoryReserve(int kib);
// Size of the reserve block now held, in bytes (0 when none).
long long memoryReserveBytes();

// Shows "Out of memory!" (null text) or "Out of memory:\n<text>\n", cut to fit 2048 bytes.
void outOfMemory(const char* text);

// The library's allocation-failure handler: the reserve buys exactly one retried allocation;
// with no reserve left the allocation fails with std::bad_alloc.
void allocationFailureHandler();

// Installed by the library start unless a previous handler is already remembered; removed by the
// library stop, which reinstalls the handler that was there before.
void installAllocationFailureHandler();
void removeAllocationFailureHandler();

} // namespace QX::GP
