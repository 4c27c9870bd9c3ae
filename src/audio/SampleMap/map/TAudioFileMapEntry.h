// TAudioFileMapEntry: one sample of a sample map: the shared audio data of one audio file, the
// rectangle of keys and velocities it answers, and the settings it plays with (root key, tuning,
// gain, pan, play range, loop, tempo), with the values the sampling routines read for every note
// (the playback rate per hertz and the Beat Loop's length in sixteenth notes).
#pragma once

#include "IAudioFileBufClient.h"
#include "MapEntryParams.h"
#include "TProgressWorker.h"

#include "Files/FileName_GP.h"

#include <cstdint>

class TAudioFileBuf;
class TAudioFileMap;
class IAudioBuf;
class TInOut;

// Where the map editor's wave view of the entry stood: kept with the entry in memory (not in map
// files), so that every sample shows again as the user left it. A new entry has not been shown yet
// (frames per pixel 0).
struct WaveViewState {
    int32_t firstVisibleFrame = 0;
    float framesPerPixel = 0.0f;
    // 0 at the bottom of the amplitude scroll range (gain 1) to 1 at its top (largest gain).
    float amplitudeZoom = 0.0f;
};

class TAudioFileMapEntry : public TProgressWorker, public IAudioFileBufClient {
public:
    explicit TAudioFileMapEntry(TAudioFileMap* map);
    TAudioFileMapEntry(const TAudioFileMapEntry&) = delete;
    TAudioFileMapEntry& operator=(const TAudioFileMapEntry&) = delete;
    ~TAudioFileMapEntry() override;

    // Leaves the audio data (which deletes itself without clients).
    void ReleaseAudioData();
    TAudioFileMap* GetMap() const { return map_; }
    TAudioFileBuf* GetAudioData() const { return audioData_; }
    // The audio data holds samples (its source is not 0).
    bool HasData() const;
    // The sample rate of the audio data's buffer; 0 without one.
    int32_t GetSampleRate() const;
    // The frames of the audio data's buffer; 0 without one.
    int32_t GetNumFrames() const;

    // Takes the shared audio data of the file (loaded when new) and its loop.
    void LoadFromFile(const QX::GP::FileName& name);
    // Takes the shared audio data of the name without loading it; when that holds no data yet, it
    // becomes a float copy of the samples of an AKAI sample (16-bit words, one or two channels) with
    // the source 8, analysed when the map wants analysis. Throws std::logic_error for a sample of
    // another layout (the entry keeps the audio data, still empty).
    void LoadFromAkai(IAudioBuf& sample, const QX::GP::FileName& name);
    // Takes audio data made for it (the older single-sample records); becomes its first client.
    void AdoptAudioData(TAudioFileBuf* audioData);
    // A play range never set (start and end both negative) becomes the whole sample, at least 4
    // frames, once the audio data holds samples: a reader of the entry's record makes an end below
    // start + 4 into start + 4, so the range written must be the one played.
    void TakeWholeSampleIfUnset();

    // One entry record of a map stream: the audio data part, then the parameters of the version.
    // Throws "Sample-Map is corrupt." on a wrong chunk or a stream that ran out.
    void ReadFromStream(TInOut& in, int32_t version);
    void WriteToStream(TInOut& out, int32_t withAudioData);

    // The 19 stored parameters.
    const MapEntryParams& GetParams() const { return p_; }
    void SetParams(const MapEntryParams& params) { p_ = params; }

    int32_t GetLowKey() const { return p_.lowKey; }
    int32_t GetHighKey() const { return p_.highKey; }
    int32_t GetLowVelocity() const { return p_.lowVelocity; }
    int32_t GetHighVelocity() const { return p_.highVelocity; }
    int32_t GetRootKey() const { return p_.rootKey; }
    int32_t GetTranspose() const { return p_.transpose; }
    float GetTune() const { return p_.fineTune; }
    float GetGain() const { return p_.gain; }
    float GetPan() const { return p_.pan; }
    int32_t GetSampleStart() const { return p_.sampleStart; }
    int32_t GetSampleEnd() const { return p_.sampleEnd; }
    int32_t GetExtraSwitch() const { return p_.extraSwitch; }
    int32_t GetPlaybackOption() const { return p_.loopOn; }
    int32_t GetLoopAlternating() const { return p_.loopAlternating; }
    int32_t GetOption() const { return p_.option; }
    int32_t GetLoopStart() const { return p_.loopStart; }
    int32_t GetLoopEnd() const { return p_.loopEnd; }
    int32_t GetAnalysisWanted() const { return p_.analysisWanted; }
    int32_t GetTempo() const { return p_.tempo; }
    int32_t GetInline() const { return inline_; }
    int32_t GetBeatLength() const { return beatLength_; }
    float GetPlaybackRate() const { return playbackRate_; }
    int32_t GetIndex() const { return index_; }

    // Store only; the caller rebuilds the map's table.
    void SetLowKey(int32_t key) { p_.lowKey = key; }
    void SetHighKey(int32_t key) { p_.highKey = key; }
    void SetLowVelocity(int32_t velocity) { p_.lowVelocity = velocity; }
    void SetHighVelocity(int32_t velocity) { p_.highVelocity = velocity; }
    void SetIndex(int32_t index) { index_ = index; }
    // Store, retune and refresh.
    void SetRootKey(int32_t key);
    void SetCoarseTune(int32_t semitones);
    void SetTune(float semitones);
    // Store and refresh.
    void SetGain(float gain);
    void SetPan(float pan);
    void SetExtraSwitch(int32_t on);
    void SetPlaybackOption(int32_t loopOn);
    void SetLoopAlternating(int32_t on);
    void SetOption(int32_t option);
    void SetTempo(int32_t tempo);
    void SetAnalysisWanted(int32_t wanted);
    // Loop from max(start, 0) to at least that; loop on when length > 10, not alternating, option 0.
    void SetLoop(int32_t start, int32_t length);

    void UpdatePlaybackRate();
    void UpdateBeatCount();
    void Retune();
    void Reload();
    // Opens the samples in the program of the "EditorPath" setting, when they hold data and that
    // program exists.
    void OpenInSampleEditor();

    // Display state of the map editor.
    int32_t* GetEditorArea() { return editorArea_; }
    uint8_t IsSelected() const { return selected_; }
    void SetSelected(uint8_t selected) { selected_ = selected; }
    WaveViewState& GetWaveView() { return waveView_; }
    uint8_t GetMark() const { return mark_; }
    void SetMark(uint8_t mark) { mark_ = mark; }

    // IAudioFileBufClient.
    IProgressWorker* GetProgressWorker() override { return this; }
    // Clamps the loop to the frames, tells the owner, and analyses when analysis is wanted.
    void Refresh() override;
    void SuspendForSampleLoad() override;
    void EndSampleLoad() override;
    int32_t GetLoadAnswer() override;
    void SetLoadAnswer(int32_t answer) override;
    int32_t GetAnalysisSaveAnswer() override;
    void SetAnalysisSaveAnswer(int32_t answer) override;
    void SetDataInline(int32_t inlineData) override { inline_ = inlineData; }
    ISampleMapOwner* GetMapOwner() override;
    bool IsMapModified() override;

private:
    // Moves entries between maps (TakeEntriesFrom).
    friend class TAudioFileMap;

    void ClampLoop();
    // Makes the values read from a stream consistent (play range, loop, tempo, key rectangle).
    void MakeReadValuesConsistent(int32_t version);

    TAudioFileMap* map_;
    TAudioFileBuf* audioData_ = nullptr;
    // The stored parameters (keys, velocities, tuning, gain, pan, play range, loop, tempo).
    MapEntryParams p_;
    int32_t inline_ = 0;
    int32_t beatLength_ = 0;
    float playbackRate_ = 0.0f;
    int32_t index_ = -1;
    int32_t editorArea_[9] = {};
    [[maybe_unused]] uint8_t editorFlag_ = 0;
    uint8_t mark_ = 0;
    [[maybe_unused]] int32_t editorState_[3] = {};
    [[maybe_unused]] uint8_t editorSwitch_ = 1;
    uint8_t selected_ = 0;
    WaveViewState waveView_;
};
