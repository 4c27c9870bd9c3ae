// The Akai import page over an ensemble with a sampler, on media written by the tests in the
// sampler's layout: the lists it fills, the rows chosen, "Load Prg as Map" with the audio stopped
// around it, the map kept when an import fails, the messages of a medium that is no Akai medium.
#include "AkaiImportForm.h"

#include "AkaiTestImage_test.h"
#include "DirectorySettings.h"
#include "DocumentAccess.h"
#include "EnsembleTestSupport_test.h"
#include "Init_KGL.h"
#include "ListControl_KGL.h"
#include "MessageRecorder.h"
#include "ModuleTypeId.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TAkaiDevice.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TSModul.h"

#include "System/Registry_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace akai_import_form_test {

using namespace akaitest;
using tessorn::testing::clearRecordedMessages;
using tessorn::testing::recordedMessages;
namespace fs = std::filesystem;

// Two volumes: "PIANOS" with the program "GRAND" (a stereo pair and a mono zone) and a program
// whose second keygroup names a sample the volume lacks; "DRUMS" with one program of one sample.
std::vector<Volume> Library() {
    Volume pianos;
    pianos.name = "PIANOS";
    // The first two samples differ only in their ending, -L and -R, and are the pair that the
    // import joins into one stereo file.
    pianos.samples = {
        {"GRAND C3  -L", Ramp(400, 0, 9)}, {"GRAND C3  -R", Ramp(400, 50, 9)}, {"GRAND C5", Ramp(300)}};
    pianos.programs = {
        {"GRAND", {{36, 59, 0, 0, {{"GRAND C3  -L"}, {"GRAND C3  -R"}}}, {60, 96, 0, 0, {{"GRAND C5"}}}}},
        {"BROKEN", {{0, 59, 0, 0, {{"GRAND C5"}}}, {60, 127, 0, 0, {{"MISSING"}}}}}};
    Volume drums;
    drums.name = "DRUMS";
    drums.samples = {{"KICK", Ramp(200)}};
    // A single zone from key 36 to key 36, so that a lookup at 37 must find nothing.
    drums.programs = {{"KIT", {{36, 36, 0, 0, {{"KICK"}}}}}};
    return {pianos, drums};
}

// Runs the real form over a medium made by the test, with a temporary folder for the imported
// files and a controller that records its calls. A test calls Open first, which makes the medium
// and the sampler, and then Show for each opening of the page.
class AkaiImportPage : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        // Remembers whether the registry is this fixture's own, so that TearDown does not destroy
        // one that was there before.
        ownStore = QX::GP::Registry::instance() == nullptr;
        if (ownStore) {
            ASSERT_TRUE(QX::GP::Registry::create("Tessorn 4 Akai Import Test", "Tsn4"));
        }
        LoadDirectorySettings();
        // The fixture's address keeps the folders of fixtures alive at the same time apart. An
        // address can come up again in a later run, hence the removal of old content before the
        // folder is created.
        folder = fs::temp_directory_path() /
                 ("tessorn akai import " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_NE(Directory(kAkaiPath), nullptr);
        *Directory(kAkaiPath) = QX::GP::FileName();
        // Sends the WAV files of the imports to the temporary folder instead of the folder in the
        // settings.
        Directory(kAkaiPath)->setParentDirectory(folder.string());
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        if (const char* resourceFolder = std::getenv("TESSORN_KGL_RESOURCES"))
            QX::KGL::SetResourceFolder(resourceFolder);
        ASSERT_TRUE(resources.open(0, 0));
        // Messages from the preparation must not count, since the tests compare the whole list.
        clearRecordedMessages();
    }
    void TearDown() override {
        // The order matters: the forms point into the ensemble's state and go first, and the
        // ensemble goes before the medium it was made over. The resources are closed while the
        // form library is still up.
        forms.clear();
        sampler = nullptr;
        ensemble.reset();
        medium.reset();
        resources.close();
        QX::KGL::ExitKGL();
        SaveDirectorySettings();
        if (ownStore) QX::GP::Registry::destroy();
        std::error_code ignored;
        // The form with an error code does not throw, so a file that cannot be removed does not
        // fail the test.
        fs::remove_all(folder, ignored);
    }

    // The medium first: the ensemble's library is made over it.
    void Open(const std::vector<Volume>& volumes, bool signature = true) {
        medium = std::make_unique<Medium>(volumes, signature, "form");
        ensemble = std::make_unique<TEnsemble>(&controller);
        TSModul* top = TopStructure(*ensemble);
        sampler = top->InsertIntoParent(top->CreateModule(MT_Sampler));
        ASSERT_NE(sampler, nullptr);
        ASSERT_NE(SampleMapOf(*sampler), nullptr);
    }
    // A page as the dialog shows it: loaded from form 107 and initialised.
    AkaiImportForm& Show() {
        // The forms are held by pointer, so a reference returned earlier stays valid when a second
        // page is added and the vector grows.
        forms.push_back(std::make_unique<AkaiImportForm>(&controller, sampler, 1));
        AkaiImportForm& form = *forms.back();
        form.setResourceManager(&resources);
        EXPECT_TRUE(form.loadFromResource(AkaiImportForm::kFormId));
        EXPECT_EQ(form.getReadError(), "");
        // Initialised again, as the form library does on a change of its look: nothing is read anew.
        form.updateAppearance();
        return form;
    }
    static QX::KGL::ListControl& List(AkaiImportForm& form, int32_t id) {
        auto* list = dynamic_cast<QX::KGL::ListControl*>(form.getControl(id));
        EXPECT_NE(list, nullptr) << id;
        return *list;
    }
    static std::vector<std::string> Rows(AkaiImportForm& form, int32_t id) {
        std::vector<std::string> rows;
        QX::KGL::ListControl& list = List(form, id);
        for (int32_t i = 0; i < list.getRowCount(); ++i)
            rows.push_back(list.getRow(i)->texts[0]);
        return rows;
    }
    static int32_t Selected(AkaiImportForm& form, int32_t id) { return List(form, id).getSelectedRow(); }
    // A press and release of the left button at the middle of the rectangle, through the form.
    static void ClickAt(AkaiImportForm& form, const QX::KGL::Rect& r) {
        // The two actions are sent in order to the form, not to the control, so the form has to
        // find the control under the mouse itself.
        for (int32_t action : {1, 2}) {
            QX::UIA::MouseButtonEvent e{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, 1, action};
            form.handleEvent(QX::UIA::kEventMouseButton, &e);
        }
    }
    // Clicking instead of calling SelectVolume and its like takes the list's notification and
    // OnControlEvent into the test.
    static void ClickRow(AkaiImportForm& form, int32_t id, int32_t row) {
        ClickAt(form, List(form, id).getCellRect(row, 0));
    }
    static void Click(AkaiImportForm& form, int32_t id) { ClickAt(form, form.getControl(id)->getRect()); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : recordedMessages())
            texts.push_back(message.text);
        return texts;
    }
    // Names without their folder, in the order of the map's entries, so one comparison checks both
    // the count and the order.
    std::vector<std::string> EntryFiles() const {
        std::vector<std::string> files;
        TAudioFileMap* map = SampleMapOf(*sampler);
        for (int32_t i = 0; i < map->GetNumEntries(); ++i)
            files.push_back(map->GetEntryAt(i)->GetAudioData()->GetFileName().fileName());
        return files;
    }

    bool ownStore = false;
    fs::path folder;
    QX::KGL::ResourceManager resources;
    std::unique_ptr<Medium> medium;
    enstest::RecordingController controller;
    std::unique_ptr<TEnsemble> ensemble;
    TSModul* sampler = nullptr;
    std::vector<std::unique_ptr<AkaiImportForm>> forms;
};

// Show initialises the page a second time, so these expectations also hold that a repeated
// initialisation adds no rows and no messages.
TEST_F(AkaiImportPage, OpeningWithOneDriveSelectsItAndFillsEveryList) {
    Open(Library());
    AkaiImportForm& form = Show();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(Rows(form, AkaiImportForm::kDriveList), std::vector<std::string>{"CD TESSORN AKAI CD IMAGE"});
    EXPECT_EQ(Selected(form, AkaiImportForm::kDriveList), 0);
    EXPECT_EQ(Rows(form, AkaiImportForm::kPartitionList), std::vector<std::string>{"A"});
    EXPECT_EQ(Selected(form, AkaiImportForm::kPartitionList), 0);
    EXPECT_EQ(Rows(form, AkaiImportForm::kVolumeList), (std::vector<std::string>{"PIANOS", "DRUMS"}));
    EXPECT_EQ(Selected(form, AkaiImportForm::kVolumeList), 0);
    EXPECT_EQ(Rows(form, AkaiImportForm::kProgramList), (std::vector<std::string>{"GRAND", "BROKEN"}));
    EXPECT_EQ(Selected(form, AkaiImportForm::kProgramList), 0);
    // The samples by the names of the files they will become.
    EXPECT_EQ(Rows(form, AkaiImportForm::kSampleList),
              (std::vector<std::string>{"GRAND_C3__-L", "GRAND_C3__-R", "GRAND_C5"}));
    EXPECT_EQ(List(form, AkaiImportForm::kDriveList).titles[0], "Drive");
    EXPECT_EQ(List(form, AkaiImportForm::kPartitionList).widths[0], 50);
    // The imports not offered are shown disabled; the close switch is hidden.
    for (int32_t id :
         {AkaiImportForm::kVolumeToMap, AkaiImportForm::kCdToMap, AkaiImportForm::kSaveProgramToMap})
        EXPECT_FALSE(form.getControl(id)->isEnabled()) << id;
    EXPECT_FALSE(form.getControl(AkaiImportForm::kCloseSwitch)->isVisible());
}

TEST_F(AkaiImportPage, ChosenRowsRefillTheListsToTheirRightAndLoadThatProgram) {
    Open(Library());
    AkaiImportForm& form = Show();
    ClickRow(form, AkaiImportForm::kVolumeList, 1);
    AkaiImportState* state = form.GetImportState();
    // Shows that the form works on the ensemble's state and not on its own, which the second
    // opening below depends on.
    ASSERT_EQ(state, ensemble->GetAkaiSlot());
    EXPECT_EQ(state->volume, 1);
    EXPECT_EQ(Rows(form, AkaiImportForm::kProgramList), std::vector<std::string>{"KIT"});
    EXPECT_EQ(Rows(form, AkaiImportForm::kSampleList), std::vector<std::string>{"KICK"});
    controller.audioRunning = true;
    // Cleared after the page was opened and a row chosen, so that only the calls of the import are
    // compared.
    controller.calls.clear();
    Click(form, AkaiImportForm::kLoadProgramAsMap);
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(EntryFiles(), std::vector<std::string>{"KICK.wav"});
    EXPECT_TRUE(fs::exists(folder / "KICK.wav"));
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"StopAudio", "StartAudio"}));
    EXPECT_FALSE(controller.mapEditorUpdates.empty());
    // The lookup goes through the table built after the entries were taken: key 36 finds the one
    // entry of "KIT", and its neighbour 37 finds none.
    EXPECT_EQ(SampleMapOf(*sampler)->FindEntry(36, 100), SampleMapOf(*sampler)->GetEntryAt(0));
    EXPECT_EQ(SampleMapOf(*sampler)->FindEntry(37, 100), nullptr);
    // The suspension for the load must have ended with the import.
    EXPECT_FALSE(IsModuleBusy(*sampler));

    // Back in the first volume, the first program replaces the map; audio that was stopped stays so.
    ClickRow(form, AkaiImportForm::kVolumeList, 0);
    EXPECT_EQ(state->volume, 0);
    // The change of volume has set the program back to 0, which makes "GRAND" the program loaded
    // next.
    EXPECT_EQ(state->program, 0);
    controller.audioRunning = false;
    controller.calls.clear();
    Click(form, AkaiImportForm::kLoadProgramAsMap);
    // StopAudio is called whether or not the audio runs; StartAudio follows only if it did.
    EXPECT_EQ(controller.calls, std::vector<std::string>{"StopAudio"});
    // Three samples give two entries, because the -L and -R halves become one file, whose two
    // channels are checked next.
    EXPECT_EQ(EntryFiles(), (std::vector<std::string>{"GRAND_C3__.wav", "GRAND_C5.wav"}));
    EXPECT_EQ(SampleMapOf(*sampler)->GetEntryAt(0)->GetAudioData()->GetAudioBuf()->GetNumChannels(), 2);

    // A second opening of the dialog keeps the drive and starts again at the first volume.
    ClickRow(form, AkaiImportForm::kVolumeList, 1);
    AkaiImportForm& again = Show();
    EXPECT_EQ(Selected(again, AkaiImportForm::kDriveList), 0);
    EXPECT_EQ(state->volume, 0);
    EXPECT_EQ(Selected(again, AkaiImportForm::kVolumeList), 0);
    EXPECT_EQ(Rows(again, AkaiImportForm::kProgramList), (std::vector<std::string>{"GRAND", "BROKEN"}));
}

TEST_F(AkaiImportPage, AFailedImportReportsItAndKeepsTheMapItHad) {
    Open(Library());
    AkaiImportForm& form = Show();
    // A successful import first, so that there is a map that the failed one could damage.
    Click(form, AkaiImportForm::kLoadProgramAsMap);
    ASSERT_EQ(EntryFiles(), (std::vector<std::string>{"GRAND_C3__.wav", "GRAND_C5.wav"}));
    // Row 1 is "BROKEN". Its first zone names a sample that exists, so the import fails only at
    // the second, after it has begun.
    ClickRow(form, AkaiImportForm::kProgramList, 1);
    EXPECT_EQ(form.GetImportState()->program, 1);
    Click(form, AkaiImportForm::kLoadProgramAsMap);
    // The medium is still ready, so the message carries the error's own text and the lists are not
    // read again.
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Error while reading from AKAI-Disk:\nCouldn't access AKAI Sample!"});
    EXPECT_EQ(EntryFiles(), (std::vector<std::string>{"GRAND_C3__.wav", "GRAND_C5.wav"}));
    // The failure path has to release the module as well.
    EXPECT_FALSE(IsModuleBusy(*sampler));
}

// Without the signature the drive is still listed but does not become ready, so the fill methods
// clear the other four lists. Exactly one message is expected, although both Refresh and
// SelectDrive are able to report the failure.
TEST_F(AkaiImportPage, AMediumThatIsNoAkaiMediumLeavesTheListsEmpty) {
    Open(Library(), false);
    AkaiImportForm& form = Show();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Error - Can not access AKAI CD!"});
    EXPECT_EQ(Rows(form, AkaiImportForm::kDriveList).size(), 1u);
    for (int32_t id : {AkaiImportForm::kPartitionList, AkaiImportForm::kVolumeList,
                       AkaiImportForm::kProgramList, AkaiImportForm::kSampleList})
        EXPECT_EQ(Rows(form, id), std::vector<std::string>{}) << id;
    clearRecordedMessages();
    controller.calls.clear();
    Click(form, AkaiImportForm::kLoadProgramAsMap);
    // The import returns at its first checks, before it stops the audio.
    EXPECT_EQ(controller.calls, std::vector<std::string>{});
    EXPECT_EQ(SampleMapOf(*sampler)->GetNumEntries(), 0);
    // Reload goes through Refresh again with the device object already there, and must report the
    // failure once more, again in a single box.
    Click(form, AkaiImportForm::kReload);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Error - Can not access AKAI CD!"});
}

// The cases lie around the points where the length or the first letter changes: 25 to 26, and 51
// to 52. For 62 the last letter is 62 % 26 = 10, "K", and the rest gives "B". A negative index has
// no name.
TEST(AkaiImportFormNames, PartitionsAreLetteredThenLetterPairs) {
    const struct {
        int32_t index;
        const char* name;
    } cases[] = {{0, "A"},   {1, "B"},   {25, "Z"},  {26, "AA"}, {27, "AB"},
                 {51, "AZ"}, {52, "BA"}, {62, "BK"}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(AkaiImportForm::PartitionName(c.index), c.name) << c.index;
}

} // namespace akai_import_form_test
