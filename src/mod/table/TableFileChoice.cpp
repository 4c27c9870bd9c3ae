// The file types of tables and the table file dialogs.
#include "FileChooser.h"
#include "TRealArray.h"
#include "TableFiles.h"

#include "Files/FileTypeManager_GP.h"

#include <string>

namespace {

// Stays null until RegisterTableFileTypes runs, and each dialog passes it on as it stands, so
// registration has to come before the first dialog.
QX::GP::FileTypeGroupHandle gTableGroup;
// One folder shared by the open and save dialogs; only Remember changes it.
std::string gFolder;

void Remember(const QX::GP::FileName& chosen) {
    gFolder = chosen.getDirectoryPath();
}

// A table file dialog of the kind and title, starting at the file or, without one, in the
// remembered folder. True with the chosen file when confirmed.
bool AskForTableFile(FileChoice::Kind kind, const char* title, const QX::GP::FileName& start,
                     QX::GP::FileName& chosen) {
    FileChoice choice;
    choice.kind = kind;
    choice.title = title;
    choice.file = start;
    choice.folder = gFolder;
    choice.group = gTableGroup;
    return ChooseFile(choice, chosen);
}

constexpr const char* kOpenTitle = "Open Table File";
constexpr const char* kSaveTitle = "Save Table Data";

} // namespace

// A type must exist before it can join the group, so both addType calls come first. The members
// are listed in the order they are added: table, WAV, AIFF.
QX::GP::FileTypeGroupHandle RegisterTableFileTypes() {
    using FTM = QX::GP::FileTypeManager;
    const QX::GP::FileTypeHandle table =
        FTM::addType("Orvane Table File", "Orvane Table Files", "qtf", "QxTf");
    // Registered so that the type is known by its extension, but left out of the group.
    FTM::addType("Text File", "Text Files", "txt", "TEXT");
    gTableGroup = FTM::addGroup("Table File", "Table Files");
    FTM::addTypeToGroup(table, gTableGroup);
    FTM::addTypeToGroup(FTM::getStandardType(QX::GP::kStandardTypeWav), gTableGroup);
    FTM::addTypeToGroup(FTM::getStandardType(QX::GP::kStandardTypeAiff), gTableGroup);
    return gTableGroup;
}

QX::GP::FileTypeGroupHandle TableFileGroup() {
    return gTableGroup;
}

// The reference is to the live string, which changes with the next chosen file; copy it to keep an
// earlier folder.
const std::string& tabledialog::RememberedFolder() {
    return gFolder;
}

TRealArray* tabledialog::OpenChosenForModule(const QX::GP::FileName& chosen, TSModul* module) {
    // Remembered before loading, so the folder moves even when the file yields no table.
    Remember(chosen);
    return TRealArray::LoadFile(chosen, module);
}

int32_t tabledialog::OpenChosenForRegion(TRealArray& table, const QX::GP::FileName& chosen, int32_t x,
                                         int32_t width, int32_t y, int32_t height) {
    Remember(chosen);
    return table.ImportIntoRegion(chosen, x, width, y, height);
}

bool tabledialog::SaveNeedsDialog(const TRealArray& table) {
    return table.GetFileName().isEmpty();
}

QX::GP::FileName tabledialog::SaveNameFor(const QX::GP::FileName& chosen) {
    const TableFileKind kind = KindOfTableFile(chosen);
    if (kind == TableFileKind::Table || kind == TableFileKind::Audio) return chosen;
    std::string path = chosen.path();
    const std::string& extension = chosen.extension();
    // The extension carries its dot: for "a.txt" the last four characters go, leaving "a", and the
    // result is "a.qtf". A name without an extension just gets ".qtf" appended. The size test
    // keeps the subtraction from wrapping below zero.
    if (!extension.empty() && path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
        path.erase(path.size() - extension.size());
    return TableFileNameOf(path + ".qtf");
}

bool tabledialog::SaveChosen(TRealArray& table, const QX::GP::FileName& chosen, bool asChosen) {
    Remember(chosen);
    return table.WriteFile(asChosen ? chosen : SaveNameFor(chosen));
}

TRealArray* OpenTableFileDialog(TSModul* module) {
    if (module == nullptr) return nullptr;
    QX::GP::FileName chosen;
    if (!AskForTableFile(FileChoice::kOpen, kOpenTitle, QX::GP::FileName(), chosen)) return nullptr;
    return tabledialog::OpenChosenForModule(chosen, module);
}

// A 0 can mean either a cancelled dialog or a failed import; the caller cannot tell them apart.
int32_t OpenTableFileDialog2(TRealArray& table, int32_t x, int32_t width, int32_t y, int32_t height) {
    QX::GP::FileName chosen;
    if (!AskForTableFile(FileChoice::kOpen, kOpenTitle, table.GetFileName(), chosen)) return 0;
    return tabledialog::OpenChosenForRegion(table, chosen, x, width, y, height);
}

bool SaveTableDataDialog(TRealArray& table) {
    // A table read from a text file is saved as a table file beside it.
    if (!tabledialog::SaveNeedsDialog(table))
        return table.WriteFile(tabledialog::SaveNameFor(table.GetFileName()));
    QX::GP::FileName chosen;
    if (!AskForTableFile(FileChoice::kSave, kSaveTitle, QX::GP::FileName(), chosen)) return false;
    return tabledialog::SaveChosen(table, chosen, false);
}

bool SaveTableDataDialog2(TRealArray& table) {
    QX::GP::FileName chosen;
    if (!AskForTableFile(FileChoice::kSave, kSaveTitle, table.GetFileName(), chosen)) return false;
    // Passing true skips SaveNameFor, so the chosen extension alone decides the format: "copy.wav"
    // is written as audio.
    return tabledialog::SaveChosen(table, chosen, true);
}
