/*
 * Tests the file type registration against the real file-type manager, and the drag format numbers
 * against the real drag-and-drop manager. Both managers hold global state, so the fixture starts
 * the first and takes the program's types out again after each test, while the format test empties
 * the set of formats before and after itself.
 */
#include "DragDropFormats.h"
#include "FileTypes.h"

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

namespace {

using QX::GP::FileTypeManager;

class ProgramFileTypes : public ::testing::Test {
protected:
    void SetUp() override {
        // Noted before init, so that TearDown stops the manager only if this fixture started it.
        wasStarted = FileTypeManager::isStarted();
        ASSERT_TRUE(FileTypeManager::init());
    }
    void TearDown() override {
        // Runs before exit because the removal needs the manager, and also after tests that have
        // already unregistered, where it has to be harmless.
        UnregisterFileTypes();
        if (!wasStarted) FileTypeManager::exit();
    }
    bool wasStarted = false;
};

TEST_F(ProgramFileTypes, TypesAreFoundByEveryExtensionAndGroupsHoldTheirMembers) {
    ASSERT_TRUE(RegisterFileTypes());
    using namespace FileTypes;
    // The table copies the handles when it is built, so it must come after the registration; built
    // earlier it would hold null handles.
    struct Case {
        const char* extension;
        QX::GP::FileTypeHandle type;
        const char* name;
    } cases[] = {
        {"ens", Ensemble, "Ensemble"},
        {"ism", Instrument, "Instrument"},
        {"mdl", Macro, "Macro"},
        {"map", SampleMap, "Audiofile Map"},
        {"ssf", Snapshot, "Snapshot File"},
        {"qtf", Table, "Orvane Table File"},
        {"tga", Tga, "TGA Image File"},
        {"txt", Text, "Text File"},
        {"asc", Text, "Text File"},
        {"htm", Html, "Web document"},
        {"HTML", Html, "Web document"},
    };
    for (const Case& c : cases) {
        // Stops at a null handle, which the name check below would otherwise dereference.
        ASSERT_TRUE(static_cast<bool>(c.type)) << c.extension;
        EXPECT_EQ(FileTypeManager::findTypeByExtension(c.extension), c.type) << c.extension;
        EXPECT_EQ(c.type->name(), c.name) << c.extension;
    }
    EXPECT_EQ(SampleMap->pluralName(), "AudioFile Maps");
    EXPECT_EQ(Unknown, FileTypeManager::getStandardType(0));
    EXPECT_EQ(Wave, FileTypeManager::getStandardType(3));
    EXPECT_EQ(Directory, FileTypeManager::getStandardType(1));
    EXPECT_EQ(AllGroup, FileTypeManager::getGroup(0));
    EXPECT_EQ(AudioGroup, FileTypeManager::getGroup(1));

    // A table can be chosen from an audio file; the ensemble group holds only ensembles.
    EXPECT_EQ(TableGroup->name(), "Table File");
    // The comparison includes the order: the table type first, then the audio types, as
    // registered.
    EXPECT_EQ(TableGroup->members(), (std::vector<QX::GP::FileTypeHandle>{Table, Wave, Aiff}));
    EXPECT_EQ(ImageGroup->members(), (std::vector<QX::GP::FileTypeHandle>{Tga, Bitmap}));
    EXPECT_EQ(EnsembleGroup->members(), (std::vector<QX::GP::FileTypeHandle>{Ensemble}));
    EXPECT_EQ(EnsembleGroup->pluralName(), "Tessorn Ensembles");
    EXPECT_EQ(SampleMapGroup->name(), "Tessorn Sample-Map");
    EXPECT_TRUE(FolderGroup->contains(Directory));
    EXPECT_TRUE(ApplicationGroup->contains(Executable));
    EXPECT_FALSE(TableGroup->contains(Text));
}

TEST_F(ProgramFileTypes, UnregisteringRemovesTheTypesAndClearsTheHandles) {
    ASSERT_TRUE(RegisterFileTypes());
    UnregisterFileTypes();
    EXPECT_FALSE(static_cast<bool>(FileTypes::Ensemble));
    EXPECT_FALSE(static_cast<bool>(FileTypes::TableGroup));
    // An extension that no type claims yields the standard type 0, not a null handle.
    EXPECT_EQ(FileTypeManager::findTypeByExtension("ens"), FileTypeManager::getStandardType(0));
    // And again: a second run registers afresh.
    ASSERT_TRUE(RegisterFileTypes());
    EXPECT_EQ(FileTypeManager::findTypeByExtension("ens"), FileTypes::Ensemble);
}

TEST_F(ProgramFileTypes, AScopeAlreadyOpenRefusesTheRegistration) {
    // The test holds a scope of its own, so the one that RegisterFileTypes asks for is refused.
    const auto open = FileTypeManager::beginRegistration();
    ASSERT_GE(open.depth, 0);
    EXPECT_FALSE(RegisterFileTypes());
    EXPECT_FALSE(static_cast<bool>(FileTypes::Ensemble));
    // Closes and removes the test's scope, so that later tests can open theirs.
    FileTypeManager::endRegistration(open);
    FileTypeManager::removeRegistration(open);
}

TEST(DragDropFormats, FilesWiresAndModulesTakeTheFirstNumbersAndExitClearsThem) {
    // Numbers depend on what is already in the set, so it is emptied to make them predictable.
    QX::UIA::DragDropManager::clearFormats();
    RegisterDragDropFormats();
    // With 0x8000 marked as in use, the two formats taken next get 0x8001 and 0x8002.
    EXPECT_EQ(gFileDropFormat, 0x8000u);
    EXPECT_EQ(gWireDragFormat, 0x8001u);
    EXPECT_EQ(gModuleDragFormat, 0x8002u);
    UnregisterDragDropFormats();
    EXPECT_FALSE(QX::UIA::DragDropManager::hasFormats());
    EXPECT_EQ(gWireDragFormat, 0u);
    EXPECT_EQ(QX::UIA::DragDropManager::registerFormat(), 1u); // the set starts empty again
    QX::UIA::DragDropManager::clearFormats();
}

} // namespace
