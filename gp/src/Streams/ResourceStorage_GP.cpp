/*
 * Finds a resource's bytes and serves them through an inner memory storage that borrows the block.
 * Reads and seeks are passed on, and the inner state is copied back after each, since callers ask
 * this object for its state. close deletes the inner storage but not the resource bytes, and a new
 * open is refused until then.
 */
#include "Streams/ResourceStorage_GP.h"

namespace QX::GP {

ResourceStorage::~ResourceStorage() {
    close();
}

bool ResourceStorage::open(void* module, int id, const char* typeName) {
    if (isOpen()) return false;
    const void* bytes = nullptr;
    int size = 0;
    if (!findResource(module, id & 0xFFFF, typeName, &bytes, &size)) return false;
    auto* memory = new MemoryStorage;
    // The memory storage never writes through its block: writes stop here.
    if (!memory->attach(kModeRead, const_cast<void*>(bytes), size)) {
        delete memory;
        return false;
    }
    mMemory = memory;
    mMode = kModeRead;
    mState = mMemory->getState();
    return true;
}

void ResourceStorage::close() {
    delete mMemory;
    mMemory = nullptr;
    mMode = kModeNone;
    mState = kStateClosed;
}

int ResourceStorage::read(void* buffer, int count) {
    // The own state is checked as well: fail() called on this object does not reach the inner
    // storage.
    if (mMemory == nullptr || !canTransfer()) return 0;
    const int got = mMemory->read(buffer, count);
    mState = mMemory->getState();
    return got;
}

int ResourceStorage::write(const void*, int) {
    return 0;
}

int ResourceStorage::getPosition() {
    if (mMemory == nullptr) return -1;
    return mMemory->getPosition();
}

void ResourceStorage::setPosition(int offset, int origin) {
    if (mMemory == nullptr) return;
    if (origin == kSeekCurrent && !isGood()) return;
    mMemory->setPosition(offset, origin);
    mState = mMemory->getState();
}

long long ResourceStorage::getSize() {
    return mMemory == nullptr ? -1 : mMemory->getSize();
}

} // namespace QX::GP
