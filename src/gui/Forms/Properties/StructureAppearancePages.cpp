/*
 * Three property pages for how an instrument, the ensemble and a macro look: colours, structure
 * icon, panel picture, visibility and frame style. RefreshAll copies the target module's state
 * into the wired controls, and onControlEvent turns a control's event into a command, which is
 * executed only when picture, frame index or single colour really differs. The instrument and
 * macro pages let their common base handle an event first and share the picture helpers; the
 * ensemble page stands on its own. Colours pass through the appearance functions, which keep
 * custom colours in the settings and let the colour dialog be replaced.
 */
#include "StructureAppearancePages.h"

#include "AppearancePages.h"
#include "CtrlData.h"
#include "CtrlViewData.h"
#include "CtrlViewDataCommands.h"
#include "DocumentAccess.h"
#include "InstrColourCommands.h"
#include "ListControl_KGL.h"
#include "PanelColours.h"
#include "PictureCommands.h"
#include "PopupMenu_KGL.h"
#include "PrpSubPanelForms.h"
#include "Settings.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ViewCommands.h"

#include <memory>
#include <string>
#include <utility>

namespace {

// The view data behind the visible-in-main switch of the instrument and ensemble pages. It is
// fixed, so that switch does not follow the page's view selector.
constexpr int32_t kMainPanel = 2;

// This getter and setter pair, like the two below, is handed to a view data command that is told
// nothing else about what it changes. Both halves of a pair must therefore address the same
// attribute.
bool ShownOnMain(const CtrlViewData& d) {
    return d.IsVisible();
}
void SetShownOnMain(CtrlViewData& d, bool shown) {
    d.SetVisible(shown);
}
bool MacroLabelHidden(const CtrlViewData& d) {
    return d.IsLabelHidden() != 0;
}
void SetMacroLabelHidden(CtrlViewData& d, bool hidden) {
    d.SetLabelHidden(hidden ? 1 : 0);
}
int32_t MacroStyle(const CtrlViewData& d) {
    return d.GetStyle();
}
void SetMacroStyle(CtrlViewData& d, int32_t v) {
    d.SetStyle(v);
}

// Takes the chosen entry's value out of a menu event. On another event code or null data it
// returns false and leaves value as it was.
bool MenuItemOf(int32_t code, const void* data, int32_t& value) {
    if (code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    value = static_cast<const QX::KGL::SwitchEvent*>(data)->value;
    return true;
}

// The main controller of the module's ensemble; null without one.
TTessorn* ControllerOfModule(const TSModul& module) {
    // The cast also gives null when the ensemble's observer is some other type, so callers have to
    // check the result.
    TEnsemble* ensemble = EnsembleOf(module);
    return ensemble != nullptr ? dynamic_cast<TTessorn*>(ObserverOf(*ensemble)) : nullptr;
}

// Replaces one byte of a packed colour and keeps the other three. With colour 0x00102030, shift 8
// and value 0x40 the mask clears 0x2000 and the result is 0x00104030. Only the low eight bits of
// value are used, so a larger number cannot spill into the next component.
uint32_t ColourWithByte(uint32_t colour, int32_t shift, int32_t value) {
    return (colour & ~(0xFFu << shift)) | (static_cast<uint32_t>(value & 0xFF) << shift);
}

// The byte of an R, G or B column (1, 2, 3).
int32_t ShiftOfColourColumn(int32_t column) {
    // Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Any column other than 1 and
    // 2 yields the blue shift, so callers pass 1 to 3 only.
    return column == 1 ? 16 : column == 2 ? 8 : 0;
}

// The custom colour of the row from the settings (the current colour without an entry).
uint32_t CustomColour(int32_t row, uint32_t current) {
    // Settings hold red and blue exchanged, so the fallback is swapped before it goes in and the
    // result is swapped again on the way out. Without an entry, a current colour of 0x00112233
    // goes in as 0x00332211 and comes back as 0x00112233, which leaves the row unchanged.
    const int stored = GetSettingInt(TStr(appearance::CustomColourSetting(row)),
                                     static_cast<int>(appearance::SwapRedBlue(current)));
    return appearance::SwapRedBlue(static_cast<uint32_t>(stored));
}

// Counterpart of CustomColour: both must use the same setting name and the same swap, or a saved
// colour would come back with red and blue exchanged. It writes the settings directly, so saving
// is not an undo step.
void SaveCustomColour(int32_t row, uint32_t colour) {
    SetSettingInt(TStr(appearance::CustomColourSetting(row)),
                  static_cast<int>(appearance::SwapRedBlue(colour)));
}

// The pictures a structure page sets: the structure icon and the panel picture (an instrument's
// background, a macro's panel picture) with the frame index of each.
IBmp* PanelPictureOf(const TSModul& module) {
    // The control data decides first. The owning instrument is asked only when the module is not a
    // macro, so a macro never reports an instrument's background as its own picture.
    if (const auto* macro = dynamic_cast<const MacroData*>(ControlDataOf(module))) return macro->GetPicture();
    const TInstr* instrument = OwningInstrument(module);
    return instrument != nullptr ? instrument->GetBackgroundPicture() : nullptr;
}
// Must tell the kinds apart as PanelPictureOf does, because the two results are shown together as
// picture and frame. A module that is neither macro nor instrument gets frame 0.
int32_t PanelPictureIndexOf(const TSModul& module) {
    if (const auto* macro = dynamic_cast<const MacroData*>(ControlDataOf(module)))
        return macro->mPictureOption;
    if (const auto* instrument = dynamic_cast<const InstrData*>(ControlDataOf(module)))
        return instrument->mPictureOption;
    return 0;
}

// Connects a picture selector to its menu and its frame index field. The lower limit of 0 keeps
// negative frame numbers out of the field; a control that is not there leaves a null pointer,
// which is why the field is tested first.
void WireChoice(PrpHandWiredForm& page, PrpPictureSelector& choice, int32_t menuId, int32_t indexId) {
    choice.mpMenu = page.WiredAs<QX::KGL::ButtonMenuControl>(menuId);
    choice.mpIndex = page.WiredAs<QX::KGL::ValueEditControl>(indexId);
    if (choice.mpIndex != nullptr) choice.mpIndex->setMinimum(0.0f);
}

// Executes the picture command of the page's kind (macro or instrument, icon or panel picture).
template <class Value> void ExecutePictureCommand(TSModul& target, bool macro, bool icon, Value value) {
    // Value is either a picture pointer or a frame index, and the command's constructor is chosen
    // by that type. One function thus serves both the menu and the index field. Without an undo
    // manager nothing is changed at all.
    UndoManager* manager = properties::UndoManagerOf(target);
    if (manager == nullptr) return;
    if (icon && macro)
        manager->Execute(std::make_unique<SetMacroStructBmpCmd>(&target, value));
    else if (icon)
        manager->Execute(std::make_unique<SetInstrStructBmpCmd>(&target, value));
    else if (macro)
        manager->Execute(std::make_unique<SetMacroPanelBmpCmd>(&target, value));
    else
        manager->Execute(std::make_unique<SetInstrPanelBmpCmd>(&target, value));
}

// A picture menu's event: the chosen picture, when it differs from the current one, as the page's
// command, then the page refreshed.
bool PictureMenuEvent(PrpHandWiredForm& page, PrpPictureSelector& choice, int32_t code, const void* data,
                      bool macro, bool icon) {
    // False is returned only without a target. Every other menu event counts as handled, even when
    // no picture was chosen or the chosen one is already set.
    TSModul* target = page.GetTarget();
    if (target == nullptr) return false;
    IBmp* current = icon ? StructurePictureOf(*target) : PanelPictureOf(*target);
    // The selector works on this local copy, so the module keeps its picture until the command
    // runs, and the copy can be compared with the current picture afterwards.
    IBmp* slot = current;
    if (choice.OnMenuEvent(slot, code, data) != PrpPictureSelector::kPictureChosen || slot == current)
        return true;
    ExecutePictureCommand(*target, macro, icon, slot);
    page.RefreshAll();
    return true;
}

// A frame index field's final value as the index command when it differs from the current index.
void PictureIndexEvent(PrpHandWiredForm& page, int32_t indexId, const void* data, bool macro, bool icon) {
    // An event that ValueOfEvent rejects, or an index equal to the stored one, ends here without a
    // command, so leaving the field unchanged adds no undo step.
    TSModul* target = page.GetTarget();
    int32_t index = 0;
    if (target == nullptr ||
        !properties::ValueOfEvent<QX::KGL::ValueEditControl>(page.Wired(indexId), data, index))
        return;
    const int32_t current = icon ? StructurePictureFrameOf(*target) : PanelPictureIndexOf(*target);
    if (index != current) ExecutePictureCommand(*target, macro, icon, index);
}

// Used by the instrument and macro pages alike. The controller may be null here and is passed on
// as it is.
void ShowPictures(const TSModul& target, PrpPictureSelector& icon, PrpPictureSelector& panel) {
    TTessorn* controller = ControllerOfModule(target);
    icon.Show(StructurePictureOf(target), StructurePictureFrameOf(target), controller);
    panel.Show(PanelPictureOf(target), PanelPictureIndexOf(target), controller);
}

} // namespace

// --- Shared --------------------------------------------------------------------------------------

namespace appearance {

namespace {
// Holds the replacement dialog for all pages. Being a local static, it is constructed on first use
// and so is ready whenever SetColourChooser or ChooseColour is first called.
ColourChooser& Chooser() {
    static ColourChooser chooser;
    return chooser;
}
} // namespace

// Installs a replacement for the colour dialog and returns the previous one, so the caller can put
// it back later. Installing an empty chooser brings back the normal dialog.
ColourChooser SetColourChooser(ColourChooser chooser) {
    return std::exchange(Chooser(), std::move(chooser));
}

// The colour goes in as the starting value and comes out as the choice. On false the callers drop
// it and change nothing.
bool ChooseColour(QX::KGL::Form& form, uint32_t& colour) {
    if (Chooser()) return Chooser()(form, colour);
    return ChooseColourOverForm(form, colour);
}

// Exchanges bits 0 to 7 with bits 16 to 23 and keeps the rest: 0x80112233 becomes 0x80332211.
// Applying it twice gives the original colour, so the same function serves for saving and loading.
uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// The names are keys of stored settings, so changing one would lose the colours saved under it.
// Their order must match the rows of DefaultColourOfRow. If kInstrColourRows grows, a name has to
// be added too, since the array would otherwise end in null pointers.
const char* CustomColourSetting(int32_t row) {
    static const char* const kSettings[kInstrColourRows] = {
        "Custom Back Color",      "Custom Indicator Color", "Custom GraphLine Color",
        "Custom GraphFill Color", "Custom GraphBG Color",   "Custom Grid Color",
        "Custom 2DMin Color",     "Custom 2DMax Color",     "Custom 2DDefault Color",
    };
    return row >= 0 && row < kInstrColourRows ? kSettings[row] : "";
}

// Uses the same row numbers as CustomColourSetting. Row 0 is the panel background, which the
// ensemble page also asks for; a row outside 0 to 8 gives 0.
uint32_t DefaultColourOfRow(int32_t row) {
    switch (row) {
    case 0:
        return TTessorn::GetDefaultPanelColor();
    case 1:
        return TTessorn::GetDefaultIndicatorColor();
    case 2:
        return TTessorn::GetDefaultGraphLineColor();
    case 3:
        return TTessorn::GetDefaultGraphFillColor();
    case 4:
        return TTessorn::GetDefaultDarkGreyColor();
    case 5:
        return TTessorn::GetDefaultGreyColor();
    case 6:
        return TTessorn::GetDefault2DMinColor();
    case 7:
        return TTessorn::GetDefault2DMaxColor();
    case 8:
        return TTessorn::GetDefault2DDefaultColor();
    default:
        return 0;
    }
}

} // namespace appearance

// --- Instrument ----------------------------------------------------------------------------------

PrpAppearInstrForm::PrpAppearInstrForm(PropertiesAppearanceForm* owner)
    : PrpAppearBaseForm(owner, 10,
                        {kStructureIndex, kPanelIndex, kStructureIcon, kPanelPicture, kScheme, kVisibleInMain,
                         kAllVisible, kAllInvisible, kColours, kChooseColour}) {}

void PrpAppearInstrForm::OnLoad() {
    // Asked before the base class loads, so it tells whether the page was ready before this call.
    // On a repeated load the selectors and the colour list are left as they are.
    const bool first = !isAppearanceReady();
    PrpAppearBaseForm::OnLoad();
    if (!first) return;
    WireChoice(*this, mStructureIconChoice, kStructureIcon, kStructureIndex);
    WireChoice(*this, mPanelPictureChoice, kPanelPicture, kPanelIndex);
    auto* list = WiredAs<QX::KGL::ListControl>(kColours);
    // A list that already has rows is not filled again, which would double every colour.
    if (list == nullptr || list->getRowCount() > 0) return;
    const char* titles[4] = {"ITEM", "  R", "  G", "  B"};
    for (int32_t column = 0; column < 4; ++column) {
        list->titles[static_cast<std::size_t>(column)] = titles[column];
        list->widths[static_cast<std::size_t>(column)] = column == 0 ? 85 : 25;
        list->editable[static_cast<std::size_t>(column)] = column == 0 ? 0 : 1;
    }
    // Each list row carries its colour row as row data. Refreshing and selecting read that number
    // back instead of relying on the position in the list.
    for (int32_t row = 0; row < kInstrColourRows; ++row) {
        const int32_t index = list->addRow();
        list->setCellText(index, 0, InstrColourRowText(row), nullptr);
        list->setRowData(index, row);
    }
}

TInstr* PrpAppearInstrForm::Instrument() const {
    return GetTarget() != nullptr ? OwningInstrument(*GetTarget()) : nullptr;
}

// Brings the switch, the pictures and the colour table in line with the target. Edits call it too,
// so text that was typed but not accepted is replaced by the stored value.
void PrpAppearInstrForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    if (GetTarget() == nullptr) return;
    if (const CtrlViewData* main = PanelData(kMainPanel))
        ShowState(kVisibleInMain, main->IsVisible() ? 1 : 0);
    ShowPictures(*GetTarget(), mStructureIconChoice, mPanelPictureChoice);
    auto* list = WiredAs<QX::KGL::ListControl>(kColours);
    if (list == nullptr) return;
    TInstr* instrument = Instrument();
    for (int32_t index = 0; index < list->getRowCount(); ++index) {
        const auto row = static_cast<int32_t>(list->getRowData(index));
        const int32_t cell = InstrColourCellOfRow(row);
        // Without an instrument, or for a row that has no colour cell, the three columns show a
        // question mark instead of a number.
        if (instrument == nullptr || cell < 0) {
            for (int32_t column = 1; column <= 3; ++column)
                list->setCellText(index, column, "?", nullptr);
            continue;
        }
        // The colour is split into decimal bytes: 0x00FF8040 shows as 255, 128 and 64 in the
        // columns R, G and B.
        const uint32_t colour = instrument->GetColours().Get(cell);
        for (int32_t column = 1; column <= 3; ++column)
            list->setCellText(index, column,
                              std::to_string((colour >> ShiftOfColourColumn(column)) & 0xFFu).c_str(),
                              nullptr);
    }
    list->invalidate(0);
}

// Common end of a cell edit and of the colour dialog. A colour equal to the old one runs no
// command. The last two arguments are true because this command stands alone and has to derive the
// scheme after do as well as after undo.
void PrpAppearInstrForm::SetRowColour(int32_t row, uint32_t colour) {
    TInstr* instrument = Instrument();
    const int32_t cell = InstrColourCellOfRow(row);
    if (instrument == nullptr || cell < 0) return;
    const uint32_t old = instrument->GetColours().Get(cell);
    if (old == colour) return;
    Execute(MakeInstrColourCmd(row, instrument, old, colour, true, true));
}

// Takes one typed R, G or B value. The other two components come from the instrument's current
// colour, not from the cells, so only the edited byte changes.
void PrpAppearInstrForm::CellEdited(int32_t index, int32_t column) {
    auto* list = WiredAs<QX::KGL::ListControl>(kColours);
    TInstr* instrument = Instrument();
    if (list == nullptr || instrument == nullptr || column < 1 || column > 3) return;
    const QX::KGL::ListControl::Row* cells = list->getRow(index);
    int32_t component = 0;
    if (cells == nullptr ||
        !appearance::ColourComponentOfText(cells->texts[static_cast<std::size_t>(column)], component)) {
        // The text is not a valid component: the refresh writes the old number back into the cell.
        RefreshAll();
        return;
    }
    const int32_t cell = InstrColourCellOfRow(mSelectedRow);
    if (cell < 0) {
        RefreshAll();
        return;
    }
    // The final refresh shows the stored number even when the colour was the same and SetRowColour
    // did nothing.
    SetRowColour(mSelectedRow,
                 ColourWithByte(instrument->GetColours().Get(cell), ShiftOfColourColumn(column), component));
    RefreshAll();
}

void PrpAppearInstrForm::ChooseRowColour() {
    TSModul* target = GetTarget();
    TTessorn* controller = target != nullptr ? ControllerOfModule(*target) : nullptr;
    // The mark is cleared before the dialog opens, so that finding it set afterwards means the
    // properties were cleared in the meantime. The controller is fetched now because the target
    // may be gone by then.
    if (controller != nullptr) controller->ResetPropertiesCleared();
    TInstr* instrument = Instrument();
    const int32_t cell = InstrColourCellOfRow(mSelectedRow);
    if (instrument == nullptr || cell < 0) return;
    uint32_t colour = instrument->GetColours().Get(cell);
    if (!appearance::ChooseColour(*this, colour)) return;
    // The window may have lost its object while the dialog was open.
    if (controller != nullptr && controller->PropertiesWereCleared()) {
        // The choice is dropped, since the instrument it was meant for may no longer be the page's
        // object. Clearing the mark keeps it from affecting a later check.
        controller->ResetPropertiesCleared();
        return;
    }
    SetRowColour(mSelectedRow, colour);
}

// Sets all colour rows in one named group, so a single undo takes the whole scheme back. With
// custom true, a row without a saved colour keeps the one it has.
void PrpAppearInstrForm::ApplyScheme(bool custom) {
    TInstr* instrument = Instrument();
    if (instrument == nullptr) return;
    ExecuteGroup(custom ? "Set Instrument Colors to Custom" : "Set Instrument Colors to Default", [this,
                                                                                                   instrument,
                                                                                                   custom] {
        // Rows whose colour stays the same still get a command. The first and last commands carry
        // the request to derive the scheme, so skipping an unchanged row at either end would lose
        // that step for one direction.
        for (int32_t row = 0; row < kInstrColourRows; ++row) {
            const uint32_t old = instrument->GetColours().Get(InstrColourCellOfRow(row));
            const uint32_t colour = custom ? CustomColour(row, old) : appearance::DefaultColourOfRow(row);
            // The whole scheme is derived once per direction: after undo of the first
            // command, after do of the last.
            Execute(MakeInstrColourCmd(row, instrument, old, colour, row == kInstrColourRows - 1, row == 0));
        }
    });
}

// The base class sees each event first, and what it handles goes no further. The colour list and
// the picture menus are dealt with before the test for a changed value because they also work with
// other event codes.
bool PrpAppearInstrForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    TSModul* target = GetTarget();
    if (target == nullptr || Wired(controlId) == nullptr) return false;
    if (controlId == kColours) {
        if (data == nullptr) return false;
        const auto& event = *static_cast<const QX::KGL::ListEvent*>(data);
        auto* list = WiredAs<QX::KGL::ListControl>(kColours);
        // mSelectedRow receives the row data, that is the colour row, not the position in the
        // list. The colour dialog and cell edits use it later.
        if (code == QX::KGL::kNotifyRowSelected) {
            if (event.row >= 0 && event.row < list->getRowCount())
                mSelectedRow = static_cast<int32_t>(list->getRowData(event.row));
            return true;
        }
        if (code == QX::KGL::kNotifyCellEditEnded) {
            CellEdited(event.row, event.column);
            return true;
        }
        return false;
    }
    if (controlId == kStructureIcon || controlId == kPanelPicture)
        return PictureMenuEvent(*this,
                                controlId == kStructureIcon ? mStructureIconChoice : mPanelPictureChoice,
                                code, data, false, controlId == kStructureIcon);
    if (code != QX::KGL::kNotifyValueChanged) return false;
    int32_t value = 0;
    switch (controlId) {
    case kStructureIndex:
    case kPanelIndex:
        PictureIndexEvent(*this, controlId, data, false, controlId == kStructureIndex);
        return true;
    case kChooseColour:
        ChooseRowColour();
        return true;
    case kScheme: {
        TInstr* instrument = Instrument();
        if (!MenuItemOf(code, data, value) || instrument == nullptr) return true;
        // Entry 0 saves the present colours as the custom scheme and leaves the instrument alone,
        // entry 1 applies the custom scheme and entry 2 the defaults.
        if (value == 0) {
            for (int32_t row = 0; row < kInstrColourRows; ++row)
                SaveCustomColour(row, instrument->GetColours().Get(InstrColourCellOfRow(row)));
        } else if (value == 1 || value == 2) {
            ApplyScheme(value == 1);
        }
        RefreshAll();
        return true;
    }
    case kVisibleInMain:
        if (SwitchState(controlId, code, data, value))
            Execute(std::make_unique<CtrlViewDataBoolCmd>(
                target, kMainPanel, value != 0, "Set Instrument Visibility", ShownOnMain, SetShownOnMain));
        return true;
    case kAllVisible:
    case kAllInvisible: {
        // Both buttons share one path and differ only in the flag and the group's name. The group
        // makes the change of all controls one undo step, and the refresh then shows the result on
        // this page.
        const bool visible = controlId == kAllVisible;
        const int32_t selector = GetViewSelector();
        ExecuteGroup(
            std::string(visible ? "Set All Controls Visible of " : "Set All Controls InVisible of ") +
                ModuleName(*target),
            [target, visible, selector] { target->SetAllControlsVisible(visible, selector, true); });
        RefreshAll();
        return true;
    }
    default:
        return false;
    }
}

// --- Ensemble ------------------------------------------------------------------------------------

PrpAppearEnsForm::PrpAppearEnsForm()
    : PrpHandWiredForm({kRed, kGreen, kBlue, kScheme, kVisibleInMain, kAutomaticLayout, kChooseColour}) {}

TInstr* PrpAppearEnsForm::Instrument() const {
    return GetTarget() != nullptr ? OwningInstrument(*GetTarget()) : nullptr;
}

// Parts whose source is not available, such as the colour fields without an instrument, keep what
// they showed before.
void PrpAppearEnsForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    TSModul* target = GetTarget();
    if (target == nullptr) return;
    if (const ICtrlData* data = ControlDataOf(*target))
        if (const CtrlViewData* main = data->GetData(kMainPanel))
            ShowState(kVisibleInMain, main->IsVisible() ? 1 : 0);
    if (TInstr* instrument = Instrument()) {
        const uint32_t colour = instrument->GetColours().Get(PCC_Back);
        ShowNumber(kRed, static_cast<float>((colour >> 16) & 0xFFu));
        ShowNumber(kGreen, static_cast<float>((colour >> 8) & 0xFFu));
        ShowNumber(kBlue, static_cast<float>(colour & 0xFFu));
    }
    if (const TEnsemble* ensemble = EnsembleOf(*target))
        ShowState(kAutomaticLayout, ensemble->GetAutomaticLayout());
}

// The ensemble has a single colour to set here, the background cell. As on the instrument page an
// equal colour runs no command, and both flags are true because the command stands alone.
void PrpAppearEnsForm::SetPanelColour(uint32_t colour) {
    TInstr* instrument = Instrument();
    if (instrument == nullptr) return;
    const uint32_t old = instrument->GetColours().Get(PCC_Back);
    if (old != colour) Execute(std::make_unique<SetEnsBackColor>(instrument, old, colour, true, true));
}

bool PrpAppearEnsForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* target = GetTarget();
    TInstr* instrument = Instrument();
    if (target == nullptr || instrument == nullptr || Wired(controlId) == nullptr ||
        code != QX::KGL::kNotifyValueChanged)
        return false;
    // Read once before the switch: it is the dialog's starting colour, the base for a change of
    // one component and the colour that the scheme menu saves.
    const uint32_t colour = instrument->GetColours().Get(PCC_Back);
    int32_t value = 0;
    switch (controlId) {
    case kChooseColour: {
        TTessorn* controller = ControllerOfModule(*target);
        // Same protection as on the instrument page: the mark is cleared first, and if it is set
        // after the dialog the chosen colour is thrown away.
        if (controller != nullptr) controller->ResetPropertiesCleared();
        uint32_t chosen = colour;
        if (!appearance::ChooseColour(*this, chosen)) return true;
        if (controller != nullptr && controller->PropertiesWereCleared()) {
            controller->ResetPropertiesCleared();
            return true;
        }
        SetPanelColour(chosen);
        return true;
    }
    case kRed:
    case kGreen:
    case kBlue: {
        float typed = 0.0f;
        auto* field = WiredAs<QX::KGL::ValueEditControl>(controlId);
        if (field == nullptr || data == nullptr) return true;
        const auto& event = *static_cast<const QX::KGL::ValueEditEvent*>(data);
        // Only the final value counts. Intermediate events while the field is being changed would
        // otherwise each run a command.
        if (!event.final ||
            !properties::FloatFromField(event.value, field->getMinimum(), field->getMaximum(), typed))
            return true;
        // Cut toward zero, within a byte.
        const int32_t component = typed <= 0.0f ? 0 : typed >= 255.0f ? 255 : static_cast<int32_t>(typed);
        // Typing 200.7 for green gives 200, or 0xC8, so a colour of 0x00102030 becomes 0x0010C830.
        SetPanelColour(ColourWithByte(colour,
                                      controlId == kRed     ? 16
                                      : controlId == kGreen ? 8
                                                            : 0,
                                      component));
        return true;
    }
    case kScheme:
        if (!MenuItemOf(code, data, value)) return true;
        // Row 0 is the same setting as the background row of the instrument page, so a custom
        // background saved on one page is applied by the other.
        if (value == 0) SaveCustomColour(0, colour);
        if (value == 1) SetPanelColour(CustomColour(0, colour));
        if (value == 2) SetPanelColour(appearance::DefaultColourOfRow(0));
        RefreshAll();
        return true;
    case kVisibleInMain:
        if (SwitchState(controlId, code, data, value))
            Execute(std::make_unique<CtrlViewDataBoolCmd>(
                target, kMainPanel, value != 0, "Set Ensemble Visibility", ShownOnMain, SetShownOnMain));
        return true;
    case kAutomaticLayout:
        if (SwitchState(controlId, code, data, value)) {
            // Not an undo step: the command runs once and goes.
            if (TEnsemble* ensemble = EnsembleOf(*target)) AutomaticLayoutCommand(ensemble, value != 0).Do();
        }
        return true;
    default:
        return false;
    }
}

// --- Macro ---------------------------------------------------------------------------------------

PrpAppearMacroForm::PrpAppearMacroForm(PropertiesAppearanceForm* owner)
    : PrpAppearBaseForm(owner, 3,
                        {k3DFrame, kNoFrame, kLineFrame, kVisible, kFrameLabel, kIncludesFrame,
                         kStructureIcon, kStructureIndex, kPanelPicture, kPanelIndex}) {}

void PrpAppearMacroForm::OnLoad() {
    // As on the instrument page, the state is taken before the base class loads, and the selectors
    // are wired only the first time.
    const bool first = !isAppearanceReady();
    PrpAppearBaseForm::OnLoad();
    if (!first) return;
    WireChoice(*this, mStructureIconChoice, kStructureIcon, kStructureIndex);
    WireChoice(*this, mPanelPictureChoice, kPanelPicture, kPanelIndex);
}

// Shows the macro's pictures and switches. The label switch is the reverse of the stored value: it
// is on when the label is not hidden.
void PrpAppearMacroForm::RefreshAll() {
    PrpAppearBaseForm::RefreshAll();
    TSModul* target = GetTarget();
    if (target == nullptr) return;
    ShowPictures(*target, mStructureIconChoice, mPanelPictureChoice);
    if (const auto* macro = dynamic_cast<const MacroData*>(ControlDataOf(*target)))
        ShowState(kIncludesFrame, macro->IncludesFrame() ? 1 : 0);
    ShowChosenSwitch(kFrameLabel, [](const CtrlViewData& d) { return d.IsLabelHidden() != 0 ? 0 : 1; });
    ShowChosenSwitch(kVisible, [](const CtrlViewData& d) { return d.IsVisible() ? 1 : 0; });
    // Ties each frame switch to its stored style number. onControlEvent uses the same three pairs
    // when it writes, so the two places must change together.
    const struct {
        int32_t id;
        int32_t style;
    } kFrames[] = {{k3DFrame, 131072}, {kLineFrame, 0}, {kNoFrame, 65536}};
    const int32_t selector = GetViewSelector();
    for (const auto& frame : kFrames) {
        // Selector 1 or 2 means a single view, whose style decides between on and off. Any other
        // selector covers both views, and these are compared below.
        if (selector == 1 || selector == 2) {
            if (const CtrlViewData* d = PanelData(selector))
                ShowState(frame.id, d->GetStyle() == frame.style ? 1 : 0);
            continue;
        }
        const CtrlViewData* a = PanelData(1);
        const CtrlViewData* b = PanelData(2);
        if (a == nullptr || b == nullptr) continue;
        // Equal styles light one switch. If view 1 has 131072 and view 2 has 0, the 3D and line
        // switches both get state 2 and the no-frame switch gets 0.
        if (a->GetStyle() == b->GetStyle())
            ShowState(frame.id, a->GetStyle() == frame.style ? 1 : 0);
        else
            ShowState(frame.id, a->GetStyle() == frame.style || b->GetStyle() == frame.style ? 2 : 0);
    }
}

bool PrpAppearMacroForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (PrpAppearBaseForm::onControlEvent(controlId, code, data)) return true;
    TSModul* target = GetTarget();
    if (target == nullptr || Wired(controlId) == nullptr) return false;
    if (controlId == kStructureIcon || controlId == kPanelPicture)
        return PictureMenuEvent(*this,
                                controlId == kStructureIcon ? mStructureIconChoice : mPanelPictureChoice,
                                code, data, true, controlId == kStructureIcon);
    if (controlId == kStructureIndex || controlId == kPanelIndex) {
        if (code != QX::KGL::kNotifyValueChanged) return false;
        PictureIndexEvent(*this, controlId, data, true, controlId == kStructureIndex);
        return true;
    }
    int32_t state = 0;
    if (!SwitchState(controlId, code, data, state)) return false;
    const int32_t selector = GetViewSelector();
    switch (controlId) {
    case kVisible:
        Execute(
            std::make_unique<CtrlViewDataVisibleCmd>(target, selector, state != 0, "Set Macro Visibility"));
        return true;
    case kIncludesFrame:
        // Set directly: no undo step.
        if (auto* macro = dynamic_cast<MacroData*>(ControlDataOf(*target)))
            macro->SetIncludesFrame(state != 0);
        return true;
    case kFrameLabel:
        // The command stores whether the label is hidden, so the switch state is inverted:
        // switching on, state 1, writes false.
        Execute(std::make_unique<CtrlViewDataBoolCmd>(target, selector, state == 0,
                                                      "Set Macro Frame Label Visibility", MacroLabelHidden,
                                                      SetMacroLabelHidden));
        return true;
    case k3DFrame:
    case kLineFrame:
    case kNoFrame: {
        // The switch's own state is not used. Clicking the frame that is already lit sets the same
        // style again instead of leaving the macro without one.
        const int32_t style = controlId == k3DFrame ? 131072 : controlId == kLineFrame ? 0 : 65536;
        const char* name = controlId == k3DFrame     ? "Set Macro 3D Frame Style"
                           : controlId == kLineFrame ? "Set Macro Line Frame Style"
                                                     : "Set Macro no Frame Style";
        Execute(std::make_unique<CtrlViewDataCmd>(target, selector, style, name, MacroStyle, SetMacroStyle));
        // The three switches behave as one choice, so the refresh turns the other two off and
        // lights the chosen one again if the click had switched it off.
        RefreshAll();
        return true;
    }
    default:
        return false;
    }
}
