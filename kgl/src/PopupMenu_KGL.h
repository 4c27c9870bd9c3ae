// The drawn popup menu: a vertical list of text items, separators and check marks with a drop
// shadow and, when the list is taller than its room, a scroll bar; it reports the item the user
// picks. It opens by itself on a press (a context menu on a form) or where its owner says, in the
// window's overlay form when it opens through the form manager. The button menu is a switch that
// owns a popup menu and opens it over itself; the chosen item becomes its value and caption.
#pragma once

#include "Control_KGL.h"
#include "ResourceRef_KGL.h"
#include "SwitchControl_KGL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QX::KGL {

class PopupMenu;

// The data of 100101 (menu closed): the event that closed it.
struct MenuClosedRecord {
    int32_t code;
    void* event;
};
// The data of the menu's 100001 (item chosen).
struct MenuChoiceRecord {
    int32_t code;
    void* event;
    int32_t index;
    PopupMenu* menu;
};
// The data of the button menu's 100101 (about to open): a listener may fill the menu now.
struct MenuOpeningRecord {
    int32_t code;
    void* event;
    PopupMenu* menu;
};

inline constexpr int32_t kNotifyMenuClosed = 100101;

struct PopupMenuItem {
    std::string text;
    std::string caption;
    // Pointer-sized: callers keep pointers to their records here. Form records store 32 bits.
    intptr_t id = -1;
    bool separator = false;
    // 0 not checkable, 1 checked, 2 checkable and not checked.
    int32_t check = 0;
};

class PopupMenu : public Control {
public:
    enum OpenMode : int32_t { kOpenNever = 0, kOpenRight = 1, kOpenLeft = 2, kOpenEither = 3 };

    PopupMenu();
    // Closes the menu when it is open and forgets it as the open or hovered menu.
    ~PopupMenu() override;

    int handleEvent(int code, void* record) override;
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    virtual Rect getAnchorRect() const { return mAnchor; }
    // Width: the check column and the widest text; height: the rows.
    virtual void getContentSize(int32_t& width, int32_t& height) const;

    int32_t appendItem();
    int32_t addItem(const std::string& text, const char* caption, intptr_t id);
    int32_t addSeparator();
    // A null caption makes the caption the text.
    bool setItemText(int32_t index, const std::string& text, const char* caption);
    bool setItemId(int32_t index, intptr_t id);
    bool setItemCheck(int32_t index, int32_t state);
    bool makeSeparator(int32_t index);
    void clear();
    bool selectItemById(intptr_t id);
    void setOption(bool highlightText) { mHighlightText = highlightText; }
    // The font of the id through the form's font manager; the acquired font or null.
    Font* setFontId(int32_t id);
    void setColours(uint32_t background, uint32_t highlight, uint32_t shadow, uint32_t line);
    void setFixedWidth(int32_t width) { mFixedWidth = width; }
    void setMinimumWidth(int32_t width) { mMinimumWidth = width; }
    void setMaximumHeight(int32_t height) { mMaximumHeight = height; }
    void setOpenMode(int32_t mode) { mOpenMode = mode; }
    void setSelectedIndex(int32_t index) { mSelected = index; }

    // Opens with the top-left corner at (x, y) of the form (null: the menu's own form); through
    // the form manager it shows in the window's overlay form.
    void open(int32_t x, int32_t y, Form* form, bool throughManager, bool grab);
    // The point (in the coordinates of the form given to open) of the press that opened the menu
    // from its button: the release of that click there ends the click and chooses nothing.
    void setOpeningPress(Form* form, int32_t x, int32_t y);
    // forget also clears the library's open menu.
    void close(bool forget);
    static void closeAll();
    static void setDefaults(int32_t fontId, uint32_t background, uint32_t highlight, uint32_t shadow,
                            uint32_t line, bool highlightText);
    static PopupMenu* getOpenMenu();

    bool isOpen() const { return mOpen; }
    int32_t getItemCount() const { return static_cast<int32_t>(mItems.size()); }
    const PopupMenuItem* getItem(int32_t index) const;
    int32_t getSelectedIndex() const { return mSelected; }
    int32_t getHoveredIndex() const { return mHovered; }
    int32_t getRowHeight() const;
    const Rect& getPopupRect() const { return mPopup; }
    const Rect& getItemArea() const { return mItemArea; }
    const Rect& getThumbRect() const { return mThumb; }
    bool isScrollBarShown() const { return mScrollBarShown; }
    int32_t getScrollY() const { return mScrollY; }
    int32_t getFontId() const { return mFont.getId(); }

private:
    bool validIndex(int32_t index) const { return index >= 0 && index < getItemCount(); }
    int32_t checkColumn() const;
    void place(int32_t x, int32_t y);
    void setScroll(int32_t x, int32_t y);
    int32_t rowAt(int32_t x, int32_t y) const;
    void drawFrame(QX::UIA::Picture& picture) const;
    void drawScrollBar(QX::UIA::Picture& picture);
    void drawRows(QX::UIA::Picture& picture) const;
    bool choose(int32_t x, int32_t y, int32_t code, void* event);
    int pressLeft(int32_t x, int32_t y, int32_t code, void* event);
    int move(int32_t x, int32_t y);
    void notifyClosed(int32_t code, void* event);
    void releaseGrab();

    int32_t mRowExtra = 2;
    int32_t mPadding = 4;
    int32_t mMarkSize = 3;
    int32_t mShadow = 1;
    int32_t mFixedWidth = -1;
    int32_t mMinimumWidth = -1;
    int32_t mMaximumHeight = -1;
    bool mShownInOverlay = false;
    int32_t mScrollBarWidth = 12;
    int32_t mScrollX = 0;
    int32_t mScrollY = 0;
    bool mDraggingThumb = false;
    bool mScrollBarShown = false;
    int32_t mAnchorY = 0;
    int32_t mAnchorScrollX = 0;
    int32_t mAnchorScrollY = 0;
    Rect mTrack;
    Rect mThumb;
    Rect mItemArea;
    std::vector<std::unique_ptr<PopupMenuItem>> mItems;
    int32_t mSelected = -1;
    int32_t mHovered = -1;
    int32_t mOpenMode = kOpenRight;
    Rect mPopup;
    bool mOpen = false;
    bool mHasOpeningPress = false;
    int32_t mOpeningPressX = 0;
    int32_t mOpeningPressY = 0;
    Rect mAnchor;
    uint32_t mBackground;
    uint32_t mHighlight;
    uint32_t mShadowColour;
    uint32_t mLine;
    DETAIL::ResourceRef<FontManager> mFont;
    bool mHighlightText;
};

class ButtonMenuControl : public SwitchControl, public ControlListener {
public:
    static const char* Name() { return "ButtonMenu"; }
    static Control* Create() { return new ButtonMenuControl; }

    // A non-toggling, silent switch whose menu opens only through the button.
    ButtonMenuControl();
    ~ButtonMenuControl() override;

    int handleEvent(int code, void* record) override;
    void attach(Form* form) override;
    void detach() override;
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    // Stays pressed while the menu takes the mouse.
    bool releaseWithoutFocus() override { return false; }
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    // Items from a comma-separated text: an empty piece or "-" is a separator. Items are numbered
    // by their position, separators counted.
    void setItems(const std::string& text);
    void setValue(int32_t value);
    void select(int32_t value) { setValue(value); }
    void setShowSelectedCaption(bool show);
    void updateCaption();

    PopupMenu& getMenu() { return mMenu; }
    bool showsSelectedCaption() const { return mShowSelectedCaption; }

private:
    bool mShowSelectedCaption = true;
    PopupMenu mMenu;
    bool mListening = false;
};

} // namespace QX::KGL
