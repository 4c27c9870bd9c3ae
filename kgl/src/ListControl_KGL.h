// The multi-column list: rows of up to 24 text cells under an optional header of column titles,
// single or multiple selection (ranges with Shift, toggles with Control, a rubber band), sorting
// by a click on a column title, column resizing by dragging a title's edge, two optional icon
// columns from multi-frame pictures, editing a cell in place through a text field, and the start
// of a drag and the acceptance of drops.
#pragma once

#include "ScrollablePaneControl_KGL.h"
#include "TextEditControl_KGL.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QX::KGL {

// Notification codes of the list and the tree.
enum RowNotification : int32_t {
    kNotifyRowButton = 100101,
    kNotifyRowDragStart = 100102,
    kNotifyRowDragOver = 100103,
    kNotifyRowDropped = 100104,
    kNotifyRowSelected = 100105,
    kNotifyRowDeselected = 100106,
    kNotifyRowPressedSelected = 100107,
    kNotifyCellEditEnded = 100108,
    kNotifyCellEditAborted = 100109,
    kNotifyColumnResized = 100110,
    kNotifyColumnSorted = 100111,
};

// The record of every list notification.
struct ListEvent {
    int32_t eventCode;
    void* event;
    int32_t row;
    int32_t column;
    bool header;
    bool icon;
};

class ListControl : public ScrollablePaneControl, public ControlListener {
public:
    static constexpr int32_t kColumns = 24;
    // Cell texts are drawn from at most this many characters.
    static constexpr size_t kDrawnCharacters = 255;

    struct Row {
        std::array<std::string, kColumns> texts;
        std::array<std::string, kColumns> sortTexts;
        // Pointer-sized: callers keep pointers to their records here.
        intptr_t data = 0;
        bool selected = false;
        bool marked = false;
        int32_t stamp = 0;
        int32_t icon = -1;
        int32_t secondIcon = -1;
    };

    static const char* Name() { return "List"; }
    static Control* Create() { return new ListControl; }

    ListControl();
    ~ListControl() override;

    int handleEvent(int code, void* record) override;
    void attach(Form* form) override;
    void detach() override;
    void drawContent(QX::UIA::Picture& picture) override;
    bool read(QX::GP::Stream& stream) override;
    bool write(QX::GP::Stream& stream) override;
    void getContentSize(int32_t& widthOut, int32_t& heightOut) override;
    int32_t getLineStep() override { return getRowHeight(); }
    bool controlChanged(int32_t controlId, int32_t code, void* data) override;

    virtual int32_t getRowHeight() const;
    virtual int32_t getColumnsWidth() const;
    virtual int32_t getIconHeight() const;
    virtual int32_t getIconWidth() const;
    virtual void drawRow(QX::UIA::Picture& picture, int32_t row, int32_t x, int32_t y);
    virtual void drawCell(QX::UIA::Picture& picture, const Rect& cell, const std::string& text,
                          bool highlighted, int32_t column);

    int32_t addRow();
    // Appends count empty rows at once (one layout, one redraw); the index of the first.
    int32_t addRows(int32_t count);
    void deleteRow(int32_t index);
    void clear();
    bool setCellText(int32_t row, int32_t column, const char* text, const char* sortText);
    bool setRowData(int32_t row, intptr_t value);
    bool setRowIcon(int32_t row, int32_t frame);
    // The row's data; 0 for a row that does not exist.
    intptr_t getRowData(int32_t row) const;
    int32_t findRowByData(intptr_t value) const;
    Row* getRow(int32_t index) const;
    int32_t getRowCount() const { return static_cast<int32_t>(mRows.size()); }
    int32_t getSelectedRow() const;
    void getSelectedRows(std::vector<Row*>& out) const;
    void sortByColumn(int32_t column);
    void setHeaderFont(int32_t id);
    void setRowFont(int32_t id);
    QX::UIA::Picture* getIconPicture() const { return mIcons[0]; }

    void selectRow(int32_t index, bool select, bool notify, bool icon);
    void clearSelection(bool notify);
    bool scrollToRow(int32_t row, bool centre);

    bool beginEdit(int32_t row, int32_t column);
    bool isEditing() const;
    void abortEdit();
    void endEdit(bool notify, int32_t eventCode, void* event);

    // The cell's rectangle in form coordinates (scrolled).
    Rect getCellRect(int32_t row, int32_t column) const;
    // What lies under a point of the inner rectangle: false outside it.
    bool hitTest(int32_t x, int32_t y, int32_t& row, int32_t& column, bool& header, bool& icon) const;

    void setSelectionMode(uint32_t mode) { mSelectionMode = mode; }
    uint32_t getSelectionMode() const { return mSelectionMode; }
    void setGridLines(bool on) { mGridLines = on; }
    void setHighlightBehindText(bool on) { mHighlightBehindText = on; }
    void setSortByHeaderClick(bool on) { mSortByHeaderClick = on; }
    void setHeaderHidden(bool hidden);
    void setDragEnabled(bool on) { mDragEnabled = on; }
    void setDropTarget(bool on) { mDropTarget = on; }
    void setRowGap(uint32_t gap);
    void setColumnSpacing(uint32_t spacing);
    void setIconPictures(int32_t first, int32_t second);
    void setColours(uint32_t selected, uint32_t marked, uint32_t rubberBand);
    void setGridColour(uint32_t argb) { mGridColour = argb; }

    TextPanelItem& getHeaderItem() { return mHeader; }
    TextPanelItem& getRowItem() { return mRowItem; }
    TextEditControl* getEditor() const { return mEditor; }
    int32_t getEditedRow() const { return mEditedRow; }
    int32_t getEditedColumn() const { return mEditedColumn; }
    int32_t getAnchorRow() const { return mAnchor; }
    int32_t getDropRow() const { return mDropRow; }
    int32_t getPointerZone() const { return mZone; }
    bool isRubberBandActive() const { return mRubberBand; }
    uint32_t getColumnSpacing() const { return mColumnSpacing; }
    bool isHeaderShown() const { return !mHeaderHidden; }

    // The columns, set by program code.
    std::array<std::string, kColumns> titles;
    std::array<int32_t, kColumns> widths;
    std::array<int32_t, kColumns> minimumWidths;
    std::array<int32_t, kColumns> sortDirections;
    std::array<int32_t, kColumns> editable;

private:
    int32_t headerHeight() const { return mHeaderHidden ? 0 : getRowHeight(); }
    // The left of a column relative to the columns' start: every shown column before it with its
    // spacing.
    int32_t columnOffset(int32_t column) const;
    Rect rowsArea() const;
    void notify(int32_t code, int32_t eventCode, void* event, int32_t row, int32_t column, bool header,
                bool icon);
    void pressed(const QX::UIA::MouseButtonEvent& e, void* record);
    void moved(const QX::UIA::MouseMoveEvent& e, void* record);
    void setZone(int32_t zone);
    int32_t columnEdgeAt(int32_t x, int32_t y) const;
    void updateRubberBand(bool shift);
    void keepVisible(int32_t x, int32_t y);
    void scrollBy(int32_t dx, int32_t dy);
    void endTracking();
    std::string fitText(const Font* font, const std::string& text, int32_t room) const;
    void releaseResources();

    std::vector<std::unique_ptr<Row>> mRows;
    TextPanelItem mHeader;
    TextPanelItem mRowItem;
    uint32_t mSelectionMode = 1;
    bool mGridLines = false;
    uint32_t mGridColour = 0xff808080u;
    bool mHighlightBehindText = false;
    bool mSortByHeaderClick = true;
    bool mHeaderHidden = false;
    bool mDragEnabled = false;
    bool mDropTarget = false;
    uint32_t mRowGap = 2;
    uint32_t mColumnSpacing = 3;
    uint32_t mIconSpacing = 1;
    std::array<int32_t, 2> mIconIds = {0, 0};
    std::array<QX::UIA::Picture*, 2> mIcons = {nullptr, nullptr};
    uint32_t mMarkedColour = 0x80000080u;
    uint32_t mSelectedColour = 0x80ffffffu;
    uint32_t mRubberBandColour = 0xc0000000u;

    int32_t mSelectionCounter = 0;
    int32_t mAnchor = -1;
    int32_t mEditedRow = -1;
    int32_t mEditedColumn = -1;
    int32_t mResizedColumn = -1;
    int32_t mResizeStartWidth = 0;
    int32_t mResizeStartX = 0;
    int32_t mDropRow = -1;
    int32_t mAutoScroll = 0;
    bool mDragArmed = false;
    bool mRubberBand = false;
    int32_t mBandX0 = 0, mBandY0 = 0, mBandX1 = 0, mBandY1 = 0;
    int32_t mZone = 0;
    TextEditControl* mEditor = nullptr;
    bool mTimerRegistered = false;
};

} // namespace QX::KGL
