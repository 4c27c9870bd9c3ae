// What the preferences pages do with a typed value, apart from their controls: the options page's
// undo field and keyboard channel menu, the directories page's folder fields and the processor
// page's system text.
#pragma once

#include <cstdint>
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

// The external editor's field: a text that names an existing file (not a folder) becomes the
// editor's path and the field shows it; anything else leaves the editor as it was and puts its path
// back into the field. Answers whether the editor changed.
bool SetEditorFromText(QX::GP::FileName& editor, const std::string& text, std::string& fieldText);

// The computer-keyboard channel menu lists "omni", "off", then "1" to "16"; the ensemble's setting
// is 0 off, 1 to 16 a channel and 17 all channels. A setting outside 0 to 17 shows as "off", an
// index outside the menu gives off.
int32_t KeyboardChannelMenuIndex(int32_t setting);
int32_t KeyboardChannelSetting(int32_t menuIndex);

// The processor page's system text: "Number of Processors: " and the count, then one line for each
// feature bit (QX::GP::SystemInfo::Feature) in the order MMX, ISSE, 3DNow, ISSE-2.
std::string DescribeProcessors(int processorCount, uint32_t features);
