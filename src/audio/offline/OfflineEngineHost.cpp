/*
 * Drives the audio engine without a device: each block takes its input from signals in memory, and
 * its output is appended to one growing vector per channel. A single position, counted in frames
 * over all renders, ties everything together: it selects the input samples, decides when queued
 * MIDI events are due and gives the length of the WAV file. It advances only after the engine has
 * processed a block, so that events asked for during the block are placed relative to its start.
 * Signals and events are therefore set before the render that should use them.
 */
#include "OfflineEngineHost.h"

#include "AudioFileInterface.h"
#include "TAudioBuf.h"
#include "TAudioIO.h"
#include "TFileName.h"

#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

OfflineEngineHost::OfflineEngineHost(TAudioIO& audio, int inputChannels, int outputChannels)
    : mAudio(audio), mInputChannels(inputChannels), mOutputChannels(outputChannels) {
    // Checked before the host is attached, so a refused construction leaves the engine's host
    // unchanged.
    if (inputChannels < 0 || inputChannels > kChannels || outputChannels < 0 || outputChannels > kChannels)
        throw std::invalid_argument("OfflineEngineHost: 0 to 16 channels per direction");
    mInput.resize(static_cast<std::size_t>(inputChannels));
    mOutput.resize(static_cast<std::size_t>(outputChannels));
    mInBlock.assign(static_cast<std::size_t>(inputChannels), std::vector<float>(kMaxBlock));
    mOutBlock.assign(static_cast<std::size_t>(outputChannels), std::vector<float>(kMaxBlock));
    // The device pointers stay valid because the block buffers are made at their largest size here
    // and RenderBlock never resizes them.
    for (int k = 0; k < inputChannels; ++k)
        mDeviceIn[k] = mInBlock[static_cast<std::size_t>(k)].data();
    for (int k = 0; k < outputChannels; ++k)
        mDeviceOut[k] = mOutBlock[static_cast<std::size_t>(k)].data();
    mAudio.SetEngineHost(this);
}

OfflineEngineHost::~OfflineEngineHost() {
    // Another host may have been attached since; only this one's own registration is removed.
    if (mAudio.GetEngineHost() == this) mAudio.SetEngineHost(nullptr);
}

// The frame is absolute, not relative to the next block. The search covers only events not yet
// delivered, so one queued for a frame already rendered goes ahead of the later ones and is handed
// out at the next request.
void OfflineEngineHost::QueueMidi(std::int64_t frame, std::uint8_t status, std::uint8_t data1,
                                  std::uint8_t data2, std::int32_t port) {
    QueuedEvent queued{frame, EngineMidiEvent{status, data1, data2, port}};
    // After every event of the same frame, so that their order is kept.
    const auto at = std::upper_bound(mEvents.begin() + static_cast<std::ptrdiff_t>(mNextEvent), mEvents.end(),
                                     frame, [](std::int64_t f, const QueuedEvent& e) { return f < e.frame; });
    mEvents.insert(at, queued);
}

// Replaces the whole signal of the channel. Sample 0 belongs to frame 0 of the host, not to the
// start of the next render.
void OfflineEngineHost::SetInput(int channel, std::vector<float> samples) {
    if (channel < 0 || channel >= mInputChannels)
        throw std::out_of_range("OfflineEngineHost: no such input channel");
    mInput[static_cast<std::size_t>(channel)] = std::move(samples);
}

void OfflineEngineHost::Render(std::int64_t frames, int blockSize) {
    const int sizes[1] = {blockSize};
    Render(frames, sizes);
}

// Goes through the sizes in a circle and cuts the last block to fit: 1000 frames with sizes 256
// and 512 give blocks of 256, 512 and 232. Every size is checked before the first block, so a bad
// one renders nothing. Each call starts again at the first size.
void OfflineEngineHost::Render(std::int64_t frames, std::span<const int> blockSizes) {
    if (blockSizes.empty()) throw std::invalid_argument("OfflineEngineHost: no block size");
    for (const int size : blockSizes)
        if (size <= 0 || size > kMaxBlock)
            throw std::invalid_argument("OfflineEngineHost: block sizes are 1 to 8192 frames");
    // The output grows by whole renders: reserved here, a block appends without reallocating.
    if (frames > 0)
        for (std::vector<float>& channel : mOutput)
            channel.reserve(channel.size() + static_cast<std::size_t>(frames));
    std::size_t next = 0;
    while (frames > 0) {
        const int size = static_cast<int>(std::min<std::int64_t>(frames, blockSizes[next]));
        next = (next + 1) % blockSizes.size();
        RenderBlock(size);
        frames -= size;
    }
}

void OfflineEngineHost::RenderBlock(int frames) {
    frames = std::clamp(frames, 0, kMaxBlock);
    for (int k = 0; k < mInputChannels; ++k) {
        // The frames the signal holds, then zeros.
        const std::vector<float>& source = mInput[static_cast<std::size_t>(k)];
        const std::int64_t size = static_cast<std::int64_t>(source.size());
        // With 1000 samples and position 512, a block of 512 frames takes 488 samples and 24
        // zeros. Past the end the difference is negative and clamps to 0, and the copy is skipped
        // because its start would lie outside the signal.
        const int held = static_cast<int>(std::clamp<std::int64_t>(size - mPosition, 0, frames));
        float* block = mDeviceIn[k];
        if (held > 0) std::copy_n(source.begin() + mPosition, held, block);
        std::fill(block + held, block + frames, 0.0f);
    }
    // Otherwise a channel the engine leaves unwritten would repeat the previous block.
    for (int k = 0; k < mOutputChannels; ++k)
        std::fill(mDeviceOut[k], mDeviceOut[k] + frames, 0.0f);
    // Set before the engine runs, since NextMidiEvent works out the block's end from it.
    mBlockFrames = frames;
    mAudio.ProcessBlock(mDeviceIn, mDeviceOut, mInputChannels, mOutputChannels, frames);
    for (int k = 0; k < mOutputChannels; ++k)
        mOutput[static_cast<std::size_t>(k)].insert(mOutput[static_cast<std::size_t>(k)].end(), mDeviceOut[k],
                                                    mDeviceOut[k] + frames);
    mPosition += frames;
}

// Fills all entries, with null for channels the device lacks. The array belongs to the host and
// the next call overwrites it.
float* const* OfflineEngineHost::RouteInputs(float* const* deviceInputs, int count) {
    for (int k = 0; k < kChannels; ++k)
        mRoutedIn[k] = deviceInputs != nullptr && k < count ? deviceInputs[k] : nullptr;
    return mRoutedIn;
}

float* const* OfflineEngineHost::RouteOutputs(float* const* deviceOutputs, int count) {
    for (int k = 0; k < kChannels; ++k)
        mRoutedOut[k] = deviceOutputs != nullptr && k < count ? deviceOutputs[k] : nullptr;
    return mRoutedOut;
}

// Hands out at most one event a call and leaves the event argument alone when none is due.
// nextFrame is relative to the block, or -1 when nothing more falls inside it. At position 512 and
// frame 10, an event at 600 gives 88; a second event already due gives 10 again, so the caller
// must ask once more at the same frame.
bool OfflineEngineHost::NextMidiEvent(int frame, EngineMidiEvent& event, int& nextFrame) {
    const std::int64_t now = mPosition + frame;
    const std::int64_t blockEnd = mPosition + mBlockFrames;
    bool taken = false;
    if (mNextEvent < mEvents.size() && mEvents[mNextEvent].frame <= now) {
        event = mEvents[mNextEvent].event;
        ++mNextEvent;
        taken = true;
    }
    nextFrame = -1;
    if (mNextEvent < mEvents.size() && mEvents[mNextEvent].frame < blockEnd)
        nextFrame = static_cast<int>(std::max(mEvents[mNextEvent].frame, now) - mPosition);
    return taken;
}

// Counts only the checks that report an overload; the answer is false either way.
bool OfflineEngineHost::CountAudioOverloads(bool overloaded) {
    if (overloaded) ++mOverloadChecks;
    return false;
}

bool OfflineEngineHost::WriteWav(const std::string& path, std::int32_t sampleRate, std::string* error) const {
    // Writing needs the platform's file types (the file's name carries the type of its extension).
    const bool startTypes = !QX::GP::FileTypeManager::isStarted();
    if (startTypes) QX::GP::FileTypeManager::init();
    bool written = false;
    try {
        if (mOutputChannels < 1 || mOutputChannels > 2)
            throw std::logic_error("More than 2 channels are not supported.");
        // Checked before the cast, which would otherwise cut the frame count to 32 bits.
        if (mPosition > INT_MAX) throw std::logic_error("Too many frames for a WAV file.");
        const auto frames = static_cast<std::int32_t>(mPosition);
        EPtr<IAudioBuf> samples(CreateAudioBuf());
        samples->SetFormat(1, 0, 32, mOutputChannels, sampleRate, frames, 0);
        for (int c = 0; c < mOutputChannels; ++c)
            if (frames > 0)
                std::memcpy(samples->GetSampleAddress(0, c), mOutput[static_cast<std::size_t>(c)].data(),
                            static_cast<std::size_t>(frames) * sizeof(float));
        TFileName name;
        name.SetPath(TStr(path.c_str()));
        EPtr<IAudioFile> file(OpenAudioFileForWriting(name.GetFileName(), 0, 1, 16, mOutputChannels,
                                                      sampleRate, 1024, frames, 0, 0, 1, 0, frames, 60,
                                                      nullptr, 0));
        file->Cancel();
        file->Save(*samples, frames);
        file->Close();
        written = true;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        // A file cut short is not left behind.
        std::remove(path.c_str());
    }
    // Only a manager started here is stopped, after the buffer and file of the try block have gone
    // out of scope.
    if (startTypes) QX::GP::FileTypeManager::exit();
    return written;
}
