/*
 * Plays, and optionally records, 16-bit PCM through the Windows wave functions. acquire() probes
 * the device and allocates the wave blocks and float buffers; prime() then opens the device,
 * queues the blocks and starts a time-critical thread. That thread sleeps on the driver's events
 * and, for each output block given back, converts any captured input to float, calls deliverBlock
 * and writes the converted output back to the driver. Sizes, rate and input device are fixed while
 * blocks exist, so the property writers change them through reopen(), which takes the device down
 * and brings it up again.
 */
#include "MultiMediaDevice_WIN32.h"

#include "Common/Message_GP.h"
#include "KSASamples.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace QX::KSA {

namespace {

// Candidates for probe(), which keeps those the output accepts. offeredRates() checks at compile
// time that the whole list fits into kMaxRates entries.
constexpr std::int32_t kProbeRates[] = {8000, 11025, 22050, 32000, 44100, 48000, 64000, 88200, 96000, 192000};
// Block sizes from a property write stay within this many frames, so that no written value reaches
// the allocation of the wave blocks unbounded.
constexpr std::int32_t kMaxBlockFrames = 1 << 20;
// Longest wait for the buffer thread to report its end.
constexpr DWORD kStopWaitMs = 5000;
// 500 looks of 10 ms make at most about 5 seconds of waiting per block.
constexpr int kBlockDoneLooks = 500; // 10 ms apart

// The lower bound keeps a block from being empty: 0 becomes 1 frame, and 2000000 becomes 1048576.
std::int32_t blockFrames(std::int32_t value) {
    return std::clamp(value, 1, kMaxBlockFrames);
}

// Describes interleaved 16-bit samples. Stereo at 44100 Hz gives a frame of 4 bytes and 176400
// bytes per second; the driver expects these derived fields to agree with the channels and the
// rate.
WAVEFORMATEX pcmFormat(int channels, std::int32_t rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(channels * 2);
    f.nAvgBytesPerSec = static_cast<DWORD>(rate) * static_cast<DWORD>(channels) * 2;
    return f;
}

// Falls back to a plain "MME" when the device cannot be described, so the constructor still gets a
// usable name.
std::string outputName(int index) {
    WAVEOUTCAPSA caps{};
    if (waveOutGetDevCapsA(static_cast<UINT_PTR>(index), &caps, sizeof caps) != MMSYSERR_NOERROR)
        return "MME";
    return std::string("MME ") + caps.szPname;
}

} // namespace

int MultiMediaDevice::deviceCount() {
    return static_cast<int>(waveOutGetNumDevs());
}

// Binds property names to handlers and opens no wave device; that waits for prime(). BufferSize
// and Latency set the same output block size, one in frames and one in milliseconds, and
// InBufferSize and SetInLatency do the same for the input.
MultiMediaDevice::MultiMediaDevice(int outputDevice)
    : KSAPortDevice(kKSADriverMme, NameCut::KeepSize), mThread(*this), mName(outputName(outputDevice)),
      mOutIndex(outputDevice) {
    using M = MultiMediaDevice;
    addInfo("StreamDescription", &M::streamInfo);
    addGet("StreamDescription", &M::readStream);
    addSet("SampleRate", &M::writeRate);
    addInfo("BufferSize", &M::bufferInfo);
    addGet("BufferSize", &M::readBuffer);
    addSet("BufferSize", &M::writeBuffer);
    addGet("InBufferSize", &M::readInBuffer);
    addSet("InBufferSize", &M::writeInBuffer);
    addSet("AudioInDevice", &M::writeInDevice);
    addInfo("Latency", &M::latencyInfo);
    addGet("Latency", &M::readLatency);
    addSet("Latency", &M::writeLatency);
    addInfo("SetInLatency", &M::latencyInfo);
    addGet("SetInLatency", &M::readInLatency);
    addSet("SetInLatency", &M::writeInLatency);
    addGet("PlayPosition", &M::readPlayPosition);
}

MultiMediaDevice::~MultiMediaDevice() {
    // Streaming has to end before the blocks are freed, because the driver and the buffer thread
    // work directly in that memory.
    prime(false);
    if (mAcquired) acquire(false);
}

// Probing and acquiring.

int MultiMediaDevice::probeChannels(bool input) {
    // Keeps the highest accepted count, not how many were accepted, so a device that takes 2 and 8
    // but not 4 yields 8.
    int last = 0;
    for (int channels = 1; channels <= 16; ++channels) {
        WAVEFORMATEX f = pcmFormat(channels, 44100);
        // WAVE_FORMAT_QUERY merely asks whether the format is possible; no device is opened, hence
        // no handle to receive or close.
        const MMRESULT r =
            input ? waveInOpen(nullptr, static_cast<UINT>(mInIndex), &f, 0, 0, WAVE_FORMAT_QUERY)
                  : waveOutOpen(nullptr, static_cast<UINT>(mOutIndex), &f, 0, 0, WAVE_FORMAT_QUERY);
        if (r == MMSYSERR_NOERROR) last = channels;
    }
    // A device that accepts even the last count tried has shown no upper limit, so it is treated
    // as stereo. So 16 becomes 2, 8 stays 8, and 0 means that no count was accepted.
    return last == 16 ? 2 : last;
}

void MultiMediaDevice::probe() {
    mRates.clear();
    for (std::int32_t rate : kProbeRates) {
        // Rates are tested in stereo and on the output alone; the input device is not asked about
        // them.
        WAVEFORMATEX f = pcmFormat(2, rate);
        if (waveOutOpen(nullptr, static_cast<UINT>(mOutIndex), &f, 0, 0, WAVE_FORMAT_QUERY) ==
            MMSYSERR_NOERROR)
            mRates.push_back(static_cast<float>(rate));
    }
    mOutChannels = probeChannels(false);
    // A negative input index stands for no input device, which gives zero input channels.
    mInChannels = mInIndex < 0 ? 0 : probeChannels(true);
}

bool MultiMediaDevice::allocateBlock(WaveBlock& block, int frames, int channels) {
    // Memory is reserved for at least one channel, so a block without channels still has a valid
    // address, while its dwBufferLength below becomes 0. For 512 stereo frames both come to 2048
    // bytes.
    const std::size_t dataBytes =
        static_cast<std::size_t>(frames) * 2 * static_cast<std::size_t>(std::max(channels, 1));
    // Header and samples share one allocation, so they are freed together. The zero fill clears
    // the header's flags, as preparing it requires, and makes the first blocks silent.
    block.memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, sizeof(WAVEHDR) + dataBytes);
    if (!block.memory) return false;
    auto* base = static_cast<char*>(GlobalLock(block.memory));
    if (!base) {
        // Clearing the handle as well lets freeBlock() skip this block when release() later walks
        // over all of them.
        GlobalFree(block.memory);
        block.memory = nullptr;
        return false;
    }
    // The memory stays locked until freeBlock(), which keeps these raw pointers valid for the
    // driver and the thread.
    block.header = reinterpret_cast<WAVEHDR*>(base);
    block.samples = reinterpret_cast<std::int16_t*>(base + sizeof(WAVEHDR));
    block.header->lpData = reinterpret_cast<LPSTR>(block.samples);
    block.header->dwBufferLength =
        static_cast<DWORD>(static_cast<std::size_t>(frames) * 2 * static_cast<std::size_t>(channels));
    return true;
}

// Accepts blocks that were never allocated and may be repeated, since the block is reset at the
// end. A header still prepared with the driver must be unprepared first, which stopStreaming()
// does.
void MultiMediaDevice::freeBlock(WaveBlock& block) {
    if (!block.memory) return;
    GlobalUnlock(block.memory);
    GlobalFree(block.memory);
    block = WaveBlock{};
}

std::int32_t MultiMediaDevice::acquire(bool on) {
    if (!on) {
        // Releasing a device that is not acquired is an error, whereas acquiring it twice is
        // accepted and changes nothing.
        if (!mAcquired) return kKSANotReady;
        prime(false);
        release();
        return kKSAOk;
    }
    if (mAcquired) return kKSAOk;
    // Must come first: it sets the channel counts from which the blocks, ports and buffers below
    // are sized.
    probe();
    bool ok = true;
    // The allocation stands before "&& ok" so that it runs for every block even after a failure;
    // release() then frees the ones that succeeded.
    for (WaveBlock& b : mOutBlocks)
        ok = allocateBlock(b, mBufferSize, mOutChannels) && ok;
    for (WaveBlock& b : mInBlocks)
        ok = allocateBlock(b, mInBufferSize, mInChannels) && ok;
    if (!ok) {
        release();
        return kKSANotReady;
    }
    mPorts.outputs.assign(static_cast<std::size_t>(mOutChannels), KSAPort{});
    mPorts.inputs.assign(static_cast<std::size_t>(mInChannels), KSAPort{});
    for (int c = 0; c < mOutChannels; ++c)
        mPorts.outputs[static_cast<std::size_t>(c)].name = mName + " " + std::to_string(c + 1);
    for (int c = 0; c < mInChannels; ++c)
        mPorts.inputs[static_cast<std::size_t>(c)].name = mInName + " " + std::to_string(c + 1);
    // Just the first output pair starts active and enabled; the input ports keep the defaults of
    // KSAPort.
    if (mOutChannels >= 2)
        mPorts.outputs[0].active = mPorts.outputs[0].enabled = mPorts.outputs[1].active =
            mPorts.outputs[1].enabled = true;

    // One float buffer per channel, made here because the buffer thread must not allocate.
    mOutFloats.assign(static_cast<std::size_t>(mOutChannels),
                      std::vector<float>(static_cast<std::size_t>(mBufferSize)));
    mInFloats.assign(static_cast<std::size_t>(mInChannels),
                     std::vector<float>(static_cast<std::size_t>(mInBufferSize)));
    mOutPointers.clear();
    mOutNumbers.clear();
    mInPointers.clear();
    mInNumbers.clear();
    for (int c = 0; c < mOutChannels; ++c) {
        // These addresses are read by the buffer thread, so the channel buffers must keep their
        // size until release().
        mOutPointers.push_back(mOutFloats[static_cast<std::size_t>(c)].data());
        mOutNumbers.push_back(c);
    }
    for (int c = 0; c < mInChannels; ++c) {
        mInPointers.push_back(mInFloats[static_cast<std::size_t>(c)].data());
        mInNumbers.push_back(c);
    }
    block = KSAAudioBlock{};
    block.frames = mBufferSize;
    block.sampleRate = mRate;
    block.outputFrames = mBufferSize;
    block.outputChannelCount = mOutChannels;
    // block refers to the storage of the pointer and number vectors, so they must be complete by
    // now and must not grow while it is in use.
    block.outputBuffers = mOutPointers.data();
    block.outputChannels = mOutNumbers.data();
    if (mInIndex >= 0) {
        block.inputFrames = mInBufferSize;
        block.inputChannelCount = mInChannels;
        block.inputBuffers = mInPointers.data();
        block.inputChannels = mInNumbers.data();
    }
    mAcquired = true;
    return kKSAOk;
}

// Also cleans up after an acquire() that failed halfway. The caller must have stopped streaming,
// because the buffers the thread uses disappear here.
void MultiMediaDevice::release() {
    for (WaveBlock& b : mOutBlocks)
        freeBlock(b);
    for (WaveBlock& b : mInBlocks)
        freeBlock(b);
    block = KSAAudioBlock{};
    mOutFloats.clear();
    mInFloats.clear();
    mOutPointers.clear();
    mInPointers.clear();
    mOutNumbers.clear();
    mInNumbers.clear();
    mPorts = KSAPortSet{};
    mAcquired = false;
}

// Streaming.

void MultiMediaDevice::fillFormat(int channels) {
    mFormat = pcmFormat(channels, mRate);
}

void MultiMediaDevice::startFailed(MMRESULT error, bool output) {
    char text[256] = {};
    if (output)
        waveOutGetErrorTextA(error, text, sizeof text);
    else
        waveInGetErrorTextA(error, text, sizeof text);
    const std::string message =
        std::string(output ? "Could not open MME output device !\n" : "Could not open MME input device !\n") +
        text;
    QX::GP::messageBox(message.c_str(), QX::GP::kButtonsOk, QX::GP::kResultOk);
}

std::int32_t MultiMediaDevice::prime(bool on) {
    // The blocks and buffers come from acquire(), so there is nothing to stream before it.
    if (!mAcquired) return kKSANotReady;
    if (!on) {
        if (mPrimed) stopStreaming();
        return kKSAOk;
    }
    if (mPrimed) return kKSAOk;
    fillFormat(mOutChannels);
    // The stop and finished events are manual-reset and stay signalled once set. The two done
    // events reset themselves, so each wakes the thread once and then waits for the next signal.
    mStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    mOutputDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    mInputDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    mThreadFinished = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Negative indices make serveBlocks() return at once, since the thread starts before the
    // device is open and its blocks are queued.
    mCurrentOut = -1;
    mCurrentIn = -1;
    resetUnderruns();
    mThread.start(QX::GP::Thread::kLevelTimeCritical);

    MMRESULT r =
        waveOutOpen(&mOut, static_cast<UINT>(mOutIndex), &mFormat, reinterpret_cast<DWORD_PTR>(mOutputDone),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_EVENT);
    // Cleared after the open, so signals counted until then do not shift the position computed in
    // readPlayPosition().
    mOutputDoneCount.store(0, std::memory_order_relaxed);
    if (r != MMSYSERR_NOERROR) {
        mOut = nullptr;
        // The thread is already running, so it has to be stopped and joined before the events it
        // waits on are closed.
        SetEvent(mStop);
        WaitForSingleObject(mThreadFinished, kStopWaitMs);
        mThread.handle().join();
        mThread.handle().close();
        for (HANDLE* h : {&mStop, &mOutputDone, &mInputDone, &mThreadFinished}) {
            CloseHandle(*h);
            *h = nullptr;
        }
        mPrimed = false;
        startFailed(r, true);
        return kKSANotReady;
    }
    for (WaveBlock& b : mOutBlocks)
        waveOutPrepareHeader(mOut, b.header, sizeof(WAVEHDR));
    // Playback is held until all blocks are queued, so the device does not start with one block
    // and run dry before the next arrives.
    waveOutPause(mOut);
    for (WaveBlock& b : mOutBlocks)
        waveOutWrite(mOut, b.header, sizeof(WAVEHDR));
    // From here on the thread may serve output blocks; the first one written is the first to come
    // back.
    mCurrentOut = 0;
    waveOutRestart(mOut);

    if (mInIndex >= 0) {
        // mFormat is shared by both directions. The output is already open with its own channel
        // count, so it can be refilled for the input.
        fillFormat(mInChannels);
        r = waveInOpen(&mIn, static_cast<UINT>(mInIndex), &mFormat, reinterpret_cast<DWORD_PTR>(mInputDone),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_EVENT);
        if (r != MMSYSERR_NOERROR) {
            mIn = nullptr;
            // Output is already streaming although the call reports failure. Marking the device
            // primed lets a later prime(false) stop the thread and close the output.
            mPrimed = true;
            startFailed(r, false);
            return kKSANotReady;
        }
        for (WaveBlock& b : mInBlocks)
            waveInPrepareHeader(mIn, b.header, sizeof(WAVEHDR));
        waveInStop(mIn);
        for (WaveBlock& b : mInBlocks)
            waveInAddBuffer(mIn, b.header, sizeof(WAVEHDR));
        // Enables the input branch of serveBlocks(), which ignores the input while this is
        // negative.
        mCurrentIn = 0;
        waveInStart(mIn);
    }
    mPrimed = true;
    return kKSAOk;
}

// Undoes prime() in an order that matters: the resets make the driver return its blocks, then the
// thread ends, then headers are unprepared and devices closed, and the events go last. It also
// copes with an input that was never opened.
void MultiMediaDevice::stopStreaming() {
    if (mOut) waveOutReset(mOut);
    if (mIn) waveInReset(mIn);
    SetEvent(mStop);
    WaitForSingleObject(mThreadFinished, kStopWaitMs);
    mThread.handle().join();
    mThread.handle().close();
    // After the reset the driver gives every block back; a driver that does not is waited for a
    // bounded time.
    auto waitDone = [](WAVEHDR* h) {
        for (int look = 0; look < kBlockDoneLooks && !(h->dwFlags & WHDR_DONE); ++look)
            Sleep(10);
    };
    if (mIn) {
        for (WaveBlock& b : mInBlocks) {
            waitDone(b.header);
            // Unpreparing fails while the driver still holds the block, which is why WHDR_DONE is
            // awaited first. The memory may be freed only after this step.
            waveInUnprepareHeader(mIn, b.header, sizeof(WAVEHDR));
        }
        waveInClose(mIn);
        mIn = nullptr;
    }
    if (mOut) {
        for (WaveBlock& b : mOutBlocks) {
            waitDone(b.header);
            waveOutUnprepareHeader(mOut, b.header, sizeof(WAVEHDR));
        }
        const MMRESULT r = waveOutClose(mOut);
        mOut = nullptr;
        if (r != MMSYSERR_NOERROR) {
            char text[256] = {};
            waveOutGetErrorTextA(r, text, sizeof text);
            const std::string message = std::string("Could not close MME output device !\n") + text;
            QX::GP::messageBox(message.c_str(), QX::GP::kButtonsOk, QX::GP::kResultOk);
        }
    }
    for (HANDLE* h : {&mStop, &mOutputDone, &mInputDone, &mThreadFinished}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
    mCurrentOut = mCurrentIn = -1;
    mPrimed = false;
}

int MultiMediaDevice::BufferThread::run() {
    mDevice.bufferLoop();
    return 0;
}

// The buffer thread: waits on the driver's events and serves the blocks it has given back. It
// allocates nothing and takes no lock.
void MultiMediaDevice::bufferLoop() {
    const HANDLE handles[3] = {mStop, mOutputDone, mInputDone};
    for (;;) {
        // When several events are signalled, the lowest index is reported, so a stop request in
        // the first place wins over blocks still to be served.
        const DWORD w = WaitForMultipleObjects(3, handles, FALSE, INFINITE);
        if (w == WAIT_OBJECT_0) break;
        // An input signal alone needs no work: captured blocks are picked up when the next output
        // block is due, so the output sets the pace.
        if (w != WAIT_OBJECT_0 + 1) continue;
        mOutputDoneCount.fetch_add(1, std::memory_order_relaxed);
        serveBlocks();
    }
    // Tells prime() or stopStreaming(), whichever is waiting, that the loop has been left.
    SetEvent(mThreadFinished);
}

void MultiMediaDevice::serveBlocks() {
    if (mCurrentOut < 0 || !mOut) return;
    const std::size_t outChannels = static_cast<std::size_t>(mOutChannels);
    // Every block back from the driver: it had nothing of ours left to play.
    if (std::all_of(std::begin(mOutBlocks), std::end(mOutBlocks),
                    [](const WaveBlock& b) { return (b.header->dwFlags & WHDR_DONE) != 0; }))
        countUnderrun();
    // One signal can stand for several finished blocks, so the loop continues until it meets one
    // the driver still holds. Writing a block clears its WHDR_DONE flag, which lets the loop end.
    while (mOutBlocks[mCurrentOut].header->dwFlags & WHDR_DONE) {
        if (mIn && mCurrentIn >= 0 && (mInBlocks[mCurrentIn].header->dwFlags & WHDR_DONE)) {
            const std::int16_t* in = mInBlocks[mCurrentIn].samples;
            const std::size_t inChannels = static_cast<std::size_t>(mInChannels);
            // Input and output blocks may differ in size, and the smaller one limits the copy:
            // with 512 output and 256 input frames, 256 are converted.
            const std::size_t frames = static_cast<std::size_t>(std::min(mBufferSize, mInBufferSize));
            // Splits the interleaved samples into one buffer per channel and scales them to the
            // range from -1 to just below 1: -32768 becomes -1.0 and 16384 becomes 0.5.
            for (std::size_t c = 0; c < inChannels; ++c)
                for (std::size_t f = 0; f < frames; ++f)
                    mInPointers[c][f] = in[f * inChannels + c] * (1.0f / 32768.0f);
            // Returns the block just read and a further finished one too, whose samples are
            // skipped so that the input does not fall behind. Toggling with 1 relies on there
            // being two input blocks.
            do {
                waveInAddBuffer(mIn, mInBlocks[mCurrentIn].header, sizeof(WAVEHDR));
                mCurrentIn ^= 1;
            } while (mInBlocks[mCurrentIn].header->dwFlags & WHDR_DONE);
        }
        // Runs after the input conversion and before the output conversion, so the float input is
        // ready by then and whatever mOutPointers holds afterwards is played.
        deliverBlock(timeGetTime());
        std::int16_t* out = mOutBlocks[mCurrentOut].samples;
        const std::size_t frames = static_cast<std::size_t>(mBufferSize);
        // Interleaves the channels again: in stereo, frame 3 of channel 1 goes to sample 3 * 2 + 1
        // = 7.
        for (std::size_t c = 0; c < outChannels; ++c)
            for (std::size_t f = 0; f < frames; ++f)
                out[f * outChannels + c] = floatToSample16(mOutPointers[c][f]);
        waveOutWrite(mOut, mOutBlocks[mCurrentOut].header, sizeof(WAVEHDR));
        // The driver finishes blocks in the order they were written, so the next one due is the
        // next in the ring.
        mCurrentOut = (mCurrentOut + 1) % kOutputBlocks;
    }
}

// Runs the change while nothing is streaming and no blocks exist, then acquires with the new
// values and primes again if the device was primed before. A device that was not acquired is
// acquired afterwards.
template <class F> std::int32_t MultiMediaDevice::reopen(F change) {
    const bool wasPrimed = mPrimed;
    if (wasPrimed) prime(false);
    if (mAcquired) acquire(false);
    change();
    acquire(true);
    if (wasPrimed) prime(true);
    return kKSAOk;
}

// Properties.

std::int32_t MultiMediaDevice::writePorts(const void* d, std::int32_t s) {
    // The records are checked before streaming is touched, so malformed data does not interrupt
    // the sound.
    if (!mAcquired || portRecordCount(d, s) < 0) return kKSANotReady;
    const bool wasPrimed = mPrimed;
    if (wasPrimed) {
        if (const std::int32_t r = prime(false)) return r;
    }
    applyPortRecords(d, s);
    return wasPrimed ? prime(true) : kKSAOk;
}
std::int32_t MultiMediaDevice::streamInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = mPorts.streamSize(true);
    *f = 1;
    return kKSAOk;
}
std::int32_t MultiMediaDevice::readStream(void* d, std::int32_t* s) {
    if (!mAcquired) return notReady(s);
    return mPorts.readStream(d, s, mPorts.streamSize(true), mPorts.count(), mBufferSize, mRate);
}
std::int32_t MultiMediaDevice::writeActive(const void* d, std::int32_t s) {
    if (!mAcquired || portRecordCount(d, s) < 0) return kKSANotReady;
    return kKSAOk;
}
std::int32_t MultiMediaDevice::offeredRates(std::int32_t* rates) const {
    // Together with the minimum below, this guarantees that an array of kMaxRates entries is not
    // overrun.
    static_assert(std::size(kProbeRates) <= kMaxRates);
    const auto n = static_cast<std::int32_t>(std::min(mRates.size(), std::size(kProbeRates)));
    for (std::int32_t i = 0; i < n; ++i)
        rates[i] = static_cast<std::int32_t>(mRates[static_cast<std::size_t>(i)]);
    return n;
}
std::int32_t MultiMediaDevice::writeRate(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    // A rate of 0 or below would divide the latencies by zero and never open: refused.
    if (!mAcquired || !takeInt(d, s, &v) || v <= 0) return kKSANotReady;
    return reopen([&] { mRate = v; });
}
std::int32_t MultiMediaDevice::bufferInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = 4;
    *f = 0;
    return kKSAOk;
}
std::int32_t MultiMediaDevice::readBuffer(void* d, std::int32_t* s) {
    return mAcquired ? readInt(mBufferSize, d, s) : notReady(s);
}
std::int32_t MultiMediaDevice::writeBuffer(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v)) return kKSANotReady;
    return reopen([&] { mBufferSize = blockFrames(v); });
}
std::int32_t MultiMediaDevice::readInBuffer(void* d, std::int32_t* s) {
    return mAcquired ? readInt(mInBufferSize, d, s) : notReady(s);
}
std::int32_t MultiMediaDevice::writeInBuffer(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v)) return kKSANotReady;
    return reopen([&] { mInBufferSize = blockFrames(v); });
}
std::int32_t MultiMediaDevice::inputDeviceCount() const {
    return static_cast<std::int32_t>(waveInGetNumDevs());
}
std::string MultiMediaDevice::inputDeviceName(std::int32_t index) const {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(static_cast<UINT_PTR>(index), &caps, sizeof caps) != MMSYSERR_NOERROR) return {};
    return std::string("MME ") + caps.szPname;
}
std::int32_t MultiMediaDevice::writeInDevice(const void* d, std::int32_t s) {
    std::int32_t result = kKSAOk;
    reopen([&] {
        // Starts from no input, so each early return below leaves a consistent state without a
        // device.
        mInIndex = -1;
        mInName = "no device";
        // No data or a size other than 68 bytes switches the input off, and this counts as
        // success.
        if (!d || s != 68) return;
        KSAInDeviceEntry e;
        std::memcpy(&e, d, sizeof e);
        WAVEINCAPSA caps{};
        // The unsigned cast turns a negative index into a huge one, so a single comparison refuses
        // both ends of the range.
        if (static_cast<std::uint32_t>(e.index) >= waveInGetNumDevs() ||
            waveInGetDevCapsA(static_cast<UINT_PTR>(e.index), &caps, sizeof caps) != MMSYSERR_NOERROR) {
            // Returns from the lambda alone: reopen() still brings the device back, now without
            // input, and the caller receives this code.
            result = kKSANoPosition;
            return;
        }
        mInIndex = e.index;
        mInName = std::string("MME ") + caps.szPname;
    });
    return result;
}
std::int32_t MultiMediaDevice::latencyInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = 4;
    *f = 1;
    return kKSAOk;
}
std::int32_t MultiMediaDevice::readLatency(void* d, std::int32_t* s) {
    if (!mAcquired) return notReady(s);
    // 512 frames at 44100 Hz give 512000 / 44100 = 11 ms. The product fits 32 unsigned bits, since
    // the largest block written through the properties is 1048576 frames.
    return readInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(mBufferSize) * 1000u /
                                             static_cast<std::uint32_t>(mRate)),
                   d, s);
}
std::int32_t MultiMediaDevice::writeLatency(const void* d, std::int32_t s) {
    std::int32_t ms = 0;
    if (!mAcquired || !takeInt(d, s, &ms)) return kKSANotReady;
    // At 44100 Hz, 10 ms become 441 frames. The upper limit of 100 seconds would give 4410000
    // frames, which blockFrames() then cuts to 1048576.
    ms = std::clamp(ms, 1, 100000);
    return reopen([&] { mBufferSize = blockFrames(TruncToInt(ms * static_cast<double>(mRate) * 0.001)); });
}
std::int32_t MultiMediaDevice::readInLatency(void* d, std::int32_t* s) {
    if (!mAcquired) return notReady(s);
    // Computed in floating point and then truncated: 512 frames at 44100 Hz are about 11.6 ms and
    // read as 11.
    return readInt(TruncToInt(static_cast<double>(mInBufferSize) / mRate * 1000.0), d, s);
}
std::int32_t MultiMediaDevice::writeInLatency(const void* d, std::int32_t s) {
    std::int32_t ms = 0;
    if (!mAcquired || !takeInt(d, s, &ms)) return kKSANotReady;
    ms = std::clamp(ms, 1, 100000);
    return reopen([&] { mInBufferSize = blockFrames(TruncToInt(ms * static_cast<double>(mRate) * 0.001)); });
}
std::int32_t MultiMediaDevice::readPlayPosition(void* d, std::int32_t* s) {
    if (!mPrimed || !mOut || !d || *s != 4) return notReady(s);
    MMTIME t{};
    t.wType = TIME_SAMPLES;
    // A driver that cannot count in samples answers in another unit and changes wType. Such a
    // value is unusable here, so the position reads 0 with kKSANoPosition.
    if (waveOutGetPosition(mOut, &t, sizeof t) != MMSYSERR_NOERROR || t.wType != TIME_SAMPLES) {
        std::memset(d, 0, 4);
        return kKSANoPosition;
    }
    const std::uint32_t size = static_cast<std::uint32_t>(mBufferSize);
    // Reduces the total played to the place within the current block: with blocks of 512, 3 done
    // signals and sample 1600, the result is 1600 - 1536 = 64.
    std::uint32_t position =
        t.u.sample - size * static_cast<std::uint32_t>(mOutputDoneCount.load(std::memory_order_relaxed));
    // Allows for a done count that lags one block behind: with 2 signals counted at sample 1600
    // the difference is 576, which becomes 64.
    if (position > size) position -= size;
    std::memcpy(d, &position, 4);
    return kKSAOk;
}

} // namespace QX::KSA
