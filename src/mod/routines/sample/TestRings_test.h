// Rings of a delay buffer for the tests of the sample-memory modules, standing in for the engine's:
// one ring of `frames` frames (and the guard frames) per voice.
#pragma once

#include "IDelayBuffer.h"
#include "TAudioBuf.h"

#include <cstdint>
#include <memory>
#include <vector>

class TestRings : public TBase, public IDelayBuffer {
public:
    TestRings(int voices, int frames) : frames_(frames) { SetNumVoices(voices); }
    int32_t GetNumVoices() const override { return static_cast<int32_t>(rings_.size()); }
    void SetNumVoices(int32_t voices) override {
        while (static_cast<int32_t>(rings_.size()) < voices)
            rings_.push_back(std::make_unique<TAudioBuf>(1, 0, 32, 1, 44100, frames_, kGuardFrames));
    }
    int32_t GetMaxDelayTime() const override { return 0; }
    int32_t GetMaxDelayFrames() const override { return frames_; }
    void SetMaxDelayTime(int32_t) override {}
    void SetMaxDelayFrames(int32_t) override {}
    IAudioBuf* GetVoiceBuffer(int32_t voice) override {
        return rings_[static_cast<std::size_t>(voice)].get();
    }
    void SaveToFile(const QX::GP::FileName&) override {}
    int32_t GetSaveVoice() const override { return 0; }
    void SetSaveVoice(int32_t) override {}
    void UpdateSampleRate() override {}

private:
    int frames_;
    std::vector<std::unique_ptr<TAudioBuf>> rings_;
};
