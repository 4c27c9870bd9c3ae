// The map editor's window: a pop-up tool window over the main window, titled "Sample Map Editor", at
// the stored position and as large as the forms; its form manager is the MapEditorManager, which
// the window does not own.
#include "MapEditorManager.h"

#include "TTessorn.h"
#include "ToolWindows_WIN32.h"
#include "Window_KGL_WIN32.h"
#include "Window_UIA_WIN32.h"

#include <windows.h>

class MapEditorWindow : public QX::KGL::Window<QX::UIA::PopupWindow> {
public:
    // The window starts without a resource manager; CreateMapEditorWindow sets the controller's
    // before the window is opened.
    explicit MapEditorWindow(MapEditorManager& manager) : Window(nullptr, &manager, false) {}
    // Destroys a window that is still open. One whose creation failed has no handle, so deleting
    // it skips this step.
    ~MapEditorWindow() override {
        if (getHandle() != nullptr) destroy();
    }
};

MapEditorWindow* CreateMapEditorWindow(MapEditorManager& manager, const SampleMapManagerProperty& placement) {
    auto* window = new MapEditorWindow(manager);
    TTessorn* controller = manager.GetController();
    if (controller != nullptr) window->setResourceManager(controller->GetResourceManager());
    QX::UIA::WindowDescription description;
    description.setTitle(MapEditorManager::kTitle);
    if (controller != nullptr && controller->GetMainWindow() != nullptr) {
        description.parent = controller->GetMainWindow();
        description.flags |= QX::UIA::WindowDescription::kParent;
    }
    const TPoint at = placement.GetPosition();
    // Both corners are the same point, so only a position is given: {123, 45} becomes 123, 45,
    // 123, 45.
    description.area = TArea(at.x, at.y, at.x, at.y);
    description.flags |= QX::UIA::WindowDescription::kPosition;
    tessorn::gui::OpenToolWindow(*window, description);
    // A missing handle is the sign of failure. The object is deleted here, so the caller gets
    // either an open window or null.
    if (window->getHandle() == nullptr) {
        delete window;
        return nullptr;
    }
    return window;
}

QX::KGL::ManagerContainer* ContainerOfMapEditor(MapEditorWindow& window) {
    return &window;
}

void ShowMapEditorWindow(MapEditorWindow& window, bool show) {
    window.show(show);
    if (show) window.bringToTop();
}

bool IsMapEditorWindowShown(const MapEditorWindow& window) {
    return window.getHandle() != nullptr && window.isVisible();
}

TPoint MapEditorWindowPosition(const MapEditorWindow& window) {
    // The outer frame in screen coordinates, which SetWindowPos also takes for a pop-up, so a
    // position read here can be passed back unchanged. Without a handle the answer is a default
    // point.
    RECT outer{};
    if (window.getHandle() == nullptr || !GetWindowRect(static_cast<HWND>(window.getHandle()), &outer))
        return {};
    return {outer.left, outer.top};
}

void MoveMapEditorWindow(MapEditorWindow& window, const TPoint& position) {
    if (window.getHandle() == nullptr) return;
    // The flags make Windows ignore the null order handle and the zero size, and keep the focus
    // where it is.
    SetWindowPos(static_cast<HWND>(window.getHandle()), nullptr, position.x, position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

QX::UIA::WindowBase* WindowOfMapEditor(MapEditorWindow& window) {
    return &window;
}

void DeleteMapEditorWindow(MapEditorWindow* window) {
    delete window;
}
