/*
 * Turns what is typed or chosen on the preferences pages into settings, and settings back into
 * text or a menu index. The functions keep no state: the caller passes the setting in and gets the
 * field's new text back. The two path functions try the text on a local FileName first, so a
 * refused text leaves the setting untouched.
 */
#include "PrefPageRules.h"

#include "Files/FileManager_GP.h"
#include "Files/FileName_GP.h"
#include "System/SystemInfo_GP.h"
#include "UndoManager.h"

#include <algorithm>
#include <cmath>

void ApplyUndoLimit(UndoManager& undo, double value) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode; the result stays
    // within the field's range 1 to 999.
    const double rounded = std::nearbyint(value);
    // NaN is caught first, since clamp would let it through and its conversion to int is
    // undefined. An infinity is clamped to 1 or 999, and 0.2 rounds to 0 and is raised to 1.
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

bool SetEditorFromText(QX::GP::FileName& editor, const std::string& text, std::string& fieldText) {
    QX::GP::FileName asFolder;
    if (!text.empty()) asFolder.setParentDirectory(text);
    const QX::GP::FileName typed(text);
    // The folder test stands beside exists so that a folder is refused whatever exists answers for
    // it.
    if (text.empty() || QX::GP::FileManager::directoryExists(asFolder) ||
        !QX::GP::FileManager::exists(typed)) {
        fieldText = editor.path();
        return false;
    }
    editor = typed;
    fieldText = editor.path();
    return true;
}

namespace {
constexpr int32_t kChannelOmni = 17; // every channel
constexpr int32_t kMenuOmni = 0;
constexpr int32_t kMenuOff = 1;
constexpr int32_t kMenuFirstChannel = 2;
constexpr int32_t kChannels = 16;
} // namespace

int32_t KeyboardChannelMenuIndex(int32_t setting) {
    if (setting == kChannelOmni) return kMenuOmni;
    // Channel 9 gives index 2 + 9 - 1 = 10.
    if (setting >= 1 && setting <= kChannels) return kMenuFirstChannel + setting - 1;
    return kMenuOff;
}

int32_t KeyboardChannelSetting(int32_t menuIndex) {
    if (menuIndex == kMenuOmni) return kChannelOmni;
    // The end is exclusive: index 17 is channel 16, while 18 falls through to off.
    if (menuIndex >= kMenuFirstChannel && menuIndex < kMenuFirstChannel + kChannels)
        return menuIndex - kMenuFirstChannel + 1;
    return 0;
}

std::string DescribeProcessors(int processorCount, uint32_t features) {
    using QX::GP::SystemInfo;
    std::string text = "Number of Processors: " + std::to_string(processorCount) + "\n";
    const struct {
        uint32_t bit;
        const char* line;
    } lines[] = {{SystemInfo::kMMX, "MMX Support present\n"},
                 {SystemInfo::kSSE, "ISSE Support present\n"},
                 {SystemInfo::k3DNow, "3DNow Support present\n"},
                 {SystemInfo::kSSE2, "ISSE-2 Support present\n"}};
    // The table's order sets the order of the lines, not the values of the bits.
    for (const auto& line : lines)
        if ((features & line.bit) != 0) text += line.line;
    return text;
}
