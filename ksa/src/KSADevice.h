// The device base of the device library and the property tables that every device and the
// engine keep: three tables (info, write, read) from a property name to a bound member operation.
#pragma once

#include "HashTable.h"
#include "KSATypes.h"

#include <atomic>
#include <cstdint>

namespace QX::KSA {

class KSADevice {
public:
    explicit KSADevice(std::int32_t deviceKind) : kind(deviceKind) {}
    virtual ~KSADevice() = default;
    KSADevice(const KSADevice&) = delete;
    KSADevice& operator=(const KSADevice&) = delete;

    // Sends a short message; only the MIDI device sends anything. Any thread may call it, the
    // audio thread among them: the device takes the message without waiting or allocating.
    virtual std::int32_t sendMidi(const KSAShortMessage* message);
    virtual std::int32_t acquire(bool on) = 0;
    virtual bool isAcquired() const = 0;
    virtual std::int32_t prime(bool on) = 0;
    virtual bool isPrimed() const = 0;
    virtual std::int32_t getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) = 0;
    virtual std::int32_t setProperty(const char* name, const void* data, std::int32_t size) = 0;
    virtual std::int32_t getProperty(const char* name, void* data, std::int32_t* size) = 0;

    // Writes the block time into the timing block (when there is one), points the block at it and
    // calls the audio callback. On the device's audio thread: no allocation, no lock.
    void deliverBlock(std::uint64_t milliseconds);
    // Calls the listener of the name, when the engine's listener table holds one.
    void notify(const char* name);
    // The underruns since the device last started: the times the driver asked for a block that
    // the device had not filled yet, so that it played on without our data. A late feed below the
    // driver (the system's own mixer missing its period) is no underrun of ours and is not counted.
    std::uint32_t underruns() const { return mUnderruns.load(std::memory_order_relaxed); }

    std::int32_t id = 0;
    KSATimingBlock* timing = nullptr;
    KSAAudioCallback audioCallback = nullptr;
    void* user2 = nullptr;
    void* user = nullptr;
    KSAAudioBlock block;
    HashTable** listeners = nullptr;
    const std::int32_t kind;
    // The engine's MIDI callback field (MIDI devices call whatever it holds at the time).
    KSAMidiCallback* midiCallback = nullptr;

protected:
    // On the driver's streaming thread: no allocation, no lock.
    void countUnderrun() { mUnderruns.fetch_add(1, std::memory_order_relaxed); }
    void resetUnderruns() { mUnderruns.store(0, std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> mUnderruns{0};
};

// A listener entry of the engine's listener table.
struct KSAListenerEntry {
    KSAListener function;
    void* user;
    void* user2;
};

// The info, write and read tables of an owner type O.
template <class O> class PropertyTables {
public:
    using InfoFn = std::int32_t (O::*)(std::int32_t* size, std::int32_t* settable);
    using SetFn = std::int32_t (O::*)(const void* data, std::int32_t size);
    using GetFn = std::int32_t (O::*)(void* data, std::int32_t* size);

    PropertyTables()
        : mInfo(hashCreate(32, hashString, hashStringEqual)),
          mSet(hashCreate(32, hashString, hashStringEqual)),
          mGet(hashCreate(32, hashString, hashStringEqual)) {}
    ~PropertyTables() {
        release<InfoFn>(mInfo);
        release<SetFn>(mSet);
        release<GetFn>(mGet);
    }
    PropertyTables(const PropertyTables&) = delete;
    PropertyTables& operator=(const PropertyTables&) = delete;

    void addInfo(const char* name, InfoFn fn) { hashInsert(mInfo, name, new PropertyHandler<InfoFn>{fn}); }
    void addSet(const char* name, SetFn fn) { hashInsert(mSet, name, new PropertyHandler<SetFn>{fn}); }
    void addGet(const char* name, GetFn fn) { hashInsert(mGet, name, new PropertyHandler<GetFn>{fn}); }

    std::int32_t info(O* owner, const char* name, std::int32_t* size, std::int32_t* settable) const {
        auto* h = static_cast<PropertyHandler<InfoFn>*>(hashFind(mInfo, name));
        return h ? (owner->*(h->fn))(size, settable) : kKSAUnknownProperty;
    }
    std::int32_t set(O* owner, const char* name, const void* data, std::int32_t size) const {
        auto* h = static_cast<PropertyHandler<SetFn>*>(hashFind(mSet, name));
        return h ? (owner->*(h->fn))(data, size) : kKSAUnknownProperty;
    }
    std::int32_t get(O* owner, const char* name, void* data, std::int32_t* size) const {
        auto* h = static_cast<PropertyHandler<GetFn>*>(hashFind(mGet, name));
        return h ? (owner->*(h->fn))(data, size) : kKSAUnknownProperty;
    }

private:
    template <class F> struct PropertyHandler { F fn; };
    template <class F> static void release(HashTable* table) {
        for (HashNode* n = hashNext(table, nullptr); n; n = hashNext(table, n))
            delete static_cast<PropertyHandler<F>*>(n->value);
        hashDestroy(table);
    }

    HashTable* mInfo;
    HashTable* mSet;
    HashTable* mGet;
};

} // namespace QX::KSA
