/*
 * Answers true for MT_Sine and MT_Saw, and false for other types whatever open is, though for
 * those the parent structure is still read.
 */
#include "ModuleTypeId.h"

bool Facts(const Module& module, int type, bool open) {
    if (type == MT_Sine || type == MT_Saw) return true;
    const bool fixed = module.GetParentStructure()->mType != MT_SineOscillatorWithModulation &&
                       module.GetParentStructure()->mType != MT_SawtoothOscillatorWithSync;
    if ((type == MT_Sine) || (MT_Saw == type)) return fixed;
    if (type == MT_Sine || open) return false;
    return type == MT_Saw;
}
