// Start and stop of the dsp library, with the check of the words its caller was built for.
#pragma once

namespace QX::DSP {

// The dsp library's version word.
inline constexpr unsigned kVersion = 0x00070001u;

// Starts the library: a second start without a stop, a platform library of another build or a
// caller built for other words is a fatal report ("Error Init_DSP:<line>") that ends the process.
// Answers 1.
int init(unsigned version, unsigned build);
// Stops the library.
void exit();
// Whether the library is started.
bool isStarted();

// A fatal report unless the version is kVersion and the build word has 49 in its low half and 6
// in its high half.
void checkVersion(unsigned version, unsigned build);

} // namespace QX::DSP
