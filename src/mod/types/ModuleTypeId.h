// Module type ids and the conversion of the type codes of older files.
#pragma once

#include <cstdint>

// The integer kind of a module. Every table chosen by module type (the type data, the definitions,
// the routine choosers, the insert menu) is indexed by it. Only the ids that code names directly
// have an enumerator; any other id of the type table is just as valid.
enum ModuleTypeId : int {
    MT_None = 0, // names no type
    MT_Macro = 4,
    MT_In = 5,  // in terminal of a macro or instrument
    MT_Out = 6, // out terminal
    MT_Instrument = 9,
    MT_Send = 11,
    MT_Receive = 12,
    MT_OscSend = 13,
    MT_OscReceive = 14,
    MT_Fader = 20,
    MT_Fader2 = 21, // shares the record of 20
    MT_Button = 22,
    MT_List = 23,
    MT_Switch = 24,
    MT_XY = 25,
    MT_Scope = 26,
    MT_Text = 35,
    MT_Gate = 52,
    MT_Constant = 100,
    MT_Adder = 110,
    MT_Multiply = 111,
    MT_Mixer = 156,
    MT_StereoMixer = 157,
    MT_SingleDelay = 340,
    MT_DiffuserDelay = 342,
    MT_UnitDelay = 345,
    MT_Iteration = 413,
    MT_Merge = 417,
    MT_Master = 454,
    MT_AudioIn = 500,
    MT_AudioOut = 501,
    MT_GIOPTest = 502,
    MT_VoiceSpreader = 520, // "{"
    MT_Deco = 522,
    MT_Switch2x2 = 523,
};

// Lowest and highest id that can have type data.
inline constexpr int kMinModuleTypeId = 4;
inline constexpr int kMaxModuleTypeId = 523;

// Bit of a module record's flag word that ConvertTypeId sets for the old code that stood for a
// forced-mono Gate; the record reader turns it into the module's forced-mono flag.
inline constexpr std::uint32_t kConvertedForcedMonoBit = std::uint32_t{1} << 30;

// Turns the (category, index) pair by which older files name a module's type into the current
// type id; MT_None when the pair names no current type. Changes `flags` only for the pair (1, 2),
// which sets kConvertedForcedMonoBit.
ModuleTypeId ConvertTypeId(std::int32_t category, std::int32_t index, std::uint32_t& flags);
