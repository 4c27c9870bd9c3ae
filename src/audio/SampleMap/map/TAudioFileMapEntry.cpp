#include "TAudioFileMapEntry.h"

#include "SampleMapOwner.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TInOut.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Streams before this version hold fine tune and gain as integers and no layout word.
constexpr int32_t kFloatTuningVersion = 345;
// Streams before this version get the whole sample as play range when start and end are both 0.
constexpr int32_t kPlayRangeVersion = 331;
// Chunk sizes of an entry record: the layout word and 20 parameter words count as 96.
constexpr int32_t kEntryChunkSize = 96;

[[noreturn]] void ThrowCorrupt() {
    throw std::logic_error(SampleMapCorruptText());
}

void CheckNotFailed(TInOut& in) {
    if (in.IsFailed()) ThrowCorrupt();
}

// Skips n bytes of a chunk extension by reading them (the stream may have no seek).
void SkipBytes(TInOut& in, int64_t n) {
    char scrap[256];
    while (n > 0) {
        const int32_t piece = static_cast<int32_t>(n < 256 ? n : 256);
        if (in.Read(scrap, piece) != piece) ThrowCorrupt();
        n -= piece;
    }
}

int32_t ReadInt(TInOut& in) {
    int32_t value = 0;
    in.ReadInts(&value, 1);
    CheckNotFailed(in);
    return value;
}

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
    loopStart_ = audioData_->GetLoopStart();
    loopEnd_ = audioData_->GetLoopEnd();
    if (loopOn_ != 0 && loopStart_ == 0 && loopEnd_ == 0) loopEnd_ = GetNumFrames();
    // A play range never set becomes the whole sample, so that a reader of the entry's record
    // (which makes an end below start + 4 into start + 4) keeps playing all of it.
    if (sampleStart_ < 0 && sampleEnd_ < 0 && HasData()) {
        sampleStart_ = 0;
        sampleEnd_ = std::max(GetNumFrames(), 4);
    }
    if (map_ != nullptr && map_->GetOwner() != nullptr) {
        UpdatePlaybackRate();
        Refresh();
        UpdateBeatLength();
    }
    if (old != nullptr && old != audioData_) old->ReleaseClient(this);
}

void TAudioFileMapEntry::AdoptAudioData(TAudioFileBuf* audioData) {
    ReleaseAudioData();
    audioData_ = audioData;
}

MapEntryParams TAudioFileMapEntry::GetParams() const {
    MapEntryParams p;
    p.lowKey = lowKey_;
    p.highKey = highKey_;
    p.lowVelocity = lowVelocity_;
    p.highVelocity = highVelocity_;
    p.rootKey = rootKey_;
    p.transpose = transpose_;
    p.fineTune = fineTune_;
    p.gain = gain_;
    p.pan = pan_;
    p.sampleStart = sampleStart_;
    p.sampleEnd = sampleEnd_;
    p.extraSwitch = extraSwitch_;
    p.loopOn = loopOn_;
    p.loopAlternating = loopAlternating_;
    p.option = option_;
    p.loopStart = loopStart_;
    p.loopEnd = loopEnd_;
    p.analysisWanted = analysisWanted_;
    p.tempo = tempo_;
    return p;
}

void TAudioFileMapEntry::SetParams(const MapEntryParams& p) {
    lowKey_ = p.lowKey;
    highKey_ = p.highKey;
    lowVelocity_ = p.lowVelocity;
    highVelocity_ = p.highVelocity;
    rootKey_ = p.rootKey;
    transpose_ = p.transpose;
    fineTune_ = p.fineTune;
    gain_ = p.gain;
    pan_ = p.pan;
    sampleStart_ = p.sampleStart;
    sampleEnd_ = p.sampleEnd;
    extraSwitch_ = p.extraSwitch;
    loopOn_ = p.loopOn;
    loopAlternating_ = p.loopAlternating;
    option_ = p.option;
    loopStart_ = p.loopStart;
    loopEnd_ = p.loopEnd;
    analysisWanted_ = p.analysisWanted;
    tempo_ = p.tempo;
}

void TAudioFileMapEntry::ReadFromStream(TInOut& in, int32_t version) {
    TAudioFileMap* map = map_;
    const int32_t analyse = map != nullptr ? map->GetAnalysisWanted() : 0;
    TAudioFileBuf* data = TAudioFileBuf::GetOrCreateInstanceWithDataLoading(
        this, in, map != nullptr ? map->GetRegistry() : nullptr, analyse, version);
    if (data != audioData_) {
        ReleaseAudioData();
        audioData_ = data;
    }
    CheckNotFailed(in);

    if (version >= 316) {
        char tag[4] = {};
        if (in.Read(tag, 4) != 4 || std::memcmp(tag, "entr", 4) != 0) ThrowCorrupt();
        const int32_t size = ReadInt(in);
        if (size < kEntryChunkSize) ThrowCorrupt();
        const bool integerTuning = version < kFloatTuningVersion;
        if (!integerTuning) ReadInt(in); // parameter layout
        MapEntryParams params;
        if (!params.Read(in, integerTuning)) ThrowCorrupt();
        // The layout word and the 20 words count as 96; before the layout word, 20 words do.
        SkipBytes(in, static_cast<int64_t>(size) - kEntryChunkSize);
        SetParams(params);
    } else {
        lowKey_ = ReadInt(in);
        rootKey_ = ReadInt(in);
        transpose_ = ReadInt(in);
        fineTune_ = static_cast<float>(ReadInt(in)) * 0.01f;
        gain_ = static_cast<float>(ReadInt(in));
        if (version >= 191) pan_ = ReadFloat(in);
        sampleStart_ = ReadInt(in);
        sampleEnd_ = ReadInt(in);
        if (version >= 162) {
            extraSwitch_ = ReadInt(in);
            loopOn_ = ReadInt(in);
            loopAlternating_ = ReadInt(in);
            option_ = ReadInt(in);
        }
        loopStart_ = ReadInt(in);
        loopEnd_ = ReadInt(in);
        analysisWanted_ = ReadInt(in);
        tempo_ = ReadInt(in);
        if (loopEnd_ == 0 && audioData_ != nullptr) {
            loopStart_ = audioData_->GetLoopStart();
            loopEnd_ = audioData_->GetLoopEnd();
        }
    }
    MakeReadValuesConsistent(version);
    UpdatePlaybackRate();
    Refresh();
    UpdateBeatLength();
}

void TAudioFileMapEntry::MakeReadValuesConsistent(int32_t version) {
    if (version < kPlayRangeVersion && sampleStart_ == 0 && sampleEnd_ == 0) sampleEnd_ = GetNumFrames();
    if (sampleStart_ < 0) sampleStart_ = 0;
    if (static_cast<int64_t>(sampleEnd_) < static_cast<int64_t>(sampleStart_) + 4)
        sampleEnd_ = sampleStart_ > INT32_MAX - 4 ? INT32_MAX : sampleStart_ + 4;
    if (loopStart_ < 0) loopStart_ = 0;
    if (loopEnd_ < loopStart_) loopEnd_ = loopStart_;
    if (loopOn_ != 0 && loopStart_ == 0 && loopEnd_ == 0) loopEnd_ = GetNumFrames();
    // A stream's tempo of 0 or less would never end the beat-length estimate.
    if (tempo_ < 1) tempo_ = 1;
    // The table has cells for keys and velocities 0 .. 127 only.
    lowKey_ = Clamp127(lowKey_);
    highKey_ = highKey_ < -1 ? -1 : (highKey_ > 127 ? 127 : highKey_);
    lowVelocity_ = Clamp127(lowVelocity_);
    highVelocity_ = highVelocity_ < -1 ? -1 : (highVelocity_ > 127 ? 127 : highVelocity_);
}

void TAudioFileMapEntry::WriteToStream(TInOut& out, int32_t withAudioData) {
    if (audioData_ != nullptr) {
        audioData_->WriteToStream(out, withAudioData);
    } else {
        // An entry without audio data writes an empty name and no data.
        TAudioFileBuf empty(nullptr, QX::GP::FileName(), nullptr);
        empty.WriteToStream(out, 0);
    }
    out.Write("entr", 4);
    const int32_t head[2] = {kEntryChunkSize, 1};
    out.WriteInts(head, 2);
    GetParams().Write(out);
}

void TAudioFileMapEntry::SetRootKey(int32_t key) {
    rootKey_ = key;
    Retune();
}

void TAudioFileMapEntry::SetTranspose(int32_t semitones) {
    transpose_ = semitones;
    Retune();
}

void TAudioFileMapEntry::SetTune(float semitones) {
    fineTune_ = semitones;
    Retune();
}

void TAudioFileMapEntry::SetGain(float gain) {
    gain_ = gain;
    Refresh();
}

void TAudioFileMapEntry::SetPan(float pan) {
    pan_ = pan;
    Refresh();
}

void TAudioFileMapEntry::SetExtraSwitch(int32_t on) {
    extraSwitch_ = on;
    Refresh();
}

void TAudioFileMapEntry::SetPlaybackOption(int32_t loopOn) {
    loopOn_ = loopOn;
    Refresh();
}

void TAudioFileMapEntry::SetLoopAlternating(int32_t on) {
    loopAlternating_ = on;
    Refresh();
}

void TAudioFileMapEntry::SetOption(int32_t option) {
    option_ = option;
    Refresh();
}

void TAudioFileMapEntry::SetTempo(int32_t tempo) {
    tempo_ = tempo;
    Refresh();
}

void TAudioFileMapEntry::SetAnalysisWanted(int32_t wanted) {
    analysisWanted_ = wanted;
    if (wanted != 0 && audioData_ != nullptr && !audioData_->HasAnalysis() && map_ != nullptr)
        map_->ResetAnswers();
    Refresh();
}

void TAudioFileMapEntry::SetLoop(int32_t start, int32_t length) {
    const int32_t s = start < 0 ? 0 : start;
    const int64_t end = static_cast<int64_t>(start) + length;
    const int32_t e = end < s ? s : (end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end));
    if (audioData_ != nullptr) audioData_->SetLoop(s, e - s);
    SetLoopAlternating(0);
    SetOption(0);
    loopStart_ = s;
    loopEnd_ = e;
    SetPlaybackOption(length > 10 ? 1 : 0);
}

void TAudioFileMapEntry::UpdatePlaybackRate() {
    if (audioData_ == nullptr) return;
    double system = 44100.0;
    if (map_ != nullptr && map_->GetOwner() != nullptr) {
        const double rate = map_->GetOwner()->GetSystemSampleRate();
        if (rate > 0.0) system = rate;
    }
    const double r = GetSampleRate();
    // Semitones from the root key, summed in double so that no key read from a stream overflows.
    const float exponent = static_cast<float>(69.0 - rootKey_ + transpose_) + fineTune_;
    const double power = std::pow(2.0, static_cast<double>(exponent * 0.0833333358f));
    playbackRate_ = static_cast<float>(r * power / (system * 440.0));
}

void TAudioFileMapEntry::UpdateBeatLength() {
    double b = 1.0;
    double length = 0.0;
    if (audioData_ != nullptr && audioData_->GetAudioBuf() != nullptr)
        length = audioData_->GetAudioBuf()->GetLengthMs();
    // A tempo below 1 counts as 1, so that the doubling ends.
    const double beat = 60000.0 / static_cast<double>(tempo_ < 1 ? 1 : tempo_);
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

void TAudioFileMapEntry::ClampLoop() {
    if (!HasData()) return;
    const int32_t frames = GetNumFrames();
    if (frames < loopStart_) {
        if (frames >= audioData_->GetLoopStart()) {
            loopStart_ = audioData_->GetLoopStart();
        } else {
            // Both lie beyond the frames: the loop starts at 0 for both.
            loopStart_ = 0;
            audioData_->SetLoopStart(0);
        }
    }
    if (frames < loopEnd_) {
        if (frames >= audioData_->GetLoopEnd()) {
            loopEnd_ = audioData_->GetLoopEnd();
        } else {
            audioData_->SetLoopEnd(frames);
            loopEnd_ = frames;
        }
    }
}

void TAudioFileMapEntry::Refresh() {
    ClampLoop();
    if (map_ != nullptr) map_->NotifyModule();
    if (analysisWanted_ != 0 && HasData() && !audioData_->HasAnalysis()) audioData_->Analyse(0);
}

void TAudioFileMapEntry::SuspendForSampleLoad() {
    if (map_ != nullptr && map_->GetOwner() != nullptr) map_->GetOwner()->SuspendForSampleLoad();
}

void TAudioFileMapEntry::EndSampleLoad() {
    if (map_ != nullptr && map_->GetOwner() != nullptr) map_->GetOwner()->EndSampleLoad();
}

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
