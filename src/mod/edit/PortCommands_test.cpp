// The port edits of the structure editor's menus: muting a port, renaming it, renumbering the
// numbered labels of a module in one step, and the mono switch of a module.
#include "PortCommands.h"

#include "EditTestSupport_test.h"
#include "SwitchCommands.h"
#include "TStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace edittest;

namespace portcommandstest {

std::string Text(const TStr& s) {
    return std::string(s.GetText(), static_cast<std::size_t>(s.GetLength()));
}

// Mute and unmute of either port class: the command's name, and the port's state after do, undo
// and redo; the step rebuilds the processing.
TEST(MutePortCmd, DoUndoRedoFollowTheFlagOnEitherSide) {
    struct Case {
        bool input;
        bool startMuted;
        bool mute;
        const char* name;
    };
    const Case cases[] = {
        {true, false, true, "Mute Inport on"},
        {true, true, false, "Mute Inport off"},
        {false, false, true, "Mute Outport on"},
        {false, true, false, "Mute Outport off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditStructure s;
        TSModul* add = s.Create(MT_Adder);
        TInPort* in = add->mppInPort[0];
        TOutPort* out = add->mppOutPort[0];
        auto isMuted = [&] { return c.input ? in->IsMuted() : out->IsMuted(); };
        if (c.startMuted) {
            if (c.input)
                in->Mute();
            else
                out->Mute();
        }
        std::unique_ptr<BaseCommand> command;
        if (c.input)
            command = std::make_unique<MutePortCmd<TInPort>>(in, c.mute, "Mute Inport");
        else
            command = std::make_unique<MutePortCmd<TOutPort>>(out, c.mute, "Mute Outport");
        EXPECT_EQ(command->GetName(), c.name);
        EXPECT_NE(command->GetUpdateFlags() & UpdateFlag::Processing, 0u);
        s.listener.Reset();
        s.undo().Execute(std::move(command));
        EXPECT_EQ(isMuted(), c.mute);
        EXPECT_EQ(s.listener.processing, 1);
        EXPECT_EQ(s.undo().GetUndoName(), c.name);
        s.undo().Undo();
        EXPECT_EQ(isMuted(), !c.mute);
        s.undo().Redo();
        EXPECT_EQ(isMuted(), c.mute);
    }
}

// A renamed port keeps its new name; undo gives back the name it had when the command ran, also an
// empty one. A macro's input renames the In terminal that stands for it.
TEST(PortLabelCmd, RenamesAndUndoesToTheNameItFound) {
    EditStructure s;
    TSModul* macro = s.Create(MT_Macro);
    TSModul* terminal = AddTerminal(s, macro, MT_In);
    TInPort* input = macro->mppInPort[0];
    input->SetName(TStr(""));
    s.undo().Execute(std::make_unique<PortLabelCmd>(input, TStr("Freq")));
    EXPECT_EQ(s.undo().GetUndoName(), "Rename Port");
    EXPECT_EQ(Text(input->mName), "Freq");
    EXPECT_EQ(Text(terminal->mName), "Freq");
    s.undo().Undo();
    EXPECT_EQ(Text(input->mName), "");
    s.undo().Redo();
    EXPECT_EQ(Text(input->mName), "Freq");

    TSModul* add = s.Create(MT_Adder);
    TOutPort* output = add->mppOutPort[0];
    const std::string before = Text(output->mName);
    s.undo().Execute(std::make_unique<PortLabelCmd>(output, TStr("Sum")));
    EXPECT_EQ(Text(output->mName), "Sum");
    s.undo().Undo();
    EXPECT_EQ(Text(output->mName), before);
}

// The numbered sides of each type take their default labels in one step; undo restores every old
// label at once; the other sides keep theirs.
TEST(RenumberPortLabels, NumberedSidesTakeDefaultLabelsInOneStep) {
    struct Case {
        int type;
        int inputs;
        int outputs;
        std::vector<int> relabelledInputs;
        std::vector<int> relabelledOutputs;
    };
    const Case cases[] = {
        {MT_Selector, 4, 1, {1, 2, 3}, {}},         {MT_RouterMTo1, 3, 1, {1, 2}, {}},
        {MT_Distributor, 2, 3, {}, {0, 1, 2}},      {MT_Router1ToM, 2, 3, {}, {0, 1, 2}},
        {MT_Crossfade, 5, 2, {1, 2, 3, 4}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EditStructure s;
        TSModul* module = CreateGrown(s, c.type, c.inputs, c.outputs);
        ASSERT_EQ(module->mNumInPorts, c.inputs);
        ASSERT_EQ(module->mNumOutPorts, c.outputs);
        // The default labels, as the ports make them, and then every port renamed by hand.
        std::vector<std::string> defaultIn, defaultOut;
        for (int i = 0; i < c.inputs; ++i) {
            module->mppInPort[i]->SetDefaultLabel();
            defaultIn.push_back(Text(module->mppInPort[i]->mName));
            module->mppInPort[i]->SetName(TStr("in%d", i));
        }
        for (int i = 0; i < c.outputs; ++i) {
            module->mppOutPort[i]->MakeDefaultLabel();
            defaultOut.push_back(Text(module->mppOutPort[i]->mName));
            module->mppOutPort[i]->SetName(TStr("out%d", i));
        }
        const int steps = s.undo().GetStepCount();
        RenumberPortLabels(*module);
        EXPECT_EQ(s.undo().GetStepCount(), steps + 1);
        EXPECT_EQ(s.undo().GetUndoName(), "Renumber Port-Labels");
        for (int i = 0; i < c.inputs; ++i) {
            const bool numbered = std::find(c.relabelledInputs.begin(), c.relabelledInputs.end(), i) !=
                                  c.relabelledInputs.end();
            EXPECT_EQ(Text(module->mppInPort[i]->mName), numbered ? defaultIn[i] : "in" + std::to_string(i))
                << i;
        }
        for (int i = 0; i < c.outputs; ++i) {
            const bool numbered = std::find(c.relabelledOutputs.begin(), c.relabelledOutputs.end(), i) !=
                                  c.relabelledOutputs.end();
            EXPECT_EQ(Text(module->mppOutPort[i]->mName),
                      numbered ? defaultOut[i] : "out" + std::to_string(i))
                << i;
        }
        s.undo().Undo();
        for (int i = 0; i < c.inputs; ++i)
            EXPECT_EQ(Text(module->mppInPort[i]->mName), "in" + std::to_string(i));
        for (int i = 0; i < c.outputs; ++i)
            EXPECT_EQ(Text(module->mppOutPort[i]->mName), "out" + std::to_string(i));
    }
}

// A Selector renumbered again changes no label but still records its step; a
// module without numbered labels records nothing.
TEST(RenumberPortLabels, DefaultLabelsStayButTheStepIsRecordedOtherTypesNone) {
    EditStructure s;
    TSModul* selector = s.Create(MT_Selector);
    RenumberPortLabels(*selector);
    std::vector<std::string> labels;
    for (int i = 0; i < selector->mNumInPorts; ++i)
        labels.push_back(Text(selector->mppInPort[i]->mName));
    int steps = s.undo().GetStepCount();
    RenumberPortLabels(*selector);
    EXPECT_EQ(s.undo().GetStepCount(), steps + 1);
    EXPECT_EQ(s.undo().GetUndoName(), "Renumber Port-Labels");
    for (int i = 0; i < selector->mNumInPorts; ++i)
        EXPECT_EQ(Text(selector->mppInPort[i]->mName), labels[static_cast<std::size_t>(i)]);

    TSModul* add = s.Create(MT_Adder);
    steps = s.undo().GetStepCount();
    RenumberPortLabels(*add);
    EXPECT_EQ(s.undo().GetStepCount(), steps);
}

// The mono switch: on makes the module monophonic, off polyphonic again; undo the opposite, and
// the step rebuilds the processing.
TEST(SetMonoCmd, SwitchesTheModulesVoiceModeAndUndoesToTheOpposite) {
    for (const bool mono : {true, false}) {
        SCOPED_TRACE(mono);
        EditStructure s(4);
        TSModul* noise = s.Create(MT_Noise);
        if (!mono) noise->ApplyMonoSetting();
        auto command = std::make_unique<SetMonoCmd>(noise, mono);
        EXPECT_EQ(command->GetName(), mono ? "Mono on" : "Mono off");
        EXPECT_NE(command->GetUpdateFlags() & UpdateFlag::Processing, 0u);
        s.undo().Execute(std::move(command));
        EXPECT_EQ(noise->IsForcedMono(), mono);
        s.undo().Undo();
        EXPECT_EQ(noise->IsForcedMono(), !mono);
    }
}

} // namespace portcommandstest
