// String-table ids of the form library's messages.
#pragma once

namespace QX::KGL {

// "The resource $1 $2 is missing."
inline constexpr unsigned kMsgResourceMissing = 20390;
// The index resource is damaged; the entries before the damage were kept.
inline constexpr unsigned kMsgIndexDamaged = 20391;
// The picture's TGA data cannot be read.
inline constexpr unsigned kMsgPictureDamaged = 20392;
// The font's FNT record is short.
inline constexpr unsigned kMsgFontDamaged = 20393;

// A form record names a control type that is not registered.
inline constexpr unsigned kMsgUnknownControlType = 20420;
// A form record is damaged.
inline constexpr unsigned kMsgFormDamaged = 20421;

} // namespace QX::KGL
