// The check that a polyphonic audio routine gives, voice for voice, what its monophonic twin gives
// for one voice: the same random start state and the same random inputs are given to one memory of
// several voices and to one one-voice memory per voice, and every output slot is compared bit for
// bit after every frame. Memories that share one generator register (Noise, Random, Geiger) pass
// the register from voice to voice in voice order, as the polyphonic loop does.
#pragma once

#include "RoutineTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace voiceforms {

struct FormCase {
    int type;
    AudioRoutine mono;
    AudioRoutine poly;
    int inputs;
    int outputs;
    float rate;
    // Fills the start state of one voice's slots and the input of one frame; a null `state` keeps
    // the state random in 0 .. 1.
    void (*state)(float* slots, int count, std::mt19937& random) = nullptr;
    float inputLow = -1.0f;
    float inputHigh = 1.0f;
};

inline void ExpectSameVoiceForVoice(const FormCase& c, int voices, int frames, std::uint32_t seed) {
    using routinetest::FakeMem;
    ASSERT_NE(c.mono, nullptr) << c.type;
    ASSERT_NE(c.poly, nullptr) << c.type;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> input(c.inputLow, c.inputHigh);

    FakeMem poly = FakeMem::Poly(voices, c.inputs, c.outputs);
    poly.mem.mRateFactor = c.rate;
    poly.mem.mRandomState = kRandomStart;
    std::vector<std::unique_ptr<FakeMem>> mono;
    for (int v = 0; v < voices; ++v) {
        mono.push_back(std::unique_ptr<FakeMem>(new FakeMem(FakeMem::Mono(c.inputs, c.outputs))));
        mono.back()->mem.mRateFactor = c.rate;
        std::vector<float> slots(static_cast<std::size_t>(c.outputs));
        if (c.state != nullptr)
            c.state(slots.data(), c.outputs, random);
        else
            for (float& s : slots)
                s = unit(random);
        for (int j = 0; j < c.outputs; ++j) {
            mono.back()->Out(j) = slots[static_cast<std::size_t>(j)];
            poly.Out(j, v) = slots[static_cast<std::size_t>(j)];
        }
    }
    std::uint32_t shared = kRandomStart;
    for (int frame = 0; frame < frames; ++frame) {
        for (int k = 0; k < c.inputs; ++k)
            for (int v = 0; v < voices; ++v) {
                const float x = input(random);
                poly.In(k, v) = x;
                mono[static_cast<std::size_t>(v)]->In(k) = x;
            }
        c.poly(&poly.mem);
        for (int v = 0; v < voices; ++v) {
            FakeMem& m = *mono[static_cast<std::size_t>(v)];
            m.mem.mRandomState = shared;
            c.mono(&m.mem);
            shared = m.mem.mRandomState;
            for (int j = 0; j < c.outputs; ++j)
                ASSERT_EQ(routinetest::Bits(m.Out(j)), routinetest::Bits(poly.Out(j, v)))
                    << "type " << c.type << " frame " << frame << " voice " << v << " slot " << j;
        }
        ASSERT_EQ(shared, poly.mem.mRandomState) << "type " << c.type << " frame " << frame;
    }
}

} // namespace voiceforms
