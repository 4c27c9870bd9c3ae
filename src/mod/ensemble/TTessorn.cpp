/*
 * Picks the instrument that acts as snapshot master, gives the port names used without a device,
 * and forwards file dialog requests to a controller that may be absent.
 */
#include "TTessorn.h"

#include "TEnsemble.h"
#include "TSModul.h"
#include "TStr.h"

TInstr* TTessorn::GetTargetInstrument() const {
    if (mpTargetInstrument != nullptr) return mpTargetInstrument;
    const TSModul* top = mpAttachedEnsemble != nullptr ? mpAttachedEnsemble->mpTopModule : nullptr;
    return top != nullptr ? top->mpInstr : nullptr;
}

void TTessorn::GetMidiInPortName(TStr& text, int32_t port) const {
    (void)port;
    text = "invalid";
}

void TTessorn::GetMidiOutPortName(TStr& text, int32_t port) const {
    (void)port;
    text = "invalid";
}

bool ShowOpenFileDialog(TTessorn* owner, const char* title, QX::GP::FileName& name, int32_t fileType) {
    // The null test comes first: without an owner the virtual call is skipped and name stays
    // unchanged.
    return owner != nullptr && owner->OpenFileDialog(title, name, fileType);
}

bool ShowSaveFileDialog(TTessorn* owner, const char* title, QX::GP::FileName& name, int32_t fileType) {
    return owner != nullptr && owner->SaveFileDialog(title, name, fileType);
}
