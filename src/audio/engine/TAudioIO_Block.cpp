// Block processing: the audio thread's entry into the engine, the measured variant, the CPU
// statistics and the level meters.
#include "TAudioIO.h"
#include "TOSCPortManager.h"

#include "AudioProcessing.h"
#include "CQTime.h"
#include "HiddenModuleValues.h"
#include "MidiFileTarget.h"
#include "RealtimeScope.h"
#include "TEnsemble.h"
#include "THDStreaming.h"
#include "TMFPlayer.h"
#include "TModuleMem.h"

#include <algorithm>

namespace {

// The controller whose block the calling thread is processing (null outside a block). Clock
// operations called during a block (MIDI transport) use the chain of that block; called from
// anywhere else they use the newest published one.
thread_local const TAudioIO* tBlockOwner = nullptr;

float* const kNoChannels[IEngineHost::kChannels] = {};

// The channels whose buffer is not null, in ascending order, into list; answers their count.
int ListChannels(float* const* channels, int* list) {
    int count = 0;
    for (int k = 0; k < IEngineHost::kChannels; ++k)
        if (channels[k] != nullptr) list[count++] = k;
    return count;
}

std::uint32_t CyclesPerSecond() {
    // Calibrated once per process, on the first use (it takes about a tenth of a second).
    static const std::uint32_t cycles = [] {
        CQTime clock;
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(clock.TicksPerMs()) * 1000u);
    }();
    return cycles;
}

} // namespace

std::int32_t TAudioIO::SampleRate() const {
    const std::int32_t rate = mpEnsemble != nullptr ? mpEnsemble->GetSampleRate() : 0;
    return rate > 0 ? rate : TEnsemble::kDefaultSampleRate;
}

const TAudioIO::ChainSnapshot* TAudioIO::CurrentChain() const {
    if (tBlockOwner == this && mpBlockChain != nullptr) return mpBlockChain;
    return mPublished.load(std::memory_order_acquire);
}

bool TAudioIO::IsInOwnBlock() const {
    return tBlockOwner == this;
}

void TAudioIO::ProcessBlock(float* const* inputs, float* const* outputs, int inputCount, int outputCount,
                            int frames) {
    // Nothing in a block allocates, locks or touches a window: such work is left to the timer.
    TRealtimeScope realtime;
    mDoAudioMutex.store(1, std::memory_order_seq_cst);
    // Every way out of the block ends it, so that nobody waits for a block that does not come.
    struct BlockEnd {
        TAudioIO& audio;
        ~BlockEnd() {
            audio.mpBlockChain = nullptr;
            tBlockOwner = nullptr;
            audio.mBlocksEnded.fetch_add(1, std::memory_order_seq_cst);
            audio.mDoAudioMutex.store(0, std::memory_order_seq_cst);
        }
    } blockEnd{*this};

    IEngineHost* host = GetEngineHost();
    float* const* routedOut = host != nullptr ? host->RouteOutputs(outputs, outputCount) : nullptr;
    float* const* routedIn = host != nullptr ? host->RouteInputs(inputs, inputCount) : nullptr;
    if (routedOut == nullptr) routedOut = kNoChannels;
    if (routedIn == nullptr) routedIn = kNoChannels;
    if (frames < 0) frames = 0;
    mBlockFrames = frames;
    const std::int32_t rate = SampleRate();
    const bool sse = host == nullptr || host->HasSseSupport();

    // Engine load, averaged over about half a second of blocks.
    const std::uint32_t blocks = mBlocksSinceReset;
    if (blocks == 0) {
        mAverageLoad = 0.0f;
    } else if (frames > 0) {
        const double load = host != nullptr ? host->GetEngineCpuLoad() : 0.0;
        const std::uint32_t span =
            std::max<std::uint32_t>(static_cast<std::uint32_t>((rate >> 1) / frames), 4u);
        const double n = static_cast<double>(std::min<std::uint32_t>(blocks + 1, span));
        const float average = mAverageLoad;
        mAverageLoad = average == 0.0f ? static_cast<float>(load)
                                       : static_cast<float>(average * (n - 1.0) / n + load / n);
    }

    // Overload check, about eight times a second. The block after a chain change does not count
    // (the guard ignores checks while mRebuiltInBlock is set, which the previous block left).
    if (host != nullptr && frames > 0) {
        const std::uint32_t every =
            std::max<std::uint32_t>(static_cast<std::uint32_t>((rate >> 3) / frames), 1u);
        if ((blocks + 1) % every == 0) {
            if (mAverageLoad > static_cast<float>(mMaxUsage)) {
                if (host->CountAudioOverloads(true)) return;
            } else {
                host->CountAudioOverloads(false);
            }
        }
    }

    mRebuiltInBlock = 0;
    if (sse) SetFlushToZero();

    // While the UI thread holds blocks off the block is skipped without touching its buffers.
    if (mUiRebuilding.load(std::memory_order_seq_cst) != 0 ||
        mChainStale.load(std::memory_order_acquire) != 0) {
        mSkippedBlocks = mSkippedBlocks + 1;
        return;
    }
    const ChainSnapshot* chain = mPublished.load(std::memory_order_seq_cst);
    if (chain->sequence != mInUseSequence.load(std::memory_order_relaxed)) {
        mInUseSequence.store(chain->sequence, std::memory_order_seq_cst);
        mRebuiltInBlock = 1;
    }
    mpBlockChain = chain;
    tBlockOwner = this;

    if (mProfiling.Get() != 0) {
        ProcessBlockProfiled(*chain, frames);
        for (int k = 0; k < kChannels; ++k)
            if (routedOut[k] != nullptr) std::fill(routedOut[k], routedOut[k] + frames, 0.0f);
    } else {
        // Input levels of the current block.
        int routedInputs[kChannels];
        const int numRoutedInputs = ListChannels(routedIn, routedInputs);
        // The output channels the host routes, so that a frame touches only those.
        int routedOutputs[kChannels];
        const int numRoutedOutputs = ListChannels(routedOut, routedOutputs);
        ClearInputMeters();
        if (numRoutedInputs > 0 && mPlaying.Get() == 0 && mPlayerPaused.Get() == 0) {
            for (int r = 0; r < numRoutedInputs; ++r) {
                const int k = routedInputs[r];
                WidenRange(routedIn[k], frames, mInMin[k & 1], mInMax[k & 1]);
            }
        }

        TModuleMem* inputMem = mpInputModuleMem.load(std::memory_order_acquire);
        TModuleMem* outputMem = mpOutputModuleMem.load(std::memory_order_acquire);
        const AudioLoop& loop = *chain->loop;
        // OSC packets reach their listeners at the frame their time tag falls due.
        TOSCPortManager* osc = mpEnsemble != nullptr ? mpEnsemble->GetOSCPortManager() : nullptr;
        // The player steps only while playback is on (a step with it off returns at once).
        TMFPlayer* midiFile = mMidiFilePlayer.get();
        const EnsembleMidiFileTarget* midiFileTarget = midiFile != nullptr ? mMidiFileTarget.get() : nullptr;
        // The recorded frames of the block (a punch-in or punch-out inside it moves them).
        int recordStart = 0;
        int recordEnd = frames - 1;
        int nextEventFrame = 0;
        for (int frame = 0; frame < frames; ++frame) {
            mCurrentFrame = frame;
            // MIDI input due at this frame; the host names the frame of the next one.
            if (host != nullptr && nextEventFrame == frame) {
                EngineMidiEvent event;
                int next = -1;
                while (host->NextMidiEvent(frame, event, next))
                    DispatchMidiEvent(event);
                nextEventFrame = next;
            }
            if (osc != nullptr) osc->deliverFrame(static_cast<std::uint32_t>(frame), rate);
            AdvanceFrame();
            if (midiFileTarget != nullptr && midiFileTarget->IsPlaybackOn())
                midiFile->StepWhenDue(mClockPosition.Get());

            // Control rate: the countdown keeps the fraction, so ticks fall at fractional spacing.
            float countdown = mTickCountdown - 1.0f;
            if (countdown <= 0.0f) {
                countdown += mSamplesPerTick;
                for (const RoutineEntry& entry : chain->ticks)
                    entry.routine(entry.record);
                ++mControlTicks;
                if (mpEnsemble != nullptr) mpEnsemble->UpdateMorphingInstruments();
            }
            mTickCountdown = countdown;

            if (inputMem != nullptr) {
                for (int r = 0; r < numRoutedInputs; ++r) {
                    const int k = routedInputs[r];
                    if (float* slot = OutputSlot(inputMem, k)) *slot = routedIn[k][frame];
                }
            }
            // The deck services only where a deck is loaded or a count-in or punch-out waits (each
            // service checks the rest itself); a frame without them makes no call.
            if ((inputMem != nullptr && mPlayerStream) ||
                ((mWaitCountIn.Get() != 0 || mWaitPunchOut.Get() != 0) && mRecorderStream))
                ServeDecksBeforeChain(inputMem, frame, recordStart, recordEnd);

            loop.Run();

            for (int r = 0; r < numRoutedOutputs; ++r) {
                const int k = routedOutputs[r];
                routedOut[k][frame] = outputMem != nullptr ? InputValue(outputMem, k) : 0.0f;
            }
            if (outputMem != nullptr && mRecorderStream) ServeDecksAfterChain(outputMem, routedOut, frame);
        }

        // The meters get the whole block's peaks, the player's samples among the inputs.
        for (int k = 0; k < 2; ++k)
            mInputPeak[k] = std::max(-mInMin[k], mInMax[k]);
        float minEven = 0.0f, maxEven = 0.0f, minOdd = 0.0f, maxOdd = 0.0f;
        ScaleBuffersAndFindPeaks(routedOut, frames, minEven, maxEven, minOdd, maxOdd, mMasterGain);
        mOutputPeak[0] = std::max(-minEven, maxEven);
        mOutputPeak[1] = std::max(-minOdd, maxOdd);
        // The network clock steps, the send rings go out and received packets are scheduled.
        if (osc != nullptr) osc->tick(static_cast<std::uint32_t>(frames), rate);
        WriteRecordedBlock(routedOut, recordStart, recordEnd);
    }

    if (sse) SetFlushToZero();
    mBlocksSinceReset = mBlocksSinceReset + 1;
}

void TAudioIO::ProcessBlockProfiled(const ChainSnapshot& chain, int frames) {
    if (frames <= 0) return;
    const std::int32_t rate = SampleRate();
    const std::uint32_t blocks = mBlocksSinceReset;
    const std::uint32_t span = std::max<std::uint32_t>(static_cast<std::uint32_t>((rate >> 1) / frames), 64u);
    const std::uint32_t n = std::min<std::uint32_t>(blocks + 1, span);
    std::uint64_t sampleCounter = static_cast<std::uint64_t>(frames) * blocks;

    // The cost of one pair of counter reads, averaged like the measurements.
    if (blocks < 16u * n) {
        std::uint64_t t0 = 0;
        std::uint64_t t1 = 0;
        for (int i = 0; i < 3; ++i) {
            t0 = CQTime::ReadTSC();
            t1 = CQTime::ReadTSC();
        }
        const auto pair = static_cast<std::uint32_t>(t1 - t0);
        if (blocks == 0)
            mTimerOverhead = pair;
        else
            mTimerOverhead = static_cast<std::uint32_t>(static_cast<double>(mTimerOverhead) * (n - 1) / n +
                                                        static_cast<double>(pair) / n);
    }

    const std::size_t count = chain.Count();
    for (std::size_t i = 0; i < count; ++i)
        chain.accumulatedCycles[i] = 0;
    std::uint32_t measuredFrames = 0;
    for (int frame = 0; frame < frames; ++frame) {
        ++sampleCounter;
        mCurrentFrame = frame;
        const bool measured = sampleCounter % 10 == 0;
        if (measured) ++measuredFrames;
        for (std::size_t i = 0; i < count; ++i) {
            if (!measured) {
                chain.calcKernels[i](chain.records[i]);
                continue;
            }
            const std::uint64_t t0 = CQTime::ReadTSC();
            chain.calcKernels[i](chain.records[i]);
            const std::uint64_t t1 = CQTime::ReadTSC();
            const std::uint64_t d = t1 - t0;
            if (d > mTimerOverhead) chain.accumulatedCycles[i] += d - mTimerOverhead;
        }
    }
    mCurrentFrame = frames;
    if (measuredFrames > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const double smoothed =
                static_cast<double>(chain.smoothedCycles[i].load(std::memory_order_relaxed));
            const double value = smoothed * (n - 1) / n + static_cast<double>(chain.accumulatedCycles[i]) /
                                                              (static_cast<double>(measuredFrames) * n);
            chain.smoothedCycles[i].store(static_cast<std::uint32_t>(std::min(value, 4294967295.0)),
                                          std::memory_order_relaxed);
        }
    }
    const std::uint32_t every = std::max<std::uint32_t>(static_cast<std::uint32_t>((rate >> 2) / frames), 1u);
    if ((blocks + 1) % every == 0)
        for (std::size_t i = 0; i < count; ++i)
            chain.shownCycles[i].store(chain.smoothedCycles[i].load(std::memory_order_relaxed),
                                       std::memory_order_relaxed);
}

void TAudioIO::SetModuleCpuProfiling(bool on) {
    if (on) {
        if (mCyclesPerSecond == 0) mCyclesPerSecond = CyclesPerSecond();
        ResetCpuStatistics();
        mProfiling = 1;
    } else {
        mProfiling = 0;
        ResetCpuStatistics();
    }
}

void TAudioIO::ResetCpuStatistics() {
    mBlocksSinceReset = 0;
    mAverageLoad = 0.0f;
    const ChainSnapshot* chain = mPublished.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < chain->Count(); ++i) {
        chain->shownCycles[i].store(0, std::memory_order_relaxed);
        chain->smoothedCycles[i].store(0, std::memory_order_relaxed);
    }
}

double TAudioIO::GetModuleCpuLoad(int32_t index) const {
    const ChainSnapshot* chain = mPublished.load(std::memory_order_acquire);
    if (mProfiling.Get() == 0 || mBlocksSinceReset == 0 || mCyclesPerSecond == 0 || index < 0 ||
        static_cast<std::size_t>(index) >= chain->Count())
        return 0.0;
    return chain->shownCycles[static_cast<std::size_t>(index)].load(std::memory_order_relaxed) * 100.0 *
           SampleRate() / mCyclesPerSecond;
}

void TAudioIO::DispatchMidiEvent(const EngineMidiEvent& event) {
    constexpr int32_t kClock = 0x8;
    const std::uint8_t status = event.status;
    if (status >= 0xF0) {
        const int32_t type = status & 15;
        if (HandleMidiSystemMessage(type, event.data1, event.data2) && type != kClock &&
            mpEnsemble != nullptr)
            mpEnsemble->RequestToolboxRefresh();
        return;
    }
    if (MidiHandler handler = mMidiHandler.load(std::memory_order_acquire))
        handler(mpEnsemble, event.port, (status >> 4) & 7, status & 15, event.data1, event.data2);
}

bool TAudioIO::HandleMidiSystemMessage(int32_t type, int32_t data1, int32_t data2) {
    if (mExternalSync.Get() == 0) return false;
    switch (type) {
    case 0x8: // clock
        if (IsAudioRunning())
            SyncToExternalClock();
        else
            AdvanceClock(true);
        return true;
    case 0xA: // start
        SetSongPosition(0, true);
        ClockStart(1, true, true);
        return true;
    case 0xB: // continue
        ClockStart(1, false, true);
        return true;
    case 0xC: // stop
        ClockStop();
        return true;
    case 0x2: // song position, in sixteenths of six clock ticks
        SetSongPosition(6 * ((data1 & 0x7F) | ((data2 & 0x7F) << 7)), true);
        return true;
    default:
        return false;
    }
}
