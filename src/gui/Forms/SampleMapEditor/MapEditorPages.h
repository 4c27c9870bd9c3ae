// The makers of the editor pages that other units own: the matrix page (form 8) and the wave/loop
// page (form 30). The page stack and the manager call them once when the window's forms are made;
// the caller's container owns the page.
#pragma once

class MapEditorForm;
class MapEditorManager;

MapEditorForm* NewMatrixMappingPage(MapEditorManager& manager);
MapEditorForm* NewWaveLoopPage(MapEditorManager& manager);
