/*
 * Keeps a block of memory, its size and a position, and moves bytes between the block and the
 * caller's buffers. The block is either owned, from create, or borrowed, through attach; only an
 * owned block with a growth step is replaced by a larger one when a write needs it. Transfers and
 * seeks keep the position between 0 and mSize, and the bounds checks rely on that.
 */
#include "Streams/MemoryStorage_GP.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace QX::GP {

MemoryStorage::~MemoryStorage() {
    free();
}

bool MemoryStorage::create(int mode, int size, int growStep) {
    if (mBlock != nullptr || size < 0 || growStep < 0) return false;
    if (size == 0) size = growStep;
    // A block of 0 bytes is still a block: ask for one byte so that it is never null.
    auto* block = static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (block == nullptr) return false;
    mOwned = true;
    mBlock = block;
    mSize = size;
    mGrowStep = growStep;
    mPosition = 0;
    mMode = mode;
    mState = kStateOpen;
    mWriteFailed = false;
    return true;
}

bool MemoryStorage::attach(int mode, void* block, int size) {
    if (size < 0 || (block == nullptr && size > 0)) return false;
    // Comes after the argument check, so a refused attach keeps the old block. It also clears
    // mWriteFailed, which is not reset below.
    free();
    mOwned = false;
    mBlock = static_cast<unsigned char*>(block);
    mSize = size;
    mGrowStep = 0;
    mPosition = 0;
    mMode = mode;
    mState = kStateOpen;
    return true;
}

void MemoryStorage::free() {
    if (mOwned) std::free(mBlock);
    mOwned = false;
    mBlock = nullptr;
    mPosition = 0;
    mGrowStep = 0;
    mSize = 0;
    mMode = kModeNone;
    mState = kStateClosed;
    mWriteFailed = false;
}

int MemoryStorage::read(void* buffer, int count) {
    if (!canTransfer()) return 0;
    if (count < 0) {
        mState = kStateError;
        return 0;
    }
    // Cannot overflow, because the position never exceeds the size; mPosition + count could, with
    // position 5 and count INT_MAX.
    const int remaining = mSize - mPosition;
    if (count > remaining) {
        mState = kStateError;
        count = remaining;
    }
    if (count > 0) std::memcpy(buffer, mBlock + mPosition, static_cast<size_t>(count));
    mPosition += count;
    if (mPosition == mSize && mState != kStateError) mState = kStateAtEnd;
    return count;
}

int MemoryStorage::write(const void* buffer, int count) {
    if (!canTransfer()) return 0;
    if (count < 0) {
        failWrite();
        return 0;
    }
    if (count > mSize - mPosition) {
        // Sizes are computed in 64 bits: a block never grows beyond what a 32-bit size can hold.
        const long long needed = static_cast<long long>(mPosition) + count;
        unsigned char* grown = nullptr;
        long long newSize = 0;
        if (mOwned && mGrowStep != 0 && needed <= INT_MAX) {
            // The step is spare room beyond the need: position 50, count 10000 and step 4096 give
            // 14146 bytes.
            newSize = needed + mGrowStep;
            if (newSize > INT_MAX) newSize = INT_MAX;
            grown = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(newSize)));
        }
        if (grown != nullptr) {
            // Everything from the position on is overwritten by this write.
            if (mPosition > 0) std::memcpy(grown, mBlock, static_cast<size_t>(mPosition));
            // The old block is freed only once the new one exists and holds the kept bytes, so a
            // failed allocation still leaves a block for the partial write.
            std::free(mBlock);
            mBlock = grown;
            mSize = static_cast<int>(newSize);
            mState = kStateOpen;
        } else {
            failWrite();
            count = mSize - mPosition;
        }
    }
    if (count > 0) std::memcpy(mBlock + mPosition, buffer, static_cast<size_t>(count));
    mPosition += count;
    if (mPosition == mSize && mState != kStateError) mState = kStateAtEnd;
    return count;
}

int MemoryStorage::getPosition() {
    return isOpen() ? mPosition : -1;
}

void MemoryStorage::setPosition(int offset, int origin) {
    if (!isOpen()) return;
    if (origin == kSeekCurrent && !isGood()) return;
    // An unknown origin keeps this value and so does not move. The sums are made in 64 bits, so no
    // offset can wrap past the range check.
    long long target = mPosition;
    if (origin == kSeekStart)
        target = offset;
    else if (origin == kSeekCurrent)
        target = static_cast<long long>(mPosition) + offset;
    else if (origin == kSeekEnd)
        target = static_cast<long long>(mSize) + offset;
    if (target < 0 || target > mSize) {
        mState = kStateError;
        return;
    }
    mPosition = static_cast<int>(target);
    recoverAfterSeek();
}

long long MemoryStorage::getSize() {
    return isOpen() ? mSize : -1;
}

} // namespace QX::GP
