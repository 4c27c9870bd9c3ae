#include "InstrViewHeaderControl.h"

#include "Form_KGL.h"

InstrViewHeaderControl::InstrViewHeaderControl(TSModul* instrument) : mpInstrument(instrument) {
    setClassName(kFormTypeName);
    setId(kControlId);
}

QX::KGL::Form* CreateInstrHeaderStandIn() {
    auto* form = new QX::KGL::Form;
    form->setSize({100, InstrViewHeaderControl::kHeight});
    return form;
}
