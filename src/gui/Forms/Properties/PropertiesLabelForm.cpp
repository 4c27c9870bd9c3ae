/*
 * Carries a module's name to a text field and back into the document. RefreshAll writes the
 * target's name to the field and sets its look. A confirmed edit comes in through onControlEvent,
 * passes IsRenamable and NameForRename, and reaches the module as a command given to the
 * document's UndoManager, never by a direct write. OnLoad has to find the field first; without it
 * the refresh leaves the field alone.
 */
#include "PropertiesLabelForm.h"

#include "DocumentAccess.h"
#include "ModuleSettingCommands.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "SendTerminalCommands.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TextEditControl_KGL.h"
#include "UndoManager.h"

void PropertiesLabelForm::OnLoad() {
    if (!isAppearanceReady()) {
        mpField = dynamic_cast<QX::KGL::TextEditControl*>(getControl(kNameField));
        if (mpField != nullptr) {
            const TSModul* target = GetTarget();
            // No target counts as editable here, so a page loaded before anything is selected
            // still gets its listener.
            if (target == nullptr || ParentOf(*target) != nullptr) {
                mpField->addListener(this);
            } else {
                mpField->setReadOnly(true);
                mpField->setBackgroundColour(kReadOnlyColour);
                mpField->setFont(kReadOnlyFont);
            }
        }
    }
    PropertiesForm::OnLoad();
}

bool PropertiesLabelForm::IsRenamable(const TSModul& module) {
    if (ParentOf(module) == nullptr) return false;
    const TModDat* data = module.GetModDat();
    // A module without a type record counts as renamable.
    return data == nullptr || data->nameEditable != 0;
}

void PropertiesLabelForm::ShowReadOnly(bool readOnly) {
    // Nothing is set again while the state stays the same.
    if (mpField == nullptr || mpField->isReadOnly() == readOnly) return;
    mpField->setReadOnly(readOnly);
    mpField->setBackgroundColour(readOnly ? kReadOnlyColour : kEditableColour);
    mpField->setFont(readOnly ? kReadOnlyFont : kEditableFont);
}

void PropertiesLabelForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    if (mpField == nullptr) return;
    const TSModul* module = GetTarget();
    if (module == nullptr) {
        mpField->setTextString("");
        ShowReadOnly(true);
        return;
    }
    mpField->setTextString(ModuleName(*module));
    ShowReadOnly(!IsRenamable(*module));
}

std::optional<std::string> PropertiesLabelForm::NameForRename(const TSModul& module,
                                                              const std::string& text) {
    // Compared first: a Send's own name would otherwise be looked up among the taken ones.
    if (text == ModuleName(module)) return std::nullopt;
    if (ModuleTypeOf(module) != MT_Send) return text;
    const TInstr* instrument = OwningInstrument(module);
    const TStr name(text.c_str());
    if (instrument != nullptr && instrument->HasSendName(name))
        return std::string(instrument->NewSendName(name).GetText());
    if (TInstr::IsNoSendName(name)) return std::nullopt;
    return text;
}

bool PropertiesLabelForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (controlId != kNameField || code != QX::KGL::kNotifyValueChanged || module == nullptr ||
        data == nullptr)
        return false;
    const char* text = static_cast<const QX::KGL::TextEditEvent*>(data)->text;
    // True although nothing changes: the event belonged to this field and is used up.
    if (!IsRenamable(*module)) return true;
    const std::optional<std::string> name = NameForRename(*module, text != nullptr ? text : "");
    UndoManager* manager = properties::UndoManagerOf(*module);
    if (!name || manager == nullptr) return true;
    if (ModuleTypeOf(*module) == MT_Send) {
        manager->Execute(std::make_unique<RenameSendTerminalLabelCommand>(module, *name));
    } else {
        auto command =
            std::make_unique<SetLabelCmd>(module, TStr(ModuleName(*module).c_str()), TStr(name->c_str()));
        command->SetName("Label");
        manager->Execute(std::move(command));
    }
    return true;
}
