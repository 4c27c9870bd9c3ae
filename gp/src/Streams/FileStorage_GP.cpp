/*
 * Implements a storage over a C runtime file and records failures in the storage's state. Reads
 * and writes pass through switchTo, which puts a flush or seek between transfers of opposite
 * kinds; mLast remembers the last kind, and seeks and size queries clear it. A failed write or
 * flush is remembered until close, which then answers false and leaves the storage in error
 * without a file until it is closed again.
 */
#include "Streams/FileStorage_GP.h"

#include "Files/FileManager_GP.h"
#include "Files/FileSystem_GP.h"

#include <climits>

namespace QX::GP {

namespace {

// Positions in 64 bits, so that a file beyond 2 GB is told apart from a failure.
long long tell64(std::FILE* file) {
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

int seek64(std::FILE* file, long long offset, int whence) {
#if defined(_WIN32)
    return _fseeki64(file, offset, whence);
#else
    return fseeko(file, offset, whence);
#endif
}

} // namespace

FileStorage::~FileStorage() {
    if (isOpen()) close();
    if (isOpen()) close(); // a failed close leaves the error state; the second one ends it
}

bool FileStorage::open(const FileName& name, int mode) {
    if (isOpen()) close();
    if (isOpen()) close();
    const char* how = nullptr;
    switch (mode) {
    case kModeRead:
        how = "rb";
        break;
    case kModeWrite:
        // Checked before the file is touched, because "wb" would already create or empty it.
        if (name.kind() != kKindFile || !name.fileType()) return false;
        how = "wb";
        break;
    case kModeReadWrite:
        // "r+b" does not create a missing file. The result is not needed: if the file is still
        // absent, the open below fails.
        FileManager::createFile(name);
        how = "r+b";
        break;
    default:
        return false;
    }
    const std::string native = FileSystem::nativePath(name.path());
    std::FILE* file = native.empty() ? nullptr : std::fopen(native.c_str(), how);
    // Cleared whatever the outcome, so a failure on the previous file is not reported for this
    // one.
    mWriteFailed = false;
    mLast = kNoTransfer;
    if (file == nullptr) {
        mState = kStateError;
        mMode = kModeNone;
        return false;
    }
    mFile = file;
    mMode = mode;
    mState = kStateOpen;
    mName = name;
    return true;
}

bool FileStorage::close() {
    if (!isOpen()) return true;
    mMode = kModeNone;
    mName.clear();
    mLast = kNoTransfer;
    if (mFile == nullptr) {
        // No file (it could not be opened, or its close has already been reported).
        mState = kStateClosed;
        mWriteFailed = false;
        return true;
    }
    const bool closed = std::fclose(mFile) == 0;
    // The stream is gone even when fclose fails, so the pointer must not be used or closed again.
    mFile = nullptr;
    if (closed && !mWriteFailed) {
        mState = kStateClosed;
        return true;
    }
    failWrite();
    return false;
}

void FileStorage::switchTo(LastTransfer transfer) {
    if (mLast != kNoTransfer && mLast != transfer) {
        if (mLast == kLastWrite)
            settleWrites();
        else
            seek64(mFile, 0, SEEK_CUR);
    }
    mLast = transfer;
}

bool FileStorage::settleWrites() {
    if (mFile == nullptr || mLast != kLastWrite) return true;
    // Cleared before the flush, so a failed flush is not tried again by the next seek.
    mLast = kNoTransfer;
    if (std::fflush(mFile) == 0) return true;
    failWrite();
    return false;
}

int FileStorage::read(void* buffer, int count) {
    if (mFile == nullptr || !canTransfer()) return 0;
    if (count < 0) {
        mState = kStateError;
        return 0;
    }
    switchTo(kLastRead);
    // Switching from writing may have flushed and failed, so the state is asked again.
    if (!canTransfer()) return 0;
    const size_t got = count > 0 ? std::fread(buffer, 1, static_cast<size_t>(count), mFile) : 0;
    // With ten bytes left, a request for 12 returns 10 and sets the error state, while a request
    // for 10 returns 10 and sets the end state.
    if (got < static_cast<size_t>(count)) {
        mState = kStateError;
    } else {
        // All bytes arrived: look one byte ahead to tell whether the end was reached.
        const int next = std::getc(mFile);
        // A byte that is found goes back into the stream, so the next read still gets it.
        if (next == EOF)
            mState = kStateAtEnd;
        else
            std::ungetc(next, mFile);
    }
    return static_cast<int>(got);
}

int FileStorage::write(const void* buffer, int count) {
    if (mFile == nullptr || !canTransfer()) return 0;
    if (count < 0) {
        failWrite();
        return 0;
    }
    switchTo(kLastWrite);
    if (!canTransfer()) return 0;
    const size_t put = count > 0 ? std::fwrite(buffer, 1, static_cast<size_t>(count), mFile) : 0;
    // A partial write counts as failed and answers 0, not the number of bytes put.
    if (put != static_cast<size_t>(count)) {
        failWrite();
        return 0;
    }
    mState = kStateOpen;
    return count;
}

int FileStorage::getPosition() {
    if (!isOpen() || mFile == nullptr) return -1;
    const long long position = tell64(mFile);
    // A position such as 2147483648 does not fit the int result and is reported as an error rather
    // than cut short.
    if (position < 0 || position > INT_MAX) {
        mState = kStateError;
        return -1;
    }
    return static_cast<int>(position);
}

void FileStorage::setPosition(int offset, int origin) {
    // A relative seek needs a valid starting point; seeks from the start or end may go ahead and
    // clear an error.
    if (origin == kSeekCurrent && !isGood()) return;
    if (mFile == nullptr) return;
    int whence;
    switch (origin) {
    case kSeekStart:
        whence = SEEK_SET;
        break;
    case kSeekCurrent:
        whence = SEEK_CUR;
        break;
    case kSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return;
    }
    // Done before the seek, so that lost bytes are recorded as a failed write and not as a failed
    // seek.
    if (!settleWrites()) return;
    mLast = kNoTransfer;
    if (seek64(mFile, offset, whence) != 0) {
        mState = kStateError;
        return;
    }
    recoverAfterSeek();
}

long long FileStorage::getSize() {
    if (mFile == nullptr) return -1;
    if (!settleWrites()) return -1;
    mLast = kNoTransfer;
    const long long here = tell64(mFile);
    if (here < 0 || seek64(mFile, 0, SEEK_END) != 0) return -1;
    const long long size = tell64(mFile);
    // The size is measured by moving to the end, so failing to return would leave later transfers
    // at the wrong place.
    if (seek64(mFile, here, SEEK_SET) != 0) {
        mState = kStateError;
        return -1;
    }
    return size;
}

bool FileStorage::flush() {
    if (mFile == nullptr) return IStorage::flush();
    if (std::fflush(mFile) != 0) failWrite();
    // A flush is enough between a write and a read, but after a read the seek is still needed, so
    // that mark stays.
    if (mLast == kLastWrite) mLast = kNoTransfer;
    // Earlier failed writes count too, so a flush that succeeds now can still answer false.
    return !mWriteFailed;
}

} // namespace QX::GP
