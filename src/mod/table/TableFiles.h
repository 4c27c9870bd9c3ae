// The kinds of files a table is loaded from and saved to, by the file name's extension, and the
// messages of table loading and saving.
#pragma once

#include "Files/FileName_GP.h"
#include "Files/FileTypeHandle_GP.h"

#include <cstdint>

class TEnsemble;
class TRealArray;
class TSModul;

#include <string>

// The platform file name of a path text (as stored in module records).
QX::GP::FileName TableFileNameOf(const std::string& path);

enum class TableFileKind { Table, Audio, Text, Other };

// "qtf" a table file; "wav", "aif", "aiff" an audio file; "txt" a text file (any letter case).
TableFileKind KindOfTableFile(const QX::GP::FileName& name);

// Registers the table file type ("Orvane Table File", extension "qtf", code QxTf), the text type
// ("Text File", "txt", TEXT) and the group "Table File" / "Table Files" of the table, WAV and AIFF
// types, which the table file dialogs offer (inside the application's registration scope). Answers
// the group.
QX::GP::FileTypeGroupHandle RegisterTableFileTypes();
// The group of the last registration (the null handle before it).
QX::GP::FileTypeGroupHandle TableFileGroup();

// What the table file dialogs do around the file chooser: the folder they start in, and what
// happens with the chosen name. The dialogs show "Open Table File" or "Save Table Data" with the
// group above; each chosen name's folder becomes the folder the next dialog starts in.
namespace tabledialog {
// The folder of the last chosen table file (empty before one).
const std::string& RememberedFolder();
// Open Table File for a module: the table of the chosen file becomes the module's (LoadFile).
TRealArray* OpenChosenForModule(const QX::GP::FileName& chosen, TSModul* module);
// Open Table File for a region of a table: the chosen file's values into it (ImportIntoRegion).
int32_t OpenChosenForRegion(TRealArray& table, const QX::GP::FileName& chosen, int32_t x, int32_t width,
                            int32_t y, int32_t height);
// "Save Table Data" asks for a name only when the table has none; otherwise the table is written
// to its file. Answers whether the dialog is needed.
bool SaveNeedsDialog(const TRealArray& table);
// The name a save writes to: a chosen name that is not of the table, WAV or AIFF type takes the
// table file extension.
QX::GP::FileName SaveNameFor(const QX::GP::FileName& chosen);
// Save Table Data: the table written to SaveNameFor(chosen); Save Table Data As... (`asChosen`): to
// the chosen name as it is, which writes nothing for a type other than table, WAV and AIFF
// (WriteFile). Answers whether it was written.
bool SaveChosen(TRealArray& table, const QX::GP::FileName& chosen, bool asChosen);
} // namespace tabledialog

// The table file dialogs (through the installed FileChooser), each offering the table file group.
// A cancelled dialog changes nothing.
//
// "Open Table File" in the remembered folder: the chosen file's table becomes the module's. Answers
// the table (null when cancelled or nothing could be loaded).
TRealArray* OpenTableFileDialog(TSModul* module);
// "Open Table File" at the table's file: the chosen file's values into the region. Answers 1 when
// imported, 0 otherwise.
int32_t OpenTableFileDialog2(TRealArray& table, int32_t x, int32_t width, int32_t y, int32_t height);
// "Save Table Data": a table with a file name is written to it (a name of another type than table,
// WAV and AIFF taking the table extension); without one "Save Table Data" asks in the remembered
// folder. Answers whether it was written.
bool SaveTableDataDialog(TRealArray& table);
// "Save Table Data As...": "Save Table Data" asks at the table's file; the table is written to the
// chosen name as it is. Answers whether it was written.
bool SaveTableDataDialog2(TRealArray& table);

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
