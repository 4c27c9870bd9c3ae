// InterfaceBase: the device-independent half of the bridge's device interface. The device side
// hands it each device block; it runs the instrument on the block through the bridge, refusing to
// run while the user-interface thread reconfigures it, with a suspend counter, an overload guard,
// conversion between the device rate and the instrument rate, output clipping and a CPU load. It
// also serves the timed MIDI events of the block frame by frame.
#pragma once

#include "MidiClock.h"
#include "MidiEvent.h"
#include "Resampler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace QX::AB {

class ImpBase;

inline constexpr int kMaxChannels = 32;

class InterfaceBase {
public:
    explicit InterfaceBase(ImpBase* bridge);
    virtual ~InterfaceBase();
    InterfaceBase(const InterfaceBase&) = delete;
    InterfaceBase& operator=(const InterfaceBase&) = delete;

    std::int32_t getDeviceRate() const { return mDeviceRate; }
    std::int32_t getInstrumentRate() const { return mInstrumentRate; }
    virtual bool isChannelDisabled(int direction, int channel) const = 0;

    // User-interface side: each change holds blocks off for its span (blocks meanwhile are silent).
    void setResampleAllowed(bool allowed);
    bool isResampleAllowed() const { return mResampleAllowed; }
    // true adds one to the suspend counter, false takes one away while it is above 0.
    void setSuspended(bool suspended);
    // Audio thread, inside a block: one more suspension, without waiting for the block (the ones
    // after it are silent). The user-interface side takes it back with setSuspended(false).
    void suspendFromBlock() { mSuspendCount.fetch_add(1, std::memory_order_acq_rel); }
    bool isSuspended() const { return mSuspendCount.load(std::memory_order_acquire) > 0; }
    // The instrument rate as the device rate x num / den; off: equal rates.
    void setRateRatio(bool on, std::int32_t den, std::int32_t num);
    void setDeviceSampleRate(std::int32_t rate);
    bool isRateUsable(std::int32_t rate) const;

    // Fixed block mode: the instrument runs on blocks of blockFrames frames. Device blocks that are
    // that size (with exact: any whole multiple) run directly; from the first one that is not, the
    // blocks are gathered in a ring and the instrument runs one block behind the device.
    void setBlockMode(bool on, std::int32_t blockFrames, bool exact);
    bool isBlockMode() const { return mBlockMode; }

    // The next MIDI event due at the instrument frame (kind filter 0: any, 1: short messages).
    bool nextMidiEvent(std::int32_t frame, MidiEvent* event, std::int32_t kindFilter,
                       std::int32_t* nextFrame);
    // Reads the events of the current block again.
    void rewindMidiEvents();

    void setClipOutput(bool on) { mClipOutput = on; }
    void setOverloadGuard(bool enabled, std::int32_t threshold) {
        mGuardEnabled = enabled;
        mGuardThreshold = threshold;
    }
    virtual bool isActive() const { return mActive.load(std::memory_order_acquire) && !isSuspended(); }
    float getCpuLoad() const { return mCpuLoad.load(std::memory_order_relaxed); }

    // Device side.
    virtual bool readDeviceMidiEvent(std::int32_t frame, MidiEvent* event, std::int32_t kindFilter,
                                     std::int32_t* nextFrame) = 0;
    virtual void rewindDeviceMidi() = 0;
    virtual const TimeInfo* getTimeInfo() = 0;
    virtual const std::int32_t* inputChannelNumbers() const = 0;
    virtual const std::int32_t* outputChannelNumbers() const = 0;
    virtual bool open(std::int32_t systemHandle) = 0;
    virtual void close() = 0;
    virtual void sendMidiEvent(const MidiEvent* event) = 0;
    virtual void setChannelDisabled(int direction, int channel, bool disabled) = 0;
    virtual void idle() = 0;

    // The instrument frame of a device frame of the current block.
    std::int32_t deviceToInstrumentFrame(std::int32_t frame) const;
    // One device block on the audio thread: never allocates, locks or waits.
    void processBlock(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames);
    // MIDI heard outside the blocks, handed to the bridge unless processing is suspended.
    void receiveShortMidi(MidiEvent* event);
    void receiveSysEx(MidiEvent* event);

    ImpBase* getBridge() const { return mpBridge; }
    void clearBridge() { mpBridge = nullptr; }

    bool usesIntegerRatio() const { return mIntegerRatio; }
    std::int32_t ratioNum() const { return mRatioNum; }
    std::int32_t ratioDen() const { return mRatioDen; }

protected:
    // The user-interface side's hold: while one stands, blocks are silent; taking the first hold
    // waits for the block in progress.
    class Hold {
    public:
        explicit Hold(InterfaceBase& owner);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        InterfaceBase& mOwner;
    };

private:
    struct InterpState {
        float s[5] = {};
    };

    void rebuildBuffers();
    // The instrument on one block (at the instrument rate), directly or through the block ring.
    void runInstrument(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames);
    void runRing(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames);
    void queueDeviceEvents(std::int32_t offset);
    void freeBuffers();
    bool searchRatio(std::int32_t rate, std::int32_t* instrumentRate, std::int32_t* num,
                     std::int32_t* den) const;
    bool bridgeSupports(std::int32_t rate) const;
    void setupResamplers();
    void runConverted(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames);
    void convertIn(int channel, const float* source, int sourceFrames, float* target, int targetFrames);
    void convertOut(int channel, const float* source, int sourceFrames, float* target, int targetFrames);
    static void interpolate(InterpState& state, const float* source, int srcCount, float* target, int count,
                            double step);
    static void silence(float* const* outputs, int nOut, int frames);

    ImpBase* mpBridge;
    std::int32_t mInstrumentRate = 44100;
    std::int32_t mDeviceRate = 44100;
    std::atomic<bool> mActive{true};
    bool mClipOutput = false;
    float* mConvIn[kMaxChannels] = {};
    float* mConvOut[kMaxChannels] = {};
    std::int32_t mConvCapacity = 0;
    bool mResampleAllowed = false;
    bool mIntegerRatio = false;
    std::int32_t mRatioNum = 1;
    std::int32_t mRatioDen = 1;
    bool mRatioRequested = false;
    std::int32_t mRequestedNum = 1;
    std::int32_t mRequestedDen = 1;
    double mInstrPerDevice = 1.0;
    double mDevicePerInstr = 1.0;
    double mInterpStepOut = 1.0;
    double mInterpStepIn = 1.0;
    InterpState mInterpIn[kMaxChannels];
    InterpState mInterpOut[kMaxChannels];
    std::atomic<float> mCpuLoad{0.0f};
    float mCpuFactor;
    std::int32_t mOverloadCount = 0;
    bool mGuardEnabled = false;
    std::int32_t mGuardThreshold = 0;
    std::int32_t mOutAhead = 0;
    std::int32_t mAheadPos = 0;
    float* mConvAhead[kMaxChannels] = {};
    std::int32_t mInHeld = 0;
    std::int32_t mHeldPos = 0;
    float* mHeld[kMaxChannels] = {};
    std::int32_t mMuteCountdown = 0;
    std::atomic<std::int32_t> mSuspendCount{0};
    DSP::Resampler mResampleIn{kMaxChannels};
    DSP::Resampler mResampleOut{kMaxChannels};
    std::vector<float> mStore; // every conversion buffer
    // Fixed block mode: the ring of 32 blocks per channel and the events of the gathered frames.
    bool mBlockMode = false;
    bool mBlockExact = false;
    std::int32_t mBlockFrames = 0;
    std::int32_t mRingFrames = 0;
    std::vector<float> mRingStore;
    float* mRingIn[kMaxChannels] = {};
    float* mRingOut[kMaxChannels] = {};
    std::vector<MidiEvent> mQueue;
    std::vector<std::uint8_t> mQueueTaken; // read by the instrument in this block
    std::int32_t mQueueSize = 0;
    std::int32_t mQueueWrite = 0;
    std::int32_t mQueueRead = 0;
    std::int32_t mQueueBlockStart = 0;
    bool mBlockFirst = true;       // no device block has left the direct path since the rebuild
    bool mServingQueue = false;    // the instrument runs on a ring block: MIDI comes from the queue
    std::int32_t mRingWrite = 0;   // where the next device frames are gathered
    std::int32_t mRingRead = 0;    // the start of the next block to run
    std::int32_t mRingPending = 0; // frames gathered and not yet run
    std::int32_t mRingOutPos = 0;  // where the device outputs are read, one block behind
    std::atomic<std::int32_t> mLockDepth{0};
    std::atomic<bool> mInBlock{false};
};

} // namespace QX::AB
