// Start and stop of the audio bridge library, with the check of the words its caller was built for.
#pragma once

namespace QX::AB {

inline constexpr unsigned kVersion = 0x01030000u;

// Starts the library (and the dsp library): a second start, a platform or dsp library of another
// build or a caller built for other words is a fatal report that ends the process. True.
bool InitAB(unsigned version, unsigned build);
// A fatal report unless the version is kVersion and the build word has 0x31 in its low half and
// lies in 0x60000..0x6FFFF.
void CheckABVersion(unsigned version, unsigned build);
// Stops the dsp library and this one.
void ExitAB();
bool IsABStarted();

} // namespace QX::AB
