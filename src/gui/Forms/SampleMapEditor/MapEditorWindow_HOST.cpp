// The map editor's window without a window system: it keeps only whether it is shown and where, so
// that the manager's rules run and are tested on the host.
#include "MapEditorManager.h"

class MapEditorWindow {
public:
    bool shown = false;
    TPoint position;
};

MapEditorWindow* CreateMapEditorWindow(MapEditorManager& /*manager*/,
                                       const SampleMapManagerProperty& placement) {
    auto* window = new MapEditorWindow;
    window->position = placement.GetPosition();
    return window;
}

void ShowMapEditorWindow(MapEditorWindow& window, bool show) {
    window.shown = show;
}

bool IsMapEditorWindowShown(const MapEditorWindow& window) {
    return window.shown;
}

TPoint MapEditorWindowPosition(const MapEditorWindow& window) {
    return window.position;
}

void MoveMapEditorWindow(MapEditorWindow& window, const TPoint& position) {
    window.position = position;
}

QX::UIA::WindowBase* WindowOfMapEditor(MapEditorWindow& /*window*/) {
    return nullptr;
}

void DeleteMapEditorWindow(MapEditorWindow* window) {
    delete window;
}
