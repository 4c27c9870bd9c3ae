// The sample map editor window over an ensemble with samplers: the manager's choice of module, its
// window and placement, the header's names and delete command, the sample parameter strip and the
// list page (cells, sorting and its stored order, selection keys, files dropped on rows).
#include "DocumentAccess.h"
#include "EnsembleTestSupport_test.h"
#include "Init_KGL.h"
#include "ListControl_KGL.h"
#include "ListMappingForm.h"
#include "MapEditorHeaderForm.h"
#include "MapEditorManager.h"
#include "MapEditorStackedFormBase.h"
#include "MessageRecorder.h"
#include "ModuleTypeId.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SampleFileCommands.h"
#include "SampleParamsForm.h"
#include "Settings.h"
#include "SwitchControl_KGL.h"
#include "TTessorn.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TAudioFileMap_test.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include "Common/Message_GP.h"
#include "Events_UIA.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace map_editor_test {

using tessorn::testing::answerNextMessage;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;

// Holds one ensemble with a sampler; the editor is made only when a test calls Editor(), so
// entries and settings can be prepared first. Map() and Entry() work on whatever sampler points
// to, so a test can aim them at another module by reassigning it.
class MapEditor : public enstest::FileTypesSuite {
protected:
    void SetUp() override {
        StartFileTypesAndStore("Tessorn 4 Map Editor Test");
        // The list tests expect the default sort order, and an order stored earlier would change
        // the rows. The two spaces in the key names belong to the keys: the tests below read and
        // write the same names.
        for (int32_t i = 0; i < 10; ++i) {
            DeleteSetting(TStr("SampleMap SortPropertyRing  %d", static_cast<int>(i)));
            DeleteSetting(TStr("SampleMap SortPropertyDirection  %d", static_cast<int>(i)));
        }
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        // The folder has to be set before the resources are opened below; without the variable the
        // default folder stays.
        if (const char* resourceFolder = std::getenv("TESSORN_KGL_RESOURCES"))
            QX::KGL::SetResourceFolder(resourceFolder);
        ASSERT_TRUE(resources.open(0, 0));
        ensemble = std::make_unique<TEnsemble>(&controller);
        sampler = Add(MT_Sampler);
        clearRecordedMessages();
    }
    // Takes things down in the reverse order of their use. The editor goes first, because it
    // points at the ensemble's modules and at resources, and because its end writes the sort order
    // to the settings; the store is therefore stopped last.
    void TearDown() override {
        editor.reset();
        ensemble.reset();
        resources.close();
        QX::KGL::ExitKGL();
        StopFileTypesAndStore();
    }

    TSModul* Add(int type) {
        TSModul* top = TopStructure(*ensemble);
        // The module to work with is the one that InsertIntoParent returns, so that result is
        // handed on rather than the one from CreateModule.
        return top->InsertIntoParent(top->CreateModule(type));
    }
    TAudioFileMap& Map(TSModul* module = nullptr) {
        return *SampleMapOf(module != nullptr ? *module : *sampler);
    }
    // An entry of a one-second file with the keys and root key.
    TAudioFileMapEntry* Entry(const std::string& name, int32_t low, int32_t high, int32_t root = 60) {
        // The velocities span 0 to 127, so only the keys decide when the entry plays. Entries are
        // added in call order, which the tests rely on when they fetch them by index.
        return Map().AddSamples(folder.Wav(name + ".wav", 100), low, high, 0, 127, root);
    }
    // The window's forms as the first showing makes them, loaded from their forms.
    MapEditorManager& Editor() {
        // On a second call the new manager is constructed before the assignment deletes the old
        // one, but BuildForms runs after that deletion. A sort order written by the old editor is
        // thus stored before the new forms are made. References taken from an earlier call are no
        // longer valid.
        editor = std::make_unique<MapEditorManager>(nullptr);
        editor->SetResourceManager(&resources);
        editor->BuildForms();
        // Checks that these three forms really were loaded: each must hold controls, and the read
        // errors below must be empty. The matrix and wave/loop pages are made elsewhere and are
        // not checked here.
        for (QX::KGL::Form* form : {static_cast<QX::KGL::Form*>(editor->GetHeader()),
                                    static_cast<QX::KGL::Form*>(editor->GetSampleParamsForm()),
                                    static_cast<QX::KGL::Form*>(editor->GetPageStack()->GetListPage())})
            EXPECT_FALSE(form->getControls().empty()) << "form " << form->getResourceId();
        EXPECT_EQ(editor->GetHeader()->getReadError(), "");
        EXPECT_EQ(editor->GetSampleParamsForm()->getReadError(), "");
        EXPECT_EQ(editor->GetPageStack()->GetListPage()->getReadError(), "");
        return *editor;
    }
    ListMappingForm& List() {
        // The stack hands out its page by the base type, so the cast also confirms that page is
        // the list form.
        auto* page = dynamic_cast<ListMappingForm*>(editor->GetPageStack()->GetListPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    QX::KGL::ListControl& Table() { return *List().GetTable(); }
    // Returns the texts from the top row down, so the result shows the current sort order as well
    // as the cells. A property number is not a column index; GetColumn translates it.
    std::vector<std::string> Column(int32_t property) {
        std::vector<std::string> texts;
        const int32_t column = List().GetColumn(property);
        for (int32_t row = 0; row < Table().getRowCount(); ++row)
            texts.push_back(Table().getRow(row)->texts[static_cast<size_t>(column)]);
        return texts;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : recordedMessages())
            texts.push_back(message.text);
        return texts;
    }

    // Declared in order of dependence: the ensemble holds the controller's address and the editor
    // that of resources. Members are destroyed in reverse, so even without TearDown the users
    // would go before what they use.
    QX::KGL::ResourceManager resources;
    enstest::RecordingController controller;
    std::unique_ptr<TEnsemble> ensemble;
    TSModul* sampler = nullptr;
    std::unique_ptr<MapEditorManager> editor;
    maptest::Folder folder;
};

// --- The manager ---

TEST_F(MapEditor, ShowsSamplersOnlyAndTheirMaps) {
    MapEditorManager& manager = Editor();
    TSModul* lookup = Add(MT_Lookup);
    TSModul* mixer = Add(MT_Mixer);
    // The other sample players are shown, the Grain Cloud among them.
    for (int type : {MT_GrainCloud, MT_BeatLoop, MT_Resynth}) {
        // Each player replaces the one before it, so the check shows that the manager took this
        // one and did not just keep an older module.
        TSModul* player = Add(type);
        manager.SetModule(player);
        EXPECT_EQ(manager.GetModule(), player) << type;
    }
    manager.SetModule(sampler);
    for (TSModul* refused : {lookup, mixer}) {
        // A refused module is not treated like null: the sampler shown before stays, together with
        // its map. Null, further down, is what empties the editor and sets the id to -1.
        manager.SetModule(refused);
        EXPECT_EQ(manager.GetModule(), sampler);
        EXPECT_EQ(manager.GetMap(), SampleMapOf(*sampler));
    }
    EXPECT_EQ(manager.GetModuleId(), ModuleIdOf(*sampler));
    EXPECT_EQ(List().GetModule(), sampler);
    EXPECT_EQ(manager.GetHeader()->GetModule(), sampler);
    manager.SetModule(nullptr);
    EXPECT_EQ(manager.GetModuleId(), -1);
    EXPECT_EQ(manager.GetHeader()->GetOwnerNameText(), " -");
    EXPECT_EQ(manager.GetHeader()->GetMapNameText(), " -");
}

// The window's rules over the host's stand-in window (the Windows window itself is driven by the
// program's tests).
#if !defined(_WIN32)
// The ensemble of the main controller knows the window's container as the current one from the
// window's making until it is deleted; hiding keeps it.
TEST_F(MapEditor, TheWindowsContainerIsTheEnsemblesCurrentOneWhileTheWindowLives) {
    // Editor() passes no controller, so this test makes its own manager over a real one. Being
    // declared after main, the manager is destroyed before it.
    enstest::RecordingOf<TTessorn> main;
    // The controller's own attachment (the recording double keeps its own).
    main.TTessorn::AttachEnsemble(ensemble.get());
    MapEditorManager manager(&main);
    manager.SetResourceManager(&resources);
    EXPECT_EQ(ensemble->GetManagerContainer(), nullptr);
    manager.Show(true);
    EXPECT_TRUE(manager.IsOpen()) << "no window";
    QX::KGL::ManagerContainer* container = ensemble->GetManagerContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getFormManager(), &manager);
    manager.Show(false);
    EXPECT_EQ(ensemble->GetManagerContainer(), container);
    manager.Close();
    EXPECT_EQ(ensemble->GetManagerContainer(), nullptr);
    // The fixture's ensemble outlives this local controller, so the attachment is undone before
    // main goes out of scope.
    main.TTessorn::AttachEnsemble(nullptr);
}

TEST_F(MapEditor, CloseRequestHidesAndShowingReusesTheForms) {
    MapEditorManager& manager = Editor();
    manager.Show(true);
    EXPECT_TRUE(manager.IsOpen());
    MapEditorHeaderForm* header = manager.GetHeader();
    // Hiding the page before the close request leaves a state that is not the initial one, so the
    // checks at the end show that reopening kept it instead of building the forms again.
    manager.ShowWaveLoopPage(false);
    // Starts at 1 so that the 0 checked below can only have been written by the handler. The
    // handler has two results: the returned 1 and the answer written through the pointer.
    int answer = 1;
    EXPECT_EQ(manager.processWindowEvent(QX::UIA::kEventCloseRequest, &answer), 1);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(manager.IsOpen());
    manager.Show(true);
    EXPECT_TRUE(manager.IsOpen());
    EXPECT_EQ(manager.GetHeader(), header);
    EXPECT_FALSE(manager.IsWaveLoopPageShown());
    EXPECT_FALSE(manager.GetWaveLoopForm()->isEnabled());
}

TEST_F(MapEditor, PlacementsStoreAndOnlyStoredOnesApply) {
    MapEditorManager& manager = Editor();
    manager.SetModule(sampler);
    manager.Show(true);
    SampleMapManagerProperty record;
    manager.SaveProperty(&record);
    EXPECT_TRUE(record.IsStored());
    EXPECT_EQ(record.GetVisible(), 1);
    EXPECT_EQ(record.GetModuleId(), ModuleIdOf(*sampler));

    // Setting a field does not mark the record as stored. Its visible value of 0 would hide the
    // window if it were applied, so the window staying open proves the record was ignored.
    SampleMapManagerProperty unstored;
    unstored.SetVisible(0);
    manager.RestoreProperty(unstored);
    EXPECT_TRUE(manager.IsOpen());
    EXPECT_EQ(manager.GetModule(), sampler);

    // This record was filled by SaveProperty and keeps its stored mark while its fields are
    // changed, so it does apply: the window hides and moves. The position is then saved from the
    // hidden window, which shows that hiding does not lose it.
    record.SetVisible(0);
    record.SetPosition({123, 45});
    manager.RestoreProperty(record);
    EXPECT_FALSE(manager.IsOpen());
    SampleMapManagerProperty again;
    manager.SaveProperty(&again);
    EXPECT_EQ(again.GetPosition(), (TPoint{123, 45}));
}

TEST_F(MapEditor, SelectByKeyFollowsThePlayedEntry) {
    TAudioFileMapEntry* low = Entry("low", 0, 59);
    TAudioFileMapEntry* high = Entry("high", 60, 127);
    MapEditorManager& manager = Editor();
    manager.Show(true);
    manager.SetModule(sampler);
    // Off: a played entry changes nothing.
    sampler->NotifyMapEditorSampleChanged(high);
    manager.SetModule(sampler);
    EXPECT_EQ(Map().GetSelectedIndex(), -1);
    // The last value is the switch's new state, 1 for on. The event goes through the header, as a
    // click would, so the test also covers the way from the header to the manager.
    QX::KGL::SwitchEvent on{0, nullptr, 1};
    manager.GetHeader()->OnControlEvent(MapEditorHeaderForm::kSelectByKey, QX::KGL::kNotifyValueChanged, &on);
    ASSERT_TRUE(manager.IsSelectByKey());
    // low gets a selection mark of its own, so the count of 1 after high is played shows that
    // following a note clears the earlier mark rather than adding to it.
    low->SetSelected(1);
    sampler->NotifyMapEditorSampleChanged(low);
    manager.SetModule(sampler); // the controller's refresh after the audio thread's mark
    EXPECT_EQ(Map().GetSelectedIndex(), 0);
    EXPECT_EQ(manager.GetHeader()->GetEntry(), low);
    // The notification only leaves a mark; the selection moves when SetModule next runs, even
    // though the module is the same. That is why each note here is followed by a SetModule call.
    sampler->NotifyMapEditorSampleChanged(high);
    manager.SetModule(sampler);
    EXPECT_EQ(Map().GetSelectedIndex(), 1);
    EXPECT_EQ(Map().CountSelected(), 1);
    EXPECT_EQ(List().GetEntry(), high);
    // A refresh without a new note keeps what the user chose meanwhile.
    Map().ClearSelection();
    // The selected index and an entry's own mark are separate, so both are set to make low the
    // user's choice. The note for high was used up by the earlier refresh and must not pull the
    // index back to 1.
    low->SetSelected(1);
    Map().SetSelectedIndex(0);
    manager.SetModule(sampler);
    EXPECT_EQ(Map().GetSelectedIndex(), 0);
}

TEST_F(MapEditor, ClosedWindowForgetsAModuleThatWent) {
    MapEditorManager& manager = Editor();
    manager.Show(true);
    manager.SetModule(sampler);
    manager.SetSelection(-1); // open: only the map's selection
    EXPECT_EQ(manager.GetModule(), sampler);
    manager.Show(false);
    // The same call as above, but with the window hidden it also drops the module. The list page
    // must lose its map too, so that it does not keep pointing into a module that has gone.
    manager.SetSelection(-1);
    EXPECT_EQ(manager.GetModule(), nullptr);
    EXPECT_EQ(manager.GetModuleId(), -1);
    EXPECT_EQ(List().GetMap(), nullptr);
}
#endif

// --- The header ---

TEST_F(MapEditor, HeaderNamesTheMapWithItsChangeMark) {
    MapEditorManager& manager = Editor();
    Entry("a", 60, 60);
    // Adding the entry could have changed the mark, so it is set by hand both times and the two
    // names can differ by the star alone. The header's text is refreshed by SetModule, which is
    // why that is called again for the same module.
    Map().SetModified(0);
    manager.SetModule(sampler);
    const std::string clean = manager.GetHeader()->GetMapNameText();
    EXPECT_EQ(clean.find('*'), std::string::npos);
    Map().SetModified(1);
    manager.SetModule(sampler);
    EXPECT_EQ(manager.GetHeader()->GetMapNameText(), clean + "*");
    EXPECT_EQ(manager.GetHeader()->GetOwnerNameText(), ModuleName(*sampler));
}

TEST_F(MapEditor, DeleteAsksByTheSelection) {
    struct Case {
        const char* name;
        std::vector<int> selected; // entries of three
        int answer;
        // Holds the message texts in the order they came; an empty list means that no question was
        // asked.
        std::vector<std::string> asked;
        int32_t left;
    };
    // A single selected entry is deleted without a question, so the Cancel prepared for that case
    // has no effect and 2 of 3 remain. With two selected, OK removes entries 0 and 2 and leaves 1,
    // while Cancel leaves all 3. With none selected the question covers the whole map.
    const Case cases[] = {
        {"none selected, OK", {}, QX::GP::kResultOk, {"Delete all 3 Sample(s)?"}, 0},
        {"none selected, Cancel", {}, QX::GP::kResultCancel, {"Delete all 3 Sample(s)?"}, 3},
        {"one selected", {1}, QX::GP::kResultCancel, {}, 2},
        {"two selected, OK", {0, 2}, QX::GP::kResultOk, {"Delete 2 Sample(s)?"}, 1},
        {"two selected, Cancel", {0, 2}, QX::GP::kResultCancel, {"Delete 2 Sample(s)?"}, 3},
    };
    MapEditorManager& manager = Editor();
    manager.SetModule(sampler);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map().RemoveEntries(false);
        for (const char* name : {"a", "b", "c"})
            Entry(name, 60, 60);
        for (int i : c.selected)
            Map().GetEntryAt(i)->SetSelected(1);
        clearRecordedMessages();
        // The answer must be set before the command runs, because the message is raised and
        // answered inside DeleteSamples. The command returns 1 whether or not the deletion was
        // cancelled.
        answerNextMessage(c.answer);
        EXPECT_EQ(manager.DeleteSamples(), 1);
        EXPECT_EQ(Texts(), c.asked);
        EXPECT_EQ(Map().GetNumEntries(), c.left);
        clearRecordedMessages();
    }
    // An empty map: nothing asked, nothing deleted, but marked.
    Map().RemoveEntries(false);
    Map().SetModified(0);
    manager.DeleteSamples();
    EXPECT_TRUE(recordedMessages().empty());
    EXPECT_EQ(Map().IsModified(), 1);
}

TEST_F(MapEditor, HeaderControlsWaitForAModuleButTheWaveSwitch) {
    MapEditorManager& manager = Editor();
    MapEditorHeaderForm& header = *manager.GetHeader();
    QX::KGL::SwitchEvent off{0, nullptr, 0};
    EXPECT_TRUE(
        header.OnControlEvent(MapEditorHeaderForm::kWaveLoopSwitch, QX::KGL::kNotifyValueChanged, &off));
    EXPECT_FALSE(manager.IsWaveLoopPageShown());
    QX::KGL::SwitchEvent on{0, nullptr, 1};
    EXPECT_FALSE(header.OnControlEvent(MapEditorHeaderForm::kSelectByKey, QX::KGL::kNotifyValueChanged, &on));
    EXPECT_FALSE(manager.IsSelectByKey());
    // Without a module the command still returns 1 but shows nothing. The message about a missing
    // selection appears only once a module is set, as the loop below shows.
    EXPECT_EQ(header.RunCommand(MapEditorHeaderForm::kEdit), 1);
    EXPECT_TRUE(recordedMessages().empty());
    manager.SetModule(sampler);
    EXPECT_TRUE(header.OnControlEvent(MapEditorHeaderForm::kSelectByKey, QX::KGL::kNotifyValueChanged, &on));
    EXPECT_TRUE(manager.IsSelectByKey());
    for (auto [command, text] : {std::pair{MapEditorHeaderForm::kEdit, "No sample selected to edit!"},
                                 std::pair{MapEditorHeaderForm::kUpdate, "No sample selected to update!"},
                                 std::pair{MapEditorHeaderForm::kReplace, "No sample selected to replace!"},
                                 std::pair{MapEditorHeaderForm::kSave, "No sample selected to save!"}}) {
        clearRecordedMessages();
        header.RunCommand(command);
        EXPECT_EQ(Texts(), std::vector<std::string>{text});
    }
}

TEST_F(MapEditor, PageSwitchFlipsTheStack) {
    MapEditorManager& manager = Editor();
    EXPECT_TRUE(manager.IsListPageShown());
    MapEditorStackedFormBase& stack = *manager.GetPageStack();
    // The value stays 0 for both flips. The stack ignores it and goes by the page it shows, so the
    // same event leads first to the matrix page and then back to the list.
    QX::KGL::SwitchEvent flip{0, nullptr, 0};
    EXPECT_TRUE(
        stack.OnControlEvent(MapEditorStackedFormBase::kPageSwitch, QX::KGL::kNotifyValueChanged, &flip));
    EXPECT_FALSE(manager.IsListPageShown());
    // Compares the base class's current page with the matrix page, so the test covers the real
    // change of visibility and not just the stack's own record. Control 7 is not the page switch,
    // so its event must be refused.
    EXPECT_EQ(stack.getCurrentPage(), stack.GetMatrixPage());
    EXPECT_FALSE(stack.OnControlEvent(7, QX::KGL::kNotifyValueChanged, &flip));
    EXPECT_TRUE(
        stack.OnControlEvent(MapEditorStackedFormBase::kPageSwitch, QX::KGL::kNotifyValueChanged, &flip));
    EXPECT_TRUE(manager.IsListPageShown());
}

// --- The sample parameter strip ---

TEST_F(MapEditor, StripShowsTheFieldsOfTheSamplerKind) {
    using Shown = SampleParamsForm::Shown;
    // The rows cover types that differ in which fields they show: 224 is the exact opposite of
    // 220. Type 227 and the mixer are compared with a default Shown.
    const std::pair<int, Shown> cases[] = {{220, {true, false, false}},
                                           {222, {true, false, false}},
                                           {223, {true, true, true}},
                                           {224, {false, true, true}},
                                           {226, {true, true, true}},
                                           {227, {}},
                                           {MT_Mixer, {}}};
    for (const auto& [type, shown] : cases)
        EXPECT_EQ(SampleParamsForm::FieldsOfType(type), shown) << type;

    MapEditorManager& manager = Editor();
    TAudioFileMapEntry* entry = Entry("a", 60, 60);
    // The tune is set before SetModule, which fills the strip from the selected entry. 1.25 is
    // exact in binary, so the expected text does not depend on rounding.
    entry->SetTune(1.25f);
    Map().SetSelectedIndex(0);
    manager.SetModule(sampler);
    auto& strip = *static_cast<SampleParamsForm*>(manager.GetSampleParamsForm());
    QX::KGL::ValueEditControl* tune = strip.GetField(SampleParamsForm::kTune);
    ASSERT_NE(tune, nullptr);
    EXPECT_TRUE(tune->isVisible());
    EXPECT_FALSE(strip.GetField(SampleParamsForm::kGain)->isVisible());
    EXPECT_EQ(tune->getText(), "1.25");
    // A field that this sampler does not use is hidden and also shows the dash instead of the
    // entry's value. Without an entry, below, the tune field changes in the same way.
    EXPECT_EQ(strip.GetField(SampleParamsForm::kGain)->getText(), " - ");
    manager.NotifySampleChanged(nullptr);
    EXPECT_FALSE(tune->isVisible());
    EXPECT_EQ(tune->getText(), " - ");
}

TEST_F(MapEditor, StripFollowsADragAndMarksTheMapAtItsEnd) {
    MapEditorManager& manager = Editor();
    // Type 223 shows the gain field, unlike the fixture's sampler. Reassigning sampler also
    // redirects Entry() and Map(), so the entry below lands in the new module's map.
    sampler = Add(223);
    TAudioFileMapEntry* entry = Entry("a", 60, 60);
    Map().SetSelectedIndex(0);
    Map().SetModified(0);
    manager.SetModule(sampler);
    auto& strip = *static_cast<SampleParamsForm*>(manager.GetSampleParamsForm());
    // The last flag tells whether the drag has ended. Both events write the gain to the entry at
    // once, -3 and then -6, but only the second marks the map as modified.
    QX::KGL::ValueEditEvent step{0, nullptr, -3.0f, false};
    EXPECT_TRUE(strip.OnControlEvent(SampleParamsForm::kGain, QX::KGL::kNotifyValueChanged, &step));
    EXPECT_FLOAT_EQ(entry->GetGain(), -3.0f);
    EXPECT_EQ(Map().IsModified(), 0);
    QX::KGL::ValueEditEvent end{0, nullptr, -6.0f, true};
    strip.OnControlEvent(SampleParamsForm::kGain, QX::KGL::kNotifyValueChanged, &end);
    EXPECT_FLOAT_EQ(entry->GetGain(), -6.0f);
    EXPECT_EQ(Map().IsModified(), 1);
    manager.NotifySampleChanged(nullptr);
    // With no sample to write to, the strip refuses an event that it accepted before.
    EXPECT_FALSE(strip.OnControlEvent(SampleParamsForm::kGain, QX::KGL::kNotifyValueChanged, &end));
}

// --- The list page ---

TEST(MapEditorCells, WholeNumbersOnly) {
    // Spaces before and after the number are allowed, as is a plus sign. 2147483647 is the largest
    // 32-bit value; 2147483648, in the refused list below, is one more and must be rejected, not
    // wrapped to a negative number.
    const std::pair<const char*, int> good[] = {{"64", 64}, {" 60", 60}, {"-12", -12},
                                                {"+5 ", 5}, {"0", 0},    {"2147483647", 2147483647}};
    for (const auto& [text, value] : good) {
        int32_t parsed = -999;
        EXPECT_TRUE(ParseWholeNumber(text, parsed)) << text;
        EXPECT_EQ(parsed, value) << text;
    }
    for (const char* text :
         {"", "  ", "abc", "6 4", "64x", "1.5", "2147483648", "-99999999999", "--3", "+"}) {
        // -999 is none of the accepted values, so finding it afterwards proves that a refused text
        // leaves the output untouched.
        int32_t parsed = -999;
        EXPECT_FALSE(ParseWholeNumber(text, parsed)) << text;
        EXPECT_EQ(parsed, -999) << text;
    }
}

TEST_F(MapEditor, RowsShowNumbersRightAlignedAndTheFilesState) {
    // kick is added first but has the higher low key, so snare coming first in every column shows
    // that the rows are sorted and not just listed as added.
    Entry("kick", 60, 72, 60);
    Entry("snare", 36, 36, 48);
    Editor().SetModule(sampler);
    ASSERT_EQ(Table().getRowCount(), 2);
    // The default order sorts by the low key first.
    EXPECT_EQ(Column(ListMappingForm::kLowKey), (std::vector<std::string>{" 36", " 60"}));
    EXPECT_EQ(Column(ListMappingForm::kRootKey), (std::vector<std::string>{" 48", " 60"}));
    // The transpose is the low key minus the root key: 36 - 48 = -12 and 60 - 60 = 0.
    EXPECT_EQ(Column(ListMappingForm::kTranspose), (std::vector<std::string>{" -12", "   0"}));
    // Sorting needs a text other than the one shown: compared as text, the padded -12 would come
    // after the padded 0, since a minus sign ranks above a space. The sort text 0188 equals -12 +
    // 200 in four digits, which keeps negative numbers in order.
    EXPECT_EQ(
        Table().getRow(0)->sortTexts[static_cast<size_t>(List().GetColumn(ListMappingForm::kTranspose))],
        "0188");
    EXPECT_EQ(Column(ListMappingForm::kName), (std::vector<std::string>{"snare", "kick"}));
    EXPECT_EQ(Column(ListMappingForm::kFile), (std::vector<std::string>{"exists", "exists"}));
    EXPECT_EQ(Column(ListMappingForm::kData), (std::vector<std::string>{"File", "File"}));
}

TEST_F(MapEditor, TypedCellsEditTheEntry) {
    struct Case {
        const char* name;
        int32_t low, high, root;
        int32_t property;
        const char* text;
        bool singleKey, autoMove;
        int32_t wantLow, wantHigh, wantRoot;
    };
    // A key typed past the other end takes that end along: low 70 over a high of 64 gives 70 to
    // 70. Auto-move carries the root key too, so high 50 under a low of 60 makes all three 50. A
    // transpose moves the root, not the zone: 60 - (-5) = 65, and 10 - 30 = -20 is clamped to 0.
    // Texts that are not numbers change nothing.
    const Case cases[] = {
        {"low key", 60, 72, 60, ListMappingForm::kLowKey, "64", false, false, 64, 72, 60},
        {"low key, single key", 60, 72, 60, ListMappingForm::kLowKey, "64", true, false, 64, 64, 60},
        {"low key, auto-move", 60, 72, 60, ListMappingForm::kLowKey, "64", false, true, 64, 72, 64},
        {"low key above high", 60, 64, 60, ListMappingForm::kLowKey, "70", false, false, 70, 70, 60},
        {"high key below low", 60, 64, 60, ListMappingForm::kHighKey, "50", false, true, 50, 50, 50},
        {"low key clamped", 60, 64, 60, ListMappingForm::kLowKey, "500", false, false, 127, 127, 60},
        {"transpose", 60, 64, 60, ListMappingForm::kTranspose, "-5", false, false, 60, 64, 65},
        {"transpose clamped", 10, 64, 60, ListMappingForm::kTranspose, "30", false, false, 10, 64, 0},
        {"root", 60, 64, 60, ListMappingForm::kRootKey, "-3", false, false, 60, 64, 0},
        {"not a number", 60, 64, 60, ListMappingForm::kLowKey, "6x", false, false, 60, 64, 60},
        {"overflow", 60, 64, 60, ListMappingForm::kRootKey, "99999999999", false, false, 60, 64, 60},
    };
    MapEditorManager& manager = Editor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map().RemoveEntries(false);
        TAudioFileMapEntry* entry = Entry("a", c.low, c.high, c.root);
        Map().SetModified(0);
        // Each case replaces the entry, so the list has to be filled again before row 0 stands for
        // the new one.
        manager.SetModule(sampler);
        List().SetOption(ListMappingForm::kSingleKeyMode, c.singleKey);
        List().SetOption(ListMappingForm::kAutoMoveRootKey, c.autoMove);
        List().ApplyCellText(0, List().GetColumn(c.property), c.text);
        EXPECT_EQ(entry->GetLowKey(), c.wantLow);
        EXPECT_EQ(entry->GetHighKey(), c.wantHigh);
        EXPECT_EQ(entry->GetRootKey(), c.wantRoot);
        // The map may be marked only if a key really changed; the refused texts must leave it
        // unmarked.
        const bool changed = c.wantLow != c.low || c.wantHigh != c.high || c.wantRoot != c.root;
        EXPECT_EQ(Map().IsModified(), changed ? 1 : 0);
        // The table was rebuilt: the key plays the entry where it now lies.
        EXPECT_EQ(Map().FindEntry(c.wantLow, 64), entry);
    }
    // Velocities: lowest then highest, clamped, no check against each other.
    TAudioFileMapEntry* entry = Map().GetEntryAt(0);
    List().ApplyCellText(0, List().GetColumn(ListMappingForm::kLowVelocity), "200");
    List().ApplyCellText(0, List().GetColumn(ListMappingForm::kHighVelocity), "-1");
    EXPECT_EQ(entry->GetLowVelocity(), 127);
    EXPECT_EQ(entry->GetHighVelocity(), 0);
}

TEST_F(MapEditor, TitleClicksSortAndTheOrderOutlivesThePage) {
    // a and c share root key 60 while b has 50, so sorting by root leaves a tie that the previous
    // order by low key must settle: a stays before c in both directions.
    Entry("a", 10, 10, 60);
    Entry("b", 20, 20, 50);
    Entry("c", 30, 30, 60);
    MapEditorManager& manager = Editor();
    manager.SetModule(sampler);
    const size_t root = static_cast<size_t>(List().GetColumn(ListMappingForm::kRootKey));
    // The table's own click: the column's direction turns, then the rows sort and it reports.
    auto click = [&] {
        // The directions start at +1, so the first click sorts downwards (60, 60, 50) and the
        // second upwards (50, 60, 60).
        Table().sortDirections[root] = -Table().sortDirections[root];
        Table().sortByColumn(static_cast<int32_t>(root));
        QX::KGL::ListEvent e{0, nullptr, -1, static_cast<int32_t>(root), true, false};
        List().OnControlEvent(ListMappingForm::kTable, QX::KGL::kNotifyColumnSorted, &e);
    };
    click();
    EXPECT_EQ(Column(ListMappingForm::kName), (std::vector<std::string>{"a", "c", "b"}));
    click();
    EXPECT_EQ(Column(ListMappingForm::kName), (std::vector<std::string>{"b", "a", "c"}));
    // A third click leaves the column descending, which is not the default, so the stored -1 can
    // be told from an order that was never written. The last place in the ring belongs to the
    // property sorted most recently.
    click();
    EXPECT_EQ(List().GetSortOrder().ring.back(), ListMappingForm::kRootKey);
    EXPECT_EQ(List().GetSortOrder().direction[ListMappingForm::kRootKey], -1);
    editor.reset(); // writes the order
    // The fallback -5 is neither a property nor a direction, so a missing setting cannot pass for
    // a stored one.
    EXPECT_EQ(GetSettingInt(TStr("SampleMap SortPropertyRing  9"), -5), ListMappingForm::kRootKey);
    EXPECT_EQ(GetSettingInt(TStr("SampleMap SortPropertyDirection  9"), -5), -1);
    Editor().SetModule(sampler);
    EXPECT_EQ(Column(ListMappingForm::kName), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(MapEditor, StoredOrdersFallBackWhenDamaged) {
    const ListMappingForm::SortOrder fallback = ListMappingForm::DefaultSortOrder();
    EXPECT_EQ(fallback.ring, (std::vector<int32_t>{8, 6, 5, 9, 4, 3, 2, 7, 1, 0}));
    EXPECT_EQ(ListMappingForm::ReadSortOrder().ring, fallback.ring); // nothing stored
    ListMappingForm::SortOrder stored;
    // Every property from 0 to 9 appears once, which is what makes a ring valid. The order differs
    // from the default, so the checks can tell a stored ring from the fallback.
    stored.ring = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    stored.direction.fill(-1);
    ListMappingForm::WriteSortOrder(stored);
    EXPECT_EQ(ListMappingForm::ReadSortOrder().ring, stored.ring);
    // A property twice: the default ring, all ascending.
    SetSettingInt(TStr("SampleMap SortPropertyRing  3"), 0);
    ListMappingForm::SortOrder read = ListMappingForm::ReadSortOrder();
    EXPECT_EQ(read.ring, fallback.ring);
    EXPECT_EQ(read.direction, fallback.direction);
    // Out of range: clamped (ring 12 reads as 9, direction 0 as +1) before the check.
    ListMappingForm::WriteSortOrder(stored);
    SetSettingInt(TStr("SampleMap SortPropertyRing  9"), 12);
    SetSettingInt(TStr("SampleMap SortPropertyDirection  4"), 0);
    read = ListMappingForm::ReadSortOrder();
    EXPECT_EQ(read.ring, stored.ring);
    EXPECT_EQ(read.direction[4], 1);
    EXPECT_EQ(read.direction[5], -1);
    // A missing pair: the default.
    DeleteSetting(TStr("SampleMap SortPropertyDirection  6"));
    // One missing direction is enough to drop the whole stored order, ring included, although all
    // ten ring values are still there.
    EXPECT_EQ(ListMappingForm::ReadSortOrder().ring, fallback.ring);
}

TEST_F(MapEditor, TabWalksTheMapInItsOwnOrder) {
    for (const char* name : {"a", "b", "c"})
        Entry(name, 60, 60);
    MapEditorManager& manager = Editor();
    manager.SetModule(sampler);
    struct Step {
        bool shift;
        int32_t index;
    };
    // From no selection Tab takes the first; Shift+Tab on the first wraps to the last.
    for (const Step& step : {Step{false, 0}, Step{true, 2}, Step{false, 0}, Step{false, 1}, Step{true, 0}}) {
        // Tab is key code 6, with the shift bit added for the backward step. The third step covers
        // the forward wrap, from entry 2 back to 0.
        QX::UIA::KeyEvent key{6 | (step.shift ? QX::UIA::kShiftBit : 0), -1, true};
        EXPECT_EQ(List().handleEvent(QX::UIA::kEventKeyDown, &key), 1);
        EXPECT_EQ(Map().GetSelectedIndex(), step.index);
        // Each step must move the selection and not extend it, and the header has to follow to the
        // same entry.
        EXPECT_EQ(Map().CountSelected(), 1);
        EXPECT_EQ(manager.GetHeader()->GetEntry(), Map().GetEntryAt(step.index));
    }
}

TEST_F(MapEditor, FilesDroppedOnARowTakeSingleKeysAboveIt) {
    Entry("top", 120, 126);
    MapEditorManager& manager = Editor();
    manager.SetModule(sampler);
    std::vector<QX::GP::FileName> files = {folder.Wav("x.wav", 100), folder.Name("broken.wav"),
                                           folder.Wav("z.wav", 100)};
    {
        // The inner block closes the stream, so the contents are on disk before the file is
        // loaded. It starts like a wave file but holds no valid chunks.
        std::ofstream broken((folder.path / "broken.wav").string(), std::ios::binary);
        broken << "RIFF0000WAVEjunk";
    }
    // The row's high key is 126, so three keys above it would run past 127. The start moves down
    // to 124 instead: x takes 124, the broken file uses up 125, and z takes 126.
    List().AddFilesAtRow(files, 0);
    ASSERT_EQ(Map().GetNumEntries(), 3);
    EXPECT_EQ(Map().GetEntryAt(1)->GetLowKey(), 124);
    EXPECT_EQ(Map().GetEntryAt(1)->GetRootKey(), 124);
    EXPECT_EQ(Map().GetEntryAt(2)->GetLowKey(), 126); // the broken file's key was passed over
    EXPECT_EQ(Map().GetEntryAt(2)->GetHighKey(), 126);
    ASSERT_EQ(recordedMessages().size(), 1u);
    // A find limited to position 0 is a prefix test: the message must begin with this line, and
    // whatever follows it is left open.
    EXPECT_EQ(Texts()[0].rfind("Couldn't load sample file " + files[1].path() + ".\n", 0), 0u) << Texts()[0];
    EXPECT_EQ(Map().GetSelectedIndex(), 2);
    EXPECT_EQ(Table().getRowCount(), 3);
}

// "ignore RootKey when Loading from File": on, a loaded file plays at the key of its zone (or the
// root key the map file stored); off, at the root key that the file itself names (72 here).
TEST_F(MapEditor, IgnoringTheRootKeyOnLoadKeepsTheZonesRootKey) {
    const QX::GP::FileName rooted = folder.Wav("rooted.wav", 100, 44100, 7, 1, 72);
    const QX::GP::FileName mapFile = folder.Name("rooted.map");
    TSModul* other = Add(MT_Sampler);
    // Low key 30, stored root 35 and the file's own root 72 all differ, so each result tells which
    // source was used. The map belongs to another module, which leaves the tested sampler empty.
    ASSERT_NE(Map(other).AddSamples(rooted, 30, 40, 0, 127, 35), nullptr);
    Map(other).SaveToFile(mapFile, 0);
    struct Case {
        bool ignore;
        int32_t rowDrop, mapLoad;
    };
    for (const Case& c : {Case{true, 0, 35}, Case{false, 72, 72}}) {
        MapEditorManager& manager = Editor();
        manager.SetModule(sampler);
        manager.SetIgnoreRootKeyOnLoad(c.ignore);
        // Row -1 means beside the rows, so the zone starts at key 0. That is the root key when the
        // file's own is ignored; otherwise it is 72.
        List().AddFilesAtRow({rooted}, -1);
        ASSERT_EQ(Map().GetNumEntries(), 1) << c.ignore;
        EXPECT_EQ(Map().GetEntryAt(0)->GetLowKey(), 0);
        EXPECT_EQ(Map().GetEntryAt(0)->GetRootKey(), c.rowDrop) << c.ignore;

        Map().SetModified(0);
        ASSERT_TRUE(samplefiles::LoadSampleMap(*sampler, mapFile, manager.GetIgnoreRootKeyOnLoad()));
        // Still one entry, so loading a map replaces the dropped entry instead of adding to it.
        ASSERT_EQ(Map().GetNumEntries(), 1) << c.ignore;
        EXPECT_EQ(Map().GetEntryAt(0)->GetLowKey(), 30);
        EXPECT_EQ(Map().GetEntryAt(0)->GetRootKey(), c.mapLoad) << c.ignore;
        // The next case expects exactly one entry after its drop, so the map is emptied here.
        Map().Clear();
    }
}

TEST_F(MapEditor, ManyFilesDroppedBesideTheRowsStartAtKeyZero) {
    MapEditorManager& manager = Editor();
    manager.SetModule(sampler);
    const QX::GP::FileName one = folder.Wav("one.wav", 10);
    // 130 files are two more than the 128 keys. One file used repeatedly is enough, since each
    // occurrence makes an entry of its own.
    std::vector<QX::GP::FileName> files(130, one);
    List().AddFilesAtRow(files, -1);
    ASSERT_EQ(Map().GetNumEntries(), 130);
    EXPECT_EQ(Map().GetEntryAt(0)->GetLowKey(), 0);
    EXPECT_EQ(Map().GetEntryAt(126)->GetLowKey(), 126);
    EXPECT_EQ(Map().GetEntryAt(127)->GetLowKey(), 127);
    // Once key 127 is reached the rest stay on it, so entries 127, 128 and 129 share that key
    // instead of being dropped or wrapping to 0.
    EXPECT_EQ(Map().GetEntryAt(129)->GetLowKey(), 127);
}

} // namespace map_editor_test
