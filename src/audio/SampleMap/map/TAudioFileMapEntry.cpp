/*
 * Ties one map entry to audio data it may share with other clients, reads and writes the entry's
 * stream record, and derives the playback rate and beat length from the parameters in p_. The data
 * comes from a file, a map stream, an AKAI sample or a caller that hands it over, and the entry
 * gives up its place as a client when other data replaces it. Setters store into p_ and end in
 * Refresh, which brings the loop into range, tells the module through the map and may start an
 * analysis; those that change pitch recompute the rate first. The client callbacks at the end pass
 * on to the map or its owner and do nothing or answer a neutral value without one.
 */
#include "TAudioFileMapEntry.h"

#include "SampleMapOwner.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "MapStreamIO.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "WordConverter.h"

#include "IAudioBuf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

using mapstream::ReadInt;
using mapstream::SkipBytes;
using mapstream::ThrowCorrupt;

// Streams before this version hold fine tune and gain as integers and no layout word.
constexpr int32_t kFloatTuningVersion = 345;
// Streams before this version get the whole sample as play range when start and end are both 0.
constexpr int32_t kPlayRangeVersion = 331;
// Chunk sizes of an entry record: the layout word and 20 parameter words count as 96.
constexpr int32_t kEntryChunkSize = 96;
// An AKAI sample whose words the converter does not serve.
constexpr unsigned kAkaiFormatMessage = 20522;

void CheckNotFailed(TInOut& in) {
    if (in.IsFailed()) ThrowCorrupt();
}

// Reinterprets the bits of the stream word instead of converting its number: the word 0x3F000000
// becomes 0.5. The memcpy does this without breaking the aliasing rules.
float ReadFloat(TInOut& in) {
    const int32_t word = ReadInt(in);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

int32_t Clamp127(int32_t value) {
    return value < 0 ? 0 : (value > 127 ? 127 : value);
}

} // namespace

TAudioFileMapEntry::TAudioFileMapEntry(TAudioFileMap* map) : map_(map) {}

TAudioFileMapEntry::~TAudioFileMapEntry() {
    ReleaseAudioData();
}

// The pointer is cleared before the client place is given up, because the data may delete itself
// in that call and nothing may reach it through this entry afterwards. A second call finds null
// and does nothing, so the destructor can follow an explicit release.
void TAudioFileMapEntry::ReleaseAudioData() {
    if (audioData_ == nullptr) return;
    TAudioFileBuf* data = audioData_;
    audioData_ = nullptr;
    data->ReleaseClient(this);
}

bool TAudioFileMapEntry::HasData() const {
    return audioData_ != nullptr && audioData_->HasData();
}

int32_t TAudioFileMapEntry::GetSampleRate() const {
    if (audioData_ == nullptr || audioData_->GetAudioBuf() == nullptr) return 0;
    return audioData_->GetAudioBuf()->GetSampleRate();
}

int32_t TAudioFileMapEntry::GetNumFrames() const {
    if (audioData_ == nullptr || audioData_->GetAudioBuf() == nullptr) return 0;
    const int32_t frames = audioData_->GetAudioBuf()->GetNumFrames();
    return frames < 0 ? 0 : frames;
}

void TAudioFileMapEntry::LoadFromFile(const QX::GP::FileName& name) {
    TAudioFileBuf* old = audioData_;
    const int32_t analyse = map_ != nullptr ? map_->GetAnalysisWanted() : 0;
    audioData_ =
        GetOrCreateAudioFileBuf(this, name, map_ != nullptr ? map_->GetRegistry() : nullptr, analyse);
    p_.loopStart = audioData_->GetLoopStart();
    p_.loopEnd = audioData_->GetLoopEnd();
    // A loop that is switched on but has both ends at 0 stands for the whole sample.
    if (p_.loopOn != 0 && p_.loopStart == 0 && p_.loopEnd == 0) p_.loopEnd = GetNumFrames();
    TakeWholeSampleIfUnset();
    if (map_ != nullptr && map_->GetOwner() != nullptr) {
        UpdatePlaybackRate();
        Refresh();
        UpdateBeatCount();
    }
    // The old data goes last. If the name leads back to the same data, releasing it beforehand
    // could have deleted it, only for it to be loaded again; in that case nothing is released.
    if (old != nullptr && old != audioData_) old->ReleaseClient(this);
}

// Releases before it stores, so audioData must not be the data the entry already holds.
void TAudioFileMapEntry::AdoptAudioData(TAudioFileBuf* audioData) {
    ReleaseAudioData();
    audioData_ = audioData;
}

void TAudioFileMapEntry::TakeWholeSampleIfUnset() {
    // One limit of 0 or more is enough to leave the range alone. With both negative, a sample of 2
    // frames gets the range 0 to 4.
    if (p_.sampleStart >= 0 || p_.sampleEnd >= 0 || !HasData()) return;
    p_.sampleStart = 0;
    p_.sampleEnd = std::max(GetNumFrames(), 4);
}

void TAudioFileMapEntry::ReadFromStream(TInOut& in, int32_t version) {
    TAudioFileMap* map = map_;
    const int32_t analyse = map != nullptr ? map->GetAnalysisWanted() : 0;
    TAudioFileBuf* data = TAudioFileBuf::GetOrCreateInstanceWithDataLoading(
        this, in, map != nullptr ? map->GetRegistry() : nullptr, analyse, version);
    // The stream may name data this entry already holds; releasing it then could delete what was
    // just returned.
    if (data != audioData_) {
        ReleaseAudioData();
        audioData_ = data;
    }
    CheckNotFailed(in);

    // From version 316 the parameters sit in a tagged chunk with a size. Older records are a bare
    // run of words, so the order of the reads in the other branch is the format itself.
    if (version >= 316) {
        char tag[4] = {};
        if (in.Read(tag, 4) != 4 || std::memcmp(tag, "entr", 4) != 0) ThrowCorrupt();
        const int32_t size = ReadInt(in);
        // A larger size announces extension bytes, which are skipped after the parameters: 104
        // skips 8. Refusing smaller sizes keeps that skip from going negative.
        if (size < kEntryChunkSize) ThrowCorrupt();
        const bool integerTuning = version < kFloatTuningVersion;
        if (!integerTuning) ReadInt(in); // parameter layout
        MapEntryParams params;
        if (!params.Read(in, integerTuning)) ThrowCorrupt();
        // The layout word and the 20 words count as 96; before the layout word, 20 words do.
        SkipBytes(in, static_cast<int64_t>(size) - kEntryChunkSize);
        SetParams(params);
    } else {
        // These records hold no high key and no velocities, so those fields keep the values p_
        // already had.
        p_.lowKey = ReadInt(in);
        p_.rootKey = ReadInt(in);
        p_.transpose = ReadInt(in);
        // Stored in hundredths of a semitone: 50 becomes 0.5.
        p_.fineTune = static_cast<float>(ReadInt(in)) * 0.01f;
        p_.gain = static_cast<float>(ReadInt(in));
        // Words added by later versions must be read only from those versions; a wrong condition
        // here shifts every word after it.
        if (version >= 191) p_.pan = ReadFloat(in);
        p_.sampleStart = ReadInt(in);
        p_.sampleEnd = ReadInt(in);
        if (version >= 162) {
            p_.extraSwitch = ReadInt(in);
            p_.loopOn = ReadInt(in);
            p_.loopAlternating = ReadInt(in);
            p_.option = ReadInt(in);
        }
        p_.loopStart = ReadInt(in);
        p_.loopEnd = ReadInt(in);
        p_.analysisWanted = ReadInt(in);
        p_.tempo = ReadInt(in);
        // A record without a loop end takes the loop of the audio data instead.
        if (p_.loopEnd == 0 && audioData_ != nullptr) {
            p_.loopStart = audioData_->GetLoopStart();
            p_.loopEnd = audioData_->GetLoopEnd();
        }
    }
    // The values are repaired before anything is derived from them, and the rate is current before
    // Refresh tells the module.
    MakeReadValuesConsistent(version);
    UpdatePlaybackRate();
    Refresh();
    UpdateBeatCount();
}

void TAudioFileMapEntry::MakeReadValuesConsistent(int32_t version) {
    // Must come before the minimum length below, which would otherwise turn 0 and 0 into a range
    // of 4 frames.
    if (version < kPlayRangeVersion && p_.sampleStart == 0 && p_.sampleEnd == 0)
        p_.sampleEnd = GetNumFrames();
    if (p_.sampleStart < 0) p_.sampleStart = 0;
    // Compared in 64 bits because the start comes from the stream and adding 4 could overflow. A
    // start of 100 with an end of 50 gets the end 104; a start too close to the largest integer
    // gets that integer as its end.
    if (static_cast<int64_t>(p_.sampleEnd) < static_cast<int64_t>(p_.sampleStart) + 4)
        p_.sampleEnd = p_.sampleStart > INT32_MAX - 4 ? INT32_MAX : p_.sampleStart + 4;
    if (p_.loopStart < 0) p_.loopStart = 0;
    if (p_.loopEnd < p_.loopStart) p_.loopEnd = p_.loopStart;
    if (p_.loopOn != 0 && p_.loopStart == 0 && p_.loopEnd == 0) p_.loopEnd = GetNumFrames();
    // A stream's tempo of 0 or less would never end the beat-length estimate.
    if (p_.tempo < 1) p_.tempo = 1;
    // The table has cells for keys and velocities 0 .. 127 only.
    p_.lowKey = Clamp127(p_.lowKey);
    // A high limit may stay at -1, below any low limit, while low limits stop at 0.
    p_.highKey = p_.highKey < -1 ? -1 : (p_.highKey > 127 ? 127 : p_.highKey);
    p_.lowVelocity = Clamp127(p_.lowVelocity);
    p_.highVelocity = p_.highVelocity < -1 ? -1 : (p_.highVelocity > 127 ? 127 : p_.highVelocity);
}

void TAudioFileMapEntry::WriteToStream(TInOut& out, int32_t withAudioData) {
    if (audioData_ != nullptr) {
        audioData_->WriteToStream(out, withAudioData);
    } else {
        // An entry without audio data writes an empty name and no data.
        TAudioFileBuf empty(nullptr, QX::GP::FileName(), nullptr);
        // The reader expects an audio data part in front of the chunk, so one is written even
        // here.
        empty.WriteToStream(out, 0);
    }
    out.Write("entr", 4);
    // The chunk size and the layout word, in the order ReadFromStream takes them from version 345
    // on.
    const int32_t head[2] = {kEntryChunkSize, 1};
    out.WriteInts(head, 2);
    GetParams().Write(out);
}

void TAudioFileMapEntry::SetRootKey(int32_t key) {
    p_.rootKey = key;
    Retune();
}

void TAudioFileMapEntry::SetCoarseTune(int32_t semitones) {
    p_.transpose = semitones;
    Retune();
}

void TAudioFileMapEntry::SetTune(float semitones) {
    p_.fineTune = semitones;
    Retune();
}

void TAudioFileMapEntry::SetGain(float gain) {
    p_.gain = gain;
    Refresh();
}

void TAudioFileMapEntry::SetPan(float pan) {
    p_.pan = pan;
    Refresh();
}

void TAudioFileMapEntry::SetExtraSwitch(int32_t on) {
    p_.extraSwitch = on;
    Refresh();
}

void TAudioFileMapEntry::SetPlaybackOption(int32_t loopOn) {
    p_.loopOn = loopOn;
    Refresh();
}

void TAudioFileMapEntry::SetLoopAlternating(int32_t on) {
    p_.loopAlternating = on;
    Refresh();
}

void TAudioFileMapEntry::SetOption(int32_t option) {
    p_.option = option;
    Refresh();
}

void TAudioFileMapEntry::SetTempo(int32_t tempo) {
    p_.tempo = tempo;
    Refresh();
}

void TAudioFileMapEntry::SetAnalysisWanted(int32_t wanted) {
    p_.analysisWanted = wanted;
    // Done before Refresh, which may start the analysis at once, so that its questions are asked
    // again rather than answered from memory.
    if (wanted != 0 && audioData_ != nullptr && !audioData_->HasAnalysis() && map_ != nullptr)
        map_->ResetAnswers();
    Refresh();
}

void TAudioFileMapEntry::SetLoop(int32_t start, int32_t length) {
    const int32_t s = start < 0 ? 0 : start;
    // The end counts from the start as given, not from the clamped one: start -5 and length 20
    // give a loop from 0 to 15. The sum is 64 bits wide so that it can't overflow.
    const int64_t end = static_cast<int64_t>(start) + length;
    const int32_t e = end < s ? s : (end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end));
    if (audioData_ != nullptr) audioData_->SetLoop(s, e - s);
    // These two setters refresh while p_ still holds the old loop. The new limits are stored
    // before the last setter, whose Refresh clamps them and reports them to the module.
    SetLoopAlternating(0);
    SetOption(0);
    p_.loopStart = s;
    p_.loopEnd = e;
    SetPlaybackOption(length > 10 ? 1 : 0);
}

// Computes the frames to advance per output frame for each hertz of the note. With root key 69, no
// tuning and equal sample rates it is 1/440, so a 440 Hz note advances one frame at a time; root
// key 57 adds 12 semitones and doubles that. Without a buffer the sample rate is 0, and so is the
// result.
void TAudioFileMapEntry::UpdatePlaybackRate() {
    if (audioData_ == nullptr) return;
    // Stands in when there is no owner or its rate is not positive, which also keeps the divisor
    // above zero.
    double system = 44100.0;
    if (map_ != nullptr && map_->GetOwner() != nullptr) {
        const double rate = map_->GetOwner()->GetSystemSampleRate();
        if (rate > 0.0) system = rate;
    }
    const double r = GetSampleRate();
    // Semitones from the root key, summed in double so that no key read from a stream overflows.
    const float exponent = static_cast<float>(69.0 - p_.rootKey + p_.transpose) + p_.fineTune;
    const double power = std::pow(2.0, static_cast<double>(exponent * 0.0833333358f));
    playbackRate_ = static_cast<float>(r * power / (system * 440.0));
}

void TAudioFileMapEntry::UpdateBeatCount() {
    double b = 1.0;
    double length = 0.0;
    if (audioData_ != nullptr && audioData_->GetAudioBuf() != nullptr)
        length = audioData_->GetAudioBuf()->GetLengthMs();
    // A tempo below 1 counts as 1, so that the doubling ends.
    const double beat = 60000.0 / static_cast<double>(p_.tempo < 1 ? 1 : p_.tempo);
    // Doubles the number of beats until one beat is longer than the sample's share for it. At
    // tempo 120 a beat lasts 500 ms; a sample of 1800 ms gives shares of 1800, 900 and 450, so it
    // stops at 4 beats, or 16 sixteenths. An empty sample stays at 1 beat, or 4 sixteenths.
    while (beat <= length / b && b < 1.0e9)
        b *= 2.0;
    beatLength_ = static_cast<int32_t>(b * 4.0);
}

void TAudioFileMapEntry::Retune() {
    UpdatePlaybackRate();
    Refresh();
}

void TAudioFileMapEntry::Reload() {
    if (audioData_ != nullptr) audioData_->Reload();
}

void TAudioFileMapEntry::OpenInSampleEditor() {
    if (HasData() && SampleEditorExists()) audioData_->EditExternally(nullptr);
}

void TAudioFileMapEntry::LoadFromAkai(IAudioBuf& sample, const QX::GP::FileName& name) {
    TAudioFileBuf* old = audioData_;
    audioData_ = GetOrCreateAudioFileBufNoLoad(this, name, map_ != nullptr ? map_->GetRegistry() : nullptr);
    if (old != nullptr && old != audioData_) old->ReleaseClient(this);
    // Another entry may have filled the data of this name already; the samples are then shared and
    // not converted again.
    if (audioData_->HasData()) {
        TakeWholeSampleIfUnset();
        return;
    }
    const int32_t channels = sample.GetNumChannels();
    const int32_t frames = sample.GetNumFrames();
    QX::DSP::WordConverter converter;
    converter.selectConversion(channels, sample.IsInterleaved() != 0, sample.GetBitsPerSample(), channels,
                               false, 32);
    // A converter that still has the routine of a newly made one found no conversion for this
    // layout.
    if (channels < 1 || channels > 2 || frames < 0 ||
        converter.routine() == QX::DSP::WordConverter().routine())
        ThrowMessageId(kAkaiFormatMessage);
    IAudioBuf* audio = audioData_->GetAudioBuf();
    // Comes before the conversion, which writes to the channel blocks and guard offset that the
    // buffer reports for this format.
    audio->SetFormat(1, 0, 32, channels, sample.GetSampleRate(), frames, kLoadedFileGuardFrames);
    converter.convert(sample.GetChannelBlocks(), sample.GetGuardFrames(), audio->GetChannelBlocks(),
                      audio->GetGuardFrames(), frames);
    audio->FillGuardFrames();
    audioData_->SetState(kBufLoaded);
    // HasData goes by the source, so it must be set before TakeWholeSampleIfUnset, which does
    // nothing without data.
    audioData_->SetSource(kSourceAkai);
    TakeWholeSampleIfUnset();
    if (map_ != nullptr && map_->GetAnalysisWanted() != 0 && !audioData_->HasAnalysis())
        audioData_->Analyse(0);
}

// Falls back on the loop of the audio data where that fits, and otherwise corrects both. With 1000
// frames and an entry loop end of 5000, a data loop end of 800 is taken over, while one of 4000
// makes both 1000. The second case changes data that other entries may share.
void TAudioFileMapEntry::ClampLoop() {
    if (!HasData()) return;
    const int32_t frames = GetNumFrames();
    if (frames < p_.loopStart) {
        if (frames >= audioData_->GetLoopStart()) {
            p_.loopStart = audioData_->GetLoopStart();
        } else {
            // Both lie beyond the frames: the loop starts at 0 for both.
            p_.loopStart = 0;
            audioData_->SetLoopStart(0);
        }
    }
    if (frames < p_.loopEnd) {
        if (frames >= audioData_->GetLoopEnd()) {
            p_.loopEnd = audioData_->GetLoopEnd();
        } else {
            audioData_->SetLoopEnd(frames);
            p_.loopEnd = frames;
        }
    }
}

void TAudioFileMapEntry::Refresh() {
    // Clamped first, so that the module never hears of a loop beyond the frames.
    ClampLoop();
    if (map_ != nullptr) map_->NotifyModule();
    // Setters come through here on each change, so the check for an existing analysis keeps them
    // from repeating it.
    if (p_.analysisWanted != 0 && HasData() && !audioData_->HasAnalysis()) audioData_->Analyse(0);
}

void TAudioFileMapEntry::SuspendForSampleLoad() {
    if (map_ != nullptr && map_->GetOwner() != nullptr) map_->GetOwner()->SuspendForSampleLoad();
}

void TAudioFileMapEntry::EndSampleLoad() {
    if (map_ != nullptr && map_->GetOwner() != nullptr) map_->GetOwner()->EndSampleLoad();
}

ISampleMapOwner* TAudioFileMapEntry::GetMapOwner() {
    return map_ != nullptr ? map_->GetOwner() : nullptr;
}

bool TAudioFileMapEntry::IsMapModified() {
    return map_ != nullptr && map_->IsModified() != 0;
}

// Without a map the answer is 0, which means the question is asked.
int32_t TAudioFileMapEntry::GetLoadAnswer() {
    return map_ != nullptr ? map_->GetLoadAnswer() : 0;
}

void TAudioFileMapEntry::SetLoadAnswer(int32_t answer) {
    if (map_ != nullptr) map_->SetLoadAnswer(answer);
}

int32_t TAudioFileMapEntry::GetAnalysisSaveAnswer() {
    return map_ != nullptr ? map_->GetAnalysisSaveAnswer() : 0;
}

void TAudioFileMapEntry::SetAnalysisSaveAnswer(int32_t answer) {
    if (map_ != nullptr) map_->SetAnalysisSaveAnswer(answer);
}
