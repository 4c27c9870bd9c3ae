// The "Generic" control: a plain rectangle with no data and no drawing of its own, a placeholder
// whose area program code draws or hosts something in.
#pragma once

#include "Control_KGL.h"

namespace QX::KGL {

class GenericControl : public Control {
public:
    static const char* Name() { return "Generic"; }
    static Control* Create() { return new GenericControl; }
    static void Register() { RegisterControlType(&Name, &Create); }
};

} // namespace QX::KGL
