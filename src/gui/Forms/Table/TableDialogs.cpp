/*
 * Carries out what the two table dialogs ask for on a module's table. Each form looks up its
 * controls on the first load, fills in start values and then waits for control events: the size
 * form reads its edits when Apply is pressed and resizes or creates the table, while the
 * processing form applies each operation to the view's selection as soon as its switch is used.
 * The helpers at the top turn an edit's value into a usable number, so that missing edits and
 * non-finite numbers do not reach the sizes and shifts.
 */
#include "TableDialogs.h"

#include "DocumentAccess.h"
#include "FloatToInt.h"
#include "SwitchControl_KGL.h"
#include "TMessageText.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "ValueEditControl_KGL.h"
#include "ViewParams.h"

#include <climits>
#include <cmath>
#include <new>

namespace table_dialogs {

// Widened before multiplying: 65536 x 65536 is 4294967296 here, where a 32-bit product would not
// hold it.
int64_t CellCount(int32_t x, int32_t y) {
    return static_cast<int64_t>(x) * static_cast<int64_t>(y);
}

// The cell count must fit an int32: 46340 x 46340 = 2147395600 passes, 46341 x 46341 = 2147488281
// does not.
bool FitsTable(int32_t x, int32_t y) {
    return x >= 1 && y >= 1 && CellCount(x, y) <= INT32_MAX;
}

// A missing edit reads as 0. In modes 1 to 3, 2.9 gives 2 and -2.9 gives -2; mode 0 hands the
// value on unchanged, even when it is not finite, which is why WholeOf tests again.
float EditValue(const QX::KGL::ValueEditControl* edit) {
    if (edit == nullptr) return 0.0f;
    const float value = edit->getValue();
    switch (edit->getValueType()) {
    case 0:
        return value;
    case 1:
    case 2:
    case 3:
        return std::isfinite(value) ? std::trunc(value) : 0.0f;
    default:
        return 0.0f;
    }
}

// A value as a whole number cut towards zero; NaN and values beyond the integers give 0.
int32_t WholeOf(float value) {
    // 2147483520 is the last float below 2^31; the next one no longer fits an int32. The bound
    // itself is refused too, so 2147483392 is the largest value that passes.
    if (!std::isfinite(value) || value >= 2147483520.0f || value <= -2147483520.0f) return 0;
    return TruncToInt(value);
}

template <class C> C* Listened(QX::KGL::Form& form, int32_t id, QX::KGL::ControlListener* listener) {
    auto* control = dynamic_cast<C*>(form.getControl(id));
    if (control != nullptr && listener != nullptr) control->addListener(listener);
    return control;
}

// Null for a control of another type as well, so callers test each pointer before use.
template <class C> C* Taken(QX::KGL::Form& form, int32_t id) {
    return dynamic_cast<C*>(form.getControl(id));
}

} // namespace table_dialogs

using namespace table_dialogs;

// ---------------------------------------------------------------------------------------------
// Set Table Size

TableSizeForm::TableSizeForm(TSModul* module, QX::KGL::Dialog* dialog) : mpModule(module), mpDialog(dialog) {}

TableSizeForm::~TableSizeForm() = default;

void TableSizeForm::OnLoad() {
    // Asked before the base call, to learn the state this load started from. The base call is
    // qualified because updateAppearance is overridden to call OnLoad; unqualified, it would
    // recurse without end.
    const bool first = !isAppearanceReady();
    QX::KGL::Form::updateAppearance();
    if (!first) return;
    mpApply = Taken<QX::KGL::SwitchControl>(*this, kApply);
    mpCancel = Taken<QX::KGL::SwitchControl>(*this, kCancel);
    mpX = Taken<QX::KGL::ValueEditControl>(*this, kX);
    mpY = Taken<QX::KGL::ValueEditControl>(*this, kY);
    const TRealArray* table = mpModule != nullptr ? TableOf(*mpModule) : nullptr;
    // Without a table both show 0, which the edits' minimum raises to 1.
    if (mpX != nullptr)
        mpX->setValue(table != nullptr ? static_cast<float>(table->mX) : 0.0f, false, 0, nullptr, true);
    if (mpY != nullptr)
        mpY->setValue(table != nullptr ? static_cast<float>(table->mY) : 0.0f, false, 0, nullptr, true);
    // Only the switches get a listener; the two edits are read when Apply is pressed.
    if (mpApply != nullptr) mpApply->addListener(this);
    if (mpCancel != nullptr) mpCancel->addListener(this);
}

bool TableSizeForm::OnControlEvent(int32_t controlId, int32_t code, void*) {
    if (code != QX::KGL::kNotifyValueChanged || (controlId != kApply && controlId != kCancel)) return false;
    if (controlId == kCancel)
        Close();
    else
        Apply();
    return true;
}

void TableSizeForm::Apply() {
    const int32_t x = WholeOf(EditValue(mpX));
    const int32_t y = WholeOf(EditValue(mpY));
    // Leaves the dialog open for another try. An edit showing 0.9 lands here too, as it is cut to
    // 0.
    if (x < 1 || y < 1) {
        MessageBoxText("Invalid size! Dimensions must be greater than 0!", 0);
        return;
    }
    if (mpModule != nullptr) {
        if (TRealArray* table = TableOf(*mpModule)) {
            // An unchanged size leaves the table untouched.
            if (x != table->mX || y != table->mY) table->Resize(x, y);
        } else if (!FitsTable(x, y)) {
            // More values than a table holds: nothing is made.
            MessageBoxText("Unable to create table!", 0);
        } else {
            auto* created = new (std::nothrow) TRealArray(EnsembleOf(*mpModule));
            // SetSize reports success as 0, and the null test comes first so that it is not called
            // on a failed allocation.
            if (created == nullptr || created->SetSize(x, y) != 0) {
                // A table that could not be sized is not kept: the module stays without one.
                delete created;
                MessageBoxText("Unable to create table!", 0);
            } else {
                // The module takes the table and registers with it.
                mpModule->SetTable(created);
            }
        }
    }
    // Reached after a failed creation as well: the message is shown and the dialog then closes.
    Close();
}

void TableSizeForm::Close() {
    // Kept apart from the dialog, since CloseTableDialog does nothing on the host and WasClosed
    // must still tell.
    mClosed = true;
    CloseTableDialog(mpDialog);
}

// ---------------------------------------------------------------------------------------------
// Processing Table Data

TableProcessingForm::TableProcessingForm(TSModul* module, QX::KGL::Dialog* dialog)
    : mpModule(module), mpDialog(dialog) {}

TableProcessingForm::~TableProcessingForm() = default;

// Looked up on each use rather than stored, so the form holds no pointer to a table the module may
// have exchanged.
TRealArray* TableProcessingForm::Table() const {
    return mpModule != nullptr ? TableOf(*mpModule) : nullptr;
}

void TableProcessingForm::OnLoad() {
    const bool first = !isAppearanceReady();
    QX::KGL::Form::updateAppearance();
    if (first) {
        mpAddValue = Taken<QX::KGL::ValueEditControl>(*this, kAddValue);
        mpRotateX = Taken<QX::KGL::ValueEditControl>(*this, kRotateX);
        mpRotateY = Taken<QX::KGL::ValueEditControl>(*this, kRotateY);
        mpScaleFactor = Taken<QX::KGL::ValueEditControl>(*this, kScaleFactor);
        mpEndFactor = Taken<QX::KGL::ValueEditControl>(*this, kEndFactor);
        mpDrawValue = Taken<QX::KGL::ValueEditControl>(*this, kDrawValue);
        mpClose = Taken<QX::KGL::SwitchControl>(*this, kClose);
        mpAdd = Taken<QX::KGL::SwitchControl>(*this, kAdd);
        mpRotate = Taken<QX::KGL::SwitchControl>(*this, kRotate);
        mpScale = Taken<QX::KGL::SwitchControl>(*this, kScale);
        mpLink = Taken<QX::KGL::SwitchControl>(*this, kLink);
        if (mpScaleFactor != nullptr) mpScaleFactor->setValue(1.0f, false, 0, nullptr, true);
        if (mpEndFactor != nullptr) mpEndFactor->setValue(1.0f, false, 0, nullptr, true);
        // The add and rotate edits and the link switch are left out: their values are read when an
        // operation needs them.
        for (int32_t id : {kAdd, kRotate, kScale, kScaleFactor, kEndFactor, kDrawValue, kClose})
            if (QX::KGL::Control* control = getControl(id)) control->addListener(this);
    }
    const TRealArray* table = Table();
    const TArrayViewParams* view = mpModule != nullptr ? TableViewParamsOf(*mpModule) : nullptr;
    if (mpDrawValue != nullptr && table != nullptr && view != nullptr) {
        // Done on every load, unlike the part above. The limits go in before the value, which
        // would otherwise be held to the edit's former range.
        mpDrawValue->setDragSensitivity(table->mStep);
        mpDrawValue->setMinimum(table->mMinimum);
        mpDrawValue->setMaximum(table->mMaximum);
        mpDrawValue->setValue(view->Get2DDrawValue(), false, 0, nullptr, true);
    }
}

bool TableProcessingForm::OnControlEvent(int32_t controlId, int32_t code, void* data) {
    if (code != QX::KGL::kNotifyValueChanged) return false;
    TRealArray* table = Table();
    TArrayViewParams* view = mpModule != nullptr ? TableViewParamsOf(*mpModule) : nullptr;
    const bool linked = mpLink != nullptr && mpLink->getValue() != 0;
    // Runs an operation on the view's selection, passed as x start and length, then row start and
    // length; without a table or a view nothing happens.
    auto region = [&](auto&& operation) {
        if (table == nullptr || view == nullptr) return;
        operation(view->GetSelectionStart(), view->GetSelectionLength(), view->GetRowSelectionStart(),
                  view->GetRowSelectionLength());
    };
    switch (controlId) {
    case kScaleFactor:
        // Unlinked, both factors move together: Scale multiplies the region uniformly.
        if (!linked && mpEndFactor != nullptr)
            mpEndFactor->setValue(EditValue(mpScaleFactor), false, 0, nullptr, true);
        return true;
    case kEndFactor:
        if (!linked && mpScaleFactor != nullptr)
            mpScaleFactor->setValue(EditValue(mpEndFactor), false, 0, nullptr, true);
        return true;
    case kAdd: {
        const float v = EditValue(mpAddValue);
        if (v != 0.0f)
            region([&](int32_t x, int32_t w, int32_t y, int32_t h) { table->OffsetRegion(v, x, w, y, h); });
        return true;
    }
    case kRotate: {
        const int32_t dx = WholeOf(EditValue(mpRotateX));
        const int32_t dy = WholeOf(EditValue(mpRotateY));
        // Fractions are cut first, so 0.9 in both edits means no shift and no call.
        if (dx != 0 || dy != 0)
            region(
                [&](int32_t x, int32_t w, int32_t y, int32_t h) { table->RotateRegion(x, w, dx, y, h, dy); });
        return true;
    }
    case kScale: {
        const float a = EditValue(mpScaleFactor);
        const float b = EditValue(mpEndFactor);
        region([&](int32_t x, int32_t w, int32_t y, int32_t h) { table->ScaleRegionRamp(a, b, x, w, y, h); });
        return true;
    }
    case kDrawValue: {
        const auto* event = static_cast<const QX::KGL::ValueEditEvent*>(data);
        // Values still being changed are ignored; only the final one of an edit is taken over.
        if (event == nullptr || !event->final || table == nullptr || view == nullptr) return true;
        const float q = table->Quantize(EditValue(mpDrawValue));
        view->Set2DDrawValue(q);
        // Writes the quantized value back, so that the edit shows what the view now draws with.
        if (mpDrawValue != nullptr) mpDrawValue->setValue(q, false, 0, nullptr, true);
        return true;
    }
    case kClose:
        Close();
        return true;
    default:
        return false;
    }
}

void TableProcessingForm::Close() {
    mClosed = true;
    CloseTableDialog(mpDialog);
}
