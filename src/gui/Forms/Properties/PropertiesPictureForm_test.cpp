// The picture properties form over its form: the picture's properties shown, each control's change
// written into the shared picture at once (the frame fields derived again from the picture), the
// preview following, and "CLOSE".
#include "PropertiesPictureForm.h"

#include "FunctionPagesTestSupport_test.h"
#include "PanelPicture.h"
#include "PicturePreviewControl.h"
#include "SharedBmp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for one picture and its form at a time. A test calls Open first, then drives the
// controls by id and reads the results from the picture itself or from Fields().
class PictureForm : public functionpagetest::PageTest {
protected:
    // The order matters: the form keeps a plain pointer to a picture that the table's record owns,
    // so the form goes before the table is cleared. It was also given the address of the fixture's
    // resources, so it goes before the base tears down.
    void TearDown() override {
        form.reset();
        TBmpManager::Clear();
        PageTest::TearDown();
    }
    // A registered picture of w x h pixels and its form, loaded.
    IBmp* Open(int32_t w, int32_t h, const char* path = "strip.tga") {
        // Ownership moves into the table's record; the pointer kept in `picture` is valid until
        // TBmpManager::Clear().
        auto bmp = std::make_unique<IBmp>();
        EXPECT_TRUE(bmp->create(w, h));
        // A known start, so that a count seen later comes from the control under test.
        bmp->setFrameCount(1);
        picture = TBmpManager::MakeRecord(std::move(bmp), TStr(path))->mpPicture.get();
        form = std::make_unique<PropertiesPictureForm>(picture);
        // Set ahead of the load, which looks the form up by its id.
        form->setResourceManager(&resources);
        EXPECT_TRUE(form->loadFromResource(PropertiesPictureForm::kFormId));
        EXPECT_EQ(form->getReadError(), "");
        return picture;
    }
    // Count, frame width and frame height as the fields show them.
    std::string Fields() const {
        // The cast to int drops any fraction, which keeps the expected strings short, such as "6
        // 33 x 10".
        return std::to_string(static_cast<int>(Value(*form, PropertiesPictureForm::kFrameCount))) + " " +
               std::to_string(static_cast<int>(Value(*form, PropertiesPictureForm::kFrameWidth))) + " x " +
               std::to_string(static_cast<int>(Value(*form, PropertiesPictureForm::kFrameHeight)));
    }

    IBmp* picture = nullptr;
    std::unique_ptr<PropertiesPictureForm> form;
};

// The rows follow the division in onControlEvent: 400 / 100 = 4 frames; 400 / 500 = 0, raised to
// 1; 200 / 40 = 5; 200 / 30 = 6, whose width reads back as 33 instead of the 30 entered; and a
// count of 8 gives a height of 400 / 8 = 50. Height entries end in layout 1 and width entries in
// layout 2.
TEST_F(PictureForm, FrameFieldsSetTheFramesAndShowWhatThePictureGives) {
    const struct Case {
        int32_t w, h;
        int32_t field;
        float value;
        int32_t layout;
        const char* fields;
    } cases[] = {
        {100, 400, PropertiesPictureForm::kFrameHeight, 100, 1, "4 100 x 100"},
        {100, 400, PropertiesPictureForm::kFrameHeight, 500, 1, "1 100 x 400"},
        {200, 10, PropertiesPictureForm::kFrameWidth, 40, 2, "5 40 x 10"},
        {200, 10, PropertiesPictureForm::kFrameWidth, 30, 2, "6 33 x 10"},
        {100, 400, PropertiesPictureForm::kFrameCount, 8, 1, "8 100 x 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Open(c.w, c.h);
        Enter(*form, c.field, c.value);
        EXPECT_EQ(picture->getFrameLayout(), c.layout);
        EXPECT_EQ(Fields(), c.fields);
        ASSERT_NE(form->GetPreview(), nullptr);
        EXPECT_EQ(form->GetPreview()->GetFrameCount(), picture->getFrameCount()) << "the preview follows";
        // The next row opens a new picture, so this one is released in the same order as in
        // TearDown.
        form.reset();
        TBmpManager::Clear();
    }
}

// The count of 4 survives both clicks while the divided side changes: 100 / 4 = 25 wide at full
// height, then 400 / 4 = 100 high at full width again.
TEST_F(PictureForm, HorizontalLaysTheFramesSideBySide) {
    Open(100, 400);
    Enter(*form, PropertiesPictureForm::kFrameHeight, 100);
    ASSERT_EQ(Fields(), "4 100 x 100");
    Click(*form, PropertiesPictureForm::kHorizontal);
    EXPECT_EQ(picture->getFrameLayout(), 2);
    EXPECT_EQ(Fields(), "4 25 x 400");
    Click(*form, PropertiesPictureForm::kHorizontal);
    EXPECT_EQ(Fields(), "4 100 x 100");
}

TEST_F(PictureForm, SwitchesAndBordersGoIntoThePicture) {
    Open(64, 64);
    // Set on the picture behind the form's back, so the switches can show it only after the update
    // below reads the picture again.
    picture->setLeftRightBorders(true);
    picture->setTopBottomBorders(true);
    form->updateAppearance();
    EXPECT_EQ(State(*form, PropertiesPictureForm::kVerticalResize), 1);
    // Vertical off keeps horizontal.
    Click(*form, PropertiesPictureForm::kVerticalResize);
    // Both bits were set (3); clearing the vertical bit 1 leaves 2.
    EXPECT_EQ(picture->getBorderFlags(), 2);
    Click(*form, PropertiesPictureForm::kAlpha);
    EXPECT_TRUE(picture->isTransparent());
    // One row per border, with a member pointer to its getter, so a setter wired to the wrong side
    // fails. 4.6 checks the rounding to 5, and 0 is the lowest value accepted.
    const struct {
        int32_t id;
        float value;
        uint32_t (IBmp::*get)() const;
        uint32_t expected;
    } borders[] = {
        {PropertiesPictureForm::kBorderTop, 3, &IBmp::getTopBorder, 3},
        {PropertiesPictureForm::kBorderBottom, 4.6f, &IBmp::getBottomBorder, 5},
        {PropertiesPictureForm::kBorderLeft, 7, &IBmp::getLeftBorder, 7},
        {PropertiesPictureForm::kBorderRight, 0, &IBmp::getRightBorder, 0},
    };
    for (const auto& b : borders) {
        Enter(*form, b.id, b.value);
        EXPECT_EQ((picture->*b.get)(), b.expected) << b.id;
    }
    // Shown again by a later update.
    auto again = std::make_unique<PropertiesPictureForm>(picture);
    // A second form on the same picture: it can know these values only from the picture, and
    // loading alone must fill its controls, as the test asks for no update.
    again->setResourceManager(&resources);
    ASSERT_TRUE(again->loadFromResource(PropertiesPictureForm::kFormId));
    EXPECT_EQ(Value(*again, PropertiesPictureForm::kBorderBottom), 5.0f);
    EXPECT_EQ(State(*again, PropertiesPictureForm::kAlpha), 1);
    EXPECT_EQ(State(*again, PropertiesPictureForm::kHorizontalResize), 1);
    EXPECT_EQ(State(*again, PropertiesPictureForm::kVerticalResize), 0);
}

TEST_F(PictureForm, TheNameIsThePicturesNameInTheTable) {
    Open(8, 8, "pictures/knob.tga");
    // Id 2 is kName. The cast to a reference throws if the control is missing its expected type,
    // which fails the test.
    const std::string shown = dynamic_cast<QX::KGL::TextEditControl&>(*form->getControl(2)).getText();
    EXPECT_EQ(shown, TBmpManager::GetPictureName(picture).GetText());
    const struct {
        // An emptied name does not read back as empty: the table gives "?" for it.
        const char* typed;
        const char* stored;
    } cases[] = {{"Big Knob", "Big Knob"}, {"", "?"}};
    for (const auto& c : cases) {
        Confirm(*form, PropertiesPictureForm::kName, c.typed);
        EXPECT_EQ(std::string(TBmpManager::GetPictureName(picture).GetText()), c.stored);
    }
}

// The counter proves that one click runs the action exactly once, which a listener registered
// twice would break. The height of 200 gives 400 / 200 = 2 frames, still there after the close.
TEST_F(PictureForm, CloseRunsTheDialogsCloseAndKeepsTheChanges) {
    Open(100, 400);
    int closed = 0;
    form->SetCloseAction([&] { ++closed; });
    Enter(*form, PropertiesPictureForm::kFrameHeight, 200);
    Click(*form, PropertiesPictureForm::kClose);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(picture->getFrameCount(), 2);
}

} // namespace
