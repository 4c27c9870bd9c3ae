// Voice memories built by hand for the tests of the module routines: the inputs and outputs live
// in vectors of the test, so a routine can be run on them without a module tree or a heap.
#pragma once

#include "Common/Init_GP.h"
#include "ModuleRoutineTable.h"
#include "SharedTables.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "VoiceAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace routinetest {

class FakeMem {
public:
    // One voice: `inputs` input values, `outputs` output values; `lists` event connection lists.
    static FakeMem Mono(int inputs, int outputs, int lists = 0) { return FakeMem(1, inputs, outputs, lists); }
    // Several voices: per-voice arrays padded to whole groups of four.
    static FakeMem Poly(int voices, int inputs, int outputs, int lists = 0) {
        return FakeMem(voices, inputs, outputs, lists);
    }

    FakeMem(const FakeMem&) = delete;
    FakeMem& operator=(const FakeMem&) = delete;
    FakeMem(FakeMem&&) = delete;
    ~FakeMem() {
        if (mOwnsLists) mem.FreeLists();
    }

    // Input k of voice v (one voice: v is 0).
    float& In(int k, int v = 0) { return mInputs[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)]; }
    // Output j of voice v.
    float& Out(int j, int v = 0) {
        return mem.mNumVoices <= 1 ? mOutValues[static_cast<std::size_t>(j)]
                                   : mOutArrays[static_cast<std::size_t>(j)][static_cast<std::size_t>(v)];
    }
    // Points input k at another float (one voice) or per-voice array.
    void Feed(int k, const float* source) {
        mInputPointers[static_cast<std::size_t>(k)] = source;
        Rewire();
    }

    TModuleMem mem{};

private:
    FakeMem(int voices, int inputs, int outputs, int lists) {
        mem.mNumVoices = voices;
        mem.mNumInputs = inputs;
        mem.mNumOut = outputs;
        mem.mNumGroups = voices <= 1 ? 0 : (voices + kVoiceGroupSize - 1) / kVoiceGroupSize;
        mem.mRateFactor = 1.0f;
        const std::size_t stride = voices <= 1 ? 1 : static_cast<std::size_t>(mem.VoiceStride());
        mInputs.assign(static_cast<std::size_t>(inputs), std::vector<float>(stride, 0.0f));
        for (auto& input : mInputs)
            mInputPointers.push_back(input.data());
        if (voices <= 1) {
            mOutValues.assign(static_cast<std::size_t>(outputs) + 1, 0.0f);
        } else {
            mOutArrays.assign(static_cast<std::size_t>(outputs) + 1, std::vector<float>(stride, 0.0f));
            for (auto& array : mOutArrays)
                mOutPointers.push_back(array.data());
        }
        mem.mNumLists = lists;
        mem.BuildLists();
        mOwnsLists = true;
        Rewire();
    }
    void Rewire() {
        mem.mppInputs = mInputPointers.empty() ? nullptr : mInputPointers.data();
        mem.mpOut = mOutValues.empty() ? nullptr : mOutValues.data();
        mem.mppOut = mOutPointers.empty() ? nullptr : mOutPointers.data();
    }

    std::vector<std::vector<float>> mInputs;
    std::vector<const float*> mInputPointers;
    std::vector<float> mOutValues;
    std::vector<std::vector<float>> mOutArrays;
    std::vector<float*> mOutPointers;
    bool mOwnsLists = false;
};

// A module for a hand-built memory: active, unmuted, outside any ensemble.
inline std::unique_ptr<TSModul> MakeModule(TModuleMem& mem, int type = 110) {
    auto module = std::make_unique<TSModul>(nullptr, nullptr);
    module->mType = type;
    module->mFlags0 = 0;
    module->mpMem = &mem;
    mem.mpModule = module.get();
    mem.CopyModuleValues();
    return module;
}

// The calls that event routines of the tests received, in order.
struct Call {
    TModuleMem* target;
    std::int32_t voice;
    float value;
    bool operator==(const Call&) const = default;
};
inline std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}
inline void RecordCall(TModuleMem* target, std::int32_t voice, float value) {
    Calls().push_back({target, voice, value});
}

inline std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The shared tables for the tests of routines that read them. They need the platform library;
// the suite starts it unless another test already did, and leaves nothing behind.
class SharedTablesFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QX::GP::isStarted()) {
            ASSERT_TRUE(QX::GP::init(QX::GP::kLibraryVersion, QX::GP::kLibraryBuild));
            sStartedLibrary = true;
        }
        ASSERT_TRUE(InitAudioTables());
    }
    static void TearDownTestSuite() {
        ExitSharedTables();
        if (sStartedLibrary) QX::GP::exit();
        sStartedLibrary = false;
    }
    static inline bool sStartedLibrary = false;
};

// A module of the type with a voice memory of `voices` voices and `inputs` input ports.
struct Subject {
    Subject(int type, int voices, int inputs, int mode = 0, int32_t signal = TSModul::kSignalAudio)
        : mem(voices <= 1 ? FakeMem::Mono(0, 8) : FakeMem::Poly(voices, 0, 8)),
          module(MakeModule(mem.mem, type)) {
        module->mNumInPorts = inputs;
        module->mFlags1 = static_cast<uint8_t>(mode);
        module->mSignalKind = signal;
        mem.mem.CopyOwnerValues();
    }
    // The module has no port arrays: the count only stands for what the choosers read.
    ~Subject() { module->mNumInPorts = 0; }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    FakeMem mem;
    std::unique_ptr<TSModul> module;
};
// The fixed routines of a type's row in the module routine table: null for a type without a row
// and for a routine that a pick chooses by the module.
inline AudioRoutine MonoRoutineOf(int type) {
    const TypeRoutines* row = FindTypeRoutines(type);
    return row != nullptr ? row->mono.routine : nullptr;
}
inline AudioRoutine PolyRoutineOf(int type) {
    const TypeRoutines* row = FindTypeRoutines(type);
    return row != nullptr ? row->poly.routine : nullptr;
}
// The monophonic routine of an event id's row; null without a row.
inline EventRoutine EventRoutineOf(std::int32_t id) {
    const EventRoutines* row = FindEventRoutines(id);
    return row != nullptr ? row->mono : nullptr;
}
// How many of a family's type rows have fixed routines.
inline int FixedRoutineRows(std::span<const TypeRoutines> rows) {
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const TypeRoutines& row) { return row.mono.routine != nullptr; }));
}

} // namespace routinetest
