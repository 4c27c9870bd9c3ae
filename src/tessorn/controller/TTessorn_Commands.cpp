// The main controller's menu commands in their three phases, one row of its command table each, its
// user-interface events (toggled menu texts, the quit question), its toggles and the tool-window
// services.

#include "TTessorn.h"

#include "AudioProcessingLink.h"
#include "Events_UIA.h"
#include "InstrumentLibrary.h"
#include "MenuCommandId.h"
#include "TreeWalk.h"
#include "Settings.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TessornCommandTable.h"
#include "ToolWindowProperties.h"
#include "UndoManager.h"
#include "ViewCommands.h"

#include <string>

namespace {

// Runs a hook that another unit supplies; nothing while it is absent.
void RunHook(void (*hook)(TTessorn&), TTessorn& controller) {
    if (hook != nullptr) hook(controller);
}

// Indexed by an id's place in the control rate range without a bounds check, so that range must
// not hold more ids than there are rates here. Index 0 gives 25 and index 8 gives 3200.
constexpr int32_t kControlRates[] = {25, 50, 100, 200, 400, 800, 1600, 2400, 3200};

// Menu texts of the toggled items.
enum MenuTextId : unsigned {
    // From kTextStopAudio on, the ids come in pairs: first the text shown while the thing is on,
    // then the one shown while it is off. RetitleMenuItem picks between the two.
    kTextUndo = 21300,
    kTextRedo = 21301,
    kTextStopAudio = 21302,
    kTextRunAudio = 21303,
    kTextHideProperties = 21304,
    kTextShowProperties = 21305,
    kTextSetUnprotected = 21306,
    kTextSetProtected = 21307,
    kTextHideHints = 21308,
    kTextShowHints = 21309,
    kTextHidePlayerbox = 21310,
    kTextShowPlayerbox = 21311,
    kTextHideRecorderbox = 21312,
    kTextShowRecorderbox = 21313,
    kTextHideMapEditor = 21314,
    kTextShowMapEditor = 21315,
    kTextHideToolbox = 21316,
    kTextShowToolbox = 21317,
};

// The snapshot window's refresh bit of a renamed instrument.
constexpr int32_t kSnapshotRenamed = 4;
// The redraw code of an instrument's views after its snapshots changed.
constexpr int32_t kInstrumentViewRedraw = 256;

// The returned string owns its characters, so the text outlives the temporary message it was taken
// from.
std::string Text(unsigned id) {
    return TMessageText(id).Text().GetText();
}

// Shows a hidden window and hides a shown one; a window that was not made stays so.
void ToggleShown(IToolWindow* window) {
    if (window != nullptr) window->Show(!window->IsShown());
}

// Rows of the command table.
constexpr TessornCommand Command(int32_t id, TessornCommand::Run run, TessornCommand::Query enabled = nullptr,
                                 TessornCommand::Query checked = nullptr) {
    // First and last id are the same, so the handlers of such a row get index 0 and ignore it. A
    // null enabled question means enabled, a null checked question means unchecked.
    return {id, id, TessornCommand::kController, run, enabled, checked};
}
// A range of ids that one handler serves, each with its index in the range.
constexpr TessornCommand Range(int32_t first, int32_t last, TessornCommand::Run run,
                               TessornCommand::Query enabled = nullptr,
                               TessornCommand::Query checked = nullptr) {
    return {first, last, TessornCommand::kController, run, enabled, checked};
}
// An item of the menu bar that another target acts on (or nothing yet).
constexpr TessornCommand ActedOnBy(TessornCommand::Target target, int32_t id) {
    // HandleCommand returns false for such a row, as it does for an unknown id, so the command
    // passes on to other targets.
    return {id, id, target, nullptr, nullptr, nullptr};
}

// Enabled questions that several commands share.
bool MidiFileLoaded(TTessorn& controller, int32_t) {
    return controller.HasMidiFile() != 0;
}
bool EnsembleAttached(TTessorn& controller, int32_t) {
    return controller.HasEnsemble();
}
// The screen set of a range's index (index + 1) holds something.
bool ScreenSetUsed(TTessorn& controller, int32_t index) {
    return !controller.IsScreenSetEmpty(index + 1);
}

} // namespace

// Null without an ensemble, and possibly null with one, so callers test the result before they use
// it.
TSModul* TTessorn::TopModule() const {
    return mpAttachedEnsemble != nullptr ? mpAttachedEnsemble->mpTopModule : nullptr;
}

// Can be null, for which the callers here test. A toggle then does nothing, and a question answers
// false.
IAudioProcessing* TTessorn::Engine() const {
    return GetAudioProcessing(mpAttachedEnsemble);
}

// ---------------------------------------------------------------------------------------------
// Commands

std::span<const TessornCommand> TTessorn::CommandTable() {
    using T = TTessorn;
    // Built once and kept for the life of the program, so the returned span and the row pointers
    // from FindCommand stay valid. The handlers capture nothing, which lets them convert to plain
    // function pointers; they get the controller as an argument instead.
    static const TessornCommand kRows[] = {
        // File
        Command(kCmdNewEnsemble, [](T& c, int32_t) { c.OnNewEnsemble(); }),
        Command(kCmdOpenEnsemble, [](T& c, int32_t) { c.OnOpenEnsemble(); }),
        Command(kCmdSaveEnsemble, [](T& c, int32_t) { c.OnSaveEnsemble(); }),
        Command(kCmdSaveEnsembleAs, [](T& c, int32_t) { c.OnSaveEnsembleAs(); }),
        ActedOnBy(TessornCommand::kNoTarget, kCmdSaveWindowAs),
        Command(kCmdImportMidiFile, [](T& c, int32_t) { c.OnImportMidiFile(); }),
        Command(kCmdBatchProcessing, [](T& c, int32_t) { c.OnBatchProcessing(); }),
        Range(kCmdRecentFirst, kCmdRecentLast, [](T& c, int32_t index) { c.OpenRecentEnsemble(index); }),
        ActedOnBy(TessornCommand::kApplication, kCmdExit),
        // Edit
        Command(
            kCmdUndo,
            [](T& c, int32_t) {
                // HandleCommand runs a row without asking its enabled question first, so the null
                // test is needed here as well as in the question below.
                if (c.mpAttachedEnsemble != nullptr) c.mpAttachedEnsemble->Undo();
            },
            [](T& c, int32_t) { return c.mpAttachedEnsemble != nullptr && c.mpAttachedEnsemble->CanUndo(); }),
        Command(
            kCmdRedo,
            [](T& c, int32_t) {
                if (c.mpAttachedEnsemble != nullptr) c.mpAttachedEnsemble->Redo();
            },
            [](T& c, int32_t) { return c.mpAttachedEnsemble != nullptr && c.mpAttachedEnsemble->CanRedo(); }),
        ActedOnBy(TessornCommand::kNoTarget, kCmdCut),
        ActedOnBy(TessornCommand::kNoTarget, kCmdCopy),
        ActedOnBy(TessornCommand::kNoTarget, kCmdPaste),
        ActedOnBy(TessornCommand::kNoTarget, kCmdDuplicate),
        ActedOnBy(TessornCommand::kNoTarget, kCmdDelete),
        ActedOnBy(TessornCommand::kNoTarget, kCmdSelectAll),
        ActedOnBy(TessornCommand::kNoTarget, kCmdMuteUnmute),
        ActedOnBy(TessornCommand::kNoTarget, kCmdMonoPoly),
        // Settings
        Range(
            kCmdSampleRateFirst, kCmdSampleRateLast, [](T& c, int32_t index) { c.SelectSampleRate(index); },
            nullptr,
            [](T& c, int32_t index) {
                // The size test comes before the indexing, so a menu item beyond the list reads
                // nothing: with two sample rates, index 2 answers false.
                const auto at = static_cast<size_t>(index);
                return c.mpAttachedEnsemble != nullptr && at < c.mSampleRates.size() &&
                       c.mpAttachedEnsemble->GetSampleRate() == c.mSampleRates[at];
            }),
        Range(
            kCmdControlRateFirst, kCmdControlRateLast,
            [](T& c, int32_t index) {
                IAudioProcessing* engine = c.Engine();
                if (engine == nullptr) return;
                TSModul* top = c.TopModule();
                {
                    // Blocks read the rate and the coefficients that follow it: both change in one
                    // hold.
                    const TBlockHold hold(engine);
                    // The engine changes first and the modules are reset after it, since their
                    // coefficients follow the new rate.
                    engine->SetControlRate(kControlRates[index]);
                    if (top != nullptr) top->ResetRecursive();
                }
                // The braces above have closed, so the hold on the blocks is already released when
                // the properties window reloads.
                if (top != nullptr) c.RefreshProperties(top);
            },
            nullptr,
            [](T& c, int32_t index) {
                const IAudioProcessing* engine = c.Engine();
                // Compares with the engine's own rate, not with the last menu choice. A rate that
                // is not in the list leaves the whole range unchecked.
                return engine != nullptr && engine->GetControlRate() == kControlRates[index];
            }),
        Command(
            kCmdMidiLearn, [](T& c, int32_t) { c.ToggleMidiLearn(); }, nullptr,
            [](T& c, int32_t) { return c.IsMidiLearnOn(); }),
        Command(
            kCmdProtected, [](T& c, int32_t) { c.TogglePanelLock(); }, nullptr,
            [](T& c, int32_t) { return c.IsProtected(); }),
        Command(
            kCmdAutomaticLayout, [](T& c, int32_t) { c.ToggleAutomaticLayout(); }, nullptr,
            [](T& c, int32_t) { return c.IsAutomaticLayout(); }),
        Command(
            kCmdExternalSync, [](T& c, int32_t) { c.ToggleExternalSync(); }, nullptr,
            [](T& c, int32_t) { return c.IsExternalSync(); }),
        Command(
            kCmdMidiClockOut, [](T& c, int32_t) { c.ToggleMidiClockOut(); }, nullptr,
            [](T& c, int32_t) { return c.IsMidiClockOut(); }),
        Command(
            kCmdClockStart, [](T& c, int32_t) { c.OnClockStart(); }, nullptr,
            [](T& c, int32_t) { return c.IsClockRunning(); }),
        Command(
            kCmdClockStop, [](T& c, int32_t) { c.OnClockStop(); }, nullptr,
            [](T& c, int32_t) { return c.IsClockRewound(); }),
        Command(
            kCmdPlayMidiFile, [](T& c, int32_t) { c.OnPlayMidiFile(); }, MidiFileLoaded,
            [](T& c, int32_t) { return c.IsMidiFilePlaying(); }),
        Command(
            kCmdLoopMidiFile, [](T& c, int32_t) { c.ToggleLoopMidiFile(); }, MidiFileLoaded,
            [](T& c, int32_t) { return c.IsLoopMidiFile(); }),
        Command(
            kCmdIgnoreTempoChange, [](T& c, int32_t) { c.ToggleIgnoreTempoChange(); }, MidiFileLoaded,
            [](T& c, int32_t) { return c.IsIgnoreTempoChange(); }),
        // System
        Command(kCmdStopAudio, [](T& c, int32_t) { c.ToggleStopAudio(); }),
        Command(
            kCmdMeasureCpu, [](T& c, int32_t) { c.ToggleCpuMeasure(); }, EnsembleAttached,
            [](T& c, int32_t) { return c.IsCpuMeasureOn(); }),
        Command(
            kCmdShowSorting, [](T& c, int32_t) { c.ToggleShowSorting(); }, EnsembleAttached,
            [](T& c, int32_t) { return c.IsShowSortingOn(); }),
        Command(kCmdAudioMidiSettings, [](T& c, int32_t) { c.OnAudioMidiSettings(); }),
        Command(kCmdOscSettings, [](T& c, int32_t) { c.ShowOscWindow(); }),
        Command(kCmdPreferences, [](T& c, int32_t) { c.OnPreferences(); }),
        // View: screen set n is the range's index + 1.
        Range(kCmdStoreScreenSetFirst, kCmdStoreScreenSetLast,
              [](T& c, int32_t index) { c.StoreScreenSet(index + 1); }),
        Range(
            kCmdRecallScreenSetFirst, kCmdRecallScreenSetLast,
            [](T& c, int32_t index) { c.RecallScreenSet(index + 1, true); }, ScreenSetUsed),
        Range(
            kCmdDeleteScreenSetFirst, kCmdDeleteScreenSetLast,
            [](T& c, int32_t index) { c.DeleteScreenSet(index + 1); }, ScreenSetUsed),
        Command(kCmdDeleteAllScreenSets, [](T& c, int32_t) { c.DeleteScreenSet(-1); }),
        // Known here, so that the item is enabled; the structure and panel windows act on it.
        Command(kCmdOptimizeWindowSize, nullptr),
        Command(kCmdToolbox, [](T& c, int32_t) { c.ToggleToolbox(); }),
        Command(kCmdPlayerWindow, [](T& c, int32_t) { c.TogglePlayer(); }),
        Command(kCmdRecorderWindow, [](T& c, int32_t) { c.ToggleRecorder(); }),
        Command(kCmdHints, [](T& c, int32_t) { c.ToggleShowHints(); }),
        Command(kCmdPropertiesWindow, [](T& c, int32_t) { c.TogglePropertiesWindow(); }),
        Command(kCmdMapEditor, [](T& c, int32_t) { c.ToggleMapEditorWindow(); }),
        Command(kCmdBrowser, [](T& c, int32_t) { c.ShowBrowser(); }),
        Command(kCmdSnapshots, [](T& c, int32_t) { c.ShowSnapshotWindow(); }),
        Command(kCmdResetToolWindowPositions, [](T& c, int32_t) { c.ResetToolWindowPositions(); }),
        Command(kCmdCloseAllPanels, [](T& c, int32_t) { c.CloseAllPanels(); }),
        Command(kCmdCloseAllStructures, [](T& c, int32_t) { c.CloseAllStructures(); }),
        Command(kCmdAllPanelsToFront, [](T& c, int32_t) { c.AllPanelsToFront(); }),
        ActedOnBy(TessornCommand::kApplication, kCmdCascade),
        ActedOnBy(TessornCommand::kApplication, kCmdTileHorizontally),
        ActedOnBy(TessornCommand::kApplication, kCmdTileVertically),
        ActedOnBy(TessornCommand::kApplication, kCmdArrangeIcons),
        // ?
        Command(kCmdAbout, [](T& c, int32_t) { c.OnAbout(); }),
    };
    return kRows;
}

// Searches from the top and takes the first row that holds the id, so a row whose ids overlap an
// earlier range would not be reached for the shared ids. Null means that the table does not know
// the id.
const TessornCommand* TTessorn::FindCommand(int32_t id) {
    for (const TessornCommand& row : CommandTable())
        if (row.Holds(id)) return &row;
    return nullptr;
}

// The return value says whether the command belongs to the controller, not whether it had an
// effect: an undo without an ensemble still returns true. The answer to the enabled and checked
// phases goes through value, as 1 or 0.
bool TTessorn::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t ignored = 0;
    // With a null value the answer goes into a local, so the phases below can write it without
    // testing the pointer.
    int32_t& answer = value != nullptr ? *value : ignored;
    // Cleared before the lookup, so the caller finds 0 there even when the function returns false
    // or the phase is unknown.
    answer = 0;
    const TessornCommand* row = FindCommand(id);
    // The commands of other targets go on to them.
    if (row == nullptr || row->target != TessornCommand::kController) return false;
    // Position within the row's range: the third id of the store range gives index 2, which its
    // handler turns into screen set 3.
    const int32_t index = id - row->first;
    switch (phase) {
    case kPhaseExecute:
        // A row with a null run, such as the one for kCmdOptimizeWindowSize, does nothing in this
        // phase.
        if (row->run != nullptr) row->run(*this, index);
        break;
    case kPhaseEnabled:
        // A row without a question is enabled. The comparison and the || bind before the ?:, so
        // the whole condition chooses between 1 and 0.
        answer = row->enabled == nullptr || row->enabled(*this, index) ? 1 : 0;
        break;
    case kPhaseChecked:
        // The default is the opposite of the enabled phase: a row without a question is unchecked.
        answer = row->checked != nullptr && row->checked(*this, index) ? 1 : 0;
        break;
    default:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void TTessorn::RetitleMenuItem(QX::UIA::MenuEvent& item) {
    // A hiding text only while the window exists.
    const auto pick = [&](bool hide, unsigned hideText, unsigned showText) {
        item.setText(Text(hide ? hideText : showText).c_str());
    };
    // The name is read through mpAttachedEnsemble without a null test, so can may be true only
    // while an ensemble is attached; both callers include that test in it. With an action named
    // "Move", the label is the menu text, a space and "Move".
    const auto withName = [&](unsigned text, bool can, std::string (UndoManager::*name)() const) {
        std::string label = Text(text);
        if (can) label += " " + (mpAttachedEnsemble->GetUndoManager().*name)();
        item.setText(label.c_str());
    };
    TEnsemble* ensemble = mpAttachedEnsemble;
    switch (item.commandId) {
    case kCmdUndo:
        withName(kTextUndo, ensemble != nullptr && ensemble->CanUndo(), &UndoManager::GetUndoName);
        break;
    case kCmdRedo:
        withName(kTextRedo, ensemble != nullptr && ensemble->CanRedo(), &UndoManager::GetRedoName);
        break;
    case kCmdStopAudio:
        // The text names what the command will do, not the present state: while audio runs, the
        // item offers to stop it.
        pick(IsAudioRunning(), kTextStopAudio, kTextRunAudio);
        break;
    case kCmdPropertiesWindow:
        pick(IsOpen(mProperties), kTextHideProperties, kTextShowProperties);
        break;
    case kCmdProtected:
        pick(IsProtected(), kTextSetUnprotected, kTextSetProtected);
        break;
    case kCmdHints:
        pick(mShowHints != 0, kTextHideHints, kTextShowHints);
        break;
    case kCmdPlayerWindow:
        pick(IsOpen(mPlayerbox), kTextHidePlayerbox, kTextShowPlayerbox);
        break;
    case kCmdRecorderWindow:
        pick(IsOpen(mRecorderbox), kTextHideRecorderbox, kTextShowRecorderbox);
        break;
    case kCmdMapEditor:
        pick(IsOpen(mMapEditor), kTextHideMapEditor, kTextShowMapEditor);
        break;
    case kCmdToolbox:
        pick(IsOpen(mToolbox), kTextHideToolbox, kTextShowToolbox);
        break;
    default:
        break;
    }
}

// Passes an event through a chain of handlers in a fixed order and returns 1 as soon as one has
// taken it. What is left at the end goes to the base class. An open-file event is answered at once
// and does not enter the chain.
int32_t TTessorn::HandleCommandState(int32_t event, void* record) {
    if (event == QX::UIA::kEventOpenFile) {
        // Only an ensemble opens here; any other file is left to the sender.
        const auto* file = static_cast<const QX::GP::FileName*>(record);
        // 0 covers both a null record and a file that OpenRequestedFile turned down.
        return file != nullptr && OpenRequestedFile(*file) ? 1 : 0;
    }
    if (event == QX::UIA::kEventMenuItemUpdate && record != nullptr) {
        auto* item = static_cast<QX::UIA::MenuEvent*>(record);
        // Retitling does not end the handling: the same event goes on to the handlers below.
        if (item->menu != nullptr) RetitleMenuItem(*item);
    }
    // Comes before the menu, quit and drop steps, so an event that HandleUiEvent takes does not
    // reach them.
    if (HandleUiEvent(event, record) != 0) return 1;
    if (event == QX::UIA::kEventMenuUpdate && record != nullptr && mRecentFiles != nullptr &&
        mRecentFiles->RebuildMenuOf(static_cast<QX::UIA::MenuEvent*>(record)->menu))
        return 1;
    if (event == QX::UIA::kEventQueryQuit && record != nullptr) {
        // The window state is stored before the question, so that Cancel keeps it stored too.
        RunHook(mCommandHooks.storeMainWindowPlacement, *this);
        SaveScreenSetOfToolWindows(-1);
        SaveToolWindowProperties();
        // The casts give the braced list one element type; the list of two different window
        // pointers could not be deduced without them.
        for (IToolWindow* window :
             {static_cast<IToolWindow*>(mBrowser), static_cast<IToolWindow*>(mSnapshots)})
            if (window != nullptr) window->SetPlacementStored();
        // Cancel in the save question keeps the program running.
        *static_cast<bool*>(record) = AskSaveChanges();
        // The event counts as handled whatever the user chose. The decision travels in the bool
        // that record points to, where false stops the quit.
        return 1;
    }
    if (HandleDrop(event, record)) return 1;
    return QX::UIA::EventTarget::handleEvent(event, record);
}

// Events other than the two drag events return false without touching record, so the caller can
// pass each event through here.
bool TTessorn::HandleDrop(int32_t event, void* record) {
    if (event != QX::UIA::kEventDragOver && event != QX::UIA::kEventDrop) return false;
    return HandleMainWindowDrop(event, record, this);
}

// With mActivationCount at 5, a window with number 5 keeps it, while one with number 3 or 0 gets 6
// and the count moves to 6. The caller has to keep the returned number, or the window will count
// as an older one next time.
int32_t TTessorn::ActivateWindowNumber(int32_t number) {
    // The window activated last keeps its number; any other, also one never activated, is newer now.
    if (number == 0 || number < mActivationCount) number = ++mActivationCount;
    return number;
}

// ---------------------------------------------------------------------------------------------
// Toggles

void TTessorn::ToggleStopAudio() {
    if (mpAttachedEnsemble == nullptr) return;
    if (IsAudioRunning()) {
        StopAudio();
    } else {
        // The engine is brought up to date with the module tree before audio starts. StartAudio is
        // called even when there is no engine to update.
        if (IAudioProcessing* engine = Engine()) engine->UpdateProcessing(TopModule());
        StartAudio();
    }
    UpdateToolbox();
}

void TTessorn::TogglePanelLock() {
    if (mpAttachedEnsemble == nullptr) return;
    mpAttachedEnsemble->SetPanelLocked(!mpAttachedEnsemble->IsPanelLocked());
    UpdateToolbox();
    // Reloads the properties window if it shows the top module. Should there be no top module, the
    // null makes it reload whatever it shows.
    RefreshProperties(TopModule());
}

bool TTessorn::IsProtected() const {
    return mpAttachedEnsemble != nullptr && mpAttachedEnsemble->IsPanelLocked();
}

void TTessorn::ToggleAutomaticLayout() {
    // Run directly: the switch is not kept in the undo history.
    if (mpAttachedEnsemble != nullptr)
        AutomaticLayoutCommand(mpAttachedEnsemble, !mpAttachedEnsemble->GetAutomaticLayout()).Do();
}

bool TTessorn::IsAutomaticLayout() const {
    return mpAttachedEnsemble != nullptr && mpAttachedEnsemble->GetAutomaticLayout();
}

void TTessorn::ToggleExternalSync() {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return;
    // The engine switches MIDI clock out off when external sync goes on.
    engine->SetExternalSync(!engine->IsExternalSync());
    UpdateToolbox();
    RefreshProperties(TopModule());
}

// Answers the menu's check mark, not the raw engine flag: if both sync flags were on, neither item
// would be checked. ToggleExternalSync reads the raw flag, so in that state it switches external
// sync off.
bool TTessorn::IsExternalSync() const {
    const IAudioProcessing* engine = Engine();
    return engine != nullptr && engine->IsExternalSync() && !engine->IsMidiClockOut();
}

void TTessorn::ToggleMidiClockOut() {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return;
    engine->SetMidiClockOut(!engine->IsMidiClockOut());
    UpdateToolbox();
    RefreshProperties(TopModule());
}

// The counterpart of IsExternalSync with the two flags swapped, so at most one of the two menu
// items is checked.
bool TTessorn::IsMidiClockOut() const {
    const IAudioProcessing* engine = Engine();
    return engine != nullptr && engine->IsMidiClockOut() && !engine->IsExternalSync();
}

bool TTessorn::IsClockRewound() const {
    const IAudioProcessing* engine = Engine();
    // A stopped clock alone is not enough. Stopped at position 12 this answers false, and the stop
    // item gets its check mark only when the position is exactly 0, which a second stop asks for.
    return engine != nullptr && !engine->IsClockRunning() && engine->GetSongPosition() == 0.0f;
}

// The flag lives in the engine and has no copy here, so without an engine the toggle is lost and
// IsLoopMidiFile answers false.
void TTessorn::ToggleLoopMidiFile() {
    if (IAudioProcessing* engine = Engine()) engine->SetMidiFileLooping(!engine->IsMidiFileLooping());
}

bool TTessorn::IsLoopMidiFile() const {
    const IAudioProcessing* engine = Engine();
    return engine != nullptr && engine->IsMidiFileLooping();
}

void TTessorn::ToggleIgnoreTempoChange() {
    if (IAudioProcessing* engine = Engine())
        engine->SetIgnoreMidiFileTempo(!engine->IsIgnoringMidiFileTempo());
}

bool TTessorn::IsIgnoreTempoChange() const {
    const IAudioProcessing* engine = Engine();
    return engine != nullptr && engine->IsIgnoringMidiFileTempo();
}

void TTessorn::CloseAllPanels() {
    if (TSModul* top = TopModule()) top->ClosePanelsRecursive();
}

void TTessorn::CloseAllStructures() {
    if (TSModul* top = TopModule()) top->CloseStructureWindowsRecursive();
}

void TTessorn::AllPanelsToFront() {
    if (TSModul* top = TopModule()) top->PanelsToFront();
}

void TTessorn::OnAbout() {
    if (mParts != nullptr) mParts->RunAboutBox(*this);
}

// Returns true whatever the two rebuilds did, so the result says nothing about their success.
bool TTessorn::BuildInsertFileMenus() {
    RebuildInstrumentLibrary("");
    RebuildMacroLibrary("");
    return true;
}

void TTessorn::SelectSampleRate(int32_t index) {
    // The menu range can be longer than the list of rates: with two rates, index 2 is ignored
    // instead of reading past the end.
    if (index < 0 || static_cast<size_t>(index) >= mSampleRates.size() || mpAttachedEnsemble == nullptr)
        return;
    mpAttachedEnsemble->SetSampleRate(mSampleRates[static_cast<size_t>(index)], false);
}

void TTessorn::ToggleMidiLearn() {
    if (mpAttachedEnsemble == nullptr) return;
    mpAttachedEnsemble->SetMidiLearn(!mpAttachedEnsemble->IsMidiLearnOn());
    UpdateToolbox();
}

bool TTessorn::IsMidiLearnOn() const {
    return mpAttachedEnsemble != nullptr && mpAttachedEnsemble->IsMidiLearnOn();
}

// CPU measurement and the sorting display exclude each other. Switching the measurement on clears
// mShowSorting, and ToggleShowSorting switches the measurement off in turn.
void TTessorn::ToggleCpuMeasure() {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return;
    if (engine->IsMeasuringCpu()) {
        engine->SetMeasureCpu(false);
        // Done after the measurement is off, as in ToggleShowSorting, and for the module tree from
        // the top.
        if (TSModul* top = TopModule()) top->SumCpuLoad(false);
    } else {
        engine->SetMeasureCpu(true);
        mShowSorting = 0;
    }
}

bool TTessorn::IsCpuMeasureOn() const {
    const IAudioProcessing* engine = Engine();
    return engine != nullptr && engine->IsMeasuringCpu();
}

// Switching off only clears the flag. Switching on also ends CPU measurement, without asking
// whether it was running.
void TTessorn::ToggleShowSorting() {
    if (mpAttachedEnsemble == nullptr) return;
    if (mShowSorting != 0) {
        mShowSorting = 0;
        return;
    }
    mShowSorting = 1;
    if (IAudioProcessing* engine = Engine()) engine->SetMeasureCpu(false);
    if (TSModul* top = TopModule()) top->SumCpuLoad(false);
}

// The flag itself is not tied to an ensemble, so the first test keeps the item unchecked while
// none is attached.
bool TTessorn::IsShowSortingOn() const {
    return mpAttachedEnsemble != nullptr && mShowSorting != 0;
}

void TTessorn::ToggleShowHints() {
    // Brings the value to exactly 0 or 1, whatever non-zero value it had, before it goes into the
    // settings.
    mShowHints = mShowHints != 0 ? 0 : 1;
    SetSettingInt("ShowHints", mShowHints);
    UpdateToolbox();
}

void TTessorn::TogglePropertiesWindow() {
    if (mProperties == nullptr) return;
    if (mProperties->IsShown()) {
        mProperties->Show(false);
        return;
    }
    // SelectObject leaves a hidden window alone, so it may still hold an earlier object. It gets
    // the current selection here, before it becomes visible.
    mProperties->SetObject(mSelectedObject);
    mProperties->Show(true);
}

void TTessorn::ToggleMapEditorWindow() {
    OnShowMapEditor();
}

void TTessorn::ToggleToolbox() {
    ToggleShown(mToolbox);
}

// The order matters: the defaults are written into slot 0, the slot is marked as stored, it is
// copied to the current placements, and only then are the windows moved to match.
void TTessorn::ResetToolWindowPositions() {
    if (mpAttachedEnsemble == nullptr) return;
    ScreenSetPlacements& placements = mpAttachedEnsemble->GetPlacements();
    // The set the program shows now: the current layout group's slot 0.
    placements.SetDefaultToolWindowPlacements(0);
    placements.SetDefaultBrowserPlacement(0);
    placements.SetDefaultSnapshotWindowPlacement(0);
    // A reference, so SetStored marks the slot inside the ensemble's placements and not a copy of
    // it.
    ScreenSetPlacements::ToolSet& set = placements.Tools(placements.currentGroup, 0);
    set.SetStored(true);
    // Copied after the stored mark is set, so the current set carries the mark too.
    placements.current = set;
    RestoreScreenSetOfToolWindows(0, true);
}

void TTessorn::SelectObject(TSModul* module, bool show) {
    // A null module is ignored, so the selection cannot be cleared through this method.
    if (module == nullptr) return;
    mSelectedObject = module;
    // Done before the test for the properties window, so the map editor follows the selection even
    // when that window was not made.
    UpdateMapEditor(module);
    if (mProperties == nullptr) return;
    if (show) {
        mProperties->SetObject(module);
        mProperties->Show(true);
    } else if (mProperties->IsShown()) {
        // Without show, a visible window follows the selection, but a hidden one stays hidden and
        // keeps its object until TogglePropertiesWindow opens it.
        mProperties->SetObject(module);
    }
}

// Hides the window only when the given module is the selected one. The selection itself stays, so
// opening the window again shows the same module.
void TTessorn::HideSelectedProperties(TSModul* module) {
    if (module == mSelectedObject && IsOpen(mProperties)) mProperties->Show(false);
}

void TTessorn::RefreshProperties(TSModul* module) {
    if (!IsOpen(mProperties)) return;
    // Null stands for whatever object the window shows. Any other module causes a reload only if
    // it is the one on display, so changes elsewhere cost nothing.
    if (module == nullptr || mProperties->GetObject() == module) mProperties->Reload();
}

// A hidden editor is not given the module; ShowMapEditorFor sets it when the editor opens. A null
// module does reach a hidden editor, as a cleared selection, but SelectObject never passes one.
void TTessorn::UpdateMapEditor(TSModul* module) {
    if (mMapEditor == nullptr) return;
    if (mMapEditor->IsShown())
        mMapEditor->SetModule(module);
    else if (module == nullptr)
        mMapEditor->SetSelection(-1);
}

bool TTessorn::MapEditorShows(const TSModul* module) const {
    // Compares sample maps, not modules, so two modules that share a map both answer true. A
    // module without a map is ruled out first, as its null would otherwise match an editor that
    // has no map either.
    return module != nullptr && module->mpSampleMap != nullptr && IsOpen(mMapEditor) &&
           mMapEditor->GetMap() == module->mpSampleMap;
}

// The entry is looked up by address in the map that the editor shows. An entry of another map is
// not found, and the present selection then stays untouched.
void TTessorn::SelectMapEntry(TAudioFileMapEntry* entry) {
    if (!IsOpen(mMapEditor) || entry == nullptr) return;
    TAudioFileMap* map = mMapEditor->GetMap();
    if (map == nullptr) return;
    for (int32_t i = 0; i < map->GetNumEntries(); ++i) {
        if (map->GetEntryAt(i) != entry) continue;
        // The old selection goes first; cleared after SetSelected, it would take the new entry
        // with it. The editor is told last, when the entry's mark and the map's index agree.
        map->ClearSelection();
        entry->SetSelected(1);
        map->SetSelectedIndex(i);
        mMapEditor->MapSelectionChanged();
        return;
    }
}

void TTessorn::SetCurrentInstrument(TInstr* instrument) {
    // A null instrument becomes the current one below, but the snapshot window keeps the
    // instrument it had.
    if (instrument != nullptr && mSnapshotsFollowSelection != 0) ShowSnapshotsOf(0, instrument, false);
    mCurrentInstrument = instrument;
}

void TTessorn::ShowSnapshotsOf(int32_t how, TInstr* instrument, bool show) {
    if (mSnapshots == nullptr) return;
    // Comes before the IsShown test, so a window opened by this call also receives the instrument.
    // Without show, a hidden window is left as it is.
    if (show) mSnapshots->ShowWindow(how);
    if (mSnapshots->IsShown()) mSnapshots->SetInstrument(instrument);
}

// ---------------------------------------------------------------------------------------------
// Clock and MIDI file

bool TTessorn::IsClockRunning() const {
    const IAudioProcessing* engine = Engine();
    return engine != nullptr && engine->IsClockRunning();
}

// A running clock is stopped and set back to 0 before it starts again. A stopped one is started
// directly, with no rewind from here.
void TTessorn::RestartClock() {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return;
    if (engine->IsClockRunning()) {
        engine->ClockStop();
        engine->SetSongPosition(0, true);
    }
    engine->ClockStart(0, false, true);
}

void TTessorn::OnClockStart() {
    RestartClock();
    UpdateToolbox();
}

// Works in two steps: the first call stops a running clock and leaves the position to the engine,
// and a call while the clock already stands sets the position to 0.
void TTessorn::OnClockStop() {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return;
    // Has to be read before ClockStop; read afterwards, it could no longer tell the first stop
    // from the second.
    const bool ran = engine->IsClockRunning();
    engine->ClockStop();
    if (!ran) engine->SetSongPosition(0, true);
    UpdateToolbox();
}

void TTessorn::OnPlayMidiFile() {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return;
    if (mPlayMidiFile != 0) {
        // Ends the playback but not the clock, which runs on if it was running.
        engine->SetMidiFilePlayback(false);
        mPlayMidiFile = 0;
    } else {
        // The clock restarts before playback goes on, so a file switched on in the middle of a
        // song does not join at the old position.
        RestartClock();
        engine->SetMidiFilePlayback(true);
        mPlayMidiFile = 1;
    }
    UpdateToolbox();
}

// Playback goes off and the file flag is cleared before the load, so a failed load leaves no file
// marked as loaded and the MIDI file menu items disabled. The clock is left alone in that case.
bool TTessorn::LoadMidiFile(const QX::GP::FileName& name) {
    IAudioProcessing* engine = Engine();
    if (engine == nullptr) return false;
    // Remembered before the ClockStop below, so that a clock that was running starts again once
    // the new file is in place.
    const bool ran = engine->IsClockRunning();
    engine->SetMidiFilePlayback(false);
    mHasMidiFile = 0;
    if (!engine->LoadMidiFile(name)) return false;
    mHasMidiFile = 1;
    // mPlayMidiFile outlives the change of file: if playback was switched on for the old file, the
    // new one plays too.
    engine->SetMidiFilePlayback(mPlayMidiFile != 0);
    engine->ClockStop();
    engine->SetSongPosition(0, true);
    if (ran) engine->ClockStart(0, false, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tool windows

void TTessorn::UpdateToolbox() {
    // A closed toolbox is skipped, so callers can ask for an update after each change without
    // testing the window.
    if (IsOpen(mToolbox)) mToolbox->UpdateDisplay();
}

void TTessorn::UpdateSnapshotWindow() {
    if (IsOpen(mSnapshots)) mSnapshots->Update(-1);
}

void TTessorn::MarkSnapshotWindowDirty(TInstr* instrument, int32_t bits) {
    if (!IsOpen(mSnapshots)) return;
    // Null stands for whatever instrument the window shows. For another instrument the bits are
    // dropped, not kept for later.
    if (instrument == nullptr || mSnapshots->GetInstrument() == instrument) mSnapshots->MarkDirty(bits);
}

// Must run while the module still has its mpInstr, as that pointer is compared with the window's.
// If they match, the window moves to the top module's instrument, or to none, and so lets go of
// the removed one.
void TTessorn::OnInstrumentRemoved(TSModul* module) {
    if (!IsOpen(mSnapshots) || module == nullptr || module->mpInstr == nullptr) return;
    if (mSnapshots->GetInstrument() != module->mpInstr) return;
    const TSModul* top = TopModule();
    mSnapshots->SetInstrument(top != nullptr ? top->mpInstr : nullptr);
}

void TTessorn::NotifyModuleRenamed(TSModul* module) {
    if (module == nullptr) return;
    if (IsOpen(mBrowser)) mBrowser->ModuleRenamed(module);
    // The browser is told of a renamed module of any type, the snapshot window only of a renamed
    // instrument.
    if (module->mType == MT_Instrument) MarkSnapshotWindowDirty(module->mpInstr, kSnapshotRenamed);
}

// Like the other browser notifications here, this one is dropped while the browser is closed;
// nothing is queued for its next opening.
void TTessorn::NotifyBrowserModuleSelected(TSModul* module) {
    if (IsOpen(mBrowser)) mBrowser->ModuleSelected(module);
}

void TTessorn::NotifyBrowserModuleDeselected(TSModul* module) {
    if (IsOpen(mBrowser)) mBrowser->ModuleDeselected(module);
}

void TTessorn::NotifyBrowserStructureChanged(TSModul* structure) {
    if (IsOpen(mBrowser)) mBrowser->StructureChanged(structure);
}

void TTessorn::NotifyBrowserInPortRenamed(TInPort* port) {
    if (IsOpen(mBrowser)) mBrowser->InPortRenamed(port);
}

void TTessorn::NotifyBrowserOutPortRenamed(TOutPort* port) {
    if (IsOpen(mBrowser)) mBrowser->OutPortRenamed(port);
}

void TTessorn::RefreshInstrumentViews(TInstr* instrument) {
    ShowSnapshotsOf(0, instrument, false);
    // Walks the tree from the top module and redraws the views of each instrument it meets, not
    // just those of the one passed in.
    treewalk::Walk(TopModule(), [](TSModul& module) {
        if (module.mType == MT_Instrument) module.UpdatePanelViews(kInstrumentViewRedraw);
    });
}

// Hands back the window as well, which is null if it was not made, so the caller has to test the
// result.
IPropertiesWindow* TTessorn::ResetPropertiesCleared() {
    if (mProperties != nullptr) mProperties->ResetCleared();
    return mProperties;
}

bool TTessorn::PropertiesWereCleared() const {
    return mProperties != nullptr && mProperties->WasCleared();
}

void TTessorn::SetPropertiesValue(int32_t value) {
    if (mProperties != nullptr) mProperties->SetValue(value);
}

// ---------------------------------------------------------------------------------------------
// Host hooks and OSC switches

void TTessorn::NotifyHostSnapshotRecalled() {
    // While the ensemble is being cleared the host is not told, and without a bridge there is no
    // host to tell.
    if (mAudioBridge == nullptr || mpAttachedEnsemble == nullptr || mpAttachedEnsemble->IsClearing()) return;
    NotifyHostProgramChange();
}

void TTessorn::ResetHostAutomation() {
    if (mAudioBridge == nullptr || mpAttachedEnsemble == nullptr || mpAttachedEnsemble->IsClearing()) return;
    NotifyHostAutomation(-1, -1, 0);
    GetHostParameter(0);
    NotifyHostProgramChange();
}

// Needs only the bridge. Unlike the two methods above, it does not ask whether an ensemble is
// attached or being cleared.
void TTessorn::AutomateHostParameter(int32_t index, float value) {
    if (mAudioBridge != nullptr) mAudioBridge->AutomateParameter(index, value);
}

// State 2 with on set passes 2 to the port manager, and with on unset it passes 0. The return
// value repeats on, even when there is no port manager to switch.
bool TTessorn::SetOscNetSyncState(int32_t state, bool on) {
    TOSCPortManager* osc = mpAttachedEnsemble != nullptr ? mpAttachedEnsemble->GetOSCPortManager() : nullptr;
    if (osc != nullptr) osc->setSyncMode(on ? state : 0);
    return on;
}

// ---------------------------------------------------------------------------------------------
// Default colours

namespace {

// The values index both kColourDefaults and the cells, so a new colour needs its place in all
// three, in the same order and before kColourCount.
enum DefaultColour : size_t {
    kColourPanel,
    kColourIndicator,
    kColourGraphLine,
    kColourGraphFill,
    kColour2DMin,
    kColour2DMax,
    kColour2DDefault,
    kColourDarkGrey,
    kColourGrey,
    kColourCount,
};

struct ColourDefault {
    const char* setting; // null: the cell has no setting
    // Red sits in bits 16 to 23 and blue in the lowest byte, the reverse of the stored settings.
    uint32_t initial;
};

// The array size comes from kColourCount, so a row left out would not fail to compile; the last
// one would become zero.
constexpr ColourDefault kColourDefaults[kColourCount] = {
    {"Panel Color", 0xffbdbcb5u},      {"Indicator Color", 0xffffa000u}, {"Graph Line Color", 0xffffd535u},
    {"Graph Fill Color", 0xffaf7f2eu}, {"2D Min Color", 0xff0a0046u},    {"2D Max Color", 0xffff0000u},
    {"2D Default Color", 0xff303030u}, {nullptr, 0xff4c4c4cu},           {nullptr, 0xff939393u},
};

// The process's colour cell; a setting in the Windows byte order (red lowest) replaces it, the top
// byte kept.
uint32_t& ColourCell(DefaultColour which) {
    // Filled from the initial colours on the first call only, and shared by the whole process from
    // then on.
    static uint32_t cells[kColourCount] = {
        kColourDefaults[0].initial, kColourDefaults[1].initial, kColourDefaults[2].initial,
        kColourDefaults[3].initial, kColourDefaults[4].initial, kColourDefaults[5].initial,
        kColourDefaults[6].initial, kColourDefaults[7].initial, kColourDefaults[8].initial,
    };
    uint32_t& cell = cells[which];
    const char* setting = kColourDefaults[which].setting;
    if (setting == nullptr) return cell;
    // -1 doubles as the mark for no stored setting, so a stored value with all bits set reads as
    // absent and leaves the cell alone.
    const int stored = GetSettingInt(setting, -1);
    if (stored != -1) {
        const auto bits = static_cast<uint32_t>(stored);
        // Swaps the lowest and the third byte and leaves the other two: 0x00123456 keeps
        // 0x00003400, moves 0x56 up and 0x12 down, and becomes 0x00563412.
        cell = (bits & 0xff00ff00u) | ((bits & 0xffu) << 16) | ((bits >> 16) & 0xffu);
    }
    // The setting is read again on each call, so where one is stored, a value written through this
    // reference lasts only until the next request for the same colour.
    return cell;
}

} // namespace

uint32_t& TTessorn::GetDefaultPanelColor() {
    return ColourCell(kColourPanel);
}
uint32_t& TTessorn::GetDefaultIndicatorColor() {
    return ColourCell(kColourIndicator);
}
uint32_t& TTessorn::GetDefaultGraphLineColor() {
    return ColourCell(kColourGraphLine);
}
uint32_t& TTessorn::GetDefaultGraphFillColor() {
    return ColourCell(kColourGraphFill);
}
uint32_t& TTessorn::GetDefault2DMinColor() {
    return ColourCell(kColour2DMin);
}
uint32_t& TTessorn::GetDefault2DMaxColor() {
    return ColourCell(kColour2DMax);
}
uint32_t& TTessorn::GetDefault2DDefaultColor() {
    return ColourCell(kColour2DDefault);
}
// This colour and the plain grey have no setting, so a value written through the reference stays
// until the next write.
uint32_t& TTessorn::GetDefaultDarkGreyColor() {
    return ColourCell(kColourDarkGrey);
}
uint32_t& TTessorn::GetDefaultGreyColor() {
    return ColourCell(kColourGrey);
}

// Fills the array with copies, so a later change to a default does not reach it. The order differs
// from DefaultColour: the two greys come fifth and sixth, ahead of the 2D colours. The result is
// true in every case.
bool TTessorn::GetDefaultInstrumentColours(std::array<uint32_t, 9>& colours) const {
    // Back, indicator, graph line and fill, graph background (dark grey), grid (grey), and the
    // three colours of 2D maps.
    colours = {GetDefaultPanelColor(),     GetDefaultIndicatorColor(), GetDefaultGraphLineColor(),
               GetDefaultGraphFillColor(), GetDefaultDarkGreyColor(),  GetDefaultGreyColor(),
               GetDefault2DMinColor(),     GetDefault2DMaxColor(),     GetDefault2DDefaultColor()};
    return true;
}
