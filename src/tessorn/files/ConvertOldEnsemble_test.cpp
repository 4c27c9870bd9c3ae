// Ensembles of the older layout: loose modules of the top structure move into "Master" with In and
// Out terminals in place of the wires that crossed; a current ensemble and one beyond the tables'
// bounds stay as they are.
#include "TTessorn.h"
#include "ConvertOldEnsemble.h"

#include "EnsembleTestSupport_test.h"
#include "Files/FileTypeManager_GP.h"
#include "MessageRecorder.h"
#include "ModuleCommands.h"
#include "PortBlockCommands.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "WireCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace convertoldensembletest {

constexpr int kSaw = 170;

// An ensemble whose top structure is built through the creation, port-block and wire commands of
// its history.
struct OldLayout {
    // The limit must stay above the longest build here. In the refusal test each group takes five
    // commands (instrument, port block, terminal, loose module, wire), so 41 groups take 205. The
    // tests compare step counts, which would mean little if old steps were dropped on the way.
    OldLayout() { ensemble.GetUndoManager().SetLimit(1000); }
    ~OldLayout() {
        // This body runs while the ensemble and the controller are both still alive. The commands
        // were built with raw pointers to modules and ports, so the history is emptied before the
        // pending objects are released.
        ensemble.GetUndoManager().Clear();
        ensemble.ReleasePendingObjects();
    }

    UndoManager& undo() { return ensemble.GetUndoManager(); }

    TSModul* Create(TSModul* parent, int type) {
        // CreateModule only makes the module; executing the command puts it into the parent and
        // adds a step to the history. The tests need those steps to see whether a conversion keeps
        // or drops them.
        TSModul* module = parent->CreateModule(type);
        undo().Execute(std::make_unique<ModulCreateCommand>(module));
        return module;
    }
    TSModul* Create(int type) { return Create(top, type); }

    // An instrument of the top structure with In and Out terminals for its ports.
    TSModul* Instrument(int inputs, int outputs) {
        // Each port gets a block of one at index k, then its terminal with the same index.
        // Instrument(1, 1) therefore runs five commands: the instrument, an input block, an In, an
        // output block and an Out.
        TSModul* instrument = Create(MT_Instrument);
        for (int k = 0; k < inputs; ++k) {
            undo().Execute(std::make_unique<PortBlockCreateCommand>(instrument, k, 1, 0, 0));
            Terminal(instrument, MT_In, k);
        }
        for (int k = 0; k < outputs; ++k) {
            undo().Execute(std::make_unique<PortBlockCreateCommand>(instrument, 0, 0, k, 1));
            Terminal(instrument, MT_Out, k);
        }
        return instrument;
    }
    void Terminal(TSModul* structure, int type, int index) {
        TSModul* terminal = structure->CreateModule(type);
        // Set before the command runs, so that the terminal already carries its port index when it
        // enters the structure.
        terminal->mTerminalIndex = index;
        undo().Execute(std::make_unique<ModulCreateCommand>(terminal));
    }

    void Wire(TSModul* from, int output, TSModul* to, int input) {
        // The command takes the receiving input first and the source output second, the reverse of
        // this method's order. Neither index is checked, so the ports must already exist.
        undo().Execute(std::make_unique<WireCreateCommand>(to->mppInPort[input], from->mppOutPort[output]));
    }

    std::vector<TSModul*> Children(TSModul* structure) const {
        // A copy of the child pointers in order. Comparing two copies shows whether modules were
        // added, removed, replaced or reordered.
        return std::vector<TSModul*>(structure->mppChild, structure->mppChild + structure->mNumChildren);
    }
    // The children of the type.
    static std::vector<TSModul*> OfType(TSModul* structure, int type) {
        // Matches keep their child order, which the tests rely on when they index the result. Only
        // direct children are searched.
        std::vector<TSModul*> found;
        for (int i = 0; i < structure->mNumChildren; ++i)
            if (structure->mppChild[i]->mType == type) found.push_back(structure->mppChild[i]);
        return found;
    }
    TSModul* Master() const {
        // Master is recognised by its name among the direct children of the top structure. A null
        // result means that no conversion took place, which the refusal test checks.
        for (int i = 0; i < top->mNumChildren; ++i)
            if (std::string(top->mppChild[i]->mName.GetText()) == "Master") return top->mppChild[i];
        return nullptr;
    }

    // The order of these three members matters: the ensemble is given the controller's address and
    // top is read from the ensemble. Destruction runs the other way, so the ensemble goes before
    // its controller.
    enstest::RecordingOf<TTessorn> controller;
    TEnsemble ensemble{&controller};
    TSModul* top = ensemble.mpTopModule;
};

// Gives the output port that feeds the input, or null when nothing is wired to it. Comparing it
// with an entry of mppOutPort checks the source module and the output index at once.
TOutPort* SourceOf(TSModul* module, int input) {
    return module->mppInPort[input]->mpSource;
}

class ConvertOldEnsembleTest : public enstest::PlatformSuite {
protected:
    // The recorded messages outlive a single test, so they are cleared here; otherwise the checks
    // for no message, or for exactly one, would count those of an earlier test.
    void SetUp() override { tessorn::testing::clearRecordedMessages(); }
};

TEST_F(ConvertOldEnsembleTest, ATopStructureOfInstrumentsStaysWithItsHistory) {
    OldLayout s;
    TSModul* first = s.Instrument(1, 1);
    TSModul* second = s.Instrument(1, 0);
    // The audio output is not an instrument, yet it does not count as loose either: it has to stay
    // in the top structure and keep the conversion from starting.
    TSModul* output = s.Create(MT_AudioOut);
    s.Wire(first, 0, second, 0);
    s.Wire(first, 0, output, 0);
    const std::vector<TSModul*> before = s.Children(s.top);
    const int steps = s.undo().GetStepCount();
    ASSERT_TRUE(s.undo().CanUndo());

    ConvertOldEnsemble(s.ensemble);

    EXPECT_EQ(s.Children(s.top), before);
    EXPECT_EQ(s.undo().GetStepCount(), steps);
    EXPECT_TRUE(s.undo().CanUndo());
    EXPECT_EQ(SourceOf(second, 0), first->mppOutPort[0]);
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

TEST_F(ConvertOldEnsembleTest, LooseModulesMoveIntoMasterWiredInTheirPlace) {
    OldLayout s;
    TSModul* synth = s.Instrument(1, 1);
    TSModul* a = s.Create(kSaw); // feeds the instrument
    TSModul* b = s.Create(kSaw); // fed by the instrument
    s.Wire(a, 0, synth, 0);
    s.Wire(synth, 0, b, 0);
    // Of the three wires only the first two cross the border between loose modules and
    // instruments. This one lies inside the group, so it must add no port to Master.
    s.Wire(a, 0, b, 1); // a wire between the two loose modules
    // The names let the test tell the two apart after the move, when it looks the modules up again
    // inside Master instead of using the pointers a and b.
    a->mName = "A";
    b->mName = "B";
    ASSERT_TRUE(s.undo().CanUndo());

    ConvertOldEnsemble(s.ensemble);

    TSModul* master = s.Master();
    ASSERT_NE(master, nullptr);
    // The instrument stays the same object in first place, and Master is appended after it.
    EXPECT_EQ(s.Children(s.top), (std::vector<TSModul*>{synth, master}));
    EXPECT_EQ(master->mType, MT_Instrument);
    // Master must have an instrument record of its own and not share that of the top structure.
    EXPECT_NE(master->mpInstr, s.top->mpInstr);
    EXPECT_EQ(master->mpInstr->mRecallByParent, 1);
    EXPECT_EQ(master->mpInstr->mStoreByParent, 1);
    ASSERT_EQ(master->mNumInPorts, 1);
    ASSERT_EQ(master->mNumOutPorts, 1);
    const std::vector<TSModul*> saws = OldLayout::OfType(master, kSaw);
    const std::vector<TSModul*> ins = OldLayout::OfType(master, MT_In);
    const std::vector<TSModul*> outs = OldLayout::OfType(master, MT_Out);
    // These sizes are asserted because the lines below index the vectors.
    ASSERT_EQ(saws.size(), 2u);
    ASSERT_EQ(ins.size(), 1u);
    ASSERT_EQ(outs.size(), 1u);
    TSModul* movedA = saws[0];
    TSModul* movedB = saws[1];
    EXPECT_STREQ(movedA->mName.GetText(), "A");
    EXPECT_STREQ(movedB->mName.GetText(), "B");
    // Terminals are numbered separately for each direction, so the first In and the first Out both
    // have index 0.
    EXPECT_EQ(ins[0]->mTerminalIndex, 0);
    EXPECT_EQ(outs[0]->mTerminalIndex, 0);

    // Outside: the instrument feeds Master's input, Master's output feeds the instrument.
    EXPECT_EQ(SourceOf(master, 0), synth->mppOutPort[0]);
    EXPECT_EQ(SourceOf(synth, 0), master->mppOutPort[0]);
    // Inside: the In terminal feeds B, A feeds the Out terminal, and A still feeds B.
    EXPECT_EQ(SourceOf(movedB, 0), ins[0]->mppOutPort[0]);
    EXPECT_EQ(SourceOf(outs[0], 0), movedA->mppOutPort[0]);
    EXPECT_EQ(SourceOf(movedB, 1), movedA->mppOutPort[0]);

    // The conversion is no step of the history.
    EXPECT_FALSE(s.undo().CanUndo());
    EXPECT_FALSE(s.undo().CanRedo());
    // CanUndo was true before the conversion, so the steps that built the layout are gone too.
    // Undo on the empty history must leave the converted structure alone.
    s.undo().Undo();
    EXPECT_EQ(s.Children(s.top), (std::vector<TSModul*>{synth, master}));
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

TEST_F(ConvertOldEnsembleTest, WiresFromOneOutsideOutputShareOneTerminal) {
    struct Case {
        const char* what;
        int sources; // instruments, each feeding the loose modules from its output
        int fedPerSource;
        int expectedInTerminals;
    };
    // The number of In terminals follows the outside outputs, not the wires: three wires from one
    // output need one terminal, and four wires from two outputs need two.
    const Case cases[] = {
        {"one output feeds three modules", 1, 3, 1},
        {"two outputs feed two modules each", 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldLayout s;
        std::vector<TSModul*> sources;
        for (int k = 0; k < c.sources; ++k) {
            TSModul* source = s.Instrument(0, 1);
            sources.push_back(source);
            for (int m = 0; m < c.fedPerSource; ++m)
                s.Wire(source, 0, s.Create(kSaw), 0);
        }

        ConvertOldEnsemble(s.ensemble);

        TSModul* master = s.Master();
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->mNumInPorts, c.expectedInTerminals);
        // The loose modules feed nothing outside, so Master gets no outputs.
        EXPECT_EQ(master->mNumOutPorts, 0);
        const std::vector<TSModul*> ins = OldLayout::OfType(master, MT_In);
        ASSERT_EQ(static_cast<int>(ins.size()), c.expectedInTerminals);
        const std::vector<TSModul*> saws = OldLayout::OfType(master, kSaw);
        ASSERT_EQ(static_cast<int>(saws.size()), c.sources * c.fedPerSource);
        for (int k = 0; k < c.sources; ++k) {
            EXPECT_EQ(SourceOf(master, k), sources[k]->mppOutPort[0]);
            // The fan-out moves inside: one wire runs from the source to Master, and the In
            // terminal then feeds all the modules that the source fed before.
            EXPECT_EQ(ins[k]->mppOutPort[0]->GetNumConnections(), c.fedPerSource);
            // The modules were created source by source and must keep that order. In the second
            // case k = 1 and m = 0 give saws[2], the first module fed by the second source.
            for (int m = 0; m < c.fedPerSource; ++m)
                EXPECT_EQ(SourceOf(saws[k * c.fedPerSource + m], 0), ins[k]->mppOutPort[0]) << k << "," << m;
        }
    }
}

TEST_F(ConvertOldEnsembleTest, MoreThanFortyGroupsAreRefusedAndTheEnsembleStays) {
    OldLayout s;
    // Each loose module is fed by a different output, so none can share a terminal. That makes 41
    // groups, one more than the tables hold.
    for (int k = 0; k < ConversionTables::kMaxGroups + 1; ++k)
        s.Wire(s.Instrument(0, 1), 0, s.Create(kSaw), 0);
    const std::vector<TSModul*> before = s.Children(s.top);
    const int steps = s.undo().GetStepCount();

    ConvertOldEnsemble(s.ensemble);

    EXPECT_EQ(s.Children(s.top), before);
    EXPECT_EQ(s.Master(), nullptr);
    EXPECT_EQ(s.undo().GetStepCount(), steps);
    // The wires must also survive the refusal: each loose module is still fed directly by an
    // instrument.
    for (TSModul* saw : OldLayout::OfType(s.top, kSaw)) {
        ASSERT_NE(SourceOf(saw, 0), nullptr);
        EXPECT_EQ(SourceOf(saw, 0)->mpMod->mType, MT_Instrument);
    }
    TMessageText message(20263);
    // The expected text is composed from the same message number, so its wording may change
    // freely. The literal 40 has to follow kMaxGroups if that bound changes.
    message.SetArg(1, TStr("40"));
    ASSERT_EQ(tessorn::testing::recordedMessages().size(), 1u);
    EXPECT_EQ(tessorn::testing::recordedMessages()[0].text, message.Compose().GetText());

    // Forty groups still convert.
    OldLayout fits;
    for (int k = 0; k < ConversionTables::kMaxGroups; ++k)
        fits.Wire(fits.Instrument(0, 1), 0, fits.Create(kSaw), 0);
    ConvertOldEnsemble(fits.ensemble);
    ASSERT_NE(fits.Master(), nullptr);
    EXPECT_EQ(fits.Master()->mNumInPorts, ConversionTables::kMaxGroups);
}

// The controller converts an ensemble of the older layout when it loads the file; the converted
// ensemble saves and loads without a second conversion.
TEST_F(ConvertOldEnsembleTest, TheControllersLoadConvertsTheOldLayout) {
    const auto folder = std::filesystem::temp_directory_path() / "tessorn_convert_old_ensemble_test";
    // The folder name is fixed, and a failed assertion returns before the removal at the end, so
    // leftovers of an earlier run are cleared first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto nameOf = enstest::PlatformNameOf;
    const auto lastMessage = [] {
        const auto& messages = tessorn::testing::recordedMessages();
        return messages.empty() ? std::string() : messages.back().text;
    };

    OldLayout s;
    TSModul* synth = s.Instrument(1, 1);
    TSModul* a = s.Create(kSaw);
    TSModul* b = s.Create(kSaw);
    s.Wire(a, 0, synth, 0);
    s.Wire(synth, 0, b, 0);
    // Saving does not convert: the file holds the loose modules as built, which gives the load
    // below something to convert.
    ASSERT_TRUE(s.controller.SaveEnsembleFile(nameOf(folder / "Old.ens"))) << lastMessage();

    OldLayout loaded;
    ASSERT_TRUE(loaded.controller.LoadEnsembleFile(nameOf(folder / "Old.ens"))) << lastMessage();
    // Both top and Master() use the top module pointer taken at construction, so loading has to
    // fill that same object and not replace it.
    TSModul* master = loaded.Master();
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(loaded.top->mNumChildren, 2);
    TSModul* loadedSynth = loaded.top->mppChild[0];
    EXPECT_EQ(OldLayout::OfType(master, kSaw).size(), 2u);
    EXPECT_EQ(SourceOf(master, 0), loadedSynth->mppOutPort[0]);
    EXPECT_EQ(SourceOf(loadedSynth, 0), master->mppOutPort[0]);
    EXPECT_FALSE(loaded.undo().CanUndo());

    ASSERT_TRUE(loaded.controller.SaveEnsembleFile(nameOf(folder / "New.ens"))) << lastMessage();
    OldLayout again;
    ASSERT_TRUE(again.controller.LoadEnsembleFile(nameOf(folder / "New.ens"))) << lastMessage();
    ASSERT_EQ(again.top->mNumChildren, 2);
    // Master holds four children here: two moved modules, one In and one Out. The same count after
    // the second load shows that nothing was wrapped or added again.
    EXPECT_EQ(again.top->mppChild[1]->mNumChildren, master->mNumChildren);
    EXPECT_EQ(OldLayout::OfType(again.top->mppChild[1], MT_Instrument).size(), 0u) << "no Master in Master";
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
    std::filesystem::remove_all(folder);
}

} // namespace convertoldensembletest
