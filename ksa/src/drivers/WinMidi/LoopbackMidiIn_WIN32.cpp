/*
 * Adds one extra MIDI input, fed by a Windows mailslot, to the machine's own MIDI layer when an
 * environment variable names the slot. A wrapper passes calls on to the machine's layer unless
 * they concern the extra input, which it recognises by device index before opening and by handle
 * afterwards. Opening that input creates the mailslot and starts a reader thread, which hands each
 * four-byte message to the sink once the input is started. The sink is therefore called on the
 * reader thread for data, but on the caller's thread for open and close.
 */
#include "LoopbackMidiIn_WIN32.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#undef midiInGetDevCaps
#undef midiOutGetDevCaps

namespace QX::KSA {

namespace {

// The loopback input: one mailslot read by a thread of its own while the port is open.
class LoopbackPort {
public:
    explicit LoopbackPort(std::string slot) : mSlot("\\\\.\\mailslot\\" + slot) {}
    ~LoopbackPort() { close(); }

    // The caller passes the current time on the timeGetTime clock, because read() subtracts it to
    // stamp messages. Fails if the port is already open or the mailslot can't be created, for
    // instance because its name is in use.
    bool open(MidiInSink* sink, std::uint32_t now) {
        if (mMailslot != INVALID_HANDLE_VALUE) return false;
        mMailslot = CreateMailslotA(mSlot.c_str(), 4, kReadTimeoutMs, nullptr);
        if (mMailslot == INVALID_HANDLE_VALUE) return false;
        mSink = sink;
        mOpenTime = now;
        // Both flags are reset before the thread exists; a stop flag left set by an earlier
        // close() would end the new reader at once.
        mStarted.store(false);
        mStop.store(false);
        // Reported before the reader starts, so the sink sees Open ahead of any Data.
        mSink->onMidiIn(MidiInMessage::Open, 0, 0, nullptr);
        mReader = std::thread([this] { read(); });
        return true;
    }
    void start(bool on) { mStarted.store(on); }
    void close() {
        if (mMailslot == INVALID_HANDLE_VALUE) return;
        mStop.store(true);
        // The reader uses the mailslot and the sink, so it must have ended before either is let
        // go. The wait is normally no longer than one read timeout, plus any sink call in
        // progress.
        if (mReader.joinable()) mReader.join();
        CloseHandle(mMailslot);
        mMailslot = INVALID_HANDLE_VALUE;
        mSink->onMidiIn(MidiInMessage::Close, 0, 0, nullptr);
        mSink = nullptr;
    }

private:
    static constexpr DWORD kReadTimeoutMs = 50;

    void read() {
        while (!mStop.load()) {
            std::uint8_t bytes[4] = {};
            DWORD got = 0;
            // A timed-out read fails and returns to the stop check; messages shorter than four
            // bytes are dropped.
            if (!ReadFile(mMailslot, bytes, sizeof bytes, &got, nullptr) || got != sizeof bytes) continue;
            // Tested after the read, so messages arriving while stopped are discarded instead of
            // piling up for the next start.
            if (!mStarted.load()) continue;
            std::uint32_t packed = 0;
            // The first byte lands in the low bits: 90 3C 64 00 (hex) becomes 0x00643C90, status
            // byte lowest.
            std::memcpy(&packed, bytes, sizeof packed);
            mSink->onMidiIn(MidiInMessage::Data, packed, timeGetTime() - mOpenTime, nullptr);
        }
    }

    const std::string mSlot;
    HANDLE mMailslot = INVALID_HANDLE_VALUE;
    MidiInSink* mSink = nullptr;
    std::uint32_t mOpenTime = 0;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mStop{false};
    std::thread mReader;
};

// The machine's layer with the loopback as the input after the machine's inputs.
class LoopbackMidiSystem final : public WinMidiSystem {
public:
    LoopbackMidiSystem(WinMidiSystem& machine, std::string slot)
        : mMachine(machine), mPort(std::move(slot)) {}

    std::uint32_t inputCount() override { return loopbackIndex() + 1; }
    std::uint32_t outputCount() override { return mMachine.outputCount(); }
    bool midiInGetDevCaps(std::uint32_t device, MidiDevCaps& caps) override {
        if (device != loopbackIndex()) return mMachine.midiInGetDevCaps(device, caps);
        caps = MidiDevCaps{};
        // The struct was zeroed and the last byte is left alone, so even a truncated name stays
        // terminated.
        std::strncpy(caps.productName, kMidiLoopbackName, sizeof caps.productName - 1);
        return true;
    }
    bool midiOutGetDevCaps(std::uint32_t device, MidiDevCaps& caps) override {
        return mMachine.midiOutGetDevCaps(device, caps);
    }
    bool inOpen(Handle* handle, std::uint32_t device, MidiInSink* sink) override {
        if (device != loopbackIndex()) return mMachine.inOpen(handle, device, sink);
        *handle = &mPort;
        return mPort.open(sink, milliseconds());
    }
    void inMessage(Handle handle, std::uint32_t message) override {
        if (handle != &mPort) mMachine.inMessage(handle, message);
    }
    void inReset(Handle handle) override {
        if (handle == &mPort)
            mPort.start(false);
        else
            mMachine.inReset(handle);
    }
    bool inStart(Handle handle) override {
        if (handle != &mPort) return mMachine.inStart(handle);
        mPort.start(true);
        return true;
    }
    void inStop(Handle handle) override {
        if (handle == &mPort)
            mPort.start(false);
        else
            mMachine.inStop(handle);
    }
    void inClose(Handle handle) override {
        if (handle == &mPort)
            mPort.close();
        else
            mMachine.inClose(handle);
    }
    // The loopback carries short messages only: it takes no system-exclusive buffer.
    bool inPrepare(Handle handle, MidiBuffer& buffer) override {
        return handle != &mPort && mMachine.inPrepare(handle, buffer);
    }
    bool inAddBuffer(Handle handle, MidiBuffer& buffer) override {
        return handle != &mPort && mMachine.inAddBuffer(handle, buffer);
    }
    void inUnprepare(Handle handle, MidiBuffer& buffer) override {
        if (handle != &mPort) mMachine.inUnprepare(handle, buffer);
    }
    bool bufferDone(MidiBuffer& buffer) override { return mMachine.bufferDone(buffer); }
    bool outOpen(Handle* handle, std::uint32_t device) override { return mMachine.outOpen(handle, device); }
    void outClose(Handle handle) override { mMachine.outClose(handle); }
    void outShortMessage(Handle handle, std::uint32_t packed) override {
        mMachine.outShortMessage(handle, packed);
    }
    std::uint32_t milliseconds() override { return mMachine.milliseconds(); }

private:
    // With two machine inputs the loopback is device 2 and inputCount() gives 3; the index follows
    // the machine's current count.
    std::uint32_t loopbackIndex() { return mMachine.inputCount(); }

    WinMidiSystem& mMachine;
    LoopbackPort mPort;
};

} // namespace

WinMidiSystem& platformMidiSystem() {
    const char* slot = std::getenv(kMidiLoopbackVariable);
    if (slot == nullptr || *slot == '\0') return windowsMidiSystem();
    // Built on the first call that finds a slot name, and keeps that name for the rest of the
    // process.
    static LoopbackMidiSystem loopback(windowsMidiSystem(), slot);
    return loopback;
}

} // namespace QX::KSA
