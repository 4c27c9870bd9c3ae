// The controller's file operations: New, Open, Save and Save As of ensembles, the MIDI file beside
// an ensemble, instrument and macro files opened into structures, the Insert menu's new modules,
// instruments and macros saved in files of their own, and the main window's title text.

#include "TTessorn.h"

#include "AudioProcessingLink.h"
#include "CtrlData.h"
#include "DragDrop_UIA.h"
#include "FileChooser.h"
#include "InstrumentLibrary.h"
#include "ModuleCommands.h"
#include "ModuleFiles.h"
#include "ModuleWindows.h"
#include "ModuleTypeId.h"
#include "PortBlockCommands.h"
#include "SampleLoadReport.h"
#include "SendTerminalCommands.h"
#include "Settings.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"
#include "ViewCommands.h"

#include "Files/FileSystem_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <exception>
#include <string>

namespace {

// "Error while reading file $1:"
constexpr unsigned kMsgReadError = 20051;
// "Error while writing $1 !"
constexpr unsigned kMsgWriteError = 20074;
// "Too many modules. Maximum per Macro: $1."
constexpr unsigned kMsgTooManyModules = 20040;
// "No more In-Terminals in this module allowed."
constexpr unsigned kMsgNoMoreInTerminals = 20037;
// "No more Out-Terminals in this module allowed."
constexpr unsigned kMsgNoMoreOutTerminals = 20197;

// This is a base name without extension, because IsUntitledOrTemplate compares it with baseName().
// ResetToEmptyEnsemble builds the ensemble's file name from it, so an ensemble that has never been
// saved is recognised by its name alone, without a separate flag.
constexpr const char* kUntitledName = "Untitled Ensemble";
// The base name of the "New.ens" that OnNewEnsemble looks for in the install folder. The two must
// change together, or Save would start to write over the template.
constexpr const char* kTemplateName = "New";
constexpr const char* kProductName = "Tessorn 4";
// Holds the path of the last ensemble that was loaded or saved under a new name. OpenStartupFile
// empties it before it tries a file, and a successful load fills it again.
constexpr const char* kLastEnsembleSetting = "LastEnsPath";
constexpr const char* kEnsembleFolderSetting = "EnsWorkDir";
constexpr int32_t kDefaultControlRate = 400;

QX::GP::FileTypeHandle TypeOfKind(int32_t kind) {
    return QX::GP::FileTypeManager::findTypeByExtension(FileKindExtension(kind));
}

// The kind code of the file's extension (0: none of the program's).
int32_t KindOf(const QX::GP::FileName& file) {
    // The extension is accepted with or without its leading dot, so ".ens" and "ens" give the same
    // kind. One dot at most is removed.
    std::string extension = file.extension();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return FileKindOfExtension(TStr(extension.c_str()));
}

// The name with the extension and registered type of the kind.
QX::GP::FileName WithKind(QX::GP::FileName name, int32_t kind) {
    // A name that is only a folder has no file part to carry an extension, so it gets the type
    // alone. This lets the dialogs be given a bare start folder.
    if (name.kind() == QX::GP::kKindFile) name.setExtension(FileKindExtension(kind), false);
    name.setFileType(TypeOfKind(kind));
    return name;
}

// The file in the folder of the setting (the name alone when the setting is empty).
QX::GP::FileName FileInFolder(const std::string& folder, const std::string& fileName) {
    QX::GP::FileName name;
    if (!folder.empty()) name.setParentDirectory(folder);
    name.setFileName(fileName);
    return name;
}

std::string SettingText(const char* name) {
    return GetSettingString(TStr(name), TStr("")).GetText();
}

// The comparison is exact and ignores the folder: "New.ens" matches wherever it lies, while "New
// Song.ens" does not. Save uses this to turn to Save As, Save As to choose its start folder, and
// OpenEnsemble to keep such files out of mLastEnsembleFile.
bool IsUntitledOrTemplate(const QX::GP::FileName& path) {
    return path.baseName() == kUntitledName || path.baseName() == kTemplateName;
}

// Puts the argument in place of $1 in the numbered message. With kMsgReadError and "a.ens" the
// text reads "Error while reading file a.ens:", to which the callers add the reason on a line of
// its own.
std::string MessageText(unsigned id, const std::string& argument) {
    TMessageText message(id);
    message.SetArg(1, TStr(argument.c_str()));
    return message.Compose().GetText();
}

// Turns a caught exception into text by throwing it again and sorting it by type. It is meant to
// be called with std::current_exception() inside a catch block, since the pointer must not be
// null. Anything not derived from std::exception falls through to the fixed text.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
    }
    return "Unknown error";
}

// Everything below the structure deselected through the modules' own deselection: the boxes and
// panel views that showed a selection are drawn again and their wires deselected with them.
void DeselectAll(TSModul* structure) {
    if (structure == nullptr || structure->mppChild == nullptr) return;
    structure->DeselectChildren();
}

// The old selection goes first, because the new module may itself lie below top and would
// otherwise be deselected again. A null module just leaves nothing selected.
void SelectOnly(TSModul* top, TSModul* module) {
    DeselectAll(top);
    if (module != nullptr) module->Select();
}

// What the report of unloaded audio files asks of the controller. A silent load (a batch job on
// the progress worker) never opens a window: it counts as batch, so its reports go to the message
// sink and the batch log and no file is asked for.
class SampleLoadReporter final : public ISampleLoadController {
public:
    // Keeps a reference to the controller, so the reporter must not outlive it. LoadEnsembleFile
    // creates it on the stack for the one call that loads the audio files.
    SampleLoadReporter(TTessorn& controller, bool silent) : mController(controller), mSilent(silent) {}

    bool IsBatchMode() override { return mSilent || mController.IsBatchMode(); }
    void Log(const std::string& text) override { mController.Log(text + "\n"); }
    void SetWarning() override { mController.SetLogWarning(true); }
    bool ShowOpenFileDialog(const std::string& title, const QX::GP::FileName& start,
                            QX::GP::FileName& picked) override {
        FileChoice choice;
        choice.kind = FileChoice::kOpen;
        choice.title = title;
        choice.file = start;
        choice.group = QX::GP::FileTypeManager::getGroup(QX::GP::kStandardGroupAudio);
        return ChooseFile(choice, picked);
    }
    std::string GetAudioWorkDir() override { return SettingText("AudioWorkDir"); }

private:
    TTessorn& mController;
    bool mSilent;
};

// What the controller is doing with files, for the span of one load or save.
class FileOperationScope {
public:
    // The destructor resets the field on every way out, including early returns and exceptions. It
    // sets it to "none" and does not restore an earlier value, so a scope nested inside another
    // would end the outer one's state too.
    FileOperationScope(int32_t& field, int32_t operation) : mField(field) { mField = operation; }
    ~FileOperationScope() { mField = TTessorn::kFileOperationNone; }
    FileOperationScope(const FileOperationScope&) = delete;
    FileOperationScope& operator=(const FileOperationScope&) = delete;

private:
    int32_t& mField;
};

// Runs a command of the structure edit at once, outside the history.
template <class Command, class... Args> void RunDirectly(Args&&... args) {
    // The command lives on the stack and is gone when the function returns, so Undo cannot reach
    // it. That suits the building of a fresh ensemble, where the user has no earlier state to
    // return to.
    Command command(std::forward<Args>(args)...);
    RunAtOnce(command);
}

// The start with an instrument or macro file: an empty ensemble that holds it, in an instrument
// named after the file.
void OpenStartupStructureFile(TTessorn& controller, const QX::GP::FileName& file, int32_t kind) {
    // The host has to exist before the file is read, because OpenStructureFile inserts into a
    // given structure. For an instrument file the host is the top module and the opened instrument
    // takes the file's base name; for a macro file a new instrument takes that name and the macro
    // goes inside it. A macro file with the base name "Bass" thus gives an instrument "Bass" that
    // holds the macro.
    controller.CreateEmptyEnsemble();
    TSModul* top = controller.GetAttachedEnsemble()->mpTopModule;
    DeselectAll(top);
    const TStr name(file.baseName().c_str());
    TSModul* host = top;
    if (kind == kFileKindMdl) {
        // A macro never goes into the ensemble's own structure: it gets an instrument of its own.
        host = top->NewModule(MT_Instrument, 1);
        // Without a host there is nowhere to put the macro, so the empty ensemble made above is
        // what the program starts with.
        if (host == nullptr) return;
        RunDirectly<ModulCreateCommand>(host);
        RunDirectly<ShowInVisibleViewsCommand>(host, false, true);
        host->Rename(name);
    }
    TSModul* opened = controller.OpenStructureFile(host, file, 1);
    if (kind == kFileKindIsm && opened != nullptr) opened->Rename(name);
    TSModul::OpenStructure(*top, 0);
    controller.RefreshInstrumentViews(nullptr);
    controller.UpdateToolbox();
    controller.NotifyBrowserStructureChanged(top);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File dialogs

namespace {

// The name is both input and output: it supplies the suggested file and the start folder, and
// receives the choice. On cancel it is left as it was, so callers can return at once without
// restoring anything. The file type narrows the dialog to the group of that kind.
bool AskChooser(FileChoice::Kind kind, const char* title, QX::GP::FileName& name, int32_t fileType) {
    FileChoice choice;
    choice.kind = kind;
    choice.title = title != nullptr ? title : "";
    choice.file = name;
    choice.folder = name.getDirectoryPath();
    choice.group = QX::GP::FileTypeGroupHandle(TypeOfKind(fileType));
    QX::GP::FileName chosen;
    if (!ChooseFile(choice, chosen)) return false;
    name = chosen;
    return true;
}

} // namespace

bool TTessorn::OpenFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) {
    return AskChooser(FileChoice::kOpen, title, name, fileType);
}

bool TTessorn::SaveFileDialog(const char* title, QX::GP::FileName& name, int32_t fileType) {
    return AskChooser(FileChoice::kSave, title, name, fileType);
}

// ---------------------------------------------------------------------------------------------
// Title

std::string TTessorn::MainWindowTitleText() const {
    // Built from three parts, of which the last two are optional. An ensemble "Song.ens" with
    // unsaved changes gives "Tessorn 4 - Song.ens *". The text is computed from the current state
    // each time, so a caller that changes the file name or the saved state has to update the title
    // afterwards.
    std::string title = kProductName;
    if (mEnsembleFile.kind() != QX::GP::kKindNothing) title += " - " + mEnsembleFile.fileName();
    if (mpAttachedEnsemble != nullptr && !mpAttachedEnsemble->IsSaved()) title += " *";
    return title;
}

// ---------------------------------------------------------------------------------------------
// New, Open, load

void TTessorn::HandOverHiddenModules() {
    // The ensemble keeps its own references to the two hidden modules, which belong to the module
    // tree. Whenever the tree has been rebuilt or loaded they must be looked up again, and the
    // engine is updated only after both are set. The caller makes sure that an ensemble is
    // attached.
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    if (top == nullptr) return;
    mpAttachedEnsemble->SetPlayerModule(top->FindByType(MT_AudioIn));
    mpAttachedEnsemble->SetOutputModule(top->FindByType(MT_AudioOut));
    if (IAudioProcessing* engine = mpAttachedEnsemble->GetEngine()) engine->UpdateProcessing(top);
}

// Expects an ensemble that was just cleared, as CreateEmptyEnsemble and LoadNewEnsembleFile do
// beforehand. It builds a new root, puts rates and tuning back to their defaults, names the
// ensemble as untitled and adds the hidden modules.
void TTessorn::ResetToEmptyEnsemble() {
    if (mpAttachedEnsemble == nullptr || mpAttachedEnsemble->mpTopModule == nullptr) return;
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    top->CreateEnsembleRoot();
    mpAttachedEnsemble->SetSampleRate(TEnsemble::kDefaultSampleRate, false);
    if (IAudioProcessing* engine = mpAttachedEnsemble->GetEngine())
        engine->SetControlRate(kDefaultControlRate);
    if (top->mpInstr != nullptr) top->mpInstr->SetTune(0.0f, true);
    TInstr* shown = GetTargetInstrument();
    SetCurrentInstrument(shown);
    mEnsembleFile = WithKind(FileInFolder(SettingText(kEnsembleFolderSetting), kUntitledName), kFileKindEns);
    RecallScreenSet(0, true);
    TSModul::OpenStructure(*top, 0);
    // The hidden player and output modules of every ensemble.
    const std::pair<int32_t, int> hidden[] = {{MT_AudioIn, 4}, {MT_AudioOut, 3}};
    for (const auto& [type, placement] : hidden) {
        TSModul* module = top->NewModule(type, placement);
        // A module that could not be created is left out and the loop goes on with the other one.
        if (module == nullptr) continue;
        RunDirectly<ModulCreateCommand>(module);
        RunDirectly<ShowInVisibleViewsCommand>(module, false, true);
    }
    HandOverHiddenModules();
    // Marking comes after all the building steps, so that none of them counts as a change by the
    // user. The title follows last because it reads the saved state to decide on the star.
    mpAttachedEnsemble->MarkSaved();
    UpdateMainWindowTitle();
}

void TTessorn::CreateEmptyEnsemble() {
    if (mpAttachedEnsemble == nullptr) return;
    mpAttachedEnsemble->Clear();
    ResetToEmptyEnsemble();
}

void TTessorn::ResetEnsembleView() {
    if (mpAttachedEnsemble == nullptr) return;
    DeselectAll(mpAttachedEnsemble->mpTopModule);
    // Sets the lock to the value it already has: the state stays the same, but the setter's work
    // is done again for the ensemble now in place.
    mpAttachedEnsemble->SetPanelLocked(mpAttachedEnsemble->IsPanelLocked());
    mpAttachedEnsemble->SetMidiLearn(false);
    UpdateToolbox();
}

void TTessorn::ResetAfterLoad() {
    if (mpAttachedEnsemble == nullptr) return;
    ResetEnsembleView();
    RefreshInstrumentViews(nullptr);
    mpAttachedEnsemble->SetSavedMark(false);
}

void TTessorn::ApplyEnsembleSampleRate(int32_t rate) {
    // The ensemble asks the controller for the rate (RequestSampleRate), which answers with the
    // device's rate or the nearest listed one and its message.
    if (mpAttachedEnsemble != nullptr) mpAttachedEnsemble->SetSampleRate(rate, false);
}

// Reads a file into the attached ensemble, which the interactive callers have already cleared. It
// returns true on success. On failure the reason stays in mLoadFailure, and what happens next
// depends on silent: an interactive load reports it and puts an empty ensemble in place, a silent
// one does neither.
bool TTessorn::LoadEnsembleFile(const QX::GP::FileName& path, bool silent) {
    if (mpAttachedEnsemble == nullptr) return false;
    const FileOperationScope operation(mFileOperation, kFileOperationLoadEnsemble);
    // Emptied before each attempt, so that a reason found here afterwards belongs to this load and
    // not to an earlier one.
    mLoadFailure.clear();
    try {
        // Head, record, the stored sample rate (unless silent), the module tree, its conversions,
        // the instruments' voice counts and the value-source links.
        ReadEnsembleFrom(path, silent);
        TSModul* top = mpAttachedEnsemble->mpTopModule;
        if (top->mpInstr != nullptr) top->mpInstr->SetTune(0.0f, true);
        AddRecentFile(path);
        TFileName name;
        name.SetFileName(path);
        *top->mFileName = &name;
        SampleLoadReporter reporter(*this, silent);
        // The audio files come after the module tree has been read, and the rate and buffer
        // updates below come after the audio files, so they work on the complete ensemble.
        LoadStructureSampleFiles(&mpAttachedEnsemble->GetAudioFileBufs(), &reporter);
        if (!silent) {
            if (IAudioProcessing* engine = mpAttachedEnsemble->GetEngine()) engine->UpdateRateDependents();
            top->RefreshBuffersRecursive();
            SelectObject(top, false);
        }
        mpAttachedEnsemble->SetSavedMark(false);
        return true;
    } catch (...) {
        const std::string reason = ErrorText(std::current_exception());
        mLoadFailure = reason;
        // A silent load (a batch job) leaves the emptied ensemble; the job logs the failure.
        if (!silent) {
            // The message must come before CreateEmptyEnsemble. OpenEnsemble passes mEnsembleFile
            // itself as path, by reference, and the reset gives that member the untitled name, so
            // a later message would name the wrong file.
            MessageOk(MessageText(kMsgReadError, path.path()) + " \n" + reason);
            CreateEmptyEnsemble();
        }
    }
    return false;
}

// Instrument and macro files take the short way through OpenStructureFile and leave the ensemble
// in place, so no question about unsaved changes is needed. Everything else is treated as an
// ensemble: ask, clear, load, then bring view, audio, MIDI file and settings into line with the
// result. The steps after the load also run when it failed, because an empty ensemble then has to
// be shown and played just the same.
bool TTessorn::OpenEnsemble(const QX::GP::FileName& given) {
    if (mpAttachedEnsemble == nullptr) return false;
    QX::GP::FileName file = given;
    const int32_t kind = KindOf(file);
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    if (kind == kFileKindIsm || kind == kFileKindMdl) {
        // Instruments and macros are opened into the top structure, not in place of the ensemble.
        DeselectAll(top);
        const bool opened = OpenStructureFile(top, file, 1) != nullptr;
        TSModul::OpenStructure(*top, 0);
        return opened;
    }
    // Nothing has been changed up to here, so a cancelled question leaves the current ensemble
    // fully intact.
    if (!AskSaveChanges()) return false;

    mHasMidiFile = 0;
    SetCurrentInstrument(nullptr);
    // The window arrangement is saved while the old ensemble is still there, before Clear removes
    // what it belongs to.
    SaveScreenSetOfToolWindows(-1);
    mpAttachedEnsemble->Clear();
    // Selection, current instrument and target instrument refer to the ensemble just cleared. They
    // are dropped before the load so that nothing run during it works with objects that are gone.
    mSelectedObject = nullptr;
    mCurrentInstrument = nullptr;
    SetTargetInstrument(nullptr);
    // Set before the load, since the loader is given this member. After a failure it holds the
    // untitled name instead, so the title and the checks below describe what is really in place.
    mEnsembleFile = WithKind(file, kFileKindEns);
    // A failed load has put an empty "Untitled Ensemble" in place.
    const bool loaded = LoadEnsembleFile(mEnsembleFile, false);
    if (loaded && !IsUntitledOrTemplate(mEnsembleFile)) mLastEnsembleFile = mEnsembleFile;

    ResetEnsembleView();
    UpdateMainWindowTitle();
    SetCurrentInstrument(GetTargetInstrument());
    // The arrangement saved with the file (an empty ensemble has none stored).
    ApplyScreenSet(0, true);
    HandOverHiddenModules();
    StartAudio();

    if (loaded) {
        // The MIDI file shares folder and base name with the ensemble and differs only in its
        // extension. The flag becomes 1 only if that file exists and also loads; a missing file is
        // no error.
        const QX::GP::FileName midi = WithKind(mEnsembleFile, kFileKindMid);
        mHasMidiFile = QX::GP::FileSystem::pathExists(midi.path()) && LoadMidiFile(midi) ? 1 : 0;
    }
    SelectObject(top, false);
    mpAttachedEnsemble->SetLoadedMark();
    NotifyBrowserStructureChanged(top);
    if (loaded) {
        // Written only after a success, so a file that could not be read is never offered at the
        // next start, and the folder for the next Open dialog stays at the last one that worked.
        SetSettingString(TStr(kLastEnsembleSetting), TStr(mEnsembleFile.path().c_str()));
        SetSettingString(TStr(kEnsembleFolderSetting), TStr(mEnsembleFile.getDirectoryPath().c_str()));
    }
    UpdateToolbox();
    UpdateBridge();
    return loaded;
}

void TTessorn::OpenStartupFile() {
    if (mpAttachedEnsemble == nullptr) return;
    const bool fromCommandLine = !mCommandLineFile.empty();
    // The candidate is read before the setting is cleared below; the other way round, the last
    // ensemble would be lost. A file from the command line wins over the setting.
    const std::string candidate = fromCommandLine ? mCommandLineFile : SettingText(kLastEnsembleSetting);
    // A start that fails while loading must not try the same file again.
    SetSettingString(TStr(kLastEnsembleSetting), TStr(""));
    // A command line file is opened in any case, while the last ensemble needs the "ReloadLastEns"
    // setting to be non-zero. If neither applies, or the file no longer exists, the program starts
    // as if New had been chosen.
    const bool wanted = fromCommandLine || GetSettingInt(TStr("ReloadLastEns"), 0) != 0;
    QX::GP::FileName file(candidate);
    if (wanted && !candidate.empty() && QX::GP::FileSystem::pathExists(file.path())) {
        QX::GP::FileTypeManager::getTypeOfFile(file);
        const int32_t kind = KindOf(file);
        if (kind == kFileKindIsm || kind == kFileKindMdl) {
            OpenStartupStructureFile(*this, file, kind);
        } else {
            OpenEnsemble(file);
        }
    } else {
        OnNewEnsemble();
    }
    // Used up after one start, so a second call would not open the same file again.
    mCommandLineFile.clear();
}

QX::UIA::WindowBase* TTessorn::GetDialogParent() const {
    if (IsOpen(mProperties) && mProperties->GetWindow() != nullptr) return mProperties->GetWindow();
    return mMainWindow;
}

void TTessorn::OnBatchProcessing() {
    if (mParts != nullptr) mParts->RunBatchDialog(*this);
}

// False means that the dialog was cancelled, the user kept the current ensemble, or the load
// failed. The start folder is the one OpenEnsemble stored after its last success.
bool TTessorn::OnOpenEnsemble() {
    QX::GP::FileName name;
    const std::string folder = SettingText(kEnsembleFolderSetting);
    if (!folder.empty()) name.setParentDirectory(folder);
    if (!ShowOpenFileDialog(this, "Open Ensemble...", name, kFileKindEns)) return false;
    return OpenEnsemble(name);
}

bool TTessorn::OpenRecentEnsemble(int32_t index) {
    const QX::GP::FileName* entry = GetRecentFile(index);
    if (entry == nullptr) return false;
    // A copy is needed: the entry is const while getTypeOfFile writes the type into the name, and
    // the load adds to the recent list, which may move or replace the entry the pointer refers to.
    QX::GP::FileName file = *entry;
    QX::GP::FileTypeManager::getTypeOfFile(file);
    return OpenEnsemble(file);
}

// True means that the file was of the ensemble kind and has been dealt with, even if the user
// cancelled or the load failed. False leaves other kinds to the caller.
bool TTessorn::OpenRequestedFile(const QX::GP::FileName& file) {
    if (KindOf(file) != kFileKindEns) return false;
    OpenEnsemble(file);
    return true;
}

// Only stores the request; OpenPendingEnsemble carries it out later. There is room for one, so a
// second request made before that replaces the first.
void TTessorn::RequestEnsembleOpen(const QX::GP::FileName& file) {
    mPendingEnsemble = file;
    mHasPendingEnsemble = true;
}

bool TTessorn::OpenPendingEnsemble() {
    if (!mHasPendingEnsemble) return false;
    // The flag is cleared and the name copied before opening. A request that arrives while the
    // ensemble loads or a message is shown can then store itself without being lost or changing
    // the file in use.
    mHasPendingEnsemble = false;
    const QX::GP::FileName file = mPendingEnsemble;
    return OpenEnsemble(file);
}

bool TTessorn::HandleMainWindowDrop(int32_t event, void* record, QX::UIA::EventTarget* acceptor) {
    constexpr int32_t kDragOver = 1300;
    constexpr int32_t kDrop = 1301;
    if ((event != kDragOver && event != kDrop) || record == nullptr) return false;
    auto* drag = static_cast<QX::UIA::DragDropEvent*>(record);
    // The data is cast only when the drag says it carries file names. Any other format gives a
    // null pointer, which the test below treats as "no ensemble".
    const auto* names = drag->format == QX::UIA::kFileNameDragFormat
                            ? dynamic_cast<const QX::UIA::DragDropFileNameData*>(drag->data)
                            : nullptr;
    // The first ensemble file among the names, by type or by extension.
    QX::GP::FileName ensembleFile;
    std::size_t position = 0;
    // The name found through the type group must also pass KindOf, so the extension has the last
    // word.
    const bool hasEnsemble = names != nullptr &&
                             names->findNextOfGroup(QX::GP::FileTypeGroupHandle(TypeOfKind(kFileKindEns)),
                                                    position, ensembleFile) &&
                             KindOf(ensembleFile) == kFileKindEns;
    if (event == kDragOver) {
        // While dragging, a refusal returns false and leaves the target unset. On the drop itself
        // the event counts as handled even if there was no ensemble among the names.
        if (!hasEnsemble || !QX::UIA::DragDropManager::isRunning()) return false;
        drag->target = acceptor;
        return true;
    }
    if (hasEnsemble) OpenEnsemble(ensembleFile);
    return true;
}

bool TTessorn::OnNewEnsemble() {
    if (!AskSaveChanges()) return false;
    // Cleared first, so that without an install folder the name is empty and LoadNewEnsembleFile
    // builds an untitled ensemble instead of reading a template.
    mEnsembleFile.clear();
    const std::string installFolder = SettingText("InstallDir");
    if (!installFolder.empty())
        mEnsembleFile = WithKind(FileInFolder(installFolder, "New.ens"), kFileKindEns);
    LoadNewEnsembleFile();
    return true;
}

void TTessorn::LoadNewEnsembleFile() {
    if (mpAttachedEnsemble == nullptr) return;
    mHasMidiFile = 0;
    SetCurrentInstrument(nullptr);
    SaveScreenSetOfToolWindows(-1);
    mpAttachedEnsemble->Clear();
    SetTargetInstrument(nullptr);
    // A copy, because a failed load resets mEnsembleFile to the untitled name while this path is
    // still in use.
    const QX::GP::FileName path = mEnsembleFile;
    if (path.kind() == QX::GP::kKindFile && QX::GP::FileSystem::pathExists(path.path())) {
        // A template that cannot be read leaves the empty ensemble (with the reader's message).
        if (LoadEnsembleFile(path, false)) {
            ResetAfterLoad();
            UpdateMainWindowTitle();
            SetCurrentInstrument(GetTargetInstrument());
            RecallScreenSet(0, true);
            SetSettingString(TStr(kLastEnsembleSetting), TStr(path.path().c_str()));
        }
        HandOverHiddenModules();
    } else {
        ResetToEmptyEnsemble();
        if (mpAttachedEnsemble->mpTopModule != nullptr)
            TSModul::OpenPanel(*mpAttachedEnsemble->mpTopModule, 0);
    }
    mHasMidiFile = 0;
    StartAudio();
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    SelectObject(top, false);
    mpAttachedEnsemble->SetLoadedMark();
    RefreshInstrumentViews(nullptr);
    NotifyBrowserStructureChanged(top);
    UpdateToolbox();
}

void TTessorn::OnImportMidiFile() {
    if (mpAttachedEnsemble == nullptr) return;
    QX::GP::FileName name;
    const std::string folder = SettingText(kEnsembleFolderSetting);
    if (!folder.empty()) name.setParentDirectory(folder);
    if (!ShowOpenFileDialog(this, "Open", name, kFileKindMid)) return;
    // A cancelled dialog or a failed load leaves mHasMidiFile as it was; playback starts only with
    // a file that was really loaded.
    if (LoadMidiFile(name)) {
        mHasMidiFile = 1;
        StartMidiFilePlayback();
    }
}

// ---------------------------------------------------------------------------------------------
// Save, Save As

bool TTessorn::SaveEnsemble() {
    if (mpAttachedEnsemble == nullptr) return false;
    // The template and an untitled ensemble are never overwritten in place (the name is compared
    // as it stands: "new.ens" is a file of the user's), nor is a name without a folder.
    if (IsUntitledOrTemplate(mEnsembleFile)) return SaveEnsembleAs();
    // A bare file name would be written relative to whatever folder happens to be current, so the
    // user is asked for a place.
    if (mEnsembleFile.volume().empty() && mEnsembleFile.directory().empty()) return SaveEnsembleAs();
    try {
        // A false result ends the save without a message here; only an exception is reported by
        // this function. In both cases the title is left alone.
        if (!WriteEnsembleTo(mEnsembleFile)) return false;
    } catch (...) {
        MessageOk(MessageText(kMsgWriteError, mEnsembleFile.path()) + "\n\n" +
                  ErrorText(std::current_exception()));
        return false;
    }
    UpdateMainWindowTitle();
    return true;
}

bool TTessorn::SaveEnsembleAs() {
    if (mpAttachedEnsemble == nullptr) return false;
    // The suggestion starts from the current name. An untitled ensemble or the template has no
    // folder of the user's yet, so the folder of the last Save As is offered, if there was one.
    QX::GP::FileName name = WithKind(mEnsembleFile, kFileKindEns);
    if (IsUntitledOrTemplate(name) && mLastSavedPath.kind() != QX::GP::kKindNothing)
        name.setParentDirectory(mLastSavedPath.getDirectoryPath());
    if (!ShowSaveFileDialog(this, "Save Ensemble As", name, kFileKindEns)) return false;
    if (name.extension().empty()) name.setExtension(FileKindExtension(kFileKindEns), false);
    name.setFileType(TypeOfKind(kFileKindEns));
    try {
        if (!WriteEnsembleTo(name)) return false;
    } catch (...) {
        MessageOk(MessageText(kMsgWriteError, name.path()) + "\n\n" + ErrorText(std::current_exception()));
        return false;
    }
    // The ensemble takes the new name only after the file has been written. If writing fails, it
    // keeps its old name and the next Save still goes to the old file.
    mEnsembleFile = name;
    mLastSavedPath = name;
    AddRecentFile(name);
    UpdateMainWindowTitle();
    SetSettingString(TStr(kLastEnsembleSetting), TStr(name.path().c_str()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Structures

TSModul* TTessorn::OpenStructureFile(TSModul* structure, const QX::GP::FileName& file, int placement) {
    // Inserts an instrument or macro file as one undo step and returns the new module, or null if
    // nothing was inserted. Audio is stopped while the structure changes, so each return after
    // StopAudio has to start it again.
    if (mpAttachedEnsemble == nullptr || structure == nullptr) return nullptr;
    StopAudio();
    const int32_t kind = KindOf(file);
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    std::string stepName;
    if (kind == kFileKindMdl) {
        // This check comes before BeginGroup, so its early return leaves no undo group open.
        if (structure == top) {
            MessageOk("Error: It's not possible to open a Macro into the Ensemble-Structure!");
            StartAudio();
            return nullptr;
        }
        stepName = "Open Macro";
    } else if (kind == kFileKindIsm) {
        stepName = "Open Instrument";
    }
    TFileName name;
    name.SetFileName(file);
    UndoManager& undo = mpAttachedEnsemble->GetUndoManager();
    undo.BeginGroup(stepName);
    TSModul* module = nullptr;
    try {
        module = structure->InsertStructureFile(name, placement);
        if (module != nullptr) {
            SelectOnly(top, module);
            mpAttachedEnsemble->SetLoadedMark();
            // The file's links by the numbers it stored; then every value source is numbered anew,
            // so that a file opened twice leaves no two sources with one number.
            if (TEnsCom* com = mpAttachedEnsemble->GetEnsCom()) {
                com->ResolvePending(true);
                com->NumberConnections(top);
            }
            // The folder is remembered by what was actually inserted and not by the file's
            // extension, so instruments and macros each keep their own start folder.
            const char* folderSetting = module->mType == MT_Instrument ? "InstrWorkDir"
                                        : module->mType == MT_Macro    ? "MacroWorkDir"
                                                                       : nullptr;
            if (folderSetting != nullptr)
                SetSettingString(TStr(folderSetting), TStr(file.getDirectoryPath().c_str()));
            undo.Record(std::make_unique<ModulAudioEnQueueCommand>(module, true));
        } else {
            // Whatever a failed read left in the group goes with it.
            undo.RollbackGroup();
        }
    } catch (...) {
        undo.RollbackGroup();
        // The rollback takes back whatever the read had inserted, so the pointer may no longer be
        // valid and must not reach the caller or the steps below.
        module = nullptr;
        MessageOk(MessageText(kMsgReadError, file.path()) + " \n" + ErrorText(std::current_exception()));
    }
    // Reached on all three ways, success, null and exception, so the group opened above is closed
    // exactly once.
    undo.EndGroup();
    if (IAudioProcessing* engine = mpAttachedEnsemble->GetEngine()) engine->UpdateProcessing(top);
    if (module != nullptr) top->ResolveSignalKinds();
    NotifyBrowserStructureChanged(top);
    RebuildSnapshotWindow();
    UpdateBridge();
    StartAudio();
    return module;
}

bool TTessorn::InsertFromFileMenu(int32_t id, TSModul* structure) {
    const InstrumentMenuNode* root = nullptr;
    if (id >= kFirstMacroCommand && id <= kLastMacroCommand)
        root = &MacroLibraryRoot();
    else if (id >= kFirstInstrumentCommand && id <= kLastInstrumentCommand)
        root = &InstrumentLibraryRoot();
    // False means that the id belongs to neither library range, or to no entry in it, and the
    // caller may try other commands. Once an entry is found the result is true, even if its file
    // could not be opened.
    if (root == nullptr) return false;
    const InstrumentMenuNode* node = root->FindValue(id);
    if (node == nullptr) return false;
    OpenStructureFile(structure, node->File(), 1);
    return true;
}

bool TTessorn::InsertModule(int32_t type, TSModul* structure, int placement) {
    if (mpAttachedEnsemble == nullptr || structure == nullptr) return true;
    // The limits are tested before anything is created. A structure that holds exactly
    // kMaxChildren modules refuses the next one, while one with a single place left still takes
    // it; the port limits below work the same way.
    if (structure->mNumChildren >= TSModul::kMaxChildren) {
        TMessageText message(kMsgTooManyModules);
        message.SetArgNumber(1, static_cast<float>(TSModul::kMaxChildren));
        MessageOkMsg(message);
        return true;
    }
    if (type == MT_In && structure->mNumInPorts >= TSModul::kMaxPorts) {
        MessageOkId(kMsgNoMoreInTerminals);
        return true;
    }
    if (type == MT_Out && structure->mNumOutPorts >= TSModul::kMaxPorts) {
        MessageOkId(kMsgNoMoreOutTerminals);
        return true;
    }
    TSModul* top = mpAttachedEnsemble->mpTopModule;
    UndoManager& undo = mpAttachedEnsemble->GetUndoManager();
    undo.BeginGroup("Insert Module");
    TSModul* module = nullptr;
    try {
        // A terminal needs a port on the outside of its structure, which is created first at the
        // end of the row. With two in-ports the new one gets index 2, the count becomes 3, and
        // mppInPort[mNumInPorts - 1] further down finds exactly this port.
        if (type == MT_In)
            undo.Execute(
                std::make_unique<PortBlockCreateCommand>(structure, structure->mNumInPorts, 1, 0, 0));
        else if (type == MT_Out)
            undo.Execute(
                std::make_unique<PortBlockCreateCommand>(structure, 0, 0, structure->mNumOutPorts, 1));
        module = structure->NewModule(type, placement);
        if (module != nullptr) {
            undo.Execute(std::make_unique<ModulCreateCommand>(module));
            undo.Execute(std::make_unique<ShowInVisibleViewsCommand>(module, false, true));
            SelectOnly(top, module);
            if (type == MT_In)
                TSModul::SyncInTerminal(module, structure->mppInPort[structure->mNumInPorts - 1]);
            else if (type == MT_Out)
                TSModul::SyncOutTerminal(module, structure->mppOutPort[structure->mNumOutPorts - 1]);
            TInstr* instrument = structure->mpInstr;
            if (type == MT_Send && instrument != nullptr) {
                // A new Send is offered to each Receive of the instrument that does not list its
                // name yet. It is appended: a list with three entries gets it at position 3. The
                // commands run in the group opened above, so one Undo removes the module and these
                // entries together.
                instrument->RegisterSend(module);
                for (int32_t n = 0; n < instrument->CountReceiveTerminals(); ++n) {
                    TSModul* receive = instrument->GetReceiveTerminal(n);
                    const ReceiveTerminalCtrlData* list =
                        receive != nullptr ? receive->GetReceiveList() : nullptr;
                    if (list == nullptr || list->Contains(module->mName)) continue;
                    undo.Execute(std::make_unique<EnQueueSendTerminalCommand>(
                        receive, module, static_cast<int32_t>(list->mEntries.size()), 1));
                }
            } else if (type == MT_Receive && instrument != nullptr) {
                instrument->AddSendTerminal(module);
                // A new Receive may listen to every Send there is, in id order.
                for (int32_t n = 0; TSModul* send = instrument->GetSendByIndex(n); ++n)
                    undo.Execute(std::make_unique<EnQueueSendTerminalCommand>(module, send, n, 1));
            }
        } else {
            // This also takes back the port that was created ahead of an In or Out terminal, which
            // would otherwise remain without a module.
            undo.RollbackGroup();
        }
    } catch (...) {
        undo.RollbackGroup();
        module = nullptr;
        MessageOk(ErrorText(std::current_exception()));
    }
    undo.EndGroup();
    if (module == nullptr) return true;
    if (module->IsAlwaysActive()) {
        mpAttachedEnsemble->SetModified(1);
    } else if (module->mpInstr != nullptr && IsMidiAssignedType(type)) {
        // The module's entries anew, so that it is listed once however its insertion entered it.
        module->RenewMidiTableEntries();
    }
    return true;
}

// Saves an instrument or macro under a name the user picks; other module types are ignored. The
// ensemble's top module is an instrument as well, but saving it means saving the whole ensemble,
// so it is passed on.
void SaveStructureAs(TTessorn* owner, TSModul* module) {
    if (owner == nullptr || module == nullptr) return;
    const bool instrument = module->mType == MT_Instrument;
    if (!instrument && module->mType != MT_Macro) return;
    TEnsemble* ensemble = owner->GetAttachedEnsemble();
    if (instrument && ensemble != nullptr && module == ensemble->mpTopModule) {
        owner->OnSaveEnsembleAs();
        return;
    }
    const std::string folder = SettingText(instrument ? "InstrWorkDir" : "MacroWorkDir");
    QX::GP::FileName name;
    if (module->mFileName) module->mFileName->FillFileName(name);
    // The suggestion is the file the module came from, if there is one. Otherwise it is the
    // module's name, or "Untitled" if that is empty, in the folder of the setting. A stored name
    // without a folder gets that folder too.
    if (name.kind() != QX::GP::kKindFile) {
        const std::string moduleName = module->mName.GetText();
        name = FileInFolder(folder, moduleName.empty() ? "Untitled" : moduleName);
    } else if (name.volume().empty() && name.directory().empty() && !folder.empty()) {
        name.setParentDirectory(folder);
    }
    const int32_t kind = instrument ? kFileKindIsm : kFileKindMdl;
    name = WithKind(name, kind);
    if (!ShowSaveFileDialog(owner, instrument ? "Save Instrument" : "Save Macro", name, kind)) return;
    // The dialog has replaced the name, so extension and type are set again to fit what is being
    // written.
    name = WithKind(name, kind);
    TFileName file;
    file.SetFileName(name);
    try {
        if (!SaveModuleFile(*module, file)) return;
    } catch (const std::exception& failure) {
        MessageOk(failure.what());
        return;
    }
    *module->mFileName = &file;
    // The folder is remembered only after a successful save; a cancelled or failed one has
    // returned before this.
    SetSettingString(TStr(instrument ? "InstrWorkDir" : "MacroWorkDir"),
                     TStr(name.getDirectoryPath().c_str()));
    owner->RefreshProperties(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Recent ensembles

void TTessorn::AddRecentFile(const QX::GP::FileName& file) {
    if (mRecentFiles != nullptr) mRecentFiles->Add(file);
}

// Null means no list or no such entry. The pointer refers into the list, so a caller that goes on
// to load a file should copy the name first, as OpenRecentEnsemble does.
const QX::GP::FileName* TTessorn::GetRecentFile(int32_t index) const {
    return mRecentFiles != nullptr ? mRecentFiles->Entry(index) : nullptr;
}
