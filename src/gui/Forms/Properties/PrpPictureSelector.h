// The picture chooser of the pages that set a picture (picture and multi-picture controls, the
// panel pictures and structure icons of instruments and macros): a button menu that offers no
// picture, a picture file, the current picture's properties and every picture the ensemble holds,
// beside a field for the frame index. The page keeps the chosen picture in a slot of its own and
// turns the result into its picture command.
//
// UI thread only; the file dialog and the properties dialog are modal.
#pragma once

#include <cstdint>
#include <functional>

class IBmp;
class TTessorn;
namespace QX::KGL {
class ButtonMenuControl;
class PopupMenu;
class ValueEditControl;
} // namespace QX::KGL

struct PrpPictureSelector {
    // The menu items' values besides the pictures (whose value is their shared record).
    enum Item : intptr_t { kItemNone = 1, kItemOpenFile = 2, kItemProperties = 3 };
    // What OnMenuEvent leaves to the page.
    enum Result : int32_t { kNothing = 0, kPictureChosen = 1, kPropertiesShown = 2 };
    // Runs the modal "Picture Properties" dialog of the picture (the program's is a dialog window
    // over the controller's dialog owner).
    using PropertiesDialog = std::function<void(TTessorn* controller, IBmp* picture)>;

    PrpPictureSelector() = default;

    // The caption is the picture's name ("<none>" without a picture). With a picture and an index
    // of 0 or more the index field is shown, its maximum the last frame; a negative index keeps it
    // hidden at the frame count. Remembers the controller.
    void Show(IBmp* picture, int32_t index, TTessorn* controller);
    // The menu's notifications: 100101 fills the menu before it opens; 100001 takes the chosen
    // item (the slot is emptied for "<none>", takes a picture loaded from a file or chosen from the
    // list; the properties dialog leaves it). Nothing is applied when the properties window lost
    // its object meanwhile.
    int32_t OnMenuEvent(IBmp*& slot, int32_t notification, const void* data);
    // The modal "Picture Properties" dialog; nothing without a picture.
    void OpenPictureProperties(IBmp* picture);
    // Clears and fills the menu for the picture in the slot, whose item becomes the selected one.
    static void FillMenu(QX::KGL::PopupMenu& menu, const IBmp* current);

    // Replaces the dialog that OpenPictureProperties runs; answers the one before.
    static PropertiesDialog SetPropertiesDialog(PropertiesDialog dialog);

    QX::KGL::ButtonMenuControl* mpMenu = nullptr;
    QX::KGL::ValueEditControl* mpIndex = nullptr;
    TTessorn* mpController = nullptr;
};

// The program's "Picture Properties" dialog (a Windows dialog; the host build shows none).
void RunPicturePropertiesDialog(TTessorn* controller, IBmp* picture);
