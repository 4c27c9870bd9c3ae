// The program's picture resources for the panels: the reader that IBmp::LoadResource uses, over the
// form library's resource streams (the executable's resources under Windows, the resource folder
// on the host). The program installs it at start, before any panel asks for a tinted picture.
#pragma once

#include <cstdint>

class IBmp;

// Reads the resource of the id and type ("PICTURE" or "TGAX") as an uncompressed TGA image, its
// transparency taken from the pixels; false, with no pixels, when there is none or it does not read.
bool ReadResourcePicture(IBmp& picture, int32_t id, const char* typeName);
// Makes ReadResourcePicture TBmpManager's resource reader.
void InstallResourcePictureReader();

// The resource pictures of the knobs and faders (drawn by kgl/resources/make_pictures.py).
namespace panelpicture {
// Thumbs of horizontal faders, big, medium and small; one frame.
inline constexpr int32_t kHorizontalThumb[3] = {93, 94, 95};
// Knobs, big, medium and small: 128 frames one above the other, tinted with the panel colours.
inline constexpr int32_t kKnob[3] = {96, 97, 98};
// Thumbs of vertical faders, big, medium and small; one frame.
inline constexpr int32_t kVerticalThumb[3] = {101, 102, 103};
inline constexpr int32_t kKnobFrames = 128;
} // namespace panelpicture
