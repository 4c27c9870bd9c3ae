// The appearance pages of the structures: an instrument (its panel's colour scheme of nine
// colours, its visibility in the main panel, all its controls shown or hidden at once), the
// ensemble's top module (its panel colour, visibility and automatic panel layout) and a macro (its
// box's frame, label and visibility). Colours are 0xAARRGGBB words; the settings keep custom
// colours with red and blue exchanged.
//
// UI thread only.
#pragma once

#include "PropertiesAppearanceForm.h"
#include "PrpPictureSelector.h"

#include <cstdint>
#include <functional>

class TInstr;

namespace appearance {

// The colour dialog over the form, preset to the colour: true with the chosen colour. Replaceable
// (the program's is the system's chooser); SetColourChooser answers the one used before.
using ColourChooser = std::function<bool(QX::KGL::Form& form, uint32_t& colour)>;
ColourChooser SetColourChooser(ColourChooser chooser);
bool ChooseColour(QX::KGL::Form& form, uint32_t& colour);

// A colour in the settings' byte order and back: red and blue exchanged.
uint32_t SwapRedBlue(uint32_t colour);
// The custom setting of a colour row ("Custom Back Color", ...); "" for other rows.
const char* CustomColourSetting(int32_t row);
// The program's default colour of a row (the settings may replace some); 0 for other rows.
uint32_t DefaultColourOfRow(int32_t row);

} // namespace appearance

// The instrument's colours: the list (33) selects a row, whose R, G and B cells take a typed value
// and "Choose Color" (34) the dialog's; the scheme menu (17) saves, applies the custom scheme and
// the default; "Visible in Main Panel" (21); all controls "Visible" (22) and "Invisible" (28).
class PrpAppearInstrForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 41;
    enum ControlId : int32_t {
        kStructureIndex = 11,
        kPanelIndex = 12,
        kStructureIcon = 13,
        kPanelPicture = 16,
        kScheme = 17,
        kVisibleInMain = 21,
        kAllVisible = 22,
        kAllInvisible = 28,
        kColours = 33,
        kChooseColour = 34,
    };
    explicit PrpAppearInstrForm(PropertiesAppearanceForm* owner);
    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

    int32_t GetSelectedRow() const { return mSelectedRow; }

private:
    TInstr* Instrument() const;
    // The row's colour command (both derivations) when the colour changes.
    void SetRowColour(int32_t row, uint32_t colour);
    void CellEdited(int32_t row, int32_t column);
    void ChooseRowColour();
    // "Set Instrument Colors to Custom" or "... to Default": nine commands as one group.
    void ApplyScheme(bool custom);

    int32_t mSelectedRow = -1;
    PrpPictureSelector mStructureIconChoice;
    PrpPictureSelector mPanelPictureChoice;
};

// The ensemble's panel colour by dialog (34) and by red (4), green (10) and blue (13); the scheme
// menu (17) on the panel colour only; "Visible in Main Panel" (21); "Automatic Panel Layout" (22),
// which is no undo step.
class PrpAppearEnsForm : public PrpHandWiredForm {
public:
    static constexpr int32_t kFormId = 142;
    enum ControlId : int32_t {
        kRed = 4,
        kGreen = 10,
        kBlue = 13,
        kScheme = 17,
        kVisibleInMain = 21,
        kAutomaticLayout = 22,
        kChooseColour = 34,
    };
    PrpAppearEnsForm();
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    TInstr* Instrument() const;
    void SetPanelColour(uint32_t colour);
};

// The macro's box: "Visible" (15), "Includes Frame" (21, no undo step), "Frame with Label" (19)
// and the frame style "3D Frame" (1), "Line Frame" (7), "No Frame" (6); the structure icon (menu 23,
// frame 26) and the panel picture (menu 28, frame 29) by the picture selector.
class PrpAppearMacroForm : public PrpAppearBaseForm {
public:
    static constexpr int32_t kFormId = 42;
    enum ControlId : int32_t {
        k3DFrame = 1,
        kNoFrame = 6,
        kLineFrame = 7,
        kVisible = 15,
        kFrameLabel = 19,
        kIncludesFrame = 21,
        kStructureIcon = 23,
        kStructureIndex = 26,
        kPanelPicture = 28,
        kPanelIndex = 29,
    };
    explicit PrpAppearMacroForm(PropertiesAppearanceForm* owner);
    void OnLoad() override;
    void RefreshAll() override;
    bool onControlEvent(int32_t controlId, int32_t code, void* data) override;

private:
    PrpPictureSelector mStructureIconChoice;
    PrpPictureSelector mPanelPictureChoice;
};
