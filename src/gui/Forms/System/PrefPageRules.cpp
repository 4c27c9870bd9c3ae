#include "PrefPageRules.h"

#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"
#include "UndoManager.h"

#include <algorithm>
#include <cmath>

void ApplyUndoLimit(UndoManager& undo, double value) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode; the result stays
    // within the field's range 1 to 999.
    const double rounded = std::nearbyint(value);
    undo.SetLimit(std::isnan(rounded) ? 1 : static_cast<int>(std::clamp(rounded, 1.0, 999.0)));
}

bool SetFolderFromText(QX::GP::FileName& folder, const std::string& text, std::string& fieldText) {
    if (text.empty()) {
        fieldText = folder.getDirectoryPath();
        return false;
    }
    QX::GP::FileName typed;
    typed.setParentDirectory(text);
    if (!QX::GP::FileManager::directoryExists(typed)) {
        fieldText = "DOESN'T EXIST: " + text;
        return false;
    }
    folder = typed;
    fieldText = folder.getDirectoryPath();
    return true;
}
