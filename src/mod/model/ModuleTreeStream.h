// The stream of module records that ensemble, instrument and macro files and the structure
// clipboard hold: the 5-byte stream head, then the records of a tree in pre-order (a module record,
// its input-port records, its output-port records, then each child the same way). The module
// record itself is TSModul::WriteRecord / TSModul::ReadRecord; the tree walks and the wire pass are
// TSModul::ReadModuleTree and TSModul::ConnectLoadedWires.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class TInOut;
class TSModul;

// The bytes that open every stream this program writes.
inline constexpr std::array<std::uint8_t, 5> ModuleTreeStreamHead = {0x3A, 0x01, 0x01, 0x00, 0x00};

// What WriteModuleTree writes of a structure.
enum class TreeWriteMode : std::int32_t {
    Whole = 0,     // the structure's record and its whole tree
    Selected = 1,  // the selected children of the structure, behind a selection header
    OneRecord = 2, // the structure's record alone, with zero port and child counts
    Listed = 3,    // the listed children, behind a selection header
};

// The children that a selection writes, with their new index among the written ones; built by
// WriteModuleTreeToStream for modes 1 and 3 and consulted when wires are written.
struct SelectionTable {
    std::vector<TSModul*> modules;
    // The index of `module` among the written children, -1 when it is not written.
    int IndexOf(const TSModul* module) const;
};

// The controller's current file job, which decides the stream-pass fields of a record.
enum class FileJob : std::int32_t { None = 0, LoadEnsemble = 1, SaveEnsemble = 2 };
FileJob GetFileJob();
void SetFileJob(FileJob job);

// Writes the 5 bytes of ModuleTreeStreamHead.
void WriteModuleTreeStreamHead(TInOut& stream);
// Reads `length` bytes (at most 1000) and compares them with `expected`; a short read or the first
// byte that differs throws message 20003 ("Not a valid $1 file !") with $1 empty.
void ReadExpectedBytes(TInOut& stream, const void* expected, std::int32_t length);

// Writes the stream head, then the tree or selection of `structure` in `mode`; `list` is read in
// mode Listed only.
TInOut& WriteModuleTreeToStream(TSModul& structure, TInOut& stream, TreeWriteMode mode,
                                const std::vector<TSModul*>* list = nullptr);
// Writes the module's record (or the selection header), its port records and its children.
TInOut& WriteModuleTree(TSModul& module, TInOut& stream, TreeWriteMode mode,
                        const SelectionTable* selection = nullptr);

// Installs the readers and writers above as the module model's tree I/O (ModuleTreeIO).
void InstallModuleTreeIO();
