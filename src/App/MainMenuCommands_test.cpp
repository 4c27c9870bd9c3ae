// The main menu bar against the main controller's command table: every item of the bar has exactly
// one row, every row is reached by an item, and the controller answers for its own rows only.
#include "MenuBar.h"
#include "MenuCommandId.h"
#include "TTessorn.h"
#include "TessornCmdHandler.h"
#include "TessornCommandTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void CollectItemIds(const std::vector<MenuEntry>& entries, std::vector<int32_t>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::kItem) ids.push_back(e.id);
        if (e.kind == MenuEntry::kSubMenu) CollectItemIds(e.items, ids);
    }
}

TEST(MainMenuCommands, EveryItemHasExactlyOneRowAndEveryRowAnItem) {
    std::vector<int32_t> ids;
    CollectItemIds(MainMenuBar(), ids);
    ASSERT_GT(ids.size(), 50u);
    const std::span<const TessornCommand> table = TTessorn::CommandTable();
    std::vector<int> reached(table.size(), 0);
    for (const int32_t id : ids) {
        int rows = 0;
        for (std::size_t r = 0; r < table.size(); ++r) {
            if (!table[r].Holds(id)) continue;
            ++rows;
            ++reached[r];
        }
        EXPECT_EQ(rows, 1) << "item " << id;
        const TessornCommand* found = TTessorn::FindCommand(id);
        ASSERT_NE(found, nullptr) << "item " << id;
        EXPECT_TRUE(found->Holds(id)) << "item " << id;
    }
    for (std::size_t r = 0; r < table.size(); ++r) {
        EXPECT_LE(table[r].first, table[r].last) << "row " << table[r].first;
        EXPECT_GT(reached[r], 0) << "row " << table[r].first << ".." << table[r].last << " has no item";
    }
    EXPECT_EQ(TTessorn::FindCommand(4242), nullptr);
}

// The controller knows the ids of its rows in every phase and leaves those of other targets to
// them; its rows without an enabled question are enabled, those without a checked one unchecked.
TEST(MainMenuCommands, TheControllerAnswersForItsOwnRowsOnly) {
    TTessorn controller;
    std::vector<int32_t> ids;
    CollectItemIds(MainMenuBar(), ids);
    for (const int32_t id : ids) {
        const TessornCommand* row = TTessorn::FindCommand(id);
        ASSERT_NE(row, nullptr) << "item " << id;
        const bool own = row->target == TessornCommand::kController;
        int32_t enabled = 1, checked = 1;
        EXPECT_EQ(controller.HandleCommand(id, TessornCmdHandler::kPhaseEnabled, &enabled), own)
            << "item " << id;
        EXPECT_EQ(controller.HandleCommand(id, TessornCmdHandler::kPhaseChecked, &checked), own)
            << "item " << id;
        if (!own) {
            EXPECT_EQ(enabled, 0) << "item " << id;
            EXPECT_EQ(checked, 0) << "item " << id;
            continue;
        }
        if (row->enabled == nullptr) {
            EXPECT_EQ(enabled, 1) << "item " << id;
        }
        if (row->checked == nullptr) {
            EXPECT_EQ(checked, 0) << "item " << id;
        }
    }
}

} // namespace
