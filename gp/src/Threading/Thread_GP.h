// Thread objects: a virtual work operation run on a system thread that is created suspended,
// given its priority and then resumed.
#pragma once

#include <cstdint>

namespace QX::GP {

class Thread;

class ThreadDefinitions {
public:
    // Priority levels the owners choose from; Thread::systemPriority gives the system value.
    enum PriorityLevel : int {
        kLevelNormal = 0,
        kLevelHighest = 1,
        kLevelLowest = 2,
        kLevelTimeCritical = 3,
        kLevelRealTime = 4,
        kLevelIdle = 5,
        kLevelBelowNormal = 6,
        kLevelBackground = 7,
        kLevelDefault = 8,
    };
    // The system's thread priority values.
    enum SystemPriority : int {
        kPriorityIdle = -15,
        kPriorityLowest = -2,
        kPriorityBelowNormal = -1,
        kPriorityNormal = 0,
        kPriorityAboveNormal = 1,
        kPriorityHighest = 2,
        kPriorityTimeCritical = 15,
    };
};

// The system thread of a thread object: its handle (or none) and its id.
class ThreadHandle {
public:
    using Native = void*;

    ThreadHandle() = default;
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;

    // Creates the thread suspended through the runtime (stack size 0: the default), running the
    // thread procedure with the object; sets the priority and resumes it unless asked to stay
    // suspended. False, with no handle, when the thread cannot be made. Nothing after the
    // resume touches this object, since an auto-delete thread may delete it at once.
    bool start(Thread* thread, int priority, int stackSize, bool staySuspended);
    // Resumes a thread started suspended; answers whether it was waiting.
    bool resume();
    // The handle, or none; also none for the calling thread's pseudo-handle when asked from
    // another thread.
    Native handle() const;
    // Waits without time limit until the thread has ended; nothing when there is no handle.
    void join();
    // Closes the handle when there is one and forgets handle and id (so a second close, or the
    // destructor of the thread object, never closes it again). Answers whether the system
    // closed it.
    bool close();
    // Sets the system priority when there is a handle.
    void setPriority(int priority);
    // Takes a real handle of the calling thread (not inheritable), and its id.
    bool adoptCurrentThread();

    bool isValid() const { return mHandle != nullptr; }
    std::uint32_t id() const { return mId; }

private:
    Native mHandle = nullptr;
    std::uint32_t mId = 0;
};

class Thread : public ThreadDefinitions {
public:
    Thread() = default;
    // Closes the handle. The owner has made run return and joined the thread before.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread's work; the base does nothing and answers 0.
    virtual int run();

    // The system priority of a level (levels out of the table give normal).
    static int systemPriority(int level);

    // Starts the thread at a level; does nothing, and answers false, when it already has a
    // handle. Answers whether this call started it.
    bool start(int level = kLevelNormal) {
        if (mHandle.isValid()) return false;
        mReserved = 0;
        mPriority = systemPriority(level);
        return mHandle.start(this, mPriority, 0, false);
    }

    ThreadHandle& handle() { return mHandle; }
    const ThreadHandle& handle() const { return mHandle; }
    int priority() const { return mPriority; }
    // When set, the thread deletes its own object after run returns.
    bool autoDelete() const { return mAutoDelete; }
    void setAutoDelete(bool on) { mAutoDelete = on; }

    // The work of the system thread, on that thread: run, then for an auto-delete object close
    // the handle and delete the object. Answers -1 without an object, else 0.
    static int procedure(Thread* thread);

private:
    std::int32_t mReserved = 0;
    std::int32_t mPriority = 0;
    ThreadHandle mHandle;
    bool mAutoDelete = false;
};

// Suspends the calling thread for the time (0 or less: gives up the time slice); asynchronous
// calls and signals do not end it early.
void sleep(int milliseconds);

// The object that stands for the thread that started the library. Created by the library start
// (a second creation is refused) and deleted by the library stop.
bool createMainThread();
void deleteMainThread();
Thread* mainThread();

} // namespace QX::GP
