/*
 * Runs the property pages that edit a module's list entries, receive terminals, text strings and
 * always-active flag. Each page wires its controls in OnLoad, copies the module's state into them
 * in RefreshAll, and turns control events into commands passed to Submit, mostly followed by
 * another RefreshAll so that the controls show what the module really holds. The exception is
 * choosing a receive connection, which sets the module's step directly. The list page also has
 * generator fields (Min, Max, Step Size) that live only in their controls until Apply writes
 * values from them.
 */
#include "ControlFunctionPages.h"

#include "CtrlData.h"
#include "CtrlEntryCommands.h"
#include "DocumentAccess.h"
#include "FunctionPageSupport.h"
#include "ListControl_KGL.h"
#include "ModuleSettingCommands.h"
#include "PopupMenu_KGL.h"
#include "SendTerminalCommands.h"
#include "SwitchControl_KGL.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace function_pages;

namespace control_function_pages {

// Gives null both for a missing module and for control data of another kind, so callers need a
// single check before they touch entries.
const ListCtrlData* EntriesOf(const TSModul* module) {
    return module != nullptr ? dynamic_cast<const ListCtrlData*>(ControlDataOf(*module)) : nullptr;
}
const TextCtrlData* StringsOf(const TSModul* module) {
    return module != nullptr ? dynamic_cast<const TextCtrlData*>(ControlDataOf(*module)) : nullptr;
}

// Rows added at the end or removed from the end until the list has n; a new row's data is its
// index and its "#" cell its 1-based number.
void MatchRowCount(QX::KGL::ListControl& list, int32_t n) {
    // Rows are added and removed only at the end, so the remaining rows keep row data equal to
    // their index.
    while (list.getRowCount() < n) {
        const int32_t row = list.addRow();
        // A failed add leaves the count as it was; without this return the loop would never end.
        if (row < 0) return;
        list.setRowData(row, row);
        const std::string number = std::to_string(row + 1);
        list.setCellText(row, 0, number.c_str(), nullptr);
    }
    while (list.getRowCount() > n)
        list.deleteRow(list.getRowCount() - 1);
}

// Columns from editableFrom on accept edits; 0 makes the whole list read-only. With 1, the "#"
// column stays locked and the rest can be edited.
void SetColumns(QX::KGL::ListControl& list, std::initializer_list<std::pair<const char*, int32_t>> columns,
                int32_t editableFrom) {
    // Clears every slot first, so columns beyond the given ones keep no title, width or edit flag
    // from an earlier setup.
    list.widths.fill(-1);
    list.titles.fill(std::string());
    list.editable.fill(0);
    int32_t i = 0;
    for (const auto& [title, width] : columns) {
        list.titles[static_cast<size_t>(i)] = title;
        list.widths[static_cast<size_t>(i)] = width;
        if (editableFrom > 0 && i >= editableFrom) list.editable[static_cast<size_t>(i)] = 1;
        ++i;
    }
    list.setSelectionMode(1);
    // Rows must stay in entry order, because the refresh code writes entry i into row i.
    list.setSortByHeaderClick(false);
}

// The entry a selected row stands for; -1 without a selected row.
int32_t SelectedEntry(const QX::KGL::ListControl* list) {
    if (list == nullptr) return -1;
    const int32_t row = list->getSelectedRow();
    return row >= 0 ? static_cast<int32_t>(list->getRowData(row)) : -1;
}

// "%g" turns 2.5 into "2.5" and 10 into "10"; a longer result is cut to 63 characters by the
// buffer size.
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace control_function_pages

using namespace control_function_pages;

// ---------------------------------------------------------------------------------------------
// The list's value generator

namespace list_generator {

// n values have n - 1 gaps: 0 to 10 over 5 entries gives 2.5. The early return avoids dividing by
// zero for one entry.
float StepOf(float min, float max, int32_t n) {
    if (n <= 1) return 0.0f;
    return (max - min) / static_cast<float>(n - 1);
}

// The inverse of StepOf: from 0 with step 2.5, 5 entries end at 10. A single entry ends where it
// starts.
float MaxOf(float min, float step, int32_t n) {
    if (n <= 1) return min;
    return min + static_cast<float>(n - 1) * step;
}

// The last entry takes Max itself instead of min + (n - 1) * step, which could miss it by a
// rounding error. With 0, 10 and 2.5 over 5 entries, entry 1 gets 2.5 and entry 4 gets exactly 10.
float ValueOf(const Fields& fields, int32_t i, int32_t n) {
    if (n <= 1) return fields.min;
    if (i >= n - 1) return fields.max;
    return fields.min + static_cast<float>(i) * fields.step;
}

} // namespace list_generator

// ---------------------------------------------------------------------------------------------
// List

void PrpFuncListForm::OnLoad() {
    PropertiesForm::OnLoad();
    // A repeated load runs only the base part; otherwise the controls would be wired again and the
    // generator fields would fall back to their defaults.
    if (mWired) return;
    mWired = true;
    for (int32_t id : {kNumEntries, kMin, kMax, kStepSize})
        WireControl<QX::KGL::ValueEditControl>(*this, id, this);
    for (int32_t id : {kAppend, kDelete, kInsert, kApply})
        WireControl<QX::KGL::SwitchControl>(*this, id, this);
    mpEntries = WireControl<QX::KGL::ListControl>(*this, kEntries, this);
    if (mpEntries != nullptr) SetColumns(*mpEntries, {{"#", 20}, {"Label", 100}, {"Value", 40}}, 1);
    ShowField(kMin, 0.0f);
    ShowField(kMax, 10.0f);
    ShowField(kStepSize, 1.0f);
}

int32_t PrpFuncListForm::EntryCount() const {
    const ListCtrlData* entries = EntriesOf(GetTarget());
    return entries != nullptr ? static_cast<int32_t>(entries->mEntries.size()) : 0;
}

// A missing control reads as 0. The const_cast is there only to call getControl; the field itself
// is just read.
float PrpFuncListForm::FieldValue(int32_t id) const {
    const auto* field =
        dynamic_cast<const QX::KGL::ValueEditControl*>(const_cast<PrpFuncListForm*>(this)->getControl(id));
    return field != nullptr ? field->getValue() : 0.0f;
}

void PrpFuncListForm::ShowField(int32_t id, float value) {
    // Extreme fields can overflow, as Max - Min does for 3e38 and -3e38; the infinite result is
    // dropped and the field keeps what it showed.
    if (!std::isfinite(value)) return;
    if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(id)))
        field->setValue(value, false, 0, nullptr, true);
}

void PrpFuncListForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    TSModul* module = GetTarget();
    const ListCtrlData* entries = EntriesOf(module);
    if (entries == nullptr) return;
    const int32_t n = EntryCount();
    ShowField(kNumEntries, static_cast<float>(n));
    if (mpEntries != nullptr) {
        // The rows must exist before the loop below fills their cells.
        MatchRowCount(*mpEntries, n);
        for (int32_t i = 0; i < n; ++i) {
            const ListCtrlData::Entry& entry = entries->GetEntry(i);
            mpEntries->setCellText(i, 1, entry.label.GetText(), nullptr);
            mpEntries->setCellText(i, 2, Printed("%g", static_cast<double>(entry.value)).c_str(), nullptr);
        }
    }
    // The generator fields restart only for another module or after mpGeneratorTarget was cleared,
    // so a plain refresh keeps what the user typed. The defaults count up from 0: 11 entries give
    // Max 10 and Step 1, and an empty list gives Max 0.
    if (module != mpGeneratorTarget) {
        ShowField(kMin, 0.0f);
        ShowField(kMax, static_cast<float>(n - 1 > 0 ? n - 1 : 0));
        ShowField(kStepSize, 1.0f);
        mpGeneratorTarget = module;
    }
}

// Writes one value per entry from the generator fields. The target is dereferenced without a
// check, so call this only after testing it, as onControlEvent does.
void PrpFuncListForm::Generate() {
    TSModul* module = GetTarget();
    const int32_t n = EntryCount();
    UndoManager* manager = properties::UndoManagerOf(*module);
    if (n <= 0 || manager == nullptr) return;
    // The fields are read once before any command runs, so the whole series comes from one set of
    // numbers.
    list_generator::Fields fields{FieldValue(kMin), FieldValue(kMax), FieldValue(kStepSize)};
    if (n == 1) {
        // One entry: no step between values; it takes Min, which Max shows as well.
        fields.max = fields.min;
        fields.step = 0.0f;
        ShowField(kMax, fields.max);
        ShowField(kStepSize, 0.0f);
    }
    // The commands, one per entry, run as one group under a single name.
    properties::RunCommandGroup(*manager, "Generate List values", [&] {
        for (int32_t i = 0; i < n; ++i)
            manager->Execute(std::make_unique<ListCommand>(module, i, list_generator::ValueOf(fields, i, n)));
    });
}

// Takes the text the edit left in the cell and submits it if it differs from the entry. The data
// must be a ListEvent, which the caller ensures by passing on only ended cell edits.
void PrpFuncListForm::CellEdited(const void* data) {
    TSModul* module = GetTarget();
    const ListCtrlData* entries = EntriesOf(module);
    if (data == nullptr || mpEntries == nullptr || entries == nullptr) return;
    const auto& event = *static_cast<const QX::KGL::ListEvent*>(data);
    const QX::KGL::ListControl::Row* row = mpEntries->getRow(event.row);
    // Only Label (1) and Value (2) map to an entry; this also keeps the index into the row's texts
    // within these columns.
    if (row == nullptr || event.column < 1 || event.column > 2) return;
    const auto entry = static_cast<int32_t>(row->data);
    const std::string& text = row->texts[static_cast<size_t>(event.column)];
    if (event.column == 1) {
        // Leaving a cell with its text unchanged submits nothing, so it adds no undo step.
        if (text != entries->GetEntry(entry).label.GetText())
            Submit(*module, std::make_unique<ListCommand>(module, entry, TStr(text.c_str())));
    } else {
        // Read as the C library reads a number: a text that is none gives 0.
        const auto value = static_cast<float>(std::strtod(text.c_str(), nullptr));
        // The number was narrowed to float before this comparison: 0.1 typed over a stored 0.1f
        // counts as unchanged, while the double 0.1 would differ.
        if (value != entries->GetValue(entry))
            Submit(*module, std::make_unique<ListCommand>(module, entry, value));
    }
}

// Cases that change entries break out to the RefreshAll at the end. Min, Max and Step Size return
// before it, since they only adjust each other and leave the module alone until Apply.
bool PrpFuncListForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr) return false;
    const int32_t n = EntryCount();
    if (controlId == kEntries) {
        if (code != QX::KGL::kNotifyCellEditEnded) return false;
        CellEdited(data);
        // Also replaces the typed text with the stored value: "abc" in the Value column becomes
        // "0", even when the entry was 0 already and nothing was submitted.
        RefreshAll();
        return true;
    }
    if (code != QX::KGL::kNotifyValueChanged) return false;
    // Only the value fields send a value-edit record; the switches send a switch record.
    const bool field =
        controlId == kNumEntries || controlId == kMin || controlId == kMax || controlId == kStepSize;
    const auto* edit = field ? static_cast<const QX::KGL::ValueEditEvent*>(data) : nullptr;
    // False for the intermediate steps of a drag and for controls that are not value fields.
    const bool final = edit != nullptr && edit->final;
    switch (controlId) {
    case kNumEntries: {
        int32_t count = 0;
        const auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kNumEntries));
        // An unfinished edit or a number that cannot be converted ends here, without a command or
        // a refresh.
        if (!final || field == nullptr ||
            !properties::IntegerFromField(edit->value, field->getMinimum(), field->getMaximum(), count))
            return true;
        if (count != n) Submit(*module, std::make_unique<ListCommand>(module, ListCommand::kSetCount, count));
        // Makes the coming RefreshAll set Min, Max and Step Size anew for the new entry count;
        // adding, inserting and deleting do the same.
        mpGeneratorTarget = nullptr;
        break;
    }
    case kAppend:
        Submit(*module, std::make_unique<ListCommand>(module, ListCommand::kAdd, 0));
        mpGeneratorTarget = nullptr;
        break;
    case kInsert:
    case kDelete: {
        const int32_t entry = SelectedEntry(mpEntries);
        // Insert and Delete work at the selected entry, so without a selection they do nothing.
        if (entry < 0) return true;
        Submit(*module,
               std::make_unique<ListCommand>(
                   module, controlId == kInsert ? ListCommand::kInsert : ListCommand::kRemove, entry));
        mpGeneratorTarget = nullptr;
        break;
    }
    case kMin:
    case kMax:
        // A new Min or Max recomputes the step: 11 entries from 0 to 20 give 2. An empty list has
        // no series to describe and is left alone.
        if (final && n > 0) {
            const float step = list_generator::StepOf(FieldValue(kMin), FieldValue(kMax), n);
            ShowField(kStepSize, step);
            // A single entry can take only one value, so Max follows Min.
            if (n == 1) ShowField(kMax, FieldValue(kMin));
        }
        return true;
    case kStepSize:
        if (final && n > 0) {
            // A new step keeps Min and moves Max: 11 entries from 0 with step 0.5 end at 5.
            ShowField(kMax, list_generator::MaxOf(FieldValue(kMin), FieldValue(kStepSize), n));
            if (n == 1) ShowField(kStepSize, 0.0f);
        }
        return true;
    case kApply:
        // mpGeneratorTarget stays set, so the fields still show the numbers used after the
        // refresh.
        Generate();
        break;
    default:
        return false;
    }
    RefreshAll();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Receive

void PrpFuncReceiveTerminalForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    mpConnect = WireControl<QX::KGL::ButtonMenuControl>(*this, kConnect, this);
    WireControl<QX::KGL::SwitchControl>(*this, kUp, this);
    WireControl<QX::KGL::SwitchControl>(*this, kDown, this);
    mpTerminals = WireControl<QX::KGL::ListControl>(*this, kTerminals, this);
    // No column is editable; the "Use" mark is toggled by pressing its cell, handled in
    // onControlEvent.
    if (mpTerminals != nullptr)
        SetColumns(*mpTerminals, {{"#", 20}, {"Label", 100}, {"State", 30}, {"Use", 30}}, 0);
}

// Rebuilds the connection menu from the terminals and selects the item for the module's current
// value. Item ids run from 0 without gaps over the terminals listed, so they are not entry
// indices, and they shift when a terminal's use changes.
void PrpFuncReceiveTerminalForm::FillConnectMenu() {
    TSModul* module = GetTarget();
    const ReceiveTerminalCtrlData* list = module != nullptr ? module->GetReceiveList() : nullptr;
    if (mpConnect == nullptr || list == nullptr) return;
    QX::KGL::PopupMenu& menu = mpConnect->getMenu();
    menu.clear();
    int32_t used = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(list->mEntries.size()); ++i) {
        // Only a terminal with both its State and its Use mark set gets an item; skipped ones take
        // no id.
        if (list->GetUse(i) == 0 || list->GetUseWord(i) == 0) continue;
        const std::string label = list->GetLabel(i).GetText();
        menu.addItem(label, label.c_str(), used);
        ++used;
    }
    const TSrcVar* source = ValueSourceOf(*module);
    const bool switchMode = source != nullptr && source->IsSwitchType();
    // "Off" takes the id after the last terminal, which is where value 0 lands in the mapping
    // below.
    if (switchMode) menu.addItem("Off", "Off", used);
    // Shows "Off" as a bare caption with no item selected, for an empty menu or a source that has
    // no "Off" item.
    auto showOff = [&] {
        menu.setSelectedIndex(-1);
        mpConnect->setTextString("Off");
    };
    if (used == 0) {
        showOff();
        return;
    }
    // Values count down the menu: with 3 terminals listed, value 3 selects id 0, value 1 selects
    // id 2, and value 0 gives id 3, which is "Off".
    int32_t id = used - module->GetDisplayValue();
    bool found = false;
    for (int32_t i = 0; i < menu.getItemCount(); ++i)
        found = found || menu.getItem(i)->id == id;
    // A value outside the menu counts as off: 5 with 3 terminals gives id -2, which matches no
    // item.
    if (!found) id = used;
    if (id == used && !switchMode) {
        showOff();
        return;
    }
    menu.selectItemById(id);
    mpConnect->updateCaption();
}

void PrpFuncReceiveTerminalForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    TSModul* module = GetTarget();
    const ReceiveTerminalCtrlData* list = module != nullptr ? module->GetReceiveList() : nullptr;
    if (list == nullptr) return;
    FillConnectMenu();
    if (mpTerminals == nullptr) return;
    const auto n = static_cast<int32_t>(list->mEntries.size());
    MatchRowCount(*mpTerminals, n);
    for (int32_t i = 0; i < n; ++i) {
        mpTerminals->setRowData(i, i);
        mpTerminals->setCellText(i, 1, list->GetLabel(i).GetText(), nullptr);
        mpTerminals->setCellText(i, 2, list->GetUse(i) != 0 ? "OK" : "", nullptr);
        mpTerminals->setCellText(i, 3, list->GetUseWord(i) != 0 ? "X" : "", nullptr);
    }
}

// Swaps the selected terminal with its neighbour, up for direction 0 and down for 1, and keeps it
// selected.
void PrpFuncReceiveTerminalForm::Move(int32_t direction) {
    TSModul* module = GetTarget();
    // Without a list control this is -1, so the check below also protects the later uses of
    // mpTerminals.
    const int32_t k = SelectedEntry(mpTerminals);
    const int32_t rows = mpTerminals != nullptr ? mpTerminals->getRowCount() : 0;
    // Only an entry with a neighbour in that direction moves.
    if (k < 0 || (direction == 0 && (k < 1 || k >= rows)) || (direction == 1 && k >= rows - 1)) return;
    Submit(*module, std::make_unique<ReceiveTerminalUpDownCommand>(module, direction, k));
    RefreshAll();
    const int32_t target = direction == 0 ? k - 1 : k + 1;
    // The selection follows the moved entry, from row 2 to row 1 on "up", so pressing again moves
    // the same terminal further.
    mpTerminals->clearSelection(false);
    mpTerminals->selectRow(mpTerminals->findRowByData(target), true, false, false);
}

bool PrpFuncReceiveTerminalForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr) return false;
    switch (controlId) {
    case kUp:
    case kDown:
        if (code != QX::KGL::kNotifyValueChanged) return false;
        Move(controlId == kUp ? 0 : 1);
        return true;
    case kConnect: {
        if (code != QX::KGL::kNotifyValueChanged || data == nullptr || mpConnect == nullptr) return false;
        const int32_t index = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
        // The event carries a position in the menu; the item found there supplies the id that the
        // step is computed from.
        const QX::KGL::PopupMenuItem* item = mpConnect->getMenu().getItem(index);
        const ReceiveTerminalCtrlData* list = module->GetReceiveList();
        if (item == nullptr || list == nullptr) return true;
        const int32_t used = list->CountUsed().shown;
        // Reverses the numbering of FillConnectMenu: with 3 terminals in use, id 0 gives step 3
        // and the "Off" item, id 3, gives step 0.
        const auto step = used - static_cast<int32_t>(item->id);
        // Sets the value and sends it on at once: no step of its own.
        if (step >= 0) module->SetControlStep(step, true, false);
        RefreshAll();
        return true;
    }
    case kTerminals: {
        if (code != QX::KGL::kNotifyRowPressedSelected || data == nullptr || mpTerminals == nullptr)
            return false;
        const auto& event = *static_cast<const QX::KGL::ListEvent*>(data);
        const QX::KGL::ListControl::Row* row = mpTerminals->getRow(event.row);
        const ReceiveTerminalCtrlData* list = module->GetReceiveList();
        // A press in another column counts as handled but changes nothing.
        if (event.column != kUseColumn || row == nullptr || list == nullptr) return true;
        const auto entry = static_cast<int32_t>(row->data);
        // The press asks for the opposite of what the cell shows. If the list already has that
        // state, no command is submitted and the refresh below corrects the cell.
        const int32_t use = row->texts[kUseColumn] != "X" ? 1 : 0;
        if (use != list->GetUseWord(entry))
            Submit(*module, std::make_unique<ReceiveTerminalUseCommand>(module, entry, use));
        // Besides the mark, this rebuilds the connection menu, whose ids depend on which terminals
        // are in use.
        RefreshAll();
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Multi Text

void PrpFuncMultiTextForm::OnLoad() {
    PropertiesForm::OnLoad();
    if (mWired) return;
    mWired = true;
    WireControl<QX::KGL::ValueEditControl>(*this, kTextId, this);
    for (int32_t id : {kAppend, kDelete, kInsert})
        WireControl<QX::KGL::SwitchControl>(*this, id, this);
    mpText = WireControl<QX::KGL::TextEditControl>(*this, kText, this);
}

// The number of the string shown, counted from 1, while entries count from 0. A missing field or a
// failed conversion gives 0, which the handlers take as "no string".
int32_t PrpFuncMultiTextForm::TextId() const {
    const auto* field = dynamic_cast<const QX::KGL::ValueEditControl*>(
        const_cast<PrpFuncMultiTextForm*>(this)->getControl(kTextId));
    int32_t id = 0;
    // The limits are the largest floats whose value still fits int32_t: floats near 2^31 are 128
    // apart, so the next one up would be 2^31 itself.
    if (field == nullptr ||
        !properties::IntegerFromField(field->getValue(), -2147483520.0f, 2147483520.0f, id))
        return 0;
    return id;
}

void PrpFuncMultiTextForm::ShowString(int32_t id) {
    const TextCtrlData* strings = StringsOf(GetTarget());
    if (mpText != nullptr && strings != nullptr) mpText->setTextString(strings->GetEntry(id - 1).GetText());
}

void PrpFuncMultiTextForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    const TextCtrlData* strings = StringsOf(GetTarget());
    auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kTextId));
    if (strings == nullptr || field == nullptr) return;
    const auto count = static_cast<int32_t>(strings->mTexts.size());
    if (count > 0) {
        int32_t id = TextId();
        // A number that no longer exists falls back to the first string: 4 becomes 1 once only 3
        // are left. The same happens with the 0 left from an empty list.
        if (id > count || id <= 0) id = 1;
        field->setMinimum(1.0f);
        field->setMaximum(static_cast<float>(count));
        field->setValue(static_cast<float>(id), false, 0, nullptr, true);
        if (mpText != nullptr) mpText->setEnabled(true);
        ShowString(id);
    } else {
        // With no strings the field is pinned to 0 and the text box disabled, so there is nothing
        // to type into.
        field->setMinimum(0.0f);
        field->setMaximum(0.0f);
        field->setValue(0.0f, false, 0, nullptr, true);
        if (mpText != nullptr) {
            mpText->setTextString("");
            mpText->setEnabled(false);
        }
    }
}

bool PrpFuncMultiTextForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    const TextCtrlData* strings = StringsOf(module);
    if (module == nullptr || strings == nullptr || code != QX::KGL::kNotifyValueChanged) return false;
    // Read once, before any command changes the strings, so it names the string shown when the
    // event arrived.
    const int32_t id = TextId();
    switch (controlId) {
    case kTextId:
        if (id != 0) ShowString(id);
        return true;
    case kAppend: {
        const auto n = static_cast<int32_t>(strings->mTexts.size()) + 1;
        // Moves the field to the coming string before submitting. RefreshAll reads the number back
        // from the field, so with 3 strings it finds 4 and shows the new one instead of the old
        // selection.
        if (auto* field = dynamic_cast<QX::KGL::ValueEditControl*>(getControl(kTextId))) {
            field->setMaximum(static_cast<float>(n));
            field->setValue(static_cast<float>(n), false, 0, nullptr, true);
        }
        Submit(*module, std::make_unique<MultiTextCommand>(module, MultiTextCommand::kAdd, 0, nullptr));
        RefreshAll();
        if (mpText != nullptr) mpText->beginEditAt(0, 0);
        return true;
    }
    case kDelete:
        if (id == 0) return true;
        // The field keeps its number, so deleting string 2 of 4 leaves 2 on display, now holding
        // the former third string; deleting the last one goes back to 1.
        Submit(*module,
               std::make_unique<MultiTextCommand>(module, MultiTextCommand::kRemove, id - 1, nullptr));
        RefreshAll();
        return true;
    case kInsert:
        if (id == 0) return true;
        Submit(*module,
               std::make_unique<MultiTextCommand>(module, MultiTextCommand::kInsert, id - 1, nullptr));
        RefreshAll();
        if (mpText != nullptr) mpText->beginEditAt(0, 0);
        return true;
    case kText: {
        if (id == 0 || data == nullptr) return true;
        const char* text = static_cast<const QX::KGL::TextEditEvent*>(data)->text;
        // Wrapping the text in a std::string compares characters instead of pointers. Equal text
        // submits nothing, and no refresh is needed because the box already shows what was typed.
        if (text != nullptr && std::string(text) != strings->GetEntry(id - 1).GetText())
            Submit(*module,
                   std::make_unique<MultiTextCommand>(module, MultiTextCommand::kChange, id - 1, text));
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Switch

void PrpFuncSwitchForm::OnLoad() {
    PropertiesForm::OnLoad();
    // The pointer itself marks the switch as wired; if the control was not found, the next load
    // tries again.
    if (mpAlwaysActive == nullptr)
        mpAlwaysActive = WireControl<QX::KGL::SwitchControl>(*this, kAlwaysActive, this);
}

void PrpFuncSwitchForm::RefreshAll() {
    PropertiesForm::RefreshAll();
    if (GetTarget() != nullptr && mpAlwaysActive != nullptr)
        properties::ShowValue(mpAlwaysActive, static_cast<int32_t>(GetTarget()->IsAlwaysActive() ? 1 : 0));
}

bool PrpFuncSwitchForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || controlId != kAlwaysActive || code != QX::KGL::kNotifyValueChanged) return false;
    if (data != nullptr) {
        // Reduced to 0 or 1, like the old state below, so the two can be compared and a repeated
        // state adds no undo step.
        const int32_t on = static_cast<const QX::KGL::SwitchEvent*>(data)->value != 0 ? 1 : 0;
        const int32_t old = module->IsAlwaysActive() ? 1 : 0;
        if (on != old)
            Submit(*module, std::make_unique<SetAlwaysActiveCmd>(module, old, on), "Always Active");
    }
    // Shows the module's actual state again, even when no command was submitted.
    RefreshAll();
    return true;
}
