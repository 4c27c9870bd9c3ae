/*
 * Drives the popup menu and the button menu control with mouse, wheel and key events and checks
 * exact rectangles, notification codes and pixels. The Menu fixture puts context menus on a form
 * from the shared harness and records what they send to their listeners. A press opens a menu,
 * which then holds the mouse grab, and a later press chooses a row or closes it. The open menu is
 * state shared by the whole class PopupMenu, so a test that ends with one open relies on TearDown
 * to close it. Later tests cover item bookkeeping, comma text and the binary record of a button
 * menu.
 */
#include "FormManager_KGL.h"
#include "KglFormHarness_test.h"
#include "PopupMenu_KGL.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace kgltest;
using QX::KGL::ButtonMenuControl;
using QX::KGL::MenuChoiceRecord;
using QX::KGL::PopupMenu;
using QX::KGL::Rect;
using namespace QX::UIA;

// The four values differ from each other and from the form's 0xff000000, so a sampled pixel tells
// which part of the menu painted it.
constexpr uint32_t kMenuBackground = 0xFFB0B0B0u, kMenuHighlight = 0xFFFFFFFFu, kMenuShadow = 0xFF0F0F0Fu,
                   kMenuLine = 0xFFF0F0F0u;

// A window host without a window: the form manager that shows popups in its overlay form.
class MenuHost : public QX::KGL::ManagerContainer {
public:
    // The null form manager makes the base create one and own it; setHost then gives that manager
    // the way back to this container.
    MenuHost() : ManagerContainer(nullptr, nullptr, true) { getFormManager()->setHost(this); }
    WindowBase* getWindow() override { return nullptr; }
    EventTarget* getEventTarget() override { return nullptr; }
};

// A 400 x 300 form; font 1 is 11 pixels high (rows of 13) and "WWW" 60 pixels wide.
struct Menu : FormHarness {
    // The form is used only after the harness has been set up and started. Its size is what the
    // placement cases push menus against, and its opaque black marks the pixels no menu has drawn.
    void SetUp() override {
        FormHarness::SetUp();
        start({});
        form->setSize({400, 300});
        form->setBackgroundColour(0xff000000u);
    }
    void TearDown() override {
        // Menus close first, while their forms still exist. The host's manager may hold a plain
        // pointer to the harness's form, so its list is emptied before the harness tears down.
        PopupMenu::closeAll();
        host.getFormManager()->removeAllForms();
        FormHarness::TearDown();
    }
    // A context menu on the form with the items (an empty text is a separator).
    PopupMenu* Context(const std::vector<std::string>& texts) {
        auto* menu = new PopupMenu;
        menu->setId(50);
        // The 1 x 1 layout is only a start: opening lays the menu out to its popup rectangle.
        menu->layout({0, 0, 1, 1});
        // An item's id is its position plus 100, and separators take a position too: the texts A,
        // empty, B give A the id 100 and B 102.
        for (const std::string& t : texts)
            t.empty() ? menu->addSeparator()
                      : menu->addItem(t, nullptr, static_cast<int32_t>(menu->getItemCount()) + 100);
        // From here the menu goes with the form's controls, so callers hold a plain pointer and
        // delete nothing themselves.
        form->addControl(menu);
        menu->addListener(&heard);
        return menu;
    }
    MenuHost host;
    Heard<MenuChoiceRecord> heard;
};

TEST_F(Menu, PlacesThePopupInsideItsForm) {
    struct Case {
        const char* name;
        int32_t items, x, y;
        // A value of -1 leaves the setting off: the width then comes from the texts and the height
        // from the rows.
        int32_t fixedWidth, minimumWidth, maximumHeight;
        Rect popup, area;
        bool scrollBar;
    };
    // A popup past an edge is pulled back until it fits: x 500 becomes 400 - 69 = 331 and y 280
    // becomes 300 - 48 = 252. A bar adds 16 to a free width, 69 + 16 = 85, while a fixed 120 stays
    // and the rows end at 120 - 4 - 16 = 100. A width of 500 is cut to the form's 400 and starts
    // at 0.
    const Case cases[] = {
        {"moved left", 3, 500, 10, -1, -1, -1, {331, 10, 400, 58}, {335, 14, 396, 53}, false},
        {"moved up and right", 3, -20, 280, -1, -1, -1, {0, 252, 69, 300}, {4, 256, 65, 295}, false},
        // 30 rows are 399 high: cut to 350, then to the form's 300; the bar widens it once.
        {"cut twice", 30, 0, 0, -1, -1, 350, {0, 0, 85, 300}, {4, 4, 65, 295}, true},
        {"cut by the maximum", 10, 0, 0, -1, -1, 100, {0, 0, 85, 100}, {4, 4, 65, 95}, true},
        {"fixed width with a bar", 10, 0, 0, 120, -1, 100, {0, 0, 120, 100}, {4, 4, 100, 95}, true},
        {"minimum width", 3, 10, 10, -1, 90, -1, {10, 10, 100, 58}, {14, 14, 96, 53}, false},
        {"wider than the form", 3, 10, 10, 500, -1, -1, {0, 10, 400, 58}, {4, 14, 396, 53}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts{"WWW"};
        // The short texts add height without changing the width.
        for (int32_t i = 1; i < c.items; ++i)
            texts.push_back("A");
        PopupMenu* menu = Context(texts);
        menu->setFixedWidth(c.fixedWidth);
        menu->setMinimumWidth(c.minimumWidth);
        menu->setMaximumHeight(c.maximumHeight);
        EXPECT_EQ(menu->getRowHeight(), 13);
        menu->open(c.x, c.y, nullptr, false, true);
        EXPECT_TRUE(menu->isOpen());
        EXPECT_EQ(PopupMenu::getOpenMenu(), menu);
        EXPECT_TRUE(menu->hasMouseGrab());
        EXPECT_EQ(menu->getPopupRect(), c.popup);
        EXPECT_EQ(menu->getRect(), c.popup) << "laid out to the popup";
        EXPECT_EQ(menu->getItemArea(), c.area);
        EXPECT_EQ(menu->isScrollBarShown(), c.scrollBar);
        // Closing also has to clear the shared open menu and the mouse grab, or the next case
        // would start with them still set.
        PopupMenu::closeAll();
        EXPECT_FALSE(menu->isOpen());
        EXPECT_EQ(PopupMenu::getOpenMenu(), nullptr);
        EXPECT_FALSE(menu->hasMouseGrab());
        // This ends the menu, so its pointer must not be used past this line.
        form->deleteAllControls();
    }
}

// In the calls of Button the point is followed by 1 for a press or 2 for a release; a last
// argument of 2 is the right mouse button.
TEST_F(Menu, PressesChooseItemsOrCloseTheMenu) {
    PopupMenu* menu = Context({"WWW", "", "A"});
    // Checks 1 and 2 are the two states a choice toggles between; an item at 0 takes no part in
    // that. With a checked item the popup grows from 69 to 77.
    menu->setItemCheck(0, 1);
    menu->setItemCheck(2, 0);
    // A right press opens it at the pointer: rows at y 14, 27 (separator) and 40.
    EXPECT_EQ(Button(*menu, 100, 10, 1, 1), 0) << "open mode 1 opens on the right button only";
    EXPECT_EQ(Button(*menu, 100, 10, 1, 2), 1);
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->getPopupRect(), (Rect{100, 10, 177, 58})) << "check column 8";
    // The release where it opened lies in the padding: nothing chosen, still open.
    EXPECT_EQ(Button(*menu, 100, 10, 2, 2), 1);
    EXPECT_TRUE(menu->isOpen());
    // The separator chooses nothing.
    EXPECT_EQ(Button(*menu, 120, 30, 1), 1);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_TRUE(heard.entries.empty());
    // The first row: 100101, then 100001 with the index; the check flips to 2.
    Button(*menu, 120, 16, 1);
    EXPECT_FALSE(menu->isOpen());
    ASSERT_EQ(heard.codes(), (std::vector<int32_t>{100101, 100001}));
    EXPECT_EQ(heard.entries[1].data.index, 0);
    EXPECT_EQ(heard.entries[1].data.menu, menu);
    EXPECT_EQ(heard.entries[1].data.code, kEventMouseButton);
    EXPECT_EQ(menu->getSelectedIndex(), 0);
    EXPECT_EQ(menu->getItem(0)->check, 2);
    // Again: back to 1; the unchecked item stays 0.
    struct Choice {
        // The y picks the row: 16 lies in the first (14 to 27), 42 in the third (40 to 53). The
        // checks are those expected after the choice.
        int32_t y, index, check0, check2;
    };
    // The steps build on each other: item 0 goes from 2 to 1, keeps 1 while item 2 is chosen, then
    // goes back to 2.
    for (const Choice& c : {Choice{16, 0, 1, 0}, Choice{42, 2, 1, 0}, Choice{16, 0, 2, 0}}) {
        heard.entries.clear();
        Button(*menu, 100, 10, 1, 2);
        // In the third round this is row 2, chosen in the round before.
        EXPECT_EQ(menu->getHoveredIndex(), menu->getSelectedIndex()) << "opens with the selection hovered";
        Button(*menu, 120, c.y, 1);
        ASSERT_EQ(heard.entries.size(), 2u);
        EXPECT_EQ(heard.entries[1].data.index, c.index);
        EXPECT_EQ(menu->getItem(0)->check, c.check0);
        EXPECT_EQ(menu->getItem(2)->check, c.check2);
    }
    // A press outside closes with 100101 of that press; so does a cancelled grab.
    heard.entries.clear();
    Button(*menu, 100, 10, 1, 2);
    // The point lies outside the popup, which spans x 100 to 177 and y 10 to 58.
    Button(*menu, 300, 200, 1);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(heard.codes(), (std::vector<int32_t>{100101}));
    Button(*menu, 100, 10, 1, 2);
    // The list was not cleared after the outside press, so the second 100101 below is the one this
    // event sends.
    EXPECT_EQ(menu->processEvent(QX::KGL::kEventGrabCancelled, nullptr), 1);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(heard.codes(), (std::vector<int32_t>{100101, 100101}));
}

// Opens at a fixed point, hovers the third row and samples single pixels of the painted picture.
// Pairs of neighbouring points, such as the separator line and the pixel above it, fix where a
// part begins.
TEST_F(Menu, DrawsRowsSeparatorsMarksAndTheShadow) {
    PopupMenu* menu = Context({"WWW", "", "A"});
    menu->setItemCheck(0, 1);
    menu->open(100, 10, nullptr, false, true);
    // The y of 42 falls in the third row (40 to 53). A repeated move within that row changes
    // nothing and gives 0.
    Move(*menu, 120, 42);
    EXPECT_EQ(menu->getHoveredIndex(), 2);
    EXPECT_EQ(Move(*menu, 120, 42), 0) << "the same row again";
    EXPECT_EQ(Move(*menu, 20, 20), 0) << "outside the menu";
    const QX::UIA::Picture p = Paint();
    // Popup (100, 10, 177, 58), item area (104, 14, 173, 53), rows of 13 from y 14.
    struct Pixel {
        const char* what;
        int32_t x, y;
        uint32_t colour;
    };
    // Rectangles exclude their right and bottom, so the shadow lies at x 176 and y 57 and a row's
    // last column is 172. The separator row starts at y 27 and its line is 6 below, at 33. The
    // check column puts the first text column at 104 + 8 = 112.
    const Pixel pixels[] = {
        {"corner left undrawn", 100, 10, 0xff000000u},
        {"top edge", 101, 10, kMenuBackground},
        {"left padding", 101, 30, kMenuBackground},
        {"shadow at the right", 176, 30, kMenuShadow},
        {"shadow at the bottom", 110, 57, kMenuShadow},
        {"row background", 172, 16, kMenuBackground},
        {"hovered row", 170, 44, kMenuHighlight},
        {"separator line", 170, 33, kMenuLine},
        {"beside the separator line", 170, 32, kMenuBackground},
        {"diamond tip", 106, 18, kMenuLine},
        {"diamond side", 104, 20, kMenuLine},
        {"above the side", 104, 19, kMenuBackground},
        {"text after the check column", 112, 14, GlyphPixel('W', 0, 0)},
    };
    for (const Pixel& px : pixels)
        EXPECT_EQ(p.getPixel(px.x, px.y), px.colour) << px.what;
    menu->close(true);
    // This point showed a row's background while the menu was open, so black means that only the
    // form was drawn.
    EXPECT_EQ(Paint().getPixel(172, 16), 0xff000000u) << "a closed menu draws nothing";
}

TEST_F(Menu, WheelAndThumbScrollALongList) {
    // 20 rows (260) of "A" (2 wide) in an area of 91: the bar shows right of an item area 3 wide;
    // its inner track is 87 high, the thumb 29.
    std::vector<std::string> texts(20, "A");
    PopupMenu* menu = Context(texts);
    // The maximum of 100 less the padding of 4 and 5 leaves 91 for the rows.
    menu->setMaximumHeight(100);
    menu->open(0, 0, nullptr, false, true);
    ASSERT_TRUE(menu->isScrollBarShown());
    // The calls of Wheel pass no position, so the pointer is put over the menu first.
    Move(*menu, 10, 10);
    struct Step {
        int32_t delta, modifiers, scroll;
    };
    // A step of 120 moves one row of 13, with Ctrl a whole area of 91: -26 - 91 = -117. The last
    // two steps run past the ends and stop at 91 - 260 = -169 and at 0.
    for (const Step& s : {Step{-120, 0, -13}, Step{-240, 0, -39}, Step{120, 0, -26},
                          Step{-120, kCtrlBit, -117}, Step{-1200, kCtrlBit, -169}, Step{2400, 0, 0}}) {
        Wheel(*menu, s.delta, s.modifiers);
        EXPECT_EQ(menu->getScrollY(), s.scroll) << s.delta << " " << s.modifiers;
    }
    Paint();
    const Rect thumb = menu->getThumbRect();
    EXPECT_EQ(thumb, (Rect{13, 6, 21, 35}));
    // Dragging the thumb by 10 pixels scrolls by 10 / (91 / 260).
    Button(*menu, 17, 20, 1);
    // 91 / 260 is 0.35 and 10 / 0.35 is 28.57; the fraction is dropped. The scroll is negative
    // because the rows move up.
    Move(*menu, 17, 30);
    EXPECT_EQ(menu->getScrollY(), -28);
    Button(*menu, 17, 30, 2);
    EXPECT_TRUE(menu->isOpen()) << "the release ends the drag only";

    // A short thumb (4 pixels of 300 rows) is grabbed within 16 pixels about its middle.
    form->deleteAllControls();
    // The 300 rows are 3900 high, so a thumb in proportion would have about 87 x 91 / 3900 = 2
    // pixels; the menu keeps it at 4.
    PopupMenu* tall = Context(std::vector<std::string>(300, "A"));
    tall->setMaximumHeight(100);
    tall->open(0, 0, nullptr, false, true);
    Paint();
    const Rect small = tall->getThumbRect();
    ASSERT_EQ(small.bottom - small.top, 4);
    // The thumb's middle is top + 2, so top + 9 is 7 below it: past the thumb's last pixel at top
    // + 3, but within the 8 that the grab reaches to each side.
    Button(*tall, 17, small.top + 9, 1);
    Move(*tall, 17, small.top + 19);
    EXPECT_LT(tall->getScrollY(), 0) << "grabbed 7 pixels below the thumb";
    EXPECT_TRUE(tall->isOpen());
}

TEST_F(Menu, ItemOperationsOutsideTheListChangeNothing) {
    // This menu belongs to no form, so only its own item list takes part.
    PopupMenu menu;
    // Both calls return the new item's index, so 0 and 1 are valid below and 2 is the first index
    // past the end.
    EXPECT_EQ(menu.addItem("one", "1", 7), 0);
    EXPECT_EQ(menu.addSeparator(), 1);
    EXPECT_FALSE(menu.setItemText(2, "x", nullptr));
    EXPECT_FALSE(menu.setItemId(-1, 3));
    EXPECT_FALSE(menu.setItemCheck(5, 1));
    EXPECT_FALSE(menu.makeSeparator(2));
    // The refused calls left the caption as it was given. With a null caption, as in the next
    // call, the text serves as caption.
    EXPECT_EQ(menu.getItem(0)->caption, "1");
    EXPECT_TRUE(menu.setItemText(0, "two", nullptr));
    EXPECT_EQ(menu.getItem(0)->caption, "two");
    EXPECT_TRUE(menu.selectItemById(7));
    EXPECT_EQ(menu.getSelectedIndex(), 0);
    // An unknown id also clears the selection: it was 0 and becomes -1.
    EXPECT_FALSE(menu.selectItemById(8));
    EXPECT_EQ(menu.getSelectedIndex(), -1);
    // Without a form it has nowhere to open.
    menu.open(0, 0, nullptr, false, true);
    EXPECT_FALSE(menu.isOpen());
}

// Item ids hold pointers to the callers' records: ids that differ only above 4 GiB stay apart.
TEST_F(Menu, ItemIdsKeepWholePointers) {
    PopupMenu menu;
    int32_t record = 0;
    // The first three ids share their low 32 bits, 0x23456788, so comparing only those would make
    // each of them find item 0.
    const intptr_t ids[] = {0x23456788, static_cast<intptr_t>(0x123456788LL),
                            static_cast<intptr_t>(0x7ffe23456788LL), reinterpret_cast<intptr_t>(&record)};
    for (const intptr_t id : ids)
        menu.addItem("item", nullptr, id);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu.getItem(i)->id, ids[i]);
        EXPECT_TRUE(menu.selectItemById(ids[i]));
        EXPECT_EQ(menu.getSelectedIndex(), i);
    }
    // Item 0 gets another value with the same low half. The old id must then match nothing, though
    // items 0 to 2 still end in those bits.
    EXPECT_TRUE(menu.setItemId(0, static_cast<intptr_t>(0x223456788LL)));
    EXPECT_FALSE(menu.selectItemById(0x23456788));
    EXPECT_EQ(reinterpret_cast<int32_t*>(menu.getItem(3)->id), &record);
}

TEST_F(Menu, ButtonMenuItemsFromCommaText) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int32_t>> items; // text and id; "" a separator
    };
    // An empty entry before a comma is a separator, but nothing follows the last comma, so "A,,B,"
    // gives three items. A lone "-" is a separator too, while "-x" is a text. Ids number the texts
    // alone, which is why B gets 1 and not 2.
    const Case cases[] = {
        {"A,,B,", {{"A", 0}, {"", -1}, {"B", 1}}},
        {",A", {{"", -1}, {"A", 0}}},
        {"", {}},
        {"One,Two,Three", {{"One", 0}, {"Two", 1}, {"Three", 2}}},
        {"Disks,-,Add,-x", {{"Disks", 0}, {"", -1}, {"Add", 1}, {"-x", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ButtonMenuControl button;
        // This first list shows that setItems replaces the items; appending would make the count
        // too large.
        button.setItems("old,items");
        button.setItems(c.text);
        PopupMenu& menu = button.getMenu();
        ASSERT_EQ(menu.getItemCount(), static_cast<int32_t>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            const auto* item = menu.getItem(static_cast<int32_t>(i));
            EXPECT_EQ(item->separator, c.items[i].first.empty());
            EXPECT_EQ(item->text, c.items[i].first);
            EXPECT_EQ(item->id, c.items[i].second);
        }
    }
}

// The switch record of a button menu (colour background, no caption), version 2, then the menu.
Bytes ButtonMenuRecord(Rect r, const std::vector<std::string>& items, int32_t menuCount = INT32_MIN) {
    // menuCount changes only the stored number, so a record can claim a count its items do not
    // match; INT32_MIN selects the true count.
    Writer w;
    BaseRecord(w, r).i32(10).i32(2).i32(1).i32(1).i32(static_cast<int32_t>(0xffb0b0b0u)).i32(1).i32(0);
    w.i32(1).i32(1).i32(1).i32(0).i32(0).str("").i32(1).i32(1).i32(1).i32(1);
    w.i32(0).u8(0).u8(0).u8(0).u8(0).u8(0).i32(0).i32(0).i32(1).u8(0).str("");
    w.i32(2).u8(1);
    BaseRecord(w, {0, 0, 0, 0})
        .i32(1)
        .i32(menuCount != INT32_MIN ? menuCount : static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        // A separator is a single byte of 1. Another item is a 0, its text and ten times its index
        // as id, so the third item has id 20.
        if (items[i].empty()) {
            w.u8(1);
        } else {
            w.u8(0).str(items[i]).i32(static_cast<int32_t>(i) * 10);
        }
    }
    return w.bytes;
}

TEST_F(Menu, ButtonMenuOpensOverItselfAndTakesTheChoiceAsValueAndCaption) {
    host.setResourceManager(&res);
    QX::KGL::FormManager& manager = *host.getFormManager();
    // The form leaves its present container before it joins the host's manager, whose overlay form
    // is to show the popup.
    form->setContainer(nullptr);
    manager.appendForm(form.get(), true);
    auto* button =
        Add<ButtonMenuControl>("ButtonMenu", ButtonMenuRecord({40, 30, 100, 45}, {"Low", "", "High"}));
    ASSERT_NE(button, nullptr);
    Heard<QX::KGL::SwitchEvent> buttonHeard;
    button->addListener(&buttonHeard);
    PopupMenu& menu = button->getMenu();
    EXPECT_EQ(menu.getId(), button->getId());

    // The menu opens at the button's own corner, so the pointer is already over its first row (y
    // 34 to 47). Counting the release of this click as a choice would pick Low.
    Button(*button, 50, 35, 1);
    ASSERT_TRUE(menu.isOpen());
    EXPECT_EQ(menu.getForm(), &manager.getOverlay()) << "shown in the overlay form";
    EXPECT_EQ(menu.getPopupRect().left, 40);
    EXPECT_EQ(menu.getPopupRect().top, 30);
    EXPECT_TRUE(button->isPressed()) << "the button stays pressed while the menu is open";
    EXPECT_EQ(buttonHeard.codes(), (std::vector<int32_t>{100101})) << "listeners may fill the menu first";
    // The release of the opening click, where the window hands it to the menu over the button,
    // chooses nothing.
    Button(menu, 50, 35, 2);
    EXPECT_TRUE(menu.isOpen()) << "the opening click's release chose an entry";
    // The release hands the mouse to the menu; the third row (y 30 + 4 + 26) is chosen.
    Button(*button, 50, 35, 2);
    EXPECT_TRUE(menu.hasMouseGrab());
    // The y of 62 lies in the third row, 60 to 73.
    Button(menu, 50, 62, 1);
    EXPECT_FALSE(menu.isOpen());
    // The value is the item's index, not its id, which is 20.
    EXPECT_EQ(button->getValue(), 2);
    EXPECT_EQ(button->getItem().getText(), "High");
    ASSERT_EQ(buttonHeard.codes(), (std::vector<int32_t>{100101, 100001}));
    EXPECT_EQ(buttonHeard.entries[1].data.value, 2);
    EXPECT_EQ(manager.getOverlay().getControls().size(), 0u) << "the closed menu left the overlay";

    // Escape closes without a notification; the value stays.
    buttonHeard.entries.clear();
    Button(*button, 50, 35, 1);
    ASSERT_TRUE(menu.isOpen());
    // The key goes to the button, not to the menu, and still closes it. The one 100101 heard is
    // that of the opening press.
    EXPECT_EQ(Key(*button, 1), 1);
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(buttonHeard.codes(), (std::vector<int32_t>{100101}));
    EXPECT_EQ(button->getValue(), 2);

    // select shows the caption of another item; with the caption option off it stays.
    button->select(0);
    EXPECT_EQ(button->getItem().getText(), "Low");
    button->setShowSelectedCaption(false);
    button->select(2);
    EXPECT_EQ(button->getItem().getText(), "Low");
    // An index past the three items is still kept as the selection.
    button->select(9);
    EXPECT_EQ(menu.getSelectedIndex(), 9);
}

TEST_F(Menu, RecordsRoundTripAndCountsAreBoundedByTheData) {
    const Bytes record = ButtonMenuRecord({40, 30, 100, 45}, {"Low", "", "High"});
    auto* button = Add<ButtonMenuControl>("ButtonMenu", record);
    ASSERT_NE(button, nullptr);
    // Equality of the bytes also covers the fields that no getter below looks at.
    EXPECT_EQ(WrittenControl(*button), record);
    const PopupMenu& menu = button->getMenu();
    ASSERT_EQ(menu.getItemCount(), 3);
    // The record holds no caption and no check for an item: the caption follows the text and the
    // check starts at 0.
    EXPECT_EQ(menu.getItem(2)->caption, "High");
    EXPECT_EQ(menu.getItem(2)->id, 20);
    EXPECT_EQ(menu.getItem(2)->check, 0);

    struct Case {
        const char* name;
        Bytes bytes;
        bool reads;
        int32_t items;
    };
    Bytes cut = record;
    // The record ends with the four bytes of the third item's id. One of them is left, so Low and
    // the separator are the items still complete.
    cut.resize(cut.size() - 3);
    // A failed read keeps the items it completed: two for a and b although the count promises
    // 0x7fffffff, none for a negative count.
    const Case cases[] = {
        {"a count far beyond the data", ButtonMenuRecord({0, 0, 9, 9}, {"a", "b"}, 0x7fffffff), false, 2},
        {"a negative count", ButtonMenuRecord({0, 0, 9, 9}, {"a"}, -5), false, 0},
        {"a text cut short", cut, false, 2},
        {"no items", ButtonMenuRecord({0, 0, 9, 9}, {}), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonMenuControl b;
        // Four items are set first, so the counts also show that a read drops the old list whether
        // it succeeds or fails.
        b.setItems("x,y,z,w");
        EXPECT_EQ(ReadControl(b, c.bytes), c.reads);
        EXPECT_EQ(b.getMenu().getItemCount(), c.items);
    }
}

} // namespace
