/*
 * Stands between a device's audio blocks and the instrument behind ImpBase, so that the two can
 * run at different sample rates and block lengths. processBlock silences a device block or passes
 * it on; runConverted changes the rate there and back, and runInstrument calls the bridge directly
 * or through a ring of fixed blocks with a MIDI event queue beside it. Methods that change
 * settings take a Hold, which keeps processBlock away from the shared buffers while rebuildBuffers
 * replaces them. rebuildBuffers sets mActive once the buffers fit the rates; while it is clear,
 * processBlock writes silence.
 */
#include "InterfaceBase.h"

#include "ImpBase.h"
#include "System/Timer_GP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>

namespace QX::AB {

namespace {

// The ratios (n, d) tried, in order, for instrument rates rate x n / d and then rate x d / n.
constexpr std::int32_t kRatios[][2] = {{1, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 3}, {1, 4}};

// The resampler converts these ratios of inputs to outputs.
bool resamplerHasRatio(std::int32_t inputs, std::int32_t outputs) {
    constexpr std::int32_t pairs[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {1, 3},
                                         {1, 4}, {3, 2}, {2, 3}, {3, 4}, {4, 3}};
    for (const auto& p : pairs)
        if (p[0] == inputs && p[1] == outputs) return true;
    return false;
}

// The smallest multiple of step at or above value.
std::int32_t roundUp(std::int32_t value, std::int32_t step) {
    // Zero and negative values give 0; 100 with step 6 gives 105 / 6 * 6 = 102.
    if (value <= 0) return 0;
    return (value + step - 1) / step * step;
}

} // namespace

// The depth is raised before mInBlock is read, while processBlock sets mInBlock before it reads
// the depth, so at least one side sees the other. Holds may nest: an inner one finds the depth
// above 0 and does not wait. An outermost Hold taken inside processBlock would wait for itself.
InterfaceBase::Hold::Hold(InterfaceBase& owner) : mOwner(owner) {
    if (mOwner.mLockDepth.fetch_add(1, std::memory_order_seq_cst) == 0) {
        // A block that started before the hold finishes; the ones after it see the hold.
        while (mOwner.mInBlock.load(std::memory_order_seq_cst))
            std::this_thread::yield();
    }
}

InterfaceBase::Hold::~Hold() {
    mOwner.mLockDepth.fetch_sub(1, std::memory_order_seq_cst);
}

InterfaceBase::InterfaceBase(ImpBase* bridge)
    : mpBridge(bridge), mCpuFactor(static_cast<float>(
                            44100.0 * 110.0 / std::max<std::uint32_t>(1, GP::Timer::getFrequency()))) {}

// New blocks turn to silence and the hold waits for the one in progress, so none still uses the
// buffers when they are freed.
InterfaceBase::~InterfaceBase() {
    mActive.store(false, std::memory_order_release);
    Hold hold(*this);
    freeBuffers();
}

void InterfaceBase::setResampleAllowed(bool allowed) {
    Hold hold(*this);
    mResampleAllowed = allowed;
    rebuildBuffers();
}

namespace {
// Blocks of the ring per channel, and the largest block size the ring is built for.
constexpr std::int32_t kRingBlocks = 32;
constexpr std::int32_t kMaxBlockFrames = 8192;
} // namespace

void InterfaceBase::setBlockMode(bool on, std::int32_t blockFrames, bool exact) {
    if (on && (blockFrames < 1 || blockFrames > kMaxBlockFrames)) on = false;
    // Off has a single form (0, false), so the comparison below recognises an unchanged setting
    // and avoids a rebuild, which would empty the ring and the event queue.
    if (!on) blockFrames = 0, exact = false;
    if (on == mBlockMode && blockFrames == mBlockFrames && exact == mBlockExact) return;
    Hold hold(*this);
    mBlockMode = on;
    mBlockFrames = blockFrames;
    mBlockExact = exact;
    rebuildBuffers();
}

// Suspensions are counted: two calls with true need two with false, and a surplus false is
// ignored.
void InterfaceBase::setSuspended(bool suspended) {
    Hold hold(*this);
    if (suspended)
        mSuspendCount.fetch_add(1, std::memory_order_acq_rel);
    else if (mSuspendCount.load(std::memory_order_acquire) > 0)
        mSuspendCount.fetch_sub(1, std::memory_order_acq_rel);
}

// The denominator comes before the numerator here. The request is only recorded under the hold; a
// valid one takes effect through setDeviceSampleRate, which works out the rates and rebuilds the
// buffers.
void InterfaceBase::setRateRatio(bool on, std::int32_t den, std::int32_t num) {
    bool apply = false;
    {
        Hold hold(*this);
        mResampleAllowed = true;
        mRatioRequested = on;
        if (!on) {
            mRequestedNum = mRequestedDen = 1;
        } else if (num > 0 && den > 0) {
            // Equal terms ask for the device rate itself and end an earlier ratio.
            mRequestedNum = num == den ? 1 : num;
            mRequestedDen = num == den ? 1 : den;
            apply = true;
        }
    }
    if (apply) setDeviceSampleRate(mDeviceRate);
}

bool InterfaceBase::bridgeSupports(std::int32_t rate) const {
    return mpBridge != nullptr && rate > 0 && mpBridge->isSampleRateSupported(static_cast<float>(rate));
}

bool InterfaceBase::searchRatio(std::int32_t rate, std::int32_t* instrumentRate, std::int32_t* num,
                                std::int32_t* den) const {
    // The first pass tries the device rate and lower ones, the second higher ones. A 96000 device
    // and a bridge that takes only 48000 meet at 1 / 2; a 22050 device and a bridge that takes
    // only 44100 meet in the second pass at 2 / 1.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& r : kRatios) {
            const std::int32_t n = pass == 0 ? r[0] : r[1];
            const std::int32_t d = pass == 0 ? r[1] : r[0];
            const std::int32_t candidate = static_cast<std::int32_t>(static_cast<std::int64_t>(rate) * n / d);
            if (bridgeSupports(candidate)) {
                *instrumentRate = candidate;
                *num = n;
                *den = d;
                return true;
            }
        }
    }
    return false;
}

void InterfaceBase::setupResamplers() {
    // Device to instrument: den device frames give num instrument frames; and back.
    mResampleIn.setRatio(mRatioDen, mRatioNum, true);
    mResampleOut.setRatio(mRatioNum, mRatioDen, true);
    mResampleIn.reset();
    mResampleOut.reset();
}

// mActive is cleared first and set again only through rebuildBuffers, so an early return leaves
// processBlock writing silence. A supported rate is used as it is or with the requested ratio;
// otherwise searchRatio looks for one, and the pair 44100 and 48000 is left to interpolation.
void InterfaceBase::setDeviceSampleRate(std::int32_t rate) {
    mActive.store(false, std::memory_order_release);
    Hold hold(*this);
    if (rate <= 0) return;
    mDeviceRate = rate;
    // Turns timer ticks per frame into a load figure. At 48000, 480 frames last 10 ms, and a block
    // that took 5 ms reads 55, a tenth above the plain percentage.
    mCpuFactor = static_cast<float>(rate * 110.0 / std::max<std::uint32_t>(1, GP::Timer::getFrequency()));
    std::int32_t instrumentRate = 0;
    mRatioNum = mRatioDen = 1;
    mInstrPerDevice = mDevicePerInstr = 1.0;
    if (bridgeSupports(rate)) {
        mIntegerRatio = false;
        instrumentRate = rate;
        if (mRatioRequested && mRequestedNum != mRequestedDen &&
            resamplerHasRatio(mRequestedDen, mRequestedNum)) {
            mRatioNum = mRequestedNum;
            mRatioDen = mRequestedDen;
            instrumentRate =
                static_cast<std::int32_t>(static_cast<std::int64_t>(rate) * mRatioNum / mRatioDen);
            mIntegerRatio = true;
            setupResamplers();
        }
    } else {
        mIntegerRatio = true;
        std::int32_t num = 1, den = 1;
        if (searchRatio(rate, &instrumentRate, &num, &den)) {
            mRatioNum = num;
            mRatioDen = den;
            setupResamplers();
        } else {
            mIntegerRatio = false;
            // 44100 to 48000 is 147 to 160, which is not in kRatios, so mIntegerRatio stays false
            // and runConverted interpolates.
            if (bridgeSupports(44100) && rate == 48000) {
                instrumentRate = 44100;
                mInstrPerDevice = static_cast<double>(44100.0f / 48000.0f);
                mDevicePerInstr = static_cast<double>(48000.0f / 44100.0f);
            } else if (bridgeSupports(48000) && rate == 44100) {
                instrumentRate = 48000;
                mInstrPerDevice = static_cast<double>(48000.0f / 44100.0f);
                mDevicePerInstr = static_cast<double>(44100.0f / 48000.0f);
            }
        }
    }
    // No rate fits the bridge: mActive stays false, and the previous instrument rate and buffers
    // are kept.
    if (instrumentRate <= 0) return;
    mInstrumentRate = instrumentRate;
    if (mpBridge) mpBridge->setSampleRate(static_cast<float>(mInstrumentRate));
    rebuildBuffers();
}

// Follows the choices of setDeviceSampleRate without changing anything, so the two must be kept in
// step.
bool InterfaceBase::isRateUsable(std::int32_t rate) const {
    if (bridgeSupports(rate)) return true;
    if (!mResampleAllowed) return false;
    std::int32_t r = 0, n = 0, d = 0;
    if (searchRatio(rate, &r, &n, &d)) return true;
    return (bridgeSupports(44100) && rate == 48000) || (bridgeSupports(48000) && rate == 44100);
}

// Swapping with empty vectors gives the memory back, which clear need not do. The channel pointers
// point into these vectors and must be nulled with them. The caller needs a Hold, since
// processBlock uses both.
void InterfaceBase::freeBuffers() {
    std::vector<float>().swap(mStore);
    std::vector<float>().swap(mRingStore);
    std::vector<MidiEvent>().swap(mQueue);
    std::vector<std::uint8_t>().swap(mQueueTaken);
    for (int c = 0; c < kMaxChannels; ++c)
        mRingIn[c] = mRingOut[c] = nullptr;
    mRingFrames = mQueueSize = 0;
    for (int c = 0; c < kMaxChannels; ++c)
        mConvIn[c] = mConvOut[c] = mConvAhead[c] = mHeld[c] = nullptr;
    mConvCapacity = 0;
}

void InterfaceBase::rebuildBuffers() {
    freeBuffers();
    mOutAhead = 0;
    mAheadPos = 0;
    // Each channel starts with num * den frames of silence in hand. A block rounded up takes as
    // many extra input frames as it leaves extra output frames, so mInHeld + mOutAhead keeps this
    // sum and covers the rounding.
    mInHeld = mRatioNum * mRatioDen;
    mHeldPos = 0;
    mBlockFirst = true;
    mServingQueue = false;
    mQueueWrite = mQueueRead = mQueueBlockStart = 0;
    const bool converting = mInstrumentRate != mDeviceRate || mIntegerRatio;
    if (converting && !mResampleAllowed) {
        mActive.store(false, std::memory_order_release);
        return;
    }
    if (mBlockMode) {
        mRingFrames = kRingBlocks * mBlockFrames;
        // Input channels come first, then output channels. The ring is a whole number of blocks
        // long, so a block never wraps and can be passed as one pointer.
        mRingStore.assign(static_cast<std::size_t>(mRingFrames) * 2 * kMaxChannels, 0.0f);
        for (int c = 0; c < kMaxChannels; ++c) {
            mRingIn[c] = mRingStore.data() + static_cast<std::size_t>(mRingFrames) * c;
            mRingOut[c] = mRingStore.data() + static_cast<std::size_t>(mRingFrames) * (kMaxChannels + c);
        }
        mQueueSize = std::max(1, mRingFrames / 4);
        mQueue.assign(static_cast<std::size_t>(mQueueSize), MidiEvent{});
        mQueueTaken.assign(static_cast<std::size_t>(mQueueSize), 0);
        // The outputs are read one (silent) block behind the blocks the instrument runs.
        mRingWrite = mRingRead = mRingPending = 0;
        // With blocks of 256, reading starts at 7936 in the last, silent block and reaches
        // position 0, where the instrument writes first, 256 frames later.
        mRingOutPos = mRingFrames - mBlockFrames;
    }
    if (!converting) {
        mActive.store(true, std::memory_order_release);
        return;
    }
    // One second at the faster of the two rates, and room for the frames carried over.
    mConvCapacity = std::max(mInstrumentRate, mDeviceRate) + 64;
    mStore.assign(static_cast<std::size_t>(mConvCapacity) * 4 * kMaxChannels, 0.0f);
    float* at = mStore.data();
    for (float** set : {mConvIn, mConvOut, mConvAhead, mHeld})
        for (int c = 0; c < kMaxChannels; ++c, at += mConvCapacity)
            set[c] = at;
    for (int c = 0; c < kMaxChannels; ++c)
        mInterpIn[c] = mInterpOut[c] = InterpState{};
    if (mIntegerRatio) setupResamplers();
    mActive.store(true, std::memory_order_release);
}

// The ratio truncates: at 1 / 2, device frame 101 is instrument frame 50. Interpolation uses the
// step of the latest converted block.
std::int32_t InterfaceBase::deviceToInstrumentFrame(std::int32_t frame) const {
    if (mIntegerRatio)
        return static_cast<std::int32_t>(static_cast<std::int64_t>(frame) * mRatioNum / mRatioDen);
    if (mInstrumentRate == mDeviceRate) return frame;
    return static_cast<std::int32_t>(std::floor(frame * mInterpStepOut));
}

void InterfaceBase::silence(float* const* outputs, int nOut, int frames) {
    if (outputs == nullptr || frames <= 0) return;
    for (int c = 0; c < nOut; ++c)
        if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

void InterfaceBase::processBlock(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) {
    if (frames <= 0) return;
    nIn = std::clamp(nIn, 0, kMaxChannels);
    nOut = std::clamp(nOut, 0, kMaxChannels);
    if (inputs == nullptr) nIn = 0;
    if (outputs == nullptr) nOut = 0;
    // Must come before mLockDepth is read, as Hold relies on it. Leave clears it on every return;
    // otherwise a Hold would wait for ever.
    mInBlock.store(true, std::memory_order_seq_cst);
    struct Leave {
        std::atomic<bool>& flag;
        ~Leave() { flag.store(false, std::memory_order_seq_cst); }
    } leave{mInBlock};
    if (!mActive.load(std::memory_order_acquire) || mLockDepth.load(std::memory_order_seq_cst) != 0 ||
        mSuspendCount.load(std::memory_order_acquire) > 0 || mpBridge == nullptr) {
        silence(outputs, nOut, frames);
        return;
    }
    // One high reading is let through; the second in a row starts a mute of mDeviceRate frames,
    // one second. At 48000 with blocks of 480, 99 blocks are silent and the hundredth runs and is
    // measured again.
    if (mGuardEnabled) {
        const bool over = mCpuLoad.load(std::memory_order_relaxed) >= static_cast<float>(mGuardThreshold);
        mOverloadCount = over ? mOverloadCount + 1 : 0;
        if (over && mOverloadCount > 1) {
            if (mMuteCountdown <= 0) {
                mMuteCountdown = mDeviceRate;
                // A bridge that asks for it is suspended instead, until setSuspended(false) takes
                // the count back to 0. The load is cleared so that an old reading does not trip
                // the guard on resuming.
                if (mpBridge->shouldSuspendOnOverload()) {
                    mSuspendCount.store(1, std::memory_order_release);
                    mCpuLoad.store(0.0f, std::memory_order_relaxed);
                    mMuteCountdown = 0;
                    silence(outputs, nOut, frames);
                    return;
                }
                // Muted blocks are not timed, so the load is held at the threshold: over stays
                // true and the countdown goes on.
                mCpuLoad.store(static_cast<float>(mGuardThreshold), std::memory_order_relaxed);
            }
            mMuteCountdown -= frames;
            if (mMuteCountdown > 0) {
                silence(outputs, nOut, frames);
                return;
            }
        }
    }
    GP::Timer timer;
    timer.start();
    if (mInstrumentRate == mDeviceRate && !mIntegerRatio)
        runInstrument(inputs, outputs, nIn, nOut, frames);
    else
        runConverted(inputs, outputs, nIn, nOut, frames);
    if (mClipOutput) {
        for (int c = 0; c < nOut; ++c) {
            float* out = outputs[c];
            if (!out) continue;
            for (int i = 0; i < frames; ++i)
                out[i] = std::clamp(out[i], -1.0f, 1.0f);
        }
    }
    timer.stop();
    const std::uint32_t t = GP::Timer::diff(timer.startCount, timer.endCount);
    // A reading of 0 ticks leaves the load alone. Otherwise old and new are averaged: from 40, a
    // block of 80 gives 28 + 24 = 52.
    if (t > 0) {
        const float load = 0.7f * mCpuLoad.load(std::memory_order_relaxed) +
                           0.3f * (static_cast<float>(t) / static_cast<float>(frames)) * mCpuFactor;
        mCpuLoad.store(std::min(100.0f, load), std::memory_order_relaxed);
    }
}

void InterfaceBase::runInstrument(float* const* inputs, float* const* outputs, int nIn, int nOut,
                                  int frames) {
    if (!mBlockMode || mRingFrames == 0) {
        mpBridge->process(inputs, outputs, nIn, nOut, frames);
        return;
    }
    // Fitting blocks go straight to the bridge without delay. The first that does not fit clears
    // mBlockFirst, and the ring is used until the next rebuildBuffers, since its output lags by
    // one block and changing back would skip frames. With mBlockExact, 512 frames fit blocks of
    // 256 and go in one call.
    const bool fits = mBlockExact ? frames % mBlockFrames == 0 : frames == mBlockFrames;
    if (mBlockFirst && fits) {
        mpBridge->process(inputs, outputs, nIn, nOut, frames);
        return;
    }
    mBlockFirst = false;
    runRing(inputs, outputs, nIn, nOut, frames);
}

// Gathers the device frames in the input ring, runs the instrument on every whole block and hands
// the device the output ring one block behind. The device block is taken in pieces of at most one
// block, so the ring never overruns whatever the device's block length.
void InterfaceBase::runRing(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) {
    queueDeviceEvents(mRingPending);
    for (int done = 0; done < frames;) {
        // A piece ends at the next block border of the write or read position. With blocks of 256,
        // a device block of 300 goes as 256 and 44, the next one as 212 and 88.
        const int piece = std::min({frames - done, mBlockFrames - mRingWrite % mBlockFrames,
                                    mBlockFrames - mRingOutPos % mBlockFrames});
        const auto bytes = sizeof(float) * static_cast<std::size_t>(piece);
        for (int c = 0; c < nIn; ++c) {
            if (inputs[c])
                std::memcpy(mRingIn[c] + mRingWrite, inputs[c] + done, bytes);
            else
                std::memset(mRingIn[c] + mRingWrite, 0, bytes);
        }
        mRingWrite = (mRingWrite + piece) % mRingFrames;
        mRingPending += piece;
        if (mRingPending >= mBlockFrames) {
            float* in[kMaxChannels];
            float* out[kMaxChannels];
            for (int c = 0; c < kMaxChannels; ++c) {
                in[c] = mRingIn[c] + mRingRead;
                out[c] = mRingOut[c] + mRingRead;
            }
            // Marks where this block's events begin for rewindMidiEvents. While mServingQueue is
            // set, nextMidiEvent answers from the queue instead of the device.
            mQueueBlockStart = mQueueRead;
            mServingQueue = true;
            mpBridge->process(in, out, nIn, nOut, mBlockFrames);
            mServingQueue = false;
            // Events of the block the instrument did not take are dropped; the rest move one block on.
            while (mQueueRead != mQueueWrite &&
                   (mQueueTaken[static_cast<std::size_t>(mQueueRead)] ||
                    mQueue[static_cast<std::size_t>(mQueueRead)].frame < mBlockFrames))
                mQueueRead = (mQueueRead + 1) % mQueueSize;
            // With blocks of 256, an event queued at frame 300 becomes frame 44 of the next block.
            for (std::int32_t i = mQueueRead; i != mQueueWrite; i = (i + 1) % mQueueSize) {
                mQueue[static_cast<std::size_t>(i)].frame -= mBlockFrames;
                mQueueTaken[static_cast<std::size_t>(i)] = 0;
            }
            mRingRead = (mRingRead + mBlockFrames) % mRingFrames;
            mRingPending -= mBlockFrames;
        }
        for (int c = 0; c < nOut; ++c)
            if (outputs[c]) std::memcpy(outputs[c] + done, mRingOut[c] + mRingOutPos, bytes);
        mRingOutPos = (mRingOutPos + piece) % mRingFrames;
        done += piece;
    }
}

// Moves the device's events of this block into the queue, their frames counted from the start of
// the next block the instrument runs. A full queue drops the newest events.
void InterfaceBase::queueDeviceEvents(std::int32_t offset) {
    MidiEvent event;
    std::int32_t frame = 0;
    // The count bounds the loop, so a source that keeps answering cannot hold up the audio for
    // ever. False with a later frame moves the search there; false without one ends it.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        std::int32_t next = -1;
        if (!readDeviceMidiEvent(frame, &event, 0, &next)) {
            if (next <= frame) break;
            frame = next;
            continue;
        }
        const std::int32_t after = (mQueueWrite + 1) % mQueueSize;
        if (after == mQueueRead) continue;
        event.frame = offset + frame;
        mQueue[static_cast<std::size_t>(mQueueWrite)] = event;
        mQueueTaken[static_cast<std::size_t>(mQueueWrite)] = 0;
        mQueueWrite = after;
    }
}

// While the queue is served, the first untaken event of the kind (0 accepts every kind) is
// returned and marked taken if it is due at frame. Otherwise nextFrame gets its frame, or -1 when
// none is left; that frame may lie beyond the current block, as later events are queued too.
bool InterfaceBase::nextMidiEvent(std::int32_t frame, MidiEvent* event, std::int32_t kindFilter,
                                  std::int32_t* nextFrame) {
    if (!mServingQueue) return readDeviceMidiEvent(frame, event, kindFilter, nextFrame);
    if (nextFrame) *nextFrame = -1;
    for (std::int32_t i = mQueueRead; i != mQueueWrite; i = (i + 1) % mQueueSize) {
        const auto at = static_cast<std::size_t>(i);
        if (mQueueTaken[at] || (kindFilter != 0 && mQueue[at].kind != kindFilter)) continue;
        if (mQueue[at].frame != frame) {
            if (nextFrame) *nextFrame = mQueue[at].frame;
            return false;
        }
        *event = mQueue[at];
        mQueueTaken[at] = 1;
        return true;
    }
    return false;
}

void InterfaceBase::rewindMidiEvents() {
    if (!mServingQueue) {
        rewindDeviceMidi();
        return;
    }
    // Reading a block's events only sets their taken marks, so clearing the marks lets the
    // instrument go through the events again.
    mQueueRead = mQueueBlockStart;
    for (std::int32_t i = mQueueRead; i != mQueueWrite; i = (i + 1) % mQueueSize)
        mQueueTaken[static_cast<std::size_t>(i)] = 0;
}

// Four-point cubic interpolation between s[1] and s[2]: the curve gives y1 at x = 0 and y2 at x =
// 1, so neighbouring pieces join. The state carries the last five source frames across blocks, and
// the output starts three frames behind the newest.
void InterfaceBase::interpolate(InterpState& state, const float* source, int srcCount, float* target,
                                int count, double step) {
    float* s = state.s;
    auto shift = [s](float next) {
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[4];
        s[4] = next;
    };
    if (srcCount <= 0) {
        std::fill(target, target + count, 0.0f);
        return;
    }
    shift(source[0]);
    double p = 0.0;
    double x = 0.0;
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        const float y0 = s[0], y1 = s[1], y2 = s[2], y3 = s[3];
        const float c1 = 0.5f * (y2 - y0);
        const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
        const float c2 = y0 - y1 + c1 - c3;
        const float fx = static_cast<float>(x);
        target[i] = y1 + fx * (c1 + fx * (c2 + fx * c3));
        p += step;
        const int k = static_cast<int>(std::floor(p));
        // The last step lands at about srcCount: with 470 source frames for 512 targets, p ends
        // near 470 and the limit keeps the read at frame 469.
        const int at = std::min(k, srcCount - 1);
        if (at != previous) {
            shift(source[at]);
            previous = at;
        }
        x = p - k;
    }
}

// The kernel is told only the source length, so the caller must pass a length that suits the ratio
// and a target with room for the result.
void InterfaceBase::convertIn(int channel, const float* source, int sourceFrames, float* target,
                              int targetFrames) {
    if (!mResampleAllowed) {
        std::memcpy(target, source,
                    sizeof(float) * static_cast<std::size_t>(std::min(sourceFrames, targetFrames)));
    } else if (mIntegerRatio) {
        mResampleIn.kernel()(source, target, sourceFrames, mResampleIn.state(channel));
    } else {
        interpolate(mInterpIn[channel], source, sourceFrames, target, targetFrames, mInterpStepIn);
    }
}

void InterfaceBase::convertOut(int channel, const float* source, int sourceFrames, float* target,
                               int targetFrames) {
    if (!mResampleAllowed) {
        std::memcpy(target, source,
                    sizeof(float) * static_cast<std::size_t>(std::min(sourceFrames, targetFrames)));
    } else if (mIntegerRatio) {
        mResampleOut.kernel()(source, target, sourceFrames, mResampleOut.state(channel));
    } else {
        interpolate(mInterpOut[channel], source, sourceFrames, target, targetFrames, mInterpStepOut);
    }
}

// With num 2, den 3 and F = 100, 2 * 100 / 3 = 66 does not convert back to 100. So A = 102 input
// frames make L = 68 instrument frames and then 102 outputs, of which 2 wait. The second block
// again takes 102 and leaves 4; the third takes 96, which with those 4 is exactly 100.
void InterfaceBase::runConverted(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) {
    const int F = frames;
    const int R = mOutAhead;
    int A = F;
    int L = 0;
    if (mIntegerRatio) {
        const int step = std::lcm(mRatioNum, mRatioDen);
        if (R == 0) {
            L = static_cast<int>(static_cast<std::int64_t>(mRatioNum) * F / mRatioDen);
            if (static_cast<std::int64_t>(mRatioDen) * L / mRatioNum != F) {
                A = roundUp(F, step);
                L = mRatioNum * A / mRatioDen;
            }
        } else {
            A = roundUp(F - R, step);
            L = mRatioNum * A / mRatioDen;
        }
    } else {
        // Rounds down and derives both steps from the rounded count, so each direction spans its
        // block and nothing is carried over: 512 device frames at 48000 make 470 at 44100.
        L = static_cast<int>(std::floor(mInstrPerDevice * F));
        mInterpStepOut = static_cast<double>(L) / F;
        mInterpStepIn = static_cast<double>(F) / std::max(1, L);
    }
    // A block too long for the buffers (over a second) is not converted.
    if (L <= 0 || L > mConvCapacity || A > mConvCapacity || mInHeld + F > mConvCapacity) {
        silence(outputs, nOut, frames);
        return;
    }
    const int copyAhead = std::min(R, F);
    for (int c = 0; c < nOut; ++c)
        if (outputs[c] && copyAhead > 0)
            std::memcpy(outputs[c], mConvAhead[c] + mAheadPos,
                        sizeof(float) * static_cast<std::size_t>(copyAhead));

    for (int c = 0; c < nIn; ++c) {
        const float* in = inputs[c];
        if (!in) {
            std::fill(mConvIn[c], mConvIn[c] + L, 0.0f);
            continue;
        }
        if (A == F) {
            convertIn(c, in, A, mConvIn[c], L);
        } else {
            float* held = mHeld[c];
            // Closes the gap left by the frames already used, then appends the new input. mHeldPos
            // and mInHeld serve all channels, so they change only after the loop.
            std::memmove(held, held + mHeldPos, sizeof(float) * static_cast<std::size_t>(mInHeld));
            std::memcpy(held + mInHeld, in, sizeof(float) * static_cast<std::size_t>(F));
            if (mInHeld + F < A) std::fill(held + mInHeld + F, held + A, 0.0f);
            convertIn(c, held, A, mConvIn[c], L);
        }
    }
    if (A != F) {
        mHeldPos = A;
        mInHeld = std::max(0, mInHeld + F - A);
    }

    runInstrument(mConvIn, mConvOut, nIn, nOut, L);

    // When the waiting and the converted frames fill the block exactly, the converter writes into
    // the device's buffer. Otherwise it would run past the end, so the result goes to mConvAhead
    // and the surplus waits there.
    const bool exact = A + R == F;
    for (int c = 0; c < nOut; ++c) {
        float* out = outputs[c];
        if (!out) continue;
        if (exact) {
            convertOut(c, mConvOut[c], L, out + R, A);
        } else {
            convertOut(c, mConvOut[c], L, mConvAhead[c], A);
            std::memcpy(out + copyAhead, mConvAhead[c],
                        sizeof(float) * static_cast<std::size_t>(F - copyAhead));
        }
    }
    if (exact) {
        mOutAhead = 0;
        mAheadPos = 0;
    } else {
        mAheadPos = F - copyAhead;
        mOutAhead = A + R - F;
    }
}

// These messages go straight to the bridge, past the event queue, and are dropped while suspended.
void InterfaceBase::receiveShortMidi(MidiEvent* event) {
    if (!isSuspended() && mpBridge) mpBridge->receiveShortMidi(event);
}

void InterfaceBase::receiveSysEx(MidiEvent* event) {
    if (!isSuspended() && mpBridge) mpBridge->receiveSysEx(event);
}

} // namespace QX::AB
