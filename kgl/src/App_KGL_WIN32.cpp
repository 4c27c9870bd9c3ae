/*
 * Creates the resource manager with the application and closes it before member destruction
 * deletes it.
 */
#include "App_KGL_WIN32.h"

namespace QX::KGL {

App::App() : mResources(std::make_unique<ResourceManager>()) {}

App::~App() {
    mResources->close();
}

} // namespace QX::KGL
