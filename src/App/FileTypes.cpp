/*
 * Fills the global file type and group handles from the file-type manager, mixing the manager's
 * standard types with ones added here. Everything is added between beginRegistration and
 * endRegistration, and the mark of that scope is kept so that the whole set can be removed in one
 * call. Types have to be registered before the groups, which take the type handles as members. The
 * manager must be started before registration and still be running when the types are removed.
 */
#include "FileTypes.h"

#include "Files/FileTypeManager_GP.h"

using QX::GP::FileTypeGroupHandle;
using QX::GP::FileTypeHandle;
using QX::GP::FileTypeManager;

namespace FileTypes {

FileTypeHandle Unknown, Directory, Wave, Aiff, Sd2, Midi, Executable, Library, Bitmap;
FileTypeHandle Ensemble, Instrument, Macro, SampleMap, Snapshot, Table, Tga, Text, Html;
FileTypeGroupHandle EnsembleGroup, SampleMapGroup, AudioGroup, AiffGroup, WaveGroup, AllGroup, FolderGroup,
    ApplicationGroup, ImageGroup, TableGroup;

} // namespace FileTypes

namespace {

// The scope of the last successful registration; UnregisterFileTypes needs it to tell the manager
// what to remove.
FileTypeManager::RegistrationMark gScope;

// Lists every handle by address, so a handle added to the header must be added here too or it
// would outlive its registration.
void ResetHandles() {
    using namespace FileTypes;
    for (FileTypeHandle* h :
         {&Unknown, &Directory, &Wave, &Aiff, &Sd2, &Midi, &Executable, &Library, &Bitmap, &Ensemble,
          &Instrument, &Macro, &SampleMap, &Snapshot, &Table, &Tga, &Text, &Html})
        *h = FileTypeHandle();
    for (FileTypeGroupHandle* g : {&EnsembleGroup, &SampleMapGroup, &AudioGroup, &AiffGroup, &WaveGroup,
                                   &AllGroup, &FolderGroup, &ApplicationGroup, &ImageGroup, &TableGroup})
        *g = FileTypeGroupHandle();
}

// Adds a group and puts the types into it in the order given, which is the order members()
// reports.
FileTypeGroupHandle Group(const char* name, const char* plural,
                          std::initializer_list<FileTypeHandle> members) {
    const FileTypeGroupHandle group = FileTypeManager::addGroup(name, plural);
    for (FileTypeHandle type : members)
        FileTypeManager::addTypeToGroup(type, group);
    return group;
}

} // namespace

bool RegisterFileTypes() {
    using namespace FileTypes;
    const FileTypeManager::RegistrationMark scope = FileTypeManager::beginRegistration();
    // A negative depth means the manager refused. Leaving before gScope is assigned keeps the mark
    // and handles of an earlier registration intact.
    if (scope.depth < 0) return false;
    gScope = scope;
    auto standard = [](int index) { return FileTypeManager::getStandardType(index); };
    // Handles from standard() belong to the manager's own set; the index picks the type and has
    // nothing to do with the order of these lines.
    Unknown = standard(0);
    Ensemble = FileTypeManager::addType("Ensemble", "Ensembles", "ens", "QxEn");
    Instrument = FileTypeManager::addType("Instrument", "Instruments", "ism", "QxIs");
    Wave = standard(3);
    Aiff = standard(4);
    Sd2 = standard(5);
    Macro = FileTypeManager::addType("Macro", "Macros", "mdl", "QxMd");
    SampleMap = FileTypeManager::addType("Audiofile Map", "AudioFile Maps", "map", "QxMp");
    Snapshot = FileTypeManager::addType("Snapshot File", "Snapshot Files", "ssf", "QxSs");
    Table = FileTypeManager::addType("Orvane Table File", "Orvane Table Files", "qtf", "QxTf");
    Tga = FileTypeManager::addType("TGA Image File", "TGA Image Files", "tga", "QxTa");
    Bitmap = standard(10);
    Text = FileTypeManager::addType("Text File", "Text Files", "txt", "TEXT");
    Midi = standard(6);
    Library = standard(8);
    Executable = standard(7);
    Html = FileTypeManager::addType("Web document", "Web documents", "htm", "HTML");
    Directory = standard(1);
    // A second extension for the same type: "asc" and "txt" both lead to Text.
    FileTypeManager::addExtension(Text, "asc");
    FileTypeManager::addExtension(Html, "html");

    EnsembleGroup = Group("Tessorn Ensemble", "Tessorn Ensembles", {Ensemble});
    SampleMapGroup = Group("Tessorn Sample-Map", "Tessorn Sample-Maps", {SampleMap});
    AudioGroup = FileTypeManager::getGroup(1);
    AiffGroup = Group("AIFF Audio File", "AIFF Audio Files", {Aiff});
    WaveGroup = Group("WAVE Audio File", "WAVE Audio Files", {Wave});
    AllGroup = FileTypeManager::getGroup(0);
    FolderGroup = Group("Folder", "Folders", {Directory});
    ApplicationGroup = Group("Application", "Applications", {Executable});
    ImageGroup = Group("Image", "Images", {Tga, Bitmap});
    TableGroup = Group("Table File", "Table Files", {Table, Wave, Aiff});
    // Closes the scope so that others can open one; the types stay registered until the mark is
    // used for removal.
    FileTypeManager::endRegistration(scope);
    return true;
}

void UnregisterFileTypes() {
    if (gScope.depth >= 0) FileTypeManager::removeRegistration(gScope);
    // Forgetting the mark keeps a second call from removing the same scope twice.
    gScope = FileTypeManager::RegistrationMark();
    ResetHandles();
}
