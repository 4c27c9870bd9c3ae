// The structure-icon commands of instruments and macros: picture and index through the history,
// the frame index after a picture change, and the picture manager's client counts while the
// commands live and after they leave the history.
#include "PictureCommands.h"

#include "CtrlData.h"
#include "EditTestSupport_test.h"
#include "ModuleTreeStream.h"
#include "PanelPictureTestSupport_test.h"
#include "SharedBmp.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class StructIconCommands : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TBmpManager::Records().empty()); }
    void TearDown() override {
        s.undo().Clear();
        TBmpManager::Clear();
    }
    // A registered picture of one pixel column and `frames` frames.
    static IBmp* Picture(const char* path, int frames) {
        return TBmpManager::MakeRecord(paneltest::PatternPicture(1, frames), TStr(path))->mpPicture.get();
    }
    static int Clients(const char* path) {
        const SharedBmp* record = TBmpManager::FindByPath(TStr(path));
        return record != nullptr ? record->GetClientCount() : 0;
    }
    static IBmp* Icon(const TSModul* module) {
        return module->mpPicture != nullptr ? module->mpPicture->mpPicture.get() : nullptr;
    }
    static int Index(const TSModul* module) {
        if (module->mpModViewData == nullptr) return 0; // a new structure's index
        return dynamic_cast<const ModViewWithStructureData&>(*module->mpModViewData).mPictureOption;
    }

    edittest::EditStructure s;
};

TEST_F(StructIconCommands, CarryTheirNames) {
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* macro = s.Create(MT_Macro);
    const struct {
        std::unique_ptr<BaseCommand> command;
        const char* name;
    } cases[] = {
        {std::make_unique<SetInstrStructBmpCmd>(instrument, nullptr), "Set Instrument Structure Icon"},
        {std::make_unique<SetInstrStructBmpCmd>(instrument, 1), "Set Instrument Structure Icon Index"},
        {std::make_unique<SetMacroStructBmpCmd>(macro, nullptr), "Set Macro Structure Icon"},
        {std::make_unique<SetMacroStructBmpCmd>(macro, 1), "Set Macro Structure Icon Index"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command->GetName(), c.name);
}

// Picture and index changes of a macro done, undone and redone, with the frame index after a
// picture change and the client counts of both pictures at each step.
TEST_F(StructIconCommands, PictureAndIndexUndoAndRedoWithTheirClientCounts) {
    TSModul* macro = s.Create(MT_Macro);
    IBmp* eight = Picture("eight.tga", 8);
    IBmp* three = Picture("three.tga", 3);
    // The records need a client to stay: each test picture has one holder besides the commands.
    TBmpManager::RegisterClient(eight, s.top.get());
    TBmpManager::RegisterClient(three, s.top.get());
    ASSERT_EQ(Index(macro), 0);

    s.undo().Execute(std::make_unique<SetMacroStructBmpCmd>(macro, eight));
    EXPECT_EQ(Icon(macro), eight);
    EXPECT_EQ(Index(macro), 0);
    EXPECT_EQ(Clients("eight.tga"), 3) << "holder, command, macro";
    s.undo().Execute(std::make_unique<SetMacroStructBmpCmd>(macro, 5));
    EXPECT_EQ(Index(macro), 5);
    // Fewer frames than the index: the index starts again at 0.
    s.undo().Execute(std::make_unique<SetMacroStructBmpCmd>(macro, three));
    EXPECT_EQ(Icon(macro), three);
    EXPECT_EQ(Index(macro), 0);
    EXPECT_EQ(Clients("eight.tga"), 4) << "holder and three commands (the index one's old picture)";
    EXPECT_EQ(Clients("three.tga"), 3) << "holder, command, macro";

    s.ensemble.Undo();
    EXPECT_EQ(Icon(macro), eight);
    EXPECT_EQ(Index(macro), 5);
    EXPECT_EQ(Clients("eight.tga"), 5);
    EXPECT_EQ(Clients("three.tga"), 2);
    s.ensemble.Redo();
    EXPECT_EQ(Icon(macro), three);
    EXPECT_EQ(Index(macro), 0);
    for (int k = 0; k < 3; ++k)
        s.ensemble.Undo();
    EXPECT_EQ(Icon(macro), nullptr);
    EXPECT_EQ(Index(macro), 0);
    EXPECT_EQ(Clients("eight.tga"), 4) << "holder and three commands";
    for (int k = 0; k < 3; ++k)
        s.ensemble.Redo();
    EXPECT_EQ(Icon(macro), three);

    // The commands leave the history: the macro keeps the picture it shows, and that picture its
    // record.
    s.undo().Clear();
    EXPECT_EQ(Clients("eight.tga"), 1);
    EXPECT_EQ(Clients("three.tga"), 2);
    TBmpManager::UnregisterClient(eight, s.top.get());
    TBmpManager::UnregisterClient(three, s.top.get());
    EXPECT_EQ(TBmpManager::FindByPath(TStr("eight.tga")), nullptr);
    ASSERT_NE(TBmpManager::FindByPicture(three), nullptr);
    EXPECT_EQ(macro->mpPicture, TBmpManager::FindByPicture(three));
}

// The frame index after a picture change of an instrument, by the index before it (an index not
// below the frame count starts again at 0); and a change to no picture, undone, brings the picture
// and the index back.
TEST_F(StructIconCommands, TheIndexFollowsThePicturesFrameCount) {
    TSModul* instrument = s.Create(MT_Instrument);
    IBmp* three = Picture("three.tga", 3);
    TBmpManager::RegisterClient(three, s.top.get());
    const struct { int before, after; } cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 0}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        s.undo().Execute(std::make_unique<SetInstrStructBmpCmd>(instrument, nullptr));
        s.undo().Execute(std::make_unique<SetInstrStructBmpCmd>(instrument, c.before));
        s.undo().Execute(std::make_unique<SetInstrStructBmpCmd>(instrument, three));
        EXPECT_EQ(Index(instrument), c.after);
        s.undo().Execute(std::make_unique<SetInstrStructBmpCmd>(instrument, nullptr));
        EXPECT_EQ(Icon(instrument), nullptr);
        EXPECT_EQ(Index(instrument), c.after);
        s.ensemble.Undo();
        EXPECT_EQ(Icon(instrument), three);
        s.ensemble.Undo();
        EXPECT_EQ(Icon(instrument), nullptr);
        EXPECT_EQ(Index(instrument), c.before);
    }
    s.undo().Clear();
    EXPECT_EQ(Clients("three.tga"), 1);
    TBmpManager::UnregisterClient(three, s.top.get());
    EXPECT_TRUE(TBmpManager::Records().empty());
}

// The picture commands of the Picture and Multi Picture controls.
class BitmapCommands : public StructIconCommands {
protected:
    // A registered picture of `frames` frames of 12 x 8 pixels, stacked, with stretching borders
    // top and bottom (height kept) or left and right (width kept) when asked.
    static IBmp* Frames(const char* path, int frames, int borders = 0) {
        auto picture = std::make_unique<IBmp>();
        EXPECT_TRUE(picture->create(12, 8 * frames));
        picture->setFrameCount(frames);
        picture->setTopBottomBorders((borders & 1) != 0);
        picture->setLeftRightBorders((borders & 2) != 0);
        return TBmpManager::MakeRecord(std::move(picture), TStr(path))->mpPicture.get();
    }
    static CtrlViewData& Record(TSModul* module, int32_t panel) {
        return *module->mpCtrlData->GetData(panel);
    }
};

TEST_F(BitmapCommands, CarryTheirNames) {
    TSModul* picture = s.Create(MT_Picture);
    EXPECT_EQ(SetBitmapBmpCmd(picture, nullptr).GetName(), "Set Picture");
    EXPECT_EQ(SetBitmapBmpCmd(picture, 2).GetName(), "Set Picture Index");
}

// A new picture sizes both panels to its frame (less the stretching side); undo gives both panels
// the sizes they had, redo the picture's again.
TEST_F(BitmapCommands, UndoOfSetPictureRestoresThePanelSizes) {
    const struct Case {
        int type;
        int borders;
        TPoint after;
    } cases[] = {
        {MT_Picture, 0, TPoint(12, 8)},
        {MT_MultiPicture, 0, TPoint(12, 8)},
        {MT_Picture, 1, TPoint(12, 30)},
        {MT_Picture, 2, TPoint(40, 8)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        TSModul* module = s.Create(c.type);
        ASSERT_NE(module->mpBitmapViewParams, nullptr);
        EXPECT_EQ(Record(module, 1).GetCtrlSize(), TPoint(32, 32)) << "a new picture control";
        Record(module, 1).SetCtrlSize(TPoint(40, 30));
        Record(module, 2).SetCtrlSize(TPoint(50, 20));
        const std::string path = "frames" + std::to_string(n++) + ".tga";
        IBmp* picture = Frames(path.c_str(), 3, c.borders);
        s.undo().Execute(std::make_unique<SetBitmapBmpCmd>(module, picture));
        EXPECT_EQ(module->mpBitmapViewParams->GetPicture(), picture);
        EXPECT_EQ(Record(module, 1).GetCtrlSize(), c.after);
        s.ensemble.Undo();
        EXPECT_EQ(module->mpBitmapViewParams->GetPicture(), nullptr);
        EXPECT_EQ(Record(module, 1).GetCtrlSize(), TPoint(40, 30));
        EXPECT_EQ(Record(module, 2).GetCtrlSize(), TPoint(50, 20));
        s.ensemble.Redo();
        EXPECT_EQ(module->mpBitmapViewParams->GetPicture(), picture);
        EXPECT_EQ(Record(module, 1).GetCtrlSize(), c.after);
    }
}

// The frame a Picture shows, by the index before a new picture of three frames, through undo.
TEST_F(BitmapCommands, TheFrameIndexStaysBelowTheFrameCount) {
    TSModul* module = s.Create(MT_Picture);
    IBmp* three = Frames("three.tga", 3);
    TBmpManager::RegisterClient(three, s.top.get());
    const struct { int before, after; } cases[] = {{0, 0}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        s.undo().Execute(std::make_unique<SetBitmapBmpCmd>(module, c.before));
        EXPECT_EQ(module->mpBitmapViewParams->GetPictureIndex(), c.before);
        s.undo().Execute(std::make_unique<SetBitmapBmpCmd>(module, three));
        EXPECT_EQ(module->mpBitmapViewParams->GetPictureIndex(), c.after);
        s.ensemble.Undo();
        EXPECT_EQ(module->mpBitmapViewParams->GetPictureIndex(), c.before);
        s.ensemble.Undo();
    }
    s.undo().Clear();
    TBmpManager::UnregisterClient(three, s.top.get());
}

// The panel pictures of instruments and macros: the picture and the picture option kept in the
// holder, through the history, with the client counts while the commands live; "<none>" (no
// picture) undone brings back both the picture and the option.
class PanelPictureCommands : public StructIconCommands {
protected:
    struct Owner {
        TSModul* module;
        std::function<std::unique_ptr<BaseCommand>(IBmp*)> picture;
        std::function<std::unique_ptr<BaseCommand>(int32_t)> index;
        std::function<IBmp*()> shown;
        std::function<int32_t()> option;
    };
    Owner Instrument() {
        TSModul* m = s.Create(MT_Instrument);
        return {m, [m](IBmp* p) { return std::make_unique<SetInstrPanelBmpCmd>(m, p); },
                [m](int32_t i) { return std::make_unique<SetInstrPanelBmpCmd>(m, i); },
                [m] { return m->mpInstr->GetBackgroundPicture(); },
                [m] { return dynamic_cast<InstrData&>(*m->mpCtrlData).mPictureOption; }};
    }
    Owner Macro() {
        TSModul* m = s.Create(MT_Macro);
        return {m, [m](IBmp* p) { return std::make_unique<SetMacroPanelBmpCmd>(m, p); },
                [m](int32_t i) { return std::make_unique<SetMacroPanelBmpCmd>(m, i); },
                [m] { return dynamic_cast<MacroData&>(*m->mpCtrlData).GetPicture(); },
                [m] { return dynamic_cast<MacroData&>(*m->mpCtrlData).mPictureOption; }};
    }
};

TEST_F(PanelPictureCommands, CarryTheirNames) {
    TSModul* instrument = s.Create(MT_Instrument);
    TSModul* macro = s.Create(MT_Macro);
    const struct {
        std::unique_ptr<BaseCommand> command;
        const char* name;
    } cases[] = {
        {std::make_unique<SetInstrPanelBmpCmd>(instrument, nullptr), "Set Instrument Panel Picture"},
        {std::make_unique<SetInstrPanelBmpCmd>(instrument, 1), "Set Instrument Panel Picture Index"},
        {std::make_unique<SetMacroPanelBmpCmd>(macro, nullptr), "Set Macro Panel Picture"},
        {std::make_unique<SetMacroPanelBmpCmd>(macro, 1), "Set Macro Panel Picture Index"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command->GetName(), c.name);
}

TEST_F(PanelPictureCommands, PictureAndOptionThroughTheHistory) {
    IBmp* four = Picture("four.tga", 4);
    IBmp* two = Picture("two.tga", 2);
    TBmpManager::RegisterClient(four, s.top.get());
    TBmpManager::RegisterClient(two, s.top.get());
    for (Owner o : {Instrument(), Macro()}) {
        SCOPED_TRACE(o.picture(nullptr)->GetName());
        ASSERT_EQ(o.shown(), nullptr);
        s.undo().Execute(o.picture(four));
        EXPECT_EQ(o.shown(), four);
        EXPECT_EQ(Clients("four.tga"), 3) << "holder, command, owner";
        s.undo().Execute(o.index(3));
        EXPECT_EQ(o.option(), 3);
        // Two frames: the option 3 starts again at 0.
        s.undo().Execute(o.picture(two));
        EXPECT_EQ(o.shown(), two);
        EXPECT_EQ(o.option(), 0);
        // "<none>": the picture goes, the option stays.
        s.undo().Execute(o.picture(nullptr));
        EXPECT_EQ(o.shown(), nullptr);
        EXPECT_EQ(o.option(), 0);
        EXPECT_EQ(Clients("two.tga"), 3) << "holder and the two commands that name it";

        s.ensemble.Undo();
        EXPECT_EQ(o.shown(), two);
        s.ensemble.Undo();
        EXPECT_EQ(o.shown(), four);
        EXPECT_EQ(o.option(), 3);
        s.ensemble.Undo();
        EXPECT_EQ(o.option(), 0);
        s.ensemble.Redo();
        s.ensemble.Redo();
        EXPECT_EQ(o.shown(), two);
        EXPECT_EQ(o.option(), 0);
        s.ensemble.Redo();
        EXPECT_EQ(o.shown(), nullptr);
        s.undo().Clear();
        EXPECT_EQ(Clients("four.tga"), 1);
        EXPECT_EQ(Clients("two.tga"), 1);
    }
    TBmpManager::UnregisterClient(four, s.top.get());
    TBmpManager::UnregisterClient(two, s.top.get());
    EXPECT_TRUE(TBmpManager::Records().empty());
}

// Commands on a module that holds no such picture change nothing.
TEST_F(PanelPictureCommands, LeaveOtherModulesAlone) {
    TSModul* knob = s.Create(MT_Knob);
    IBmp* two = Picture("two.tga", 2);
    TBmpManager::RegisterClient(two, s.top.get());
    s.undo().Execute(std::make_unique<SetInstrPanelBmpCmd>(knob, two));
    s.undo().Execute(std::make_unique<SetMacroPanelBmpCmd>(knob, two));
    s.undo().Execute(std::make_unique<SetMacroPanelBmpCmd>(knob, 1));
    s.ensemble.Undo();
    s.ensemble.Undo();
    s.ensemble.Undo();
    s.undo().Clear();
    EXPECT_EQ(Clients("two.tga"), 1);
    TBmpManager::UnregisterClient(two, s.top.get());
}

} // namespace
