// A suite for modules that play samples of their map: an instrument to put them in, WAV files
// written into a folder of the test's own, map entries for them, and the module's cells, events and
// routine.
#pragma once

#include "AudioRoutineChooser.h"
#include "EnsembleTestSupport_test.h"
#include "EventRoutineChoice.h"
#include "IAudioBuf.h"
#include "ModuleTypeId.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "VoiceAccess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace samplemodules {

namespace fs = std::filesystem;

// A WAV of 32-bit float frames (channel c of frame f is signal(f, c)), written by the shared
// buffer's own writer.
inline void WriteWav(const fs::path& path, int32_t frames, int32_t channels, int32_t rate,
                     const std::function<float(int32_t, int32_t)>& signal) {
    // Declared before maker, which is given its address, so that it is destroyed after maker.
    TAudioFileBufList scratch;
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    TAudioFileBuf maker(nullptr, name.GetFileName(), &scratch);
    maker.GetAudioBuf()->SetFormat(1, 0, 32, channels, rate, frames, 4);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            maker.GetAudioBuf()->SetSample(f, signal(f, c), c);
    maker.SetSource(kSourceFile);
    maker.Save(name.GetFileName());
}

// Fixture whose tests work in one instrument, synth, with a folder emptied before and removed
// after each test. The usual order is Sampler, then AddSample to fill its map, then Event to play,
// and Cell or IntCell to read what the routine left in the module's memory.
class SampleModuleSuite : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("tessorn_samplers_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears files left by a run that ended before TearDown.
        fs::remove_all(folder);
        fs::create_directories(folder);
        synth = Make(ensemble.mpTopModule, MT_Instrument);
    }
    void TearDown() override { fs::remove_all(folder); }

    TSModul* Make(TSModul* parent, int type) { return parent->InsertIntoParent(parent->CreateModule(type)); }
    // The voice count is set on the shared instrument, so a later call with another count changes
    // it for the whole instrument, not just for the new module.
    TSModul* Sampler(int type, int voices = 1) {
        synth->mpInstr->mVoices = voices;
        TSModul* module = Make(synth, type);
        EXPECT_NE(module->mpMem, nullptr);
        // Cell reads through one of these two pointers, so a layout is made when both are null.
        if (module->mpMem->mpOut == nullptr && module->mpMem->mppOut == nullptr)
            module->mpMem->SetVoiceLayout(ensemble.GetModuleHeap());
        return module;
    }
    // Writes the WAV into the test's folder, then maps it over the key range and the velocities 0
    // to 127. The module must have a sample map.
    TAudioFileMapEntry* AddSample(TSModul* module, const char* file, int32_t frames, int32_t channels,
                                  int32_t rate, int32_t lowKey, int32_t highKey, int32_t rootKey,
                                  const std::function<float(int32_t, int32_t)>& signal) {
        WriteWav(folder / file, frames, channels, rate, signal);
        TFileName name;
        name.SetPath(TStr((folder / file).string().c_str()));
        return module->mpSampleMap->AddSamples(name.GetFileName(), lowKey, highKey, 0, 127, rootKey);
    }
    // With mpOut set there is one value per slot and the voice is ignored; otherwise mppOut is
    // indexed by slot, then voice.
    float Cell(TSModul* module, int slot, int voice = 0) {
        TModuleMem* mem = module->mpMem;
        return mem->mpOut != nullptr ? mem->mpOut[slot] : mem->mppOut[slot][voice];
    }
    std::int32_t IntCell(TSModul* module, int slot, int voice = 0) {
        return IntOf(Cell(module, slot, voice));
    }
    void Event(TSModul* module, std::int32_t id, float value, int voice = 0) {
        EventRoutine routine = GetEventFkt(*module, module->mpMem->mNumVoices, id);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(routine, nullptr) << id;
        routine(module->mpMem, voice, value);
    }
    AudioRoutine Routine(TSModul* module) {
        return module->mpMem->mNumVoices > 1 ? ChoosePolySamplingRoutine(*module)
                                             : ChooseMonoSamplingRoutine(*module);
    }

    // Declared before ensemble, which takes its address: members are destroyed in reverse order,
    // so the controller outlives the ensemble.
    enstest::RecordingController controller;
    TEnsemble ensemble{&controller};
    TSModul* synth = nullptr;
    fs::path folder;
};

} // namespace samplemodules
