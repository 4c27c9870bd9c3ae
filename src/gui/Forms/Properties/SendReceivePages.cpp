/*
 * Runs three property pages that show and edit how an instrument, an ensemble or an XY module is
 * linked to other modules, MIDI ports and OSC. RefreshAll copies the model into the controls and
 * rebuilds the link list; a control event goes the other way, turning into a command or group and,
 * in many cases, another RefreshAll. The instrument and ensemble pages share a base that handles
 * the common controls and calls RefreshOwn and OnOwnControl for the rest. List rows carry
 * one-based positions in mRecords, so rows and records must be rebuilt together and in the same
 * order.
 */
#include "SendReceivePages.h"

#include "AudioProcessingLink.h"
#include "AutomationCommands.h"
#include "DocumentAccess.h"
#include "DocumentObserver.h"
#include "FloatToInt.h"
#include "InstrMidiCommands.h"
#include "InstrSettingCommands.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "ModuleSettingCommands.h"
#include "ModuleTypeId.h"
#include "OscCommands.h"
#include "PopupMenu_KGL.h"
#include "PrpSubReceiveIntForm.h"
#include "SwitchControl_KGL.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TTessorn.h"
#include "UndoManager.h"
#include "ValueEditControl_KGL.h"

#include <functional>

namespace {

// Null passes through: no module, or a module without an ensemble, gives no observer, so callers
// test the result alone.
DocumentObserver* Observer(const TSModul* module) {
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    return ensemble != nullptr ? ObserverOf(*ensemble) : nullptr;
}

// The entry's value of a button menu's chosen item; false without such an item.
bool ChosenEntry(const PrpHandWiredForm& form, int32_t id, int32_t index, intptr_t& value) {
    // The index is the item's position in the menu, while the value handed back is the id stored
    // when the item was added. The two need not agree: a device menu's first item may carry port
    // index 5. A separator counts as no choice, and value is then left untouched.
    auto* menu = form.WiredAs<QX::KGL::ButtonMenuControl>(id);
    const QX::KGL::PopupMenuItem* item = menu != nullptr ? menu->getMenu().getItem(index) : nullptr;
    if (item == nullptr || item->separator) return false;
    value = item->id;
    return true;
}

// Gives the menu a fixed text. The selected-item caption has to be off, since these menus show a
// state such as "inactive" or the current assignment and not the entry last picked.
void SetCaption(const PrpHandWiredForm& form, int32_t id, const char* caption, bool enabled) {
    auto* menu = form.WiredAs<QX::KGL::ButtonMenuControl>(id);
    if (menu == nullptr) return;
    menu->setShowSelectedCaption(false);
    menu->setText(caption);
    menu->setEnabled(enabled);
}

// An id that is not wired as a label is skipped silently.
void SetLabel(const PrpHandWiredForm& form, int32_t id, const std::string& text) {
    if (auto* label = form.WiredAs<QX::KGL::LabelControl>(id)) label->setTextString(text);
}

// Resets the widths and titles of all columns before giving the first two their widths, so nothing
// set earlier remains. The link text goes into column 0 and the partner's name into column 1.
void SetUpList(QX::KGL::ListControl* list, int32_t secondWidth) {
    if (list == nullptr) return;
    list->widths.fill(-1);
    list->titles.fill(std::string());
    list->widths[0] = 45;
    list->widths[1] = secondWidth;
    list->setHeaderHidden(true);
    list->setSelectionMode(2);
    list->setEnabled(true);
}

// The data value is how later events recognise the row: a one-based index for a link held in the
// records, or one of the OSC row constants. DeleteRows also reads the text of column 1 back for
// OSC rows, so that column must hold the exact OSC name.
void AddRow(QX::KGL::ListControl* list, intptr_t data, const std::string& first, const std::string& second) {
    if (list == nullptr) return;
    const int32_t row = list->addRow();
    list->setRowData(row, data);
    list->setCellText(row, 0, first.c_str(), nullptr);
    list->setCellText(row, 1, second.c_str(), nullptr);
}

// The links of a value source: its followers (outgoing) or its leaders (incoming).
void AppendRecords(std::vector<ConnectionRecord>& records, TSrcVar* source, bool outgoing) {
    // A missing source adds nothing, which lets the XY page pass its second source without a test.
    if (source == nullptr) return;
    std::vector<TSrcVar::LinkLabel> lines;
    source->SetXYLabels(lines, outgoing);
    // Source and other swap places for incoming links, so a record runs from leader to follower
    // whichever end it was listed from. DisconnectSrcVarsPair and the comparisons with record.from
    // rely on that direction.
    for (const TSrcVar::LinkLabel& line : lines)
        records.push_back(outgoing ? ConnectionRecord{line.source, line.other, line.label}
                                   : ConnectionRecord{line.other, line.source, line.label});
}

// Deletes the rows' links and OSC entries of the module in one undo group.
void DeleteRows(PrpHandWiredForm& form, TSModul& module, const std::vector<ConnectionRecord>& records,
                QX::KGL::ListControl* list, TOSCPortManager* ports,
                const std::function<void(const std::string&, const std::function<void()>&)>& group) {
    (void)form;
    // Works in two passes: it first collects what the selected rows stand for, then deletes inside
    // the group. With no list or no selection it returns before the group is opened, so no empty
    // step is requested.
    if (list == nullptr) return;
    std::vector<QX::KGL::ListControl::Row*> selected;
    list->getSelectedRows(selected);
    if (selected.empty()) return;
    struct Victim {
        intptr_t data;
        std::string text;
    };
    // Key and text are copied out of the rows, so the deletion loop does not depend on row objects
    // of a list that a refresh clears.
    std::vector<Victim> victims;
    for (const QX::KGL::ListControl::Row* row : selected)
        victims.push_back({row->data, row->texts[1]});
    group("Delete Connection", [&] {
        // Fetched before the loop because the OSC commands are executed on it directly. Without a
        // manager the internal links stay as well.
        UndoManager* manager = properties::UndoManagerOf(module);
        if (manager == nullptr) return;
        for (const Victim& victim : victims) {
            // The range test comes first, so an OSC row constant must lie outside 1 to
            // records.size(). With three records, data 3 means records[2].
            if (victim.data > 0 && static_cast<size_t>(victim.data) <= records.size()) {
                const ConnectionRecord& record = records[static_cast<size_t>(victim.data - 1)];
                TSrcVar::DisconnectSrcVarsPair(record.from, record.to, true);
            } else if (victim.data == PrpSendReceiveMidiForm::kOscTargetRow) {
                // The row holds the port's identifier and no pointer. A port that has left the
                // list since the row was made is not found, and its row is passed over.
                OscPort* target =
                    ports != nullptr ? ports->GetPortList().find(TStr(victim.text.c_str())) : nullptr;
                if (target != nullptr)
                    manager->Execute(std::make_unique<DisconnectOscTargetCommand>(&module, target));
            } else if (victim.data == PrpSendReceiveMidiForm::kOscSourceRow) {
                // A received OSC connection is identified by its name alone, so this branch needs
                // no port manager.
                manager->Execute(
                    std::make_unique<DisconnectOscSourceCommand>(&module, TStr(victim.text.c_str())));
            }
        }
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The instrument and ensemble pages' shared part

PrpSendReceiveMidiForm::PrpSendReceiveMidiForm(int32_t morphSwitch, std::initializer_list<int32_t> wiredIds)
    : PrpHandWiredForm(wiredIds), mMorphSwitch(morphSwitch) {}

// The flag is read ahead of the base call, so the setup below runs on the load that found the
// appearance not ready and is skipped on later loads.
void PrpSendReceiveMidiForm::OnLoad() {
    const bool first = !isAppearanceReady();
    PrpHandWiredForm::OnLoad();
    if (!first) return;
    SetUpList(WiredAs<QX::KGL::ListControl>(kList), 110);
    for (int32_t id : {kSourceMenu, kTargetMenu})
        if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(id)) menu->getMenu().clear();
    SetLabel(*this, kPath, "");
}

// The instrument that owns the target. RefreshAll and onControlEvent test it for null before they
// call the helpers that use it unchecked.
TInstr* PrpSendReceiveMidiForm::Instrument() const {
    return GetTarget() != nullptr ? OwningInstrument(*GetTarget()) : nullptr;
}

// Null without a target or an ensemble; RefreshConnections then treats OSC as disabled.
TEnsCom* PrpSendReceiveMidiForm::Com() const {
    TEnsemble* ensemble = GetTarget() != nullptr ? EnsembleOf(*GetTarget()) : nullptr;
    return ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
}

// Looked up again on each call and not kept, so it follows a change of target.
TOSCPortManager* PrpSendReceiveMidiForm::Ports() const {
    TEnsemble* ensemble = GetTarget() != nullptr ? EnsembleOf(*GetTarget()) : nullptr;
    return ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
}

// A true result also proves that Ports() is not null. RefreshConnections and ChooseTarget use the
// manager without a further test on that ground.
bool PrpSendReceiveMidiForm::OscOpen() const {
    const TOSCPortManager* ports = Ports();
    return ports != nullptr && ports->isOpen();
}

// No observer counts as audio off, which makes RefreshDevices show "Audio Off" in both device
// menus.
bool PrpSendReceiveMidiForm::AudioRuns() const {
    const DocumentObserver* observer = Observer(GetTarget());
    return observer != nullptr && observer->IsAudioRunning();
}

// Only an observer that is a TTessorn can name the ports. With another one the maps stay as they
// came in, so the caller clears them beforehand.
void PrpSendReceiveMidiForm::PortNames(std::map<std::string, int32_t>& inputs,
                                       std::map<std::string, int32_t>& outputs) const {
    if (auto* controller = dynamic_cast<TTessorn*>(Observer(GetTarget())))
        controller->GetInputChannelNames(inputs, outputs);
}

// The early return guards the steps below, which use target and instrument without testing them.
// The order matters too: kMidiIn and kMidiOut must be shown before RefreshDevices, because it
// reads the two switches and not the instrument to decide whether a menu is active.
void PrpSendReceiveMidiForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    TInstr* instrument = Instrument();
    if (GetTarget() == nullptr || !HasValueSource(*GetTarget()) || instrument == nullptr) return;
    RefreshOwn();
    ShowState(mMorphSwitch, instrument->GetMorphController() >= 0 ? 1 : 0);
    ShowState(kMidiIn, instrument->mMidiInActive != 0 ? 1 : 0);
    ShowState(kMidiOut, instrument->mMidiOutActive != 0 ? 1 : 0);
    RefreshDevices();
    RefreshConnections();
}

// Expects a menu that RefreshDevices has just emptied, since it only adds items. An inactive
// direction takes precedence over missing ports: with MIDI switched off and no ports the text is
// "inactive", not "None".
void PrpSendReceiveMidiForm::FillDeviceMenu(int32_t id, bool active,
                                            const std::map<std::string, int32_t>& ports,
                                            const char* caption) {
    if (!active) {
        SetCaption(*this, id, "inactive", false);
        return;
    }
    if (ports.empty()) {
        SetCaption(*this, id, "None", false);
        return;
    }
    if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(id)) {
        // The item id is the port index, which ChooseDevice later stores as the port.
        for (const auto& [name, index] : ports)
            menu->getMenu().addItem(name, nullptr, index);
        // Offered from two ports up: two ports give three items, a single port gives one.
        if (ports.size() > 1) menu->getMenu().addItem("Select All", nullptr, kAllPorts);
    }
    SetCaption(*this, id, caption, true);
}

// Both menus are emptied before the audio test, so no ports from an earlier run can be picked
// while audio is off. RefreshAll has already made sure of the instrument.
void PrpSendReceiveMidiForm::RefreshDevices() {
    TInstr* instrument = Instrument();
    for (int32_t id : {kInputMenu, kOutputMenu})
        if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(id)) menu->getMenu().clear();
    if (!AudioRuns()) {
        SetCaption(*this, kInputMenu, "Audio Off", false);
        SetCaption(*this, kOutputMenu, "Audio Off", false);
        return;
    }
    // PortNames may leave the maps untouched, so names from the previous refresh have to go first.
    mInputPorts.clear();
    mOutputPorts.clear();
    PortNames(mInputPorts, mOutputPorts);
    // These two texts become the captions of active menus, showing the current assignment in place
    // of the item last clicked.
    TStr input, output;
    instrument->GetMidiAssignmentText(input);
    instrument->GetMidiAssignmentText2(output);
    // Reads the switch as shown a moment ago by RefreshAll; a control that is not wired counts as
    // off.
    const auto state = [this](int32_t id) {
        auto* control = WiredAs<QX::KGL::SwitchControl>(id);
        return control != nullptr && control->getValue() != 0;
    };
    FillDeviceMenu(kInputMenu, state(kMidiIn), mInputPorts, input.GetText());
    FillDeviceMenu(kOutputMenu, state(kMidiOut), mOutputPorts, output.GetText());
}

// Sets the "all ports" flag and the port together in one group. Picking port 2 writes flag 0 and
// port 2; "Select All" writes flag 1 and stores kAllPorts as the port. An entry that cannot be
// resolved, or whose id is below kAllPorts, changes nothing, but the page is still refreshed.
void PrpSendReceiveMidiForm::ChooseDevice(bool input, int32_t entry) {
    TInstr* instrument = Instrument();
    intptr_t value = 0;
    if (ChosenEntry(*this, input ? kInputMenu : kOutputMenu, entry, value) && value >= kAllPorts) {
        const int32_t port = static_cast<int32_t>(value);
        const int32_t all = port == kAllPorts ? 1 : 0;
        ExecuteGroup(input ? "MIDI In Device" : "MIDI Out Device", [&] {
            UndoManager* manager = properties::UndoManagerOf(*GetTarget());
            if (manager == nullptr) return;
            // Both commands are built before either runs, so the old values they receive are those
            // from before the whole edit.
            std::unique_ptr<BaseCommand> every, one;
            if (input) {
                every = std::make_unique<SetAllMidiInPortsCmd>(instrument, instrument->mAllMidiInputs, all);
                one = std::make_unique<SetMidiInPortCmd>(instrument, instrument->mMidiInPort, port);
            } else {
                every = std::make_unique<SetAllMidiOutPortsCmd>(instrument, instrument->mAllMidiOutputs, all);
                one = std::make_unique<SetMidiOutPortCmd>(instrument, instrument->mMidiOutPort, port);
            }
            manager->Execute(std::move(every));
            manager->Execute(std::move(one));
        });
    }
    RefreshAll();
}

// Switches a controller on or off without losing its number, by storing the off state as a
// negative value. The mapping -n - 1 is its own inverse: 64 becomes -65 when switched off and 64
// again when switched on, and controller 0 becomes -1, so it stays distinct from off. With both
// flags false the hold controller is meant; isMorph wins if both are set.
void PrpSendReceiveMidiForm::SwitchController(int32_t state, int32_t current, bool isMorph, bool isSustain) {
    TInstr* instrument = Instrument();
    // Acts only where the switch and the sign disagree. Without this test a repeated "on" would
    // flip a running controller to off.
    if ((state == 0 && current >= 0) || (state != 0 && current < 0)) {
        const int32_t next = -current - 1;
        if (isMorph)
            Execute(std::make_unique<SetMorphCtrlCmd>(instrument, current, next));
        else if (isSustain)
            Execute(std::make_unique<SetSustainCtrlCmd>(instrument, current, next));
        else
            Execute(std::make_unique<SetHoldCtrlCmd>(instrument, current, next));
    }
    RefreshAll();
}

// Rebuilds the source menu, the link list and the target menu in one pass. Internal links come
// first and work without OSC; the OSC part follows and is left out when OSC is closed. It needs a
// target with a value source, which RefreshAll has checked.
void PrpSendReceiveMidiForm::RefreshConnections() {
    TSModul* module = GetTarget();
    TSrcVar* source = ValueSourceOf(*module);
    TEnsemble* ensemble = EnsembleOf(*module);
    TEnsCom* com = Com();

    auto* sources = WiredAs<QX::KGL::ButtonMenuControl>(kSourceMenu);
    if (sources != nullptr) sources->getMenu().clear();
    SetCaption(*this, kSourceMenu, "select", true);
    std::vector<TSModul*> instruments;
    // The top structure is added here by hand if it is an instrument itself, ahead of those
    // CollectInstruments finds from it.
    if (TSModul* top = ensemble != nullptr ? TopStructure(*ensemble) : nullptr) {
        if (ModuleTypeOf(*top) == MT_Instrument) instruments.push_back(top);
        CollectInstruments(*top, instruments);
    }
    // The instrument's address serves as the item id. ChooseSource compares it with the
    // instruments of the current tree and does not dereference it, so an entry that has gone stale
    // simply matches nothing.
    if (sources != nullptr)
        for (TSModul* instrument : instruments)
            sources->getMenu().addItem(instrument == module ? "Self" : ModuleName(*instrument), nullptr,
                                       reinterpret_cast<intptr_t>(instrument));

    auto* list = WiredAs<QX::KGL::ListControl>(kList);
    if (list != nullptr) list->clear();
    // Cleared together with the list, because row data are positions in this vector. Outgoing
    // links are appended first, then incoming ones.
    mRecords.clear();
    AppendRecords(mRecords, source, true);
    AppendRecords(mRecords, source, false);
    mSelfRow = false;
    for (size_t i = 0; i < mRecords.size(); ++i) {
        const ConnectionRecord& record = mRecords[i];
        const intptr_t data = static_cast<intptr_t>(i + 1);
        // The second copy of a self link gets no row but keeps its place in mRecords, so the
        // numbering stays in step: if records 2 and 4 are the self link, the rows carry 1, 2 and
        // 3, and a fifth record still gets 5.
        if (record.from == record.to) {
            // Listed once as outgoing and once as incoming: one row.
            if (!mSelfRow) AddRow(list, data, "self", ModuleName(*module));
            mSelfRow = true;
            continue;
        }
        // Shows the far end of the link. A far end without a module still gets a row, with an
        // empty name, so that it can be selected and deleted.
        const TSrcVar* other = record.from == source ? record.to : record.from;
        AddRow(list, data, record.label,
               other != nullptr && other->mpModule != nullptr ? ModuleName(*other->mpModule) : "");
    }

    TOSCPortManager* ports = Ports();
    auto* targets = WiredAs<QX::KGL::ButtonMenuControl>(kTargetMenu);
    if (targets != nullptr) targets->getMenu().clear();
    // Internal connections do not need OSC, so the source menu stays enabled here as long as there
    // is an instrument to offer.
    if (!OscOpen() || com == nullptr) {
        SetCaption(*this, kTargetMenu, "disabled", false);
        if (instruments.empty()) SetCaption(*this, kSourceMenu, "disabled", false);
        return;
    }
    OscPortList& portList = ports->GetPortList();
    // A target whose port is no longer in the list gets no row. DeleteRows finds a port by the
    // same identifier, so the rows shown here are ones it can resolve.
    for (OscPort* target : OscTargetsOf(*module))
        if (portList.find(target->identifier) != nullptr)
            AddRow(list, kOscTargetRow, "To OSC", target->identifier.GetText());
    for (const OscConnection* connection : com->FindConnectionsOf(module))
        AddRow(list, kOscSourceRow, "From OSC", connection->GetName().GetText());

    // Provisional: the count at the end replaces this caption if no target was added.
    SetCaption(*this, kTargetMenu, "select", true);
    std::vector<OscPort*> entries;
    portList.collectValid(entries);
    // The id is the port's address, but ChooseTarget looks the port up by its text, so the pointer
    // is not followed after the menu was built.
    if (targets != nullptr)
        for (OscPort* entry : entries)
            targets->getMenu().addItem(entry->identifier.GetText(), nullptr,
                                       reinterpret_cast<intptr_t>(entry));
    // The received addresses whose messages carry three values.
    for (const TStr& name : com->GetConnectionNames()) {
        // All these entries share the id kOscSourceEntry; ChooseSource tells them apart by their
        // text, which must therefore be the plain connection name.
        const OscConnection* connection = com->FindConnection(name);
        if (connection != nullptr && connection->GetWord() == 3 && sources != nullptr)
            sources->getMenu().addItem(name.GetText(), nullptr, kOscSourceEntry);
    }
    // Counted after both instruments and OSC names were added, so "no Source" means that neither
    // kind exists.
    if (sources != nullptr && sources->getMenu().getItemCount() == 0)
        SetCaption(*this, kSourceMenu, "no Source", false);
    if (targets != nullptr && targets->getMenu().getItemCount() == 0)
        SetCaption(*this, kTargetMenu, "no Osc Target", false);
}

// Tells the two kinds of entry apart by id: a positive id is an instrument's address,
// kOscSourceEntry an OSC name. Whatever the outcome, RefreshAll rebuilds the menu and list from
// the current state.
void PrpSendReceiveMidiForm::ChooseSource(int32_t entry) {
    TSModul* module = GetTarget();
    auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(kSourceMenu);
    const QX::KGL::PopupMenuItem* item = menu != nullptr ? menu->getMenu().getItem(entry) : nullptr;
    if (item != nullptr && item->id > 0) {
        // Only an instrument of the tree as the menu was filled: look it up again.
        std::vector<TSModul*> instruments;
        TEnsemble* ensemble = EnsembleOf(*module);
        if (TSModul* top = ensemble != nullptr ? TopStructure(*ensemble) : nullptr) {
            // The top goes in whatever its type, unlike when the menu is filled; the MT_Instrument
            // test in the loop drops it if it is something else.
            instruments.push_back(top);
            CollectInstruments(*top, instruments);
        }
        for (TSModul* instrument : instruments)
            if (reinterpret_cast<intptr_t>(instrument) == item->id &&
                ModuleTypeOf(*instrument) == MT_Instrument && HasValueSource(*instrument)) {
                // The chosen instrument leads and this page's module follows. Choosing "Self"
                // makes both the same source, which RefreshConnections then lists as the "self"
                // row.
                TSrcVar* leader = ValueSourceOf(*instrument);
                TSrcVar* follower = ValueSourceOf(*module);
                ExecuteGroup("Add Internal Instrument Connection",
                             [&] { TSrcVar::AddConnection(leader, follower, true); });
                break;
            }
    } else if (item != nullptr && item->id == kOscSourceEntry && OscOpen()) {
        // OscOpen is asked again because the port may have closed after the menu was filled.
        Execute(std::make_unique<ConnectOscSourceCommand>(module, TStr(item->text.c_str())));
    }
    RefreshAll();
}

// Connects the module to the chosen OSC port, provided OSC is still open and the port still
// listed; otherwise it just refreshes.
void PrpSendReceiveMidiForm::ChooseTarget(int32_t entry) {
    TSModul* module = GetTarget();
    auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(kTargetMenu);
    const QX::KGL::PopupMenuItem* item = menu != nullptr ? menu->getMenu().getItem(entry) : nullptr;
    if (item != nullptr && OscOpen()) {
        // The menu was filled from the port list; the entry may have gone since.
        OscPort* target = Ports()->GetPortList().find(TStr(item->text.c_str()));
        if (target != nullptr) {
            // The address is the module's name behind a slash, so a module called Lead sends to
            // "/Lead". Three zeros go out ahead of the command; the message is not part of the
            // undo step.
            const std::string address = "/" + ModuleName(*module);
            Ports()->send3Floats(1, target, address.c_str(), 0.0f, 0.0f, 0.0f);
            Execute(std::make_unique<ConnectOscTargetCommand>(module, target));
        }
    }
    RefreshAll();
}

// DeleteRows is a free function, so it receives the undo group as a callback. The target must not
// be null, which onControlEvent has checked.
void PrpSendReceiveMidiForm::DeleteSelected() {
    DeleteRows(
        *this, *GetTarget(), mRecords, WiredAs<QX::KGL::ListControl>(kList), Ports(),
        [this](const std::string& name, const std::function<void()>& edit) { ExecuteGroup(name, edit); });
}

// Shows where the partners of the selected links are. Several selected rows give their paths one
// after the other in one text, and an empty selection clears the label.
bool PrpSendReceiveMidiForm::OnConnectionSelected(int32_t code, const void* data) {
    (void)data;
    if (code != QX::KGL::kNotifyRowSelected) return false;
    auto* list = WiredAs<QX::KGL::ListControl>(kList);
    std::string text;
    if (list != nullptr) {
        std::vector<QX::KGL::ListControl::Row*> rows;
        list->getSelectedRows(rows);
        for (const QX::KGL::ListControl::Row* row : rows) {
            // OSC rows have no record and therefore no module path, so they are passed over.
            if (row->data <= 0 || static_cast<size_t>(row->data) > mRecords.size()) continue;
            const ConnectionRecord& record = mRecords[static_cast<size_t>(row->data - 1)];
            // Takes the receiving end first and turns to the sending end if the receiver is this
            // module. On a self link both ends are this module, and its own path is shown.
            const TSModul* other = record.to != nullptr ? record.to->mpModule : nullptr;
            if (other == GetTarget() && record.from != nullptr) other = record.from->mpModule;
            if (other != nullptr) text += PrpSubReceiveIntForm::PathOf(*other);
        }
    }
    SetLabel(*this, kPath, text);
    return true;
}

// Filters the event, then hands it to the matching handler. The handlers use module and instrument
// without testing them, so the null checks here are their precondition. For switches, state is the
// new on or off value; for menus it is the position of the chosen item.
bool PrpSendReceiveMidiForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    if (Wired(controlId) == nullptr) return false;
    // Comes before the test for a value change, since a row selection arrives with a different
    // code and would be refused there.
    if (controlId == kList) return OnConnectionSelected(code, data);
    TSModul* module = GetTarget();
    TInstr* instrument = Instrument();
    if (code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    if (module == nullptr || !HasValueSource(*module) || instrument == nullptr) return false;
    int32_t state = 0;
    if (!SwitchState(controlId, code, data, state)) return false;
    switch (controlId) {
    case kMidiIn:
        Execute(
            std::make_unique<SetMidiInActiveCmd>(instrument, instrument->mMidiInActive, state != 0 ? 1 : 0));
        RefreshAll();
        return true;
    case kMidiOut:
        Execute(std::make_unique<SetMidiOutActiveCmd>(instrument, instrument->mMidiOutActive,
                                                      state != 0 ? 1 : 0));
        RefreshAll();
        return true;
    case kInputMenu:
    case kOutputMenu:
        ChooseDevice(controlId == kInputMenu, state);
        return true;
    case kSourceMenu:
        ChooseSource(state);
        return true;
    case kTargetMenu:
        ChooseTarget(state);
        return true;
    case kDelete:
        DeleteSelected();
        return true;
    default:
        break;
    }
    // The morph switch is given to the constructor by the derived page, so it cannot be a case
    // label above.
    if (controlId == mMorphSwitch) {
        SwitchController(state, instrument->GetMorphController(), true, false);
        return true;
    }
    // The result is not used: a wired control's value change counts as handled even if the page
    // has no action for it.
    OnOwnControl(controlId, state, data);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Instrument page

namespace {

// Shared by both pages, whose control ids are swapped: the receive channel is control 42 on the
// instrument page and 43 on the ensemble page, the send channel the reverse.
long ReceiveChannel(TInstr& i) {
    return i.GetReceiveChannel() + 1;
}
void SetReceiveChannel(TInstr& i, long v) {
    i.SetReceiveChannel(static_cast<int32_t>(v));
}
long SendChannel(TInstr& i) {
    return i.GetSendChannel() + 1;
}
void SetSendChannel(TInstr& i, long v) {
    i.SetSendChannel(static_cast<int32_t>(v));
}
// Returns the stored value with its sign, so a controller switched off reads negative: 1 becomes
// -2.
long MorphControl(TInstr& i) {
    return i.GetMorphController();
}
void SetMorphControl(TInstr& i, long v) {
    i.SetMorphController(static_cast<int32_t>(v));
}

} // namespace

// The base receives kMorph so that it can serve that switch itself. The note fields read and write
// through differently named members: SetInfoValue1 belongs to the lower limit, SetInfoValue2 to
// the upper one and SetInfoValue3 to the shift.
PrpSendReceiveInstForm::PrpSendReceiveInstForm()
    : PrpSendReceiveMidiForm(kMorph, {kList, kInputMenu, kOutputMenu, kAllMenu, kNoneMenu, kMidiIn, kDelete,
                                      kMidiOut, kHold, kSustain, kMorph, kHideName, kIdsMenu, kBaseId, kMaxId,
                                      kIdInUse, kPath, kSourceMenu, kTargetMenu}),
      mReceiveChannel(this, 42, "Receive Channel", ReceiveChannel, SetReceiveChannel),
      mSendChannel(this, 43, "Send Channel", SendChannel, SetSendChannel),
      mNoteShift(
          this, 11, "Note Shift", [](TInstr& i) -> long { return i.GetNoteShift(); },
          [](TInstr& i, long v) { i.SetInfoValue3(static_cast<int32_t>(v)); }),
      mLowerNote(
          this, 15, "Lower Note Limit", [](TInstr& i) -> long { return i.mNoteRangeLow; },
          [](TInstr& i, long v) { i.SetInfoValue1(static_cast<int32_t>(v)); }),
      mUpperNote(
          this, 36, "Upper Note Limit", [](TInstr& i) -> long { return i.mNoteRangeHigh; },
          [](TInstr& i, long v) { i.SetInfoValue2(static_cast<int32_t>(v)); }),
      mHoldControl(
          this, 19, "Hold Control", [](TInstr& i) -> long { return i.GetHoldController(); },
          [](TInstr& i, long v) { i.SetHoldController(static_cast<int32_t>(v)); }),
      mSustainControl(
          this, 17, "Sustain Control", [](TInstr& i) -> long { return i.GetSustainController(); },
          [](TInstr& i, long v) { i.SetSustainController(static_cast<int32_t>(v)); }),
      mMorphControl(this, 21, "Morph Control", MorphControl, SetMorphControl) {}

// Fills the ALL and NONE menus once with the same five options. The item ids 0 to 4 index kSubmits
// in OnOwnControl, so both tables must keep the same order and length.
void PrpSendReceiveInstForm::OnLoad() {
    const bool first = !isAppearanceReady();
    PrpSendReceiveMidiForm::OnLoad();
    if (!first) return;
    static const char* const kOptions[] = {"Incremental", "Softtakeover", "Midi In Active",
                                           "Panel To Midi Out", "Remote To Midi Out"};
    for (int32_t id : {kAllMenu, kNoneMenu})
        if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(id)) {
            menu->getMenu().clear();
            for (intptr_t i = 0; i < 5; ++i)
                menu->getMenu().addItem(kOptions[i], nullptr, i);
        }
}

// Called from the base's RefreshAll after its checks, which is why the instrument is used
// untested. Hold and sustain follow the sign rule of SwitchController: zero and above is on.
void PrpSendReceiveInstForm::RefreshOwn() {
    TInstr* instrument = Instrument();
    ShowState(kHideName, instrument->mHideNameInAutomation != 0 ? 1 : 0);
    ShowNumber(kMaxId, static_cast<float>(instrument->GetMaxAutomationParameters()));
    SetLabel(*this, kIdInUse, std::to_string(instrument->GetHighestAutomationId()));
    SetLabel(*this, kBaseId, std::to_string(instrument->GetBaseAutomationId()));
    ShowState(kHold, instrument->GetHoldController() >= 0 ? 1 : 0);
    ShowState(kSustain, instrument->GetSustainController() >= 0 ? 1 : 0);
    SetCaption(*this, kAllMenu, "ALL", true);
    SetCaption(*this, kNoneMenu, "NONE", true);
}

// Reached from the base's onControlEvent for ids it does not handle itself, with target and
// instrument already checked.
bool PrpSendReceiveInstForm::OnOwnControl(int32_t controlId, int32_t state, const void*) {
    TInstr* instrument = Instrument();
    switch (controlId) {
    case kSustain:
        SwitchController(state, instrument->GetSustainController(), false, true);
        return true;
    case kHold:
        SwitchController(state, instrument->GetHoldController(), false, false);
        return true;
    case kAllMenu:
    case kNoneMenu: {
        // Both menus run the same five setters; the menu that was used decides between 1 and 0.
        // ALL with "Softtakeover" calls SubmitSetSoftTakeover with 1.
        const int32_t on = controlId == kAllMenu ? 1 : 0;
        intptr_t entry = -1;
        if (!ChosenEntry(*this, controlId, state, entry)) return true;
        using Submit = void (*)(TInstr*, int32_t);
        static const Submit kSubmits[] = {SubmitSetIncremental, SubmitSetSoftTakeover, SubmitSetMidiInActive,
                                          SubmitSetPanelToMidi, SubmitSetRemoteToMidi};
        // The range test keeps an unexpected item id from indexing past the table.
        if (entry >= 0 && entry < 5) kSubmits[entry](instrument, on);
        RefreshAll();
        return true;
    }
    case kHideName:
        Execute(std::make_unique<HideInstrNameInAutomation>(instrument, state != 0));
        // Sent after the command, so the observer hears of the change once the new setting is in
        // place.
        if (DocumentObserver* observer = Observer(GetTarget())) observer->NotifyHostAutomation(-1, -1, 0);
        return true;
    case kIdsMenu: {
        intptr_t entry = -1;
        if (!ChosenEntry(*this, controlId, state, entry)) return true;
        TEnsemble* ensemble = EnsembleOf(*GetTarget());
        // The entry id picks the operation: 0 moves the instrument up, 1 down, 2 compresses its
        // ids, 3 sorts and compresses them. Moving concerns the order among instruments and so
        // needs the ensemble. Another id changes nothing, yet the notification and refresh still
        // follow.
        if (entry == 0 && ensemble != nullptr) ensemble->MoveAutomationInstrumentUp(instrument, true);
        if (entry == 1 && ensemble != nullptr) ensemble->MoveAutomationInstrumentDown(instrument, true);
        if (entry == 2) instrument->CompressAutomationIds(true);
        if (entry == 3) instrument->SortAndCompressAutomationIds(true);
        if (DocumentObserver* observer = Observer(GetTarget())) observer->NotifyHostAutomation(-1, -1, 0);
        RefreshAll();
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Ensemble page

PrpSendReceiveEnsForm::PrpSendReceiveEnsForm()
    : PrpSendReceiveMidiForm(kMorph, {kList, kInputMenu, kOutputMenu, kMidiIn, kMorph, kDelete, kMidiOut,
                                      kPath, kSourceMenu, kTargetMenu, kExternalSync}),
      mReceiveChannel(this, 43, "Receive Channel", ReceiveChannel, SetReceiveChannel),
      mMorphControl(this, 45, "Morph Control", MorphControl, SetMorphControl),
      mSendChannel(this, 42, "Send Channel", SendChannel, SetSendChannel) {}

// Without audio processing the switch is left as it was.
void PrpSendReceiveEnsForm::RefreshOwn() {
    if (IAudioProcessing* audio = GetAudioProcessing(EnsembleOf(*GetTarget())))
        ShowState(kExternalSync, audio->IsExternalSync() ? 1 : 0);
}

bool PrpSendReceiveEnsForm::OnOwnControl(int32_t controlId, int32_t state, const void*) {
    if (controlId != kExternalSync) return false;
    // Not undoable: the audio controller follows at once.
    if (IAudioProcessing* audio = GetAudioProcessing(EnsembleOf(*GetTarget())))
        audio->SetExternalSync(state != 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// XY page

namespace {

TSrcVar* SecondSourceOf(const TSModul& module) {
    return SecondValueSourceOf(module);
}

} // namespace

// Control 20 edits the first note number and control 32 the second, for X and Y. This page derives
// from PrpHandWiredForm directly and shares only the free helpers with the other two.
PrpSendReceiveXYForm::PrpSendReceiveXYForm()
    : PrpHandWiredForm({kSoftTakeover, kIncremental, kRemoteToMidi, kPanelToMidi, kController,
                        kPolyAftertouch, kList, kLearnXReceiver, kLearnXSender, kLearnYReceiver,
                        kLearnYSender, kDelete, kPath}),
      mReceiveExt(this, 2), mAutomation(this, 23),
      mNoteX(
          this, 20, "Controller Number X", [](TSModul& m) -> long { return m.GetNoteNr(); },
          [](TSModul& m, long v) { m.SetNoteNr(static_cast<int32_t>(v)); }),
      mNoteY(
          this, 32, "Controller Number Y", [](TSModul& m) -> long { return m.GetNoteNr2(); },
          [](TSModul& m, long v) { m.SetNoteNr2(static_cast<int32_t>(v)); }) {}

// Reads the flag before the base call for the same reason as the MIDI pages: the list is set up on
// the first load and left alone afterwards.
void PrpSendReceiveXYForm::OnLoad() {
    const bool first = !isAppearanceReady();
    PrpHandWiredForm::OnLoad();
    if (!first) return;
    SetUpList(WiredAs<QX::KGL::ListControl>(kList), 80);
    SetLabel(*this, kPath, "");
}

void PrpSendReceiveXYForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    TSModul* module = GetTarget();
    if (module == nullptr || !HasValueSource(*module)) return;
    ShowState(kSoftTakeover, module->GetSoftTakeover() ? 1 : 0);
    ShowState(kIncremental, module->IsIncremental() ? 1 : 0);
    ShowState(kRemoteToMidi, module->IsRemoteToMidi() ? 1 : 0);
    ShowState(kPanelToMidi, module->IsPanelToMidi() ? 1 : 0);
    // Type 0 is the controller; any other value shows as poly aftertouch, so exactly one of the
    // two switches is on.
    const bool controller = module->GetRemoteType() == 0;
    ShowState(kController, controller ? 1 : 0);
    ShowState(kPolyAftertouch, controller ? 0 : 1);

    TSrcVar* x = ValueSourceOf(*module);
    TSrcVar* y = SecondSourceOf(*module);
    TEnsemble* ensemble = EnsembleOf(*module);
    TEnsCom* com = ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
    // All four learn switches go off first, because the tests below only ever switch one on.
    for (int32_t id : {kLearnXSender, kLearnXReceiver, kLearnYSender, kLearnYReceiver})
        ShowState(id, 0);
    if (com != nullptr) {
        // Mode 1 belongs to the sender and mode 2 to the receiver. Y is tested for null because a
        // module may have no second source.
        if (com->IsLearningMode1(x))
            ShowState(kLearnXSender, 1);
        else if (com->IsLearningMode2(x))
            ShowState(kLearnXReceiver, 1);
        if (y != nullptr && com->IsLearningMode1(y))
            ShowState(kLearnYSender, 1);
        else if (y != nullptr && com->IsLearningMode2(y))
            ShowState(kLearnYReceiver, 1);
    }

    auto* list = WiredAs<QX::KGL::ListControl>(kList);
    if (list != nullptr) list->clear();
    mRecords.clear();
    // Outgoing links of X and Y come first, then the incoming ones. The rows below take their
    // numbers from this order, and kDelete reads them back through it.
    AppendRecords(mRecords, x, true);
    AppendRecords(mRecords, y, true);
    AppendRecords(mRecords, x, false);
    AppendRecords(mRecords, y, false);
    for (size_t i = 0; i < mRecords.size(); ++i) {
        const ConnectionRecord& record = mRecords[i];
        // A link between this module's own X and Y counts as outgoing, so the far end shown is its
        // receiver.
        const bool fromHere = record.from == x || (y != nullptr && record.from == y);
        const bool toHere = record.to == x || (y != nullptr && record.to == y);
        std::string name;
        if (fromHere || toHere) {
            const TSrcVar* other = fromHere ? record.to : record.from;
            const TSModul* otherModule = other != nullptr ? other->mpModule : nullptr;
            if (otherModule != nullptr) {
                name = ModuleName(*otherModule);
                // An XY module has two sources, so its name alone would be ambiguous: a partner
                // called Pad reads "Pad Y" if the link ends at its second source, else "Pad X".
                if (ModuleTypeOf(*otherModule) == MT_XY)
                    name += SecondValueSourceOf(*otherModule) == other ? " Y" : " X";
            }
        }
        AddRow(list, static_cast<intptr_t>(i + 1), record.label, name);
    }
}

// Starts or stops learning for one source, or completes a connection that the opposite side has
// begun. Nothing happens without the ensemble's TEnsCom or without the chosen source, such as Y on
// a module with one source.
void PrpSendReceiveXYForm::Learn(bool second, bool asSender, bool on) {
    TSModul* module = GetTarget();
    TEnsemble* ensemble = EnsembleOf(*module);
    TEnsCom* com = ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
    TSrcVar* source = second ? SecondSourceOf(*module) : ValueSourceOf(*module);
    if (com == nullptr || source == nullptr) return;
    // The other side learns already: this press completes the connection.
    if (com->GetLearnMode() == (asSender ? 2 : 1)) {
        // Mode 2 means a receiver is waiting, mode 1 a sender. If a receiver waits and a sender
        // switch is pressed, the source is connected at once; the switch state is not consulted,
        // and no learning is started for this side.
        com->Connect(source);
        if (asSender) {
            ShowState(kLearnXSender, 0);
            ShowState(kLearnYSender, 0);
        } else {
            ShowState(kLearnXReceiver, 0);
            ShowState(kLearnYReceiver, 0);
        }
        RefreshAll();
        return;
    }
    ExecuteGroup(second ? "Learn Y" : "Learn X", [&] {
        if (on)
            com->AddLearning(source, asSender, true);
        else
            com->RemoveLearning(source, true);
    });
}

// Unlike the MIDI pages, this form tests just the target here and leaves the rest to SwitchState
// and Learn.
bool PrpSendReceiveXYForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr) return false;
    // Row selection in control 2 is reported as handled without further action; its other
    // notifications are refused.
    if (controlId == 2) return code == QX::KGL::kNotifyRowSelected;
    int32_t state = 0;
    if (!SwitchState(controlId, code, data, state)) return false;
    switch (controlId) {
    case kSoftTakeover:
        Execute(std::make_unique<SetSoftTakeoverCmd>(module, state != 0));
        break;
    case kIncremental:
        Execute(std::make_unique<SetIncrementalCmd>(module, state != 0));
        break;
    case kRemoteToMidi:
        Execute(std::make_unique<SetRemoteToMidiCmd>(module, state != 0));
        break;
    case kPanelToMidi:
        Execute(std::make_unique<SetPanelToMidiCmd>(module, state != 0));
        break;
    case kController:
    case kPolyAftertouch: {
        // Only switching one on chooses its type; switching it off changes nothing.
        if (state == 0) break;
        const int32_t type = controlId == kController ? 0 : 1;
        const int32_t old = module->GetRemoteType();
        // Choosing the type already set records no step.
        if (old != type) {
            auto command = std::make_unique<SetRemoteTypeCmd>(module, old, type);
            command->SetName("Remote Type");
            Execute(std::move(command));
        }
        // The two switches act as a radio pair. The partner goes off even if the type was
        // unchanged, so the display is right in that case too.
        ShowState(controlId == kController ? kPolyAftertouch : kController, 0);
        break;
    }
    case kLearnXSender:
        Learn(false, true, state != 0);
        break;
    case kLearnXReceiver:
        Learn(false, false, state != 0);
        break;
    case kLearnYSender:
        Learn(true, true, state != 0);
        break;
    case kLearnYReceiver:
        Learn(true, false, state != 0);
        break;
    case kDelete: {
        auto* list = WiredAs<QX::KGL::ListControl>(kList);
        if (list == nullptr) break;
        std::vector<QX::KGL::ListControl::Row*> selected;
        list->getSelectedRows(selected);
        // Copies of the records, not references: mRecords may be rebuilt by a refresh, while these
        // pairs must last until the group is done.
        std::vector<ConnectionRecord> pairs;
        for (const QX::KGL::ListControl::Row* row : selected)
            if (row->data > 0 && static_cast<size_t>(row->data) <= mRecords.size())
                pairs.push_back(mRecords[static_cast<size_t>(row->data - 1)]);
        // Avoids an empty "Delete Connection" group if no selected row maps to a record.
        if (pairs.empty()) break;
        ExecuteGroup("Delete Connection", [&] {
            for (const ConnectionRecord& pair : pairs)
                TSrcVar::DisconnectSrcVarsPair(pair.from, pair.to, true);
        });
        break;
    }
    default:
        break;
    }
    return true;
}
