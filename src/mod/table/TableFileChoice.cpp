// The file types of tables and what the table file dialogs do with a chosen name.
#include "TRealArray.h"
#include "TableFiles.h"

#include "Files/FileTypeManager_GP.h"

#include <string>

namespace {

QX::GP::FileTypeGroupHandle gTableGroup;
std::string gFolder;

void Remember(const QX::GP::FileName& chosen) {
    gFolder = chosen.getDirectoryPath();
}

} // namespace

QX::GP::FileTypeGroupHandle RegisterTableFileTypes() {
    using FTM = QX::GP::FileTypeManager;
    const QX::GP::FileTypeHandle table =
        FTM::addType("Orvane Table File", "Orvane Table Files", "qtf", "QxTf");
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

const std::string& tabledialog::RememberedFolder() {
    return gFolder;
}

TRealArray* tabledialog::OpenChosenForModule(const QX::GP::FileName& chosen, TSModul* module) {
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
    if (!extension.empty() && path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
        path.erase(path.size() - extension.size());
    return TableFileNameOf(path + ".qtf");
}

bool tabledialog::SaveChosen(TRealArray& table, const QX::GP::FileName& chosen, bool asChosen) {
    Remember(chosen);
    return table.WriteFile(asChosen ? chosen : SaveNameFor(chosen));
}
