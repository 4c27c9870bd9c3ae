/*
 * Moves the ordinary modules of an older ensemble's top structure into a new instrument and
 * rebuilds the wires that crossed the new border. The crossing wires are first collected into
 * tables, which also decide whether the ensemble can be converted at all. Then the instrument is
 * made from the top structure's own record, the modules are copied into it through the clipboard,
 * and the originals are removed. Last, each group of wires gets one port and one terminal. The
 * tables name moved modules by number, so the copies must stand in the new instrument in the same
 * order as the originals in the list.
 */
#include "ConvertOldEnsemble.h"

#include "CtrlData.h"
#include "ModuleCommands.h"
#include "ModuleTreeStream.h"
#include "ModuleTypeId.h"
#include "PortBlockCommands.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TStr.h"
#include "TreeWalk.h"
#include "ViewCommands.h"

#include <algorithm>
#include <exception>

namespace {

constexpr unsigned kMsgCannotConvert = 20263;
// The vertical distance of two port rows in a module's box.
constexpr int kPortPitch = 12;
// An Out terminal stands this far to the right of the module it is fed from.
constexpr int kOutTerminalDistance = 100;

bool IsKept(const TSModul* child) {
    return IsEnsembleLevelType(child->mType);
}

// A module without view data counts as a default area, so the position arithmetic needs no null
// checks of its own.
TArea BoxOf(const TSModul* module) {
    return module->mpModViewData != nullptr ? module->mpModViewData->mArea : TArea();
}

// Moves the module's box (made when it has none) to the point, keeping its size.
void PlaceBox(TSModul* module, const TPoint& at) {
    if (module->mpModViewData == nullptr) module->mpModViewData = CreateModViewData(*module);
    module->mpModViewData->mArea.MoveTo(at);
}

// The structure's own mark is left alone. Marks left inside it would matter later, because the
// move copies whatever is selected.
void ClearSelection(TSModul* structure) {
    treewalk::Walk(structure, [structure](TSModul& module) {
        if (&module != structure) module.mSelected = 0;
    });
}

// Restores the controller's file job however the conversion ends.
class FileJobPause {
public:
    FileJobPause() : mPrevious(GetFileJob()) { SetFileJob(FileJob::None); }
    ~FileJobPause() { SetFileJob(mPrevious); }
    FileJobPause(const FileJobPause&) = delete;
    FileJobPause& operator=(const FileJobPause&) = delete;

private:
    FileJob mPrevious;
};

// Sets an instrument's stream pass word for the duration of a copy or paste.
class StreamPassWord {
public:
    // The destructor writes 0, not the word found here, so two of these must not overlap on the
    // same instrument. A null instrument is accepted and ignored.
    StreamPassWord(TInstr* instrument, int32_t word) : mpInstr(instrument) {
        if (mpInstr != nullptr) mpInstr->mReading = word;
    }
    ~StreamPassWord() {
        if (mpInstr != nullptr) mpInstr->mReading = 0;
    }
    StreamPassWord(const StreamPassWord&) = delete;
    StreamPassWord& operator=(const StreamPassWord&) = delete;

private:
    TInstr* mpInstr;
};

// A terminal of the type inside the structure tied to its port `index`, created and shown in
// place without history.
TSModul* NewTerminal(TSModul* structure, int32_t type, int index) {
    // The structure's port at the index must exist before the call, because the terminal is
    // synchronised with it at the end. The callers therefore run the port block command first.
    TSModul* terminal = structure->CreateModule(type);
    if (terminal == nullptr) return nullptr;
    terminal->mTerminalIndex = index;
    terminal->SetupViews(1);
    ModulCreateCommand create(terminal);
    RunAtOnce(create);
    ShowInVisibleViewsCommand show(terminal, false, true);
    RunAtOnce(show);
    if (type == MT_In)
        TSModul::SyncInTerminal(terminal, structure->mppInPort[index]);
    else
        TSModul::SyncOutTerminal(terminal, structure->mppOutPort[index]);
    return terminal;
}

// The new instrument takes the top instrument's channels, voice count, program-change recall and
// its used snapshot slots, and follows the top instrument's recalls and stores.
void TakeOverInstrumentSettings(TInstr& top, TInstr& master) {
    master.SetReceiveChannel(top.GetReceiveChannel() + 1);
    master.SetSendChannel(top.GetSendChannel() + 1);
    master.SetVoiceNumbers(top.mVoices, -1, -1);
    master.mRecallByMidi = top.mRecallByMidi;
    // Cleared only after the new instrument has taken the value; the other way round it would take
    // over 0.
    top.mRecallByMidi = 0;
    const int32_t row = top.GetCurrentBankRow();
    const TSnapBank* bank = top.GetCurrentBank();
    if (bank != nullptr) {
        for (int32_t slot = 0; slot < TInstr::kSnapshotSlots; ++slot) {
            if (bank->mUsed[static_cast<size_t>(slot)] == 0) continue;
            // Each used slot recalls the slot of the same number: with slots 0 and 5 used, entry 0
            // becomes 0, entry 5 becomes 5, and the other entries are not written. Without a table
            // for the row the slot is passed over.
            if (auto* table = master.GetParentRecallTable(row, true))
                (*table)[static_cast<size_t>(slot)] = slot;
        }
    }
    master.mRecallByParent = 1;
    master.mStoreByParent = 1;
}

// The message names one number for both limits, which works because kMaxGroups and kMaxTargets are
// both 40; if they ever differ, the text must tell them apart.
void ReportRefusal() {
    TMessageText message(kMsgCannotConvert);
    message.SetArg(1, TStr("%d", ConversionTables::kMaxGroups));
    MessageOkMsg(message);
}

// Takes "Master" out again when the moved modules could not be brought into it.
void Abandon(TEnsemble& ensemble, TSModul* master) {
    // At every call the top structure still holds the original modules, since they are removed
    // only after the copies have been checked.
    TSModul* top = ensemble.mpTopModule;
    top->RemoveChild(top->IndexOfChild(master), master);
    ensemble.GetUndoManager().Clear();
    ensemble.ClearClipboard();
}

} // namespace

// Numbers follow the child order and leave no gaps. Children that are kept, moved, null, moved
// give movedNumber -1, 0, -1, 1 and a moved list of two.
bool ConversionTables::NumberMovedChildren(const TSModul& top) {
    movedNumber.assign(static_cast<size_t>(std::max(top.mNumChildren, 0)), -1);
    moved.clear();
    for (int i = 0; top.mppChild != nullptr && i < top.mNumChildren; ++i) {
        TSModul* child = top.mppChild[i];
        if (child == nullptr || IsKept(child)) continue;
        movedNumber[static_cast<size_t>(i)] = static_cast<int32_t>(moved.size());
        moved.push_back(child);
    }
    return !moved.empty();
}

bool ConversionTables::IsMoved(const TSModul* module) const {
    return std::find(moved.begin(), moved.end(), module) != moved.end();
}

// The child must be a moved one, or the search would yield a number past the end of the list; both
// calls make sure of it. All inputs fed by the same output share one group.
bool ConversionTables::AddIncoming(TOutPort* source, const TSModul& child, int32_t input) {
    const auto number = static_cast<int32_t>(std::find(moved.begin(), moved.end(), &child) - moved.begin());
    auto group = std::find_if(incoming.begin(), incoming.end(),
                              [&](const IncomingGroup& g) { return g.source == source; });
    if (group == incoming.end()) {
        if (static_cast<int>(incoming.size()) >= kMaxGroups) return false;
        IncomingGroup added;
        added.source = source;
        const TArea from = BoxOf(source->mpMod);
        const TArea to = BoxOf(&child);
        // Only the group's first target sets the offset. With the source's box at left 10, top 50
        // and the child's at left 200, top 40, input 2 gives x = 10 - 200 = -190 and y = 50 - (40
        // + 24) = -14.
        added.offset = TPoint(from.left - to.left, from.top - (to.top + input * kPortPitch));
        incoming.push_back(added);
        group = incoming.end() - 1;
    }
    // A group may hold 40 targets; the 41st refuses the whole conversion, so half-filled tables
    // are never used.
    if (static_cast<int>(group->targets.size()) >= kMaxTargets) return false;
    group->targets.push_back({number, input});
    return true;
}

bool ConversionTables::CollectCrossingWires() {
    incoming.clear();
    outgoing.clear();
    for (size_t n = 0; n < moved.size(); ++n) {
        const TSModul& child = *moved[n];
        if (child.IsVoiceSpreader()) {
            // The moved modules that the spreader feeds take its source directly.
            TInPort* in = child.mNumInPorts > 0 ? child.mppInPort[0] : nullptr;
            TOutPort* source = in != nullptr ? in->mpSource : nullptr;
            TOutPort* spread = child.mNumOutPorts > 0 ? child.mppOutPort[0] : nullptr;
            // When the source is itself a moved module, the wire does not cross the border and
            // needs no terminal.
            if (source == nullptr || IsMoved(source->mpMod) || spread == nullptr) continue;
            for (int c = 0; c < spread->GetNumConnections(); ++c) {
                TInPort* target = spread->GetConnection(c);
                if (target == nullptr || !IsMoved(target->mpMod)) continue;
                if (!AddIncoming(source, *target->mpMod, target->GetIndex())) return false;
            }
            continue;
        }
        for (int i = 0; i < child.mNumInPorts; ++i) {
            TOutPort* source = child.mppInPort[i] != nullptr ? child.mppInPort[i]->mpSource : nullptr;
            // An input fed by a moved spreader is passed over here too, because the spreader
            // counts as moved; the spreader's own turn collects that wire, so it is not entered
            // twice.
            if (source == nullptr || IsMoved(source->mpMod)) continue;
            if (!AddIncoming(source, child, i)) return false;
        }
        for (int o = 0; o < child.mNumOutPorts; ++o) {
            TOutPort* output = child.mppOutPort[o];
            for (int c = 0; output != nullptr && c < output->GetNumConnections(); ++c) {
                TInPort* target = output->GetConnection(c);
                if (target == nullptr || IsMoved(target->mpMod)) continue;
                // The key is the module's number together with the output's index: two wires from
                // output 1 of moved module 3 share a group and later one Out terminal, while its
                // output 0 gets another.
                auto group = std::find_if(outgoing.begin(), outgoing.end(), [&](const OutgoingGroup& g) {
                    return g.module == static_cast<int32_t>(n) && g.output == o;
                });
                if (group == outgoing.end()) {
                    if (static_cast<int>(outgoing.size()) >= kMaxGroups) return false;
                    outgoing.push_back({static_cast<int32_t>(n), o, {}});
                    group = outgoing.end() - 1;
                }
                if (static_cast<int>(group->targets.size()) >= kMaxTargets) return false;
                group->targets.push_back(target);
            }
        }
    }
    return true;
}

void ConvertOldEnsemble(TEnsemble& ensemble) {
    TSModul* top = ensemble.mpTopModule;
    if (top == nullptr || top->mppChild == nullptr || top->mpInstr == nullptr) return;
    ConversionTables tables;
    if (!tables.NumberMovedChildren(*top)) return;
    // The bounds are checked before anything changes: a refused ensemble stays as it was read.
    if (!tables.CollectCrossingWires()) {
        ReportRefusal();
        return;
    }

    ClearSelection(top);
    ensemble.ClearClipboard();
    const FileJobPause pause;
    MemoryFile& clipboard = ensemble.GetClipboardStream();

    // "Master": the top structure's own record read back as its new last child.
    WriteModuleTreeToStream(*top, clipboard, TreeWriteMode::OneRecord);
    TSModul* master = top->NewModuleFromClipboard(clipboard);
    if (master == nullptr || master->mpInstr == nullptr) {
        if (master != nullptr) Abandon(ensemble, master);
        ensemble.ClearClipboard();
        return;
    }
    master->mName = "Master";
    TakeOverInstrumentSettings(*top->mpInstr, *master->mpInstr);

    for (TSModul* module : tables.moved)
        module->mSelected = 1;
    // The new instrument must not be selected, or the copy would take it along into its own
    // contents.
    master->mSelected = 0;

    // The moved modules are copied into "Master" with their snapshot ids.
    ensemble.ClearClipboard();
    const int count = static_cast<int>(tables.moved.size());
    try {
        {
            // The inner block ends this guard before the pasting one begins. Both are also gone
            // before the catch block runs, so neither touches the new instrument after Abandon has
            // taken it out.
            const StreamPassWord copying(top->mpInstr, 2);
            top->CopySelection(clipboard);
        }
        MemoryFile copied;
        // The stream's position after the copy serves as the length of the data, with a negative
        // one taken as 0. The byte order is handed on so that the paste reads numbers as they were
        // written.
        copied.attach(1, clipboard.getBlock(), std::max(clipboard.getPosition(), 0));
        copied.SetByteOrder(clipboard.GetByteOrder());
        const StreamPassWord pasting(master->mpInstr, 1);
        master->Paste(copied, 0);
    } catch (const std::exception& error) {
        Abandon(ensemble, master);
        MessageOk(error.what());
        return;
    }
    // From here on child k must be the copy of moved module k. With one copy missing, the numbers
    // in the tables would lead the wires to the wrong modules.
    if (master->mNumChildren != count) {
        Abandon(ensemble, master);
        return;
    }
    // The copies stand where their originals stood.
    for (int k = 0; k < count; ++k) {
        TSModul* copy = master->mppChild[k];
        copy->mSelected = 0;
        if (copy->mpModViewData != nullptr && tables.moved[k]->mpModViewData != nullptr)
            copy->mpModViewData->mArea = tables.moved[k]->mpModViewData->mArea;
    }

    // The wires can still be rebuilt afterwards, because the tables keep pointers only to ports of
    // modules that stay. Each index is looked up afresh, since a removal can shift the others.
    for (int k = count - 1; k >= 0; --k)
        top->RemoveChild(top->IndexOfChild(tables.moved[k]), tables.moved[k]);

    for (size_t g = 0; g < tables.incoming.size(); ++g) {
        const ConversionTables::IncomingGroup& group = tables.incoming[g];
        // The new port goes behind the existing ones: with 2 inputs present it gets index 2, and
        // the terminal is tied to that same index.
        const int index = master->mNumInPorts;
        PortBlockCreateCommand block(master, index, 1, 0, 0);
        RunAtOnce(block);
        TSModul* terminal = NewTerminal(master, MT_In, index);
        if (terminal == nullptr) break;
        // A group has at least one target, because AddIncoming adds one right after making it. The
        // copy has its original's box, so the offset measured between the originals fits here.
        const TArea first = BoxOf(master->mppChild[group.targets.front().module]);
        PlaceBox(terminal, TPoint(first.left + group.offset.x, first.top + group.offset.y));
        for (const ConversionTables::MovedInput& target : group.targets) {
            TSModul* module = master->mppChild[target.module];
            // An input that the copy does not have is left out rather than read past the end of
            // its ports.
            if (target.input < module->mNumInPorts)
                module->mppInPort[target.input]->ConnectFrom(terminal->mppOutPort[0]);
        }
        master->mppInPort[index]->ConnectFrom(group.source);
    }
    for (const ConversionTables::OutgoingGroup& group : tables.outgoing) {
        const int index = master->mNumOutPorts;
        PortBlockCreateCommand block(master, 0, 0, index, 1);
        RunAtOnce(block);
        TSModul* terminal = NewTerminal(master, MT_Out, index);
        if (terminal == nullptr) break;
        TSModul* source = master->mppChild[group.module];
        const TArea box = BoxOf(source);
        // For output 2 of a module whose box is at left 300, top 80, the terminal goes to left
        // 400, top 104.
        PlaceBox(terminal, TPoint(box.left + kOutTerminalDistance, box.top + group.output * kPortPitch));
        if (group.output < source->mNumOutPorts)
            terminal->mppInPort[0]->ConnectFrom(source->mppOutPort[group.output]);
        // All targets of the group hang on this one port, so the output branches outside the new
        // instrument.
        for (TInPort* target : group.targets)
            target->ConnectFrom(master->mppOutPort[index]);
    }

    ensemble.GetUndoManager().Clear();
    ensemble.ClearClipboard();
    const auto* topPanel = dynamic_cast<const InstrData*>(top->mpCtrlData);
    auto* masterPanel = dynamic_cast<InstrData*>(master->mpCtrlData);
    if (topPanel != nullptr && masterPanel != nullptr) {
        masterPanel->mColumn = topPanel->mColumn;
        masterPanel->mRow = topPanel->mRow;
    }
}
