/*
 * Merges inserted Send and Receive terminals into the instrument around them, matching a Receive's
 * entries to Sends by name. Collect must run first, as it fills the four lists that everything
 * else reads. ReconcileSendReceiveTerminals then decides which Sends the inserted Receives follow,
 * prunes their entries, renames colliding Sends, enters the missing entries and finally registers
 * the terminals. The order matters because entries and registrations have to use the names the
 * Sends end up with.
 */
#include "SendReceivePaste.h"

#include "CtrlData.h"
#include "SendTerminalCommands.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TreeWalk.h"
#include "UndoManager.h"

#include "Common/Message_GP.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

bool Contains(const std::vector<TSModul*>& list, const TSModul* module) {
    return std::find(list.begin(), list.end(), module) != list.end();
}

// Only entries that pass this test count towards the positions that PruneInsertedReceives hands to
// RemapListValues.
bool IsUsed(const ReceiveTerminalCtrlData::Entry& entry) {
    return entry.state == 1 && entry.usable != 0;
}

// The Receive's entry for the Send's name, appended unless present; no history.
void AppendEntry(TSModul* receive, const TSModul* send) {
    if (ReceiveTerminalCtrlData* list = receive->GetReceiveList()) list->AppendEntry(0, send->mName);
}

} // namespace

PasteSendReceiveTerminals::PasteSendReceiveTerminals(TSModul* structure, int firstIndex)
    : mpStructure(structure), mFirstIndex(firstIndex) {}

void PasteSendReceiveTerminals::CollectInserted(TSModul* module, int start) {
    // The terminals in the children from the start on and below them, not into instruments.
    const auto visit = [this](TSModul& child) {
        if (child.mType == MT_Receive) {
            mInsertedReceives.push_back(&child);
            return false;
        }
        if (child.mType == MT_Send) {
            mInsertedSends.push_back(&child);
            return false;
        }
        // Returning false keeps the walk from going below a child. A macro yields true, so the
        // terminals inside it are found, while those inside a nested instrument stay with that
        // instrument.
        return child.mType != MT_Instrument;
    };
    // A negative start is treated as slot 0, and a structure without a child array adds nothing.
    for (int i = std::max(start, 0); module->mppChild != nullptr && i < module->mNumChildren; ++i)
        treewalk::Walk(module->mppChild[i], visit);
}

void PasteSendReceiveTerminals::Collect() {
    mInsertedReceives.clear();
    mInsertedSends.clear();
    mExistingReceives.clear();
    mExistingSends.clear();
    if (mpStructure == nullptr) return;
    // Has to come before the instrument's lists are read, since the loops below filter against the
    // inserted terminals. Without an instrument only these two lists are filled.
    CollectInserted(mpStructure, mFirstIndex);
    TInstr* instrument = mpStructure->mpInstr;
    if (instrument == nullptr) return;
    // A terminal of the insertion that the instrument lists already is not one of those before it.
    for (int32_t n = 0; TSModul* send = instrument->GetSendByIndex(n); ++n)
        if (!Contains(mInsertedSends, send)) mExistingSends.push_back(send);
    for (int32_t n = 0; TSModul* receive = instrument->GetReceiveTerminal(n); ++n)
        if (!Contains(mInsertedReceives, receive)) mExistingReceives.push_back(receive);
}

void PasteSendReceiveTerminals::PruneInsertedReceives(bool toExisting) {
    // If the chosen list is empty, no entry can match and the inserted Receives lose all their
    // entries.
    const std::vector<TSModul*>& reference = toExisting ? mExistingSends : mInsertedSends;
    for (TSModul* receive : mInsertedReceives) {
        ReceiveTerminalCtrlData* list = receive->GetReceiveList();
        if (list == nullptr) continue;
        // Runs backwards so that a removal shifts only entries that have already been checked.
        for (int i = static_cast<int>(list->mEntries.size()) - 1; i >= 0; --i) {
            const ReceiveTerminalCtrlData::Entry& entry = list->mEntries[static_cast<size_t>(i)];
            const bool named = std::any_of(reference.begin(), reference.end(),
                                           [&](const TSModul* send) { return send->mName == entry.label; });
            if (named) continue;
            // Taken before RemoveAt, because entry refers to an element inside the list that the
            // removal changes.
            const bool used = IsUsed(entry);
            // The rank of the entry among the used ones, not its list index. With A used, B unused
            // and C used, removing C has i = 2 but before = 1.
            int before = 0;
            for (int k = 0; k < i; ++k)
                if (IsUsed(list->mEntries[static_cast<size_t>(k)])) ++before;
            const TSrcVar* source = receive->mpSrcVar;
            // The current selection has to be read before the entry goes; RemapListValues gets
            // this old position together with the used count after the removal.
            const int position = source != nullptr ? source->ValueToMidi(source->mValue) : 0;
            list->RemoveAt(i);
            // The Receive keeps pointing at the same remaining entry.
            if (used) receive->RemapListValues(position, before, list->CountUsed().shown, false, false);
        }
    }
}

void PasteSendReceiveTerminals::RenameCollidingSends(bool toExisting) {
    TInstr* instrument = mpStructure->mpInstr;
    if (instrument == nullptr) return;
    for (TSModul* send : mInsertedSends) {
        if (instrument->FindSendByName(send->mName) == nullptr) continue;
        const TStr old = send->mName;
        TStr name = instrument->NewSendName(old);
        // The instrument may not list the other inserted Sends yet, so the proposed name is
        // compared with theirs too. If "Bass" is to become "Bass 1" and another inserted Send
        // already has that name, the result is "Bass 1 1".
        for (const TSModul* other : mInsertedSends)
            if (other->mName == name) name += " 1";
        // When the Receives follow the inserted Sends, their entry and selected name change along
        // with the Send. Otherwise the old name means the existing Send and must stay: "Bass"
        // remains "Bass" although the inserted Send is now "Bass 1".
        if (!toExisting) {
            for (TSModul* receive : mInsertedReceives) {
                if (ReceiveTerminalCtrlData* list = receive->GetReceiveList();
                    list != nullptr && list->Contains(old))
                    list->SetLabel(list->IndexOf(old), name);
                if (receive->mSendName == old) receive->mSendName = name;
            }
        }
        send->mName = name;
    }
}

void PasteSendReceiveTerminals::ReconcileSendReceiveTerminals() {
    if (mpStructure == nullptr || mpStructure->mpInstr == nullptr) return;
    TEnsemble* ensemble = mpStructure->mpEnsemble;
    bool toExisting = false;
    if (!mInsertedReceives.empty()) {
        const char* title =
            ensemble != nullptr && ensemble->GetPasteTarget() != nullptr ? "Paste" : "Read Macro";
        if (!mInsertedSends.empty()) {
            // The user is asked only if there are Sends on both sides to choose from; with none
            // there before, toExisting stays false.
            if (!mExistingSends.empty()) {
                const std::string text =
                    std::string("The Modules inserted by this ") + title + " command contain " +
                    std::to_string(mInsertedReceives.size()) + " Receive- and " +
                    std::to_string(mInsertedSends.size()) + " Send-Terminal(s).\n" +
                    "If the Receive-Terminal(s) should be adapted to the inserted Send-Terminal(s), choose "
                    "\"Yes\".\n" +
                    "Otherwise, they will be adapted to the Send-Terminal(s) which existed before your "
                    "command.";
                // Any result other than Yes selects the existing Sends.
                toExisting = MessageBoxText(text, QX::GP::kButtonsYesNo) != QX::GP::kResultYes;
            }
        } else {
            toExisting = true;
        }
        PruneInsertedReceives(toExisting);
    }
    RenameCollidingSends(toExisting);

    // The Receives that were there before learn the inserted Sends, and the inserted Receives the
    // Sends that were there before, through the history.
    auto enter = [&](TSModul* receive, TSModul* send) {
        const ReceiveTerminalCtrlData* list = receive->GetReceiveList();
        if (list == nullptr || list->Contains(send->mName)) return;
        // The size as index puts the entry at the end, and state 0 enters it as not used, so the
        // Receive's used entries keep their ranks.
        const auto index = static_cast<int32_t>(list->mEntries.size());
        if (ensemble != nullptr)
            ensemble->GetUndoManager().Execute(
                std::make_unique<EnQueueSendTerminalCommand>(receive, send, index, 0));
        else
            receive->InsertReceiveEntry(send, index, 0);
    };
    for (TSModul* send : mInsertedSends)
        for (TSModul* receive : mExistingReceives)
            enter(receive, send);
    for (TSModul* receive : mInsertedReceives)
        for (TSModul* send : mExistingSends)
            enter(receive, send);
    // Coming last, this puts new entries for inserted Sends behind the kept ones and those for
    // existing Sends.
    for (TSModul* receive : mInsertedReceives)
        for (TSModul* send : mInsertedSends)
            AppendEntry(receive, send);

    TInstr* instrument = mpStructure->mpInstr;
    // Registration waits until the renaming is done: a Send registered earlier would be found by
    // FindSendByName under its own name, which would then look taken.
    for (TSModul* send : mInsertedSends)
        instrument->RegisterSend(send);
    for (TSModul* receive : mInsertedReceives)
        instrument->AddReceiveTerminal(receive);
}
