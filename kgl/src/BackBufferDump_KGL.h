// A switch for the program's tests: with a folder set, every form window writes its back-buffer
// picture into <folder>/<window handle in 16 hexadecimal digits>.ppm (binary PPM, 8-bit RGB rows
// top-down) each time it has copied the picture to the screen, so that a test in another process
// can compare what the window shows with what its forms drew. The file is written beside and then
// renamed into place, so a reader never sees half of one. Off (no folder) unless a program sets it.
#pragma once

#include <string>

namespace QX::UIA {
class Picture;
}

namespace QX::KGL {

void SetBackBufferDumpFolder(const std::string& folder);
bool IsBackBufferDumpOn();
// Writes the picture as the window's file; false when the switch is off or the file failed.
bool DumpBackBuffer(const QX::UIA::Picture& picture, const void* windowHandle);
// The file that DumpBackBuffer writes for the window.
std::string BackBufferDumpFile(const std::string& folder, const void* windowHandle);

} // namespace QX::KGL
