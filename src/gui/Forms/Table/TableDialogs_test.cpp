// The table dialogs' forms loaded from their resources and driven through their controls: the size
// dialog makes, sizes and refuses tables (with its messages), and never keeps a table it could not
// size; the processing dialog works on the selected region only, leaves the table alone for a zero
// offset or shift, scales uniformly while unlinked and by a ramp while linked, and quantizes the
// draw value.
#include "TableDialogs.h"

#include "DocumentAccess.h"
#include "EditTestSupport_test.h"
#include "Init_KGL.h"
#include "MessageRecorder.h"
#include "ModuleTypeId.h"
#include "ResourceManager_KGL.h"
#include "ResourceStream_KGL.h"
#include "SwitchControl_KGL.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "ValueEditControl_KGL.h"
#include "ViewParams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace table_dialogs_test {

class TableDialogsTest : public ::testing::Test {
protected:
    // KGL has to be running before the resources open. The flag is set right after the start
    // succeeds, because gtest calls TearDown even when an assertion here has failed, and KGL must
    // then be left only if it was entered.
    void SetUp() override {
        ASSERT_TRUE(QX::KGL::InitKGL(QX::KGL::kKGLVersion, QX::KGL::kKGLBuild));
        started = true;
        if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
        ASSERT_TRUE(resources.open(0, 0));
        s = std::make_unique<edittest::EditStructure>();
        module = s->Create(MT_EventTable);
        // The module's own table (a new module has none yet).
        if (TableOf(*module) == nullptr) module->SetTable(new TRealArray(EnsembleOf(*module)));
        // Messages recorded while the module was made are dropped, so a test sees only those its
        // form causes.
        tessorn::testing::clearRecordedMessages();
    }
    // Runs against the order of SetUp: what was built on the resources goes first, then the
    // resources close, and KGL is left last.
    void TearDown() override {
        s.reset();
        resources.close();
        if (started) QX::KGL::ExitKGL();
    }

    // The form gets no dialog, so a close request shows only in WasClosed. The resource manager
    // must be set before loading, which reads from it. Failures are EXPECTs because gtest's ASSERT
    // macros need a function returning void. The form uses the fixture's resources, so it must be
    // destroyed before TearDown.
    template <class F> std::unique_ptr<F> Load() {
        auto form = std::make_unique<F>(module, nullptr);
        form->setResourceManager(&resources);
        EXPECT_TRUE(form->loadFromResource(F::kFormId));
        EXPECT_EQ(form->getReadError(), "");
        form->updateAppearance();
        return form;
    }
    // Null when the form has no such control or it is of another type.
    static QX::KGL::ValueEditControl* Edit(QX::KGL::Form& form, int32_t id) {
        return dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(id));
    }
    // A value typed into the edit (its own notification, final).
    static void Enter(QX::KGL::Form& form, int32_t id, float value) {
        // A failed assertion leaves only this helper, not the calling test, which runs on.
        QX::KGL::ValueEditControl* edit = Edit(form, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setValue(value, true, 0, nullptr, true);
    }
    // Calls the form's listener directly with a value-changed event carrying 1. The switch itself
    // is not set, so it keeps its own value.
    static void Press(QX::KGL::Form& form, int32_t id) {
        auto* button = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(id));
        ASSERT_NE(button, nullptr) << id;
        QX::KGL::SwitchEvent e{QX::KGL::kNotifyValueChanged, nullptr, 1};
        dynamic_cast<QX::KGL::ControlListener&>(form).controlChanged(id, QX::KGL::kNotifyValueChanged, &e);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : tessorn::testing::recordedMessages())
            texts.push_back(m.text);
        return texts;
    }
    // The table's values row after row.
    std::vector<float> Values() const {
        // Stays empty when the module has no table.
        std::vector<float> values;
        const TRealArray* t = TableOf(*module);
        for (int32_t y = 0; t != nullptr && y < t->mY; ++y)
            for (int32_t x = 0; x < t->mX; ++x)
                values.push_back(t->At(x, y));
        return values;
    }
    // A table of 4 by 2 holding 1 to 8, with the selection given.
    TRealArray& Filled(int32_t x, int32_t width, int32_t y, int32_t height) {
        // The index runs along the rows: i = 5 goes to column 1 of row 1 and stores 6. The
        // arguments are the first column, the column count, the first row and the row count, so
        // (1, 2, 0, 2) selects columns 1 and 2 of both rows.
        TRealArray* t = TableOf(*module);
        EXPECT_NE(t, nullptr);
        t->SetSize(4, 2);
        for (int32_t i = 0; i < 8; ++i)
            t->At(i % 4, i / 4) = static_cast<float>(i + 1);
        // Cleared after the fill, so a nonzero flag later comes from the form's work and not from
        // this setup.
        t->mModified.store(0);
        TableViewParamsOf(*module)->SetCellSelection(x, width, y, height);
        return *t;
    }

    bool started = false;
    QX::KGL::ResourceManager resources;
    std::unique_ptr<edittest::EditStructure> s;
    TSModul* module = nullptr;
};

TEST_F(TableDialogsTest, WithoutATableTheSizeDialogOpensAtOneByOneAndApplyMakesOne) {
    // SetUp gave the module a table; this takes it away again.
    module->SetTable(nullptr);
    ASSERT_EQ(TableOf(*module), nullptr);
    auto form = Load<TableSizeForm>();
    EXPECT_FLOAT_EQ(Edit(*form, TableSizeForm::kX)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(Edit(*form, TableSizeForm::kY)->getValue(), 1.0f);
    Enter(*form, TableSizeForm::kX, 16.0f);
    Enter(*form, TableSizeForm::kY, 3.0f);
    Press(*form, TableSizeForm::kApply);
    const TRealArray* table = TableOf(*module);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->mX, 16);
    EXPECT_EQ(table->mY, 3);
    // The new table must be registered with exactly one client, the module it was made for.
    ASSERT_EQ(table->GetClientCount(), 1);
    EXPECT_EQ(table->GetClients()[0], module);
    EXPECT_TRUE(form->WasClosed());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TableDialogsTest, SizeDialogCasesOfAnExistingTable) {
    // An accepted size closes the form, even when nothing changes. A refused one leaves both the
    // form open and the table at 4 by 2; half a row is refused just like no columns.
    const struct Case {
        const char* name;
        float x, y;
        std::vector<std::string> messages;
        bool closed;
        int32_t columns, rows;
    } cases[] = {
        {"same size", 4, 2, {}, true, 4, 2},
        {"wider and shorter", 6, 1, {}, true, 6, 1},
        {"no columns", 0, 2, {"Invalid size! Dimensions must be greater than 0!"}, false, 4, 2},
        {"no rows", 3, 0.5f, {"Invalid size! Dimensions must be greater than 0!"}, false, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tessorn::testing::clearRecordedMessages();
        // Restores 4 by 2 with 1 to 8, since the case before may have resized the table, as the 6
        // by 1 one does.
        Filled(0, 0, 0, 0);
        auto form = Load<TableSizeForm>();
        EXPECT_FLOAT_EQ(Edit(*form, TableSizeForm::kX)->getValue(), 4.0f);
        EXPECT_FLOAT_EQ(Edit(*form, TableSizeForm::kY)->getValue(), 2.0f);
        // Lowered so that 0 and 0.5 lie within the edits' range and the form's own check has to
        // refuse them.
        Edit(*form, TableSizeForm::kX)->setMinimum(0.0f);
        Edit(*form, TableSizeForm::kY)->setMinimum(0.0f);
        Enter(*form, TableSizeForm::kX, c.x);
        Enter(*form, TableSizeForm::kY, c.y);
        Press(*form, TableSizeForm::kApply);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(form->WasClosed(), c.closed);
        const TRealArray* table = TableOf(*module);
        EXPECT_EQ(table->mX, c.columns);
        EXPECT_EQ(table->mY, c.rows);
        // Values keep their places.
        EXPECT_FLOAT_EQ(table->At(1, 0), 2.0f);
    }
}

// More values than a table can hold: refused at once, and no empty table is left on the module;
// a later Apply makes one.
TEST_F(TableDialogsTest, ATableThatCannotBeMadeIsNotKept) {
    module->SetTable(nullptr);
    auto form = Load<TableSizeForm>();
    // Both sides are above zero, so this is not the invalid size case: about 10^12 values are
    // asked for, the message is a different one, and the form closes instead of staying open.
    Enter(*form, TableSizeForm::kX, 999999.0f);
    Enter(*form, TableSizeForm::kY, 999999.0f);
    Press(*form, TableSizeForm::kApply);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to create table!"});
    EXPECT_EQ(TableOf(*module), nullptr);
    EXPECT_TRUE(form->WasClosed());

    auto again = Load<TableSizeForm>();
    // Only the columns are typed; the rows keep the 1 that the form opens with when there is no
    // table.
    Enter(*again, TableSizeForm::kX, 2.0f);
    Press(*again, TableSizeForm::kApply);
    ASSERT_NE(TableOf(*module), nullptr);
    EXPECT_EQ(TableOf(*module)->mX, 2);
    // The limit is the largest int32_t, 2147483647: 46340 squared is 2147395600 and fits, 46341
    // squared is 2147488281 and does not. A side of zero never fits.
    EXPECT_TRUE(table_dialogs::FitsTable(46340, 46340));
    EXPECT_FALSE(table_dialogs::FitsTable(46341, 46341));
    EXPECT_FALSE(table_dialogs::FitsTable(0, 5));
}

TEST_F(TableDialogsTest, ProcessingWorksOnTheSelectedRegion) {
    using Floats = std::vector<float>;
    // The region is columns 1 and 2, holding 2, 3 and 6, 7; the outer columns must stay 1, 4, 5,
    // 8. Adding 10 gives 12, 13 and 16, 17. Rotating two columns by one swaps them. Unlinked, the
    // last typed 2 scales both columns, giving 4, 6 and 12, 14. Linked, 2 and 3 give 2*2, 3*3 and
    // 6*2, 7*3.
    const struct Case {
        const char* name;
        int32_t button;
        float add, rotateX, rotateY;
        bool linked;
        float factor, end; // typed in this order
        Floats after;
        bool modified;
    } cases[] = {
        {"add 0", TableProcessingForm::kAdd, 0, 0, 0, false, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"rotate 0", TableProcessingForm::kRotate, 0, 0, 0, false, 1, 1, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"add 10", TableProcessingForm::kAdd, 10, 0, 0, false, 1, 1, {1, 12, 13, 4, 5, 16, 17, 8}, true},
        {"rotate 1 column",
         TableProcessingForm::kRotate,
         0,
         1,
         0,
         false,
         1,
         1,
         {1, 3, 2, 4, 5, 7, 6, 8},
         true},
        // Unlinked: the end factor follows the scale factor typed last.
        {"scale unlinked",
         TableProcessingForm::kScale,
         0,
         0,
         0,
         false,
         3,
         2,
         {1, 4, 6, 4, 5, 12, 14, 8},
         true},
        // Linked: the first column by the scale factor, the last by the end factor.
        {"scale linked", TableProcessingForm::kScale, 0, 0, 0, true, 2, 3, {1, 4, 9, 4, 5, 12, 21, 8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fill, so results do not build on one another.
        TRealArray& table = Filled(1, 2, 0, 2);
        auto form = Load<TableProcessingForm>();
        EXPECT_FLOAT_EQ(Edit(*form, TableProcessingForm::kScaleFactor)->getValue(), 1.0f);
        EXPECT_FLOAT_EQ(Edit(*form, TableProcessingForm::kEndFactor)->getValue(), 1.0f);
        // The link has to be on before the factors are typed; while it is off, typing one changes
        // the other and the ramp would be lost.
        if (c.linked)
            dynamic_cast<QX::KGL::SwitchControl*>(form->getControl(TableProcessingForm::kLink))->setValue(1);
        Enter(*form, TableProcessingForm::kAddValue, c.add);
        Enter(*form, TableProcessingForm::kRotateX, c.rotateX);
        Enter(*form, TableProcessingForm::kRotateY, c.rotateY);
        Enter(*form, TableProcessingForm::kScaleFactor, c.factor);
        Enter(*form, TableProcessingForm::kEndFactor, c.end);
        // All the edits are filled in each case, but one button is pressed, so just that operation
        // may show in the values.
        Press(*form, c.button);
        EXPECT_EQ(Values(), c.after);
        // The flag must stay 0 for a zero offset or shift: equal values alone would not show that
        // the table was left unmarked.
        EXPECT_EQ(table.mModified.load() != 0, c.modified);
    }
}

TEST_F(TableDialogsTest, TheDrawValueIsQuantizedAndCloseCloses) {
    TRealArray& table = Filled(0, 1, 0, 1);
    table.SetMinimum(0.0f);
    table.SetMaximum(1.0f);
    // With a minimum of 0 and steps of 0.25, the typed 0.3 lies 1.2 steps up and comes out as one
    // step, 0.25.
    table.mStep = 0.25f;
    TableViewParamsOf(*module)->Set2DDrawValue(0.5f);
    auto form = Load<TableProcessingForm>();
    EXPECT_FLOAT_EQ(Edit(*form, TableProcessingForm::kDrawValue)->getValue(), 0.5f);
    Enter(*form, TableProcessingForm::kDrawValue, 0.3f);
    EXPECT_FLOAT_EQ(TableViewParamsOf(*module)->Get2DDrawValue(), 0.25f);
    // The edit must show the quantized value too, not the 0.3 that was typed.
    EXPECT_FLOAT_EQ(Edit(*form, TableProcessingForm::kDrawValue)->getValue(), 0.25f);
    EXPECT_FALSE(form->WasClosed());
    Press(*form, TableProcessingForm::kClose);
    EXPECT_TRUE(form->WasClosed());
}

} // namespace table_dialogs_test
