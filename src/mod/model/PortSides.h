// What the input and output ports of a module share in their code: the observer of the port's
// ensemble, texts from records, and the mirror between a structure's port and the terminal
// module inside that stands for it (the Out module of an input, the In module of an output), which
// carries the port's name, info text and signal kind.
#pragma once

#include "PortKind.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TStr.h"

namespace portsides {

// Message shown when an output would get more connections than it may hold.
inline constexpr unsigned kMsgTooManyWires = 20015;
// View update code: redraw.
inline constexpr int32_t kViewRedraw = 256;

inline DocumentObserver* ControllerOf(const TSModul* module) {
    return module->mpEnsemble != nullptr ? module->mpEnsemble->mpObserver : nullptr;
}

inline TStr TextOf(const char* text) {
    return TStr(text != nullptr ? text : "");
}

// The type of the terminal module that stands for a port inside its structure.
inline constexpr int TerminalTypeOf(const TInPort&) {
    return MT_Out;
}
inline constexpr int TerminalTypeOf(const TOutPort&) {
    return MT_In;
}

// The terminal module of the port; null when it has none.
template <class Port> TSModul* Terminal(const Port& port) {
    const int t = port.GetTerminalChildIndex();
    return t >= 0 ? port.mpMod->mppChild[t] : nullptr;
}

// The terminal's port that faces the structure's port: output 0 of an input's terminal, input 0 of
// an output's terminal; null when it has none.
inline TOutPort* FacingPort(TSModul& terminal, const TInPort&) {
    return terminal.mNumOutPorts > 0 ? terminal.mppOutPort[0] : nullptr;
}
inline TInPort* FacingPort(TSModul& terminal, const TOutPort&) {
    return terminal.mNumInPorts > 0 ? terminal.mppInPort[0] : nullptr;
}

// The module that is muted and unmuted with the port: a terminal module's own port mutes the
// terminal; a structure's port its terminal inside; null for other ports.
template <class Port> TSModul* MutedWith(const Port& port) {
    return port.mpMod->mType == TerminalTypeOf(port) ? port.mpMod : Terminal(port);
}

// Whether the port follows a mono or poly switch of its structure: every port of a terminal or a
// structure turns mono; only those of a macro or of a terminal in a macro turn poly.
template <class Port> bool TakesMonoKind(const Port& port) {
    return port.mpMod->mType == TerminalTypeOf(port) || port.mpMod->IsStructure();
}
template <class Port> bool TakesPolyKind(const Port& port) {
    const TSModul* parent = port.mpMod->mpParent;
    return port.mpMod->mType == MT_Macro ||
           (port.mpMod->mType == TerminalTypeOf(port) && parent != nullptr && parent->mType == MT_Macro);
}

// The structure's port that a terminal module stands for, seen from the terminal's own port: an In
// terminal's output stands for the structure's input at the terminal index, an Out terminal's
// input for the structure's output; null when the structure has no such port.
inline TInPort* StructurePort(const TSModul& terminal, const TOutPort&) {
    const TSModul* parent = terminal.mpParent;
    const int t = terminal.mTerminalIndex;
    return parent != nullptr && t >= 0 && t < parent->mNumInPorts ? parent->mppInPort[t] : nullptr;
}
inline TOutPort* StructurePort(const TSModul& terminal, const TInPort&) {
    const TSModul* parent = terminal.mpParent;
    const int t = terminal.mTerminalIndex;
    return parent != nullptr && t >= 0 && t < parent->mNumOutPorts ? parent->mppOutPort[t] : nullptr;
}

// Gives the port and its terminal the name; false when the name is the port's already.
template <class Port> bool MirrorName(Port& port, const TStr& name) {
    if (name == port.mName) return false;
    port.mName = name;
    if (TSModul* terminal = Terminal(port)) {
        terminal->mName = name;
        terminal->UpdateStructureView(kViewRedraw);
    }
    return true;
}

template <class Port> void MirrorInfo(Port& port, const TStr& info) {
    port.mInfo = info;
    if (TSModul* terminal = Terminal(port)) terminal->mInfo = info;
}

// Converts the kind of the port and of the terminal's facing port (MonoKindOf or PolyKindOf).
template <class Port> void MirrorKind(Port& port, PortKind (*convert)(int32_t)) {
    port.mKind = convert(port.mKind);
    if (TSModul* terminal = Terminal(port)) {
        if (auto* facing = FacingPort(*terminal, port)) facing->mKind = convert(facing->mKind);
    }
}

} // namespace portsides
