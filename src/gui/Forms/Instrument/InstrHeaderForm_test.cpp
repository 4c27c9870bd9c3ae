// The instrument header as an instrument box makes it: form 7 from the program's resources, made
// through its registered type by the box's header control. Its layout by the header's width (the
// groups hidden from the right, no view switches at 48 pixels or less), the voice, unison and
// channel edits as named undoable steps that keep the instrument's ranges, mute and solo as steps
// that select the module, the view switches, the snapshot menu's visibility and recall, the MIDI
// lamp's five timer events, the top instrument's reduced header and the header colour.
#include "InstrHeaderForm.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Events_UIA.h"
#include "Init_KGL.h"
#include "InstrView.h"
#include "InstrViewHeaderControl.h"
#include "KglTestControls_test.h"
#include "LabelControl_KGL.h"
#include "PanelViewHooks.h"
#include "PanelWindowCore.h"
#include "Picture_UIA.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"
#include "ViewCommands.h"
#include "WindowViewCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using edittest::EditStructure;

class TestPanelWindow : public WindowViewCore {
public:
    TestPanelWindow(TSModul& module, int32_t kind)
        : WindowViewCore(module, nullptr),
          core(*this, kind, [](const std::vector<PanelMenuLine>&, const TPoint&) { return 0; }) {}
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}
    bool SelectionMenu(const TPoint& point) override { return core.SelectionMenu(point); }
    void RemoveChild(TessornKGLControlBase* child, bool redraw) override { core.RemoveChild(child, redraw); }
    bool ViewMenu(const TPoint& point) override { return core.PanelMenu(point); }

    PanelWindowCore core;
};

class InstrHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        // The picture and font indexes the program opens.
        ASSERT_TRUE(resources.open(1, 1));
        RegisterInstrHeaderForm();
        saved_ = GetModuleViewHooks();
        InstallPanelViewHooks();
        InstallInstrViewHooks();
        s_.top->CreateEnsembleRoot();
        instrument_ = s_.Create(MT_Instrument);
        instrument_->Rename(TStr("Lead"));
        Instr().SetPanelLocked(false);
        window_ = MakeWindow(*instrument_, PanelWindowCore::kInstrumentPanel);
    }
    void TearDown() override {
        for (TSModul* module : {instrument_, s_.top.get()})
            if (module != nullptr && module->mpCtrlData != nullptr)
                for (int32_t panel : {1, 2})
                    module->mpCtrlData->GetData(panel)->RemoveViews();
        window_.reset();
        ensemblePanel_.reset();
        SetModuleViewHooks(saved_);
        s_.undo().Clear();
        resources.close();
        QX::KGL::ExitKGL();
    }
    std::unique_ptr<TestPanelWindow> MakeWindow(TSModul& module, int32_t kind) {
        auto window = std::make_unique<TestPanelWindow>(module, kind);
        window->setResourceManager(&resources);
        window->setContainer(&container);
        window->setSize({800, 300});
        window->resize({800, 300});
        window->updateAppearance();
        return window;
    }
    TInstr& Instr() const { return *instrument_->mpInstr; }
    // The instrument's box in its panel window with a header of the width.
    InstrHeaderForm* Open(int32_t headerWidth = 506) {
        CtrlViewData* record = instrument_->mpCtrlData->GetData(1);
        record->mArea = TArea(4, 4, 4 + headerWidth + 1, 124);
        record->CreateViewIn(*window_, 1);
        box_ = dynamic_cast<InstrView*>(record->mpViewA);
        if (box_ == nullptr || box_->GetHeader() == nullptr) return nullptr;
        return dynamic_cast<InstrHeaderForm*>(box_->GetHeader()->getHostedForm());
    }
    void Resize(int32_t headerWidth) {
        const TArea r = box_->GetRect();
        box_->SetRect(TArea(r.left, r.top, r.left + headerWidth + 1, r.bottom));
    }
    static QX::KGL::Control* Control(InstrHeaderForm& header, int32_t id) { return header.getControl(id); }
    static bool Shown(InstrHeaderForm& header, int32_t id) {
        const QX::KGL::Control* control = header.getControl(id);
        return control != nullptr && control->isVisible();
    }
    // A left click in the middle of the control, as the form delivers it.
    static void Click(InstrHeaderForm& header, int32_t id) {
        const QX::KGL::Rect r = header.getControl(id)->getRect();
        const int32_t x = (r.left + r.right) / 2;
        const int32_t y = (r.top + r.bottom) / 2;
        QX::UIA::MouseButtonEvent press{x, y, 0, 1, 1};
        header.handleEvent(QX::UIA::kEventMouseButton, &press);
        QX::UIA::MouseButtonEvent release{x, y, 0, 1, 2};
        header.handleEvent(QX::UIA::kEventMouseButton, &release);
    }
    // A value committed in the edit (typed and entered, or a drag's end when final).
    static void Enter(InstrHeaderForm& header, int32_t id, float value, bool final = true) {
        auto* edit = dynamic_cast<QX::KGL::ValueEditControl*>(header.getControl(id));
        ASSERT_NE(edit, nullptr);
        edit->setMaximum(100000.0f);
        edit->setValue(value, true, 0, nullptr, final);
    }
    static float Shows(InstrHeaderForm& header, int32_t id) {
        return dynamic_cast<QX::KGL::ValueEditControl*>(header.getControl(id))->getValue();
    }

    QX::KGL::ResourceManager resources;
    kgltest::RecordingContainer container;
    ModuleViewHooks saved_;
    EditStructure s_;
    TSModul* instrument_ = nullptr;
    InstrView* box_ = nullptr;
    std::unique_ptr<TestPanelWindow> window_;
    std::unique_ptr<TestPanelWindow> ensemblePanel_;
};

TEST_F(InstrHeaderTest, TheBoxHostsTheHeaderFormAtItsDesign) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsLoaded());
    EXPECT_EQ(header->GetView(), box_);
    EXPECT_FALSE(header->IsTopInstrument());
    EXPECT_EQ(header->getSize(), (QX::KGL::Size{506, 23}));
    // At its design width every control keeps its design place.
    const struct {
        int32_t id;
        QX::KGL::Rect rect;
    } design[] = {
        {InstrHeaderForm::kBackground, {0, 0, 506, 23}},
        {InstrHeaderForm::kName, {5, 4, 99, 19}},
        {InstrHeaderForm::kMute, {104, 6, 115, 17}},
        {InstrHeaderForm::kLamp, {132, 8, 139, 15}},
        {InstrHeaderForm::kChannel, {142, 4, 161, 19}},
        {InstrHeaderForm::kSnapshotFrame, {164, 4, 310, 19}},
        {InstrHeaderForm::kSnapshotWindow, {166, 6, 189, 17}},
        {InstrHeaderForm::kVoicesFrame, {313, 4, 459, 19}},
        {InstrHeaderForm::kVoices, {347, 7, 370, 16}},
        {InstrHeaderForm::kUnison, {411, 5, 434, 18}},
        {InstrHeaderForm::kViewFrame, {462, 4, 501, 19}},
        {InstrHeaderForm::kMinimize, {488, 6, 499, 17}},
        {InstrHeaderForm::kLock, {85, 6, 96, 17}},
    };
    for (const auto& row : design) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(Control(*header, row.id), nullptr);
        EXPECT_EQ(Control(*header, row.id)->getRect(), row.rect);
        EXPECT_TRUE(Shown(*header, row.id));
    }
    EXPECT_EQ(InstrHeaderForm::Layout().rightReserve, 47);
    EXPECT_EQ(InstrHeaderForm::Layout().nameMaxWidth, 94);
    EXPECT_EQ(InstrHeaderForm::Layout().topLampOffset, 33);
    EXPECT_EQ(dynamic_cast<QX::KGL::LabelControl*>(Control(*header, InstrHeaderForm::kName))->getText(),
              "Lead");
    EXPECT_EQ(Shows(*header, InstrHeaderForm::kVoices), static_cast<float>(Instr().GetVoiceCount()));
    EXPECT_EQ(Shows(*header, InstrHeaderForm::kChannel), static_cast<float>(Instr().GetReceiveChannel() + 1));
}

// Narrower headers hide their groups from the right; the view switches keep to the right edge
// until the header is 48 pixels wide or less.
TEST_F(InstrHeaderTest, NarrowerHeadersHideGroups) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    const struct {
        int32_t width;
        bool name, muteSolo, lamp, channel, snapshots, menuFits, voicesFrame, voicesEdit, unisonEdit, views;
        int32_t viewLeft;
    } rows[] = {
        {506, true, true, true, true, true, true, true, true, true, true, 462},
        {300, true, true, true, true, true, true, false, false, false, true, 256},
        {230, true, true, true, true, false, false, true, false, false, true, 186},
        {200, true, true, true, false, false, false, true, false, false, true, 156},
        {120, true, false, false, false, false, false, false, false, false, true, 76},
        {100, true, false, false, false, false, false, false, false, false, true, 56},
        {49, false, false, false, false, false, false, false, false, false, true, 5},
        {48, false, false, false, false, false, false, false, false, false, false, 0},
        {10, false, false, false, false, false, false, false, false, false, false, 0},
        {506, true, true, true, true, true, true, true, true, true, true, 462},
    };
    // The box itself is at least 100 wide: narrower headers are sized directly.
    Resize(300);
    EXPECT_EQ(header->getSize().width, 300) << "the box's width reaches its header";
    EXPECT_FALSE(Shown(*header, InstrHeaderForm::kVoicesFrame));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        header->setSize({row.width, 23});
        ASSERT_EQ(header->getSize().width, std::max(row.width, 10));
        EXPECT_EQ(Control(*header, InstrHeaderForm::kBackground)->getRect().right, header->getSize().width);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kName), row.name);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kMute), row.muteSolo);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kSolo), row.muteSolo);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kLamp), row.lamp);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kChannel), row.channel);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kSnapshotWindow), row.snapshots);
        EXPECT_EQ(header->Snapshots().MenuFits(), row.menuFits);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kVoicesFrame), row.voicesFrame);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kVoices), row.voicesEdit);
        EXPECT_EQ(Shown(*header, InstrHeaderForm::kUnison), row.unisonEdit);
        for (int32_t id : {InstrHeaderForm::kViewA, InstrHeaderForm::kViewB, InstrHeaderForm::kMinimize})
            EXPECT_EQ(Shown(*header, id), row.views) << id;
        if (row.views) {
            EXPECT_EQ(Control(*header, InstrHeaderForm::kViewFrame)->getRect().left, row.viewLeft);
        }
        // Nothing shown reaches past the space left of the view group.
        for (int32_t id :
             {InstrHeaderForm::kSnapshotFrame, InstrHeaderForm::kVoicesFrame, InstrHeaderForm::kChannel})
            if (Shown(*header, id)) {
                EXPECT_LE(Control(*header, id)->getRect().right, header->getSize().width - 47) << id;
            }
    }
}

// Voices and channel: every final value entered is one named step, also 0, 2000 and the present
// count; the instrument keeps 1..1024 voices and channels 1..16; undo puts the value back.
TEST_F(InstrHeaderTest, EnteredValuesAreNamedStepsInRange) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    Instr().SetVoiceNumbers(4, -1, -1);
    const struct {
        int32_t id;
        float entered;
        const char* step;
        int32_t kept;
    } rows[] = {
        {InstrHeaderForm::kVoices, 2.0f, "Voice Number", 2},
        {InstrHeaderForm::kVoices, 0.0f, "Voice Number", 1},
        {InstrHeaderForm::kVoices, 2000.0f, "Voice Number", 1024},
        {InstrHeaderForm::kVoices, 4.0f, "Voice Number", 4},
        {InstrHeaderForm::kVoices, 2.5f, "Voice Number", 3},
        {InstrHeaderForm::kChannel, 5.0f, "Receive Channel", 5},
        {InstrHeaderForm::kChannel, 16.4f, "Receive Channel", 16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.step) + " " + std::to_string(row.entered));
        const int32_t before =
            row.id == InstrHeaderForm::kVoices ? Instr().GetVoiceCount() : Instr().GetReceiveChannel() + 1;
        s_.undo().Clear();
        Enter(*header, row.id, row.entered);
        const int32_t now =
            row.id == InstrHeaderForm::kVoices ? Instr().GetVoiceCount() : Instr().GetReceiveChannel() + 1;
        EXPECT_EQ(now, row.kept);
        EXPECT_EQ(s_.undo().GetUndoName(), row.step);
        EXPECT_EQ(Shows(*header, row.id), static_cast<float>(row.kept)) << "the edit shows what is kept";
        EXPECT_TRUE(IsModuleSelected(*instrument_));
        s_.undo().Undo();
        EXPECT_EQ(row.id == InstrHeaderForm::kVoices ? Instr().GetVoiceCount()
                                                     : Instr().GetReceiveChannel() + 1,
                  before);
        s_.undo().Redo();
    }
    // The steps of a drag are not final: nothing happens until the last.
    s_.undo().Clear();
    Enter(*header, InstrHeaderForm::kVoices, 7.0f, false);
    EXPECT_FALSE(s_.undo().CanUndo());
    EXPECT_NE(Instr().GetVoiceCount(), 7);
}

// More unison voices than voices are cut to the voice count, which the edit then shows; the
// present unison count makes no step.
TEST_F(InstrHeaderTest, UnisonAboveVoicesIsCut) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    Instr().SetVoiceNumbers(6, 2, -1);
    s_.undo().Clear();
    Enter(*header, InstrHeaderForm::kUnison, 9.0f);
    EXPECT_EQ(Instr().GetMaxUnison(), 6);
    EXPECT_EQ(s_.undo().GetUndoName(), "Unison Voice Number");
    EXPECT_EQ(Shows(*header, InstrHeaderForm::kUnison), 6.0f);
    s_.undo().Clear();
    Enter(*header, InstrHeaderForm::kUnison, 6.0f);
    EXPECT_FALSE(s_.undo().CanUndo()) << "no step for the present count";
    Enter(*header, InstrHeaderForm::kUnison, 12.0f);
    EXPECT_FALSE(s_.undo().CanUndo()) << "cut to the present count: no step either";
    EXPECT_EQ(Shows(*header, InstrHeaderForm::kUnison), 6.0f);
}

// Mute and solo are the structure's own steps and select the module; the view switches set the
// box's view mode; the lock switch inverts the instrument's panel lock.
TEST_F(InstrHeaderTest, SwitchesActOnModuleAndBox) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    s_.undo().Clear();
    Click(*header, InstrHeaderForm::kMute);
    EXPECT_TRUE(IsModuleMuted(*instrument_));
    EXPECT_EQ(s_.undo().GetUndoName(), "Mute on");
    EXPECT_TRUE(IsModuleSelected(*instrument_));
    EXPECT_EQ(dynamic_cast<QX::KGL::SwitchControl*>(Control(*header, InstrHeaderForm::kMute))->getValue(), 1);
    s_.undo().Undo();
    EXPECT_FALSE(IsModuleMuted(*instrument_));
    Click(*header, InstrHeaderForm::kSolo);
    EXPECT_TRUE(instrument_->IsMonitored());
    EXPECT_EQ(s_.undo().GetUndoName(), "Solo on");

    InstrViewData& view = box_->GetData();
    Click(*header, InstrHeaderForm::kViewB);
    EXPECT_EQ(view.GetViewMode(), 2);
    Click(*header, InstrHeaderForm::kMinimize);
    EXPECT_TRUE(view.IsMinimized());
    EXPECT_EQ(view.ShownPanel(), 2);
    Click(*header, InstrHeaderForm::kMinimize);
    EXPECT_EQ(view.GetViewMode(), 2) << "restored";
    Click(*header, InstrHeaderForm::kViewA);
    EXPECT_EQ(view.GetViewMode(), 1);

    const bool locked = Instr().IsPanelLocked();
    Click(*header, InstrHeaderForm::kLock);
    EXPECT_NE(Instr().IsPanelLocked(), locked);
}

// Without a used snapshot in the current bank the menu is hidden and the window switch stays; a
// stored snapshot brings the menu, which lists it and recalls it.
TEST_F(InstrHeaderTest, SnapshotMenuFollowsUsedSlots) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    Instr().InitSnapshots();
    header->Refresh();
    EXPECT_FALSE(Shown(*header, InstrHeaderForm::kSnapshotMenu));
    EXPECT_TRUE(Shown(*header, InstrHeaderForm::kSnapshotWindow));
    Instr().StoreSnapshotDirect(3);
    Instr().StoreSnapshotDirect(5);
    ASSERT_EQ(Instr().GetCurrentSnapshotSlot(), 5);
    header->Refresh();
    EXPECT_TRUE(Shown(*header, InstrHeaderForm::kSnapshotMenu));
    auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(Control(*header, InstrHeaderForm::kSnapshotMenu));
    ASSERT_NE(menu, nullptr);
    TStr label;
    Instr().FormatSnapshotLabel(Instr().GetCurrentBankRow(), 5, label);
    EXPECT_EQ(menu->getItem().getText(), label.GetText()) << "captioned with the current snapshot";
    QX::KGL::MenuOpeningRecord opening{0, nullptr, &menu->getMenu()};
    header->controlChanged(InstrHeaderForm::kSnapshotMenu, QX::KGL::kNotifyMenuClosed, &opening);
    ASSERT_EQ(menu->getMenu().getItemCount(), 2);
    EXPECT_EQ(menu->getMenu().getItem(0)->id, 3);
    EXPECT_EQ(menu->getMenu().getItem(1)->id, 5);
    Instr().FormatSnapshotLabel(Instr().GetCurrentBankRow(), 3, label);
    EXPECT_EQ(menu->getMenu().getItem(0)->text, label.GetText());
    QX::KGL::SwitchEvent chosen{0, nullptr, 0};
    header->controlChanged(InstrHeaderForm::kSnapshotMenu, QX::KGL::kNotifyValueChanged, &chosen);
    EXPECT_EQ(Instr().GetCurrentSnapshotSlot(), 3);
    EXPECT_TRUE(IsModuleSelected(*instrument_));
}

// The lamp lights for five timer events after MIDI input, in every header of the instrument.
TEST_F(InstrHeaderTest, LampStaysLitForFiveTimerEvents) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    auto* lamp = dynamic_cast<QX::KGL::SwitchControl*>(Control(*header, InstrHeaderForm::kLamp));
    ASSERT_NE(lamp, nullptr);
    header->handleEvent(QX::UIA::kEventTimer, nullptr);
    EXPECT_EQ(lamp->getValue(), 0);
    Instr().MarkMidiActivity();
    std::vector<int32_t> seen;
    for (int i = 0; i < 7; ++i) {
        header->handleEvent(QX::UIA::kEventTimer, nullptr);
        seen.push_back(lamp->getValue());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0}));
    // The structure's own flag is left for its other reader.
    EXPECT_TRUE(Instr().TakeMidiActivity());
}

// A view update with bit 1 or 256 (the instrument's settings changed elsewhere) refreshes the
// header at its next timer event.
TEST_F(InstrHeaderTest, ViewUpdatesRefreshAtTheNextTimerEvent) {
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    const float before = Shows(*header, InstrHeaderForm::kVoices);
    ASSERT_NE(before, 9.0f);
    // The properties window's way: the instrument's setter tells its panel views (256).
    Instr().SetVoiceNumbers(9, -1, -1);
    EXPECT_TRUE(header->IsRefreshPending());
    EXPECT_EQ(Shows(*header, InstrHeaderForm::kVoices), before) << "not before the timer event";
    header->handleEvent(QX::UIA::kEventTimer, nullptr);
    EXPECT_FALSE(header->IsRefreshPending());
    EXPECT_EQ(Shows(*header, InstrHeaderForm::kVoices), 9.0f);
}

// The colour behind the controls: the instrument's panel back colour; opaque red without a box.
TEST_F(InstrHeaderTest, HeaderColour) {
    InstrHeaderForm alone;
    EXPECT_EQ(alone.HeaderColour(), InstrHeaderForm::kNoBoxColour);
    QX::UIA::Picture picture;
    picture.create(4, 4);
    picture.fill(0);
    alone.DrawBackground(picture, {0, 0, 4, 4});
    EXPECT_EQ(picture.getPixel(1, 1), 0xffff0000u);
    InstrHeaderForm* header = Open();
    ASSERT_NE(header, nullptr);
    Instr().GetColours().Set(PCC_Back, 0xff204060u);
    EXPECT_EQ(header->HeaderColour(), 0xff204060u);
}

// The ensemble's top instrument shows its name, lamp, channel and snapshots only.
TEST_F(InstrHeaderTest, TopInstrumentHeaderIsReduced) {
    ensemblePanel_ = MakeWindow(*s_.top, PanelWindowCore::kEnsemblePanel);
    ASSERT_NE(s_.top->mpCtrlData, nullptr);
    CtrlViewData* record = s_.top->mpCtrlData->GetData(2);
    record->mArea = TArea(0, 0, 507, 200);
    record->CreateViewIn(*ensemblePanel_, 2);
    auto* box = dynamic_cast<InstrView*>(record->mpViewA);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetHeader(), nullptr);
    auto* header = dynamic_cast<InstrHeaderForm*>(box->GetHeader()->getHostedForm());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsTopInstrument());
    for (int32_t id :
         {InstrHeaderForm::kLock, InstrHeaderForm::kMute, InstrHeaderForm::kSolo, InstrHeaderForm::kVoices,
          InstrHeaderForm::kUnison, InstrHeaderForm::kViewA, InstrHeaderForm::kMinimize})
        EXPECT_FALSE(Shown(*header, id)) << id;
    for (int32_t id : {InstrHeaderForm::kName, InstrHeaderForm::kLamp, InstrHeaderForm::kChannel,
                       InstrHeaderForm::kSnapshotWindow})
        EXPECT_TRUE(Shown(*header, id)) << id;
    // The lamp sits 33 after the name's right edge.
    EXPECT_EQ(Control(*header, InstrHeaderForm::kLamp)->getRect().left,
              Control(*header, InstrHeaderForm::kName)->getRect().right + 33);
    record->RemoveViews();
}

} // namespace
