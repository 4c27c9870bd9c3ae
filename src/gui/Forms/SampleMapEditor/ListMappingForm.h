// The list page of the sample map editor window (form 100): one row per map entry with its key
// range, name, transposition (low key minus root key), velocities, root key, where its audio data
// lives, its file's state and folder. Keys, velocities and the root key are edited in the cells
// (whole numbers; anything else changes nothing); rows are selected (the selection lives in the
// map), sorted by clicking column titles (the order outlives the program in the settings
// "SampleMap SortPropertyRing  0".."9" and "SampleMap SortPropertyDirection  0".."9"), and audio
// files dropped on a row become single-key entries above it.
#pragma once

#include "SamplerClient.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace QX::GP {
class FileName;
}
namespace QX::KGL {
class ButtonMenuControl;
class LabelControl;
class ListControl;
} // namespace QX::KGL

// A typed cell's whole number (blanks around it and a sign allowed); false for anything else,
// also for a number beyond 32 bits.
bool ParseWholeNumber(const std::string& text, int32_t& value);

class ListMappingForm : public MapEditorForm {
public:
    static constexpr int32_t kFormId = 100;
    enum ControlId : int32_t { kOptionsMenu = 2, kTable = 3, kInfo = 4, kDisabledSwitch = 30 };
    // The entry properties, each shown in one column.
    enum Property : int32_t {
        kLowKey = 0,
        kHighKey = 1,
        kTranspose = 2,
        kLowVelocity = 3,
        kHighVelocity = 4,
        kData = 5,
        kFile = 6,
        kName = 7,
        kLocation = 8,
        kRootKey = 9,
    };
    static constexpr int32_t kPropertyCount = 10;
    // The "Options" items.
    enum Option : int32_t { kAutoMoveRootKey = 0, kIgnoreRootKeyOnLoad = 1, kSingleKeyMode = 2 };

    // The sort order: ring entry 0 the least significant property, entry 9 the most; one direction
    // per property (+1 ascending, -1 descending).
    struct SortOrder {
        std::vector<int32_t> ring;
        std::array<int32_t, kPropertyCount> direction{};
    };
    // The order left to right by columns, all ascending: ring 8, 6, 5, 9, 4, 3, 2, 7, 1, 0.
    static SortOrder DefaultSortOrder();
    // The stored order; missing, repeated or out-of-range settings fall back as the page does.
    static SortOrder ReadSortOrder();
    static void WriteSortOrder(const SortOrder& order);

    explicit ListMappingForm(MapEditorManager* manager);
    // Writes the sort order to the settings.
    ~ListMappingForm() override;

    void updateAppearance() override;
    void OnLoad();
    // Rebuilds the table from the map, selects the map's selected rows, sorts by the ring.
    void SetModule(TSModul* module) override;
    // The info label names the entry's file; its row is written again and selected.
    void SetEntry(TAudioFileMapEntry* entry) override;
    void FillRow(int32_t row, TAudioFileMapEntry* entry);
    void SetOptionChecks();
    // Adds the audio files as single-key entries from one above the row's high key (row -1: key 0).
    void AddFilesAtRow(const std::vector<QX::GP::FileName>& files, int32_t row);
    int32_t GetColumn(int32_t property) const;
    int32_t GetPropertyOfColumn(int32_t column) const;
    // Delete and Tab / Shift+Tab.
    int handleEvent(int code, void* record) override;
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }

    // A typed cell: the new text of the cell of the row and column applied to the row's entry.
    void ApplyCellText(int32_t row, int32_t column, const std::string& text);
    // A click on a column title: the column's property becomes the most significant key with the
    // direction the table gave the column.
    void ColumnSorted(int32_t column, int32_t direction);
    // Tab (backwards with Shift): the next entry in map order becomes the only selected one.
    void SelectNextEntry(bool backwards);

    const SortOrder& GetSortOrder() const { return mSort; }
    QX::KGL::ListControl* GetTable() const { return mTable; }
    std::string GetInfoText() const;
    bool IsAutoMoveRootKey() const { return mAutoMoveRootKey != 0; }
    bool IsSingleKeyMode() const { return mSingleKeyMode != 0; }
    // The shared "ignore RootKey when Loading from File" (on without a manager).
    bool IgnoresRootKey() const;
    void SetOption(int32_t option, bool on);

private:
    void SortTable();

    std::array<int32_t, kPropertyCount> mColumnOf{};
    SortOrder mSort;
    uint8_t mAutoMoveRootKey = 0;
    uint8_t mSingleKeyMode = 0;
    QX::KGL::ListControl* mTable = nullptr;
    QX::KGL::LabelControl* mInfo = nullptr;
    QX::KGL::ButtonMenuControl* mOptions = nullptr;
    bool mLoaded = false;
    std::string mInfoText;
};
