// The map editor's window without a window system: it keeps only whether it is shown and where, so
// that the manager's rules run and are tested on the host.
#include "MapEditorManager.h"

#include "ResourceManager_KGL.h"

// A container over the manager (not owned), as the window is one.
class MapEditorWindow : public QX::KGL::ManagerContainer {
public:
    explicit MapEditorWindow(MapEditorManager& manager) : ManagerContainer(nullptr, &manager, false) {}
    QX::UIA::WindowBase* getWindow() override { return nullptr; }
    QX::UIA::EventTarget* getEventTarget() override { return nullptr; }

    bool shown = false;
    TPoint position;
};

MapEditorWindow* CreateMapEditorWindow(MapEditorManager& manager, const SampleMapManagerProperty& placement) {
    auto* window = new MapEditorWindow(manager);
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

QX::KGL::ManagerContainer* ContainerOfMapEditor(MapEditorWindow& window) {
    return &window;
}

QX::UIA::WindowBase* WindowOfMapEditor(MapEditorWindow& /*window*/) {
    return nullptr;
}

void DeleteMapEditorWindow(MapEditorWindow* window) {
    delete window;
}
