/*
 * Loads the form, binds its controls once, then relays in two directions. Module and entry changes
 * enter through SetModule and SetEntry and are pushed to the matrix, the label and the menu
 * checks. Control notifications enter through OnControlEvent and change the matrix's options, the
 * map or the manager. A module may be set before or after the controls exist, so the control
 * pointers are tested for null and OnLoad applies whatever map is held by then.
 */
#include "MatrixMappingForm.h"

#include "LabelControl_KGL.h"
#include "MapEditorManager.h"
#include "MapEditorPages.h"
#include "MatrixMappingControl.h"
#include "PopupMenu_KGL.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"
#include "TTessorn.h"

#include "Common/Message_GP.h"

#include <string>

namespace {

// Order must match OptionItem: the texts are appended in this order, while the checks and the
// switch in OnControlEvent address items by enum value. A text moved alone would sit beside
// another option's check and action.
constexpr const char* kOptionTexts[3] = {"auto-move RootKey", "Show Sample Names",
                                         "ignore RootKey when Loading from File"};

} // namespace

MapEditorForm* NewMatrixMappingPage(MapEditorManager& manager) {
    auto* page = new MatrixMappingForm(&manager);
    // Read now when the program's resources are known, else when the page stack gives them.
    if (TTessorn* controller = manager.GetController())
        if (QX::KGL::ResourceManager* resources = controller->GetResourceManager())
            page->setResourceManager(resources);
    return page;
}

MatrixMappingForm::MatrixMappingForm(MapEditorManager* manager) : MapEditorForm(manager) {}

void MatrixMappingForm::setResourceManager(QX::KGL::ResourceManager* resources) {
    Form::setResourceManager(resources);
    // The resource id doubles as the mark that the form was read, so later calls only hand the
    // resources to the base class.
    if (resources == nullptr || getResourceId() == kFormId) return;
    // Form 8 names the matrix by its type: known before the form is read.
    MatrixMappingControl::Register();
    loadFromResource(kFormId);
}

void MatrixMappingForm::updateAppearance() {
    Form::updateAppearance();
    // Without the matrix the controls are not there yet; running OnLoad then would set mLoaded and
    // leave the pointers null for good. Running it twice would register the listeners again and
    // reset the options.
    if (!mLoaded && getControl(kMatrix) != nullptr) OnLoad();
}

void MatrixMappingForm::OnLoad() {
    // Set before any control is touched, so an updateAppearance reached from the calls below
    // cannot enter OnLoad again.
    mLoaded = true;
    mSwitch = getControl(kSwitch);
    if (mSwitch != nullptr) mSwitch->setEnabled(false);
    mInfo = dynamic_cast<QX::KGL::LabelControl*>(getControl(kInfo));
    mOptions = dynamic_cast<QX::KGL::ButtonMenuControl*>(getControl(kOptions));
    if (mOptions != nullptr) {
        QX::KGL::PopupMenu& menu = mOptions->getMenu();
        // Items must start at index 0 to agree with OptionItem.
        menu.clear();
        for (const char* text : kOptionTexts) {
            const int32_t item = menu.appendItem();
            menu.setItemText(item, text, nullptr);
        }
        mOptions->addListener(this);
    }
    mMatrix = dynamic_cast<MatrixMappingControl*>(getControl(kMatrix));
    if (mMatrix != nullptr) {
        // Picks up a map stored by a SetModule call that came before the controls were loaded.
        mMatrix->SetMap(mMap);
        mMatrix->setPaneBackgroundColour(0xff002954u);
        mMatrix->setBarColour(0xbfffffffu);
        mMatrix->SetOctaveLineColour(0x5032494cu);
        mMatrix->SetKeyLineColour(0x501f3236u);
        mMatrix->SetHandleColour(0xffe6c005u);
        mMatrix->SetSelectedColours(0x80e6c005u, 0xffe6c005u);
        mMatrix->SetPreviewColours(0x66ffffffu, 0xffffffffu);
        mMatrix->CentreKeyboard();
        mMatrix->SetShowSampleNames(true);
        // Asked through a callback, so the matrix gets the manager's current setting and not a
        // copy from load time. It captures this page, which must live as long as the matrix can
        // call it.
        mMatrix->SetIgnoreRootKeyQuestion([this] { return IgnoresRootKey(); });
        mMatrix->addListener(this);
    }
    SetOptionChecks();
}

void MatrixMappingForm::SetModule(TSModul* module) {
    // The module's map is taken again each time: an import may have given the module another one.
    StoreModule(module);
    if (mMatrix != nullptr) {
        mMatrix->SetMap(mMap);
        mMatrix->setEnabled(mMap != nullptr);
    }
    SetEntry(SelectedEntryOf(mMap));
    // SetEntry redraws only when the entry differs. Two modules with nothing selected both give
    // null, yet their maps differ, so the redraw is requested here regardless.
    if (mMatrix != nullptr) mMatrix->invalidate(0);
    SetOptionChecks();
}

// The label is rewritten even for an unchanged entry, so its text follows the audio data held at
// this call; only the matrix redraw depends on a change.
void MatrixMappingForm::SetEntry(TAudioFileMapEntry* entry) {
    const bool changed = entry != mEntry;
    mEntry = entry;
    if (mInfo != nullptr) {
        std::string text = " - ";
        if (entry != nullptr && entry->GetAudioData() != nullptr) {
            const QX::GP::FileName& file = entry->GetAudioData()->GetFileName();
            text = file.fileName() + " at " + file.getDirectoryPath();
        }
        mInfo->setTextString(text);
    }
    if (changed && mMatrix != nullptr) mMatrix->invalidate(0);
}

bool MatrixMappingForm::IgnoresRootKey() const {
    // Without a manager the answer is true, so root keys count as ignored.
    return mManager == nullptr || mManager->GetIgnoreRootKeyOnLoad();
}

void MatrixMappingForm::SetOptionCheck(int32_t item, bool on) {
    // 1 shows the item checked, 2 unchecked.
    if (mOptions != nullptr) mOptions->getMenu().setItemCheck(item, on ? 1 : 2);
}

void MatrixMappingForm::SetOptionChecks() {
    if (mMatrix != nullptr) {
        SetOptionCheck(kAutoMoveRootKey, mMatrix->GetAutoMoveRootKey());
        SetOptionCheck(kShowSampleNames, mMatrix->GetShowSampleNames());
    }
    SetOptionCheck(kIgnoreRootKey, IgnoresRootKey());
}

bool MatrixMappingForm::OnControlEvent(int32_t controlId, int32_t event, void* record) {
    // Until a module, its map and the matrix are all present nothing is handled, the options menu
    // included.
    if (mModule == nullptr || mMap == nullptr || mMatrix == nullptr) return false;
    if (controlId == kOptions) {
        if (event != QX::KGL::kNotifyValueChanged || mOptions == nullptr) return false;
        switch (mOptions->getValue()) {
        case kAutoMoveRootKey:
            mMatrix->SetAutoMoveRootKey(!mMatrix->GetAutoMoveRootKey());
            SetOptionCheck(kAutoMoveRootKey, mMatrix->GetAutoMoveRootKey());
            break;
        case kShowSampleNames:
            mMatrix->SetShowSampleNames(!mMatrix->GetShowSampleNames());
            mMatrix->invalidate(0);
            SetOptionCheck(kShowSampleNames, mMatrix->GetShowSampleNames());
            break;
        case kIgnoreRootKey:
            if (mManager != nullptr) mManager->SetIgnoreRootKeyOnLoad(!IgnoresRootKey());
            SetOptionCheck(kIgnoreRootKey, IgnoresRootKey());
            break;
        default:
            break;
        }
        return true;
    }
    if (controlId != kMatrix) return false;
    // The record has this type only for the matrix's events, so the cast must stay after the id
    // test.
    const auto* e = static_cast<const MatrixMappingEvent*>(record);
    switch (event) {
    case MatrixMappingControl::kSelectionChanged:
        if (mManager != nullptr) mManager->NotifySampleChanged(SelectedEntryOf(mMap));
        break;
    case MatrixMappingControl::kEntriesAdded:
        // Marks the map changed, rebuilds its table, tells the module and refreshes every page.
        CommitMapEdit();
        break;
    case MatrixMappingControl::kRangesChanged:
        // Every drag step: the table follows the new ranges and the module hears of them.
        mMap->SetModified(1);
        // Rebuilt before the module is told, so a lookup made on that notice already uses the new
        // ranges.
        mMap->BuildLookupTable();
        mMap->NotifyModule();
        break;
    case MatrixMappingControl::kDeleteSelected:
        if (mManager != nullptr) mManager->DeleteSamples();
        break;
    case MatrixMappingControl::kNoteOn:
    case MatrixMappingControl::kNoteOff:
        if (e != nullptr)
            QX::GP::debugPrintf("%d %d TriggerNote not implemented yet!\n", e->key, e->velocity);
        break;
    default:
        break;
    }
    return true;
}
