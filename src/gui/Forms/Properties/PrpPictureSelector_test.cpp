// The picture selector: its menu by the picture in the slot, the slot and the result of each
// choice (no picture, a picture of the table, a file, the properties dialog), and what Show puts
// on the menu's caption and the index field.
#include "PrpPictureSelector.h"

#include "FileChooser.h"
#include "PanelPicture.h"
#include "PanelPictureTestSupport_test.h"
#include "PopupMenu_KGL.h"
#include "SharedBmp.h"
#include "TTessorn.h"
#include "ValueEditControl_KGL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Answers the file dialog with a file, or cancels without one; records the titles asked.
class AnsweringChooser final : public FileChooser {
public:
    bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) override {
        // Recorded before the cancel check, so a cancelled dialog counts as asked too.
        titles.push_back(choice.title);
        if (answer.empty()) return false;
        chosen = QX::GP::FileName(answer);
        return true;
    }
    std::string answer;
    std::vector<std::string> titles;
};

// Runs a selector on real controls, with the file chooser and the properties dialog replaced, so
// no modal window opens. Tests act through Items and Choose, which send the same notifications as
// the menu button.
class PictureSelector : public ::testing::Test {
protected:
    void SetUp() override {
        // The chooser and the dialog hook are shared by the whole process, so the earlier ones are
        // kept for TearDown to put back.
        previousChooser = SetFileChooser(&chooser);
        previousDialog = PrpPictureSelector::SetPropertiesDialog(
            [this](TTessorn*, IBmp* picture) { shownProperties.push_back(picture); });
        selector.mpMenu = &menu;
        selector.mpIndex = &index;
        // Hands the controller to the selector, which the menu events use.
        selector.Show(nullptr, 0, &controller);
    }
    void TearDown() override {
        // The replaced hook captures this fixture and must be gone before the fixture is
        // destroyed.
        PrpPictureSelector::SetPropertiesDialog(previousDialog);
        SetFileChooser(previousChooser);
        // The picture table outlives a test; pictures left in it would show up in the next test's
        // menu texts.
        TBmpManager::Clear();
    }
    // Puts a picture into the shared table, which owns it; the returned pointer is good until the
    // table is cleared. The menu shows the name without its extension, "knob" for "knob.tga".
    static IBmp* Picture(const char* path, int frames) {
        auto picture = paneltest::PatternPicture(1, frames);
        // The picture is one pixel wide and has one row per frame.
        picture->setFrameCount(frames);
        return TBmpManager::MakeRecord(std::move(picture), TStr(path))->mpPicture.get();
    }
    // The texts of the menu filled for the slot, the selected one in brackets.
    std::string Items(IBmp* slot) {
        // The slot is a copy here, so filling the menu cannot alter the caller's picture.
        QX::KGL::MenuOpeningRecord opening{0, nullptr, &menu.getMenu()};
        EXPECT_EQ(selector.OnMenuEvent(slot, QX::KGL::kNotifyMenuClosed, &opening),
                  PrpPictureSelector::kNothing);
        const QX::KGL::PopupMenu& popup = menu.getMenu();
        std::string texts;
        for (int32_t i = 0; i < popup.getItemCount(); ++i) {
            const std::string text = popup.getItem(i)->separator ? "-" : popup.getItem(i)->text;
            texts += (i == popup.getSelectedIndex() ? "[" + text + "]" : text) + "|";
        }
        return texts;
    }
    // The item of the text chosen from the menu filled for the slot.
    int32_t Choose(IBmp*& slot, const std::string& text) {
        // Refilled for this slot, because the item indices depend on it: the first picture is item
        // 4 with an empty slot and item 5 once the properties item is there.
        Items(slot);
        const QX::KGL::PopupMenu& popup = menu.getMenu();
        for (int32_t i = 0; i < popup.getItemCount(); ++i)
            if (popup.getItem(i)->text == text) {
                QX::KGL::SwitchEvent chosen{QX::KGL::kNotifyValueChanged, nullptr, i};
                return selector.OnMenuEvent(slot, QX::KGL::kNotifyValueChanged, &chosen);
            }
        // The returned -1 is none of the selector's results, so the caller's comparison fails as
        // well.
        ADD_FAILURE() << "no item " << text;
        return -1;
    }

    // Members are destroyed in reverse order, so the selector goes before the controls and the
    // controller it points to.
    TTessorn controller;
    AnsweringChooser chooser;
    FileChooser* previousChooser = nullptr;
    PrpPictureSelector::PropertiesDialog previousDialog;
    std::vector<IBmp*> shownProperties;
    QX::KGL::ButtonMenuControl menu;
    QX::KGL::ValueEditControl index;
    PrpPictureSelector selector;
};

TEST_F(PictureSelector, TheMenuOffersThePropertiesOnlyWithAPicture) {
    IBmp* knob = Picture("knob.tga", 3);
    Picture("fader.tga", 1);
    EXPECT_EQ(Items(nullptr), "[<none>]|-| -> Open from file...|-|knob|fader|");
    EXPECT_EQ(Items(knob), "<none>|-| -> Open from file...| -> Picture Properties...|-|[knob]|fader|");
}

TEST_F(PictureSelector, EachChoiceLeavesItsPictureInTheSlot) {
    IBmp* knob = Picture("knob.tga", 3);
    IBmp* fader = Picture("fader.tga", 1);
    // Each row starts from its own slot, so the rows do not depend on one another. For "knob" with
    // the fader before, the menu has seven items and the choice is item 5, whose record leads back
    // to the knob.
    const struct Case {
        IBmp* before;
        const char* item;
        int32_t result;
        IBmp* after;
        size_t properties; // the properties dialogs shown
    } cases[] = {
        {knob, "<none>", PrpPictureSelector::kPictureChosen, nullptr, 0},
        {nullptr, "fader", PrpPictureSelector::kPictureChosen, fader, 0},
        {fader, "knob", PrpPictureSelector::kPictureChosen, knob, 0},
        {knob, " -> Picture Properties...", PrpPictureSelector::kPropertiesShown, knob, 1},
        // A cancelled file dialog.
        {knob, " -> Open from file...", PrpPictureSelector::kNothing, knob, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Emptied for each row so that the count covers this choice alone.
        shownProperties.clear();
        IBmp* slot = c.before;
        EXPECT_EQ(Choose(slot, c.item), c.result);
        EXPECT_EQ(slot, c.after);
        // Stops the test on a wrong count, so the next line does not read from an empty list.
        ASSERT_EQ(shownProperties.size(), c.properties);
        if (c.properties > 0) EXPECT_EQ(shownProperties[0], c.after);
    }
}

TEST_F(PictureSelector, AFileOpensItsPropertiesAndBecomesThePicture) {
    // The height of 6 is checked below to show that the slot holds the picture read from this
    // file.
    chooser.answer = paneltest::WriteTgaFile(*paneltest::PatternPicture(4, 6), "chosen.tga");
    IBmp* slot = nullptr;
    EXPECT_EQ(Choose(slot, " -> Open from file..."), PrpPictureSelector::kPictureChosen);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetHeight(), 6);
    EXPECT_EQ(std::string(TBmpManager::GetPictureName(slot).GetText()), "chosen");
    EXPECT_EQ(chooser.titles, std::vector<std::string>{"Load Image File"});
    // Loading shows the properties of the new picture once, without a separate menu choice.
    ASSERT_EQ(shownProperties.size(), 1u);
    EXPECT_EQ(shownProperties[0], slot);

    // A file that does not read as a picture: nothing to apply.
    const std::filesystem::path broken = std::filesystem::temp_directory_path() / "broken.tga";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // selector reads it.
    std::ofstream(broken, std::ios::binary) << "not a picture";
    chooser.answer = broken.string();
    IBmp* kept = slot;
    // The slot still holds the picture loaded above, so this also shows that a failed load does
    // not empty it.
    EXPECT_EQ(Choose(slot, " -> Open from file..."), PrpPictureSelector::kNothing);
    EXPECT_EQ(slot, kept);
}

TEST_F(PictureSelector, ShowPutsTheNameOnTheMenuAndTheIndexInItsField) {
    IBmp* knob = Picture("knob.tga", 4);
    // For 4 frames, index 2 gives value 2 of maximum 3, while a negative index gives 4 of 4 and
    // hides the field. The -1 pair in the last row is filler and is not compared.
    const struct Case {
        IBmp* picture;
        int32_t index;
        const char* caption;
        bool shown;
        float value, maximum;
    } cases[] = {
        {knob, 2, "knob", true, 2, 3},
        {knob, -1, "knob", false, 4, 4},
        {nullptr, 1, "<none>", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Shown again before each case, so a hidden field can only come from this call of Show.
        index.setVisible(true);
        selector.Show(c.picture, c.index, &controller);
        EXPECT_EQ(menu.getItem().getText(), c.caption);
        EXPECT_EQ(index.isVisible(), c.shown);
        if (c.picture == nullptr) {
            EXPECT_EQ(index.getText(), "?");
            // Without a picture Show leaves the value and maximum alone, so there is nothing more
            // to compare.
            continue;
        }
        EXPECT_EQ(index.getValue(), c.value);
        EXPECT_EQ(index.getMaximum(), c.maximum);
    }
}

} // namespace
