// The program's file chooser: the module library's open and save questions shown as the system's
// file dialogs, owned by the main window.
#pragma once

#include "FileChooser.h"

namespace QX::UIA {
class WindowBase;
}

class TessornFileChooser final : public FileChooser {
public:
    // The dialogs are owned by the window (null: by none).
    explicit TessornFileChooser(QX::UIA::WindowBase* owner = nullptr) : mOwner(owner) {}
    void SetOwner(QX::UIA::WindowBase* owner) { mOwner = owner; }

    // Shows the dialog of the choice's kind with its title, starting at its file (or in its folder),
    // offering the file types of its group with the whole group preselected.
    bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) override;

private:
    QX::UIA::WindowBase* mOwner;
};
