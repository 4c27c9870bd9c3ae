/*
 * Renders blocks through a test host and checks the results exactly: the order of calls, the
 * number of control ticks, the samples and the levels. Most tests put a small routine in place of
 * a module's own, ask for a rebuild so that the chain takes it up, and then render. These routines
 * are plain functions that receive only a record, so they report through globals, which a test
 * resets before the render it measures. The two logging functions also need gAudio to point at the
 * engine being rendered.
 */
#include "TAudioIO.h"

#include "AudioProcessing.h"
#include "AudioTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using audiotest::Engine;
using audiotest::kPlainType;

namespace {

// --- The order of MIDI input and chain calls ---

const TAudioIO* gAudio = nullptr;
// Chain routine and MIDI handler append to the same log, so the order of its entries is the order
// of the calls.
std::vector<std::string> gLog;

// The frame number counts from the start of the current block, so it repeats from one block to the
// next.
void LogChain(TModuleMem*) {
    gLog.push_back("chain " + std::to_string(gAudio->GetCurrentFrame()));
}

// The status byte arrives split into kind and channel: 0x91 is logged as "1/1", 0x81 as "0/1" and
// 0xB2 as "3/2". The second data byte is not logged.
void LogMidi(TEnsemble*, std::int32_t, std::int32_t kind, std::int32_t channel, std::int32_t data1,
             std::int32_t) {
    gLog.push_back("midi " + std::to_string(gAudio->GetCurrentFrame()) + " " + std::to_string(kind) + "/" +
                   std::to_string(channel) + "/" + std::to_string(data1));
}

// Returns the first match with its two neighbours. An entry that is missing, or has no neighbour
// on one side, gives an empty vector, so the comparison fails instead of reading past the log.
std::vector<std::string> Around(const std::vector<std::string>& log, const std::string& entry) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i] == entry && i > 0 && i + 1 < log.size()) return {log[i - 1], log[i], log[i + 1]};
    return {};
}

TEST(BlockProcessing, AMidiEventIsHandledBetweenTheChainCallsOfTheFramesAroundIt) {
    Engine e;
    TSModul* module = e.Enter(kPlainType);
    e.audio->ReplaceModuleRoutine(*module, &LogChain);
    e.audio->RequestRebuild(true);
    // Both loggers dereference gAudio, so it has to be set before the first frame is rendered.
    gAudio = e.audio.get();
    gLog.clear();
    e.audio->SetMidiHandler(&LogMidi);
    e.host->QueueMidi(5, 0x91, 60, 100);
    e.host->QueueMidi(5, 0x81, 60, 0); // same frame: kept in order
    // The position counts from the start of the render, not of the block: 67 lies in the second
    // block of 64, at its frame 3.
    e.host->QueueMidi(64 + 3, 0xB2, 7, 90);
    e.host->Render(128, 64);

    EXPECT_EQ(Around(gLog, "midi 5 1/1/60"),
              (std::vector<std::string>{"chain 4", "midi 5 1/1/60", "midi 5 0/1/60"}));
    EXPECT_EQ(Around(gLog, "midi 5 0/1/60"),
              (std::vector<std::string>{"midi 5 1/1/60", "midi 5 0/1/60", "chain 5"}));
    // Frame 3 of the second block.
    EXPECT_EQ(Around(gLog, "midi 3 3/2/7"), (std::vector<std::string>{"chain 2", "midi 3 3/2/7", "chain 3"}));
    // One chain call for each of the 128 frames and one entry for each of the three events, so
    // nothing was dropped or handled twice.
    EXPECT_EQ(gLog.size(), 128u + 3u);
}

// --- Control rate ---

int gTicks = 0;
void CountTick(TModuleMem*) {
    ++gTicks;
}
// Null for the other types keeps them from adding to gTicks.
AudioRoutine TickOfPlainModules(const TSModul& module) {
    return module.mType == kPlainType ? &CountTick : nullptr;
}

TEST(BlockProcessing, TheControlRateGives400TicksPerSecondAtFractionalSpacing) {
    const audiotest::ControlRateChooser chooser({&TickOfPlainModules, nullptr, nullptr});
    // None of these sizes divides 44100, so the tick phase has to carry over block edges. A block
    // of 37 is shorter than the tick spacing, while one of 4096 holds about 37 ticks.
    for (const int block : {64, 37, 4096}) {
        Engine e;
        e.audio->SetRoutineChooser(chooser);
        EXPECT_EQ(e.audio->SetControlRate(0), 400);
        EXPECT_EQ(e.audio->GetFramesPerTick(), 110.25f);
        e.Enter(kPlainType);
        e.audio->RequestRebuild(true);
        // The first frame ticks; so does frame 44099: a second from then on has 400 ticks.
        gTicks = 0;
        e.host->Render(44100, block);
        EXPECT_EQ(gTicks, 401) << "blocks of " << block;
        gTicks = 0;
        e.host->Render(44100, block);
        EXPECT_EQ(gTicks, 400) << "blocks of " << block;
        // The engine's own count runs on over both renders, 401 + 400, while gTicks starts again
        // for each.
        EXPECT_EQ(e.audio->GetControlTicks(), 801u);
        // The spacing alternates between 110 and 111 frames: 4 ticks take 441 frames.
        gTicks = 0;
        e.host->Render(441 * 10, block);
        EXPECT_EQ(gTicks, 40);
    }
}

// --- The generated chain against the loop ---

// Deterministic routines over the one-voice memories (one input, two output values): a noise
// source, a filter and a feedback mixer that read input 0; each keeps its state in its outputs.
void Noise(TModuleMem* mem) {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same sequence in each run.
    mem->mRandomState = mem->mRandomState * 1664525u + 1013904223u;
    // Read as signed and divided by 2^31, the state becomes a sample from -1 to 1.
    mem->mpOut[0] = static_cast<float>(static_cast<std::int32_t>(mem->mRandomState)) * (1.0f / 2147483648.0f);
}

// The second output value is the filter's memory. With input 1 and memory 0 it becomes 0.25 and
// the output 0.375. The tiny constant keeps the memory in the normal float range when the input is
// zero.
void Smooth(TModuleMem* mem) {
    const float in = *mem->mppInputs[0];
    mem->mpOut[1] = mem->mpOut[1] * 0.75f + in * 0.25f + 1e-30f;
    mem->mpOut[0] = mem->mpOut[1] * 1.5f;
}

// The first line has to read the second output value before the next line replaces it, as that is
// the feedback from the previous frame.
void Mix(TModuleMem* mem) {
    mem->mpOut[0] = *mem->mppInputs[0] * 0.6f - mem->mpOut[1] * 0.3f;
    mem->mpOut[1] = mem->mpOut[0] * 0.999f + 1e-3f;
}

// Builds the same graph for either form, so that only the form can make the results differ.
// Returns the 6000 samples of output 0 followed by those of output 1.
std::vector<float> RenderChain(AudioLoopForm form) {
    Engine e;
    std::vector<TSModul*> modules;
    for (int i = 0; i < 24; ++i)
        modules.push_back(e.Enter(kPlainType));
    TSModul* output = e.Add(MT_AudioOut);
    // Wire by hand: module i reads module i-1; the output reads the last two.
    for (int i = 0; i < 24; ++i) {
        TModuleMem* mem = modules[static_cast<std::size_t>(i)]->mpMem;
        mem->mRandomState = 12345u + static_cast<std::uint32_t>(i);
        // The pattern repeats every three modules. Noise reads no input, so each group starts
        // afresh: the output module hears module 22 (Smooth) and 23 (Mix), both driven by the
        // noise of module 21.
        const AudioRoutine routine = i % 3 == 0 ? &Noise : (i % 3 == 1 ? &Smooth : &Mix);
        e.audio->ReplaceModuleRoutine(*modules[static_cast<std::size_t>(i)], routine);
        if (i >= 1) mem->mppInputs[0] = modules[static_cast<std::size_t>(i - 1)]->mpMem->mpOut;
    }
    for (int i = 0; i < 2 && i < output->mpMem->mNumInputs; ++i)
        output->mpMem->mppInputs[i] = modules[static_cast<std::size_t>(22 + i)]->mpMem->mpOut;
    e.audio->SetOutputModule(output);
    e.audio->SetChainOptions({form, false});
    e.audio->RequestRebuild(true);
    // Makes sure the requested form is really in use; otherwise the test could compare one form
    // with itself.
    EXPECT_EQ(e.audio->GetPublishedChain().loop->IsGenerated(), form == AudioLoopForm::Generated);
    e.audio->SetMasterGain(0.5f);
    // Uneven sizes, a single frame among them, make the modules' state cross block edges at
    // irregular places.
    const int blocks[] = {64, 1, 333, 17};
    e.host->Render(6000, blocks);
    std::vector<float> out = e.host->Output(0);
    out.insert(out.end(), e.host->Output(1).begin(), e.host->Output(1).end());
    return out;
}

TEST(BlockProcessing, TheGeneratedChainAndTheLoopAgreeBitForBit) {
    const std::vector<float> generated = RenderChain(AudioLoopForm::Generated);
    const std::vector<float> loop = RenderChain(AudioLoopForm::Loop);
    ASSERT_EQ(generated.size(), 12000u);
    ASSERT_EQ(loop.size(), generated.size());
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(generated.data(), loop.data(), generated.size() * sizeof(float)), 0);
    // The output is not trivially silent.
    int nonZero = 0;
    for (const float x : generated)
        nonZero += x != 0.0f ? 1 : 0;
    EXPECT_GT(nonZero, 11000);
}

// --- Outputs, levels and master gain ---

void WriteConstant(TModuleMem* mem) {
    mem->mpOut[0] = -0.25f;
    mem->mpOut[1] = 0.75f;
}

TEST(BlockProcessing, OutputsCarryTheMasterGainAndTheLevelsAreMeasured) {
    Engine e(1, 2, 2);
    TSModul* source = e.Enter(kPlainType);
    e.audio->ReplaceModuleRoutine(*source, &WriteConstant);
    TSModul* output = e.Add(MT_AudioOut);
    // Guards the two writes to mppInputs that follow.
    ASSERT_GE(output->mpMem->mNumInputs, 2);
    output->mpMem->mppInputs[0] = source->mpMem->mpOut;
    output->mpMem->mppInputs[1] = source->mpMem->mpOut + 1;
    e.audio->RequestRebuild(true);

    // Without the output module every routed output is silent.
    e.host->Render(32, 32);
    EXPECT_EQ(e.host->Output(0)[31], 0.0f);
    EXPECT_EQ(e.audio->GetOutputPeak1(), 0.0f);

    e.audio->SetOutputModule(output);
    e.audio->SetMasterGain(2.0f);
    e.host->SetInput(0, std::vector<float>(64, -0.125f));
    e.host->SetInput(1, std::vector<float>(64, 0.5f));
    e.host->Render(32, 32);
    // Output collects the frames of both renders, so index 63 is the last frame of the second one:
    // -0.25 * 2 = -0.5.
    EXPECT_EQ(e.host->Output(0)[63], -0.5f);
    EXPECT_EQ(e.host->Output(1)[63], 1.5f);
    // Output peaks are absolute values taken after the master gain; the input peaks below stay as
    // fed, 0.125 and not 0.25.
    EXPECT_EQ(e.audio->GetOutputPeak1(), 0.5f);
    EXPECT_EQ(e.audio->GetOutputPeak2(), 1.5f);
    EXPECT_EQ(e.audio->GetInputPeak1(), 0.125f);
    EXPECT_EQ(e.audio->GetInputPeak2(), 0.5f);
}

TEST(BlockProcessing, TheHiddenInputModuleCarriesTheDeviceInputs) {
    Engine e(1, 2, 2);
    TSModul* input = e.Add(MT_AudioIn);
    TSModul* output = e.Add(MT_AudioOut);
    ASSERT_GE(input->mpMem->mNumOut, 2);
    output->mpMem->mppInputs[0] = input->mpMem->mpOut + 1; // crossed over
    output->mpMem->mppInputs[1] = input->mpMem->mpOut;
    e.audio->SetPlayerModule(input);
    e.audio->SetOutputModule(output);
    std::vector<float> ramp(100);
    // Multiples of 1/128 are exact in a float, so the samples can be compared for equality after
    // passing through the chain.
    for (int i = 0; i < 100; ++i)
        ramp[static_cast<std::size_t>(i)] = static_cast<float>(i) / 128.0f;
    e.host->SetInput(0, ramp);
    // 100 frames in blocks of 7 end with a short block of 2.
    e.host->Render(100, 7);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(e.host->Output(1)[static_cast<std::size_t>(i)], ramp[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(e.host->Output(0)[static_cast<std::size_t>(i)], 0.0f);
    }
}

// --- Processor mode and measurement ---

bool gFlushToZeroSeen = false;
// The mode belongs to the processor state of the running thread, so it has to be read from inside
// a routine and not after the render.
void CheckFlushToZero(TModuleMem*) {
    gFlushToZeroSeen = IsFlushToZero();
}

int gCalcCalls = 0;
void CountCalc(TModuleMem*) {
    ++gCalcCalls;
}

TEST(BlockProcessing, RoutinesRunWithFlushToZero) {
    Engine e;
    TSModul* module = e.Enter(kPlainType);
    e.audio->ReplaceModuleRoutine(*module, &CheckFlushToZero);
    e.audio->RequestRebuild(true);
    gFlushToZeroSeen = false;
    e.host->Render(4, 4);
    EXPECT_TRUE(gFlushToZeroSeen);
}

TEST(BlockProcessing, MeasuringCallsTheCalcKernelsAndWritesSilence) {
    Engine e;
    TSModul* module = e.Enter(kPlainType);
    TSModul* output = e.Add(MT_AudioOut);
    e.audio->SetOutputModule(output);
    e.audio->ReplaceModuleRoutine(*module, &CountCalc); // routine and calc kernel alike
    e.audio->RequestRebuild(true);
    e.audio->SetModuleCpuProfiling(true);
    e.host->SetInput(0, std::vector<float>(2000, 1.0f));
    gCalcCalls = 0;
    e.host->Render(2000, 100);
    // One call per frame: 2000 frames in 20 blocks.
    EXPECT_EQ(gCalcCalls, 2000);
    for (const float x : e.host->Output(0))
        ASSERT_EQ(x, 0.0f);
    EXPECT_EQ(e.audio->GetModuleCpuLoad(1), 0.0); // no such entry
    e.audio->SetModuleCpuProfiling(false);
    EXPECT_EQ(e.audio->GetModuleCpuLoad(0), 0.0);
}

// A routine with real work in it, so that its share of the frame time is measurable.
volatile std::uint32_t gBusySink = 0;

// The result ends in a volatile variable, which keeps the loop from being dropped as dead code.
void Busy(TModuleMem*) {
    std::uint32_t x = gBusySink;
    for (int i = 0; i < 2000; ++i)
        x = x * 1664525u + 1013904223u;
    gBusySink = x;
}

TEST(BlockProcessing, ABusyModuleShowsItsLoadWhileMeasuring) {
    Engine e;
    TSModul* module = e.Enter(kPlainType);
    e.audio->ReplaceModuleRoutine(*module, &Busy);
    e.audio->RequestRebuild(true);
    e.audio->SetModuleCpuProfiling(true);
    EXPECT_EQ(e.audio->GetModuleCpuLoad(0), 0.0); // nothing measured yet
    // Enough blocks for the shown figure to be refreshed (four times a second of audio).
    e.host->Render(44100, 100);
    EXPECT_GT(e.audio->GetModuleCpuLoad(0), 0.0);
    e.audio->SetModuleCpuProfiling(false);
    // Switching the measurement off brings the figure back to zero, although it was above zero
    // just before.
    EXPECT_EQ(e.audio->GetModuleCpuLoad(0), 0.0);
}

} // namespace
