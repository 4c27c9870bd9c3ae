// The ensemble document's reader and writer of module trees and its module-file loader, as the
// structure edits of the module model call them. The document installs them when it starts; until
// then copying writes nothing, reading from the clipboard reads nothing and no file can be loaded.
#pragma once

#include <vector>

class IFileName;
class TInOut;
class TSModul;

struct ModuleTreeIO {
    // Fills the new, empty module and its whole subtree from the next module tree in the stream
    // (records, ports, wires inside the subtree), binding terminals from the given first port
    // indices on. Bad data throws an exception derived from std::exception.
    using ReadTree = void (*)(TSModul& module, TInOut& stream, int interactive, int flagA, int flagB,
                              int firstInput, int firstOutput);
    // Writes module records into the stream: mode 0 the structure with its whole tree, mode 1 the
    // selected children of the structure, mode 2 the structure's record alone, mode 3 the listed
    // children.
    using WriteTree = void (*)(TSModul& structure, TInOut& stream, int mode,
                               const std::vector<TSModul*>* list);
    // Fills a module from a module file; true on success.
    using LoadFile = bool (*)(TSModul& module, IFileName& file);

    ReadTree readTree = nullptr;
    WriteTree writeTree = nullptr;
    LoadFile loadFile = nullptr;
};

// Installs the document's routines (members left null are absent); answers those installed before.
ModuleTreeIO SetModuleTreeIO(const ModuleTreeIO& io);
const ModuleTreeIO& GetModuleTreeIO();
