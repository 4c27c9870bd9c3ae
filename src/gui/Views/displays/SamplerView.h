// SamplerView and TapedeckView: the wave displays of the samplers and of the tape decks. Both are
// waveform views that supply their data: the sampler the audio of the sample it plays (followed on
// every update, so that switching the playing entry shows the new wave at its own rate), the tape
// deck its tape's buffer up to the recorded length. The info line names the sample map (and the
// entry played) or the tape's file ("No buffer!" without a tape). On the tape deck's panel Copy,
// Cut and Paste edit the tape through the ensemble's audio clipboard; the edits run between blocks.
// UI thread only.
#pragma once

#include "WaveformView.h"

#include <cstdint>

class IAudioBuf;
class SamplerViewData;
class TapedeckViewData;

// Reads the frames of an audio buffer; channel -1 is the mean of the channels.
class AudioBufReader : public WaveDataReader {
public:
    void SetBuffer(IAudioBuf* buffer) { mpBuffer = buffer; }
    IAudioBuf* GetBuffer() const { return mpBuffer; }
    float Read(int32_t index, int32_t channel) override;

private:
    IAudioBuf* mpBuffer = nullptr;
};

class SamplerView : public WaveformView {
public:
    SamplerView(int32_t panel, TessornKGLControlContainer* parent, SamplerViewData& data);
    ~SamplerView() override;

    // The info line: the map's summary and the entry played.
    void ShowTableName() override;
    // A double click on the name label opens the module's properties; elsewhere the waveform's.
    int32_t OnLeftDoubleClick(QX::UIA::MouseButtonEvent& event) override;
    WaveDataReader* GetDataReader() override;
    bool HasData() const override;
    bool DataChanged() override;
    int32_t GetDataLength() const override;
    float GetSampleRate() const override;
    bool UpdateMapping() override;

    // The audio shown; null before the first update or without a sample.
    IAudioBuf* GetShownData() const { return mReader.GetBuffer(); }

private:
    // Takes the audio of the sample played and its rate; true when either changed.
    bool CheckSource();

    AudioBufReader mReader;
};

class TapedeckView : public WaveformView {
public:
    // The key that switches the mouse mode between select and control.
    static constexpr int32_t kKeyTab = 6;
    // The commands of the panel menu.
    static constexpr int32_t kCmdCopyData = 4025;
    static constexpr int32_t kCmdCutData = 4026;
    static constexpr int32_t kCmdPasteData = 4027;

    TapedeckView(int32_t panel, TessornKGLControlContainer* parent, TapedeckViewData& data);
    ~TapedeckView() override;

    // The info line: the tape's file, or "No buffer!".
    void ShowTableName() override;
    int32_t OnKeyDown(QX::UIA::KeyEvent& event) override;
    bool HandleCommand(int32_t id, int32_t phase, int32_t* value) override;
    // The selection into a new buffer that becomes the ensemble's audio clipboard.
    void CopyData() override;
    // Copy, then the selection taken out of the tape, the selection emptied at its start.
    void CutData() override;
    // The clipboard's audio over the selection, repeated when it is shorter.
    void PasteData() override;
    WaveDataReader* GetDataReader() override;
    bool HasData() const override;
    int32_t GetDataLength() const override;
    float GetSampleRate() const override;

private:
    AudioBufReader mReader;
};
