// The main command ids: every item of the main menu bar carries one, and the views' context menus
// use the same numbers. Ranges with a meaning of their own: the recent ensembles from
// kCmdRecentFirst on, the module catalogue from kCmdInsertModuleBase + module type id, and the
// instrument and macro file entries of the insert-from-file menus. The menu bar and the main
// controller's command table both take them from here.
#pragma once

#include "Events_UIA.h"

#include <cstdint>

enum MenuCommandId : int32_t {
    // File
    kCmdImportMidiFile = 1007,
    kCmdBatchProcessing = 1006,
    kCmdRecentFirst = 1021,
    kCmdRecentLastInMenu = 1028,
    kCmdRecentLast = 1030,
    kCmdSaveWindowAs = 1500,
    // Edit
    kCmdUndo = 1050,
    kCmdRedo = 1051,
    kCmdCut = 1550,
    kCmdCopy = 1551,
    kCmdPaste = 1552,
    kCmdDelete = 1553,
    kCmdSelectAll = 1554,
    kCmdMuteUnmute = 1555,
    kCmdMonoPoly = 1556,
    kCmdDuplicate = 1561,
    // Settings
    kCmdExternalSync = 1152,
    kCmdMidiClockOut = 1153,
    kCmdClockStart = 1154,
    kCmdClockStop = 1155,
    kCmdPlayMidiFile = 1156,
    kCmdLoopMidiFile = 1157,
    kCmdIgnoreTempoChange = 1158,
    kCmdSampleRateFirst = 1159, // "Factor 1/4" .. "Factor 4/1": 1159-1169
    kCmdSampleRateLast = 1169,
    kCmdControlRateFirst = 1170, // 25 Hz .. 3200 Hz: 1170-1178
    kCmdControlRateLast = 1178,
    kCmdMidiLearn = 1228,
    kCmdProtected = 1234,
    kCmdAutomaticLayout = 1353,
    // System
    kCmdStopAudio = 1200,
    kCmdMeasureCpu = 1201,
    kCmdAudioMidiSettings = 1203,
    kCmdPreferencesToo = 1206,
    kCmdShowSorting = 1207,
    kCmdOscSettings = 1305,
    // View
    kCmdPropertiesWindow = 1230,
    kCmdOptimizeWindowSize = 1252,
    kCmdHints = 1253,
    kCmdCloseAllPanels = 1255,
    kCmdCloseAllStructures = 1256,
    kCmdAllPanelsToFront = 1257,
    kCmdPlayerWindow = 1258,
    kCmdRecorderWindow = 1259,
    kCmdBrowser = 1260,
    kCmdSnapshots = 1261,
    kCmdMapEditor = 1262,
    kCmdToolbox = 1303,
    kCmdResetToolWindowPositions = 1308,
    kCmdStoreScreenSetFirst = 1313, // screen sets 1-8
    kCmdStoreScreenSetLast = 1320,
    kCmdRecallScreenSetFirst = 1321,
    kCmdRecallScreenSetLast = 1328,
    kCmdDeleteScreenSetFirst = 1329,
    kCmdDeleteScreenSetLast = 1336,
    kCmdDeleteAllScreenSets = 1337,
    kCmdOptimization = 1342,
    // Ranges of entries
    kCmdInsertModuleBase = 5000,
    kCmdFileEntryFirst = 8000,
    kCmdFileEntryLast = 11999,
    // Application and MDI frame
    kCmdPreferences = 30001,
    kCmdExit = QX::UIA::kExitCommandId,
    kCmdAbout = 30003,
    kCmdNewEnsemble = 30201,
    kCmdOpenEnsemble = 30202,
    kCmdSaveEnsemble = 30204,
    kCmdSaveEnsembleAs = 30205,
    kCmdCascade = 30306,
    kCmdArrangeIcons = 30307,
    kCmdTileHorizontally = 30308,
    kCmdTileVertically = 30309,
    // The panel views' panel-lock toggle (shortcut Ctrl+L, bound at start).
    kCmdPanelLock = 3002,
};

// Shortcut words: the key code in the low bits and the window library's modifier bits.
constexpr uint32_t kShortcutShift = static_cast<uint32_t>(QX::UIA::kShiftBit);
constexpr uint32_t kShortcutCtrl = static_cast<uint32_t>(QX::UIA::kCtrlBit);
constexpr uint32_t kShortcutAlt = static_cast<uint32_t>(QX::UIA::kAltBit);
constexpr uint32_t kKeyEnter = 13;
// F1 to F7 are 161 to 167.
constexpr uint32_t FunctionKey(int n) {
    return 160u + static_cast<uint32_t>(n);
}
