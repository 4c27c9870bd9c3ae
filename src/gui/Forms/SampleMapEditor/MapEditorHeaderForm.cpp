/*
 * Turns the header's menus and switches into edits of the shown module's sample map. A menu pick
 * arrives in OnControlEvent, which turns it into a function or command number; RunFunction,
 * RunCommand and DeleteSamples then work on mMap and mEntry, which the base form holds. Akai
 * Import, Update and Delete end by handing the module back to the manager, whose SetModule returns
 * to this form and rewrites the name fields and switches. OnLoad looks the controls up once, and
 * each use tests the pointer, so a layout lacking one still works.
 */
#include "MapEditorHeaderForm.h"

#include "DocumentAccess.h"
#include "DocumentObserver.h"
#include "MapEditorManager.h"
#include "PopupMenu_KGL.h"
#include "SampleFileCommands.h"
#include "SwitchControl_KGL.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TFileName.h"
#include "TMessageText.h"
#include "TextEditControl_KGL.h"

#include "Common/Message_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <string>

namespace {

constexpr const char* kNoName = " -";

// Null both for an id the form does not have and for a control of another class, so callers need
// only the one test.
template <class T> T* Bind(QX::KGL::Form& form, int32_t id) {
    return dynamic_cast<T*>(form.getControl(id));
}

// Null without a module or when the module has no ensemble; the file dialogs are handed the result
// either way.
DocumentObserver* ObserverOfModule(const TSModul* module) {
    if (module == nullptr) return nullptr;
    TEnsemble* ensemble = EnsembleOf(*module);
    return ensemble != nullptr ? ObserverOf(*ensemble) : nullptr;
}

// A file name in the audio working folder, the start of the file dialogs.
QX::GP::FileName InSampleFolder(const std::string& fileName) {
    QX::GP::FileName name;
    const std::string folder = samplefiles::SampleFolder();
    if (!folder.empty()) name.setParentDirectory(folder);
    if (!fileName.empty()) name.setFileName(fileName);
    return name;
}

} // namespace

MapEditorHeaderForm::MapEditorHeaderForm(MapEditorManager* manager) : MapEditorForm(manager) {}

// Can run before the controls exist, so the map name field serves as the sign that the form's
// resource has been loaded.
void MapEditorHeaderForm::updateAppearance() {
    Form::updateAppearance();
    if (!mLoaded && getControl(kMapName) != nullptr) OnLoad();
}

// The flag goes up before any work, so a call arriving while the body runs adds no second listener
// and fills no menu twice.
void MapEditorHeaderForm::OnLoad() {
    if (mLoaded) return;
    mLoaded = true;
    using namespace QX::KGL;
    mMapName = Bind<TextEditControl>(*this, kMapName);
    mOwnerName = Bind<TextEditControl>(*this, kOwnerName);
    mFunctions = Bind<ButtonMenuControl>(*this, kFunctionsMenu);
    mEditMenu = Bind<ButtonMenuControl>(*this, kEditMenu);
    mPageSwitch = Bind<SwitchControl>(*this, kPageSwitch);
    mWaveLoopSwitch = Bind<SwitchControl>(*this, kWaveLoopSwitch);
    mSelectByKeySwitch = Bind<SwitchControl>(*this, kSelectByKey);
    for (TextEditControl* field : {mMapName, mOwnerName})
        if (field != nullptr) field->setReadOnly(true);
    // The casts give the list one element type. The page switch is left out because its events go
    // to the page stack, set by SetPageSwitchListener.
    for (Control* control : {static_cast<Control*>(mWaveLoopSwitch), static_cast<Control*>(mFunctions),
                             static_cast<Control*>(mEditMenu), static_cast<Control*>(mSelectByKeySwitch)})
        if (control != nullptr) control->addListener(this);
    // The ids 0 and 1 equal the item positions; RunFunction gets the position straight from the
    // event.
    if (mFunctions != nullptr) {
        PopupMenu& menu = mFunctions->getMenu();
        menu.clear();
        menu.addItem("Remap to single Keys", nullptr, 0);
        menu.addItem(" Set Transpose to Null for all", nullptr, 1);
        mFunctions->setShowSelectedCaption(false);
    }
    // Here position and command differ (Add comes first but kAdd is 4), so the command travels as
    // the item's id and OnControlEvent reads it back from the menu.
    if (mEditMenu != nullptr) {
        PopupMenu& menu = mEditMenu->getMenu();
        menu.clear();
        menu.addItem("Add", nullptr, kAdd);
        menu.addItem("Replace", nullptr, kReplace);
        menu.addItem("Save", nullptr, kSave);
        menu.addSeparator();
        menu.addItem("Delete", nullptr, kDelete);
        menu.addItem("Edit", nullptr, kEdit);
        menu.addItem("Update", nullptr, kUpdate);
        menu.addSeparator();
        menu.addItem("Load Map", nullptr, kLoadMap);
        menu.addItem("Save Map", nullptr, kSaveMap);
        menu.addSeparator();
        menu.addItem("Akai Import", nullptr, kAkaiImport);
        mEditMenu->setShowSelectedCaption(false);
    }
    // Catches up on a listener that was set before the switch was bound; SetPageSwitchListener
    // could only store it then.
    if (mPageSwitchListener != nullptr && mPageSwitch != nullptr)
        mPageSwitch->addListener(mPageSwitchListener);
    SetModule(mModule);
}

// The old listener is removed before the new one is added, so the switch reports to one page stack
// at a time. Null just detaches.
void MapEditorHeaderForm::SetPageSwitchListener(QX::KGL::ControlListener* listener) {
    if (mPageSwitch != nullptr) {
        if (mPageSwitchListener != nullptr) mPageSwitch->removeListener(mPageSwitchListener);
        if (listener != nullptr) mPageSwitch->addListener(listener);
    }
    mPageSwitchListener = listener;
}

std::string MapEditorHeaderForm::GetMapNameText() const {
    if (mMap == nullptr) return kNoName;
    std::string text = mMap->GetDisplayName().GetText();
    if (mMap->IsModified() != 0) text += "*";
    return text;
}

std::string MapEditorHeaderForm::GetOwnerNameText() const {
    return mModule != nullptr ? ModuleName(*mModule) : kNoName;
}

// StoreModule has to come first: the entry and both texts below are taken from mMap and mModule.
void MapEditorHeaderForm::SetModule(TSModul* module) {
    StoreModule(module);
    SetEntry(SelectedEntryOf(mMap));
    if (mMapName != nullptr) mMapName->setTextIfChanged(GetMapNameText());
    if (mOwnerName != nullptr) mOwnerName->setTextIfChanged(GetOwnerNameText());
    if (mPageSwitch != nullptr && mManager != nullptr)
        mPageSwitch->setValue(mManager->IsListPageShown() ? 1 : 0);
    if (mWaveLoopSwitch != nullptr && mManager != nullptr)
        mWaveLoopSwitch->setValue(mManager->IsWaveLoopPageShown() ? 1 : 0);
    if (mSelectByKeySwitch != nullptr) mSelectByKeySwitch->setValue(mSelectByKey);
}

// The wave/loop switch is served before the module test because showing that page needs no module.
// Without data the value counts as 0: off for the switch, item 0 for a menu.
bool MapEditorHeaderForm::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    const int32_t value = data != nullptr ? static_cast<const QX::KGL::SwitchEvent*>(data)->value : 0;
    if (controlId == kWaveLoopSwitch) {
        if (mManager != nullptr) mManager->ShowWaveLoopPage(value != 0);
        return true;
    }
    if (mModule == nullptr) return false;
    switch (controlId) {
    case kSelectByKey:
        // The event's value is not read: each change flips the flag, and SetModule writes the flag
        // back to the switch.
        mSelectByKey = mSelectByKey != 0 ? 0 : 1;
        return true;
    case kFunctionsMenu:
        RunFunction(value);
        return true;
    case kEditMenu: {
        const QX::KGL::PopupMenuItem* item =
            mEditMenu != nullptr ? mEditMenu->getMenu().getItem(value) : nullptr;
        // A missing menu or item becomes -1, which matches no command, so RunCommand changes
        // nothing and the event still counts as handled.
        return RunCommand(item != nullptr ? static_cast<int32_t>(item->id) : -1) != 0;
    }
    default:
        return false;
    }
}

// Other numbers are turned away at the start, so the else branch can only mean item 1. That item
// makes each root key the low key plus 0: low key 60 gets root key 60, a transposition of 60 - 60
// = 0.
void MapEditorHeaderForm::RunFunction(int32_t item) {
    if (mMap == nullptr || (item != 0 && item != 1)) return;
    if (item == 0)
        mMap->SpreadChromatically(-1);
    else
        mMap->SetRootKeysFromLowKeys(0);
    CommitMapEdit();
}

// The answer says nothing about success: a cancelled dialog or a missing entry also ends in 1.
int32_t MapEditorHeaderForm::RunCommand(int32_t command) {
    if (mModule == nullptr) return 1;
    DocumentObserver* observer = ObserverOfModule(mModule);
    switch (command) {
    case kLoadMap:
        samplefiles::OpenSampleMapFile(*mModule, GetIgnoreRootKeyOnLoad());
        break;
    case kSaveMap: {
        if (mMap == nullptr) break;
        QX::GP::FileName name = InSampleFolder("");
        if (!ShowSaveFileDialog(observer, "Save Audio File Map", name, kFileKindMap)) break;
        // Asked only once a file has been chosen, so cancelling the dialog skips this question
        // too.
        const bool withData = MessageBoxText("Do you want to include the Audio Data in the Sample-Map?",
                                             QX::GP::kButtonsYesNo) == QX::GP::kResultYes;
        name.setFileType(QX::GP::FileTypeManager::findTypeByExtension(FileKindExtension(kFileKindMap)));
        mMap->SaveToFile(name, withData ? 1 : 0);
        break;
    }
    case kAkaiImport:
        samplefiles::ImportSamples(*mModule);
        // Must precede the manager's SetModule, because the name text with its "*" is rebuilt
        // during that call.
        if (mMap != nullptr) mMap->SetModified(1);
        if (mManager != nullptr) mManager->SetModule(mModule);
        break;
    case kAdd:
        samplefiles::OpenAudioFile(*mModule, false);
        break;
    // Works on the current entry alone, however many are selected in the map.
    case kReplace: {
        if (mEntry == nullptr) {
            MessageOk("No sample selected to replace!");
            break;
        }
        TAudioFileBuf* data = mEntry->GetAudioData();
        const std::string title =
            "Replace " + (data != nullptr ? data->GetFileName().fileName() : std::string());
        QX::GP::FileName name = InSampleFolder("");
        if (ShowOpenFileDialog(observer, title.c_str(), name, kFileKindWav))
            samplefiles::ReplaceSample(*mModule, name, mEntry);
        break;
    }
    case kSave: {
        if (mEntry == nullptr) {
            MessageOk("No sample selected to save!");
            break;
        }
        TAudioFileBuf* data = mEntry->GetAudioData();
        // An entry without audio data ends the command silently, before any dialog.
        if (data == nullptr || !data->HasData()) break;
        QX::GP::FileName name = data->GetFileName();
        if (!ShowSaveFileDialog(observer, "Save Sample", name, kFileKindWav)) break;
        data->SaveAs(name);
        if (mManager != nullptr) mManager->NotifySampleChanged(mEntry);
        break;
    }
    case kEdit:
        // Only a missing or empty map stops here. With entries but none selected the call goes
        // ahead with false, as it does for Update.
        if (mMap == nullptr || mMap->IsEmpty()) {
            MessageOk("No sample selected to edit!");
            break;
        }
        mMap->EditInSampleEditor(mMap->CountSelected() > 0);
        break;
    case kUpdate:
        if (mMap == nullptr || mMap->IsEmpty()) {
            MessageOk("No sample selected to update!");
            break;
        }
        mMap->ReloadSamples(mMap->CountSelected() > 0);
        mMap->SetModified(1);
        if (mManager != nullptr) {
            mManager->NotifySampleChanged(mEntry);
            mManager->SetModule(mModule);
        }
        break;
    case kDelete:
        return DeleteSamples();
    default:
        break;
    }
    return 1;
}

// With 5 entries: none selected asks about all 5, one selected is removed at once, three selected
// asks about 3. An empty map takes the first branch with n = 0, which avoids a question about 0
// samples. A refusal returns before the map is marked modified.
int32_t MapEditorHeaderForm::DeleteSamples() {
    if (mMap == nullptr) return 1;
    const int32_t n = mMap->CountSelected();
    const int32_t m = mMap->GetNumEntries();
    if (n > 0 || m < 1) {
        if (n >= 2 && MessageBoxText("Delete " + std::to_string(n) + " Sample(s)?",
                                     QX::GP::kButtonsOkCancel) != QX::GP::kResultOk)
            return 1;
        mMap->RemoveEntries(true);
    } else {
        if (MessageBoxText("Delete all " + std::to_string(m) + " Sample(s)?", QX::GP::kButtonsOkCancel) !=
            QX::GP::kResultOk)
            return 1;
        mMap->RemoveEntries(false);
    }
    mMap->SetModified(1);
    if (mManager != nullptr) {
        // The forms' current entry may be among the removed ones, so they drop it before SetModule
        // picks the selected entry afresh.
        mManager->NotifySampleChanged(nullptr);
        mManager->SetModule(mModule);
    }
    return 1;
}
