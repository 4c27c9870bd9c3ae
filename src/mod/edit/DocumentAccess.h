// The document as the views meet it. A view (a window of the program, a form, a panel or structure
// view) holds its module and
// - reads the document through the accessors below, never through the public fields of TSModul
//   (tools/check-layers.sh refuses such reads in the view folders);
// - changes it only through the undoable commands of this folder (ModuleCommands.h,
//   WireCommands.h, ViewCommands.h and the others), executed by the ensemble's UndoManager, so
//   that every drag, drop and menu item is one undo step;
// - learns of the changes through the view hooks that the commands call (ModuleViewHooks,
//   ViewCommands.h), which the view layer installs once.
// A view that needs more of the document adds its accessor here.
#pragma once

#include <string>

class TEnsemble;
class TSModul;

// The module's name as titles and lists show it.
std::string ModuleName(const TSModul& module);
// The ensemble that holds the module; null for a module of no ensemble.
TEnsemble* EnsembleOf(const TSModul& module);
// The ensemble's top structure; null before the ensemble has one.
TSModul* TopStructure(const TEnsemble& ensemble);
// Whether the module holds data kept in a named file (its table's file).
bool HoldsNamedDataFile(const TSModul& module);
