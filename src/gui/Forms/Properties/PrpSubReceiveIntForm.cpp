/*
 * Lists what the selected module's value source is connected to, both other modules and OSC ports,
 * and lets the user add or delete these connections. RefreshAll rebuilds the list, the OSC menus
 * and mLinks together, and stores in each row a number that tells ShowPath and DeleteSelected what
 * the row stands for. onControlEvent passes presses on to DeleteSelected and Learn, or runs the
 * OSC connect commands itself. Edits that change connections end in RefreshAll, so that rows and
 * mLinks keep matching.
 */
#include "PrpSubReceiveIntForm.h"

#include "DocumentAccess.h"
#include "LabelControl_KGL.h"
#include "ListControl_KGL.h"
#include "ModuleTypeId.h"
#include "OscCommands.h"
#include "PopupMenu_KGL.h"
#include "SwitchControl_KGL.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <algorithm>

PrpSubReceiveIntForm::PrpSubReceiveIntForm()
    : PrpHandWiredForm({kList, kDelete, kLearnReceiver, kLearnSender, kSourceMenu, kTargetMenu, kPath}) {}

// Tells which of the two learn buttons and two OSC menus suit a module type; types not listed get
// all four. For a menu this is only a permission, as RefreshAll also wants OSC active and at least
// one entry.
PrpSubReceiveIntForm::Shown PrpSubReceiveIntForm::ShownFor(int32_t type) {
    switch (type) {
    case MT_OscSend:
    case MT_OscReceive:
        return {false, false, true, true};
    case MT_Lamp:
    case MT_Meter:
    case MT_MultiPicture:
    case MT_MultiText:
    case MT_ControllerOut:
        return {true, false, false, true};
    case MT_Controller:
        return {false, true, true, false};
    default:
        return {true, true, true, true};
    }
}

void PrpSubReceiveIntForm::OnLoad() {
    // Taken before the base class loads, so that it tells the state from before this call. The
    // setup below then runs on the first load only.
    const bool first = !isAppearanceReady();
    PrpHandWiredForm::OnLoad();
    if (!first) return;
    if (auto* list = WiredAs<QX::KGL::ListControl>(kList)) {
        // Every column starts with width -1 and no title; only the two that addRow fills, the
        // direction and the name, get a real width.
        list->widths.fill(-1);
        list->titles.fill(std::string());
        list->widths[0] = 45;
        list->widths[1] = 110;
        list->setHeaderHidden(true);
        list->setSelectionMode(2);
    }
    if (auto* path = WiredAs<QX::KGL::LabelControl>(kPath)) path->setTextString("");
    // Both menus stay hidden until RefreshAll finds OSC active and entries to offer.
    for (int32_t id : {kSourceMenu, kTargetMenu}) {
        if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(id)) menu->getMenu().clear();
        ShowMenu(id, false, "disabled");
    }
    for (int32_t id : {kLearnSender, kLearnReceiver})
        if (QX::KGL::Control* button = Wired(id)) button->setVisible(true);
}

// Null without a target, or when the target belongs to no ensemble; callers have to test it.
TEnsCom* PrpSubReceiveIntForm::Com() const {
    TEnsemble* ensemble = GetTarget() != nullptr ? EnsembleOf(*GetTarget()) : nullptr;
    return ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
}

TOSCPortManager* PrpSubReceiveIntForm::Ports() const {
    TEnsemble* ensemble = GetTarget() != nullptr ? EnsembleOf(*GetTarget()) : nullptr;
    return ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
}

// True implies that Ports() is not null, which is why code behind this test uses Ports() without
// checking it again.
bool PrpSubReceiveIntForm::OscActive() const {
    const TOSCPortManager* ports = Ports();
    return ports != nullptr && ports->isOpen();
}

void PrpSubReceiveIntForm::ShowMenu(int32_t id, bool shown, const char* caption) {
    auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(id);
    if (menu == nullptr) return;
    menu->setShowSelectedCaption(false);
    menu->setText(caption);
    menu->setVisible(shown);
}

// Names the structures around a module from the outside in. The loop stops at the parent that has
// no parent itself, so the outermost one is left out: a module "Knob" in "Filter" in "Synth" below
// the top gives "Synth : Filter : Knob". The parents are collected from the inside out, hence the
// reverse walk.
std::string PrpSubReceiveIntForm::PathOf(const TSModul& module) {
    std::vector<const TSModul*> structures;
    for (const TSModul* parent = ParentOf(module); parent != nullptr && ParentOf(*parent) != nullptr;
         parent = ParentOf(*parent))
        structures.push_back(parent);
    std::string text;
    for (auto it = structures.rbegin(); it != structures.rend(); ++it)
        text += ModuleName(**it) + " : ";
    return text + ModuleName(module);
}

void PrpSubReceiveIntForm::RefreshAll() {
    PrpHandWiredForm::RefreshAll();
    TSModul* module = GetTarget();
    TEnsCom* com = Com();
    if (module == nullptr || com == nullptr || !HasValueSource(*module)) return;
    TSrcVar* source = ValueSourceOf(*module);
    if (auto* path = WiredAs<QX::KGL::LabelControl>(kPath)) path->setTextString("");
    // Both buttons go off first, so at most one is on afterwards: mode 1 means this source learns
    // as sender, mode 2 as receiver.
    ShowState(kLearnSender, 0);
    ShowState(kLearnReceiver, 0);
    if (com->IsLearningMode1(source))
        ShowState(kLearnSender, 1);
    else if (com->IsLearningMode2(source))
        ShowState(kLearnReceiver, 1);

    auto* list = WiredAs<QX::KGL::ListControl>(kList);
    // Rows refer to mLinks by position, so the two are emptied and filled in step.
    mLinks.clear();
    if (list != nullptr) list->clear();
    auto addRow = [list](intptr_t data, const std::string& first, const std::string& second) {
        if (list == nullptr) return;
        const int32_t row = list->addRow();
        list->setRowData(row, data);
        list->setCellText(row, 0, first.c_str(), nullptr);
        list->setCellText(row, 1, second.c_str(), nullptr);
    };
    for (const ValueSourceLink& link : ValueSourceLinksOf(*module)) {
        // The link is stored before its row is added, so the row's number is the position plus
        // one: the third link gets 3 and is found at mLinks[2].
        mLinks.push_back({link.leader, link.follower, link.other});
        std::string name = link.other != nullptr ? ModuleName(*link.other) : std::string();
        // An XY control has two value sources, so its name alone would not tell which one is
        // linked.
        if (link.other != nullptr && ModuleTypeOf(*link.other) == MT_XY)
            name += link.otherSource == 0 ? " X" : " Y";
        addRow(static_cast<intptr_t>(mLinks.size()), link.follower == source ? "From" : "To", name);
    }

    const bool active = OscActive();
    bool sourceEntries = false;
    bool targetEntries = false;
    if (!active) {
        ShowMenu(kSourceMenu, false, "disabled");
        ShowMenu(kTargetMenu, false, "disabled");
    } else {
        OscPortList& ports = Ports()->GetPortList();
        // A target whose identifier is no longer in the port list gets no row.
        for (OscPort* target : OscTargetsOf(*module))
            if (ports.find(target->identifier) != nullptr)
                addRow(kOscTargetRow, "To OSC", target->identifier.GetText());
        for (const OscConnection* connection : com->FindConnectionsOf(module))
            addRow(kOscSourceRow, "From OSC", connection->GetName().GetText());

        if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(kTargetMenu)) {
            menu->getMenu().clear();
            std::vector<OscPort*> entries;
            ports.collectValid(entries);
            for (OscPort* entry : entries)
                menu->getMenu().addItem(entry->identifier.GetText(), nullptr,
                                        reinterpret_cast<intptr_t>(entry));
            targetEntries = !entries.empty();
            ShowMenu(kTargetMenu, targetEntries, targetEntries ? "select" : "no Osc Target");
        }
        if (auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(kSourceMenu)) {
            menu->getMenu().clear();
            // The module's own name, with a leading slash, heads the menu. The loop skips the same
            // name among the known connections, so that it is not listed twice.
            const std::string own = "/" + ModuleName(*module);
            menu->getMenu().addItem(own, nullptr, 0);
            for (const TStr& name : com->GetConnectionNames())
                if (own != name.GetText()) menu->getMenu().addItem(name.GetText(), nullptr, 0);
            sourceEntries = menu->getMenu().getItemCount() > 0;
            ShowMenu(kSourceMenu, sourceEntries, sourceEntries ? "select" : "no Osc Source");
        }
    }

    // Comes after the menus are filled, because ShowMenu has made them visible by their entries
    // alone; here a type that does not allow a menu or button hides it again.
    const Shown shown = ShownFor(ModuleTypeOf(*module));
    if (QX::KGL::Control* button = Wired(kLearnSender)) button->setVisible(shown.learnSender);
    if (QX::KGL::Control* button = Wired(kLearnReceiver)) button->setVisible(shown.learnReceiver);
    if (!shown.sourceMenu)
        ShowMenu(kSourceMenu, false, "disabled");
    else if (Wired(kSourceMenu) != nullptr)
        Wired(kSourceMenu)->setVisible(active && sourceEntries);
    if (!shown.targetMenu)
        ShowMenu(kTargetMenu, false, "disabled");
    else if (Wired(kTargetMenu) != nullptr)
        Wired(kTargetMenu)->setVisible(active && targetEntries);
}

void PrpSubReceiveIntForm::ShowPath() {
    auto* list = WiredAs<QX::KGL::ListControl>(kList);
    auto* label = WiredAs<QX::KGL::LabelControl>(kPath);
    if (list == nullptr || label == nullptr) return;
    std::vector<QX::KGL::ListControl::Row*> rows;
    list->getSelectedRows(rows);
    std::string text;
    for (const QX::KGL::ListControl::Row* row : rows) {
        // Only numbers from 1 to the size of mLinks stand for a module link. OSC rows have no
        // module behind them and add nothing to the path.
        if (row->data <= 0 || static_cast<size_t>(row->data) > mLinks.size()) continue;
        const TSModul* other = mLinks[static_cast<size_t>(row->data - 1)].other;
        if (other != nullptr) text += PathOf(*other);
    }
    label->setTextString(text);
}

void PrpSubReceiveIntForm::DeleteSelected() {
    TSModul* module = GetTarget();
    auto* list = WiredAs<QX::KGL::ListControl>(kList);
    if (module == nullptr || list == nullptr) return;
    std::vector<QX::KGL::ListControl::Row*> selected;
    list->getSelectedRows(selected);
    if (selected.empty()) return;
    struct Victim {
        intptr_t data;
        std::string text;
    };
    // Number and name are copied, so the deletion below does not depend on the list's row
    // pointers. The name in the second column is what identifies an OSC connection, as its row
    // number only tells the kind.
    std::vector<Victim> victims;
    for (const QX::KGL::ListControl::Row* row : selected)
        victims.push_back({row->data, row->texts[1]});
    TOSCPortManager* ports = Ports();
    ExecuteGroup("Delete Connection", [&] {
        UndoManager* manager = properties::UndoManagerOf(*module);
        if (manager == nullptr) return;
        for (const Victim& victim : victims) {
            // Links are recognised by range before the OSC kinds are compared, so kOscTargetRow
            // and kOscSourceRow must never fall between 1 and the size of mLinks.
            if (victim.data > 0 && static_cast<size_t>(victim.data) <= mLinks.size()) {
                const Link& link = mLinks[static_cast<size_t>(victim.data - 1)];
                TSrcVar::DisconnectSrcVarsPair(link.leader, link.follower, true);
            } else if (victim.data == kOscTargetRow) {
                // The OSC side may have dropped the target since the list was filled.
                OscPort* target =
                    ports != nullptr ? ports->GetPortList().find(TStr(victim.text.c_str())) : nullptr;
                if (target != nullptr)
                    manager->Execute(std::make_unique<DisconnectOscTargetCommand>(module, target));
            } else if (victim.data == kOscSourceRow) {
                manager->Execute(
                    std::make_unique<DisconnectOscSourceCommand>(module, TStr(victim.text.c_str())));
            }
        }
    });
    RefreshAll();
}

// Starts or ends learning, or completes a connection another press began. If a receiver is
// learning already (mode 2), pressing the sender button connects the two at once, and the value of
// "on" plays no part. The module must have a value source, which onControlEvent checks before
// calling.
void PrpSubReceiveIntForm::Learn(bool asSender, bool on) {
    TSModul* module = GetTarget();
    TEnsCom* com = Com();
    if (module == nullptr || com == nullptr) return;
    TSrcVar* source = ValueSourceOf(*module);
    // The other side learns already: this press completes the connection.
    if (com->GetLearnMode() == (asSender ? 2 : 1)) {
        com->Connect(source);
        ShowState(asSender ? kLearnSender : kLearnReceiver, 0);
        RefreshAll();
        return;
    }
    ExecuteGroup("Learn", [&] {
        if (on)
            com->AddLearning(source, asSender, true);
        else
            com->RemoveLearning(source, true);
    });
}

bool PrpSubReceiveIntForm::onControlEvent(int32_t controlId, int32_t code, void* data) {
    TSModul* module = GetTarget();
    if (module == nullptr || !HasValueSource(*module) || Wired(controlId) == nullptr) return false;
    // The list is handled before SwitchState because it reports a selected row, not a switch
    // state.
    if (controlId == kList) {
        if (code != QX::KGL::kNotifyRowSelected) return false;
        ShowPath();
        return true;
    }
    int32_t state = 0;
    if (!SwitchState(controlId, code, data, state)) return false;
    switch (controlId) {
    case kDelete:
        DeleteSelected();
        return true;
    case kLearnReceiver:
        Learn(false, state != 0);
        return true;
    case kLearnSender:
        Learn(true, state != 0);
        return true;
    case kSourceMenu: {
        auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(kSourceMenu);
        // For a menu, the state is the index of the chosen item. If OSC has closed or the item is
        // gone, the event still counts as handled but no command runs.
        const QX::KGL::PopupMenuItem* item = menu != nullptr ? menu->getMenu().getItem(state) : nullptr;
        if (!OscActive() || item == nullptr) return true;
        Execute(std::make_unique<ConnectOscSourceCommand>(module, TStr(item->text.c_str())));
        RefreshAll();
        return true;
    }
    case kTargetMenu: {
        auto* menu = WiredAs<QX::KGL::ButtonMenuControl>(kTargetMenu);
        const QX::KGL::PopupMenuItem* item = menu != nullptr ? menu->getMenu().getItem(state) : nullptr;
        if (!OscActive() || item == nullptr) return true;
        // The menu was filled from the port list; the entry may have gone since.
        OscPort* target = Ports()->GetPortList().find(TStr(item->text.c_str()));
        if (target == nullptr) return true;
        const std::string address = "/" + ModuleName(*module);
        // The target gets one message of three zeros under this module's name before the
        // connection is made. It is sent outside the command, so undo does not take it back.
        Ports()->send3Floats(1, target, address.c_str(), 0.0f, 0.0f, 0.0f);
        Execute(std::make_unique<ConnectOscTargetCommand>(module, target));
        RefreshAll();
        return true;
    }
    default:
        return true;
    }
}
