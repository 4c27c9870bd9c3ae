/*
 * Turns a file choice into a modal system dialog and hands back the picked name; a cancelled
 * dialog leaves the caller's name untouched.
 */
#include "TessornFileChooser_WIN32.h"

#include "FileDialog_UIA.h"

bool TessornFileChooser::Choose(const FileChoice& choice, QX::GP::FileName& chosen) {
    QX::UIA::FileDialog dialog;
    dialog.setTitle(choice.title.empty() ? nullptr : choice.title.c_str());
    if (!choice.group.isNull()) {
        dialog.addFileType(choice.group);
        dialog.preferredGroup = choice.group;
    }
    if (!choice.file.path().empty()) {
        dialog.initial = choice.file;
    } else if (!choice.folder.empty()) {
        const char last = choice.folder.back();
        // A missing separator is added so that the folder's last part is not read as a file name:
        // C:\Takes becomes C:\Takes\.
        dialog.initial.assign(last == '\\' || last == '/' ? choice.folder : choice.folder + '\\');
        dialog.initial.setDirectory(dialog.initial.directory());
    }
    const int kind =
        choice.kind == FileChoice::kSave ? QX::UIA::FileDialog::kSave : QX::UIA::FileDialog::kOpen;
    if (!dialog.run(kind, mOwner)) return false;
    chosen = dialog.getResultName();
    return true;
}
