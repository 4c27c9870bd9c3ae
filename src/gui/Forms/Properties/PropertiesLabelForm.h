// The label page: the plain page of the properties window that shows the selected module's name in
// its text field (3) and renames the module. A rename is one undoable command: SetLabelCmd, or for
// a Send RenameSendTerminalLabelCommand with a name unique among the instrument's Sends (a taken
// name becomes a new one built from it; an empty name and "Off" are refused). The field is read-only
// without a target, for the ensemble's top module and for module types whose name is fixed.
//
// UI thread only.
#pragma once

#include "PropertiesForm.h"

#include <optional>
#include <string>

class TSModul;
namespace QX::KGL {
class TextEditControl;
}

class PropertiesLabelForm : public PropertiesForm {
public:
    static constexpr int32_t kFormId = 9;
    static constexpr int32_t kNameField = 3;
    // The looks of the field: editable and read-only (picture colours and fonts).
    static constexpr uint32_t kEditableColour = 0xfff4f4f4;
    static constexpr uint32_t kReadOnlyColour = 0xffc0c8d0;
    static constexpr int32_t kEditableFont = 3;
    static constexpr int32_t kReadOnlyFont = 4;

    PropertiesLabelForm() = default;

    // Once after each load: looks the field up and listens to it, unless the target is the
    // ensemble's top module (then the field is made read-only).
    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

    QX::KGL::TextEditControl* GetNameField() const { return mpField; }

    // The name a rename of the module to the text gives; none when nothing is to be done (the
    // same name, or a name a Send may not have).
    static std::optional<std::string> NameForRename(const TSModul& module, const std::string& text);
    // Whether the page lets the user rename the module.
    static bool IsRenamable(const TSModul& module);

private:
    void ShowReadOnly(bool readOnly);

    QX::KGL::TextEditControl* mpField = nullptr;
};
