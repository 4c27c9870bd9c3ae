// Support of the audio engine's tests: a module tree with its own audio controller and an offline
// host, modules with voice memory, lookups that the tests install for the control-rate routines,
// and for edits against running blocks a device that plays notes, a thread that runs its blocks
// and a voice made through the edit commands.
#pragma once

#include "ModuleRoutineChooser.h"
#include "MidiTables.h"
#include "ModTestSupport_test.h"
#include "ModuleCommands.h"
#include "OfflineEngineHost.h"
#include "TAudioIO.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace audiotest {

// A plain type with a routine for one and for several voices (Amp/Mixer with one channel: output
// 1 = output 0 x input 0), used wherever a module only needs an entry in the process list.
inline constexpr int kPlainType = 156;

// A tree whose ensemble has its own engine, as every ensemble of the program has.
inline std::unique_ptr<modtest::Tree> TreeWithEngine() {
    auto tree = std::make_unique<modtest::Tree>();
    TAudioIO::AttachNew(tree->ensemble);
    return tree;
}

// The engine under test: the tree's ensemble, a controller attached to it, and an offline host
// attached to the controller.
class Engine {
public:
    explicit Engine(int voices = 1, int inputChannels = 2, int outputChannels = 2)
        : tree(TreeWithEngine()), audio(std::make_unique<TAudioIO>(&tree->ensemble)),
          host(std::make_unique<OfflineEngineHost>(*audio, inputChannels, outputChannels)) {
        tree->top->mpInstr->mVoices = voices;
        tree->top->mpInstr->AllNotesOff(false); // the voice ring follows the count
    }
    ~Engine() {
        host.reset();
        audio.reset();
        tree->top->QueueVoiceMemoryRelease();
        tree->ensemble.ReleasePendingObjects();
    }

    // A child of the top structure with voice memory.
    TSModul* Add(int type) {
        TSModul* module = tree->Add(tree->top.get(), type);
        if (module->mpMem == nullptr) module->AllocVoiceMemory();
        TModuleMem* mem = module->mpMem;
        if (mem != nullptr && mem->mpOut == nullptr && mem->mppOut == nullptr)
            mem->SetVoiceLayout(tree->ensemble.GetModuleHeap());
        return module;
    }
    // Add, then entered into the process lists.
    TSModul* Enter(int type) {
        TSModul* module = Add(type);
        audio->AddModule(*module);
        return module;
    }

    std::unique_ptr<modtest::Tree> tree;
    std::unique_ptr<TAudioIO> audio;
    std::unique_ptr<OfflineEngineHost> host;
};

// An ensemble as the program makes it (a recording observer, its own audio controller), edited
// through the commands of its history. The observer is the document's plain one; the main
// controller's tests give theirs.
template <class Observer> struct EditedEnsembleOf {
    TSModul* Create(TSModul* parent, int type) {
        return modtest::CreateThroughHistory(ensemble, parent, type);
    }
    TSModul* Create(int type) { return Create(top, type); }
    void Wire(TSModul* from, int output, TSModul* to, int input) {
        modtest::WireThroughHistory(ensemble, from, output, to, input);
    }

    Observer controller;
    TEnsemble ensemble{&controller};
    TAudioIO& engine = TAudioIO::AttachNew(ensemble);
    TSModul* top = ensemble.mpTopModule;
};
using EditedEnsemble = EditedEnsembleOf<modtest::RecordingObserver>;

// A routine chooser whose control-rate routines a test gives (a null member keeps the model's
// choice), handed to an engine with TAudioIO::SetRoutineChooser; it must outlive the engine.
class ControlRateChooser : public ModuleRoutineChooser {
public:
    using Pick = AudioRoutine (*)(const TSModul& module);
    using EventPick = EventRoutine (*)(const TSModul& module);
    struct Picks {
        Pick tick = nullptr;
        Pick clock = nullptr;
        EventPick tempo = nullptr;
    };
    explicit ControlRateChooser(const Picks& picks) : mPicks(picks) {}
    TickRoutine ChooseTick(const TSModul& module) const override {
        return mPicks.tick != nullptr ? mPicks.tick(module) : ModuleRoutineChooser::ChooseTick(module);
    }
    ClockRoutine ChooseClock(const TSModul& module) const override {
        return mPicks.clock != nullptr ? mPicks.clock(module) : ModuleRoutineChooser::ChooseClock(module);
    }
    EventRoutine ChooseTempo(const TSModul& module) const override {
        return mPicks.tempo != nullptr ? mPicks.tempo(module) : ModuleRoutineChooser::ChooseTempo(module);
    }

private:
    Picks mPicks;
};

// A device for a thread that runs blocks one after the other: every block plays one note (on at
// its first frame, off at its middle frame) and keeps output channel 0. From note to note either
// the key moves on within an octave (velocity 100) or, at key 60, the velocity moves on from 41 to
// 120 and round again, so that a sampler looks its sample up anew. Counts the blocks run and those
// that sounded: a peak above `heardAbove` (0: any sample not silent). The host attaches itself to
// the controller while it exists.
class NoteDevice : public IEngineHost {
public:
    static constexpr int kFrames = 64;
    enum class Series { kKeys, kVelocities };

    explicit NoteDevice(TAudioIO& audio, Series series = Series::kKeys, float heardAbove = 0.0f)
        : mAudio(audio), mSeries(series), mHeardAbove(heardAbove),
          mVelocity(series == Series::kVelocities ? 40 : 100) {
        mAudio.SetEngineHost(this);
    }
    ~NoteDevice() override {
        if (mAudio.GetEngineHost() == this) mAudio.SetEngineHost(nullptr);
    }
    NoteDevice(const NoteDevice&) = delete;
    NoteDevice& operator=(const NoteDevice&) = delete;

    // One block on the calling thread; true when it sounded.
    bool RunBlock() {
        mOutput.fill(0.0f);
        float* outputs[1] = {mOutput.data()};
        mAudio.ProcessBlock(nullptr, outputs, 0, 1, kFrames);
        bool sounded = false;
        for (const float x : mOutput)
            sounded = sounded || !(std::fabs(x) <= mHeardAbove);
        blocks.fetch_add(1, std::memory_order_release);
        if (sounded) sounding.fetch_add(1, std::memory_order_relaxed);
        return sounded;
    }

    bool IsAudioRunning() const override { return true; }
    float* const* RouteInputs(float* const*, int) override { return mNoChannels; }
    float* const* RouteOutputs(float* const* device, int count) override {
        mRouted[0] = count > 0 ? device[0] : nullptr;
        mStep = 0; // a new block
        return mRouted;
    }
    bool NextMidiEvent(int frame, EngineMidiEvent& event, int& nextFrame) override {
        constexpr int kOff = kFrames / 2;
        nextFrame = -1;
        if (mStep == 0) {
            if (beforeNoteOn) beforeNoteOn();
            if (mSeries == Series::kVelocities) mVelocity = mVelocity >= 120 ? 40 : mVelocity + 1;
            event = EngineMidiEvent{0x90, static_cast<std::uint8_t>(60 + mKey),
                                    static_cast<std::uint8_t>(mVelocity), 0};
            mStep = 1;
            nextFrame = kOff;
            return true;
        }
        if (mStep == 1) {
            nextFrame = kOff;
            if (frame < kOff) return false;
            event = EngineMidiEvent{0x80, static_cast<std::uint8_t>(60 + mKey), 0, 0};
            if (mSeries == Series::kKeys) mKey = (mKey + 1) % 12;
            mStep = 2;
            nextFrame = -1;
            return true;
        }
        return false;
    }

    // Called on the block's thread before the note-on of every block that runs.
    std::function<void()> beforeNoteOn;
    std::atomic<long> blocks{0};
    std::atomic<long> sounding{0};

private:
    TAudioIO& mAudio;
    const Series mSeries;
    const float mHeardAbove;
    std::array<float, kFrames> mOutput{};
    float* mNoChannels[kChannels] = {};
    float* mRouted[kChannels] = {};
    int mStep = 0;
    int mKey = 0;
    int mVelocity;
};

// A simulated audio thread: runs one block after the other (the callable runs one) until it is
// stopped (or destroyed).
class BlockThread {
public:
    explicit BlockThread(std::function<void()> runBlock)
        : mThread([this, runBlock = std::move(runBlock)] {
              while (!mStop.load(std::memory_order_acquire))
                  runBlock();
          }) {}
    ~BlockThread() { Stop(); }
    BlockThread(const BlockThread&) = delete;
    BlockThread& operator=(const BlockThread&) = delete;
    void Stop() {
        mStop.store(true, std::memory_order_release);
        if (mThread.joinable()) mThread.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A voice tree of the top structure made through the commands of the ensemble's history (each
// refresh runs the processing update of the ensemble's own controller, which is the one attached
// to it), with the instrument's voice count given.
struct EditedVoice : modtest::Tree {
    explicit EditedVoice(int voices)
        : audio(TAudioIO::AttachNew(ensemble)), instrument(*top->mpInstr), undo(ensemble.GetUndoManager()) {
        instrument.SetVoiceNumbers(voices, -1, -1);
    }
    ~EditedVoice() {
        undo.Clear();
        top->QueueVoiceMemoryRelease();
        ensemble.ReleasePendingObjects();
    }
    TSModul* Create(int type) {
        TSModul* module = top->CreateModule(type);
        undo.Execute(std::make_unique<ModulCreateCommand>(module));
        return module;
    }
    void Wire(TSModul* from, int output, TSModul* to, int input) {
        undo.Execute(std::make_unique<WireCreateCommand>(to->mppInPort[input], from->mppOutPort[output]));
    }

    TAudioIO& audio;
    TInstr& instrument;
    UndoManager& undo;
};

// A voice that note-ons play: Gate 1 opens the envelope and sets the mixer's level, Gate 2 gives
// the envelope its sustain level, and the envelope reaches Audio Out through the mixer and the
// voice combiner.
struct GatedVoice : EditedVoice {
    static constexpr int kGate = 52;
    static constexpr int kEnvelope = 272; // ADSR: G, A, D, S, R
    static constexpr int kMixer = 156;    // Lvl, In
    static constexpr int kCombiner = 442;
    static constexpr int kSustainInput = 3;

    explicit GatedVoice(int voices) : EditedVoice(voices) {
        gate1 = Create(kGate);
        gate2 = Create(kGate);
        envelope = Create(kEnvelope);
        mixer = Create(kMixer);
        combiner = Create(kCombiner);
        out = Create(MT_AudioOut);
        Wire(gate1, 0, envelope, 0);
        Wire(gate1, 0, mixer, 0);
        Wire(gate2, 0, envelope, kSustainInput);
        Wire(envelope, 0, mixer, 1);
        Wire(mixer, 0, combiner, 0);
        Wire(combiner, 0, out, 0);
    }

    // Whether the wires are as made (after an undo, say).
    bool IsWired() const {
        auto feeds = [](const TSModul* from, const TSModul* to, int input) {
            return to->mppInPort[input]->mpSource == from->mppOutPort[0];
        };
        return top->mNumChildren == 6 && feeds(gate1, envelope, 0) && feeds(gate1, mixer, 0) &&
               feeds(gate2, envelope, kSustainInput) && feeds(envelope, mixer, 1) &&
               feeds(mixer, combiner, 0) && feeds(combiner, out, 0);
    }

    TSModul* gate1 = nullptr;
    TSModul* gate2 = nullptr;
    TSModul* envelope = nullptr;
    TSModul* mixer = nullptr;
    TSModul* combiner = nullptr;
    TSModul* out = nullptr;
};

// Whether the instrument's note-on table names the record.
inline bool InNoteOnTable(const TInstr& instrument, const TModuleMem* record) {
    for (const TMidiTableEntry& entry : instrument.GetMidiTables().Get(TMidiInTables::NoteOn).entries)
        if (entry.record == record) return true;
    return false;
}

inline AudioRoutine NoModuleRoutine(const TSModul&) {
    return nullptr;
}

inline EventRoutine NoModuleEventRoutine(const TSModul&) {
    return nullptr;
}

} // namespace audiotest
