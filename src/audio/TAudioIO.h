// TAudioIO: the ensemble's audio controller as far as the ensemble document needs it: the clock and
// deck switches, the control rate and tempo, the master level, the hidden player and output modules,
// the list of Start/Stop modules, and the processing update that hands the ensemble's deferred
// objects over and releases them once the new processing is in place.
//
// The processing lists themselves (routines, order, generated chain) are built by the engine; the
// update here is the point where that happens, with the audio thread stopped or waiting.
//
// The controller attaches itself to its ensemble as the module model's audio processing
// (AudioProcessingLink) for its whole life.
#pragma once

#include "AudioProcessingLink.h"

#include <atomic>
#include <cstdint>
#include <vector>

class TEnsemble;
class TSModul;
struct TModuleMem;

class TAudioIO : public IAudioProcessing {
public:
    static constexpr int32_t kMaxStartStopModules = 128;
    static constexpr int32_t kDefaultControlRate = 400;

    explicit TAudioIO(TEnsemble* ensemble);
    TAudioIO(const TAudioIO&) = delete;
    TAudioIO& operator=(const TAudioIO&) = delete;
    ~TAudioIO() override;

    // Rebuilds processing from the module (the ensemble's top structure after a structure or
    // voice-count change), then applies the ensemble's deferred entries (its morph-suspend counter
    // raised meanwhile) and releases them. UI thread.
    void UpdateProcessing(TSModul* module) override;

    // The module model's calls. No audio thread runs here yet: audio is stopped, every device
    // channel is available, and the process lists are built by the engine at the update.
    bool IsAudioRunning() const override { return false; }
    void AddModule(TSModul& module) override { (void)module; }
    void RemoveModule(TModuleMem* mem, bool rebuild) override { (void)mem, (void)rebuild; }
    void UpdateModuleRoutines(TSModul& module, bool rebuild) override { (void)module, (void)rebuild; }
    void SendTempo() override {}
    bool IsPlayerPlaying() const override { return false; }
    bool IsRecorderRecording() const override { return false; }
    bool IsDeviceChannelEnabled(int direction, int channel) const override
    {
        (void)direction, (void)channel;
        return true;
    }
    // How many processing updates ran.
    int32_t GetUpdateCount() const { return mUpdateCount; }

    // Ticks per second; 0 or less gives kDefaultControlRate. Also sets the samples per tick.
    void SetControlRate(int32_t hz);
    int32_t GetControlRate() const { return mControlRate; }
    // Sample frames per control-rate tick at the ensemble's sample rate (at least 1).
    int32_t GetSamplesPerTick() const { return mSamplesPerTick; }
    // Recomputes what depends on the ensemble's sample rate.
    void UpdateRateDependents();

    void SetTempo(float bpm) { mTempo.store(bpm, std::memory_order_relaxed); }
    float GetTempo() const { return mTempo.load(std::memory_order_relaxed); }

    // The master level in dB and the linear gain applied to the output (written by the root
    // instrument, read by the audio thread).
    void SetMasterLevelDb(float db) { mMasterLevelDb.store(db, std::memory_order_relaxed); }
    float GetMasterLevelDb() const { return mMasterLevelDb.load(std::memory_order_relaxed); }
    void SetMasterGain(float gain) { mMasterGain.store(gain, std::memory_order_relaxed); }
    float GetMasterGain() const { return mMasterGain.load(std::memory_order_relaxed); }

    // The hidden player-input (500) and device-output (501) modules, or none.
    void SetPlayerModule(TSModul* module) override { mpPlayerModule = module; }
    void SetOutputModule(TSModul* module) override { mpOutputModule = module; }
    TSModul* GetPlayerModule() const { return mpPlayerModule; }
    TSModul* GetOutputModule() const { return mpOutputModule; }

    // Start/Stop modules: at most kMaxStartStopModules, further ones are ignored; a record is listed
    // once. The list's storage is freed when it becomes empty.
    void AddStartStopModule(TModuleMem* record);
    void RemoveStartStopModule(TModuleMem* record);
    const std::vector<TModuleMem*>& GetStartStopModules() const { return mStartStopModules; }

    // Clock and deck switches.
    int32_t mExternalSync = 0;   // follows an external MIDI clock
    int32_t mSendMidiClock = 0;
    int32_t mPlayerStartMode = 0; // 1 with the clock, 2 on a MIDI note
    int32_t mPlayerStopMode = 0;
    float mDeckSyncStart = 0.0f;  // quarter notes
    float mDeckSyncLength = 0.0f; // quarter notes
    int32_t mDeckRestart = 0;
    int32_t mRecorderLoop = 0;
    int32_t mPlayerLoop = 0;
    int64_t mSampleCounter = 0;

private:
    TEnsemble* mpEnsemble;
    TSModul* mpPlayerModule = nullptr;
    TSModul* mpOutputModule = nullptr;
    int32_t mControlRate = kDefaultControlRate;
    int32_t mSamplesPerTick = 1;
    int32_t mUpdateCount = 0;
    std::atomic<float> mTempo{120.0f};
    std::atomic<float> mMasterLevelDb{0.0f};
    std::atomic<float> mMasterGain{1.0f};
    std::vector<TModuleMem*> mStartStopModules;
};
