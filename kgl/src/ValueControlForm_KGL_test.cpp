/*
 * Loads a form resource holding a selector, a switch and a button menu, checks some of their
 * values, and writes the form back. The raw bytes are read first, separately from the form's own
 * load, to serve as the reference.
 */
#include "KglTestControls_test.h"
#include "KglTestResources_test.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "SelectorControl_KGL.h"
#include "SwitchControl_KGL.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace kgltest;

// The value controls' form, compiled from its text source at build time.
TEST_F(KglStarted, ValueControlFormLoadsByTypeNameAndWritesBackByteIdentically) {
    // The variable redirects the resource folder, and must be applied before the manager opens.
    if (const char* folder = std::getenv("TESSORN_KGL_RESOURCES")) QX::KGL::SetResourceFolder(folder);
    QX::KGL::ResourceManager res;
    ASSERT_TRUE(res.open(0, 0));
    auto raw = res.openResource(927, "FRM");
    ASSERT_NE(raw, nullptr);
    Bytes original(static_cast<size_t>(raw->getStorage()->getSize()));
    raw->readBytes(original.data(), static_cast<int>(original.size()));
    {
        // The form keeps using res, so this block destroys it before res is closed.
        QX::KGL::Form form;
        form.setResourceManager(&res);
        ASSERT_TRUE(form.loadFromResource(927)) << form.getReadError();
        EXPECT_TRUE(form.getReadError().empty()) << form.getReadError();
        auto* selector = dynamic_cast<QX::KGL::SelectorControl*>(form.getControl(1));
        auto* toggle = dynamic_cast<QX::KGL::SwitchControl*>(form.getControl(2));
        auto* menu = dynamic_cast<QX::KGL::ButtonMenuControl*>(form.getControl(3));
        ASSERT_NE(selector, nullptr);
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(selector->getMinimum(), -1.0f);
        EXPECT_EQ(selector->getDefaultValue(), 0.25f);
        EXPECT_EQ(toggle->getBehaviour(), 4);
        EXPECT_EQ(toggle->getItem().getText(), "On");
        EXPECT_EQ(menu->getMenu().getItemCount(), 3);
        EXPECT_EQ(menu->getMenu().getItem(2)->text, "Noise");
        // The byte comparison also covers stored fields that have no check of their own above.
        EXPECT_EQ(Written(form), original);
    }
    res.close();
}

} // namespace
