// The undoable edits of the entries a panel control keeps: a List's entries (label and value
// each), a Multi Text's strings. Each reaches the control data through the module when it runs,
// so a command keeps no pointer into the list; the indices are not checked here (the control data
// ignores those out of range).
#pragma once

#include "BaseCommand.h"
#include "TStr.h"

#include <cstdint>
#include <vector>

class TSModul;

class ListCommand : public BaseCommand {
public:
    enum Operation : int32_t {
        kAdd = 0,
        kInsert = 1,
        kSetLabel = 2,
        kSetValue = 3,
        kRemove = 4,
        kSetCount = 5,
        kClear = 6,
    };

    // Add, insert, remove, set the number of entries (index: the new number) or clear. Remove
    // keeps the entry at the index, set count and clear every entry, for undo.
    ListCommand(TSModul* module, int32_t operation, int32_t index);
    // "Change List entry label" of the entry at the index.
    ListCommand(TSModul* module, int32_t index, const TStr& label);
    // "Change List entry value" of the entry at the index.
    ListCommand(TSModul* module, int32_t index, float value);

    void Do() override;
    void Undo() override;

    struct Saved {
        TStr label;
        float value = 0.0f;
    };

private:
    void SaveEntry(int32_t index);

    TSModul* mpModule;
    int32_t mOperation;
    int32_t mIndex;
    std::vector<Saved> mSaved;
    TStr mNewLabel;
    float mNewValue = 0.0f;
};

class MultiTextCommand : public BaseCommand {
public:
    enum Operation : int32_t {
        kAdd = 0,
        kInsert = 1,
        kChange = 2,
        kRemove = 3,
        kClear = 4,
    };

    // Append (an empty string), insert (an empty string at the index), change the string at the
    // index to the text, remove it, or clear. The string changed or removed, or every string for
    // clear, is kept for undo.
    MultiTextCommand(TSModul* module, int32_t operation, int32_t index, const char* text);

    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int32_t mOperation;
    int32_t mIndex;
    TStr mText;
    std::vector<TStr> mSaved;
};
