/*
 * Each command reads the module's present setting when it is built and keeps it as the undo value,
 * and Do and Undo write through the same setter. A command must therefore be made before the
 * setting it changes is touched.
 */
#include "ModeCommands.h"

#include "ModuleTypeId.h"
#include "TAudioFileMap.h"
#include "TSModul.h"

#include <string>

namespace {

bool WrapOf(const TSModul& module) {
    return (module.mFlags1 & TSModul::kF1Variant) != 0;
}

} // namespace

// The entered mode is cut to the mode bits, so no other flag can slip in through it.
SetXFadeCurveCmd::SetXFadeCurveCmd(TSModul* module, int mode)
    : mpModule(module), mOldMode(module->GetMode()), mNewMode(mode & TSModul::kF1ModeMask) {
    SetName("Crossfade Curve Type");
}

void SetXFadeCurveCmd::Do() {
    mpModule->SetMode(mNewMode, true);
}

void SetXFadeCurveCmd::Undo() {
    mpModule->SetMode(mOldMode, true);
}

SetWrapModeCmd::SetWrapModeCmd(TSModul* module, bool wrap)
    : mpModule(module), mOldWrap(WrapOf(*module)), mNewWrap(wrap) {
    const bool router = IsPositionRouterType(module->mType);
    SetName(router ? "Router Wrap Mode" : "Relay Wrap Mode");
}

void SetWrapModeCmd::Do() {
    mpModule->SetModeBit2(mNewWrap, true);
}

void SetWrapModeCmd::Undo() {
    mpModule->SetModeBit2(mOldWrap, true);
}

// Without a sample map the old value reads as false, and Apply then leaves both Do and Undo
// without effect.
SetStereoAsMonoCmd::SetStereoAsMonoCmd(TSModul* module, bool on)
    : mpModule(module), mOld(module->mpSampleMap != nullptr && module->mpSampleMap->GetStereoAsMono() != 0),
      mNew(on) {
    SetName(std::string("Set Stereo As Mono ") + (on ? " on" : " off"));
}

void SetStereoAsMonoCmd::Apply(bool on) {
    if (mpModule->mpSampleMap != nullptr) mpModule->mpSampleMap->SetStereoAsMono(on ? 1 : 0);
}

void SetStereoAsMonoCmd::Do() {
    Apply(mNew);
}

void SetStereoAsMonoCmd::Undo() {
    Apply(mOld);
}
