/*
 * Translates an old category and index pair into a module type id. Categories 0 and 1 look the
 * index up in their tables, while the remaining accepted categories are decided by the switch
 * itself. Unknown categories and indexes beyond a table give MT_None. Nothing is kept between
 * calls; the one side effect is a bit that may be set in the caller's flags.
 */
#include "ModuleTypeId.h"

#include <cstddef>
#include <iterator>

namespace {

// Category 0 of the old codes: the type id of each index, ten per line.
constexpr std::int16_t kOldCategory0[] = {
    110, 110, 110, 110, 110, 110, 110, 112, 112, 111, //   0
    111, 111, 111, 111, 111, 171, 172, 176, 180, 188, //  10
    189, 190, 191, 170, 204, 205, 242, 243, 244, 245, //  20
    196, 198, 262, 263, 270, 264, 265, 266, 272, 273, //  30
    301, 156, 304, 308, 315, 317, 319, 306, 156, 184, //  40
    375, 405, 406, 340, 372, 376, 366, 362, 363, 364, //  50
    365, 360, 367, 368, 369, 407, 370, 371, 402, 442, //  60
    443, 444, 445, 417, 118, 118, 162, 162, 158, 340, //  70
    440, 441, 501, 501, 200, 501, 156, 156, 170, 173, //  80
    175, 177, 179, 181, 187, 267, 202, 274, 159, 447, //  90
    110, 110, 111, 117, 197, 199, 201, 203, 449, 374, // 100
    178, 310, 448, 500, 501, 113, 114, 113, 114, 123, // 110
    340, 117, 119, 120, 320, 321, 193, 194, 195, 0,   // 120
    220, 221, 269, 373, 404, 222, 227, 307, 134, 419, // 130
    183, 182, 192, 174, 309, 185, 300, 345, 163, 163, // 140
    414, 34,  27,  27,  31,  30,  82,  85,  80,  81,  // 150
    156, 156, 156, 157, 241, 26,  342, 452, 453, 343, // 160
    226, 303, 305, 223, 224, 314, 316, 318, 415, 400, // 170
    401, 86,  83,  277, 278, 279, 408, 409, 410, 411, // 180
    260, 268, 271, 446, 261, 0,   110, 246, 420, 28,  // 190
    412, 450, 130, 127, 121, 125, 0,   206, 462, 186, // 200
    312, 161, 451, 520, 520, 421, 208, 225, 207, 313, // 210
    311, 0,   154, 341, 32,  0,   35,  0,   451, 450, // 220
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 230
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 240
    0,   84,                                          // 250
};
// Position is the key here, so an entry dropped or inserted would shift all later indexes to wrong
// types; a changed length stops the build.
static_assert(std::size(kOldCategory0) == 252);

// Category 1 of the old codes (the value and MIDI modules).
constexpr std::int16_t kOldCategory1[] = {
    100, 20,  52, 53, 55,  56,  52,  50, 54,  59, //  0
    51,  58,  57, 60, 0,   0,   0,   22, 63,  62, // 10
    62,  240, 0,  0,  463, 0,   61,  64, 455, 25, // 20
    456, 458, 0,  0,  459, 460, 457,              // 30
};
static_assert(std::size(kOldCategory1) == 37);

// Category 1, index 2: a Gate that older versions kept as a type of its own, always mono.
constexpr std::int32_t kForcedMonoGateIndex = 2;

} // namespace

// For example, category 0 with index 25 gives 205, and category 1 with index 3 gives 53, both
// leaving flags untouched.
ModuleTypeId ConvertTypeId(std::int32_t category, std::int32_t index, std::uint32_t& flags) {
    // Indexes are compared as unsigned values: a negative index lies outside both tables.
    const auto u = static_cast<std::uint32_t>(index);
    switch (category) {
    case 0:
        return u < std::size(kOldCategory0) ? static_cast<ModuleTypeId>(kOldCategory0[u]) : MT_None;
    case 1:
        if (u >= std::size(kOldCategory1)) return MT_None;
        // Indexes 2 and 6 both map to 52, so this bit alone tells them apart. It is ORed in and
        // never cleared here, which preserves the caller's other bits.
        if (index == kForcedMonoGateIndex) flags |= kConvertedForcedMonoBit;
        return static_cast<ModuleTypeId>(kOldCategory1[u]);
    // For these the category already is the type id, and index is ignored.
    case MT_Macro:
    case MT_In:
    case MT_Out:
    case MT_Instrument:
    case MT_Send:
    case MT_Receive:
        return static_cast<ModuleTypeId>(category);
    case 7:
        // Index 14 alone is special; any other value, even a negative one, becomes MT_Switch.
        return index == 14 ? MT_Switch2x2 : MT_Switch;
    case 10:
        return MT_Deco;
    default:
        return MT_None;
    }
}
