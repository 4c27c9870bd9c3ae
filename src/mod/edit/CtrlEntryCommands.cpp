/*
 * Changes a List's entries or a Multi Text's strings on a module and puts them back again. Do and
 * Undo look the control data up through the module each time, and a module without data of the
 * right kind turns the step into nothing. What undo needs is copied in the constructors, not in
 * Do, so a command must be built from the very state it will run on. Undo works by index and so
 * relies on the entries standing as Do left them. List edits end by notifying the views of both
 * panels.
 */
#include "CtrlEntryCommands.h"

#include "CtrlData.h"
#include "TSModul.h"

namespace {

// The cast yields null for a control of another kind as well as for a module without control data,
// so one null test covers these cases.
ListCtrlData* ListOf(TSModul* module) {
    return module != nullptr ? dynamic_cast<ListCtrlData*>(module->mpCtrlData) : nullptr;
}

TextCtrlData* TextsOf(TSModul* module) {
    return module != nullptr ? dynamic_cast<TextCtrlData*>(module->mpCtrlData) : nullptr;
}

// Both panels' views of the list are laid out anew.
void NotifyBothPanels(TSModul* module) {
    ICtrlData* holder = module != nullptr ? module->mpCtrlData : nullptr;
    if (holder == nullptr) return;
    holder->GetData(1)->NotifyViews(-1);
    holder->GetData(2)->NotifyViews(-1);
}

const char* ListCommandName(int32_t operation) {
    switch (operation) {
    case ListCommand::kAdd:
        return "Add List entry";
    case ListCommand::kInsert:
        return "Insert List entry";
    case ListCommand::kSetLabel:
        return "Change List entry label";
    case ListCommand::kSetValue:
        return "Change List entry value";
    case ListCommand::kRemove:
        return "Remove List entry";
    case ListCommand::kSetCount:
        return "Set number of List entries";
    // kClear ends up here, and so does a number outside the enum, which Do and Undo then ignore.
    default:
        return "Clear List entries";
    }
}

const char* MultiTextCommandName(int32_t operation) {
    switch (operation) {
    case MultiTextCommand::kAdd:
        return "Add Multi Text string";
    case MultiTextCommand::kInsert:
        return "Insert Multi Text string";
    case MultiTextCommand::kChange:
        return "Change Multi Text string";
    case MultiTextCommand::kRemove:
        return "Remove Multi Text string";
    default:
        return "Clear Multi Text strings";
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// List entries

ListCommand::ListCommand(TSModul* module, int32_t operation, int32_t index)
    : mpModule(module), mOperation(operation), mIndex(index) {
    SetName(ListCommandName(operation));
    const ListCtrlData* list = ListOf(module);
    if (list == nullptr) return;
    if (operation == kRemove) {
        SaveEntry(index);
    } else if (operation == kSetCount || operation == kClear) {
        // Saved in ascending order from 0, so the place in mSaved is the entry's index; Undo
        // counts on that when it writes labels and values back.
        for (int32_t i = 0; i < static_cast<int32_t>(list->mEntries.size()); ++i)
            SaveEntry(i);
    }
}

ListCommand::ListCommand(TSModul* module, int32_t index, const TStr& label)
    : mpModule(module), mOperation(kSetLabel), mIndex(index), mNewLabel(label) {
    SetName(ListCommandName(kSetLabel));
    SaveEntry(index);
}

// The type of the third argument picks the constructor: (module, 3, 1.0f) sets the value of entry
// 3, while (module, 3, 1) would be read as operation 3 on index 1. Callers must pass a value as a
// float.
ListCommand::ListCommand(TSModul* module, int32_t index, float value)
    : mpModule(module), mOperation(kSetValue), mIndex(index), mNewValue(value) {
    SetName(ListCommandName(kSetValue));
    SaveEntry(index);
}

void ListCommand::SaveEntry(int32_t index) {
    const ListCtrlData* list = ListOf(mpModule);
    if (list == nullptr) return;
    mSaved.push_back({list->GetEntry(index).label, list->GetValue(index)});
}

void ListCommand::Do() {
    ListCtrlData* list = ListOf(mpModule);
    if (list == nullptr) return;
    switch (mOperation) {
    case kAdd:
        list->AppendEntry(true);
        break;
    case kInsert:
        list->InsertEntry(mIndex);
        break;
    case kSetLabel:
        list->SetLabel(mIndex, mNewLabel);
        break;
    case kSetValue:
        list->SetValue(mIndex, mNewValue);
        break;
    case kRemove:
        list->RemoveEntry(mIndex);
        break;
    case kSetCount:
        list->SetCount(mIndex);
        break;
    case kClear:
        list->Clear();
        break;
    default:
        return;
    }
    NotifyBothPanels(mpModule);
}

void ListCommand::Undo() {
    ListCtrlData* list = ListOf(mpModule);
    if (list == nullptr) return;
    // Label, value and remove edits saved a single entry, so it is at the front. Add and insert
    // saved nothing, and front() on an empty vector is undefined.
    const Saved saved = mSaved.empty() ? Saved{} : mSaved.front();
    switch (mOperation) {
    case kAdd:
        // An append is taken back from the end: a to d plus the new entry make 5, so index 4 goes.
        // An emptied list would give index -1.
        if (!list->mEntries.empty()) list->RemoveEntry(static_cast<int32_t>(list->mEntries.size()) - 1);
        break;
    case kInsert:
        list->RemoveEntry(mIndex);
        break;
    case kSetLabel:
        list->SetLabel(mIndex, saved.label);
        break;
    case kSetValue:
        list->SetValue(mIndex, saved.value);
        break;
    case kRemove:
        // The inserted entry comes with a label and value of its own, so both are overwritten with
        // the saved ones.
        list->InsertEntry(mIndex);
        list->SetLabel(mIndex, saved.label);
        list->SetValue(mIndex, saved.value);
        break;
    case kSetCount:
    case kClear:
        // The count comes first so that each saved index exists for the loop: after a cut from 4
        // to 2 the list grows to 4 again, after a rise from 4 to 6 it loses the two added entries.
        list->SetCount(static_cast<int32_t>(mSaved.size()));
        for (int32_t i = 0; i < static_cast<int32_t>(mSaved.size()); ++i) {
            list->SetLabel(i, mSaved[static_cast<size_t>(i)].label);
            list->SetValue(i, mSaved[static_cast<size_t>(i)].value);
        }
        break;
    default:
        return;
    }
    NotifyBothPanels(mpModule);
}

// ---------------------------------------------------------------------------------------------
// Multi Text strings

MultiTextCommand::MultiTextCommand(TSModul* module, int32_t operation, int32_t index, const char* text)
    : mpModule(module), mOperation(operation), mIndex(index), mText(text != nullptr ? text : "") {
    SetName(MultiTextCommandName(operation));
    const TextCtrlData* texts = TextsOf(module);
    if (texts == nullptr) return;
    if (operation == kChange || operation == kRemove) {
        mSaved.push_back(texts->GetEntry(index));
    } else if (operation == kClear) {
        mSaved = texts->mTexts;
    }
}

void MultiTextCommand::Do() {
    TextCtrlData* texts = TextsOf(mpModule);
    if (texts == nullptr) return;
    switch (mOperation) {
    case kAdd:
        texts->AppendEntry();
        break;
    case kInsert:
        texts->InsertEntry(mIndex);
        break;
    case kChange:
        texts->SetEntry(mIndex, mText);
        break;
    case kRemove:
        texts->RemoveEntry(mIndex);
        break;
    case kClear:
        texts->Clear();
        break;
    default:
        break;
    }
}

void MultiTextCommand::Undo() {
    TextCtrlData* texts = TextsOf(mpModule);
    if (texts == nullptr) return;
    const TStr saved = mSaved.empty() ? TStr() : mSaved.front();
    switch (mOperation) {
    case kAdd:
        if (!texts->mTexts.empty()) texts->RemoveEntry(static_cast<int32_t>(texts->mTexts.size()) - 1);
        break;
    case kInsert:
        texts->RemoveEntry(mIndex);
        break;
    case kChange:
        texts->SetEntry(mIndex, saved);
        break;
    case kRemove:
        texts->InsertEntry(mIndex);
        texts->SetEntry(mIndex, saved);
        break;
    case kClear:
        // Appends only the shortfall; the strings must exist before the next loop can set them by
        // index.
        while (texts->mTexts.size() < mSaved.size())
            texts->AppendEntry();
        for (int32_t i = 0; i < static_cast<int32_t>(mSaved.size()); ++i)
            texts->SetEntry(i, mSaved[static_cast<size_t>(i)]);
        break;
    default:
        break;
    }
}
