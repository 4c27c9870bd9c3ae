// The whole kernel table: the polyphonic selectors hand out 268 kernels for 91 types (found through
// the type rows as the engine finds them), the sampling selectors their own; every kernel has all
// four forms, and no two kernels share a form.
#include "GrainDelay.h"
#include "KernelSelection.h"
#include "ModuleRoutineTable.h"
#include "RoutineTestSupport_test.h"
#include "SampleMemoryKernels.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kerneltabletest {

using routinetest::FakeMem;
using routinetest::MakeModule;

// The largest input count a growing module's kernels serve, and one beyond.
constexpr int kMostInputs = 65;

TEST(KernelTable, EveryKernelHasItsFourFormsAndNoFormServesTwoKernels) {
    std::set<const KernelForms*> kernels;
    std::set<int> types;
    for (int type = kernels::kFirstKernelType; type <= kernels::kLastKernelType; ++type) {
        if (FindTypeRoutines(type) == nullptr) continue;
        // The picks choose by the input count and, for the voice tools, by the voice count.
        for (const int voices : {3, 4})
            for (int inputs = 0; inputs <= kMostInputs; ++inputs) {
                FakeMem m = FakeMem::Poly(voices, 3, 8);
                auto module = MakeModule(m.mem, type);
                module->mNumInPorts = inputs;
                if (const KernelForms* forms = kernels::KernelFormsOf(*module)) {
                    kernels.insert(forms);
                    types.insert(type);
                }
                module->mNumInPorts = 0; // the module has no port arrays
            }
    }
    EXPECT_EQ(kernels.size(), 268u);
    EXPECT_EQ(types.size(), 91u);

    for (const int quality : {0, 1})
        kernels.insert(kernels::SingleDelayKernelForms(quality));
    for (const bool stereo : {false, true})
        for (const int quality : {0, 1, 2})
            kernels.insert(kernels::SampleLookupKernelForms(quality, stereo));
    for (const int quality : {0, 1, 2})
        kernels.insert(GrainDelay::GrainDelayKernelForms(quality));
    kernels.erase(nullptr);

    std::set<AudioRoutine> forms;
    for (const KernelForms* k : kernels) {
        for (const AudioRoutine form : {k->calc, k->upTo4, k->upTo8, k->any}) {
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(forms.insert(form).second) << "a form serves two kernels";
        }
    }
    EXPECT_EQ(kernels.size(), 268u + 11u);
}

} // namespace kerneltabletest
