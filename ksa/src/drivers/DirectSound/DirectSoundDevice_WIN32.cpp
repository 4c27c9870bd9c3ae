/*
 * Plays and captures 16-bit PCM through looping DirectSound ring buffers, driven by a periodic
 * multimedia timer. Enumeration hands the outputs it finds to the engine and collects the capture
 * devices in a list that all devices of this class share and refer to by index. Acquire opens the
 * driver objects and allocates the float blocks, prime creates the rings and starts the timer, and
 * stop and release take these down in the opposite order. A timer step moves the current block to
 * the output ring and from the capture ring, and calls deliverBlock whenever a block is used up.
 */
#include "DirectSoundDevice_WIN32.h"

#include "Common/Message_GP.h"
#include "KSASamples.h"
#include "KSAudioEngine.h"
#include "Threading/Thread_GP.h"
#include "drivers/DirectSound/DirectSoundTiming.h"

#include <ks.h>
#include <ksmedia.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace QX::KSA {

namespace T = DirectSoundTiming;

namespace {

// The PCM sub-format of the extensible wave format.
constexpr GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// These are the rates offered to callers, not a limit: writeRate takes any value from 1000 to
// 384000.
constexpr std::int32_t kRates[] = {22050, 44100, 32000, 48000, 88200, 96000};
constexpr int kMaxDevices = 16;
constexpr int kMaxCaptures = 32;
constexpr int kPortCount = 16;
// The most passes one timer step makes: every pass moves frames or ends the step, so this bounds
// only a driver whose positions keep moving under it.
constexpr int kMaxStepPasses = 64;

struct CaptureEntry {
    GUID guid;
    std::string description;
};
// Shared by all devices of this class, which keep only an index into it. Enumerating again
// replaces the entries, so an index has meaning only for the list it was chosen from.
std::vector<CaptureEntry> gCaptures;

struct ErrorText {
    HRESULT result;
    const char* text;
};
const ErrorText kErrors[] = {
    {static_cast<HRESULT>(0x0878000A), "The buffer was created, but another 3-D algorithm was substituted."},
    {static_cast<HRESULT>(0x08780014),
     "The method succeeded, but not all the optional effects were obtained."},
    {static_cast<HRESULT>(0x80004001), "The function called is not supported at this time. "},
    {static_cast<HRESULT>(0x80004002), "The requested COM interface is not available. "},
    {static_cast<HRESULT>(0x80004005), "An undetermined error occurred inside the DirectSound subsystem. "},
    {static_cast<HRESULT>(0x80040110), "The object does not support aggregation. "},
    {static_cast<HRESULT>(0x80070005), "The request failed because access was denied."},
    {static_cast<HRESULT>(0x8007000E),
     "The DirectSound subsystem could not allocate sufficient memory to complete the caller's request."},
    {static_cast<HRESULT>(0x80070057), "An invalid parameter was passed to the returning function. "},
    {static_cast<HRESULT>(0x8878000A), "The request failed because resources, such as a priority level, were "
                                       "already in use by another caller. "},
    {static_cast<HRESULT>(0x8878001E),
     "The buffer control (volume, pan, and so on) requested by the caller is not available. "},
    {static_cast<HRESULT>(0x88780032), "This function is not valid for the current state of this object. "},
    {static_cast<HRESULT>(0x88780046),
     "The caller does not have the priority level required for the function to succeed. "},
    {static_cast<HRESULT>(0x88780064), "The specified wave format is not supported. "},
    {static_cast<HRESULT>(0x88780078),
     "No sound driver is available for use, or the given GUID is not a valid DirectSound device ID."},
    {static_cast<HRESULT>(0x88780082), "The object is already initialized. "},
    {static_cast<HRESULT>(0x88780096), "The buffer memory has been lost and must be restored. "},
    {static_cast<HRESULT>(0x887800A0),
     "Another application has a higher priority level, preventing this call from succeeding. "},
    {static_cast<HRESULT>(0x887800AA), "The IDirectSound8::Initialize method has not been called or has not "
                                       "been called successfully before other methods were called. "},
    {static_cast<HRESULT>(0x887800B4), "The buffer size is not great enough to enable effects processing."},
    {static_cast<HRESULT>(0x887800BE),
     "A DirectSound object of class CLSID_DirectSound8 or later is required for the requested functionality. "
     "For more information, see IDirectSound8."},
    {static_cast<HRESULT>(0x887800C8), "A circular loop of send effects was detected."},
    {static_cast<HRESULT>(0x887800D2),
     "The GUID specified in an audiopath file does not match a valid mix-in buffer. "},
    {static_cast<HRESULT>(0x88781161), "The requested object was not found. "},
};

// Every DirectSound result passes here: a failure leaves its message in the debugger output.
HRESULT report(HRESULT r) {
    // Anything other than DS_OK is logged, including the first two codes of the table, which are
    // success codes with extra information. The result passes through unchanged, so a caller can
    // test it in the same expression.
    if (r == DS_OK) return r;
    const char* text = "Unknown";
    for (const ErrorText& e : kErrors)
        if (e.result == r) text = e.text;
    QX::GP::debugPrintf("%s:%s", "DS Error:", text);
    return r;
}

// Up to two channels are described as plain PCM; from three on the extensible form is used,
// because only that form carries a speaker mask. Four channels at 48000 Hz give a block align of 8
// and 384000 bytes per second. The mask is ignored for one or two channels.
WAVEFORMATEXTENSIBLE outputFormat(int channels, std::int32_t rate, DWORD mask) {
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = channels >= 3 ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
    f.Format.nChannels = static_cast<WORD>(channels);
    f.Format.nSamplesPerSec = static_cast<DWORD>(rate);
    f.Format.wBitsPerSample = 16;
    f.Format.nBlockAlign = static_cast<WORD>(2 * channels);
    f.Format.nAvgBytesPerSec = static_cast<DWORD>(2 * channels * rate);
    if (channels >= 3) {
        // The 22 bytes are the part of WAVEFORMATEXTENSIBLE that follows WAVEFORMATEX; the driver
        // reads the fields below only if this size announces them.
        f.Format.cbSize = 22;
        f.Samples.wValidBitsPerSample = 16;
        f.dwChannelMask = mask;
        f.SubFormat = kSubtypePcm;
    }
    return f;
}

struct Enumeration {
    KSAudioEngine* engine;
    int count;
};

BOOL CALLBACK outputFound(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context) {
    auto* e = static_cast<Enumeration*>(context);
    // DirectSound lists the primary driver with a null GUID in addition to the real devices.
    // Skipping it avoids a second entry for the same hardware and a null dereference below.
    if (!guid) return TRUE;
    // Returning FALSE ends the enumeration, TRUE asks for the next device.
    if (e->count >= kMaxDevices) return FALSE;
    // The engine takes ownership of the new device. Either string may be null, and std::string
    // must not be built from a null pointer.
    e->engine->addDevice(new DirectSoundDevice(*guid, description ? description : "", module ? module : ""),
                         DeviceRole::DirectSound);
    ++e->count;
    return TRUE;
}

BOOL CALLBACK captureFound(LPGUID guid, LPCSTR description, LPCSTR, LPVOID) {
    if (!guid) return TRUE;
    if (static_cast<int>(gCaptures.size()) >= kMaxCaptures) return FALSE;
    gCaptures.push_back({*guid, std::string(description ? description : "").substr(0, 254)});
    return TRUE;
}

} // namespace

// Outputs are registered before the capture list is rebuilt. This order works because the
// constructor does not touch gCaptures; a device looks its capture entry up later, in acquire.
void DirectSoundDevice::registerDevices(KSAudioEngine& engine) {
    Enumeration e{&engine, 0};
    report(DirectSoundEnumerateA(outputFound, &e));
    gCaptures.clear();
    report(DirectSoundCaptureEnumerateA(captureFound, nullptr));
}

DirectSoundDevice::DirectSoundDevice(const GUID& output, const std::string& description,
                                     const std::string& module)
    : KSAPortDevice(kKSADriverDirectSound, NameCut::KeepSize), mOutputGuid(output),
      mName("DS " + description), mModule(module) {
    using D = DirectSoundDevice;
    // Binds property names to the methods at the end of the file. InBufferSize shares its size
    // query with BufferSize, as both are one 4-byte integer. For SampleRate and AudioInDevice only
    // the write is added here.
    addInfo("StreamDescription", &D::streamInfo);
    addGet("StreamDescription", &D::readStream);
    addInfo("Latency", &D::latencyInfo);
    addGet("Latency", &D::readLatency);
    addSet("Latency", &D::writeLatency);
    addInfo("SetInLatency", &D::inLatencyInfo);
    addGet("SetInLatency", &D::readInLatency);
    addSet("SetInLatency", &D::writeInLatency);
    addSet("SampleRate", &D::writeRate);
    addInfo("BufferSize", &D::bufferInfo);
    addGet("BufferSize", &D::readBuffer);
    addSet("BufferSize", &D::writeBuffer);
    addInfo("InBufferSize", &D::bufferInfo);
    addGet("InBufferSize", &D::readInBuffer);
    addSet("InBufferSize", &D::writeInBuffer);
    addSet("AudioInDevice", &D::writeInDevice);
}

DirectSoundDevice::~DirectSoundDevice() {
    // The timer holds a raw pointer to this object, so it must be stopped before the members are
    // destroyed. The virtual call resolves to this class's own acquire inside the destructor.
    acquire(false);
}

// Acquire and release.

std::int32_t DirectSoundDevice::acquire(bool on) {
    if (!on) {
        if (mAcquired) release();
        return kKSAOk;
    }
    if (mAcquired) return kKSAOk;
    // Starts with the largest port count and cuts it down once the driver has been asked. Output
    // ports 0 and 1 are switched on and no input is, so each new acquire puts the port flags back
    // to this state.
    mPorts.outputs.assign(kPortCount, KSAPort{false, false, mName});
    mPorts.inputs.assign(kPortCount, KSAPort{false, false, mName});
    mPorts.outputs[0].active = mPorts.outputs[0].enabled = mPorts.outputs[1].active =
        mPorts.outputs[1].enabled = true;
    mOutPorts = mInPorts = 0;
    if (report(DirectSoundCreate(&mOutputGuid, &mDirectSound, nullptr)) == DS_OK && mDirectSound) {
        HWND window = GetForegroundWindow();
        // Priority level is required for setting the format of the primary buffer, which
        // createOutputBuffer does. The desktop window stands in when no window is in the
        // foreground.
        report(mDirectSound->SetCooperativeLevel(window ? window : GetDesktopWindow(), DSSCL_PRIORITY));
        DSCAPS caps{};
        caps.dwSize = sizeof caps;
        report(mDirectSound->GetCaps(&caps));
        // Both 16-bit and stereo secondary buffers are required, since the stream format is 16-bit
        // and the fallback is two channels.
        if (!(caps.dwFlags & DSCAPS_SECONDARY16BIT) || !(caps.dwFlags & DSCAPS_SECONDARYSTEREO)) {
            release();
            return kKSANoDevice;
        }
        // Four outputs are offered only by a driver that is not emulated and reports at least 4
        // hardware 3D streaming buffers; otherwise there are two. A VxD module is held to two as
        // well.
        mOutPorts = (caps.dwFlags & DSCAPS_EMULDRIVER) || caps.dwMaxHw3DStreamingBuffers < 4 ? 2 : 4;
        if (T::isVxdModule(mModule.c_str())) mOutPorts = 2;
        // A trial run: the buffer shows whether the driver accepts this channel count and is
        // released at once, and prime creates the one that plays. The call may lower mOutPorts to
        // 2, so the port lists are resized only after it.
        if (!createOutputBuffer(mOutPorts)) {
            mOutPorts = mInPorts = 0;
            release();
            return kKSAUnknownProperty;
        }
        mOutBuffer->Release();
        mOutBuffer = nullptr;
    }
    // Capture is optional. If the index is out of range or the device does not open, mInPorts
    // stays 0 and the output works alone; likewise capture can work without an output. Only when
    // both are absent does acquire fail.
    if (mCaptureIndex >= 0 && mCaptureIndex < static_cast<int>(gCaptures.size()) &&
        report(DirectSoundCaptureCreate(&gCaptures[static_cast<std::size_t>(mCaptureIndex)].guid, &mCapture,
                                        nullptr)) == DS_OK &&
        mCapture) {
        DSCCAPS caps{};
        caps.dwSize = sizeof caps;
        report(mCapture->GetCaps(&caps));
        mInPorts = 2;
    }
    if (!mDirectSound && !mCapture) {
        release();
        return kKSANoDevice;
    }
    mPorts.outputs.resize(static_cast<std::size_t>(mOutPorts));
    mPorts.inputs.resize(static_cast<std::size_t>(mInPorts));
    block = KSAAudioBlock{};
    block.frames = block.inputFrames = block.outputFrames = mBlockSize;
    block.sampleRate = mRate;
    // The buffers have room for the largest block, so a change of block size never reallocates
    // them. That matters because mOutPointers, mInPointers and block keep raw pointers into these
    // vectors, which must not be resized until release.
    mOutFloats.assign(static_cast<std::size_t>(mOutPorts), std::vector<float>(T::kMaxBlockFrames, 0.0f));
    mInFloats.assign(static_cast<std::size_t>(mInPorts), std::vector<float>(T::kMaxBlockFrames, 0.0f));
    mOutPointers.clear();
    mInPointers.clear();
    for (auto& b : mOutFloats)
        mOutPointers.push_back(b.data());
    for (auto& b : mInFloats)
        mInPointers.push_back(b.data());
    mOutNumbers.assign(static_cast<std::size_t>(mOutPorts), 0);
    mInNumbers.assign(static_cast<std::size_t>(mInPorts), 0);
    block.outputBuffers = mOutPointers.data();
    block.outputChannels = mOutNumbers.data();
    block.inputBuffers = mInPointers.data();
    block.inputChannels = mInNumbers.data();
    mAcquired = true;
    return kKSAOk;
}

void DirectSoundDevice::release() {
    // Must come first: the timer step uses the float blocks and ring buffers that are dropped
    // below. The driver objects go last, after the buffers created from them.
    stop();
    mAcquired = false;
    mPorts = KSAPortSet{};
    block = KSAAudioBlock{};
    mOutFloats.clear();
    mInFloats.clear();
    mOutPointers.clear();
    mInPointers.clear();
    if (mCapture) mCapture->Release();
    if (mDirectSound) mDirectSound->Release();
    mCapture = nullptr;
    mDirectSound = nullptr;
}

// Combines the speaker positions of the streaming outputs. With ports 0, 1 and 3 streaming the
// result is front left, front right and back right.
DWORD DirectSoundDevice::outputMask() const {
    static const DWORD kMasks[] = {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_BACK_LEFT,
                                   SPEAKER_BACK_RIGHT};
    DWORD mask = 0;
    for (std::size_t p = 0; p < mPorts.outputs.size() && p < 4; ++p)
        if (mPorts.outputs[p].streams()) mask |= kMasks[p];
    return mask;
}

bool DirectSoundDevice::createOutputBuffer(int channels) {
    if (!mDirectSound) return false;
    report(mDirectSound->Compact());
    DSBUFFERDESC primary{};
    primary.dwSize = sizeof primary;
    // The primary buffer is opened only to set the mixing format and is released right away. If
    // this fails it is logged, and the secondary buffer is still tried.
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_GETCURRENTPOSITION2;
    IDirectSoundBuffer* p = nullptr;
    WAVEFORMATEXTENSIBLE format = outputFormat(channels, mRate, outputMask());
    if (report(mDirectSound->CreateSoundBuffer(&primary, &p, nullptr)) == DS_OK && p) {
        report(p->SetFormat(&format.Format));
        p->Release();
    }
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // Global focus keeps the sound audible while another application has the focus.
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    // Two bytes per sample: 4 channels and 8820 frames give 70560 bytes.
    desc.dwBufferBytes = static_cast<DWORD>(2 * channels * mBufferFrames);
    desc.lpwfxFormat = &format.Format;
    if (report(mDirectSound->CreateSoundBuffer(&desc, &mOutBuffer, nullptr)) != DS_OK || !mOutBuffer) {
        mOutBuffer = nullptr;
        // Second attempt in plain stereo. desc.lpwfxFormat already points at format, so replacing
        // its contents and the byte count is enough. Acquire sees the lowered mOutPorts and offers
        // two ports.
        mOutPorts = 2;
        format = outputFormat(2, mRate, 0);
        desc.dwBufferBytes = static_cast<DWORD>(2 * 2 * mBufferFrames);
        if (report(mDirectSound->CreateSoundBuffer(&desc, &mOutBuffer, nullptr)) != DS_OK || !mOutBuffer) {
            mOutBuffer = nullptr;
            return false;
        }
    }
    WAVEFORMATEX back{};
    report(mOutBuffer->GetFormat(&back, sizeof back, nullptr));
    return true;
}

// The capture buffer holds the buffer length in frames of the capture channels.
bool DirectSoundDevice::createCaptureBuffer() {
    WAVEFORMATEX f = outputFormat(mActiveIn, mRate, 0).Format;
    // Only the WAVEFORMATEX part was copied, so the tag and cbSize must not announce an extension
    // that is not there.
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.cbSize = 0;
    DSCBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = static_cast<DWORD>(mBufferFrames * 2 * mActiveIn);
    desc.lpwfxFormat = &f;
    if (report(mCapture->CreateCaptureBuffer(&desc, &mCaptureBuffer, nullptr)) != DS_OK || !mCaptureBuffer) {
        mCaptureBuffer = nullptr;
        return false;
    }
    mCaptureBytes = static_cast<std::int32_t>(desc.dwBufferBytes);
    return true;
}

// Streaming.

std::int32_t DirectSoundDevice::prime(bool on) {
    if (!on) {
        stop();
        return kKSAOk;
    }
    if (!mAcquired) return kKSANotReady;
    if (isPrimed()) return kKSAOk;
    // A port takes part only if it streams at this moment; a change to its flags during streaming
    // does not alter these counts. With no streaming port there is nothing to prime.
    mActiveOut = mPorts.streamingCount(1);
    mActiveIn = mPorts.streamingCount(0);
    if (mActiveOut + mActiveIn == 0) return kKSAUnknownProperty;
    if (mActiveOut > 0 && !createOutputBuffer(mActiveOut)) return kKSAUnknownProperty;
    // A capture buffer that cannot be created does not stop the output: the input count drops to 0
    // and streaming goes on without it.
    if (mCapture && mActiveIn > 0 && !createCaptureBuffer()) mActiveIn = 0;
    if (!mCaptureBuffer) mActiveIn = 0;
    block.outputChannelCount = mActiveOut;
    block.inputChannelCount = mActiveIn;
    // Float buffers are packed, so buffer c belongs to the c-th streaming port and not to port c.
    // The numbers record the link: with outputs 1 and 3 streaming, mOutNumbers starts with 1, 3.
    for (int d = 0, i = 0; d < 2; ++d) {
        auto& ports = d == 0 ? mPorts.inputs : mPorts.outputs;
        auto& numbers = d == 0 ? mInNumbers : mOutNumbers;
        i = 0;
        for (std::size_t p = 0; p < ports.size(); ++p)
            if (ports[p].streams()) numbers[static_cast<std::size_t>(i++)] = static_cast<std::int32_t>(p);
    }
    mBufferBytes = 0;
    if (mOutBuffer) {
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        // The ring size is taken from the driver instead of the request, because all position
        // arithmetic wraps at the real size.
        report(mOutBuffer->GetCaps(&caps));
        mBufferBytes = static_cast<std::int32_t>(caps.dwBufferBytes);
        mBufferFrames = mBufferBytes / (2 * mActiveOut);
    }
    // The block size is derived from the latency here, which replaces the value writeBuffer
    // stored. A buffer size survives only through the latency that writeBuffer computes from it.
    mBlockSize = T::blockFrames(mLatency, mRate);
    block.frames = block.inputFrames = block.outputFrames = mBlockSize;
    mLatencyBytes = T::latencyBytes(mLatency, mRate, mActiveOut);
    mInLatencyBytes = T::latencyBytes(mInLatency, mRate, mActiveIn);
    // With nothing remaining, the first pass in sync moves no frames and goes straight to
    // deliverBlock, so the first block is fetched before anything is written.
    mRemaining = 0;
    mWritePos = mReadPos = 0;
    mInSync = false;
    // While this is 0 catchUpAfterUnderrun does nothing, so an mLastStep left from an earlier run
    // cannot count as an underrun.
    mDelivered = 0;
    resetUnderruns();
    if (mOutBuffer) {
        void* a = nullptr;
        DWORD an = 0;
        // Clears the whole ring, since playback loops over it from the start and would otherwise
        // play whatever the memory held.
        if (report(mOutBuffer->Lock(0, 0, &a, &an, nullptr, nullptr, DSBLOCK_ENTIREBUFFER)) == DS_OK) {
            std::memset(a, 0, an);
            mOutBuffer->Unlock(a, an, nullptr, 0);
        }
    }
    // Both flags are set before the timer exists. A step that found mStreaming false would return
    // at once, and one that found mStopping true would write silence.
    mStopping.store(false, std::memory_order_release);
    mStreaming.store(true, std::memory_order_release);
    mTimerPeriod = T::timerPeriod(mLatency);
    // The timer gets a raw pointer to this object. The synchronous kill flag makes timeKillEvent
    // wait for a running step, which stop relies on before it frees the buffers.
    mTimer = timeSetEvent(static_cast<UINT>(mTimerPeriod), 0, timerProc, reinterpret_cast<DWORD_PTR>(this),
                          TIME_PERIODIC | TIME_CALLBACK_FUNCTION | TIME_KILL_SYNCHRONOUS);
    bool ok = mTimer != 0;
    if (ok && mOutBuffer) ok = report(mOutBuffer->Play(0, 0, DSBPLAY_LOOPING)) == DS_OK;
    if (ok && mCaptureBuffer) ok = report(mCaptureBuffer->Start(DSCBSTART_LOOPING)) == DS_OK;
    // Without capture there is no position to wait for. With capture, readableBytes sets the flag
    // once enough input has arrived.
    if (!mCaptureBuffer) mInSync = true;
    // If the timer, playback or capture did not start, stop takes down whatever did.
    if (!ok) {
        stop();
        return kKSAUnknownProperty;
    }
    return kKSAOk;
}

// Writes silence for one buffer length, then kills the timer (waiting for a step that runs) before
// the buffers go.
void DirectSoundDevice::stop() {
    // Also reached when nothing streams, for example through release of a device that was never
    // primed; releaseBuffers accepts null buffers.
    if (!mStreaming.load(std::memory_order_acquire)) {
        releaseBuffers();
        return;
    }
    mStopping.store(true, std::memory_order_release);
    // The steps must go on during the wait, because they write the silence. For 8820 frames at
    // 44100 Hz this is 8820 / 44 + 10 = 210 ms, a little longer than the ring. Without a timer
    // nobody would write, so there is no wait.
    if (mTimer) QX::GP::sleep(mBufferFrames / std::max(mRate / 1000, 1) + 10);
    if (mTimer) timeKillEvent(mTimer);
    mTimer = 0;
    mTimerPeriod = 0;
    mStreaming.store(false, std::memory_order_release);
    releaseBuffers();
}

void DirectSoundDevice::releaseBuffers() {
    if (mOutBuffer) {
        mOutBuffer->Stop();
        mOutBuffer->Release();
    }
    if (mCaptureBuffer) {
        mCaptureBuffer->Stop();
        mCaptureBuffer->Release();
    }
    // Null pointers make a second call harmless and tell the position and copy methods that there
    // is no buffer.
    mOutBuffer = nullptr;
    mCaptureBuffer = nullptr;
}

void CALLBACK DirectSoundDevice::timerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    reinterpret_cast<DirectSoundDevice*>(user)->step();
}

std::int32_t DirectSoundDevice::writableBytes() {
    DWORD play = 0, write = 0;
    if (!mOutBuffer || mBufferBytes <= 0 || report(mOutBuffer->GetCurrentPosition(&play, &write)) != DS_OK)
        return 0;
    // The goal is to stay mLatencyBytes ahead of the driver's write cursor, wrapped at the ring
    // end. In a ring of 35280 bytes, a cursor at 34000 and a latency of 4000 give the target 2720.
    // What lies between mWritePos and the target may be filled.
    const std::int32_t target = static_cast<std::int32_t>((write + static_cast<DWORD>(mLatencyBytes)) %
                                                          static_cast<DWORD>(mBufferBytes));
    return T::ringDistance(mWritePos, target, mBufferBytes);
}

// An underrun: the driver has passed the write position, or the timer came later than the whole
// ring lasts (the cursors then tell nothing). It is counted, and the writing goes on at the write
// cursor, so that what follows plays at once and in order.
void DirectSoundDevice::catchUpAfterUnderrun(DWORD now) {
    DWORD play = 0, write = 0;
    if (!mOutBuffer || mBufferBytes <= 0 || mActiveOut <= 0 || mDelivered == 0 ||
        report(mOutBuffer->GetCurrentPosition(&play, &write)) != DS_OK)
        return;
    // The time the ring lasts, for example 200 ms for 8820 frames at 44100 Hz. The unsigned
    // difference below stays right when timeGetTime wraps around.
    const DWORD ringMs = static_cast<DWORD>(mBufferFrames) * 1000u / static_cast<DWORD>(std::max(mRate, 1));
    if (now - mLastStep < ringMs &&
        !T::writePositionPassed(static_cast<std::int32_t>(play), static_cast<std::int32_t>(write), mWritePos,
                                mBufferBytes))
        return;
    countUnderrun();
    const std::int32_t frameBytes = 2 * mActiveOut;
    // Rounds down to a whole frame: with 4-byte frames a cursor at 1003 gives 1000. A position
    // inside a frame would shift the samples to the wrong channels.
    mWritePos = static_cast<std::int32_t>(write) % mBufferBytes / frameBytes * frameBytes;
}

std::int32_t DirectSoundDevice::readableBytes() {
    DWORD capture = 0, read = 0;
    if (!mCaptureBuffer || mCaptureBytes <= 0 ||
        report(mCaptureBuffer->GetCurrentPosition(&capture, &read)) != DS_OK)
        return 0;
    if (!mInSync) {
        // Input starts to flow only after the driver has captured one input latency. From then on
        // mInSync stays set, because the position wraps and may be small again.
        if (static_cast<std::int32_t>(read) < mInLatencyBytes) return 0;
        mInSync = true;
    }
    // The reading target trails the driver's read position by mInLatencyBytes, so the reader keeps
    // that distance from the data still arriving.
    const std::int32_t target =
        T::ringDistance(mInLatencyBytes, static_cast<std::int32_t>(read), mCaptureBytes);
    return T::ringDistance(mReadPos, target, mCaptureBytes);
}

// The timer step: on the timer thread, without allocation or lock. Stop kills the timer (waiting
// for a running step) before any buffer goes.
void DirectSoundDevice::step() {
    if (!mStreaming.load(std::memory_order_acquire)) return;
    const DWORD started = timeGetTime();
    catchUpAfterUnderrun(started);
    // Updated only after the underrun check, which needs the time of the previous step.
    mLastStep = started;
    for (int pass = 0; pass < kMaxStepPasses; ++pass) {
        const std::int32_t outBytes = writableBytes();
        const DWORD now = timeGetTime();
        const std::int32_t inBytes = readableBytes();
        // Output sets the pace when there is one; with input alone the captured frames do. The max
        // keeps the division valid when no input is active.
        const std::int32_t frames =
            mActiveOut > 0 ? outBytes / (2 * mActiveOut) : inBytes / (2 * std::max(mActiveIn, 1));
        if (outBytes == 0 && inBytes == 0) return;
        // A pass never crosses a block end. With a block of 512, 100 frames remaining and room for
        // 300, the first pass moves 100 frames from offset 412 and delivers the block. The next
        // moves 200 from offset 0 and leaves 312.
        const std::int32_t n = std::min(frames, mRemaining);
        if (mInSync) {
            // Both copies use the same offset into the block, so they must run before mRemaining
            // is lowered. By the time deliverBlock runs, the old output frames have been passed on
            // and their places may be overwritten.
            writeFrames(n, mBlockSize - mRemaining);
            readFrames(mActiveIn > 0 ? std::min(n, inBytes / (2 * mActiveIn)) : 0, mBlockSize - mRemaining);
            mRemaining -= n;
            if (mRemaining == 0) {
                mDelivered += mBlockSize;
                deliverBlock(now);
                mRemaining = mBlockSize;
            }
        }
        if (mBufferBytes > 0) mWritePos = (mWritePos + 2 * mActiveOut * n) % mBufferBytes;
        // Until the capture is in sync nothing moves: the step ends instead of spinning.
        if (!mInSync || frames <= n) return;
    }
}

void DirectSoundDevice::writeFrames(std::int32_t frames, std::int32_t firstFrame) {
    if (!mOutBuffer || frames <= 0) return;
    // Lock splits a range that crosses the ring end. At position 35000 of 35280, 100 stereo frames
    // come back as 280 and 120 bytes, or 70 and 30 frames. If it does not cross, the second part
    // has size 0 and its loop does nothing.
    void* parts[2] = {};
    DWORD sizes[2] = {};
    const DWORD bytes = static_cast<DWORD>(frames * 2 * mActiveOut);
    if (report(mOutBuffer->Lock(static_cast<DWORD>(mWritePos), bytes, &parts[0], &sizes[0], &parts[1],
                                &sizes[1], 0)) != DS_OK)
        return;
    // Read once, so that a single write is either all silence or all sound.
    const bool silent = mStopping.load(std::memory_order_acquire);
    std::int32_t frame = firstFrame;
    for (int part = 0; part < 2; ++part) {
        auto* out = static_cast<std::int16_t*>(parts[part]);
        const std::int32_t count = static_cast<std::int32_t>(sizes[part]) / (2 * mActiveOut);
        for (std::int32_t f = 0; f < count; ++f, ++frame)
            for (std::int32_t c = 0; c < mActiveOut; ++c)
                *out++ =
                    silent ? 0
                           : floatToSample16(
                                 mOutPointers[static_cast<std::size_t>(c)][static_cast<std::size_t>(frame)]);
    }
    mOutBuffer->Unlock(parts[0], sizes[0], parts[1], sizes[1]);
}

void DirectSoundDevice::readFrames(std::int32_t frames, std::int32_t firstFrame) {
    if (!mCaptureBuffer || frames <= 0 || mActiveIn <= 0) return;
    void* parts[2] = {};
    DWORD sizes[2] = {};
    const std::int32_t bytes = frames * 2 * mActiveIn;
    if (report(mCaptureBuffer->Lock(static_cast<DWORD>(mReadPos), static_cast<DWORD>(bytes), &parts[0],
                                    &sizes[0], &parts[1], &sizes[1], 0)) != DS_OK)
        return;
    std::int32_t frame = firstFrame;
    for (int part = 0; part < 2; ++part) {
        const auto* in = static_cast<const std::int16_t*>(parts[part]);
        const std::int32_t count = static_cast<std::int32_t>(sizes[part]) / (2 * mActiveIn);
        // The frame counter runs on across both parts, and the bound keeps it inside the input
        // block.
        for (std::int32_t f = 0; f < count && frame < block.inputFrames; ++f, ++frame)
            for (std::int32_t c = 0; c < mActiveIn; ++c)
                mInPointers[static_cast<std::size_t>(c)][static_cast<std::size_t>(frame)] =
                    *in++ * (1.0f / 32767.0f);
    }
    mCaptureBuffer->Unlock(parts[0], sizes[0], parts[1], sizes[1]);
    // The read position moves here and only after a successful Lock, whereas step moves mWritePos
    // itself, whatever became of the write.
    mReadPos = (mReadPos + bytes) % mCaptureBytes;
}

template <class F> std::int32_t DirectSoundDevice::reacquire(F change) {
    // Must be read before the release, which ends streaming. The change then runs while no timer
    // or buffer exists, so nothing can use the old and the new value together. The port flags
    // start afresh with the acquire.
    const bool wasStreaming = isPrimed();
    if (wasStreaming) stop();
    acquire(false);
    change();
    acquire(true);
    if (wasStreaming) prime(true);
    return kKSAOk;
}

// Properties.

std::int32_t DirectSoundDevice::streamInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = mPorts.streamSize();
    *f = 1;
    return kKSAOk;
}
std::int32_t DirectSoundDevice::readStream(void* d, std::int32_t* s) {
    if (!mAcquired) return notReady(s);
    // The entry count covers the streaming ports of both directions.
    return mPorts.readStream(d, s, mPorts.streamSize(), mPorts.streamingCount(0) + mPorts.streamingCount(1),
                             mBlockSize, mRate);
}
std::int32_t DirectSoundDevice::latencyInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = 12;
    *f = 1;
    return kKSAOk;
}
std::int32_t DirectSoundDevice::inLatencyInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = 12;
    *f = 0;
    return kKSAOk;
}
std::int32_t DirectSoundDevice::readLatency(void* d, std::int32_t* s) {
    if (!mAcquired || !d) return notReady(s);
    // The size chooses the answer: 12 bytes ask for the range, any other size goes to readInt for
    // the current value. Values shown to callers are 5 above the stored latency, and writeLatency
    // takes the 5 off again: writing 105 stores 100, if that is not below the smallest latency,
    // and reads back as 105.
    if (*s == 12) {
        const KSALatencyRange r{2, T::smallestLatency(mRate) + 5, T::largestLatency(mRate) + 5};
        std::memcpy(d, &r, sizeof r);
        return kKSAOk;
    }
    return readInt(mLatency + 5, d, s);
}
std::int32_t DirectSoundDevice::writeLatency(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v)) return kKSANotReady;
    mLatency = std::clamp(v - 5, T::smallestLatency(mRate), 100000);
    // A running stream follows the new distance at its next step, while block size and timer
    // period change only with the next prime.
    mLatencyBytes = T::latencyBytes(mLatency, mRate, mActiveOut);
    return kKSAOk;
}
std::int32_t DirectSoundDevice::readInLatency(void* d, std::int32_t* s) {
    if (!mAcquired || !d) return notReady(s);
    if (*s == 12) {
        // Input latency is reported as stored, without the 5 that readLatency adds.
        const KSALatencyRange r{2, T::smallestLatency(mRate), T::largestLatency(mRate)};
        std::memcpy(d, &r, sizeof r);
        return kKSAOk;
    }
    return readInt(mInLatency, d, s);
}
std::int32_t DirectSoundDevice::writeInLatency(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v)) return kKSANotReady;
    mInLatency = std::clamp(v, 0, 100000);
    // As with the output latency, this moves the reading target of a running stream.
    mInLatencyBytes = T::latencyBytes(mInLatency, mRate, mActiveIn);
    return kKSAOk;
}
std::int32_t DirectSoundDevice::offeredRates(std::int32_t* rates) const {
    // The caller's array must hold kMaxRates entries; the assertion stops the build if the table
    // outgrows it.
    static_assert(std::size(kRates) <= kMaxRates);
    std::copy(std::begin(kRates), std::end(kRates), rates);
    return static_cast<std::int32_t>(std::size(kRates));
}
std::int32_t DirectSoundDevice::writeRate(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v) || v < 1000 || v > 384000) return kKSANotReady;
    // The driver buffers are created for one rate, so a new rate needs a full release and acquire.
    return reacquire([&] { mRate = v; });
}
std::int32_t DirectSoundDevice::bufferInfo(std::int32_t* s, std::int32_t* f) {
    if (!mAcquired) return notReady(s, f);
    *s = 4;
    *f = 0;
    return kKSAOk;
}
std::int32_t DirectSoundDevice::readBuffer(void* d, std::int32_t* s) {
    if (!mAcquired) return notReady(s);
    // The block size can still be 0 before it is first derived, so it is computed on demand.
    if (mBlockSize == 0) mBlockSize = T::blockFrames(mLatency, mRate);
    return readInt(mBlockSize, d, s);
}
std::int32_t DirectSoundDevice::writeBuffer(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v)) return kKSANotReady;
    mBlockSize = std::clamp(v, 1, T::kMaxBlockFrames);
    // The latency is what lasts, and it is cut to whole milliseconds: 512 frames at 44100 Hz are
    // 11.6 ms and are stored as 11.
    mLatency = TruncToInt(mBlockSize / (mRate * 0.001));
    return kKSAOk;
}
std::int32_t DirectSoundDevice::readInBuffer(void* d, std::int32_t* s) {
    // Converts milliseconds to frames and drops the fraction: 15 ms at 44100 Hz are 661.5 frames,
    // reported as 661.
    return mAcquired ? readInt(TruncToInt(mRate * 0.001 * mInLatency), d, s) : notReady(s);
}
std::int32_t DirectSoundDevice::writeInBuffer(const void* d, std::int32_t s) {
    std::int32_t v = 0;
    if (!mAcquired || !takeInt(d, s, &v)) return kKSANotReady;
    // Rounding down to milliseconds means the value may read back smaller: 500 frames at 44100 Hz
    // become 11 ms, which reads back as 485. Prime turns the new latency into bytes.
    mInLatency = std::clamp(TruncToInt(v / (mRate * 0.001)), 0, 100000);
    return kKSAOk;
}
std::int32_t DirectSoundDevice::inputDeviceCount() const {
    return static_cast<std::int32_t>(gCaptures.size());
}
std::string DirectSoundDevice::inputDeviceName(std::int32_t index) const {
    // The index is not checked, so it must lie between 0 and inputDeviceCount() - 1.
    return "DS " + gCaptures[static_cast<std::size_t>(index)].description;
}
std::string DirectSoundDevice::activeInputName() const {
    return mCaptureIndex < 0 ? std::string("no device") : inputDeviceName(mCaptureIndex);
}
std::int32_t DirectSoundDevice::writeInDevice(const void* d, std::int32_t s) {
    return reacquire([&] {
        // No capture device is the starting point, so null data, a size other than 68 or an index
        // outside the list all switch capture off. The change goes through reacquire because the
        // capture object is opened in acquire.
        mCaptureIndex = -1;
        if (!d || s != 68) return;
        KSAInDeviceEntry e;
        std::memcpy(&e, d, sizeof e);
        if (e.index >= 0 && e.index < static_cast<std::int32_t>(gCaptures.size())) mCaptureIndex = e.index;
    });
}

} // namespace QX::KSA
