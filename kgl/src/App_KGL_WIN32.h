// The application object of a program built on the form library: the UIA application with the
// program's one resource manager, which it creates and deletes.
#pragma once

#include "Application_UIA.h"
#include "ResourceManager_KGL.h"

#include <memory>

namespace QX::KGL {

class App : public QX::UIA::Application {
public:
    App();
    // Closes and deletes the resource manager.
    ~App() override;

    ResourceManager* getResourceManager() const { return mResources.get(); }

private:
    std::unique_ptr<ResourceManager> mResources;
};

} // namespace QX::KGL
