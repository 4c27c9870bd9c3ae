// A storage over a block of memory that may grow.
#pragma once

#include "Streams/Storage_GP.h"

namespace QX::GP {

class MemoryStorage : public IStorage {
public:
    // Closed, without block.
    MemoryStorage() = default;
    ~MemoryStorage() override;

    // For a storage without block (else false): takes a block of size bytes (a size of 0 means the
    // growth step), which grows by growStep bytes beyond what a write needs (0: fixed size).
    // Negative sizes, negative steps and a block that cannot be had answer false and change nothing.
    bool create(int mode, int size, int growStep);
    // Uses a block that stays the caller's: fixed size, position 0, state open. A block held before
    // is released first. A negative size, or no block with a size, answers false.
    bool attach(int mode, void* block, int size);
    // Frees an owned block; the storage becomes closed and empty.
    void free();

    // Reads up to count bytes. A count beyond what remains sets the error state and is cut.
    int read(void* buffer, int count) override;
    // Writes count bytes. A count beyond the block grows an owned block with a growth step;
    // otherwise (or when the larger block cannot be had) the error state is set and only what
    // fits is written.
    int write(const void* buffer, int count) override;
    int getPosition() override;
    // A target below 0 or beyond the block size sets the error state and keeps the position.
    void setPosition(int offset, int origin) override;
    // The block size, or -1 when not open.
    long long getSize() override;

    void* getBlock() const { return mBlock; }
    int getBlockSize() const { return mSize; }
    int getGrowStep() const { return mGrowStep; }
    bool isOwned() const { return mOwned; }

private:
    bool mOwned = false;
    unsigned char* mBlock = nullptr;
    int mSize = 0;
    int mGrowStep = 0;
    int mPosition = 0;
};

} // namespace QX::GP
