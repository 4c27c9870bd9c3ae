// InstrViewHeaderControl: the strip at the top of an instrument box that hosts the instrument's
// header form (voices, unison, receive channel, snapshot). The form is made by its registered type
// name; until the tool windows provide the header, the program registers an empty strip under that
// name (CreateInstrHeaderStandIn). UI thread only.
#pragma once

#include "SubFormControl_KGL.h"

#include <cstdint>

class TSModul;

namespace QX::KGL {
class Form;
}

class InstrViewHeaderControl : public QX::KGL::SubFormControl {
public:
    static constexpr const char* kFormTypeName = "InstrHeaderForm";
    static constexpr int32_t kControlId = 987654321;
    static constexpr int32_t kHeight = 23;

    // The header of the instrument's box (the module is not owned).
    explicit InstrViewHeaderControl(TSModul* instrument);

    TSModul* GetInstrument() const { return mpInstrument; }

private:
    TSModul* mpInstrument;
};

// The stand-in header form: an empty strip as tall as the header.
QX::KGL::Form* CreateInstrHeaderStandIn();
