// The sub-forms that the properties pages embed in their "SubForm" controls, registered with the
// form library under their form names at start-up. A page's FRM resource names the form name and
// the FRM resource to load into the control; a name without a registered class hosts a plain form.
#pragma once

#include "Form_KGL.h"

#include <string>
#include <vector>

// The factory of a sub-form class: allocates and constructs it, loads nothing.
template <class T> QX::KGL::Form* CreatePropertySubForm() {
    return new T;
}

// One registration: the form name and its factory (null while the sub-form has no class yet).
struct PropertySubFormEntry {
    const char* name;
    QX::KGL::Form* (*create)();
};

// The 32 form names of the properties sub-forms with their factories.
const std::vector<PropertySubFormEntry>& PropertySubForms();

// Registers every sub-form that has a class with the form library; a second call adds nothing.
void RegisterPropertySubForms();
