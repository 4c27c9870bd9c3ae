// The tables of an ensemble (TRealArray) and its table undo slot: the table whose last edit can be
// undone and the copy of it from before that edit. The ensemble holds one list; every table enters
// it when made and leaves it when destroyed.
#pragma once

#include <string>
#include <vector>

class TRealArray;

class TTableList {
public:
    TTableList() = default;
    // Destroys the undo copy and the tables left (those without clients).
    ~TTableList();
    TTableList(const TTableList&) = delete;
    TTableList& operator=(const TTableList&) = delete;

    void Add(TRealArray* table) { mTables.push_back(table); }
    void Remove(TRealArray* table);
    const std::vector<TRealArray*>& Tables() const { return mTables; }

    TRealArray* mpUndoOwner = nullptr;
    TRealArray* mpUndoCopy = nullptr;

private:
    std::vector<TRealArray*> mTables;
};

// The first table of the list whose file path is the text; none for an empty text.
TRealArray* FindTableByName(const TTableList& list, const std::string& path);
// Clears the stored mark of every table (before a save writes the module records).
void ClearTableUsers(TTableList& list);
