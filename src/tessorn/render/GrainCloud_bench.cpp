// Benchmark of the Grain Cloud (225): a module of 8 voices in an instrument of an ensemble, its map
// one sample of one second, every voice keeping the module's maximum of 128 grains sounding (grains
// of 200 ms started every millisecond). Prints the share of one core that the cloud takes at
// 44.1 kHz, for the linear quality (median of several runs). The "grains" section of the
// benchmark program runs it.
#include "GrainCloud.h"
#include "GrainSettings.h"
#include "ModuleTypeId.h"
#include "AudioRoutineChooser.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TStr.h"
#include "TTessorn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

class CloudBenchController : public TTessorn {
public:
    bool IsBatchMode() const override { return true; }
};

// A one-channel 32-bit float WAV of `frames` frames at 44.1 kHz, a slow sine.
void WriteSample(const std::filesystem::path& path, std::int32_t frames) {
    TAudioFileBufList scratch;
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    TAudioFileBuf maker(nullptr, name.GetFileName(), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, 1, 44100, frames, 4);
    for (std::int32_t f = 0; f < frames; ++f)
        maker.GetAudioBuf()->SetSample(f, 0.5f * static_cast<float>(f % 441) / 441.0f, 0);
    maker.Save(name.GetFileName());
}

} // namespace

// `frames`: output frames per run (0: one second), fewer for an instruction count under valgrind.
void RunGrainCloudBench(const char* filter, long frames) {
    if (std::strstr("Grain Cloud (225) 128 grains", filter) == nullptr) return;
    constexpr int kVoices = 8;
    constexpr int kRuns = 5;
    const long kFrames = frames > 0 ? frames : 44100;
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_grain_cloud_bench";
    std::filesystem::create_directories(folder);
    const auto file = folder / "grain.wav";
    WriteSample(file, 44100);
    {
        CloudBenchController controller;
        TEnsemble ensemble(&controller);
        TSModul* top = ensemble.mpTopModule;
        TSModul* synth = top->InsertIntoParent(top->CreateModule(MT_Instrument));
        synth->mpInstr->mVoices = kVoices;
        TSModul* cloud = synth->InsertIntoParent(synth->CreateModule(MT_GrainCloud));
        TModuleMem* mem = cloud->mpMem;
        if (mem->mpOut == nullptr && mem->mppOut == nullptr) mem->SetVoiceLayout(ensemble.GetModuleHeap());
        TFileName name;
        name.SetPath(TStr(file.string().c_str()));
        if (cloud->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60) == nullptr ||
            cloud->mpVoiceAux == nullptr) {
            std::printf("Grain Cloud: no sample or no settings\n");
            return;
        }
        cloud->mpVoiceAux->maxGrains = 128;
        cloud->SetModeQuick(1);
        cloud->UpdateSampleVoiceStates(false);
        // Len 200 ms and Dist 1 ms in every voice; the other inputs unconnected.
        const std::size_t lanes = static_cast<std::size_t>(mem->VoiceStride());
        std::vector<float> length(lanes, 200.0f), distance(lanes, 1.0f);
        mem->mppInputs[kCloudLen] = length.data();
        mem->mppInputs[kCloudDist] = distance.data();
        const AudioRoutine routine = ChoosePolySamplingRoutine(*cloud);
        if (routine == nullptr) {
            std::printf("Grain Cloud: no routine\n");
            return;
        }
        for (int i = 0; i < 44100; ++i) // the cloud fills up
            routine(mem);
        std::vector<double> runs;
        for (int r = 0; r < kRuns; ++r) {
            const auto start = std::chrono::steady_clock::now();
            for (long i = 0; i < kFrames; ++i)
                routine(mem);
            const auto stop = std::chrono::steady_clock::now();
            runs.push_back(std::chrono::duration<double>(stop - start).count() * 44100.0 /
                           static_cast<double>(kFrames));
        }
        std::sort(runs.begin(), runs.end());
        const std::int32_t active = IntOf(mem->mppOut[GrainCloudState::mActiveCount][0]);
        std::printf("Grain Cloud (225) 128 grains, %d voices, linear: %.1f %% of one core at 44.1 kHz (%d "
                    "grains in voice 0; median of %d runs)\n",
                    kVoices, 100.0 * runs[runs.size() / 2], active, kRuns);
        for (int k = 0; k < mem->mNumInputs; ++k)
            mem->mppInputs[k] = ZeroBuffer;
    }
    std::filesystem::remove_all(folder);
}
