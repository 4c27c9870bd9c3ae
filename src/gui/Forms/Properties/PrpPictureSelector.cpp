/*
 * Turns menu notifications into a changed picture slot and a result code. The opening notification
 * rebuilds the menu from the slot and the picture table; a choice is then read back from that same
 * menu by its index, so filling must come before choosing. Show must have run first to supply the
 * controller. The controller's cleared flag is shared with the properties window: it is reset
 * before work starts and read after the modal dialogs to learn whether the edited object went away
 * meanwhile.
 */
#include "PrpPictureSelector.h"

#include "DirectorySettings.h"
#include "DocumentObserver.h"
#include "PanelPicture.h"
#include "PopupMenu_KGL.h"
#include "SharedBmp.h"
#include "TFileName.h"
#include "TTessorn.h"
#include "ValueEditControl_KGL.h"

#include <utility>

namespace {

// The one dialog hook for all selectors, made on first use so that it does not depend on the order
// of static initialization.
PrpPictureSelector::PropertiesDialog& Dialog() {
    static PrpPictureSelector::PropertiesDialog dialog = RunPicturePropertiesDialog;
    return dialog;
}

// The menu as the rows of a list, as the picture table fills and reads lists: one item per row, the
// record in the item's value.
class MenuRows {
public:
    explicit MenuRows(QX::KGL::PopupMenu& menu) : mMenu(menu) {}
    // The row is the item's index in the whole menu, fixed items included. With a picture in the
    // slot five items come first, so the first picture is row 5; without one it is row 4.
    int32_t addRow() { return mMenu.addItem("", nullptr, 0); }
    template <class Panel> void setCellText(int32_t row, int32_t, const char* text, Panel) {
        mMenu.setItemText(row, text != nullptr ? text : "", nullptr);
    }
    void setRowData(int32_t row, intptr_t data) { mMenu.setItemId(row, data); }
    void selectRow(int32_t row, bool, bool, bool) { mMenu.setSelectedIndex(row); }
    int32_t getSelectedRow() const { return mMenu.getSelectedIndex(); }
    intptr_t getRowData(int32_t row) const {
        // A row outside the menu yields 0, which stands for no record.
        const QX::KGL::PopupMenuItem* item = mMenu.getItem(row);
        return item != nullptr ? item->id : 0;
    }

private:
    QX::KGL::PopupMenu& mMenu;
};

bool WasCleared(const TTessorn* controller) {
    return controller != nullptr && controller->PropertiesWereCleared();
}

void ResetCleared(TTessorn* controller) {
    if (controller != nullptr) controller->ResetPropertiesCleared();
}

} // namespace

PrpPictureSelector::PropertiesDialog PrpPictureSelector::SetPropertiesDialog(PropertiesDialog dialog) {
    return std::exchange(Dialog(), std::move(dialog));
}

void PrpPictureSelector::Show(IBmp* picture, int32_t index, TTessorn* controller) {
    // Stored before the early return, because the menu works without a picture too and needs the
    // controller for its dialogs.
    mpController = controller;
    if (picture == nullptr) {
        if (mpMenu != nullptr) mpMenu->setTextString("<none>");
        if (mpIndex != nullptr) {
            mpIndex->setVisible(false);
            mpIndex->setText("?");
        }
        return;
    }
    if (mpMenu != nullptr) mpMenu->setTextString(TBmpManager::GetPictureName(picture).GetText());
    if (mpIndex == nullptr) return;
    // A picture that reports no frames counts as one, which keeps the maximum at 0 or above.
    const int32_t frames = picture->getFrameCount() > 0 ? picture->getFrameCount() : 1;
    if (index >= 0) {
        // The maximum goes first so that the value meets this picture's range and not the previous
        // one's. With 4 frames and index 2 the field gets maximum 3 and value 2.
        mpIndex->setMaximum(static_cast<float>(frames - 1));
        mpIndex->setValue(static_cast<float>(index), false, 0, nullptr, true);
        mpIndex->setVisible(true);
    } else {
        // One past the last frame: 4 frames give value 4 and maximum 4.
        mpIndex->setMaximum(static_cast<float>(frames));
        mpIndex->setValue(static_cast<float>(frames), false, 0, nullptr, true);
        mpIndex->setVisible(false);
    }
}

void PrpPictureSelector::FillMenu(QX::KGL::PopupMenu& menu, const IBmp* current) {
    menu.clear();
    menu.addItem("<none>", nullptr, kItemNone);
    menu.addSeparator();
    menu.addItem(" -> Open from file...", nullptr, kItemOpenFile);
    if (current != nullptr) menu.addItem(" -> Picture Properties...", nullptr, kItemProperties);
    menu.addSeparator();
    menu.setSelectedIndex(0);
    MenuRows rows(menu);
    TBmpManager::FillPictureList(rows, current);
}

int32_t PrpPictureSelector::OnMenuEvent(IBmp*& slot, int32_t notification, const void* data) {
    // A flag left over from earlier would otherwise discard the result of this event at the end.
    ResetCleared(mpController);
    int32_t result = kNothing;
    if (notification == QX::KGL::kNotifyMenuClosed && data != nullptr) {
        // About to open: the data carries the menu.
        if (QX::KGL::PopupMenu* menu = static_cast<const QX::KGL::MenuOpeningRecord*>(data)->menu)
            FillMenu(*menu, slot);
    } else if (notification == QX::KGL::kNotifyValueChanged && data != nullptr && mpMenu != nullptr) {
        const int32_t index = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
        const QX::KGL::PopupMenuItem* item = mpMenu->getMenu().getItem(index);
        // With no item at the index the id is -1, which matches no branch, so the slot stays and
        // nothing is reported.
        const intptr_t id = item != nullptr ? item->id : -1;
        if (id == kItemNone) {
            slot = nullptr;
            result = kPictureChosen;
        } else if (id == kItemOpenFile) {
            QX::GP::FileName name;
            if (const QX::GP::FileName* folder = Directory(kImagePath)) name = *folder;
            ResetCleared(mpController);
            if (ShowOpenFileDialog(mpController, "Load Image File", name, kFileKindTga)) {
                if (WasCleared(mpController)) {
                    // The window lost its object while the dialog ran.
                    ResetCleared(mpController);
                } else {
                    // Remembered before the file is read, so the next dialog opens in this folder
                    // even when the picture fails to load.
                    if (QX::GP::FileName* folder = Directory(kImagePath))
                        folder->setParentDirectory(name.getDirectoryPath());
                    if (IBmp* picture = TBmpManager::LoadPictureFile(name, true)) {
                        slot = picture;
                        OpenPictureProperties(picture);
                        result = kPictureChosen;
                    }
                }
            }
        } else if (id == kItemProperties) {
            OpenPictureProperties(slot);
            result = kPropertiesShown;
        } else if (item != nullptr && !item->separator) {
            // The picture of the item's record; none for a record the table no longer has.
            QX::KGL::PopupMenu& menu = mpMenu->getMenu();
            // The table finds the picture through the selected row, so the chosen index must be
            // selected before it is asked.
            menu.setSelectedIndex(index);
            slot = TBmpManager::GetSelectedPicture(MenuRows(menu));
            result = kPictureChosen;
        }
    }
    // Covers the properties dialogs as well. The slot may already hold a new picture by now, so
    // the page must go by the result and not by the slot.
    if (WasCleared(mpController)) {
        result = kNothing;
        ResetCleared(mpController);
    }
    return result;
}

void PrpPictureSelector::OpenPictureProperties(IBmp* picture) {
    if (picture == nullptr) return;
    // An empty function set as the hook turns the dialog off.
    if (Dialog()) Dialog()(mpController, picture);
}
