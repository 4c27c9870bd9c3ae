// The preferences' directories page (form 69): per folder setting a label, a browse switch and a
// text field. A typed folder is taken only when it exists; the browse switch runs the folder dialog
// (the external editor's the file dialog for programs). The folders are the program's own
// (DirectorySettings), edited in place; a new instrument or macro folder rebuilds its library.
#pragma once

#include "Control_KGL.h"
#include "DirectorySettings.h"
#include "Form_KGL.h"

#include <array>
#include <cstdint>
#include <string>

class TTessorn;
namespace QX::KGL {
class TextEditControl;
}

namespace tessorn::gui {

// A row of the page: the folder, its browse switch and text field, and the browse title.
struct PrefFolderRow {
    DirectoryId folder;
    int32_t button;
    int32_t field;
    const char* title;
};
// Top to bottom; the last row is the external editor's.
inline constexpr std::array<PrefFolderRow, 9> kPrefFolderRows = {{
    {kMacroDir, 32, 12, "Choose your Macros Folder..."},
    {kInstrDir, 33, 13, "Choose your Instruments Folder..."},
    {kSnapShotFilesWorkDir, 40, 26, "Choose your Snapshot Files Folder..."},
    {kAudioWorkDir, 34, 14, "Choose your Audio Files Folder..."},
    {kAkaiPath, 36, 18, "Choose your Imported Files Folder..."},
    {kTablePath, 35, 15, "Choose your Table Files Folder..."},
    {kImagePath, 37, 20, "Choose your Image Files Folder..."},
    {kTmpDir, 38, 22, "Choose your Temporary Files Folder..."},
    {kEditorPath, 39, 24, "Select Audio File Editor..."},
}};

class PrefDirectoriesForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 69;

    explicit PrefDirectoriesForm(TTessorn& controller) : mController(controller) {}

    // The first time binds the rows' controls; then shows the folders.
    void updateAppearance() override;
    void setEnabled(bool enabled) override;
    // Only value changes (100001) of the eighteen controls count: a field takes its text, a switch
    // browses.
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;
    // Every row's field shows its folder's path.
    void ShowFolders();
    // The folder dialog with the title, starting in the folder when it is a directory, over the
    // main window: on OK the folder takes the chosen directory and the field shows it.
    bool BrowseFolder(QX::KGL::TextEditControl* field, QX::GP::FileName& folder, const char* title);
    // The typed text: see SetFolderFromText (PrefPageRules.h).
    bool SetFolderFromText(QX::KGL::TextEditControl* field, QX::GP::FileName& folder,
                           const std::string& text);

    QX::KGL::TextEditControl* GetField(std::size_t row) const { return mFields[row]; }

private:
    // A folder changed: the instrument and macro folders rebuild their libraries.
    void FolderChanged(DirectoryId id, const QX::GP::FileName& folder);
    bool BrowseEditor(QX::KGL::TextEditControl* field, QX::GP::FileName& editor, const char* title);

    TTessorn& mController;
    bool mBound = false;
    std::array<QX::KGL::TextEditControl*, kPrefFolderRows.size()> mFields{};
};

} // namespace tessorn::gui
