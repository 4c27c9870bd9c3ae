/*
 * Shows the folder settings in text fields and edits them in place. The table kPrefFolderRows ties
 * each setting to its field and browse switch, and mFields holds the fields in the same row order.
 * updateAppearance binds the controls once; after that controlChanged finds the row of a changed
 * control, takes the typed or browsed path into the setting, and calls FolderChanged only if the
 * setting changed.
 */
#include "PrefDirectoriesForm.h"

#include "FileDialog_UIA.h"
#include "InstrumentLibrary.h"
#include "PrefPageRules.h"
#include "TFileName.h"
#include "TTessorn.h"
#include "TextEditControl_KGL.h"

namespace tessorn::gui {

namespace {

// The external editor is a file, so its whole path is shown; the other rows hold folders.
std::string ShownPath(DirectoryId id, const QX::GP::FileName& folder) {
    return id == kEditorPath ? folder.path() : folder.getDirectoryPath();
}

// A field stays null until it is bound, or when the form has no text field under that id.
void Show(QX::KGL::TextEditControl* field, const std::string& text) {
    if (field != nullptr) field->setTextString(text);
}

} // namespace

void PrefDirectoriesForm::updateAppearance() {
    Form::updateAppearance();
    // Binding waits until the form has controls, and mBound keeps a later call from adding the
    // listener twice.
    if (!mBound && !getControls().empty()) {
        mBound = true;
        for (std::size_t row = 0; row < kPrefFolderRows.size(); ++row) {
            mFields[row] = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kPrefFolderRows[row].field));
            if (mFields[row] != nullptr) mFields[row]->addListener(this);
            if (QX::KGL::Control* button = getControl(kPrefFolderRows[row].button)) button->addListener(this);
        }
    }
    ShowFolders();
}

void PrefDirectoriesForm::setEnabled(bool enabled) {
    Form::setEnabled(enabled);
    // Shows the settings afresh, replacing whatever the fields held while the page was disabled.
    if (enabled && mBound) ShowFolders();
}

void PrefDirectoriesForm::ShowFolders() {
    for (std::size_t row = 0; row < kPrefFolderRows.size(); ++row)
        if (const QX::GP::FileName* folder = Directory(kPrefFolderRows[row].folder))
            Show(mFields[row], ShownPath(kPrefFolderRows[row].folder, *folder));
}

// True means that the control belongs to this page, even when nothing changed. For example,
// control 33 matches row 1, so BrowseFolder runs on the kInstrDir folder, and a chosen folder
// rebuilds the instrument library.
bool PrefDirectoriesForm::controlChanged(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    for (std::size_t row = 0; row < kPrefFolderRows.size(); ++row) {
        const PrefFolderRow& r = kPrefFolderRows[row];
        if (controlId != r.field && controlId != r.button) continue;
        QX::GP::FileName* folder = Directory(r.folder);
        if (folder == nullptr) return true;
        bool changed = false;
        if (controlId == r.field) {
            const auto* event = static_cast<const QX::KGL::TextEditEvent*>(data);
            const std::string text = event != nullptr && event->text != nullptr ? event->text : "";
            if (r.folder == kEditorPath) {
                std::string shown;
                changed = SetEditorFromText(*folder, text, shown);
                // Written back whether or not the text was taken, so the field shows what
                // SetEditorFromText settled on.
                Show(mFields[row], shown);
            } else {
                changed = SetFolderFromText(mFields[row], *folder, text);
            }
        } else if (r.folder == kEditorPath) {
            changed = BrowseEditor(mFields[row], *folder, r.title);
        } else {
            changed = BrowseFolder(mFields[row], *folder, r.title);
        }
        if (changed) FolderChanged(r.folder, *folder);
        return true;
    }
    return false;
}

bool PrefDirectoriesForm::SetFolderFromText(QX::KGL::TextEditControl* field, QX::GP::FileName& folder,
                                            const std::string& text) {
    std::string shown;
    // The leading colons are needed: inside the class the plain name finds this member, which
    // hides the free function.
    const bool changed = ::SetFolderFromText(folder, text, shown);
    Show(field, shown);
    return changed;
}

bool PrefDirectoriesForm::BrowseFolder(QX::KGL::TextEditControl* field, QX::GP::FileName& folder,
                                       const char* title) {
    QX::UIA::FileDialog dialog;
    dialog.setTitle(title);
    if (folder.kind() == QX::GP::kKindDirectory) dialog.initial = folder;
    // Cancelling returns before the folder or the field is touched, so controlChanged rebuilds
    // nothing.
    if (!dialog.run(QX::UIA::FileDialog::kFolder, mController.GetMainWindow())) return false;
    folder = dialog.getResultName();
    Show(field, folder.getDirectoryPath());
    return true;
}

bool PrefDirectoriesForm::BrowseEditor(QX::KGL::TextEditControl* field, QX::GP::FileName& editor,
                                       const char* title) {
    if (!ShowOpenFileDialog(&mController, title, editor, kFileKindExe)) return false;
    // The path is read only after the dialog has succeeded, from the same setting that was passed
    // to it.
    Show(field, editor.path());
    return true;
}

void PrefDirectoriesForm::FolderChanged(DirectoryId id, const QX::GP::FileName& folder) {
    // The stored setting still holds the old folder: the library is read from the new one.
    if (id == kInstrDir) RebuildInstrumentLibrary(folder.getDirectoryPath());
    if (id == kMacroDir) RebuildMacroLibrary(folder.getDirectoryPath());
}

} // namespace tessorn::gui
