// The resource manager (the source of forms' resources, owner of the picture and font managers)
// and the manager container (the part of a window that holds its form manager and the resource
// manager its forms use).
#pragma once

#include "ResourceManagers_KGL.h"

#include <cstdint>
#include <memory>
#include <string>

namespace QX::UIA {
class WindowBase;
class EventTarget;
} // namespace QX::UIA

namespace QX::KGL {

class FormManager;

class ResourceManager {
public:
    // Closed, without managers.
    ResourceManager() = default;
    // Does not close: the owner closes first.
    virtual ~ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // A new little-endian stream over the resource of the id and type, or null when there is none.
    virtual std::unique_ptr<QX::GP::Stream> openResource(int32_t id, const char* typeName);
    // Makes and opens the picture manager, then the font manager; on a failure the manager ends
    // closed without managers. True at once when open.
    virtual bool open(int32_t pictureIndexId, int32_t fontIndexId);
    // Further indexes into the open managers (an id of 0 asks nothing of its manager); false when
    // closed, for (0, 0), or when a requested index was not added.
    virtual bool addIndexes(int32_t pictureIndexId, int32_t fontIndexId);
    // Closes and deletes the font manager, then the picture manager.
    virtual void close();
    virtual std::unique_ptr<PictureManager> createPictureManager();
    virtual std::unique_ptr<FontManager> createFontManager(PictureManager* pictureManager);

    bool isOpen() const { return mOpen; }
    PictureManager* getPictureManager() const { return mPictures.get(); }
    FontManager* getFontManager() const { return mFonts.get(); }
    // The message of the manager whose index failed last (empty: none).
    const std::string& getError() const { return mError; }

private:
    bool mOpen = false;
    std::unique_ptr<PictureManager> mPictures;
    std::unique_ptr<FontManager> mFonts;
    std::string mError;
};

class ManagerContainer {
public:
    // Without a form manager the container makes one and owns it, whatever owns says. The resource
    // manager is the parent's, or null until set.
    ManagerContainer(ManagerContainer* parent, FormManager* formManager, bool owns);
    // Deletes an owned form manager.
    virtual ~ManagerContainer();
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;

    // The window that shows the container's forms, and the same window as an event target.
    virtual QX::UIA::WindowBase* getWindow() = 0;
    virtual QX::UIA::EventTarget* getEventTarget() = 0;
    // Deletes an owned form manager first.
    virtual void setFormManager(FormManager* formManager, bool owns);
    // Forms already added keep the manager they have.
    virtual void setResourceManager(ResourceManager* resourceManager) { mResources = resourceManager; }

    ManagerContainer* getParent() const { return mParent; }
    FormManager* getFormManager() const { return mFormManager; }
    ResourceManager* getResourceManager() const { return mResources; }
    bool ownsFormManager() const { return mOwnsFormManager; }

private:
    ManagerContainer* mParent;
    FormManager* mFormManager = nullptr;
    ResourceManager* mResources = nullptr;
    bool mOwnsFormManager = false;
};

} // namespace QX::KGL
