// The MIDI device of the engine: every Windows MIDI input and output port of the machine. Input
// ports stamp short messages, store them in the engine's event ring and call the MIDI callback;
// system-exclusive data is collected over the driver's buffers and handed on as one message.
// Output goes through a lock-free ring to a sender thread, so any thread may send.
#pragma once

#include "KSADevice.h"
#include "KSAPorts.h"
#include "MidiOutRing.h"
#include "WinMidiSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QX::KSA {

class WinMidi;

class WinMidiPort {
public:
    WinMidiPort(WinMidiSystem& system, std::uint32_t device) : mSystem(system), mDevice(device) {}
    virtual ~WinMidiPort() = default;
    WinMidiPort(const WinMidiPort&) = delete;
    WinMidiPort& operator=(const WinMidiPort&) = delete;

    // Opens (true) or closes (false) the port; true on success or when it already is so.
    virtual bool open(bool on) = 0;
    bool isOpen() const { return mOpen; }
    std::uint32_t deviceIndex() const { return mDevice; }

protected:
    WinMidiSystem& mSystem;
    WinMidiSystem::Handle mHandle = nullptr;
    bool mOpen = false;
    const std::uint32_t mDevice;
};

class WinMidiInPort final : public WinMidiPort, private MidiInSink {
public:
    static constexpr int kSysexBuffers = 3;
    static constexpr std::size_t kCollectBytes = 32768;
    static constexpr std::uint32_t kDriverMessage = 16386;

    WinMidiInPort(WinMidiSystem& system, std::uint32_t device, WinMidi& owner)
        : WinMidiPort(system, device), mOwner(owner) {}
    ~WinMidiInPort() override { open(false); }
    bool open(bool on) override;

private:
    void onMidiIn(MidiInMessage kind, std::uint32_t param1, std::uint32_t param2,
                  MidiBuffer* buffer) override;
    void shortMessage(std::uint32_t packed, std::uint32_t stamp);
    void collect(const MidiBuffer* buffer, std::uint32_t recorded);
    bool openOnce();
    void close();

    WinMidi& mOwner;
    std::atomic<bool> mDataSeen{false};
    std::atomic<bool> mClosed{false};
    std::atomic<bool> mRunning{false};
    std::atomic<std::uint32_t> mOpenTime{0};
    std::unique_ptr<MidiBuffer[]> mBuffers;
    std::unique_ptr<std::uint8_t[]> mCollect;
    std::size_t mCollectPos = 0;
    bool mCollecting = false;
};

class WinMidiOutPort final : public WinMidiPort {
public:
    using WinMidiPort::WinMidiPort;
    ~WinMidiOutPort() override { open(false); }
    bool open(bool on) override;
    // Sends the bytes of a message whose length its status gives; anything else is dropped.
    void send(const KSAShortMessage& message);
};

class WinMidi final : public KSADevice {
public:
    explicit WinMidi(WinMidiSystem& system);
    ~WinMidi() override;

    std::int32_t sendMidi(const KSAShortMessage* message) override;
    std::int32_t acquire(bool on) override;
    bool isAcquired() const override { return mAcquired; }
    std::int32_t prime(bool on) override;
    bool isPrimed() const override { return mPrimed.load(std::memory_order_acquire); }
    std::int32_t getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) override;
    std::int32_t setProperty(const char* name, const void* data, std::int32_t size) override;
    std::int32_t getProperty(const char* name, void* data, std::int32_t* size) override;

    // From the input ports, on the driver's callback thread.
    void handleShort(std::int32_t port, std::uint32_t packed, int length, std::uint64_t milliseconds);
    void handleSysex(std::int32_t port, const std::uint8_t* bytes, std::int32_t length);

private:
    void senderLoop();
    void drainOutput();
    KSAMidiCallback currentCallback() const { return midiCallback ? *midiCallback : nullptr; }
    std::int32_t nameInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readName(void* data, std::int32_t* size);
    std::int32_t portInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readPorts(void* data, std::int32_t* size);
    std::int32_t writePorts(const void* data, std::int32_t size);

    WinMidiSystem& mSystem;
    std::vector<std::unique_ptr<WinMidiInPort>> mInputs;
    std::vector<std::unique_ptr<WinMidiOutPort>> mOutputs;
    std::atomic<std::int32_t> mOutputCount{0};
    KSAPortSet mPorts; // names and open states, as the port lists report them
    const std::string mName = "WinMidi";
    bool mAcquired = false;
    std::atomic<bool> mPrimed{false};
    // Input ports with their own callback threads take turns at the event ring.
    std::atomic_flag mRingBusy = ATOMIC_FLAG_INIT;
    MidiOutRing mOutRing;
    // Held by the sender while it sends and by the caller's thread while it opens or closes an
    // output port, so that no message goes to a port that is closing (never by sendMidi).
    std::mutex mOutputLock;
    std::atomic<bool> mSending{false};
    std::thread mSender;
    PropertyTables<WinMidi> mTables;
};

} // namespace QX::KSA
