// The stream of module records that ensemble, instrument and macro files and the structure
// clipboard hold: the 5-byte stream head, then the records of a tree in pre-order (a module record,
// its input-port records, its output-port records, then each child the same way). The module
// record itself is TSModul::WriteRecord / TSModul::ReadRecord; the tree walks and the wire pass are
// TSModul::ReadModuleTree and TSModul::ConnectLoadedWires.
#pragma once

#include "ModViewData.h"
#include "TArea.h"
#include "TCopyMap.h"
#include "WndProperty.h"

#include <array>
#include <cstdint>
#include <vector>

class TEnsemble;
class TInOut;
class TInPort;
class TOutPort;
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
    // The structure whose children are selected.
    TSModul* structure = nullptr;
    std::vector<TSModul*> modules;
    // Per child of the structure: its index among the written children (-1 not written); the port
    // records of the written children renumber their sources by it.
    TCopyMap map;
    // Per child of the structure: the index word written for it (terminals renumbered).
    std::vector<int32_t> indexWord;
    int32_t selectedIn = 0;
    int32_t selectedOut = 0;
    // The index of `module` among the written children, -1 when it is not written.
    int IndexOf(const TSModul* module) const;
    // Whether a selected terminal child of the type (MT_In, MT_Out) has the index word `port`.
    bool HasSelectedTerminal(int32_t terminalType, int32_t port) const;
};

// The head of a module record: the 16 marker bytes and the header word.
struct ModuleRecordHeader {
    // "[", the text "KSModul" in string form, the int 1.
    static constexpr std::array<std::uint8_t, 16> kMarker = {0x5B, 0x07, 0x00, 0x00, 0x00, 'K',  'S',  'M',
                                                             'o',  'd',  'u',  'l',  0x01, 0x00, 0x00, 0x00};
    // The version of every record written, and the newest one read.
    static constexpr std::int32_t kVersion = 357;
    static constexpr std::int32_t kKind = 2;

    std::int32_t version = kVersion;
    std::int32_t kind = kKind;
    std::uint32_t word = 0;

    static std::uint32_t MakeWord(std::int32_t version, std::int32_t kind) {
        return (static_cast<std::uint32_t>(version & 0xFFF) << 8) |
               (static_cast<std::uint32_t>(kind & 0x3FF) << 20);
    }
    void Write(TInOut& stream) const;
    // Reads the marker and the header word and refuses what the record's version does not allow.
    void Read(TInOut& stream);
};

// The record of one input (output) port of a module in the tree. With a selection, the source of
// a child's input names the source's index among the written children (-1 when not written) and
// the inputs of the selection's structure itself are written unconnected.
struct InPortRecord {
    static void Write(TInPort& port, TInOut& stream, const SelectionTable* selection);
    static void Read(TInPort& port, TInOut& stream);
};
struct OutPortRecord {
    static void Write(TOutPort& port, TInOut& stream);
    static void Read(TOutPort& port, TInOut& stream);
};

// What stands in place of the structure's record when a selection is written: six ints.
struct SelectionHeader {
    std::int32_t version = ModuleRecordHeader::kVersion;
    std::int32_t children = 0;
    std::int32_t inTerminals = 0;
    std::int32_t outTerminals = 0;
    std::int32_t structureNumber = 0;
    std::int32_t instrumentNumber = 0;
    void Write(TInOut& stream) const;
    // Refuses (message 20003) another version, counts beyond a structure and data cut short.
    void Read(TInOut& stream);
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

// Structures nest at most this deep in a stream: a chain of this many modules, each inside the one
// before, reads; one more is refused as a bad file is (message 20003).
inline constexpr int kMaxModuleTreeDepth = 16384;

// Writes the stream head, then the tree or selection of `structure` in `mode`; `list` is read in
// mode Listed only.
TInOut& WriteModuleTreeToStream(TSModul& structure, TInOut& stream, TreeWriteMode mode,
                                const std::vector<TSModul*>* list = nullptr);
// Writes the module's record (or the selection header), its port records and its children.
TInOut& WriteModuleTree(TSModul& module, TInOut& stream, TreeWriteMode mode,
                        const SelectionTable* selection = nullptr);

// Clears the marks of the shared objects already written in the current stream (the shared panel
// pictures), so that the next stream writes each in full at its first use.
void ResetStoredFlags();
// Clears every mark of a shared object written in full into a stream (the ensemble's tables, the
// pictures, then the samplers' shared audio data: ClearTableUsers, ResetStoredFlags,
// ClearMapUsers), so that each is written in full at its first use in the next one.
void ClearStoredMarks(TEnsemble* ensemble);

// Installs the readers and writers above as the module model's tree I/O (ModuleTreeIO): its tree
// reader consumes the stream head and reads one module tree. Calling it again changes nothing.
void InstallModuleTreeIO();
