// The instrument and macro libraries: the files of the library folders ("InstrDir", "MacroDir") as
// two trees of InstrumentMenuNode, from which the structure windows build their insert-from-file
// menus. Every file node carries the command id of its menu item: macros 8000 to 9999, instruments
// 10000 to 11999, in the order in which the scan meets the files. UI thread only.
#pragma once

#include "Files/FileName_GP.h"
#include "Files/FileTypeHandle_GP.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InstrumentMenuNode {
public:
    // A root: depth 0, value -1, no file.
    InstrumentMenuNode() = default;
    InstrumentMenuNode(const InstrumentMenuNode&) = delete;
    InstrumentMenuNode& operator=(const InstrumentMenuNode&) = delete;
    // Deletes the children with their trees.
    virtual ~InstrumentMenuNode() = default;

    // A new child with value -1 and an empty file name, depth one more than this node's, appended.
    virtual InstrumentMenuNode* CreateChild();
    // A new child with the file and the value, placed before the first child whose key sorts after
    // its key (children with an equal key keep their order, the new one after them). The key is the
    // base name for a file and the directory part for anything else; keys compare as unsigned
    // bytes, a shorter key before a longer one with the same beginning.
    InstrumentMenuNode* AddChildSorted(const QX::GP::FileName& file, int32_t value);
    // Deletes every child (the node itself stays).
    void DeleteChildren() { mChildren.clear(); }

    const std::vector<std::unique_ptr<InstrumentMenuNode>>& Children() const { return mChildren; }
    InstrumentMenuNode* Parent() const { return mpParent; }
    int32_t Depth() const { return mDepth; }
    // -1 new, 0 a folder, else the command id of a file.
    int32_t Value() const { return mValue; }
    const QX::GP::FileName& File() const { return mFile; }
    // The first node of the tree below this one, depth first, whose value is the id (null: none).
    const InstrumentMenuNode* FindValue(int32_t id) const;

private:
    std::string SortKey() const;

    std::vector<std::unique_ptr<InstrumentMenuNode>> mChildren;
    InstrumentMenuNode* mpParent = nullptr;
    int32_t mDepth = 0;
    int32_t mValue = -1;
    QX::GP::FileName mFile;
};

// The program's two library trees.
InstrumentMenuNode& InstrumentLibraryRoot();
InstrumentMenuNode& MacroLibraryRoot();

// Folders are entered only below nodes of a depth under this.
constexpr int32_t kLibraryMaxDepth = 4;
constexpr int32_t kFirstMacroCommand = 8000;
constexpr int32_t kLastMacroCommand = 9999;
constexpr int32_t kFirstInstrumentCommand = 10000;
constexpr int32_t kLastInstrumentCommand = 11999;

// Adds the entries of the folder below the node: sub-folders (as folder nodes, value 0, scanned in
// turn while the node's depth is below kLibraryMaxDepth) and the files of the type, numbered from
// nextId on; the scan stops when nextId passes lastId.
void ScanLibraryFolder(InstrumentMenuNode& node, const QX::GP::FileName& folder, QX::GP::FileTypeHandle type,
                       int32_t& nextId, int32_t lastId);
// Empty the tree and scan the folder (the settings "InstrDir" and "MacroDir" when no folder is
// given) for instrument (macro) files. True.
bool RebuildInstrumentLibrary(const std::string& folder);
bool RebuildMacroLibrary(const std::string& folder);
// Called after every rebuild of either tree (null: nobody); the browsers show the folders again.
void SetLibraryRebuiltListener(void (*listener)());
