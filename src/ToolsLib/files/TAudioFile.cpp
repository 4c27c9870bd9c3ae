/*
 * Moves whole sound files between disk and memory through one block buffer that the file object
 * itself is. Load asks ReadFrames for block after block, each arriving in machine byte order with
 * signed 8-bit samples, and passes it on to the destination; Save runs the other way, converting a
 * piece of the source into the block and handing it to WriteFrames. Both depend on the format,
 * data offset and frame count being set beforehand, since SeekFrame derives file positions from
 * them. An optional analysis object hangs on the file, with a flag telling whether the file must
 * destroy it.
 */
#include "TAudioFile.h"

#include "AudioFileMessages.h"
#include "TMessageText.h"
#include "IAudioAnalysis.h"
#include "TAIFFFile.h"
#include "TWAVFile.h"
#include "WordConverter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

int64_t Position(TFile& file) {
    return file.getPosition();
}

// The converter's routine for the pair, or "not supported" for a pair it does not serve.
QX::DSP::WordConverter SelectConverter(IAudioBuf& source, int32_t sourceBits, IAudioBuf& destination,
                                       const std::string& path) {
    const int32_t destinationBits = destination.GetBytesPerSample() * 8;
    QX::DSP::WordConverter converter;
    // The converter's 32-bit word is a float: 32-bit integer destinations are not served (a load
    // fills them word for word, LoadIntegerWords).
    if (destinationBits != 32 || destination.IsFloat())
        converter.selectConversion(source.GetNumChannels(), source.IsInterleaved() != 0, sourceBits,
                                   destination.GetNumChannels(), destination.IsInterleaved() != 0,
                                   destinationBits);
    // A freshly constructed converter's routine stands for "nothing selected", so this catches
    // both the selection skipped above and a pair for which the converter found no routine.
    if (converter.routine() == QX::DSP::WordConverter().routine())
        ThrowAudioFileMessage(kMsgFormatNotSupported, path);
    return converter;
}

// An integer sample of `bytes` bytes (machine order, 24-bit words packed) in the top bits of a
// 32-bit word.
int32_t IntegerWord(const void* sample, int32_t bytes) {
    const auto* p = static_cast<const uint8_t*>(sample);
    uint32_t word = 0;
    // The bytes come least significant first and the last one lands in bits 24 to 31, which keeps
    // the sign. For a 16-bit 0x1234 the bytes 0x34 and 0x12 are shifted by 16 and 24, giving
    // 0x12340000.
    for (int32_t i = 0; i < bytes; ++i)
        word |= static_cast<uint32_t>(p[i]) << (8 * (4 - bytes + i));
    return static_cast<int32_t>(word);
}

} // namespace

TAudioFile::TAudioFile() : name_(CreateFileName()) {
    SetFormat(0, 0, 16, 0, 0, 0, 0);
}

TAudioFile::~TAudioFile() {
    // Must happen while the buffers still exist, because a play buffer may be pointing into the
    // wrap cache and has to get its own samples back first.
    ReleasePlayBuffers();
    DestroyOwnedAnalysis();
}

// An analysis that was only set, not adopted, is forgotten without being destroyed.
void TAudioFile::DestroyOwnedAnalysis() {
    if (ownsAnalysis_ && analysis_ != nullptr) static_cast<IBase*>(analysis_)->Destroy();
    analysis_ = nullptr;
    ownsAnalysis_ = false;
}

void TAudioFile::SetFileName(IFileName* name) {
    name_->Assign(name);
}

// The multiplication by 1000.0 makes this floating point: 22050 frames at 44100 Hz give 500.0.
double TAudioFile::GetFileLengthMs() const {
    return fileFrames_ * 1000.0 / GetSampleRate();
}

// The first analysis stays: a later one is ignored until TakeAnalysis empties the slot. The caller
// keeps ownership.
void TAudioFile::SetAnalysis(IAudioAnalysis* analysis) {
    if (analysis_ != nullptr) return;
    analysis_ = analysis;
    ownsAnalysis_ = false;
}

// Takes responsibility for the object in either case: if another analysis is already attached, the
// new one is destroyed at once and the caller must not use it again. Adopting the one already
// attached changes nothing, not even who owns it.
void TAudioFile::AdoptAnalysis(IAudioAnalysis* analysis) {
    if (analysis == nullptr) return;
    if (analysis_ != nullptr) {
        if (analysis != analysis_) static_cast<IBase*>(analysis)->Destroy();
        return;
    }
    SetAnalysis(analysis);
    // Has to follow SetAnalysis, which clears the flag.
    ownsAnalysis_ = true;
}

// Ownership leaves with the pointer, so the destructor will no longer destroy the analysis. The
// result is null when none was attached.
IAudioAnalysis* TAudioFile::TakeAnalysis() {
    IAudioAnalysis* analysis = analysis_;
    analysis_ = nullptr;
    ownsAnalysis_ = false;
    return analysis;
}

// Counts whole interleaved frames from the start of the sample data. With 16-bit stereo, data at
// byte 44 and the file at byte 444, the result is 400 / 4 = 100.
int32_t TAudioFile::GetFramePosition() {
    const int64_t frameBytes = int64_t{GetBytesPerSample()} * GetNumChannels();
    // Before a format is set there are 0 channels, and the division below would be by zero.
    if (frameBytes <= 0) return 0;
    return static_cast<int32_t>((Position(file_) - GetDataOffset()) / frameBytes);
}

void TAudioFile::SeekFrame(int32_t frame, int32_t channel) {
    // An empty file is handled apart because std::clamp needs an upper bound not below the lower
    // one. A frame past the end becomes the last frame.
    frame = fileFrames_ > 0 ? std::clamp(frame, 0, fileFrames_ - 1) : 0;
    channel = std::clamp(channel, 0, std::max(GetNumChannels() - 1, 0));
    const int64_t b = GetBytesPerSample();
    // For 16-bit stereo, frame 10 of channel 1 is at 2 + 10 * 4 = 42 interleaved. Otherwise each
    // channel is one run of fileFrames_ samples, so with 1000 frames it is at 2000 + 20 = 2020.
    const int64_t offset = IsInterleaved() ? b * channel + int64_t{frame} * b * GetNumChannels()
                                           : b * channel * fileFrames_ + int64_t{frame} * b;
    const int64_t position = GetDataOffset() + offset;
    // The file takes its position as an int, so a larger offset is refused before the cast could
    // cut it.
    if (position > INT_MAX) ThrowCorruptFile(file_);
    file_.setPosition(static_cast<int>(position), QX::GP::kSeekStart);
}

// Fills the block buffer from frame `start`, or from the current file position for -1, and returns
// how many frames of it count. A result of 0 means the end and stops the loops in Load and
// LoadIntegerWords.
int32_t TAudioFile::ReadFrames(int32_t start) {
    const int32_t channels = GetNumChannels();
    const int32_t bytes = GetBytesPerSample();
    int64_t n = GetNumFrames();
    if (start == -1) {
        start = GetFramePosition();
    } else {
        SeekFrame(start, 0);
    }
    // Uses the start as it was passed, not as SeekFrame clamped it, so a start at the end yields
    // 0. With 1000 frames and a block of 400, starts 0, 400, 800 and 1000 give 400, 400, 200 and
    // 0.
    n = std::min<int64_t>(n, int64_t{fileFrames_} - start);
    if (n <= 0 || channels <= 0) return 0;
    const int32_t samples = static_cast<int32_t>(n * channels);
    void* block = GetSampleAddress(0, 0);
    const int32_t order = file_.GetByteOrder();
    // The samples may have another byte order than the one the file is currently set to, so the
    // setting is swapped for the read and put back afterwards.
    file_.SetByteOrder(sampleByteOrder_);
    // Counts samples, not bytes, whatever the width. A width without a branch below leaves it 0,
    // and the block becomes silence.
    int32_t read = 0;
    if (bytes == 1) {
        read = file_.ReadBytes(block, samples);
        // Unsigned samples rest at 128, signed ones at 0: 0 becomes -128, 128 becomes 0 and 255
        // becomes 127.
        if (unsigned8Bit_) {
            auto* p = static_cast<uint8_t*>(block);
            for (int32_t i = 0; i < read; ++i)
                p[i] = static_cast<uint8_t>(p[i] - 128);
        }
    } else if (bytes == 2) {
        read = file_.ReadShorts(static_cast<int16_t*>(block), samples);
    } else if (bytes == 3) {
        read = file_.Read24BitArray(static_cast<uint8_t*>(block), samples);
    } else if (bytes == 4) {
        read = file_.ReadInts(static_cast<int32_t*>(block), samples);
    }
    file_.SetByteOrder(order);
    // A file cut short after its header was read: the frames it no longer holds are silence.
    if (read < samples)
        std::memset(static_cast<char*>(block) + int64_t{read} * bytes, 0,
                    static_cast<size_t>(samples - read) * bytes);
    return static_cast<int32_t>(n);
}

// A start of -1 continues at the current position, and a count of -1 means the whole block. More
// frames than the block holds are cut to its size.
void TAudioFile::WriteFrames(int32_t start, int32_t frames) {
    if (start != -1) SeekFrame(start, 0);
    if (frames == -1) frames = GetNumFrames();
    frames = std::min(frames, GetNumFrames());
    if (frames <= 0) return;
    const int32_t samples = frames * GetNumChannels();
    const void* block = GetSampleAddress(0, 0);
    const int32_t order = file_.GetByteOrder();
    file_.SetByteOrder(sampleByteOrder_);
    if (GetBytesPerSample() == 1) {
        // 8-bit samples are signed in the block; the file may want them unsigned.
        const auto* p = static_cast<const uint8_t*>(block);
        // The shift to unsigned is done in this copy, so the block itself keeps its signed
        // samples.
        uint8_t chunk[4096];
        for (int32_t i = 0; i < samples; i += static_cast<int32_t>(sizeof chunk)) {
            const int32_t n = std::min<int32_t>(sizeof chunk, samples - i);
            for (int32_t k = 0; k < n; ++k)
                chunk[k] = static_cast<uint8_t>(p[i + k] + (unsigned8Bit_ ? 128 : 0));
            file_.Write(chunk, n);
        }
    } else if (GetBytesPerSample() == 2) {
        file_.WriteShorts(static_cast<const int16_t*>(block), samples);
    }
    file_.SetByteOrder(order);
    // The file position now lies behind the last frame written. Taking the maximum lets the count
    // grow but not shrink when earlier frames are overwritten.
    fileFrames_ = std::max(fileFrames_, GetFramePosition());
}

int32_t TAudioFile::Load(IAudioBuf& destination) {
    if (GetBytesPerSample() > 4) ThrowLogicError("Audio-File has more than 32 Bits.");
    if (destination.GetNumFrames() < fileFrames_)
        ThrowLogicError("The buffer is too small for the audio file.");
    if (destination.GetBytesPerSample() == 4 && !destination.IsFloat()) return LoadIntegerWords(destination);
    // The converter's 32-bit word is a float: 32-bit integer blocks become floats before they are
    // converted.
    const bool integer32 = GetBytesPerSample() == 4 && !IsFloat();
    QX::DSP::WordConverter converter =
        SelectConverter(*this, GetBytesPerSample() * 8, destination, FilePath());
    SetProgressText("Loading sound " + std::string(GetFileName()->GetName(true).GetText()));
    StartProgress(false);
    int32_t n = ReadFrames(0);
    int32_t pos = 0;
    const int32_t destinationGuard = destination.GetGuardFrames();
    while (n != 0) {
        // The product is formed in 64 bits because pos * 100 would overflow 32 bits beyond about
        // 21 million frames. The divisor is not zero here, since a block was read.
        SetProgress(static_cast<float>(int64_t{pos} * 100 / fileFrames_));
        if (integer32) {
            auto* words = static_cast<int32_t*>(GetSampleAddress(0, 0));
            const int64_t count = int64_t{n} * GetNumChannels();
            for (int64_t i = 0; i < count; ++i) {
                const float value = static_cast<float>(words[i]) * 0x1p-31f;
                std::memcpy(&words[i], &value, sizeof value);
            }
        }
        // Each block is taken from the same place in the file's own buffer, while the destination
        // offset advances by the frames already converted.
        converter.convert(GetChannelBlocks(), GetGuardFrames(), destination.GetChannelBlocks(),
                          destinationGuard + pos, n);
        pos += n;
        n = ReadFrames(pos);
    }
    ReleaseProgress();
    return pos;
}

int32_t TAudioFile::LoadIntegerWords(IAudioBuf& destination) {
    const int32_t fileChannels = GetNumChannels();
    const int32_t channels = destination.GetNumChannels();
    const int32_t bytes = GetBytesPerSample();
    // Float samples have no integer word to keep; more than two channels no rule to map them.
    if (IsFloat() || bytes < 1 || fileChannels < 1 || fileChannels > 2 || channels < 1 || channels > 2)
        ThrowAudioFileMessage(kMsgFormatNotSupported, FilePath());
    SetProgressText("Loading sound " + std::string(GetFileName()->GetName(true).GetText()));
    StartProgress(false);
    int32_t n = ReadFrames(0);
    int32_t pos = 0;
    while (n != 0) {
        SetProgress(static_cast<float>(int64_t{pos} * 100 / fileFrames_));
        for (int32_t f = 0; f < n; ++f) {
            int32_t words[2] = {0, 0};
            for (int32_t ch = 0; ch < fileChannels; ++ch)
                words[ch] = IntegerWord(GetSampleAddress(f, ch), bytes);
            // The sum is formed in 64 bits because two large words would overflow 32, and the
            // shift rounds down: 5 and -2 give 1.
            for (int32_t ch = 0; ch < channels; ++ch) {
                // A mono file fills every channel; a stereo file into one channel is the mean.
                const int32_t value = fileChannels == channels ? words[ch]
                                      : fileChannels == 1
                                          ? words[0]
                                          : static_cast<int32_t>((int64_t{words[0]} + words[1]) >> 1);
                std::memcpy(destination.GetSampleAddress(pos + f, ch), &value, sizeof value);
            }
        }
        pos += n;
        n = ReadFrames(pos);
    }
    ReleaseProgress();
    return pos;
}

void TAudioFile::Save(IAudioBuf& source, int32_t frames) {
    if (frames == -1) frames = source.GetNumFrames();
    const int32_t blockFrames = GetNumFrames();
    SetProgressText("Saving Audio to File " + std::string(GetFileName()->GetName(true).GetText()));
    StartProgress(false);
    if (GetBitsPerSample() != 16)
        ThrowAudioFileMessage(kMsgFormatNotSupported, FilePath(),
                              "\nYou can only save 16Bit Audio-Files at this time.");
    // Besides skipping an empty save, this keeps a block size of 0 away from the division below.
    if (frames <= 0 || blockFrames <= 0) {
        ReleaseProgress();
        return;
    }
    frames = std::min(frames, source.GetNumFrames());
    QX::DSP::WordConverter converter =
        SelectConverter(source, source.GetBytesPerSample() * 8, *this, FilePath());
    // For 1000 frames and blocks of 300 there are 3 full blocks and a rest of 100, which is
    // converted and written separately.
    const int32_t blocks = frames / blockFrames;
    const int32_t rest = frames % blockFrames;
    try {
        int32_t sum = 0;
        const int32_t sourceGuard = source.GetGuardFrames();
        for (int32_t k = 0; k < blocks; ++k) {
            SetProgress(static_cast<float>(int64_t{k} * 100 / blocks));
            converter.convert(source.GetChannelBlocks(), sourceGuard + sum, GetChannelBlocks(), 0,
                              blockFrames);
            WriteFrames(sum, -1);
            sum += blockFrames;
        }
        if (rest > 0) {
            converter.convert(source.GetChannelBlocks(), sourceGuard + sum, GetChannelBlocks(), 0, rest);
            WriteFrames(sum, rest);
        }
    } catch (...) {
        // Whatever was thrown while converting or writing is replaced by this message, which names
        // the path.
        ThrowAudioFileMessage(kMsgNoSpaceToWrite, std::string(GetFileName()->GetPath().GetText()));
    }
    ReleaseProgress();
}

void TAudioFile::Close() {
    file_.Close();
}

// Only the kind of the name decides. The new object is not given the name here.
TAudioFile* CreateAudioFileForName(IFileName* name) {
    switch (name->GetKind()) {
    case kFileKindWav:
        return new TWAVFile();
    case kFileKindAif:
        return new TAIFFFile();
    default:
        ThrowAudioFileMessage(kMsgNoAudioFileKind, std::string(name->GetPath().GetText()));
    }
}
