// Tool windows opened from placement records on the run's X server: the size of the largest form
// where the record names none, the record's own size and owner where it names them.
#include "UiaTestProgram_test.h"

#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GuiTest_WIN32.h"
#include "KglGuiTest_WIN32_test.h"
#include "Init_KGL.h"
#include "ResourceManager_KGL.h"
#include "ToolWindows_WIN32.h"

#include <gtest/gtest.h>

namespace {

namespace gui = tessorn::testing::gui;
using QX::UIA::WindowDescription;

constexpr int kSplashForm = 28; // 468 x 326

class ToolWindows : public kgltest::KglGuiTest {
protected:
    ToolWindows() : KglGuiTest(60) {}

    // The form from the program's resources in the window's form manager, which owns it.
    template <class W> QX::KGL::Form* AddForm(QX::KGL::Window<W>& window) {
        window.setResourceManager(&resources);
        QX::KGL::FormManager& manager = *window.getFormManager();
        manager.setOwnsForms(true);
        auto* form = new QX::KGL::Form;
        // EXPECT and not ASSERT, as a fatal assertion returns without a value and cannot stand in
        // a function that returns one.
        EXPECT_GE(manager.appendFormFromResource(form, kSplashForm, true), 0);
        return form;
    }

    // Only the position flag is set, so the record names no size: At(40, 50) gives an area from
    // (40, 50) to (40, 50), without width or height.
    static WindowDescription At(int x, int y) {
        WindowDescription d;
        d.flags = WindowDescription::kPosition;
        d.area = TArea(x, y, x, y);
        return d;
    }

    // A client rectangle starts at 0, 0, so its right and bottom are the size. If the call fails,
    // the zeroed rectangle gives 0 x 0.
    static SIZE ClientSize(QX::UIA::WindowBase& window) {
        RECT r{};
        GetClientRect(static_cast<HWND>(window.getHandle()), &r);
        return {r.right - r.left, r.bottom - r.top};
    }
};

TEST_F(ToolWindows, ARecordWithoutSizeTakesTheFormsSizeAndOneWithASizeKeepsIt) {
    QX::KGL::Window<QX::UIA::PopupWindow> sized, given;
    const QX::KGL::Size form = AddForm(sized)->getSize();
    AddForm(given);
    // Guards the comparison below, which two empty sizes would also pass.
    ASSERT_GT(form.width, 0);

    tessorn::gui::OpenToolWindow(sized, At(40, 50));
    ASSERT_NE(sized.getHandle(), nullptr);
    EXPECT_EQ(ClientSize(sized).cx, form.width);
    EXPECT_EQ(ClientSize(sized).cy, form.height);
    EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(sized.getHandle()))) << "showing is the caller's step";

    WindowDescription placement = At(60, 70);
    // Added to the position flag, these make the area count as the client size: 260 - 60 = 200
    // wide and 170 - 70 = 100 high. The form is larger, so a window sized from its form would fail
    // the checks.
    placement.flags |= WindowDescription::kSize | WindowDescription::kClientSize;
    placement.area = TArea(60, 70, 260, 170);
    tessorn::gui::OpenToolWindow(given, placement);
    EXPECT_EQ(ClientSize(given).cx, 200);
    EXPECT_EQ(ClientSize(given).cy, 100);
    sized.destroy();
    given.destroy();
}

TEST_F(ToolWindows, TheRecordsOwnerGoesBeforeTheContainers) {
    QX::KGL::Window<QX::UIA::PopupWindow> container, other;
    AddForm(container);
    AddForm(other);
    // These two are opened first because their handles must exist when the next windows name them
    // as owners.
    tessorn::gui::OpenToolWindow(container, At(10, 10));
    tessorn::gui::OpenToolWindow(other, At(20, 20));

    // Both windows have the first as their container's window; the second names another owner.
    QX::KGL::Window<QX::UIA::PopupWindow> plain(&container), named(&container);
    AddForm(plain);
    AddForm(named);
    tessorn::gui::OpenToolWindow(plain, At(30, 30));
    WindowDescription placement = At(40, 40);
    // The flag goes with the pointer; the plain window's record has neither and so falls back to
    // its container.
    placement.flags |= WindowDescription::kParent;
    placement.parent = &other;
    tessorn::gui::OpenToolWindow(named, placement);

    // Asks the window system for the owner, so the checks see the real window and not the record.
    auto owner = [](QX::UIA::WindowBase& w) { return GetWindow(static_cast<HWND>(w.getHandle()), GW_OWNER); };
    EXPECT_EQ(owner(plain), static_cast<HWND>(container.getHandle()));
    EXPECT_EQ(owner(named), static_cast<HWND>(other.getHandle()));
    // Owned windows go before their owners, since destroying an owner also destroys the windows it
    // owns.
    for (QX::UIA::WindowBase* w :
         {static_cast<QX::UIA::WindowBase*>(&named), static_cast<QX::UIA::WindowBase*>(&plain),
          static_cast<QX::UIA::WindowBase*>(&other), static_cast<QX::UIA::WindowBase*>(&container)})
        w->destroy();
}

} // namespace
