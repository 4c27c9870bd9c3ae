// The gallery form (940) of every control type in a KGL window on the run's X server, driven by real
// mouse, wheel and key input: every step waits for what its input must cause before the next one
// goes out, and the screen shows the window's back buffer pixel for pixel.
#include "UiaTestProgram_test.h"

#include "Form_KGL.h"
#include "FormManager_KGL.h"
#include "GalleryPng_test.h"
#include "GuiTest_WIN32.h"
#include "KglGuiTest_WIN32_test.h"
#include "Init_KGL.h"
#include "ListControl_KGL.h"
#include "PopupMenu_KGL.h"
#include "ResourceManager_KGL.h"
#include "SelectorControl_KGL.h"
#include "SwitchControl_KGL.h"
#include "TextEditControl_KGL.h"
#include "TreeControl_KGL.h"
#include "ValueEditControl_KGL.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using QX::KGL::Control;
using QX::KGL::Form;
using QX::KGL::FormManager;
namespace gui = tessorn::testing::gui;

// What a control told its listeners: the code, the value of a 100001 (of the record each control
// type gives) and the text of a text field's 100001.
struct Notice {
    int32_t id;
    int32_t code;
    float value;
    std::string text;
};

class Listener : public QX::KGL::ControlListener {
public:
    bool controlChanged(int32_t id, int32_t code, void* data) override {
        if (code == QX::KGL::kNotifyFocusChanged || code == QX::KGL::kNotifyDraw) return false;
        Notice n{id, code, 0.0f, {}};
        if (code == QX::KGL::kNotifyValueChanged && data != nullptr) {
            if (id == 10 || id == 11)
                n.value = static_cast<QX::KGL::SelectorEvent*>(data)->value;
            else if (id >= 20 && id <= 30)
                n.value = static_cast<float>(static_cast<QX::KGL::SwitchEvent*>(data)->value);
            else if (id == 40 || id == 41)
                n.text = static_cast<QX::KGL::TextEditEvent*>(data)->text;
            else if (id >= 50 && id <= 52)
                n.value = static_cast<QX::KGL::ValueEditEvent*>(data)->value;
        }
        notices.push_back(n);
        return false;
    }
    // The codes the control gave, in order.
    std::vector<int32_t> codes(int32_t id) const {
        std::vector<int32_t> out;
        for (const Notice& n : notices)
            if (n.id == id) out.push_back(n.code);
        return out;
    }
    // The values of the control's 100001, in order.
    std::vector<float> values(int32_t id) const {
        std::vector<float> out;
        for (const Notice& n : notices)
            if (n.id == id && n.code == QX::KGL::kNotifyValueChanged) out.push_back(n.value);
        return out;
    }
    int count(int32_t id, int32_t code) const {
        int n = 0;
        for (const Notice& notice : notices)
            n += notice.id == id && notice.code == code ? 1 : 0;
        return n;
    }
    const Notice* last(int32_t id, int32_t code) const {
        for (auto it = notices.rbegin(); it != notices.rend(); ++it)
            if (it->id == id && it->code == code) return &*it;
        return nullptr;
    }
    std::vector<Notice> notices;
};

constexpr gui::Key kShift{VK_SHIFT, 0x2A};
constexpr gui::Key kControl{VK_CONTROL, 0x1D};
constexpr gui::Key kEscape{VK_ESCAPE, 0x01};
constexpr gui::Key kTab{VK_TAB, 0x0F};
constexpr gui::Key kEnter{VK_RETURN, 0x1C};
constexpr gui::Key kHome{VK_HOME, 0x47, true};
constexpr gui::Key kEnd{VK_END, 0x4F, true};
constexpr gui::Key kKeyC{'C', 0x2E};
constexpr gui::Key kKeyV{'V', 0x2F};

class KglGallery : public kgltest::KglGuiTest {
protected:
    KglGallery() : KglGuiTest(170, 1, 1) {}
    void SetUp() override {
        KglGuiTest::SetUp();
        if (!Ready()) return;
        // The module's start sets the popup menus' look.
        QX::KGL::PopupMenu::setDefaults(5, 0xff335478u, 0xff5080b0u, 0x80000000u, 0xffb0b0b0u, false);
        window.setResourceManager(&resources);
        manager().setOwnsForms(true);
        gallery = new Form;
        ASSERT_EQ(manager().appendFormFromResource(gallery, 940, true), 1);
        for (Control* control : gallery->getControls())
            control->addListener(&heard);
        FillListAndTree();
        value<QX::KGL::ValueEditControl>(50)->setValue(48.0f, false, 0, nullptr, true);
        value<QX::KGL::ValueEditControl>(51)->setValue(5.0f, false, 0, nullptr, true);
        value<QX::KGL::ValueEditControl>(52)->setValue(10.0f, false, 0, nullptr, true);

        QX::UIA::WindowDescription d;
        d.flags = QX::UIA::WindowDescription::kPosition;
        d.area = TArea(60, 60, 60, 60);
        window.create(d);
        ASSERT_NE(handle(), nullptr);
        window.show(true);
        gui::bringToFront(handle());
        ASSERT_TRUE(gui::pumpUntil([&] { return Shown(); }, 10000));
    }
    void TearDown() override {
        if (handle() != nullptr) {
            gui::sendLeftButton(false);
            window.destroy();
        }
        QX::KGL::PopupMenu::closeAll();
        // The library's own look again, which the menu tests that may run next expect.
        QX::KGL::PopupMenu::setDefaults(1, 0xffb0b0b0u, 0xffffffffu, 0xff0f0f0fu, 0xfff0f0f0u, false);
        KglGuiTest::TearDown();
    }

    // What program code puts into the list and the tree: columns, three rows, and a parent of two
    // children below a leaf.
    void FillListAndTree() {
        auto* list = value<QX::KGL::ListControl>(60);
        list->titles[0] = "Name";
        list->titles[1] = "Value";
        list->widths[0] = 90;
        list->widths[1] = 60;
        list->minimumWidths[0] = 40;
        list->minimumWidths[1] = 30;
        list->editable[0] = 1;
        // The first click on a title turns the direction: ascending.
        list->sortDirections[0] = -1;
        list->sortDirections[1] = -1;
        for (const auto& [name, number] : {std::pair{"gamma", "3"}, {"alpha", "1"}, {"beta", "2"}}) {
            const int32_t row = list->addRow();
            list->setCellText(row, 0, name, nullptr);
            list->setCellText(row, 1, number, nullptr);
        }
        list->updateLayout();
        auto* tree = value<QX::KGL::TreeControl>(70);
        tree->addNode(tree->getRoot(), "Filters", 1, false, nullptr);
        treeParent = tree->addNode(tree->getRoot(), "Oscillators", 2, false, nullptr);
        tree->addNode(treeParent, "Sine", 3, false, nullptr);
        tree->addNode(treeParent, "Saw", 4, false, nullptr);
        tree->updateLayout();
    }

    FormManager& manager() { return *window.getFormManager(); }
    HWND handle() { return static_cast<HWND>(window.getHandle()); }
    template <class T> T* value(int32_t id) {
        auto* control = dynamic_cast<T*>(gallery->getControl(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }

    bool Shown() {
        RECT frame;
        return IsWindowVisible(handle()) && GetForegroundWindow() == handle() && GetFocus() == handle() &&
               GetWindowRect(handle(), &frame) && frame.left == 60 && frame.top == 60;
    }

    static bool Until(const std::function<bool()>& done) { return gui::pumpUntil(done, 10000); }

    // Puts the pointer on the window's point; the window has taken the move when it returns.
    void Point(int x, int y) { ASSERT_TRUE(gui::pointClient(handle(), x, y)) << x << "," << y; }
    // Moves the pointer to the point until what the move causes holds: now and then the X server's
    // pointer reaches the point without the window being told, so the move is made again.
    bool MoveUntil(int x, int y, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!gui::pointClient(handle(), x, y)) continue;
            if (gui::pumpUntil(done, 2000)) return true;
        }
        return false;
    }
    // A press and a release at the point, each waited for by what it causes.
    void Click(int x, int y, const std::function<bool()>& pressed, const std::function<bool()>& released) {
        Point(x, y);
        ASSERT_TRUE(gui::sendLeftButton(true));
        ASSERT_TRUE(Until(pressed)) << "no press at " << x << "," << y;
        ASSERT_TRUE(gui::sendLeftButton(false));
        ASSERT_TRUE(Until(released)) << "no release at " << x << "," << y;
    }
    // Presses at the first point, moves in steps of at most 5 pixels to the second one while the
    // control holds the mouse, and releases there.
    void Drag(Control* control, int x0, int y0, int x1, int y1) {
        Point(x0, y0);
        ASSERT_TRUE(gui::sendLeftButton(true));
        ASSERT_TRUE(Until([&] { return control->hasMouseGrab(); })) << control->getId();
        const int steps = std::max({1, std::abs(x1 - x0) / 5, std::abs(y1 - y0) / 5});
        for (int i = 1; i <= steps; ++i)
            Point(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        ASSERT_TRUE(gui::sendLeftButton(false));
        ASSERT_TRUE(Until([&] { return !control->hasMouseGrab(); })) << control->getId();
    }
    // Two clicks at the point sent at once, so that the system makes the second a double click.
    void DoubleClick(int x, int y) {
        Point(x, y);
        ASSERT_TRUE(gui::sendLeftClicks(2));
    }
    // One notch of the wheel away from the user where the pointer is, with Shift held or not.
    void Wheel(bool shift) {
        if (shift) {
            ASSERT_TRUE(gui::queueKeys({{kShift, false}}));
            ASSERT_TRUE(Until([] { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }));
        }
        ASSERT_TRUE(gui::sendWheel(WHEEL_DELTA));
        if (shift) {
            ASSERT_TRUE(gui::queueKeys({{kShift, true}}));
        }
    }
    // The key pressed and released with Control or Shift held.
    static bool Chord(const gui::Key& held, const gui::Key& key) {
        return gui::queueKeys({{held, false}, {key, false}, {key, true}, {held, true}});
    }
    static std::string ClipboardText() {
        std::string text;
        if (!OpenClipboard(nullptr)) return "<not opened>";
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const auto* chars = static_cast<const char*>(GlobalLock(data))) text = chars;
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }

    // Every pixel of the client area on the screen that differs from the form manager's picture, or
    // -1 when the sizes differ or no screenshot was taken; the last photograph in *image.
    int WrongPixels(const std::string& name, gui::Image* image) {
        if (!gui::screenshotClient(handle(), name, image)) return -1;
        QX::UIA::Picture& picture = manager().getPicture();
        if (image->width != picture.getWidth() || image->height != picture.getHeight()) return -1;
        int wrong = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                wrong += image->at(x, y) != (picture.getPixel(x, y) & 0xFFFFFFu);
        return wrong;
    }
    // Photographs the client area until the screen shows the picture; the wrong pixels of the last
    // photograph.
    int WrongPixelsOnceShown(const std::string& name, gui::Image* image) {
        int wrong = -1;
        const DWORD start = GetTickCount();
        do {
            gui::pumpUntilIdle(50, 300);
            wrong = WrongPixels(name, image);
        } while (wrong != 0 && GetTickCount() - start < 15000);
        return wrong;
    }

    QX::KGL::Window<QX::UIA::PopupWindow> window;
    Form* gallery = nullptr;
    QX::KGL::TreeControl::Node* treeParent = nullptr;
    Listener heard;
};

TEST_F(KglGallery, EveryControlTypeShowsItsBackBufferAndTakesRealInput) {
    RECT client;
    GetClientRect(handle(), &client);
    EXPECT_EQ(client.right, 420);
    EXPECT_EQ(client.bottom, 330);
    gui::Image shot;
    ASSERT_EQ(WrongPixelsOnceShown("kgl-gallery", &shot), 0);
    // A picture of the gallery beside the screenshots; the one in tests/data (the same picture, for a
    // person to look at) is drawn alike on every run: a changed look is copied from the output.
    if (const char* folder = std::getenv("TESSORN_GUI_OUTPUT")) {
        EXPECT_TRUE(kgltest::WritePng(std::string("Z:") + folder + "/kgl-gallery.png", shot.width,
                                      shot.height, shot.pixels));
    }
    if (const char* data = std::getenv("TESSORN_TEST_DATA")) {
        int width = 0, height = 0;
        std::vector<uint32_t> reference;
        ASSERT_TRUE(kgltest::ReadStoredPng(std::string("Z:") + data + "/tests/data/kgl-gallery.png", &width,
                                           &height, &reference));
        EXPECT_EQ(width, shot.width);
        EXPECT_EQ(height, shot.height);
        EXPECT_TRUE(reference == shot.pixels)
            << "the gallery looks different from tests/data/kgl-gallery.png";
    }
    for (int32_t id : {1, 2, 3, 10, 11, 20, 21, 22, 30, 40, 41, 50, 51, 52, 60, 70})
        EXPECT_NE(gallery->getControl(id), nullptr) << id;
    {
        // Each list cell and column title fills only its own rectangle with its colour: the grid line
        // between the first row's cells and the pane between the titles stay.
        auto* list = value<QX::KGL::ListControl>(60);
        const QX::KGL::Rect cell = list->getCellRect(0, 0);
        const QX::KGL::Rect& vp = list->getViewport();
        const QX::UIA::Picture& picture = manager().getPicture();
        EXPECT_EQ(picture.getPixel(cell.right + 1, cell.top + 2) & 0xFFFFFFu, 0x808080u);
        EXPECT_EQ(picture.getPixel(vp.left + list->widths[0] + 1, vp.top + 2) & 0xFFFFFFu, 0xd0d0e0u);
    }

    {
        SCOPED_TRACE("a selector dragged up and down and wheeled, with and without Shift");
        auto* s = value<QX::KGL::SelectorControl>(10);
        // 20 pixels up of a 100 pixel track at sensitivity 0.5: a tenth of the range (2 of 20 steps).
        Drag(s, 220, 80, 220, 60);
        EXPECT_NEAR(s->getPosition(), 0.5f * 20 / 99, 1e-4f);
        EXPECT_NEAR(s->getValue(), -0.8f, 1e-5f);
        ASSERT_FALSE(heard.values(10).empty());
        EXPECT_NEAR(heard.values(10).back(), -0.8f, 1e-5f);
        // Down by 10 pixels, pressed away from the first press (two presses at one place make a
        // double click, which resets the selector). Wine's X driver takes the modifier keys from
        // the X server with every pointer move, so a Shift held through SendInput does not last
        // through a drag: the fine drag is left to the event tests.
        Drag(s, 220, 100, 220, 110);
        EXPECT_NEAR(s->getPosition(), 0.5f * 10 / 99, 1e-4f);
        EXPECT_NEAR(heard.values(10).back(), -0.9f, 1e-5f);
        // A notch moves a tenth, with Shift the whole range (to the end).
        const float before = s->getPosition();
        Point(220, 50);
        Wheel(false);
        ASSERT_TRUE(Until([&] { return s->getPosition() > before + 0.05f; }));
        EXPECT_NEAR(s->getPosition(), before + 0.1f, 1e-4f);
        Wheel(true);
        ASSERT_TRUE(Until([&] { return s->getPosition() == 1.0f; }));
        EXPECT_EQ(s->getValue(), 1.0f);
        EXPECT_EQ(heard.values(10).back(), 1.0f);
    }
    {
        SCOPED_TRACE(
            "a rotary selector turned from the left over the top to the right, stopped at the bottom");
        auto* s = value<QX::KGL::SelectorControl>(11);
        Point(241, 26);
        ASSERT_TRUE(gui::sendLeftButton(true));
        ASSERT_TRUE(Until([&] { return s->hasMouseGrab(); }));
        EXPECT_EQ(s->getValue(), 25.0f);
        ASSERT_TRUE(MoveUntil(256, 11, [&] { return s->getValue() == 50.0f; })) << s->getValue();
        ASSERT_TRUE(MoveUntil(271, 26, [&] { return s->getValue() == 75.0f; })) << s->getValue();
        // Past the bottom to the left side: no jump across the gap.
        Point(241, 41);
        EXPECT_EQ(s->getValue(), 75.0f);
        ASSERT_TRUE(gui::sendLeftButton(false));
        ASSERT_TRUE(Until([&] { return !s->hasMouseGrab(); }));
        EXPECT_EQ(heard.values(11).back(), 75.0f);
    }
    {
        SCOPED_TRACE("switches: momentary, toggle and toggle on release");
        heard.notices.clear();
        auto* hold = value<QX::KGL::SwitchControl>(20);
        Click(
            310, 20, [&] { return heard.values(20).size() == 1; },
            [&] { return heard.values(20).size() == 2; });
        EXPECT_EQ(heard.values(20), (std::vector<float>{1, 0}));
        EXPECT_EQ(hold->getValue(), 0);
        // Two clicks apart, so that the second is no double click.
        auto* toggle = value<QX::KGL::SwitchControl>(21);
        Click(
            295, 45, [&] { return heard.values(21).size() == 1; }, [&] { return !toggle->isPressed(); });
        Click(
            325, 45, [&] { return heard.values(21).size() == 2; }, [&] { return !toggle->isPressed(); });
        EXPECT_EQ(heard.values(21), (std::vector<float>{1, 0}));
        auto* release = value<QX::KGL::SwitchControl>(22);
        Click(
            310, 70, [&] { return release->isPressed(); }, [&] { return !heard.values(22).empty(); });
        EXPECT_EQ(heard.values(22), (std::vector<float>{1})) << "nothing on the press, 1 on the release";
        EXPECT_EQ(release->getValue(), 1);
    }
    {
        SCOPED_TRACE("a button menu opened and an item chosen");
        heard.notices.clear();
        auto* button = value<QX::KGL::ButtonMenuControl>(30);
        QX::KGL::PopupMenu& menu = button->getMenu();
        // The button stays pressed while the menu opens; the release hands the mouse to the menu.
        Click(
            60, 80, [&] { return menu.isOpen() && button->isPressed(); },
            [&] { return menu.hasMouseGrab(); });
        EXPECT_EQ(heard.codes(30), (std::vector<int32_t>{100101}));
        gui::Image open;
        EXPECT_EQ(WrongPixelsOnceShown("kgl-gallery-menu", &open), 0) << "the menu shown over the form";
        const QX::KGL::Rect& items = menu.getItemArea();
        const int32_t row = menu.getRowHeight();
        Click(
            items.left + 10, items.top + 2 * row + row / 2, [&] { return !menu.isOpen(); },
            [&] { return !button->isPressed(); });
        EXPECT_EQ(heard.codes(30), (std::vector<int32_t>{100101, 100001})) << "opening, then the choice";
        EXPECT_EQ(heard.values(30), (std::vector<float>{2}));
        EXPECT_EQ(button->getValue(), 2);
        EXPECT_EQ(button->getItem().getText(), "Noise");
    }
    {
        SCOPED_TRACE("typing, Escape and Tab in a text field; copy and paste through the clipboard");
        heard.notices.clear();
        auto* field = value<QX::KGL::TextEditControl>(40);
        // A click after the text puts the caret at its end; the clicks keep apart, so that none makes
        // a double click.
        Click(
            180, 128, [&] { return field->hasMouseGrab(); },
            [&] { return field->getEditState() != 0 && !field->hasMouseGrab(); });
        ASSERT_TRUE(gui::typeText("abc"));
        ASSERT_TRUE(Until([&] { return field->getText() == "Tessornabc"; })) << field->getText();
        ASSERT_TRUE(gui::queueKeys({{kEscape, false}, {kEscape, true}}));
        ASSERT_TRUE(Until([&] { return field->getEditState() == 0; }));
        EXPECT_EQ(field->getText(), "Tessorn");
        EXPECT_EQ(heard.values(40).size(), 0u) << "no 100001 for a cancelled edit";

        Click(
            188, 128, [&] { return field->hasMouseGrab(); },
            [&] { return field->getEditState() != 0 && !field->hasMouseGrab(); });
        ASSERT_TRUE(gui::typeText("!"));
        ASSERT_TRUE(Until([&] { return field->getText() == "Tessorn!"; })) << field->getText();
        ASSERT_TRUE(gui::queueKeys({{kTab, false}, {kTab, true}}));
        ASSERT_TRUE(Until([&] { return field->getEditState() == 0; }));
        ASSERT_EQ(heard.values(40).size(), 1u);
        EXPECT_EQ(heard.last(40, QX::KGL::kNotifyValueChanged)->text, "Tessorn!");

        // Shift+Home selects the text, Control+C puts it on the system's clipboard.
        Click(
            196, 128, [&] { return field->hasMouseGrab(); },
            [&] { return field->getEditState() != 0 && !field->hasMouseGrab(); });
        ASSERT_TRUE(Chord(kShift, kHome));
        ASSERT_TRUE(Until([&] { return field->getCursor().selectionStart >= 0; }));
        ASSERT_TRUE(Chord(kControl, kKeyC));
        ASSERT_TRUE(Until([&] { return ClipboardText() == "Tessorn!"; })) << ClipboardText();
        ASSERT_TRUE(gui::queueKeys({{kEscape, false}, {kEscape, true}}));
        ASSERT_TRUE(Until([&] { return field->getEditState() == 0; }));
        // Control+V in the field of many lines, at the end of its text.
        auto* lines = value<QX::KGL::TextEditControl>(41);
        const std::string before = lines->getText();
        Click(
            400, 170, [&] { return lines->hasMouseGrab(); },
            [&] { return lines->getEditState() != 0 && !lines->hasMouseGrab(); });
        ASSERT_TRUE(Chord(kControl, kEnd));
        ASSERT_TRUE(Chord(kControl, kKeyV));
        ASSERT_TRUE(Until([&] { return lines->getText() == before + "Tessorn!"; })) << lines->getText();
        ASSERT_TRUE(gui::queueKeys({{kTab, false}, {kTab, true}}));
        ASSERT_TRUE(Until([&] { return lines->getEditState() == 0; }));
    }
    {
        SCOPED_TRACE("a list sorted by a title click, a column dragged below its minimum, a cell edited");
        heard.notices.clear();
        auto* list = value<QX::KGL::ListControl>(60);
        const QX::KGL::Rect& vp = list->getViewport();
        const int32_t headerY = vp.top + list->getRowHeight() / 2;
        Click(
            vp.left + 20, headerY, [&] { return !heard.codes(60).empty(); },
            [] { return (GetKeyState(VK_LBUTTON) & 0x8000) == 0; });
        EXPECT_EQ(heard.count(60, QX::KGL::kNotifyColumnSorted), 1);
        std::vector<std::string> names;
        for (int32_t row = 0; row < list->getRowCount(); ++row)
            names.push_back(list->getRow(row)->texts[0]);
        EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma"}));

        // The edge of the first column, dragged 80 pixels to the left: it stops at its minimum.
        Drag(list, vp.left + 90, headerY, vp.left + 10, headerY);
        EXPECT_EQ(list->widths[0], 40) << "zone " << list->getPointerZone() << ", " << heard.codes(60).size()
                                       << " notices, the last " << heard.notices.back().code;
        EXPECT_NE(heard.last(60, QX::KGL::kNotifyColumnResized), nullptr);

        // A click selects the second row; a click on its selected name edits it in place.
        const QX::KGL::Rect cell = list->getCellRect(1, 0);
        Click(
            cell.left + 5, cell.top + 3, [&] { return list->getSelectedRow() == 1; },
            [] { return (GetKeyState(VK_LBUTTON) & 0x8000) == 0; });
        gui::pumpUntilIdle(50, 600);
        Click(
            cell.left + 25, cell.top + 3, [&] { return list->isEditing(); },
            [] { return (GetKeyState(VK_LBUTTON) & 0x8000) == 0; });
        ASSERT_TRUE(
            Until([&] { return list->getEditor() != nullptr && list->getEditor()->getEditState() != 0; }));
        ASSERT_TRUE(gui::typeText("delta"));
        ASSERT_TRUE(Until([&] { return list->getEditor()->getText() == "delta"; }))
            << list->getEditor()->getText();
        ASSERT_TRUE(gui::queueKeys({{kEnter, false}, {kEnter, true}}));
        ASSERT_TRUE(Until([&] { return !list->isEditing(); }));
        EXPECT_EQ(list->getRow(1)->texts[0], "delta");
        EXPECT_NE(heard.last(60, QX::KGL::kNotifyCellEditEnded), nullptr);
    }
    {
        SCOPED_TRACE("a tree node expanded by its icon");
        heard.notices.clear();
        auto* tree = value<QX::KGL::TreeControl>(70);
        const std::vector<QX::KGL::TreeControl::Node*> shown = tree->getShownNodes();
        ASSERT_EQ(shown.size(), 3u);
        ASSERT_EQ(shown[2], treeParent);
        int32_t x = 0, y = 0;
        tree->getNodeOrigin(2, *treeParent, x, y);
        Click(
            x + 3, y + tree->getRowHeight() / 2, [&] { return treeParent->expanded; },
            [] { return (GetKeyState(VK_LBUTTON) & 0x8000) == 0; });
        EXPECT_EQ(heard.count(70, QX::KGL::TreeControl::kNotifyExpanded), 1);
        EXPECT_EQ(tree->getShownNodes().size(), 5u);
        EXPECT_FALSE(treeParent->selected) << "the icon does not select";
    }
    {
        SCOPED_TRACE("value fields: a logarithmic drag, a note and a channel typed");
        heard.notices.clear();
        auto* decades = value<QX::KGL::ValueEditControl>(52);
        // 20 pixels up at 0.05 decades a pixel: from 10 to 100.
        Drag(decades, 165, 155, 165, 135);
        EXPECT_NEAR(decades->getValue(), 100.0f, 0.05f);
        ASSERT_FALSE(heard.values(52).empty());
        EXPECT_NEAR(heard.values(52).back(), 100.0f, 0.05f);

        // Typed after a double click, taken with Enter: a note name and a channel's "omni".
        struct Typed {
            int32_t id;
            int x;
            const char* text;
            float value;
            const char* shown;
        };
        for (const Typed& t : {Typed{50, 35, "c#3", 61.0f, "C#3"}, Typed{51, 95, "omni", 0.0f, "omni"}}) {
            SCOPED_TRACE(t.text);
            auto* field = value<QX::KGL::ValueEditControl>(t.id);
            DoubleClick(t.x, 152);
            ASSERT_TRUE(Until([&] { return field->getEditState() == QX::KGL::ValueEditControl::kTyping; }));
            ASSERT_TRUE(gui::typeText(t.text));
            ASSERT_TRUE(Until([&] { return field->getText() == t.text; })) << field->getText();
            ASSERT_TRUE(gui::queueKeys({{kEnter, false}, {kEnter, true}}));
            ASSERT_TRUE(Until([&] { return field->getEditState() == QX::KGL::ValueEditControl::kIdle; }));
            EXPECT_EQ(field->getValue(), t.value);
            ASSERT_FALSE(heard.values(t.id).empty());
            EXPECT_EQ(heard.values(t.id).back(), t.value);
            EXPECT_EQ(field->getText(), t.shown);
        }
    }
    // After all that the screen still shows the back buffer.
    gui::Image after;
    EXPECT_EQ(WrongPixelsOnceShown("kgl-gallery-after", &after), 0);
}

} // namespace
