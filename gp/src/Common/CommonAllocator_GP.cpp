/*
 * Holds a block of heap memory in reserve and gives it up when operator new fails, so that the
 * allocation can be tried again. Once the reserve is gone, the next failure throws std::bad_alloc.
 * The reserve and the remembered handler are plain globals, changed without a lock.
 */
#include "CommonAllocator_GP.h"

#include "Message_GP.h"

#include <cstdio>
#include <cstdlib>

namespace QX::GP {

namespace {
void* gReserve = nullptr;
long long gReserveBytes = 0;
std::new_handler gPreviousHandler = nullptr;
bool gHandlerRemembered = false;
} // namespace

void setMemoryReserve(int kib) {
    std::free(gReserve);
    gReserve = nullptr;
    gReserveBytes = 0;
    if (kib > 0) {
        gReserve = std::malloc(static_cast<size_t>(kib) * 1024);
        // A failed malloc leaves the size at 0, so memoryReserveBytes counts only memory really
        // held.
        if (gReserve != nullptr) gReserveBytes = static_cast<long long>(kib) * 1024;
    }
}

long long memoryReserveBytes() {
    return gReserveBytes;
}

void outOfMemory(const char* text) {
    char message[2048];
    if (text == nullptr)
        std::snprintf(message, sizeof message, "Out of memory!");
    else
        std::snprintf(message, sizeof message, "Out of memory:\n%s\n", text);
    messageBox(message, kButtonsOk, kNoDefault);
}

void allocationFailureHandler() {
    if (gReserve != nullptr) {
        setMemoryReserve(0); // the runtime retries the allocation
        return;
    }
    // Returning without freeing anything would make operator new retry forever.
    throw std::bad_alloc();
}

void installAllocationFailureHandler() {
    if (gHandlerRemembered) return;
    std::new_handler previous = std::set_new_handler(&allocationFailureHandler);
    // If this handler was already set, none is remembered; otherwise removal would put it straight
    // back.
    gPreviousHandler = previous == &allocationFailureHandler ? nullptr : previous;
    gHandlerRemembered = true;
}

void removeAllocationFailureHandler() {
    if (!gHandlerRemembered) return;
    std::set_new_handler(gPreviousHandler);
    gPreviousHandler = nullptr;
    gHandlerRemembered = false;
}

} // namespace QX::GP
