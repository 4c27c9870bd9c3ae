/*
 * Fills two trees of folders and files from disk and numbers the files as menu commands. A rebuild
 * empties its tree, takes the given folder or the one in the settings, finds the file type by
 * extension and starts the recursive scan. One id counter runs by reference through all levels, so
 * ids stay unique within a tree and follow the search order, not the sorted order of the nodes.
 * Node pointers taken before a rebuild are invalid after it.
 */
#include "InstrumentLibrary.h"

#include "Settings.h"
#include "TStr.h"

#include "Files/FileSearch_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>

InstrumentMenuNode* InstrumentMenuNode::CreateChild() {
    auto child = std::make_unique<InstrumentMenuNode>();
    child->mpParent = this;
    child->mDepth = mDepth + 1;
    mChildren.push_back(std::move(child));
    return mChildren.back().get();
}

std::string InstrumentMenuNode::SortKey() const {
    return mFile.kind() == QX::GP::kKindFile ? mFile.baseName() : mFile.directory();
}

InstrumentMenuNode* InstrumentMenuNode::AddChildSorted(const QX::GP::FileName& file, int32_t value) {
    InstrumentMenuNode* child = CreateChild();
    child->mFile = file;
    child->mValue = value;
    // The child stands last; it moves before the first earlier child whose key is greater.
    std::unique_ptr<InstrumentMenuNode> made = std::move(mChildren.back());
    // Drops the slot that the move left null; the search below would otherwise dereference it.
    mChildren.pop_back();
    const std::string key = made->SortKey();
    // std::string compares its characters as unsigned bytes.
    const auto at = std::find_if(
        mChildren.begin(), mChildren.end(),
        [&](const std::unique_ptr<InstrumentMenuNode>& other) { return other->SortKey() > key; });
    // Only a strictly greater key stops the search: a second "Lead" among "Bass", "Lead", "Pad"
    // lands before "Pad". Later insertions shift the owning pointers, so the returned node address
    // stays valid.
    return mChildren.insert(at, std::move(made))->get();
}

// The node's own value is not tested. Every folder holds 0, so only a nonzero id can single out a
// file.
const InstrumentMenuNode* InstrumentMenuNode::FindValue(int32_t id) const {
    for (const auto& child : mChildren) {
        if (child->mValue == id) return child.get();
        if (const InstrumentMenuNode* found = child->FindValue(id)) return found;
    }
    return nullptr;
}

InstrumentMenuNode& InstrumentLibraryRoot() {
    static InstrumentMenuNode root;
    return root;
}

InstrumentMenuNode& MacroLibraryRoot() {
    static InstrumentMenuNode root;
    return root;
}

void ScanLibraryFolder(InstrumentMenuNode& node, const QX::GP::FileName& folder, QX::GP::FileTypeHandle type,
                       int32_t& nextId, int32_t lastId) {
    QX::GP::FileSearch search(QX::GP::FileTypeHandle(), folder, false);
    QX::GP::FileName entry;
    // The id is tested before the search advances. With macro ids 8000 to 9999 the 2000th file
    // takes 9999, the counter becomes 10000, and the loops of all enclosing folders end too.
    while (nextId <= lastId && search.next(entry)) {
        if (entry.kind() == QX::GP::kKindDirectory) {
            // The root has depth 0, so folder nodes reach depth 4. Files in such a folder are
            // still added, at depth 5, but its sub-folders are skipped.
            if (node.Depth() >= kLibraryMaxDepth) continue;
            InstrumentMenuNode* inner = node.AddChildSorted(entry, 0);
            ScanLibraryFolder(*inner, entry, type, nextId, lastId);
        } else if (entry.kind() == QX::GP::kKindFile && entry.fileType() == type) {
            node.AddChildSorted(entry, nextId++);
        }
    }
}

namespace {

void (*gLibraryRebuilt)() = nullptr;

bool RebuildLibrary(InstrumentMenuNode& root, const std::string& folder, const char* setting,
                    const char* extension, int32_t firstId, int32_t lastId) {
    // Emptied before the early returns, so a missing folder setting or file type leaves an empty
    // tree.
    root.DeleteChildren();
    const std::string path = folder.empty() ? GetSettingString(TStr(setting), TStr("")).GetText() : folder;
    if (path.empty()) return true;
    using FTM = QX::GP::FileTypeManager;
    const QX::GP::FileTypeHandle type = FTM::findTypeByExtension(extension);
    // Without the registered type every file would be taken for one.
    if (type == FTM::getStandardType(QX::GP::kStandardTypeUnknown)) return true;
    QX::GP::FileName start;
    start.setParentDirectory(path);
    int32_t nextId = firstId;
    ScanLibraryFolder(root, start, type, nextId, lastId);
    return true;
}

} // namespace

bool RebuildInstrumentLibrary(const std::string& folder) {
    const bool rebuilt = RebuildLibrary(InstrumentLibraryRoot(), folder, "InstrDir", "ism",
                                        kFirstInstrumentCommand, kLastInstrumentCommand);
    if (gLibraryRebuilt != nullptr) gLibraryRebuilt();
    return rebuilt;
}

bool RebuildMacroLibrary(const std::string& folder) {
    const bool rebuilt =
        RebuildLibrary(MacroLibraryRoot(), folder, "MacroDir", "mdl", kFirstMacroCommand, kLastMacroCommand);
    if (gLibraryRebuilt != nullptr) gLibraryRebuilt();
    return rebuilt;
}

void SetLibraryRebuiltListener(void (*listener)()) {
    gLibraryRebuilt = listener;
}
