/*
 * Lets the user pick two folders and the kinds of file, then converts the one folder into the
 * other under a progress dialog. The constructor loads the stored folders into mChoice and listens
 * to the form's controls; their value changes arrive in OnControlEvent, which browses, closes or
 * starts. mChoice is what a run uses: browsing changes its folders, the fields merely show them,
 * and the kinds are copied from the switches at each start. The destructor writes the folders back
 * however the dialog was closed.
 */
#include "BatchProcDlg_WIN32.h"

#include "FileDialog_UIA.h"
#include "Form_KGL.h"
#include "PrefsManager.h"
#include "ProgressDialog_WIN32.h"
#include "Settings.h"
#include "SwitchControl_KGL.h"
#include "TMessageText.h"
#include "TStr.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"

#include "Common/Message_GP.h"
#include "Files/FileManager_GP.h"

namespace tessorn::gui {

namespace {

// "Your destination folder does not exist!"
constexpr unsigned kMsgNoDestination = 21700;
// "Your source folder does not exist!"
constexpr unsigned kMsgNoSource = 21701;
// "WARNING!\nYour destination folder is the same as your source folder. ..."
constexpr unsigned kMsgSameFolder = 21702;
// "Please select at least one file type!"
constexpr unsigned kMsgNoKind = 21703;
// "WARNING!\nSome files could not be correctly converted. ..."
constexpr unsigned kMsgSomeFailed = 21704;

constexpr const char* kSourceSetting = "BatchSrc";
constexpr const char* kDestinationSetting = "BatchDest";

// Falls back in two stages: the setting itself, then "EnsWorkDir", then an empty text. With an
// empty text the folder is returned as constructed, with no path set.
QX::GP::FileName StoredFolder(const char* setting) {
    const TStr fallback = GetSettingString(TStr("EnsWorkDir"), TStr(""));
    const std::string path = GetSettingString(TStr(setting), fallback).GetText();
    QX::GP::FileName folder;
    if (!path.empty()) folder.setParentDirectory(path);
    return folder;
}

void ShowFolder(QX::KGL::TextEditControl* field, const QX::GP::FileName& folder) {
    if (field != nullptr) field->setTextString(folder.getDirectoryPath());
}

} // namespace

BatchProcDlg::BatchProcDlg(TTessorn& controller)
    : Dialog(nullptr, nullptr, true), mController(controller), mpForm(new QX::KGL::Form) {
    // Comes before the form is appended, because the form is built from these resources.
    setResourceManager(controller.GetResourceManager());
    QX::KGL::FormManager& manager = *getFormManager();
    manager.setOwnsForms(true);
    // A negative answer means that the manager did not take the form. The destructor then has to
    // delete it, whereas a taken form belongs to the manager.
    mFormTaken = manager.appendFormFromResource(mpForm, kFormId, true) >= 0;
    mChoice.source = StoredFolder(kSourceSetting);
    mChoice.destination = StoredFolder(kDestinationSetting);
    for (int32_t id : {kSourceBrowse, kDestinationBrowse, kStart, kCancel, kSourceText, kDestinationText,
                       kEnsembles, kInstruments, kMacros, kAudio})
        if (QX::KGL::Control* control = mpForm->getControl(id)) control->addListener(this);
    mpSourceText = dynamic_cast<QX::KGL::TextEditControl*>(mpForm->getControl(kSourceText));
    mpDestinationText = dynamic_cast<QX::KGL::TextEditControl*>(mpForm->getControl(kDestinationText));
    ShowFolder(mpSourceText, mChoice.source);
    ShowFolder(mpDestinationText, mChoice.destination);
    // The order fixes the meaning of the mpKinds indexes, and OnStart reads them by number: 0
    // ensembles, 1 instruments, 2 macros, 3 audio. Change both places together.
    const int32_t kinds[] = {kEnsembles, kInstruments, kMacros, kAudio};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        mpKinds[i] = dynamic_cast<QX::KGL::SwitchControl*>(mpForm->getControl(kinds[i]));
        // Every kind starts switched off, so a Start without a further click ends at the message
        // about file types.
        if (mpKinds[i] != nullptr) ShowSwitchState(*mpKinds[i], 0);
    }
}

BatchProcDlg::~BatchProcDlg() {
    // Cancel merely closes the window, so folders chosen before it are stored as well.
    SetSettingString(TStr(kSourceSetting), TStr(mChoice.source.getDirectoryPath().c_str()));
    SetSettingString(TStr(kDestinationSetting), TStr(mChoice.destination.getDirectoryPath().c_str()));
    if (getHandle() != nullptr) destroy();
    // A form owned by the manager outlives this destructor body, so its controls must drop their
    // pointer to this listener now.
    for (QX::KGL::Control* control : mpForm->getControls())
        control->removeListener(this);
    // A form the manager never took is ours.
    if (!mFormTaken) delete mpForm;
}

void BatchProcDlg::Run() {
    QX::UIA::WindowDescription description;
    description.style = 0x10; // with the close box
    description.setTitle("Batch Processing");
    if (QX::UIA::WindowBase* owner = mController.GetMainWindow()) {
        description.parent = owner;
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    show(description, QX::UIA::Dialog::kModal);
}

// A switch that the form lacks counts as off.
bool BatchProcDlg::KindOn(QX::KGL::SwitchControl* control) const {
    return control != nullptr && control->getValue() != 0;
}

void BatchProcDlg::Browse(QX::GP::FileName& folder, QX::KGL::TextEditControl* field, const char* title) {
    QX::UIA::FileDialog dialog;
    dialog.setTitle(title);
    // Both browse switches start at the source folder, the destination's too.
    dialog.initial = mChoice.source;
    if (!dialog.run(QX::UIA::FileDialog::kFolder, this)) return;
    // The old path is dropped only after the chooser has answered, so cancelling leaves the folder
    // and its field unchanged.
    folder.clear();
    folder.setParentDirectory(dialog.getResultName().getDirectoryPath());
    ShowFolder(field, folder);
}

bool BatchProcDlg::OnControlEvent(int32_t controlId, int32_t code, void*) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    switch (controlId) {
    case kSourceBrowse:
        Browse(mChoice.source, mpSourceText, "Please choose where to start batch");
        break;
    case kDestinationBrowse:
        Browse(mChoice.destination, mpDestinationText, "Please choose where to copy the files");
        break;
    case kCancel:
        close();
        break;
    case kStart:
        OnStart();
        break;
    case kEnsembles:
    case kInstruments:
    case kMacros:
    case kAudio:
        if (auto* control = dynamic_cast<QX::KGL::SwitchControl*>(mpForm->getControl(controlId)))
            ShowSwitchState(*control, control->getValue());
        break;
    default:
        break;
    }
    return true;
}

// Each refused check returns before the audio is stopped, so a refusal leaves the sound running
// and the dialog open.
void BatchProcDlg::OnStart() {
    if (!QX::GP::FileManager::directoryExists(mChoice.destination)) {
        MessageOkId(kMsgNoDestination);
        return;
    }
    if (!QX::GP::FileManager::directoryExists(mChoice.source)) {
        MessageOkId(kMsgNoSource);
        return;
    }
    // The question appears only when both paths are equal, and any answer but Yes gives up the
    // start.
    if (mChoice.source.comparePath(mChoice.destination.path()) == 0 &&
        MessageBoxId(kMsgSameFolder, QX::GP::kButtonsYesNo) != QX::GP::kResultYes)
        return;
    // Read anew at each start, so a second run from the open dialog does not keep the kinds of the
    // first.
    mChoice.ensembles = KindOn(mpKinds[0]);
    mChoice.instruments = KindOn(mpKinds[1]);
    mChoice.macros = KindOn(mpKinds[2]);
    mChoice.audio = KindOn(mpKinds[3]);
    if (!mChoice.AnyKind()) {
        MessageOkId(kMsgNoKind);
        return;
    }
    // The controller's audio stops and starts here, on the user-interface thread; the job touches
    // only its own batch controller and the log.
    mController.StopAudio();
    // Lives outside the block because the job is gone by the time the message is shown.
    bool logLost = false;
    {
        ProgressDialog progress;
        progress.setResourceManager(mController.GetResourceManager());
        progress.SetFormIds(157, 20, 1, 2);
        progress.SetTotal(100);
        progress.SetCancelable(true);
        // Declared after the progress dialog and so destroyed before it; the dialog holds a
        // pointer to the job while it runs. Both are gone before the audio starts again.
        BatchJob job(mController, mChoice);
        progress.SetJob(&job);
        QX::UIA::WindowDescription description;
        description.style = 0x10;
        description.setTitle("Processing");
        progress.Run(description, this);
        logLost = job.IsLogLost();
    }
    mController.StartAudio();
    if (mController.HasLogWarning()) {
        MessageOkId(kMsgSomeFailed);
        // Reset once shown, or the next run from the same dialog would repeat the warning without
        // a new failure.
        mController.SetLogWarning(false);
    }
    if (logLost) MessageOk("The log file \"BatchLog.txt\" could not be written in the destination folder!");
}

void RunBatchDialog(TTessorn& controller) {
    BatchProcDlg dialog(controller);
    dialog.Run();
}

} // namespace tessorn::gui
