// The label page: a rename is one step; a Send keeps a name unique among the instrument's Sends;
// the same name, an empty one or "Off" for a Send changes nothing; the top module's name is shown
// read-only.
#include "PropertiesLabelForm.h"

#include "DocumentAccess.h"
#include "ModuleTypeId.h"
#include "PrpSubFormsTestSupport_test.h"
#include "TSModul.h"
#include "TextEditControl_KGL.h"

#include <vector>

namespace {

using subformtest::SubFormTest;
using LabelPage = SubFormTest;

// The name typed and confirmed in the page's field.
void Rename(PropertiesLabelForm& page, const std::string& text) {
    QX::KGL::TextEditEvent event{QX::UIA::kEventKeyDown, nullptr, text.c_str()};
    QX::KGL::TextEditControl* field = page.GetNameField();
    ASSERT_NE(field, nullptr);
    field->setTextString(text);
    page.controlChanged(PropertiesLabelForm::kNameField, QX::KGL::kNotifyValueChanged, &event);
}

TEST_F(LabelPage, RenamesAreOneStepAndSendNamesStayUnique) {
    std::vector<TSModul*> sends{s.Create(MT_Send), s.Create(MT_Send)};
    TSModul* noise = s.Create(MT_Noise);
    // The Sends enter the instrument's send map as when an ensemble is edited.
    for (int i = 0; i < 3; ++i)
        s.ensemble.Undo();
    for (int i = 0; i < 3; ++i)
        s.ensemble.Redo();
    const std::string taken = ModuleName(*sends[0]);
    const std::string own = ModuleName(*sends[1]);
    ASSERT_NE(taken, own);
    const struct Case {
        TSModul* module;
        std::string typed;
        bool recorded;
        std::string name; // the name afterwards ("" : the name before)
    } cases[] = {
        {noise, ModuleName(*noise), false, ""}, {noise, "Hiss", true, "Hiss"}, {noise, "", true, ""},
        {sends[1], "Off", false, ""},           {sends[1], "", false, ""},     {sends[1], own, false, ""},
        {sends[1], "Bus", true, "Bus"},
    };
    auto page = Load<PropertiesLabelForm>(nullptr);
    for (const Case& c : cases) {
        page->SetTarget(c.module, 0);
        const std::string before = ModuleName(*c.module);
        EXPECT_EQ(page->GetNameField()->getText(), before);
        const int steps = Steps();
        Rename(*page, c.typed);
        EXPECT_EQ(Steps(), steps + (c.recorded ? 1 : 0)) << c.typed;
        EXPECT_EQ(ModuleName(*c.module), c.recorded ? c.name : before) << c.typed;
    }
    // A Send renamed to another Send's name gets a new name built from it.
    page->SetTarget(sends[1], 0);
    Rename(*page, taken);
    const std::string renamed = ModuleName(*sends[1]);
    EXPECT_NE(renamed, taken);
    EXPECT_EQ(renamed.rfind(taken, 0), 0u) << renamed;
    s.undo().Undo();
    EXPECT_EQ(ModuleName(*sends[1]), "Bus");
}

TEST_F(LabelPage, TheFieldIsReadOnlyWithoutATargetAndForTheTop) {
    TSModul* noise = s.Create(MT_Noise);
    auto page = Load<PropertiesLabelForm>(nullptr);
    QX::KGL::TextEditControl* field = page->GetNameField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->getText(), "");
    page->SetTarget(noise, 0);
    EXPECT_FALSE(field->isReadOnly());
    page->SetTarget(s.top.get(), 0);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->getText(), ModuleName(*s.top));
    const int steps = Steps();
    Rename(*page, "Renamed");
    EXPECT_EQ(Steps(), steps);
    page->SetTarget(nullptr, 0);
    EXPECT_EQ(field->getText(), "");
    EXPECT_TRUE(field->isReadOnly());
}

} // namespace
