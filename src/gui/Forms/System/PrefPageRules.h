// What the preferences pages do with a typed value, apart from their controls: the options page's
// undo field and the directories page's folder fields.
#pragma once

#include <string>

class UndoManager;

namespace QX::GP {
class FileName;
}

// The undo field's final value, rounded to the nearest whole number (a half to the even one),
// becomes the undo step limit; the history is cleared.
void ApplyUndoLimit(UndoManager& undo, double value);

// A folder field's typed text: an empty text puts the folder's path back into the field; a text
// that names an existing directory becomes the folder and the field shows it; otherwise the folder
// stays and the field shows "DOESN'T EXIST: " followed by the text. Answers whether the folder
// changed.
bool SetFolderFromText(QX::GP::FileName& folder, const std::string& text, std::string& fieldText);
