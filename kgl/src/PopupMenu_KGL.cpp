/*
 * Keeps a popup menu's items, computes its place and size, draws it and turns mouse input into a
 * choice, and lets a switch button own such a menu. Opening computes the popup, item and scroll
 * rectangles first; drawing and hit tests then rely on them. One open menu is registered for the
 * whole file, and presses and moves are aimed at it by position, whichever menu object received
 * the event. A choice closes the menu, then tells listeners that it closed, and then which item
 * was taken. The button listens to its own menu under a shared id and turns the chosen index into
 * its value.
 */
#include "PopupMenu_KGL.h"

#include "ControlRecord_KGL.h"
#include "Events_UIA.h"
#include "FormManager_KGL.h"
#include "Form_KGL.h"
#include "ScrollablePane_KGL.h"
#include "ResourceManager_KGL.h"

#include <algorithm>
#include <cstdlib>

namespace QX::KGL {

namespace {

struct MenuDefaults {
    int32_t fontId = 1;
    uint32_t background = 0xFFB0B0B0u;
    uint32_t highlight = 0xFFFFFFFFu;
    uint32_t shadow = 0xFF0F0F0Fu;
    uint32_t line = 0xFFF0F0F0u;
    bool highlightText = false;
};

MenuDefaults gDefaults;
// Neither pointer owns its menu. This one is set by open while no menu is registered, and a menu
// must leave it before it is destroyed.
PopupMenu* gOpenMenu = nullptr;
// Set by move and read by the wheel handler, so the wheel scrolls the menu last moved over. Every
// close clears it.
PopupMenu* gUnderPointer = nullptr;

constexpr int32_t kEscapeKey = 1;

// Right and bottom edges are exclusive, so equal edges already mean an empty rectangle.
bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Moves the span [low, high) left by what passes the limit, then right to 0 when it starts below.
void FitSpan(int32_t& low, int32_t& high, int32_t limit) {
    // With a limit of 100, the span 90 to 130 becomes 60 to 100.
    if (high > limit) {
        low -= high - limit;
        high = limit;
    }
    // A span longer than the limit ends here with low at 0 and passes the limit at its far end, so
    // its left or top edge stays in view.
    if (low < 0) {
        high -= low;
        low = 0;
    }
}

// The open menu when its popup rectangle holds the point.
PopupMenu* MenuAt(int32_t x, int32_t y) {
    return gOpenMenu != nullptr && DETAIL::RectContains(gOpenMenu->getPopupRect(), x, y) ? gOpenMenu
                                                                                         : nullptr;
}

// The popup and anchor rectangles of the open menu, redrawn in its form.
void InvalidateOpenArea() {
    // The area is taken from the registered menu, so this has to run before gOpenMenu is cleared;
    // afterwards it does nothing.
    if (gOpenMenu == nullptr || gOpenMenu->getForm() == nullptr) return;
    Rect area;
    bool any = false;
    for (const Rect& r : {gOpenMenu->getPopupRect(), gOpenMenu->getAnchorRect()}) {
        // An empty rectangle is left out, or its coordinates would stretch the union over an area
        // that needs no redraw.
        if (IsEmpty(r)) continue;
        area = any ? Rect{std::min(area.left, r.left), std::min(area.top, r.top),
                          std::max(area.right, r.right), std::max(area.bottom, r.bottom)}
                   : r;
        any = true;
    }
    if (any) gOpenMenu->getForm()->invalidateRect(area);
}

// The form manager of the window that shows the form; null when the form is in none.
FormManager* ManagerOf(Form* form) {
    FormContainer* container = form != nullptr ? form->getContainer() : nullptr;
    ManagerContainer* host = container != nullptr ? container->getHost() : nullptr;
    return host != nullptr ? host->getFormManager() : nullptr;
}

} // namespace

// The defaults are copied here, so a later setDefaults reaches only menus constructed after it.
// The font gets just its id now; attach acquires it once a form offers a font manager.
PopupMenu::PopupMenu()
    : mBackground(gDefaults.background), mHighlight(gDefaults.highlight), mShadowColour(gDefaults.shadow),
      mLine(gDefaults.line), mHighlightText(gDefaults.highlightText) {
    mFont.setId(gDefaults.fontId, nullptr);
}

// The file-wide pointers are raw, so both are cleared even when the menu is not open.
PopupMenu::~PopupMenu() {
    if (mOpen) close(gOpenMenu == this);
    if (gOpenMenu == this) gOpenMenu = nullptr;
    if (gUnderPointer == this) gUnderPointer = nullptr;
}

void PopupMenu::setDefaults(int32_t fontId, uint32_t background, uint32_t highlight, uint32_t shadow,
                            uint32_t line, bool highlightText) {
    gDefaults = {fontId, background, highlight, shadow, line, highlightText};
}

PopupMenu* PopupMenu::getOpenMenu() {
    return gOpenMenu;
}

void PopupMenu::setColours(uint32_t background, uint32_t highlight, uint32_t shadow, uint32_t line) {
    mBackground = background;
    mHighlight = highlight;
    mShadowColour = shadow;
    mLine = line;
}

// ---- items ----

const PopupMenuItem* PopupMenu::getItem(int32_t index) const {
    // The pointer is borrowed. Items are held one by one through unique_ptr, so it survives
    // appends that grow the list but not clear or the menu's end.
    return validIndex(index) ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

int32_t PopupMenu::appendItem() {
    mItems.push_back(std::make_unique<PopupMenuItem>());
    return getItemCount() - 1;
}

int32_t PopupMenu::addItem(const std::string& text, const char* caption, intptr_t id) {
    const int32_t index = appendItem();
    setItemText(index, text, caption);
    setItemId(index, id);
    return index;
}

int32_t PopupMenu::addSeparator() {
    const int32_t index = appendItem();
    makeSeparator(index);
    return index;
}

bool PopupMenu::setItemText(int32_t index, const std::string& text, const char* caption) {
    if (!validIndex(index)) return false;
    PopupMenuItem& item = *mItems[static_cast<size_t>(index)];
    item.text = text;
    item.caption = caption != nullptr ? std::string(caption) : text;
    return true;
}

bool PopupMenu::setItemId(int32_t index, intptr_t id) {
    if (!validIndex(index)) return false;
    mItems[static_cast<size_t>(index)]->id = id;
    return true;
}

bool PopupMenu::setItemCheck(int32_t index, int32_t state) {
    if (!validIndex(index)) return false;
    mItems[static_cast<size_t>(index)]->check = state;
    return true;
}

bool PopupMenu::makeSeparator(int32_t index) {
    if (!validIndex(index)) return false;
    // The text goes because drawRows draws a line only for a separator without text. If text is
    // set again later, the row shows it but choose still refuses it.
    mItems[static_cast<size_t>(index)]->text.clear();
    mItems[static_cast<size_t>(index)]->separator = true;
    return true;
}

void PopupMenu::clear() {
    // Both indexes would otherwise refer to items that no longer exist.
    mSelected = mHovered = -1;
    mItems.clear();
}

// The first match wins, and without a match the earlier selection is lost. Items start with id -1,
// so looking for -1 finds the first item whose id was never set, which may be a separator.
bool PopupMenu::selectItemById(intptr_t id) {
    mSelected = -1;
    for (int32_t i = 0; i < getItemCount(); ++i) {
        if (mItems[static_cast<size_t>(i)]->id == id) {
            mSelected = i;
            return true;
        }
    }
    return false;
}

Font* PopupMenu::setFontId(int32_t id) {
    mFont.setId(id, getFontManager());
    return mFont.get();
}

// ---- sizes and placing ----

int32_t PopupMenu::getRowHeight() const {
    const Font* font = mFont.get();
    // Without a font a row is 12 high, 10 plus the extra 2, which also keeps the divisor in rowAt
    // above zero.
    return (font != nullptr ? font->getHeight() : 10) + mRowExtra;
}

// One checkable item, checked or not, indents the text of every row, by 3 + 5 = 8 with the default
// mark size.
int32_t PopupMenu::checkColumn() const {
    for (const auto& item : mItems)
        if (item->check != 0) return mMarkSize + 5;
    return 0;
}

void PopupMenu::getContentSize(int32_t& width, int32_t& height) const {
    const Font* font = mFont.get();
    int32_t widest = 0;
    if (font != nullptr)
        for (const auto& item : mItems)
            widest = std::max(widest, font->getTextWidth(item->text));
    width = checkColumn() + widest;
    height = getItemCount() * getRowHeight();
}

// Scroll offsets are zero or negative: they are added to the item area's corner to find the
// content. With content 200 high in an area of 120, y stays within -80 to 0. When the content
// fits, the lower bound is positive and the outer min brings the result to 0.
void PopupMenu::setScroll(int32_t x, int32_t y) {
    int32_t contentWidth = 0, contentHeight = 0;
    getContentSize(contentWidth, contentHeight);
    const int32_t areaWidth = mItemArea.right - mItemArea.left, areaHeight = mItemArea.bottom - mItemArea.top;
    mScrollX = std::min(std::max(x, areaWidth - contentWidth), 0);
    mScrollY = std::min(std::max(y, areaHeight - contentHeight), 0);
}

void PopupMenu::place(int32_t x, int32_t y) {
    const Size room = getForm() != nullptr ? getForm()->getSize() : Size{};
    int32_t contentWidth = 0, contentHeight = 0;
    getContentSize(contentWidth, contentHeight);
    // Ten rows of 12 give a height of 120 + 8 + 1 = 129. A maximum of 100 cuts that to 100 and
    // leaves 91 for the item area after padding and shadow.
    int32_t width = contentWidth + 2 * mPadding + mShadow;
    int32_t height = contentHeight + 2 * mPadding + mShadow;
    bool cut = false;
    // A negative maximum height means no limit, as a negative fixed width means a computed one.
    if (mMaximumHeight >= 0 && height > mMaximumHeight) {
        height = mMaximumHeight;
        cut = true;
    }
    if (height > room.height) {
        height = room.height;
        cut = true;
    }
    mScrollBarShown = cut;
    // The bar gets its room only after the height has been cut. A fixed width replaces this sum,
    // so there the bar takes its space from the text.
    if (cut) width += mScrollBarWidth + mPadding;
    if (mFixedWidth >= 0) width = mFixedWidth;
    // The form's width is applied last and therefore wins over both the minimum and the fixed
    // width.
    width = std::min(std::max(width, mMinimumWidth), room.width);
    Rect r{x, y, x + width, y + height};
    FitSpan(r.left, r.right, room.width);
    FitSpan(r.top, r.bottom, room.height);
    mPopup = r;
    mItemArea = {r.left + mPadding, r.top + mPadding,
                 mScrollBarShown ? r.right - 2 * mPadding - mScrollBarWidth : r.right - mPadding,
                 r.bottom - mPadding - mShadow};
    // The bar's rectangles are computed when it is drawn; those of an earlier opening must not
    // answer a press. Each opening starts at the top of the list.
    mTrack = mThumb = Rect{};
    setScroll(0, 0);
}

// ---- opening and closing ----

void PopupMenu::open(int32_t x, int32_t y, Form* form, bool throughManager, bool grab) {
    // Without a given form the menu uses its own, and the manager is left out whatever
    // throughManager says.
    if (form != nullptr) {
        mShownInOverlay = throughManager;
    } else {
        form = getForm();
        mShownInOverlay = false;
    }
    if (mShownInOverlay) {
        FormManager* manager = ManagerOf(form);
        if (manager != nullptr && manager->showPopup(this)) {
            // In the overlay the menu works in window coordinates, so the caller's point is
            // converted from the caller's form.
            TPoint point(x, y);
            form->mapPointToWindow(point);
            x = point.x;
            y = point.y;
        } else {
            // With no manager, or when it refuses, the menu opens in its own form. The cleared
            // flag keeps close from hiding a popup that was not shown.
            mShownInOverlay = false;
        }
    }
    // A menu that lies in no form has nowhere to show.
    if (getForm() == nullptr) return;
    // place comes first because layout takes the rectangle it computes.
    place(x, y);
    layout(mPopup);
    mOpen = true;
    mHasOpeningPress = false;
    // The selected item starts out highlighted; with no selection this is -1 and no row is.
    mHovered = mSelected;
    // A menu opened while another is registered leaves that one in place and takes no grab, so hit
    // tests keep going to the first.
    if (gOpenMenu == nullptr) {
        gOpenMenu = this;
        if (grab) grabMouse();
        InvalidateOpenArea();
    }
}

// Call this after open, which clears the flag and decides whether the overlay is used. The point
// is converted just as open does, so it can be compared with later events, and it counts only if
// the menu really opened.
void PopupMenu::setOpeningPress(Form* form, int32_t x, int32_t y) {
    TPoint point(x, y);
    if (mShownInOverlay && form != nullptr) form->mapPointToWindow(point);
    mOpeningPressX = point.x;
    mOpeningPressY = point.y;
    mHasOpeningPress = mOpen;
}

void PopupMenu::releaseGrab() {
    if (hasMouseGrab()) releaseMouseGrab();
}

void PopupMenu::close(bool forget) {
    mOpen = false;
    mDraggingThumb = false;
    releaseGrab();
    // The redraw needs the registered menu and its form, so it comes before the popup is hidden
    // and the pointer cleared.
    InvalidateOpenArea();
    if (mShownInOverlay) {
        if (FormManager* manager = ManagerOf(getForm())) manager->hidePopup();
        mShownInOverlay = false;
    }
    if (forget && gOpenMenu == this) gOpenMenu = nullptr;
    gUnderPointer = nullptr;
}

// Closes the registered menu without telling listeners; callers send the notifications afterwards.
void PopupMenu::closeAll() {
    if (gOpenMenu != nullptr) {
        gOpenMenu->releaseGrab();
        gOpenMenu->close(true);
    }
    gOpenMenu = nullptr;
    gUnderPointer = nullptr;
}

// ---- form ----

void PopupMenu::attach(Form* form) {
    // A font id of 0 acquires nothing, and rows then use the fallback height.
    if (FontManager* fonts = form != nullptr ? form->getFontManager() : nullptr;
        fonts != nullptr && getFontId() != 0)
        mFont.acquire(fonts);
    Control::attach(form);
    // Kept apart from the control's rectangle, because open lays the control out over the popup.
    mAnchor = getRect();
}

void PopupMenu::detach() {
    // The font is given back before the base class detaches, as the manager is asked for through
    // this control.
    if (FontManager* fonts = getFontManager()) mFont.release(fonts);
    Control::detach();
}

// ---- drawing ----

void PopupMenu::drawFrame(QX::UIA::Picture& picture) const {
    const Rect& p = mPopup;
    const int32_t s = mShadow;
    bool firstShadowRow = true;
    for (int32_t y = p.top; y <= p.bottom - s - 1; ++y) {
        // The first and last frame rows are one pixel shorter at both ends, which clips the
        // corners.
        const int32_t c = (y == p.top || y == p.bottom - s - 1) ? 1 : 0;
        // Beside the item area only the margins are filled, since drawRows paints the background
        // of its own rows.
        if (y >= mItemArea.top && y < mItemArea.bottom) {
            picture.drawHLine(p.left + c, y, mItemArea.left - (p.left + c), mBackground);
            picture.drawHLine(mItemArea.right, y, (p.right - s - c) - mItemArea.right, mBackground);
        } else {
            picture.drawHLine(p.left + c, y, (p.right - s - c) - (p.left + c), mBackground);
        }
        // The right shadow starts lower than the frame by the shadow's size. With a shadow of 1
        // its first row has width 0, and the last frame row has width 2 to fill the clipped
        // corner.
        if (y - p.top >= s) {
            picture.drawHLine(p.right - s - c, y, s + c - (firstShadowRow ? 1 : 0), mShadowColour);
            firstShadowRow = false;
        }
    }
    for (int32_t y = p.bottom - s; y <= p.bottom - 1; ++y) {
        // The lowest shadow row loses one pixel at each end to follow the clipped corners.
        const int32_t k = y == p.bottom - 1 ? 1 : 0;
        picture.drawHLine(p.left + s + k, y, (p.right - k) - (p.left + s + k), mShadowColour);
    }
}

void PopupMenu::drawScrollBar(QX::UIA::Picture& picture) {
    mTrack = {mItemArea.right + mPadding, mItemArea.top, mItemArea.right + mPadding + mScrollBarWidth,
              mItemArea.bottom};
    const int32_t width = mTrack.right - mTrack.left, height = mTrack.bottom - mTrack.top;
    // The four lines stop short of the corner pixels, so the track looks slightly rounded.
    picture.drawHLine(mTrack.left + 1, mTrack.top, width - 2, mLine);
    picture.drawHLine(mTrack.left + 1, mTrack.bottom - 1, width - 2, mLine);
    picture.drawVLine(mTrack.left, mTrack.top + 1, height - 2, mLine);
    picture.drawVLine(mTrack.right - 1, mTrack.top + 1, height - 2, mLine);
    // Leaves one pixel between the outline and the thumb.
    const Rect inner{mTrack.left + 2, mTrack.top + 2, mTrack.right - 2, mTrack.bottom - 2};
    const int32_t h = inner.bottom - inner.top;
    int32_t contentWidth = 0, contentHeight = 0;
    getContentSize(contentWidth, contentHeight);
    // The thumb's share of the track equals the visible share of the content. For a track of 91
    // and content of 120, h is 87 and the length 87 * 87 / 120, about 63. The cast comes before
    // the product, so it cannot overflow an int32_t.
    int32_t length = contentHeight > 0 ? WholePart(static_cast<double>(h) * h / contentHeight) : h;
    // A long list still gets a thumb of 4 pixels, though not one longer than the track.
    length = std::min(std::max(length, 4), h);
    const int32_t overflow = contentHeight - (mItemArea.bottom - mItemArea.top);
    // Scrolled fully down by 29 in that example, the offset is 87 - 63 = 24 and the thumb ends
    // exactly at the track's inner end.
    const int32_t offset =
        overflow > 0 ? WholePart(-static_cast<double>(mScrollY) / overflow * (h - length)) : 0;
    mThumb = {inner.left, inner.top + offset, inner.right, inner.top + offset + length};
    picture.fillArea(mThumb.left, mThumb.top, mThumb.right - mThumb.left, mThumb.bottom - mThumb.top, mLine);
}

void PopupMenu::drawRows(QX::UIA::Picture& picture) const {
    const PictureDrawState saved(picture);
    // Rows that are partly scrolled out would otherwise paint over the frame. The saved state is
    // restored at the end so the clip does not leak into later drawing.
    picture.setClipRect(ClipOf(picture, mItemArea));
    const Font* font = mFont.get();
    const int32_t rowHeight = getRowHeight();
    const int32_t areaWidth = mItemArea.right - mItemArea.left;
    const int32_t column = checkColumn();
    for (int32_t i = 0; i < getItemCount(); ++i) {
        const PopupMenuItem& item = *mItems[static_cast<size_t>(i)];
        const int32_t top = mItemArea.top + mScrollY + i * rowHeight;
        // Skips rows wholly outside. With rows of 12 and a scroll of -29, row 1 ends 5 pixels
        // above the area and is skipped, while row 2 starts 5 above it and is drawn in part.
        if (top >= mItemArea.bottom || top + rowHeight <= mItemArea.top) continue;
        picture.fillArea(mItemArea.left, top, areaWidth, rowHeight, i == mHovered ? mHighlight : mBackground);
        if (item.separator && item.text.empty()) {
            picture.drawHLine(mItemArea.left, top + rowHeight / 2, areaWidth, mLine);
        } else if (font != nullptr) {
            if (i == mHovered && mHighlightText)
                font->drawTextHighlighted(picture, mItemArea.left + column, top, 0, 0, areaWidth,
                                          font->getHeight(), item.text, false);
            else
                font->drawText(picture, mItemArea.left + column, top, 0, 0, areaWidth, font->getHeight(),
                               item.text, false);
        }
        if (item.check == 1) {
            const int32_t centre = WholePart(top + rowHeight * 0.5);
            // Five columns of these heights form a small diamond around the row's centre. It fits
            // the 8 pixels that checkColumn reserves; a checkable but unchecked item leaves them
            // blank.
            const int32_t lengths[] = {1, 3, 5, 3, 1};
            for (int32_t k = 0; k < 5; ++k)
                picture.drawVLine(mItemArea.left + k, centre - lengths[k] / 2, lengths[k], mLine);
        }
    }
    saved.restore(picture);
}

void PopupMenu::drawContent(QX::UIA::Picture& picture) {
    // A closed menu can still belong to a form, and then it must show nothing.
    if (!mOpen) return;
    Control::drawContent(picture);
    // The frame fills the margin that holds the scroll bar, so the bar has to be drawn after it.
    drawFrame(picture);
    if (mScrollBarShown) {
        drawScrollBar(picture);
    } else {
        mTrack = mThumb = Rect{};
    }
    drawRows(picture);
}

// ---- events ----

int32_t PopupMenu::rowAt(int32_t x, int32_t y) const {
    if (!DETAIL::RectContains(mItemArea, x, y)) return -1;
    // With a scroll of -29 and rows of 12, a point 10 below the area's top gives (10 + 29) / 12 =
    // row 3. The result is not checked against the item count; callers do that.
    return (y - mScrollY - mItemArea.top) / getRowHeight();
}

void PopupMenu::notifyClosed(int32_t code, void* event) {
    // The record lives on the stack, so a listener must not keep its address.
    MenuClosedRecord data{code, event};
    notifyListeners(kNotifyMenuClosed, &data, false);
}

// Acts on the open menu under the point, which need not be this one. Returns false and leaves the
// menu open when the point hits no item or a separator.
bool PopupMenu::choose(int32_t x, int32_t y, int32_t code, void* event) {
    PopupMenu* m = MenuAt(x, y);
    const int32_t index = m != nullptr ? m->rowAt(x, y) : -1;
    if (m == nullptr || !m->validIndex(index)) return false;
    PopupMenuItem& item = *m->mItems[static_cast<size_t>(index)];
    if (item.separator) return false;
    m->mSelected = index;
    // Choosing flips a checkable item between 1 and 2; 0 stays uncheckable.
    if (item.check != 0) item.check = item.check == 1 ? 2 : 1;
    InvalidateOpenArea();
    // Closing clears gOpenMenu, so everything after it goes through m. Listeners thus find the
    // menu already closed, and m must outlive both notifications.
    closeAll();
    m->notifyClosed(code, event);
    MenuChoiceRecord data{code, event, index, m};
    m->notifyListeners(kNotifyValueChanged, &data, false);
    return true;
}

int PopupMenu::pressLeft(int32_t x, int32_t y, int32_t code, void* event) {
    if (gOpenMenu == nullptr) {
        // A press is left unhandled when the mode does not open on the left button.
        if (mOpenMode != kOpenLeft && mOpenMode != kOpenEither) return 0;
        open(x, y, nullptr, false, true);
        return 1;
    }
    PopupMenu* m = MenuAt(x, y);
    // A press outside the popup is judged by the menu that received it.
    if (m == nullptr) m = this;
    if (m->mScrollBarShown) {
        Rect zone = m->mThumb;
        // A short thumb is hard to hit, so the zone grows to 16 pixels around its centre: a thumb
        // from 10 to 14 answers from 4 to 20.
        if (zone.bottom - zone.top < 16) {
            zone.bottom = (zone.top + zone.bottom + 16) / 2;
            zone.top = zone.bottom - 16;
        }
        if (DETAIL::RectContains(zone, x, y)) {
            // move measures a drag from these start values rather than from the previous move, so
            // rounding does not add up.
            m->mAnchorY = y;
            m->mAnchorScrollX = m->mScrollX;
            m->mAnchorScrollY = m->mScrollY;
            m->mDraggingThumb = true;
            return 1;
        }
    }
    // A press inside the popup is consumed even when it chooses nothing, as on the padding or a
    // separator.
    if (MenuAt(x, y) != nullptr) {
        choose(x, y, code, event);
        return 1;
    }
    // A press outside closes the menu and is used up by that.
    InvalidateOpenArea();
    closeAll();
    notifyClosed(code, event);
    return 1;
}

int PopupMenu::move(int32_t x, int32_t y) {
    PopupMenu* m = MenuAt(x, y);
    // Outside the popup a move is ignored, so a thumb drag stands still until the pointer returns.
    if (m == nullptr) return 0;
    if (m->mDraggingThumb) {
        int32_t contentWidth = 0, contentHeight = 0;
        m->getContentSize(contentWidth, contentHeight);
        const int32_t areaHeight = m->mItemArea.bottom - m->mItemArea.top;
        const int32_t overflow = std::max(0, contentHeight - areaHeight);
        // f is the visible share of the content, and one pixel of pointer travel scrolls 1 / f
        // pixels. With 90 of 180 visible, dragging down by 10 changes the scroll by -20.
        const double f = contentHeight > areaHeight ? static_cast<double>(areaHeight) / contentHeight : 1.0;
        const int32_t scrollY = WholePart(m->mAnchorScrollY + (m->mAnchorY - y) / f);
        m->mScrollY = std::max(std::min(scrollY, 0), -overflow);
        m->mScrollX = m->mAnchorScrollX;
        m->invalidate(0);
        return 1;
    }
    gUnderPointer = m;
    const int32_t row = m->rowAt(x, y);
    // A redraw is needed only when the row changes. Beside the rows the last highlighted one
    // stays.
    if (row >= 0 && row < m->getItemCount() && row != m->mHovered) {
        m->mHovered = row;
        InvalidateOpenArea();
        return 1;
    }
    return 0;
}

int PopupMenu::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    // Stands before the null test because the record is not read here, only passed on.
    if (code == kEventGrabCancelled) {
        if (mOpen) {
            InvalidateOpenArea();
            closeAll();
            notifyClosed(code, record);
        }
        return 1;
    }
    if (record == nullptr) return 0;
    switch (code) {
    case kEventMouseButton: {
        const auto& e = *static_cast<const MouseButtonEvent*>(record);
        if (e.action == 1 && e.button == 1) return pressLeft(e.x, e.y, code, record);
        if (e.action == 1 && e.button == 2) {
            // A right press neither opens a second menu nor closes the open one.
            if (gOpenMenu != nullptr || (mOpenMode != kOpenRight && mOpenMode != kOpenEither)) return 0;
            open(e.x, e.y, nullptr, false, true);
            return 1;
        }
        if (e.action != 2) return 0;
        PopupMenu* m = MenuAt(e.x, e.y);
        if (m == nullptr) m = this;
        // The release counts as part of the opening click up to 2 pixels away on each axis:
        // pressed at (50, 50), a release at (52, 48) chooses nothing. The flag is cleared right
        // after, so this spares one release only.
        const bool openingClick =
            mHasOpeningPress && std::abs(e.x - mOpeningPressX) <= 2 && std::abs(e.y - mOpeningPressY) <= 2;
        mHasOpeningPress = false;
        // A release that ends a thumb drag must not choose the item under it. Otherwise releasing
        // over an item picks it, which permits press, drag and release in one movement.
        if (m->mDraggingThumb)
            m->mDraggingThumb = false;
        else if (!openingClick && DETAIL::RectContains(getRect(), e.x, e.y))
            choose(e.x, e.y, code, record);
        return 1;
    }
    case kEventMouseMove: {
        const auto& e = *static_cast<const MouseMoveEvent*>(record);
        return move(e.x, e.y);
    }
    case kEventMouseWheel: {
        const auto& e = *static_cast<const MouseWheelEvent*>(record);
        PopupMenu* m = gUnderPointer != nullptr ? gUnderPointer : this;
        // With Ctrl a full wheel step moves by the height of the item area, otherwise by one row.
        const int32_t step =
            (e.modifiers & kCtrlBit) != 0 ? m->mItemArea.bottom - m->mItemArea.top : m->getRowHeight();
        // A partial delta scrolls in proportion: half of WheelDelta moves a row of 12 by 6 pixels.
        // setScroll keeps the sum in range.
        m->setScroll(m->mScrollX,
                     m->mScrollY + WholePart(static_cast<double>(e.delta) * step / WheelDelta()));
        m->invalidate(0);
        return 1;
    }
    default:
        return 0;
    }
}

// ---- form data ----

bool PopupMenu::read(QX::GP::Stream& stream) {
    // The old items go first, so a failed read leaves the list empty or with the entries read so
    // far.
    clear();
    if (!Control::read(stream)) return false;
    // Steps over the number that write puts before the count.
    stream.readInt32();
    const int32_t count = stream.readInt32();
    if (count < 0) return false;
    // Every entry takes at least one byte: a count beyond the data ends with the stream.
    for (int32_t i = 0; i < count && stream.isGood(); ++i) {
        if (stream.readUInt8() != 0) {
            // The stream is checked after each value, so an entry cut off by the end of the data
            // is not added.
            if (stream.isGood()) addSeparator();
            continue;
        }
        std::string text;
        if (!stream.readString(text)) break;
        const int32_t id = stream.readInt32();
        if (stream.isGood()) addItem(text, nullptr, id);
    }
    return stream.isGood();
}

// Captions and check states are not stored: after read the caption equals the text and no item is
// checkable. A separator is its flag byte alone, and ids are narrowed to 32 bits.
bool PopupMenu::write(QX::GP::Stream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(1);
    stream.writeInt32(getItemCount());
    for (const auto& item : mItems) {
        stream.writeUInt8(item->separator ? 1 : 0);
        if (item->separator) continue;
        stream.writeString(item->text);
        stream.writeInt32(static_cast<int32_t>(item->id));
    }
    return stream.isGood();
}

// ---- button menu ----

ButtonMenuControl::ButtonMenuControl() {
    setMode(false);
    setSilent(true);
    mMenu.setOpenMode(PopupMenu::kOpenNever);
}

ButtonMenuControl::~ButtonMenuControl() {
    if (mMenu.isOpen()) mMenu.close(true);
    if (mListening) mMenu.removeListener(this);
}

void ButtonMenuControl::setItems(const std::string& text) {
    mMenu.clear();
    int32_t n = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        // Ids count text items only, unlike indexes: "Cut,-,Paste" gives ids 0 and 1 at indexes 0
        // and 2. A trailing comma adds no separator, because the loop ends at the end of the text.
        if (comma == start || text.compare(start, comma - start, "-") == 0)
            mMenu.addSeparator();
        else
            mMenu.addItem(text.substr(start, comma - start), nullptr, n++);
        start = comma + 1;
    }
}

// The value is an item index, separators included. An index without an item is still stored, and
// the caption then stays as it was.
void ButtonMenuControl::setValue(int32_t value) {
    SwitchControl::setValue(value);
    mMenu.setSelectedIndex(value);
    updateCaption();
}

void ButtonMenuControl::setShowSelectedCaption(bool show) {
    if (show == mShowSelectedCaption) return;
    mShowSelectedCaption = show;
    updateCaption();
    invalidate(0);
}

void ButtonMenuControl::updateCaption() {
    const PopupMenuItem* item = mMenu.getItem(mMenu.getSelectedIndex());
    if (!mShowSelectedCaption || item == nullptr) return;
    setTextString(item->caption);
}

void ButtonMenuControl::attach(Form* form) {
    SwitchControl::attach(form);
    // The menu takes the button's id, by which controlChanged recognises its notifications.
    mMenu.setId(getId());
    // The flag keeps a repeated attach from adding the listener twice.
    if (!mListening) {
        mMenu.addListener(this);
        mListening = true;
    }
    updateCaption();
}

void ButtonMenuControl::detach() {
    if (mMenu.isOpen()) mMenu.close(true);
    if (mListening) {
        mMenu.removeListener(this);
        mListening = false;
    }
    SwitchControl::detach();
}

int ButtonMenuControl::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    if (code == kEventMouseButton && record != nullptr) {
        const auto& e = *static_cast<const MouseButtonEvent*>(record);
        if (e.action == 1 && (e.button == 1 || !isLeftButtonOnly())) {
            // Listeners are told before the menu opens, because open computes the size from the
            // items they may add.
            MenuOpeningRecord opening{code, record, &mMenu};
            notifyListeners(kNotifyMenuClosed, &opening, true);
            // The menu takes no grab yet, as the switch still has to handle this press below. The
            // release, or a move before it, hands the mouse to the menu.
            mMenu.open(getRect().left, getRect().top, getForm(), true, false);
            mMenu.setOpeningPress(getForm(), e.x, e.y);
        } else if (mMenu.isOpen() && e.action == 2) {
            mMenu.grabMouse();
        }
        return SwitchControl::handleEvent(code, record);
    }
    if (code == kEventMouseMove && mMenu.isOpen()) {
        // Dragging off the pressed button lets the button go and passes the move on, so the row
        // under the pointer lights up without a second click.
        release(code, record);
        mMenu.grabMouse();
        mMenu.processEvent(code, record);
        return 1;
    }
    if (code == kEventKeyDown && mMenu.isOpen() && record != nullptr &&
        (static_cast<const KeyEvent*>(record)->keyValue & 0xffff) == kEscapeKey) {
        mMenu.close(true);
        return 1;
    }
    return SwitchControl::handleEvent(code, record);
}

bool ButtonMenuControl::controlChanged(int32_t controlId, int32_t code, void* data) {
    if (controlId != getId()) return false;
    if (code == kNotifyValueChanged && data != nullptr) {
        const auto& choice = *static_cast<const MenuChoiceRecord*>(data);
        if (choice.index >= 0) {
            // The base version is enough, since choose has already set the menu's own selection.
            SwitchControl::setValue(choice.index);
            // The button's listeners receive the new value in a record of its own, with the menu's
            // record inside.
            SwitchEvent event{kNotifyValueChanged, data, getValue()};
            notifyListeners(kNotifyValueChanged, &event, false);
            updateCaption();
        }
    }
    // A choice arrives as two notifications, closed and then chosen, and a press outside as the
    // first alone; either way the button comes up and frees the mouse.
    if (code == kNotifyValueChanged || code == kNotifyMenuClosed) {
        if (getBehaviour() == kPlain) setPressed(false);
        if (hasMouseGrab()) releaseMouseGrab();
    }
    return true;
}

bool ButtonMenuControl::read(QX::GP::Stream& stream) {
    if (!SwitchControl::read(stream)) return false;
    const int32_t version = stream.readInt32();
    // The flag exists from version 2 on; older data keeps the present setting. The menu's own data
    // follows directly, in the order write uses.
    if (version >= 2) mShowSelectedCaption = stream.readUInt8() != 0;
    if (!stream.isGood()) return false;
    return mMenu.read(stream);
}

bool ButtonMenuControl::write(QX::GP::Stream& stream) {
    if (!SwitchControl::write(stream)) return false;
    stream.writeInt32(2);
    stream.writeUInt8(mShowSelectedCaption ? 1 : 0);
    return mMenu.write(stream);
}

} // namespace QX::KGL
