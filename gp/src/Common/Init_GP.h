// Start and stop of the platform library, and the build check every library runs against it.
#pragma once

namespace QX::GP {

// The words the libraries are built for: the platform library's version, and the build
// configuration (low 16 bits 49, high 16 bits 6).
inline constexpr unsigned kLibraryVersion = 0x01030001u;
inline constexpr unsigned kLibraryBuild = 0x00060031u;

// Starts the library: build check, system information, allocation-failure handler, pool of
// critical sections, main thread object, standard file types. A second start without a stop, or
// a wrong build word, is a fatal report that ends the process. A failed step stops the library
// again and answers false.
bool init(unsigned version, unsigned build);
// Stops the library (deletes the settings store if it still exists, releases what the start
// made, frees the memory reserve, reinstalls the previous allocation-failure handler). True.
bool exit();
// Whether the library is started.
bool isStarted();

// Each mismatch of the version, or of either half of the build word, is a fatal report.
void checkLibraryVersion(unsigned version, unsigned build);

} // namespace QX::GP
