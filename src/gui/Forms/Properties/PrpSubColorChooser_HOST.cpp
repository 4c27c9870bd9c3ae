/*
 * Answers every colour choice with false and leaves the colour untouched.
 */
#include "PrpSubPanelForms.h"

bool ChooseColourOverForm(QX::KGL::Form&, uint32_t&) {
    return false;
}
