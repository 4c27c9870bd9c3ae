/*
 * Makes the strip's hosted form by type name, gives it the box on creation, and restores the
 * strip's rectangle after attaching.
 */
#include "InstrViewHeaderControl.h"

#include "Form_KGL.h"
#include "InstrView.h"

InstrViewHeaderControl::InstrViewHeaderControl(InstrView* box) : mpBox(box) {
    setClassName(kFormTypeName);
    setSubForm(kFormId);
    setId(kControlId);
}

TSModul* InstrViewHeaderControl::GetInstrument() const {
    return mpBox != nullptr ? mpBox->GetModule() : nullptr;
}

IInstrHeader* InstrViewHeaderControl::GetHeader() const {
    return dynamic_cast<IInstrHeader*>(getHostedForm());
}

QX::KGL::Form* InstrViewHeaderControl::createHostedForm() {
    QX::KGL::Form* form = QX::KGL::SubFormControl::createHostedForm();
    // A plain form fails the cast and goes back without the box.
    if (auto* header = dynamic_cast<IInstrHeader*>(form)) header->SetView(mpBox);
    return form;
}

void InstrViewHeaderControl::attach(QX::KGL::Form* form) {
    // Taken before the base attach, which can change it; an empty rectangle is not restored.
    const QX::KGL::Rect wanted = getRect();
    QX::KGL::SubFormControl::attach(form);
    if (getHostedForm() != nullptr && !wanted.isEmpty() && getRect() != wanted) layout(wanted);
}
