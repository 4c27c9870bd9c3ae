#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "ListControl_KGL.h"
#include "ResourceManager_KGL.h"
#include "TextEditControl_KGL.h"
#include "TreeControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace entryform_test {

using namespace kgltest;

struct EntryControlsForm : KglStarted {};

// The form compiled from its text source at build time: a value field, a text field, a list and a
// tree, made by their registered type names; written back it gives the same bytes.
TEST_F(EntryControlsForm, LoadsByTypeNameAndWritesBackByteIdentically) {
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(0, 0));
    auto raw = res.openResource(928, "FRM");
    ASSERT_NE(raw, nullptr);
    Bytes original(static_cast<size_t>(raw->getStorage()->getSize()));
    raw->readBytes(original.data(), static_cast<int>(original.size()));
    {
        QX::KGL::Form form;
        form.setResourceManager(&res);
        ASSERT_TRUE(form.loadFromResource(928));
        EXPECT_EQ(form.getReadError(), "");
        auto* value = dynamic_cast<QX::KGL::ValueEditControl*>(form.getControl(1));
        auto* text = dynamic_cast<QX::KGL::TextEditControl*>(form.getControl(2));
        auto* list = dynamic_cast<QX::KGL::ListControl*>(form.getControl(3));
        auto* tree = dynamic_cast<QX::KGL::TreeControl*>(form.getControl(4));
        ASSERT_NE(value, nullptr);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(value->getText(), "C-2");
        EXPECT_TRUE(text->isMultiLine());
        EXPECT_NE(list->getEditor(), nullptr) << "attached: its cell editor is in the form";
        EXPECT_TRUE(tree->isMultipleSelection());
        EXPECT_EQ(Written(form), original) << "the cell editor is not written";
    }
    res.close();
}

} // namespace entryform_test
