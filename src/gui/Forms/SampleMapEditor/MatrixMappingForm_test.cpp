// The matrix page (form 8 of the program's resources) over a Sampler of an ensemble: what it shows
// for a module with and without a map, its options menu, and the map kept current by the matrix's
// drags and drops.
#include "MatrixMappingForm.h"

#include "DocumentAccess.h"
#include "DragDrop_UIA.h"
#include "EnsembleTestSupport_test.h"
#include "Events_UIA.h"
#include "Init_KGL.h"
#include "LabelControl_KGL.h"
#include "MapEditorManager.h"
#include "MapEditorPages.h"
#include "MatrixMappingControl.h"
#include "ModuleTypeId.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TAudioFileMap_test.h"
#include "TEnsemble.h"
#include "TSModul.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace matrix_page_test {

using QX::KGL::Rect;

// Builds an ensemble with a Sampler, which has a sample map, and a Mixer, which has none, then a
// manager and a page loaded from the real resources. Each test gives the page its module itself,
// so SetUp ends with the controls bound but no module shown.
class MatrixPage : public enstest::PlatformSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        // An optional override of the resource folder; it has to be set before resources.open
        // looks for the files.
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        // Remembers whether this fixture starts the file type manager, so TearDown shuts it down
        // only in that case and leaves one that was already running alone.
        startedTypes = !QX::GP::FileTypeManager::isStarted();
        if (startedTypes) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
        }
        ensemble = std::make_unique<TEnsemble>(&controller);
        TSModul* top = TopStructure(*ensemble);
        sampler = top->InsertIntoParent(top->CreateModule(MT_Sampler));
        mixer = top->InsertIntoParent(top->CreateModule(MT_Mixer));
        ASSERT_NE(sampler, nullptr);
        map = SampleMapOf(*sampler);
        ASSERT_NE(map, nullptr);
        manager = std::make_unique<MapEditorManager>(nullptr);
        page.reset(dynamic_cast<MatrixMappingForm*>(NewMatrixMappingPage(*manager)));
        ASSERT_NE(page, nullptr);
        // As the page stack gives it the program's resources.
        page->setResourceManager(&resources);
        // OnLoad must have run by now, since it alone fills the pointer GetMatrix returns.
        matrix = page->GetMatrix();
        ASSERT_NE(matrix, nullptr);
    }
    // Users go before what they use: the page holds pointers to the manager and to the sampler's
    // map, so it is destroyed first, and the resources are closed only after page and ensemble are
    // gone. This also runs when an assertion stops SetUp halfway; resetting an empty unique_ptr
    // does nothing.
    void TearDown() override {
        page.reset();
        manager.reset();
        ensemble.reset();
        resources.close();
        if (startedTypes) QX::GP::FileTypeManager::exit();
        QX::KGL::ExitKGL();
    }
    // Adds one zone over the full velocity range 0 to 127. The file name comes from the entry
    // count, so the first is s0.wav, the next s1.wav, and names stay distinct while no entry is
    // removed.
    TAudioFileMapEntry* Add(int32_t lowKey, int32_t highKey, int32_t rootKey) {
        const std::string name = "s" + std::to_string(map->GetNumEntries()) + ".wav";
        return map->AddSamples(folder.Wav(name, 100), lowKey, highKey, 0, 127, rootKey);
    }
    // Hands the options button a finished menu choice, with no popup opened. The button then
    // notifies the page as its listener, so the path through OnControlEvent is the one tested.
    void Choose(int32_t item) {
        QX::KGL::ButtonMenuControl* options = page->GetOptionsMenu();
        QX::KGL::MenuChoiceRecord choice{1000, nullptr, item, &options->getMenu()};
        options->controlChanged(options->getId(), QX::KGL::kNotifyValueChanged, &choice);
    }
    int32_t Check(int32_t item) { return page->GetOptionsMenu()->getMenu().getItem(item)->check; }
    // Action 1 presses and 2 releases. The event enters at the page, which has to route it to the
    // matrix.
    void Mouse(int32_t x, int32_t y, int32_t action) {
        QX::UIA::MouseButtonEvent e{x, y, 0, 1, action};
        page->processEvent(QX::UIA::kEventMouseButton, &e);
    }
    void MoveTo(int32_t x, int32_t y) {
        QX::UIA::MouseMoveEvent e{x, y, 0};
        page->processEvent(QX::UIA::kEventMouseMove, &e);
    }

    enstest::RecordingController controller;
    QX::KGL::ResourceManager resources;
    maptest::Folder folder;
    maptest::Boxes boxes;
    std::unique_ptr<TEnsemble> ensemble;
    // The modules and the map are plain pointers into the ensemble and are not to be used after it
    // is reset.
    TSModul* sampler = nullptr;
    TSModul* mixer = nullptr;
    TAudioFileMap* map = nullptr;
    std::unique_ptr<MapEditorManager> manager;
    std::unique_ptr<MatrixMappingForm> page;
    MatrixMappingControl* matrix = nullptr;
    bool startedTypes = false;
};

TEST_F(MatrixPage, ShowsTheModulesMapOrNothing) {
    EXPECT_EQ(page->getSize().width, 455);
    EXPECT_EQ(page->getSize().height, 219);
    EXPECT_FALSE(page->getControl(MatrixMappingForm::kSwitch)->isEnabled());
    // The keyboard starts centred.
    EXPECT_LT(matrix->getScrollX(), 0);
    TAudioFileMapEntry* entry = Add(60, 64, 62);
    // Selected before SetModule, because the page takes its current entry from the map's selection
    // at that call.
    map->SetSelectedIndex(0);
    page->SetModule(sampler);
    EXPECT_EQ(matrix->GetMap(), map);
    EXPECT_TRUE(matrix->isEnabled());
    EXPECT_EQ(page->GetEntry(), entry);
    const QX::GP::FileName& file = entry->GetAudioData()->GetFileName();
    EXPECT_EQ(page->GetInfoLabel()->getText(), "s0.wav at " + file.getDirectoryPath());
    // A module without a map: a disabled, empty matrix and " - ".
    for (TSModul* module : {mixer, static_cast<TSModul*>(nullptr)}) {
        // The sampler is shown again first, so each case has to clear a filled page; otherwise the
        // null case would start from the state the mixer left and prove nothing.
        page->SetModule(sampler);
        page->SetModule(module);
        EXPECT_EQ(matrix->GetMap(), nullptr);
        EXPECT_FALSE(matrix->isEnabled());
        EXPECT_EQ(page->GetInfoLabel()->getText(), " - ");
    }
}

TEST_F(MatrixPage, OptionsSwitchAndShowTheirChecks) {
    page->SetModule(sampler);
    // Sample names on and auto-move on from the start: checked (1), the header's option unchecked (2).
    EXPECT_EQ(Check(MatrixMappingForm::kAutoMoveRootKey), 1);
    EXPECT_EQ(Check(MatrixMappingForm::kShowSampleNames), 1);
    EXPECT_EQ(page->GetOptionsMenu()->getMenu().getItem(2)->text, "ignore RootKey when Loading from File");
    Choose(MatrixMappingForm::kShowSampleNames);
    // Both the matrix's own state and the menu's check are tested, since the page sets them in
    // separate steps and they could drift apart.
    EXPECT_FALSE(matrix->GetShowSampleNames());
    EXPECT_EQ(Check(MatrixMappingForm::kShowSampleNames), 2);
    Choose(MatrixMappingForm::kShowSampleNames);
    EXPECT_TRUE(matrix->GetShowSampleNames());
    EXPECT_EQ(Check(MatrixMappingForm::kShowSampleNames), 1);
    Choose(MatrixMappingForm::kAutoMoveRootKey);
    EXPECT_FALSE(matrix->GetAutoMoveRootKey());
    EXPECT_EQ(Check(MatrixMappingForm::kAutoMoveRootKey), 2);
    // The caption stays "Options".
    EXPECT_EQ(page->GetOptionsMenu()->getItem().getText(), "Options");
}

TEST_F(MatrixPage, EveryDragStepRebuildsTheTableAndMarksTheMap) {
    TAudioFileMapEntry* entry = Add(60, 61, 60);
    page->SetModule(sampler);
    // Adding the entry may have marked the map, so the flag is cleared to make the later check
    // depend on the drag alone.
    map->SetModified(0);
    // The zone covers keys 60 and 61 only, so key 70 is still free. Velocity 64 lies inside its
    // full range, leaving the key to decide each lookup.
    ASSERT_EQ(map->FindEntry(70, 64), nullptr);
    const Rect z = matrix->GetZoneRect(*entry);
    // The press lands in the middle of the zone, away from its edges, so the drag moves the whole
    // zone. Distances are given in key widths to make each step a whole number of keys.
    const int32_t x = (z.left + z.right) / 2, y = (z.top + z.bottom) / 2, kw = matrix->GetKeyWidth();
    Mouse(x, y, 1);
    // Five keys to the right turns 60 to 61 into 65 to 66, so key 65 must be found and key 60 must
    // be empty before the button is released.
    MoveTo(x + 5 * kw, y);
    // Mid-drag the voices already find the zone at its new keys.
    EXPECT_EQ(map->FindEntry(65, 64), entry);
    EXPECT_EQ(map->FindEntry(60, 64), nullptr);
    EXPECT_EQ(map->IsModified(), 1);
    // Ten widths from the press point, not from the last position: the zone is now 70 to 71.
    MoveTo(x + 10 * kw, y);
    EXPECT_EQ(map->FindEntry(70, 64), entry);
    Mouse(x + 10 * kw, y, 2);
    // The root key moved along by the same ten keys, 60 to 70, because auto-move is on by default.
    EXPECT_EQ(entry->GetRootKey(), 70);
}

TEST_F(MatrixPage, DroppedFilesLandAndEveryPageHears) {
    page->SetModule(sampler);
    manager->SetModule(sampler);
    QX::UIA::DragDropFileNameData names;
    for (const char* f : {"low.wav", "mid.wav", "high.wav"}) {
        QX::GP::FileName name = folder.Wav(f, 300);
        QX::GP::FileTypeManager::getTypeOfFile(name);
        names.push_back(name);
    }
    Rect a, b;
    // Key 48 is described by two rectangles; the drop point is taken just inside the left edge of
    // the second.
    matrix->GetKeyShape(48, a, b);
    const Rect strip = matrix->GetKeyboardArea();
    // Guards the setup: with the keyboard centred, key 48 must begin inside the visible strip, or
    // the drop would miss it.
    ASSERT_LT(b.left, strip.right);
    QX::UIA::DragDropEvent over;
    over.data = &names;
    over.x = b.left + 1;
    over.y = strip.top + 30;
    // Dragging over the page finds the control under the pointer and records it as the target; the
    // drop is then sent straight to that target.
    page->processEvent(QX::UIA::kEventDragOver, &over);
    ASSERT_EQ(over.target, matrix);
    QX::UIA::DragDropDropEvent drop;
    // Copies the shared part of the event, so the drop carries the same files, position and target
    // as the drag.
    static_cast<QX::UIA::DragDropEvent&>(drop) = over;
    over.target->processEvent(QX::UIA::kEventDrop, &drop);
    ASSERT_EQ(map->GetNumEntries(), 3);
    EXPECT_EQ(map->IsModified(), 1);
    // Three files on one key share the 128 velocities in the order dropped: 43, 42 and 43 values,
    // without gaps or overlap.
    const int32_t layers[3][2] = {{0, 42}, {43, 84}, {85, 127}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(map->GetEntryAt(i)->GetLowKey(), 48);
        EXPECT_EQ(map->GetEntryAt(i)->GetLowVelocity(), layers[i][0]);
        EXPECT_EQ(map->GetEntryAt(i)->GetHighVelocity(), layers[i][1]);
        // Looking up the top velocity of each layer, 42, 84 and 127, shows that the table was
        // rebuilt after the drop and that neighbouring layers do not claim each other's upper
        // bound.
        EXPECT_EQ(map->FindEntry(48, layers[i][1]), map->GetEntryAt(i));
    }
}

} // namespace matrix_page_test
