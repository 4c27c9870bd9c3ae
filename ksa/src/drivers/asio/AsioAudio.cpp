/*
 * Runs an ASIO driver as an audio device of the engine, in two layers. UAsioDevice loads the
 * driver, creates its double buffers and answers its callbacks according to mPhase, which the
 * controlling thread and the driver's thread share. AsioAudio adds acquire, prime and the named
 * properties. For each block the path is runPhase, callProcess, then process, which converts the
 * input to floats, calls the engine's callback and converts its output back. The device must be
 * acquired before it is primed, and changes that affect the driver's buffers go through
 * restarting, which stops and restarts streaming around them.
 */
#include "AsioAudio.h"
#include "AsioCalls.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

namespace QX::KSA {

namespace {

// The callbacks carry no context: they reach the one device whose driver is loaded.
std::atomic<UAsioDevice*> gLoaded{nullptr};
// The last positive output latency (frames) any ASIO device reported.
std::atomic<std::int32_t> gLastOutputLatency{0};

// The acquire load pairs with the release store in load, so a callback that sees the device also
// sees its lists at their full size. Without time information process gets a time stamp of 0.
void bufferSwitch(std::int32_t index, std::int32_t) {
    if (UAsioDevice* device = gLoaded.load(std::memory_order_acquire)) device->runPhase(nullptr, index);
}

AsioTime* bufferSwitchTimeInfo(AsioTime* time, std::int32_t index, std::int32_t) {
    if (UAsioDevice* device = gLoaded.load(std::memory_order_acquire)) device->runPhase(time, index);
    return time;
}

// A rate change needs no action here: readLatency and readStream ask the driver for its rate when
// they are called.
void sampleRateDidChange(double) {}

// Declared ahead because the constructor stores its address in mCallbacks.
std::int32_t asioMessage(std::int32_t selector, std::int32_t value, void*, double*);

} // namespace

// ---- the driver-facing half ----

UAsioDevice::UAsioDevice(AsioDriverList& list, std::string name, std::int32_t startValue)
    : mList(list), mCallbacks{bufferSwitch, sampleRateDidChange, asioMessage, bufferSwitchTimeInfo},
      mName(std::move(name)), mStartValue(startValue) {}

// The base does nothing with a block. callProcess reaches the version in AsioAudio.
void UAsioDevice::process(void* const*, std::int32_t, const std::int32_t*, void* const*, std::int32_t,
                          const std::int32_t*, std::uint32_t, std::uint32_t) {}

// Returns kAsioOk or the reason for the failure, and leaves no driver loaded when it fails. If
// ASIOInit itself fails only the driver is removed; from mInitialised on, unload also has to call
// ASIOExit.
std::int32_t UAsioDevice::load() {
    if (!asioLoadDriver(mList, mName)) return ASE_NotPresent;
    AsioDriverInfo info;
    info.systemReference = reinterpret_cast<void*>(static_cast<std::intptr_t>(mStartValue));
    const std::int32_t initCode = ASIOInit(&info);
    if (initCode != kAsioOk) {
        asioRemoveCurrentDriver();
        return initCode;
    }
    mInitialised = true;
    std::int32_t inputs = 0, outputs = 0;
    const std::int32_t code = ASIOGetChannels(&inputs, &outputs);
    // The counts size every list below, so negative or absurd ones are refused before anything is
    // allocated.
    if (code != kAsioOk || inputs < 0 || outputs < 0 || inputs > 4096 || outputs > 4096) {
        unload();
        // When the driver reported success but gave unusable counts, its code would read as a
        // successful load, so ASE_NotPresent takes its place.
        return code != kAsioOk ? code : ASE_NotPresent;
    }
    mInputChannels = inputs;
    mOutputChannels = outputs;
    mResetRequest.store(false);
    const auto total = static_cast<std::size_t>(inputs + outputs);
    // One entry for every channel of both directions, the most startStreaming can ask for, so it
    // fills entries by index without growing the list.
    mBufferInfos.assign(total, AsioBufferInfo{});
    for (int half = 0; half < 2; ++half) {
        mInputPointers[half].assign(static_cast<std::size_t>(inputs), nullptr);
        mOutputPointers[half].assign(static_cast<std::size_t>(outputs), nullptr);
    }
    mInputNumbers.assign(static_cast<std::size_t>(inputs), 0);
    mOutputNumbers.assign(static_cast<std::size_t>(outputs), 0);
    mInputFlags.assign(static_cast<std::size_t>(inputs), 0);
    mOutputFlags.assign(static_cast<std::size_t>(outputs), 0);
    // The first two channels of each direction start active but not enabled. They get driver
    // buffers, yet firstPhase hands none of them to process until kEnabled is set. Each load
    // begins from this state again; a driver with one input gets only channel 0.
    for (std::int32_t i = 0; i < 2; ++i) {
        if (i < inputs) mInputFlags[static_cast<std::size_t>(i)] = kActive;
        if (i < outputs) mOutputFlags[static_cast<std::size_t>(i)] = kActive;
    }
    // Published last, once every list a callback could touch has its size.
    gLoaded.store(this, std::memory_order_release);
    mLoaded = true;
    return kAsioOk;
}

void UAsioDevice::unload() {
    if (mInitialised) ASIOExit();
    // Cleared only when it points to this device, so unloading one device cannot cut off another
    // that took its place.
    if (gLoaded.load() == this) gLoaded.store(nullptr, std::memory_order_release);
    asioRemoveCurrentDriver();
    mInitialised = false;
    mLoaded = false;
    mBufferInfos.clear();
    mBufferCount = 0;
}

// Collects the channels that need buffers, inputs before outputs and each in channel order, has
// the driver create them and starts it. Needs a successful load, which sized mBufferInfos.
std::int32_t UAsioDevice::startStreaming() {
    mBufferCount = 0;
    auto add = [this](std::int32_t isInput, std::int32_t channel) {
        mBufferInfos[static_cast<std::size_t>(mBufferCount++)] =
            AsioBufferInfo{isInput, channel, {nullptr, nullptr}};
    };
    for (std::int32_t i = 0; i < mInputChannels; ++i)
        if (mInputFlags[static_cast<std::size_t>(i)] & kActive) add(1, i);
    // Counted in a pass of its own because the stereo rule must be known at channel 0. With two
    // outputs and only channel 1 active the count is 1, and both channels are added.
    std::int32_t activeOutputs = 0;
    for (std::int32_t i = 0; i < mOutputChannels; ++i)
        if (mOutputFlags[static_cast<std::size_t>(i)] & kActive) ++activeOutputs;
    for (std::int32_t i = 0; i < mOutputChannels; ++i)
        // A stereo driver with one active output gets buffers for both.
        if ((mOutputFlags[static_cast<std::size_t>(i)] & kActive) ||
            (mOutputChannels == 2 && activeOutputs == 1))
            add(0, i);
    std::int32_t minimum = 0, maximum = 0, granularity = 0;
    std::int32_t code = ASIOGetBufferSize(&minimum, &maximum, &mPreferredSize, &granularity);
    if (code != kAsioOk) {
        mRunning = false;
        return code;
    }
    code = ASIOCreateBuffers(mBufferInfos.data(), mBufferCount, mPreferredSize, &mCallbacks);
    if (code != kAsioOk) {
        ASIODisposeBuffers();
        mBufferCount = 0;
        return code;
    }
    // The zeroed record asks for channel 0, and its sample type stands for the whole direction:
    // 512 frames of 4-byte samples make 2048 bytes per half. If the query fails the size is 0 and
    // nothing is cleared.
    AsioChannelInfo info{};
    info.isInput = 1;
    mInputBytes = ASIOGetChannelInfo(&info) == kAsioOk ? mPreferredSize * asioSampleBytes(info.type) : 0;
    info = AsioChannelInfo{};
    mOutputBytes = ASIOGetChannelInfo(&info) == kAsioOk ? mPreferredSize * asioSampleBytes(info.type) : 0;
    // Both halves start silent, so the driver does not play whatever the fresh memory holds.
    for (std::int32_t b = 0; b < mBufferCount; ++b) {
        const AsioBufferInfo& buffer = mBufferInfos[static_cast<std::size_t>(b)];
        const std::int32_t bytes = buffer.isInput ? mInputBytes : mOutputBytes;
        for (void* half : buffer.buffers)
            if (half) std::memset(half, 0, static_cast<std::size_t>(bytes));
    }
    mHandedInputs = mHandedOutputs = 0;
    // Set before ASIOStart, because the driver may call back before that call returns and phase
    // None would ignore the block.
    mPhase.store(Phase::First, std::memory_order_release);
    if (mInputMonitor.load()) {
        AsioInputMonitor monitor{-1, 0, 0, 0, 0};
        ASIOFuture(kAsioSetInputMonitor, &monitor);
    }
    code = ASIOStart();
    mStarted.store(true);
    mRunning = true;
    return code;
}

// Stops in step with the driver's thread: it asks for phase Stop, then waits for a callback to
// silence its half and clear mStarted, so that the output ends in silence and not in the middle of
// a block.
void UAsioDevice::stopStreaming() {
    mPhase.store(Phase::Stop, std::memory_order_release);
    // A driver that no longer calls back does not hold the stop up for more than a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (mStarted.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASIOStop();
    // From here on a late callback returns at once, before it can reach buffers that are disposed
    // of below.
    mPhase.store(Phase::None, std::memory_order_release);
    mHandedInputs = mHandedOutputs = 0;
    mInputBytes = mOutputBytes = 0;
    ASIODisposeBuffers();
    mBufferCount = 0;
    mRunning = false;
}

// Entered from both buffer callbacks on the driver's side. First builds the channel lists and
// handles one block, Run handles the following ones, and Stop sends silence for as long as
// callbacks arrive, until stopStreaming sets None.
void UAsioDevice::runPhase(const AsioTime* time, std::int32_t index) {
    // Whatever the driver passes, the result is 0 or 1, the only valid indexes into the two
    // pointer lists.
    const std::int32_t half = index & 1;
    switch (mPhase.load(std::memory_order_acquire)) {
    case Phase::None:
        return;
    case Phase::First:
        firstPhase(time, half);
        mPhase.store(Phase::Run, std::memory_order_release);
        ASIOOutputReady();
        return;
    case Phase::Run:
        // Cleared before process, so an output that is not written stays silent and does not
        // repeat the block this half held before.
        clearOutputs(half);
        callProcess(time, half);
        ASIOOutputReady();
        return;
    case Phase::Stop:
        clearOutputs(half);
        ASIOOutputReady();
        mStarted.store(false, std::memory_order_release);
        return;
    }
}

// Packs the enabled channels into gapless lists for process, with pointers for both halves and the
// real channel numbers beside them. If inputs 0 to 3 have buffers and only 2 is enabled, one input
// is handed over and mInputNumbers[0] is 2.
void UAsioDevice::firstPhase(const AsioTime* time, std::int32_t index) {
    std::int32_t inputs = 0, outputs = 0;
    for (std::int32_t b = 0; b < mBufferCount; ++b) {
        const AsioBufferInfo& buffer = mBufferInfos[static_cast<std::size_t>(b)];
        const bool input = buffer.isInput != 0;
        const auto channel = static_cast<std::size_t>(buffer.channel);
        const std::int32_t bytes = input ? mInputBytes : mOutputBytes;
        // All buffers are cleared here, not just the enabled ones. clearOutputs covers only
        // channels in the lists, so an output that was just disabled would otherwise go on
        // repeating its last block.
        for (void* half : buffer.buffers)
            if (half) std::memset(half, 0, static_cast<std::size_t>(bytes));
        // A channel that is active but not enabled keeps its silent buffer and gets no place in
        // the lists.
        if (!((input ? mInputFlags : mOutputFlags)[channel] & kEnabled)) continue;
        std::int32_t& n = input ? inputs : outputs;
        for (int h = 0; h < 2; ++h)
            (input ? mInputPointers : mOutputPointers)[h][static_cast<std::size_t>(n)] = buffer.buffers[h];
        (input ? mInputNumbers : mOutputNumbers)[static_cast<std::size_t>(n)] = buffer.channel;
        ++n;
    }
    mHandedInputs = inputs;
    mHandedOutputs = outputs;
    callProcess(time, index);
}

void UAsioDevice::clearOutputs(std::int32_t index) {
    for (std::int32_t i = 0; i < mHandedOutputs; ++i)
        if (void* out = mOutputPointers[index][static_cast<std::size_t>(i)])
            std::memset(out, 0, static_cast<std::size_t>(mOutputBytes));
}

void UAsioDevice::callProcess(const AsioTime* time, std::int32_t index) {
    // A missing time record, or one without any flag set, gives a time stamp of 0.
    const bool timed = time && time->flags != 0;
    process(mInputPointers[index].data(), mHandedInputs, mInputNumbers.data(), mOutputPointers[index].data(),
            mHandedOutputs, mOutputNumbers.data(), timed ? time->systemTime.low : 0,
            timed ? time->systemTime.high : 0);
}

namespace {

// Selector 1 asks whether the selector given in value is answered, so its list must match the
// cases below it: one added there has to be added here too. The answers are the same with no
// device loaded; only the notice to the device is left out.
std::int32_t asioMessage(std::int32_t selector, std::int32_t value, void*, double*) {
    UAsioDevice* device = gLoaded.load(std::memory_order_acquire);
    switch (selector) {
    case 1:
        switch (value) {
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 10:
            return 1;
        default:
            return 0;
        }
    case 2:
        return 2;
    case 3:
        if (device) device->requestReset();
        return 1;
    case 5:
    case 6:
    case 7:
    case 8:
        return 1;
    case 10:
        if (device) device->announceInputMonitor();
        return 1;
    default:
        return 0;
    }
}

} // namespace

// ---- the device ----

AsioAudio::AsioAudio(AsioDriverList& list, std::string name, std::int32_t startValue)
    : KSAAudioDevice(kKSADriverAsio, NameCut::TerminateCut), UAsioDevice(list, std::move(name), startValue) {
    // Each name is bound to handlers for its size and settable flag, for reading and for writing.
    // Reading "EnableAudioPort" or "ActiveAudioPort" succeeds with no bytes, while reading
    // "ControlPanel" is what opens the panel.
    addInfo("PortDescription", &AsioAudio::portInfo);
    addGet("PortDescription", &AsioAudio::readPorts);
    addSet("PortDescription", &AsioAudio::writePorts);
    addInfo("EnableAudioPort", &AsioAudio::emptyInfo);
    addGet("EnableAudioPort", &AsioAudio::emptyRead);
    addSet("EnableAudioPort", &AsioAudio::writeEnabled);
    addInfo("ActiveAudioPort", &AsioAudio::emptyInfo);
    addGet("ActiveAudioPort", &AsioAudio::emptyRead);
    addSet("ActiveAudioPort", &AsioAudio::writeActive);
    addSet("SampleRate", &AsioAudio::writeRate);
    addInfo("BufferSize", &AsioAudio::intInfo);
    addGet("BufferSize", &AsioAudio::readBufferSize);
    addInfo("Latency", &AsioAudio::intInfo);
    addGet("Latency", &AsioAudio::readLatency);
    addInfo("ClockList", &AsioAudio::clockListInfo);
    addGet("ClockList", &AsioAudio::readClockList);
    addInfo("Clock", &AsioAudio::clockInfo);
    addGet("Clock", &AsioAudio::readClock);
    addSet("Clock", &AsioAudio::writeClock);
    addInfo("ControlPanel", &AsioAudio::panelInfo);
    addGet("ControlPanel", &AsioAudio::readControlPanel);
    addInfo("StreamDescription", &AsioAudio::streamInfo);
    addGet("StreamDescription", &AsioAudio::readStream);
}

// Without the release, gLoaded and the driver would still point to a destroyed device.
AsioAudio::~AsioAudio() {
    if (mLoaded) release();
}

// Acquiring twice is harmless and succeeds; releasing a device that is not loaded gives
// kKSANotReady. A driver that fails to load passes its own code on.
std::int32_t AsioAudio::acquire(bool on) {
    if (!on) return mLoaded ? release() : kKSANotReady;
    if (mLoaded) return kKSAOk;
    const std::int32_t code = load();
    if (code != kAsioOk) return code;
    // The result is not checked: a driver that refuses the rate is still acquired.
    applyRate(mRate);
    std::int32_t minimum = 0, maximum = 0, granularity = 0;
    ASIOGetBufferSize(&minimum, &maximum, &mPreferredSize, &granularity);
    // A size outside 0 to 65536 becomes 0, which leaves the float buffers empty instead of
    // allocating by a nonsensical number.
    if (mPreferredSize < 0 || mPreferredSize > 65536) mPreferredSize = 0;
    const auto frames = static_cast<std::size_t>(mPreferredSize);
    mInputFloats.assign(static_cast<std::size_t>(mInputChannels), std::vector<float>(frames));
    mOutputFloats.assign(static_cast<std::size_t>(mOutputChannels), std::vector<float>(frames));
    // The pointer lists are filled only after all float buffers exist, and the block takes their
    // addresses further down. None of these vectors may be resized before release, which empties
    // them and resets the block together.
    mInputFloatPointers.clear();
    mOutputFloatPointers.clear();
    for (auto& b : mInputFloats)
        mInputFloatPointers.push_back(b.data());
    for (auto& b : mOutputFloats)
        mOutputFloatPointers.push_back(b.data());
    mInputNames.assign(static_cast<std::size_t>(mInputChannels), std::string());
    mOutputNames.assign(static_cast<std::size_t>(mOutputChannels), std::string());
    // Index 1 is the input side and 0 the output side. Channel 0 decides the sample type for its
    // direction; -1 stays if its query fails.
    std::int32_t types[2] = {-1, -1};
    for (int input = 0; input < 2; ++input) {
        auto& names = input ? mInputNames : mOutputNames;
        for (std::size_t c = 0; c < names.size(); ++c) {
            AsioChannelInfo info{};
            info.channel = static_cast<std::int32_t>(c);
            info.isInput = input;
            if (ASIOGetChannelInfo(&info) != kAsioOk) continue;
            // A driver may fill the whole name field, so the last byte is forced to end the string
            // before it is copied.
            info.name[sizeof info.name - 1] = 0;
            names[c] = info.name;
            if (c == 0) types[input] = info.type;
        }
    }
    block.inputFrames = block.outputFrames = block.frames = mPreferredSize;
    block.sampleRate = mRate;
    block.inputChannelCount = mInputChannels;
    block.outputChannelCount = mOutputChannels;
    block.inputBuffers = mInputFloatPointers.data();
    block.outputBuffers = mOutputFloatPointers.data();
    block.inputChannels = mInputNumbers.data();
    block.outputChannels = mOutputNumbers.data();
    // Float words are copied as floats; integer words are scaled by their size.
    if (const int bytes = asioSampleBytes(types[1]))
        mInputConverter = std::make_unique<QX::DSP::WordConverter>(1, false, asioSampleIsFloat32(types[1]),
                                                                   bytes * 8, 1, false, true, 32);
    // The reverse of the input converter: engine floats become the driver's words, for instance 24
    // bits for a 3-byte sample. A type with a size of 0 gets no converter, and process then skips
    // that direction.
    if (const int bytes = asioSampleBytes(types[0]))
        mOutputConverter = std::make_unique<QX::DSP::WordConverter>(1, false, true, 32, 1, false,
                                                                    asioSampleIsFloat32(types[0]), bytes * 8);
    return kKSAOk;
}

// Streaming stops first, because the driver's thread uses the converters and float buffers that
// are freed below.
std::int32_t AsioAudio::release() {
    if (mRunning) stopStreaming();
    unload();
    mInputConverter.reset();
    mOutputConverter.reset();
    mInputFloats.clear();
    mOutputFloats.clear();
    mInputFloatPointers.clear();
    mOutputFloatPointers.clear();
    block = KSAAudioBlock{};
    return kKSAOk;
}

// Priming a running device, or stopping one that stands still, succeeds without touching the
// driver.
std::int32_t AsioAudio::prime(bool on) {
    if (!mLoaded) return kKSANotReady;
    if (on) return mRunning ? kKSAOk : startStreaming();
    if (mRunning) stopStreaming();
    return kKSAOk;
}

// Runs inside the driver's callback. The index i is a place in the packed lists, not a channel
// number: if only input 2 is enabled, its samples are in inputs[0] and go to inputBuffers[0], and
// the block's channel list names it.
void AsioAudio::process(void* const* inputs, std::int32_t inputCount, const std::int32_t* inputChannels,
                        void* const* outputs, std::int32_t outputCount, const std::int32_t* outputChannels,
                        std::uint32_t, std::uint32_t) {
    if (timing) {
        // Milliseconds become microseconds. The value is widened first, since a 32-bit product
        // would wrap after 4294967 ms, about 71 minutes.
        timing->bufferTime = std::uint64_t{mList.milliseconds()} * 1000;
        block.timing = timing;
    } else {
        block.timing = nullptr;
    }
    block.inputChannelCount = inputCount;
    block.outputChannelCount = outputCount;
    if (inputCount > 0) std::memcpy(block.inputChannels, inputChannels, sizeof(std::int32_t) * inputCount);
    if (outputCount > 0)
        std::memcpy(block.outputChannels, outputChannels, sizeof(std::int32_t) * outputCount);
    if (mInputConverter)
        for (std::int32_t i = 0; i < inputCount; ++i) {
            void* dst = block.inputBuffers[i];
            mInputConverter->convert(&inputs[i], 0, &dst, 0, block.inputFrames);
        }
    if (audioCallback) audioCallback(&block, 0, user, user2);
    if (mOutputConverter)
        for (std::int32_t i = 0; i < outputCount; ++i) {
            const void* src = block.outputBuffers[i];
            mOutputConverter->convert(&src, 0, &outputs[i], 0, block.outputFrames);
        }
}

// For changes that cannot be made under a running stream. It restores the state it found, so a
// device that stood still is not started, and it returns the code of the change itself.
template <class F> std::int32_t AsioAudio::restarting(F change) {
    const bool wasRunning = mRunning;
    if (wasRunning) stopStreaming();
    const std::int32_t code = change();
    if (wasRunning) startStreaming();
    return code;
}

std::int32_t AsioAudio::applyRate(std::int32_t rate) {
    // Stored before the driver is asked, so a refused rate is still the one the next acquire
    // tries.
    mRate = rate;
    const std::int32_t code = ASIOCanSampleRate(rate);
    if (code != kAsioOk) return code;
    return restarting([&] { return ASIOSetSampleRate(rate); });
}

std::int32_t AsioAudio::setProperty(const char* name, const void* data, std::int32_t size) {
    // Before the driver is loaded only the name can be written. getProperty also lets the
    // description through.
    if (!mLoaded && std::strcmp(name, "DeviceName") != 0) return kKSANotReady;
    return KSAAudioDevice::setProperty(name, data, size);
}

std::int32_t AsioAudio::getProperty(const char* name, void* data, std::int32_t* size) {
    if (!mLoaded && std::strcmp(name, "DeviceName") != 0 && std::strcmp(name, "DeviceDescription") != 0)
        return notReady(size);
    return KSAAudioDevice::getProperty(name, data, size);
}

std::int32_t AsioAudio::portInfo(std::int32_t* size, std::int32_t* settable) {
    if (!mLoaded) return notReady(size, settable);
    *size = 4 + kKSAAudioPortListStride * (mInputChannels + mOutputChannels);
    *settable = 1;
    return kKSAOk;
}

// Takes a snapshot of both directions. Flags and names are matched by channel number, which works
// because load and acquire size them by the same channel counts.
KSAPortSet AsioAudio::ports() const {
    KSAPortSet ports;
    for (int direction = 0; direction < 2; ++direction) {
        const auto& flagWords = direction == 0 ? mInputFlags : mOutputFlags;
        const auto& names = direction == 0 ? mInputNames : mOutputNames;
        for (std::size_t c = 0; c < flagWords.size(); ++c)
            ports.side(direction).push_back(
                {(flagWords[c] & kActive) != 0, (flagWords[c] & kEnabled) != 0, names[c]});
    }
    return ports;
}

std::int32_t AsioAudio::readPorts(void* data, std::int32_t* size) {
    return ports().readList(data, size, kKSAAudioPortListStride);
}

// Does not check the index, so callers pass their records through checkedRecords first.
std::uint32_t& AsioAudio::flags(const KSAPortDescription& record) {
    return (record.direction == 0 ? mInputFlags : mOutputFlags)[static_cast<std::size_t>(record.index)];
}

// Checks every record before the caller applies the first, so a bad one leaves all flags as they
// were. With two outputs, index 2 is refused. A negative count from portRecordCount is handed on
// as it is.
std::int32_t AsioAudio::checkedRecords(const void* data, std::int32_t size) const {
    const std::int32_t n = portRecordCount(data, size);
    for (std::int32_t i = 0; i < n; ++i) {
        const KSAPortDescription r = portRecord(data, i);
        const std::int32_t channels = r.direction == 0 ? mInputChannels : mOutputChannels;
        if (r.direction > 1 || r.index < 0 || r.index >= channels) return -1;
    }
    return n;
}

std::int32_t AsioAudio::writePorts(const void* data, std::int32_t size) {
    const std::int32_t n = checkedRecords(data, size);
    if (n < 0) return kKSANotReady;
    // The active flag decides which buffers startStreaming creates, so both flags are replaced
    // while the stream stands still.
    return restarting([&] {
        for (std::int32_t i = 0; i < n; ++i) {
            const KSAPortDescription r = portRecord(data, i);
            flags(r) = (r.active ? kActive : 0) | (r.enabled ? kEnabled : 0);
        }
        return kKSAOk;
    });
}

// Nothing can be read, but the property is marked as settable.
std::int32_t AsioAudio::emptyInfo(std::int32_t* size, std::int32_t* settable) {
    *size = 0;
    *settable = 1;
    return kKSAOk;
}

std::int32_t AsioAudio::emptyRead(void*, std::int32_t* size) {
    *size = 0;
    return kKSAOk;
}

std::int32_t AsioAudio::writeEnabled(const void* data, std::int32_t size) {
    const std::int32_t n = checkedRecords(data, size);
    if (n < 0) return kKSANotReady;
    for (std::int32_t i = 0; i < n; ++i) {
        const KSAPortDescription r = portRecord(data, i);
        // Only the enabled bit changes. No restart is needed, as this merely selects among buffers
        // that exist; a channel enabled without being active has no buffer and is not handed over.
        flags(r) = (flags(r) & ~kEnabled) | (r.enabled ? kEnabled : 0);
    }
    // The driver's thread rebuilds its lists at the next block.
    if (mRunning) mPhase.store(Phase::First, std::memory_order_release);
    return kKSAOk;
}

std::int32_t AsioAudio::writeActive(const void* data, std::int32_t size) {
    const std::int32_t n = checkedRecords(data, size);
    if (n < 0) return kKSANotReady;
    // Unlike enabling, this changes which channels have driver buffers, so they must be created
    // anew.
    return restarting([&] {
        for (std::int32_t i = 0; i < n; ++i) {
            const KSAPortDescription r = portRecord(data, i);
            flags(r) = (flags(r) & ~kActive) | (r.active ? kActive : 0);
        }
        return kKSAOk;
    });
}

std::int32_t AsioAudio::driverRate() const {
    double rate = 0;
    ASIOGetSampleRate(&rate);
    // Keeps the conversion in range, and anything implausible becomes 0, which callers take as an
    // unknown rate. Fractions are cut off: 44099.9 gives 44099.
    return rate > 0 && rate < 1e7 ? static_cast<std::int32_t>(rate) : 0;
}

std::int32_t AsioAudio::writeRate(const void* data, std::int32_t size) {
    std::int32_t rate = 0;
    if (!takeInt(data, size, &rate)) return kKSANotReady;
    return applyRate(rate);
}

std::int32_t AsioAudio::intInfo(std::int32_t* size, std::int32_t* settable) {
    if (!mLoaded) return notReady(size, settable);
    *size = 4;
    *settable = 0;
    return kKSAOk;
}

std::int32_t AsioAudio::readBufferSize(void* data, std::int32_t* size) {
    return readInt(mPreferredSize, data, size);
}

// Reports the output latency in whole milliseconds: 512 frames at 48000 Hz are 10.67 ms and give
// 10. The input latency is fetched only because the driver returns both together, and an unknown
// rate gives 0.
std::int32_t AsioAudio::readLatency(void* data, std::int32_t* size) {
    std::int32_t input = 0, output = 0;
    ASIOGetLatencies(&input, &output);
    if (output < 1)
        output = gLastOutputLatency.load();
    else
        gLastOutputLatency.store(output);
    const std::int32_t rate = driverRate();
    const auto ms = rate > 0 ? static_cast<std::int32_t>(1000.0 / rate * output) : 0;
    return readInt(ms, data, size);
}

namespace {
// The rates a driver is offered, in the order the list reports them.
constexpr std::int32_t kOfferedRates[] = {11025, 22050, 44100, 48000, 88200, 96000};
constexpr std::int32_t kOfferedRateCount = static_cast<std::int32_t>(std::size(kOfferedRates));
// acceptedRates writes without a bound of its own, so the offered rates must fit the arrays of
// kMaxRates.
static_assert(kOfferedRateCount <= KSAAudioDevice::kMaxRates);
constexpr std::int32_t kMaxClockSources = 32;
// "Clock" reads the position and the name of the current source: at most 36 bytes.
constexpr std::int32_t kClockReadBytes = 4 + static_cast<std::int32_t>(sizeof(AsioClockSource::name));
} // namespace

// The array must have room for all offered rates. A driver that takes only 44100 and 96000 yields
// those two, in that order, and the result 2.
std::int32_t AsioAudio::acceptedRates(std::int32_t* rates) const {
    std::int32_t n = 0;
    for (const std::int32_t rate : kOfferedRates)
        if (ASIOCanSampleRate(rate) == kAsioOk) rates[n++] = rate;
    return n;
}

bool AsioAudio::clockSources(std::vector<AsioClockSource>& sources) const {
    sources.assign(kMaxClockSources, AsioClockSource{});
    // Goes in as the room available and comes back as the number of sources. A driver that reports
    // 40 is cut to the 32 entries that exist.
    std::int32_t count = kMaxClockSources;
    if (ASIOGetClockSources(sources.data(), &count) != kAsioOk || count < 0) return false;
    sources.resize(static_cast<std::size_t>(std::min(count, kMaxClockSources)));
    for (AsioClockSource& source : sources)
        source.name[sizeof source.name - 1] = 0;
    return true;
}

std::int32_t AsioAudio::clockListInfo(std::int32_t* size, std::int32_t* settable) {
    std::vector<AsioClockSource> sources;
    if (!mLoaded || !clockSources(sources)) return notReady(size, settable);
    const auto n = static_cast<std::int32_t>(sources.size());
    *size = 4 + static_cast<std::int32_t>(sizeof(KSAClockEntry)) * n;
    *settable = n >= 2 ? 1 : 0;
    return kKSAOk;
}

std::int32_t AsioAudio::readClockList(void* data, std::int32_t* size) {
    std::vector<AsioClockSource> sources;
    if (!clockSources(sources)) {
        *size = 0;
        return kKSAUnknownProperty;
    }
    const auto n = static_cast<std::int32_t>(sources.size());
    const std::int32_t bytes = 4 + static_cast<std::int32_t>(sizeof(KSAClockEntry)) * n;
    // A buffer that is too short gets nothing at all, not a shortened list.
    if (!data || *size < bytes) return notReady(size);
    char* out = static_cast<char*>(data);
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    std::memcpy(out, &n, 4);
    for (std::int32_t i = 0; i < n; ++i) {
        KSAClockEntry entry{};
        // The index is the position in the list the driver returned.
        entry.index = i;
        copyName(entry.name, sizeof entry.name, sources[static_cast<std::size_t>(i)].name);
        std::memcpy(out + 4 + sizeof entry * static_cast<std::size_t>(i), &entry, sizeof entry);
    }
    *size = bytes;
    return kKSAOk;
}

std::int32_t AsioAudio::clockInfo(std::int32_t* size, std::int32_t* settable) {
    *size = 0;
    *settable = 0;
    return mLoaded ? kKSAOk : kKSANotReady;
}

std::int32_t AsioAudio::readClock(void* data, std::int32_t* size) {
    if (!data || *size < kClockReadBytes) return notReady(size);
    std::vector<AsioClockSource> sources;
    *size = 0;
    if (!clockSources(sources)) return kKSAOk; // nothing to report
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i].isCurrent) continue;
        char* out = static_cast<char*>(data);
        std::memset(out, 0, kClockReadBytes);
        const auto position = static_cast<std::int32_t>(i);
        std::memcpy(out, &position, 4);
        copyName(out + 4, sizeof sources[i].name, sources[i].name);
        *size = kClockReadBytes;
        break;
    }
    return kKSAOk;
}

std::int32_t AsioAudio::writeClock(const void* data, std::int32_t size) {
    std::int32_t index = 0;
    if (!takeInt(data, size, &index)) return kKSANotReady;
    ASIOSetClockSource(index);
    return kKSAOk;
}

std::int32_t AsioAudio::panelInfo(std::int32_t* size, std::int32_t* settable) {
    if (!mLoaded) return notReady(size, settable);
    *size = 4;
    *settable = 1;
    return kKSAOk;
}

// Opens the driver's panel with streaming stopped, then reloads the driver so that it picks up
// what was set there, and tells the listener when the rate changed.
std::int32_t AsioAudio::readControlPanel(void* data, std::int32_t* size) {
    if (!data || *size != 4) return notReady(size);
    // Remembered here because stopStreaming and the reload both leave mRunning false.
    const bool wasRunning = mRunning;
    if (wasRunning) stopStreaming();
    // Read before the panel opens, as the comparison after the reload needs the old rate.
    const std::int32_t before = driverRate();
    ASIOControlPanel();
    // The rate chosen in the panel is the one the reloaded driver is set to.
    if (const std::int32_t chosen = driverRate()) mRate = chosen;
    // Read and handed out before the reload, because load sets mResetRequest back to false.
    const std::int32_t reset = mResetRequest.load() ? 1 : 0;
    std::memcpy(data, &reset, 4);
    release();
    std::int32_t code = acquire(true);
    // The reload has served any request made up to here, so it must not show up at the next
    // reading.
    mResetRequest.store(false);
    if (code != kKSAOk) return code; // the driver did not load again: the device stays released
    if (driverRate() != before) notify("SampleRate");
    if (wasRunning) startStreaming();
    return kKSAOk;
}

std::int32_t AsioAudio::streamInfo(std::int32_t* size, std::int32_t* settable) {
    if (!mLoaded) return notReady(size, settable);
    *size = ports().streamSize();
    *settable = 1;
    return kKSAOk;
}

std::int32_t AsioAudio::readStream(void* data, std::int32_t* size) {
    // The stream size and the channel count come from the same snapshot, so they agree with each
    // other.
    const KSAPortSet set = ports();
    const std::int32_t n = set.streamingCount(0) + set.streamingCount(1);
    return set.readStream(data, size, set.streamSize(), n, mPreferredSize, driverRate());
}

} // namespace QX::KSA
