// The kinds of files a table is loaded from and saved to, by the file name's extension, and the
// messages of table loading and saving.
#pragma once

#include "Files/FileName_GP.h"

class TEnsemble;

#include <string>

// The platform file name of a path text (as stored in module records).
QX::GP::FileName TableFileNameOf(const std::string& path);

enum class TableFileKind { Table, Audio, Text, Other };

// "qtf" a table file; "wav", "aif", "aiff" an audio file; "txt" a text file (any letter case).
TableFileKind KindOfTableFile(const QX::GP::FileName& name);

namespace tablemsg {
inline constexpr unsigned kNotEnoughMemory = 20160;
inline constexpr unsigned kUnknownTableFormat = 20161;
inline constexpr unsigned kCannotAllocate = 20162;
inline constexpr unsigned kCannotReloadUnnamed = 20163;
inline constexpr unsigned kCannotOpen = 20164;
inline constexpr unsigned kUnknownFileFormat = 20014;
inline constexpr unsigned kErrorReading = 20073;
inline constexpr unsigned kErrorWriting = 20074;

// Shows the message with the path as $1, unless the ensemble's controller runs a batch conversion.
void Show(unsigned id, const TEnsemble* ensemble, const std::string& path = std::string());
} // namespace tablemsg
