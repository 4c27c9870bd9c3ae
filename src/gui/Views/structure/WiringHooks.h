// The port and wire members of the module model's view hooks (ModuleViewHooks), filled with the
// structure windows' port boxes (PortView) and wires (WireView). The program installs them with
// the rest of the structure side of the hooks.
#pragma once

struct ModuleViewHooks;

// Sets createPortView, createWireView, placeWireView, drawWireSelected, updateWireView and
// removeWireView; the other members stay as they are.
void InstallWiringHooks(ModuleViewHooks& hooks);
