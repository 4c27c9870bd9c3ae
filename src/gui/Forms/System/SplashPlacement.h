// Where the splash screen stands: centred on the desktop's work area.
#pragma once

#include <cstdint>

namespace tessorn::gui {

struct SplashPoint {
    std::int32_t x;
    std::int32_t y;
};

// The top-left of a window of the size centred in the work area's extent (whole numbers, rounded
// toward zero), measured from the desktop's origin.
constexpr SplashPoint SplashPosition(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom, std::int32_t width, std::int32_t height) {
    return {(right - left - width) / 2, (bottom - top - height) / 2};
}

// The splash form's size.
constexpr std::int32_t kSplashFormWidth = 468, kSplashFormHeight = 326;
// The splash form's resource id.
constexpr std::int32_t kSplashFormId = 28;

} // namespace tessorn::gui
