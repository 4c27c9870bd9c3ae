// The open and save file dialogs of the module library. The library shows no window itself: the
// application installs a chooser that runs the system's dialog over its main window, and the test
// programs install one that answers in the user's place. Without a chooser nothing is chosen.
// UI thread only.
#pragma once

#include "Files/FileName_GP.h"
#include "Files/FileTypeHandle_GP.h"

#include <string>
#include <utility>

// What a dialog is asked.
struct FileChoice {
    enum Kind : int { kOpen = 0, kSave = 1 };
    Kind kind = kOpen;
    std::string title;
    // The dialog starts at this file when it has a path, otherwise in this folder (empty: wherever
    // the system starts).
    QX::GP::FileName file;
    std::string folder;
    // The file types the dialog offers.
    QX::GP::FileTypeGroupHandle group;
};

class FileChooser {
public:
    // True with the chosen file when the user confirmed the dialog; false when cancelled.
    virtual bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) = 0;

protected:
    ~FileChooser() = default;
};

namespace filechooser {
inline FileChooser*& Installed() {
    static FileChooser* chooser = nullptr;
    return chooser;
}
} // namespace filechooser

// Installs the chooser (null: none); answers the one installed before.
inline FileChooser* SetFileChooser(FileChooser* chooser) {
    return std::exchange(filechooser::Installed(), chooser);
}

// The installed chooser's answer; false without one.
inline bool ChooseFile(const FileChoice& choice, QX::GP::FileName& chosen) {
    FileChooser* chooser = filechooser::Installed();
    return chooser != nullptr && chooser->Choose(choice, chosen);
}
