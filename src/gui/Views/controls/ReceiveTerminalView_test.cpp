// The Receive terminal's switch on a real form: its positions are the entries switched on and
// usable, switching entries on and off keeps the selected Send, and the value source counts what
// the panel shows.
#include "ReceiveTerminalView.h"

#include "CtrlData.h"
#include "ModuleTypeId.h"
#include "SelectorTestSupport_test.h"
#include "SendTerminalCommands.h"
#include "TessornPanelControls.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using selectortest::SelectorPanel;

struct ReceivePanel : SelectorPanel {
    // A Receive listing four Sends, all on, entered through the history as in the program.
    void SetUp() override {
        SelectorPanel::SetUp();
        if (HasFatalFailure()) return;
        TInstr* instrument = structure->top->mpInstr;
        for (int i = 0; i < 4; ++i) {
            // A Send has no output to record.
            sends.push_back(structure->Create(MT_Send));
            instrument->RegisterSend(sends.back());
        }
        receive = Create(MT_Receive);
        instrument->AddReceiveTerminal(receive);
        for (int i = 0; i < 4; ++i)
            structure->undo().Execute(std::make_unique<EnQueueSendTerminalCommand>(receive, sends[i], i, 1));
        list = receive->GetReceiveList();
        ASSERT_NE(list, nullptr);
        view = dynamic_cast<ReceiveTerminalView*>(Show(receive, 1, TArea(10, 10, 60, 60)));
        ASSERT_NE(view, nullptr);
    }
    // The shown labels as the view answers them, in order.
    std::vector<std::string> ShownLabels() const {
        std::vector<std::string> labels;
        for (int32_t i = 0; i < view->GetEntryCount(); ++i)
            if (view->IsEntryShown(i)) labels.push_back(view->GetEntryLabel(i));
        return labels;
    }
    // The list box's rows.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const TessornPanelList* box = view->GetList();
        for (int32_t i = 0; box != nullptr && i < box->getRowCount(); ++i)
            rows.push_back(box->getRow(i)->texts[0]);
        return rows;
    }
    std::string Name(int s) const { return sends[static_cast<size_t>(s)]->mName.GetText(); }
    int32_t Position() const { return receive->mpSrcVar->ValueToMidi(receive->mpSrcVar->mValue); }

    std::vector<TSModul*> sends;
    TSModul* receive = nullptr;
    ReceiveTerminalCtrlData* list = nullptr;
    ReceiveTerminalView* view = nullptr;
};

// A new Receive shows its Sends as a list box; the rows follow the entries switched off and those
// that cannot feed the Receive, and a chosen row makes the Receive listen to that row's Send.
TEST_F(ReceivePanel, ShowsTheEntriesSwitchedOnAndUsable) {
    EXPECT_EQ(view->GetStyle(), SwitchViewData::kStyleList);
    EXPECT_EQ(Record(receive, 1)->GetCtrlSize(), TPoint(50, 50));
    EXPECT_EQ(view->GetEntryCount(), 4);
    EXPECT_EQ(view->GetPositionCount(), 4);
    EXPECT_EQ(ShownLabels(), (std::vector<std::string>{Name(0), Name(1), Name(2), Name(3)}));
    EXPECT_EQ(Rows(), ShownLabels());

    structure->undo().Execute(std::make_unique<ReceiveTerminalUseCommand>(receive, 1, 0));
    // An audio Send cannot feed an event Receive.
    sends[3]->mSignalKind = TSModul::kSignalAudio;
    receive->mSignalKind = TSModul::kSignalEvent;
    list->RefreshUsable();
    EXPECT_EQ(view->GetEntryCount(), 4);
    EXPECT_EQ(view->GetPositionCount(), 2);
    EXPECT_EQ(ShownLabels(), (std::vector<std::string>{Name(0), Name(2)}));
    EXPECT_EQ(Rows(), ShownLabels());
    EXPECT_EQ(receive->mpSrcVar->GetNumEntries(), 2) << "the value source counts the shown entries";
    EXPECT_EQ(view->GetEntryLabel(9), "");
    EXPECT_FALSE(view->IsEntryShown(-1));

    ASSERT_NE(view->GetList(), nullptr);
    view->GetList()->selectRow(1, true, true, false);
    EXPECT_EQ(receive->mSendName, sends[2]->mName);
    view->GetList()->selectRow(0, true, true, false);
    EXPECT_EQ(receive->mSendName, sends[0]->mName);
}

// Positions count from the end: position 4 is A, 1 is D. Switching an entry off before or after
// the selected one keeps its Send; switching off the selected one gives "Off" (0).
TEST_F(ReceivePanel, SwitchingAnEntryOffKeepsTheSelectedSend) {
    const struct Case {
        const char* what;
        int selected;
        int entry;
        int position; // -1: "Off"
    } cases[] = {
        {"before", 2, 0, 2},
        {"after", 1, 3, 2},
        {"the selected one", 2, 2, 0},
        {"the last, first selected", 0, 3, 3},
    };
    for (const Case& c : cases) {
        receive->SetControlStep(4 - c.selected, false, true);
        ASSERT_EQ(receive->mSendName, sends[static_cast<size_t>(c.selected)]->mName) << c.what;
        structure->undo().Execute(std::make_unique<ReceiveTerminalUseCommand>(receive, c.entry, 0));
        EXPECT_EQ(Position(), c.position) << c.what;
        EXPECT_EQ(view->ReadPosition(), c.position) << c.what;
        if (c.position > 0)
            EXPECT_EQ(receive->mSendName, sends[static_cast<size_t>(c.selected)]->mName) << c.what;
        else
            EXPECT_EQ(receive->mSendName, TStr(kNoSendName)) << c.what;
        structure->ensemble.Undo();
        EXPECT_EQ(receive->mSendName, sends[static_cast<size_t>(c.selected)]->mName) << c.what;
    }
}

} // namespace
