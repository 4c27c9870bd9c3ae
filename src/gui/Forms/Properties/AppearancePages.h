// The appearance pages of the panel controls (the appearance stack's pages, see
// PropertiesAppearanceForm.h): size, visibility, frame and style, colours, and the display settings
// of XY fields, tables and tape decks. Each page is loaded from its form (kFormId); its sub-forms
// are bound through handlers, its own controls wired by hand. Per-panel settings follow the page's
// panel choice; a control's display record (XY, table, tape deck) exists once for both panels. Every
// change is one step on the target's undo manager; a page submits only final field values.
//
// UI thread only.
#pragma once

#include "PropertiesAppearanceForm.h"

#include <cstdint>
#include <string>

// --- Pages made of sub-forms only ---

class PrpAppearButtonForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 87;
    explicit PrpAppearButtonForm(PropertiesAppearanceForm* owner) : PrpAppearBaseForm(owner, 2) {}

private:
    SubFormEventHandler mSize{this, 3};
    SubFormEventHandler mVisibility{this, 4};
};

class PrpAppearKnobFaderForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 86;
    explicit PrpAppearKnobFaderForm(PropertiesAppearanceForm* owner) : PrpAppearBaseForm(owner, 2) {}

private:
    SubFormEventHandler mType{this, 1};
    SubFormEventHandler mKnobSize{this, 3};
    SubFormEventHandler mFaderSize{this, 7};
    SubFormEventHandler mVisibility{this, 4};
};

// The graphs but Scope, and the delay graphs.
class PrpAppearSizeVisForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 91;
    explicit PrpAppearSizeVisForm(PropertiesAppearanceForm* owner) : PrpAppearBaseForm(owner, 2) {}

private:
    SubFormEventHandler mSize{this, 3};
    SubFormEventHandler mVisibility{this, 4};
};

class PrpAppearScopeForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 140;
    explicit PrpAppearScopeForm(PropertiesAppearanceForm* owner) : PrpAppearBaseForm(owner, 2) {}

private:
    SubFormEventHandler mSize{this, 3};
    SubFormEventHandler mVisibility{this, 4};
};

// --- Switches and lists ---

// The style menu ("Buttons", "Menu", "Text Panel", "Spin": style field 0, 65536, 131072, 262144)
// beside the visibility and size sub-forms.
class PrpAppearSwitchBaseForm : public PrpAppearBaseForm {
public:
    PrpAppearSwitchBaseForm(PropertiesAppearanceForm* owner, int32_t panelSelectId, int32_t visibilityId,
                            int32_t styleMenuId, int32_t sizeId, int32_t knobSizeId,
                            std::initializer_list<int32_t> wired);
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mVisibility;
    SubFormEventHandler mSize;
    SubFormEventHandler mKnobSize;
    int32_t mStyleMenuId;
};

class PrpAppearSwitchForm : public PrpAppearSwitchBaseForm {
public:
    static constexpr int32_t kFormId = 88;
    explicit PrpAppearSwitchForm(PropertiesAppearanceForm* owner)
        : PrpAppearSwitchBaseForm(owner, 2, 4, 10, 1, 3, {10}) {}

private:
    SubFormEventHandler mSwitch{this, 6};
};

class PrpAppearListForm : public PrpAppearSwitchBaseForm {
public:
    static constexpr int32_t kFormId = 124;
    enum ControlId : int32_t { kShowEntries = 5, kOneToggle = 8 };
    explicit PrpAppearListForm(PropertiesAppearanceForm* owner)
        : PrpAppearSwitchBaseForm(owner, 2, 4, 10, 1, 3, {10, kShowEntries, kOneToggle}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;
};

// --- Lamps, pictures, texts, meters ---

// "Has Frame" (8): frame style 8 or 0.
class PrpAppearLampForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 89;
    static constexpr int32_t kHasFrame = 8;
    explicit PrpAppearLampForm(PropertiesAppearanceForm* owner) : PrpAppearBaseForm(owner, 2, {kHasFrame}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mSize{this, 6};
    SubFormEventHandler mDefaultSize{this, 15};
    SubFormEventHandler mVisibility{this, 4};
    SubFormEventHandler mColour{this, 5};
};

class PrpAppearLampRGBForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 123;
    static constexpr int32_t kHasFrame = 8;
    explicit PrpAppearLampRGBForm(PropertiesAppearanceForm* owner)
        : PrpAppearBaseForm(owner, 2, {kHasFrame}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mSize{this, 6};
    SubFormEventHandler mDefaultSize{this, 15};
    SubFormEventHandler mVisibility{this, 4};
};

// "Has Frame" (8): the frame-shown bit.
class PrpAppearPictureForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 119;
    static constexpr int32_t kHasFrame = 8;
    explicit PrpAppearPictureForm(PropertiesAppearanceForm* owner)
        : PrpAppearBaseForm(owner, 2, {kHasFrame}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mSize{this, 5};
    SubFormEventHandler mVisibility{this, 4};
};

// The frame (10: "Transparent", "Flat", "Frame") and alignment (11: "Left", "Center", "Right")
// menus set both panels whatever the choice; the page shows panel A.
class PrpAppearSingleTextForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 92;
    enum ControlId : int32_t { kFrame = 10, kAlignment = 11 };
    explicit PrpAppearSingleTextForm(PropertiesAppearanceForm* owner)
        : PrpAppearBaseForm(owner, 2, {kFrame, kAlignment}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mSize{this, 3};
    SubFormEventHandler mVisibility{this, 4};
};

// "Horizontal" (1) and "Vertical" (11): the orientation bit, as one named group; "Number of
// Segments" (21).
class PrpAppearMeterForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 90;
    enum ControlId : int32_t { kHorizontal = 1, kVertical = 11, kSegments = 21 };
    explicit PrpAppearMeterForm(PropertiesAppearanceForm* owner)
        : PrpAppearBaseForm(owner, 2, {kHorizontal, kVertical, kSegments}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mSize{this, 7};
    SubFormEventHandler mDefaultSize{this, 3};
    SubFormEventHandler mVisibility{this, 4};
    SubFormEventHandler mColour{this, 5};
};

// Object type (10), cursor type (11) and fade time (1) of the XY display record; "Small
// Label/Value" (51) of the chosen panels.
class PrpAppearXYForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 44;
    enum ControlId : int32_t { kFade = 1, kObjectType = 10, kCursorType = 11, kSmall = 51 };
    explicit PrpAppearXYForm(PropertiesAppearanceForm* owner)
        : PrpAppearBaseForm(owner, 7, {kFade, kObjectType, kCursorType, kSmall}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mSize{this, 3};
    SubFormEventHandler mVisibility{this, 6};
};

// --- Tables and tape decks ---

// The Event and Audio Tables: size, graph mode, picture, scroll bars, auto-fit and alignment of the
// axes, the three grids (switches and the grid list, whose cells take the step and the four
// levels) and the visibility of the control, label and value.
class PrpAppearArrayForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 43;
    enum ControlId : int32_t {
        kLabel = 1,
        kXAlign = 2,
        kWidth = 3,
        kGraph = 6,
        kPicture = 9,
        kValue = 11,
        kVisible = 13,
        kHScroll = 15,
        kVScroll = 16,
        kYAlign = 19,
        kXAutoFit = 20,
        kYAutoFit = 23,
        kValueAutoFit = 25,
        kGridList = 31,
        kXGrid = 33,
        kYGrid = 35,
        kValueGrid = 37,
        kHeight = 47,
        kSmall = 51,
    };
    explicit PrpAppearArrayForm(PropertiesAppearanceForm* owner);
    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    void CellEdited(int32_t row, int32_t column);
};

// The tape decks and samplers: size, scroll bar, small label and value, visibility.
class PrpAppearTapeForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 126;
    enum ControlId : int32_t { kWidth = 3, kScrollBar = 15, kHeight = 48, kSmall = 51 };
    explicit PrpAppearTapeForm(PropertiesAppearanceForm* owner)
        : PrpAppearBaseForm(owner, 2, {kWidth, kScrollBar, kHeight, kSmall}) {}
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    SubFormEventHandler mVisibility{this, 4};
};

namespace appearance {

// The cell text of a grid step or level as a number: a float step (negative gives 0), an integer
// level (below 1 gives 1). False for text that is no number, and for NaN and infinities.
bool GridStepOfText(const std::string& text, float& step);
bool GridLevelOfText(const std::string& text, int32_t& level);
// A colour component typed into a cell: an integer clamped to 0 to 255; false for text that is no
// integer (NaN and infinities included).
bool ColourComponentOfText(const std::string& text, int32_t& component);

} // namespace appearance
