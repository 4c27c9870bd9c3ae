// The undoable mode settings of the routing modules' properties pages: the curve (the two mode
// bits) of the Crossfade, the Stereo Pan, the Selector/Scanner and the Distributor/Panner, and the
// Wrap switch (the variant bit) of the Selector/Scanner, the Distributor/Panner and the routers.
// Each sets the module's setting with its routine and port update and keeps the setting before for
// its undo. The samplers' "No Stereo" switch sets the stereo-as-mono setting of the module's map.
#pragma once

#include "BaseCommand.h"

class TSModul;

// "Crossfade Curve Type": Do sets the mode value (3 "None", 0 "Linear", 1 "Sine"), Undo the one
// the module had when the command was made.
class SetXFadeCurveCmd : public BaseCommand {
public:
    SetXFadeCurveCmd(TSModul* module, int mode);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    int mOldMode;
    int mNewMode;
};

// "Relay Wrap Mode" (Selector/Scanner, Distributor/Panner) or "Router Wrap Mode" (the routers):
// Do sets Wrap on or off, Undo the setting before.
class SetWrapModeCmd : public BaseCommand {
public:
    SetWrapModeCmd(TSModul* module, bool wrap);
    void Do() override;
    void Undo() override;

private:
    TSModul* mpModule;
    bool mOldWrap;
    bool mNewWrap;
};

// "No Stereo" of a sampler's properties, named "Set Stereo As Mono  on" or "... off" (the caption's
// own blank and one more): Do sets the stereo-as-mono setting of the module's sample
// map (both outputs then carry channel 0), Undo the setting before; the map has the module's voice
// states rebuilt and its routines chosen again. A module without a map changes nothing.
class SetStereoAsMonoCmd : public BaseCommand {
public:
    SetStereoAsMonoCmd(TSModul* module, bool on);
    void Do() override;
    void Undo() override;

private:
    void Apply(bool on);
    TSModul* mpModule;
    bool mOld;
    bool mNew;
};
