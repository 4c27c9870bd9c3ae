// The byte-level storage interface under every stream of the platform library.
#pragma once

namespace QX::GP {

// Access modes of a storage.
enum StorageMode : int {
    kModeNone = 0,
    kModeRead = 1,
    kModeWrite = 2,
    kModeReadWrite = 3,
};

// States of a storage. States 1 and 2 allow reading and writing; the error state only allows
// close and seeks from the start or the end.
enum StorageState : int {
    kStateClosed = 0,
    kStateOpen = 1,
    kStateAtEnd = 2,
    kStateError = 3,
};

// Origins of setPosition.
enum SeekOrigin : int {
    kSeekStart = 0,
    kSeekCurrent = 1,
    kSeekEnd = 2,
};

class IStorage {
public:
    IStorage() = default;
    IStorage(const IStorage&) = delete;
    IStorage& operator=(const IStorage&) = delete;
    virtual ~IStorage() = default;

    // True when the state is not closed: a storage in the error state counts as open.
    virtual bool isOpen() const { return mState != kStateClosed; }
    // Reads up to count bytes; answers the bytes read. A negative count is refused (answer 0) and
    // puts an open storage into the error state.
    virtual int read(void* buffer, int count) = 0;
    // Writes count bytes; answers the bytes written (see each storage for partial writes).
    virtual int write(const void* buffer, int count) = 0;
    // The position, or -1 when not open.
    virtual int getPosition() = 0;
    // Moves to offset from the origin (kSeekStart, kSeekCurrent, kSeekEnd).
    virtual void setPosition(int offset, int origin) = 0;
    // The number of bytes the storage holds, or -1 when it is not open or cannot tell.
    virtual long long getSize() = 0;
    // Pushes buffered bytes to their destination; answers false (and records the failure) when that
    // failed, when a write has failed since the storage was opened, or when it is not open.
    virtual bool flush() { return isOpen() && !mWriteFailed; }

    int getMode() const { return mMode; }
    int getState() const { return mState; }
    // The state allows reading and writing (open, or open and at the end).
    bool isGood() const { return mState == kStateOpen || mState == kStateAtEnd; }
    // A write, flush or close has failed since the storage was opened. Such a failure keeps the
    // storage in the error state until it is closed: a later seek does not make it look good.
    bool hasWriteFailed() const { return mWriteFailed; }
    // Puts an open storage into the error state (used by readers that find bad data).
    void fail() {
        if (mState != kStateClosed) mState = kStateError;
    }

    // Records a failed write, flush or close: the error state, kept until the storage is closed.
    void failWrite() {
        mWriteFailed = true;
        mState = kStateError;
    }

protected:
    // Reads and writes are refused unless the state is 1 or 2.
    bool canTransfer() const { return isGood(); }
    // After a successful seek: an error state becomes open again, unless a write has failed.
    void recoverAfterSeek() {
        if (!isGood() && !mWriteFailed) mState = kStateOpen;
    }

    int mMode = kModeNone;
    int mState = kStateClosed;
    bool mWriteFailed = false;
};

} // namespace QX::GP
