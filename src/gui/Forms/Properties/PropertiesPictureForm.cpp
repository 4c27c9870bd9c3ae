/*
 * Copies a picture's properties into a form's controls and writes each control change straight
 * back into that picture. OnLoad finds the controls, attaches the form as their listener and fills
 * them; onControlEvent later takes a value change, calls the matching setter on mpPicture and
 * redraws the preview. Frame count, width and height depend on one another, so a change to the
 * frames ends in RefreshFrameFields, which reads all three again from the picture. A control the
 * form does not have leaves its pointer null, and the code checks for that before each use.
 */
#include "PropertiesPictureForm.h"

#include "FloatToInt.h"
#include "PanelPicture.h"
#include "PicturePreviewControl.h"
#include "SharedBmp.h"
#include "SwitchControl_KGL.h"
#include "TextEditControl_KGL.h"
#include "ValueEditControl_KGL.h"

#include <algorithm>
#include <type_traits>

namespace {

// A number field's value as a whole number not below `lowest` (NaN and out-of-range values count
// as the lowest).
int32_t WholeValue(const void* data, int32_t lowest) {
    // Rounds before it limits: 4.6 gives 5, and -3 with a lowest of 0 gives 0. The cast is
    // unchecked, so pass only the data of a number field.
    const int32_t v = RoundToInt(static_cast<const QX::KGL::ValueEditEvent*>(data)->value);
    return std::max(v, lowest);
}

// The cast is unchecked here too: call it only for the ids of switches.
int32_t SwitchValue(const void* data) {
    return static_cast<const QX::KGL::SwitchEvent*>(data)->value;
}

} // namespace

PropertiesPictureForm::PropertiesPictureForm(IBmp* picture) : mpPicture(picture) {
    PicturePreviewControl::Register();
}

// Gives null both when the id is absent and when its control is of another type, so a wrong id in
// the enum shows up as a control that does nothing.
template <class C> C* PropertiesPictureForm::Listen(int32_t id) {
    C* control = dynamic_cast<C*>(getControl(id));
    if (control != nullptr) control->addListener(this);
    return control;
}

void PropertiesPictureForm::ShowNumber(QX::KGL::ValueEditControl* field, float value) {
    if (field != nullptr) field->setValue(value, false, 0, nullptr, true);
}

void PropertiesPictureForm::OnLoad() {
    // The qualified name matters: this class overrides updateAppearance to call OnLoad, so a plain
    // call would recurse without end.
    QX::KGL::Form::updateAppearance();
    // A control listens once however often the form is updated.
    const auto listen = [this](auto*& member, int32_t id) {
        using C = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        // C comes from the member's declared type, which ties the type check in Listen to the
        // header. A member still null is looked up again at the next update.
        if (member == nullptr) member = Listen<C>(id);
    };
    listen(mpName, kName);
    listen(mpAlpha, kAlpha);
    listen(mpFrameCount, kFrameCount);
    listen(mpHorizontal, kHorizontal);
    listen(mpFrameWidth, kFrameWidth);
    listen(mpFrameHeight, kFrameHeight);
    listen(mpVerticalResize, kVerticalResize);
    listen(mpHorizontalResize, kHorizontalResize);
    // Same order as the values in borders[] below (top, bottom, left, right), which differs from
    // the numeric order of the ids. Change both arrays together.
    const int32_t borderIds[4] = {kBorderTop, kBorderBottom, kBorderLeft, kBorderRight};
    for (int32_t i = 0; i < 4; ++i)
        listen(mpBorders[i], borderIds[i]);
    if (mpPreview == nullptr) mpPreview = dynamic_cast<PicturePreviewControl*>(getControl(kPreview));
    if (QX::KGL::Control* close = getControl(kClose)) {
        // No member remembers this button, so removing the listener first is what keeps it
        // registered once.
        close->removeListener(this);
        close->addListener(this);
    }
    // Without a picture the controls are still bound, and the close button works.
    if (mpPicture == nullptr) return;

    if (mpName != nullptr) mpName->setTextString(TBmpManager::GetPictureName(mpPicture).GetText());
    if (mpAlpha != nullptr) mpAlpha->setValue(mpPicture->isTransparent() ? 1 : 0);
    // Layout 2 is side by side, the one setFramesSideBySide(true) selects.
    if (mpHorizontal != nullptr) mpHorizontal->setValue(mpPicture->getFrameLayout() == 2 ? 1 : 0);
    // Bit 1 is vertical and bit 2 horizontal: flags of 2 show vertical off and horizontal on.
    const int32_t flags = mpPicture->getBorderFlags();
    if (mpVerticalResize != nullptr) mpVerticalResize->setValue((flags & 1) != 0 ? 1 : 0);
    if (mpHorizontalResize != nullptr) mpHorizontalResize->setValue((flags & 2) != 0 ? 1 : 0);
    const uint32_t borders[4] = {mpPicture->getTopBorder(), mpPicture->getBottomBorder(),
                                 mpPicture->getLeftBorder(), mpPicture->getRightBorder()};
    for (int32_t i = 0; i < 4; ++i)
        ShowNumber(mpBorders[i], static_cast<float>(borders[i]));
    if (mpPreview != nullptr) mpPreview->SetPicture(mpPicture);
    RefreshFrameFields();
}

void PropertiesPictureForm::RefreshFrameFields() {
    if (mpPicture == nullptr) return;
    ShowNumber(mpFrameCount, static_cast<float>(static_cast<uint32_t>(mpPicture->getFrameCount())));
    ShowNumber(mpFrameWidth, static_cast<float>(mpPicture->getFrameWidth()));
    ShowNumber(mpFrameHeight, static_cast<float>(mpPicture->getFrameHeight()));
}

bool PropertiesPictureForm::onControlEvent(int32_t controlId, int32_t code, const void* data) {
    // From here on data is not null, which the casts in the cases rely on.
    if (code != QX::KGL::kNotifyValueChanged || data == nullptr) return false;
    // Handled ahead of the picture check so that it works without a picture. The action is tested
    // because calling an empty std::function throws, and no member is touched after it has run.
    if (controlId == kClose) {
        if (mClose) mClose();
        return true;
    }
    if (mpPicture == nullptr) return true;
    IBmp& picture = *mpPicture;
    switch (controlId) {
    case kFrameHeight:
    case kFrameWidth: {
        // The frames that fit the picture at the size entered, one at least.
        const bool sideBySide = controlId == kFrameWidth;
        const int32_t extent = sideBySide ? picture.GetWidth() : picture.GetHeight();
        // The field edited decides the layout: entering a width turns stacked frames into
        // side-by-side ones, and entering a height does the reverse.
        picture.setFramesSideBySide(sideBySide);
        // The lowest value of 1 prevents a division by zero. For a picture 200 wide, 30 gives 200
        // / 30 = 6 frames and the width field then shows 33, not 30; an entry larger than the
        // picture divides to 0 and is raised to 1.
        picture.setFrameCount(std::max(1, extent / WholeValue(data, 1)));
        RefreshFrameFields();
        break;
    }
    case kFrameCount:
        picture.setFrameCount(WholeValue(data, 1));
        RefreshFrameFields();
        break;
    case kHorizontal:
        // The count stays and the frame size changes: 4 frames of a 100 x 400 picture go from 100
        // x 100 to 25 x 400.
        picture.setFramesSideBySide(SwitchValue(data) != 0);
        RefreshFrameFields();
        break;
    case kAlpha:
        picture.setTransparent(SwitchValue(data) != 0);
        break;
    case kVerticalResize:
        picture.setTopBottomBorders(SwitchValue(data) != 0);
        break;
    case kHorizontalResize:
        picture.setLeftRightBorders(SwitchValue(data) != 0);
        break;
    case kBorderTop:
        // Limited to 0 before the cast, since -1 would otherwise become 4294967295.
        picture.setTopBorder(static_cast<uint32_t>(WholeValue(data, 0)));
        break;
    case kBorderBottom:
        picture.setBottomBorder(static_cast<uint32_t>(WholeValue(data, 0)));
        break;
    case kBorderLeft:
        picture.setLeftBorder(static_cast<uint32_t>(WholeValue(data, 0)));
        break;
    case kBorderRight:
        picture.setRightBorder(static_cast<uint32_t>(WholeValue(data, 0)));
        break;
    case kName: {
        // A null text is stored like an empty one.
        const char* text = static_cast<const QX::KGL::TextEditEvent*>(data)->text;
        TBmpManager::SetPictureName(mpPicture, text != nullptr ? text : "");
        break;
    }
    default:
        break;
    }
    // The preview has held the picture since OnLoad, so a redraw is enough to show the new values.
    if (mpPreview != nullptr) mpPreview->invalidate(0);
    return true;
}
