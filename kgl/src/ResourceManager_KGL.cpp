/*
 * Opens, extends and closes a picture manager and a font manager as one unit, and gives a window's
 * container its form manager and resource manager. Fonts are built on pictures, so opening starts
 * with the pictures and closing with the fonts. Both managers get the resource manager as the
 * source of their data.
 */
#include "ResourceManager_KGL.h"

#include "FormManager_KGL.h"
#include "ResourceStream_KGL.h"

namespace QX::KGL {

std::unique_ptr<QX::GP::Stream> ResourceManager::openResource(int32_t id, const char* typeName) {
    return OpenProgramResource(id, typeName);
}

std::unique_ptr<PictureManager> ResourceManager::createPictureManager() {
    return std::make_unique<PictureManager>(this);
}

std::unique_ptr<FontManager> ResourceManager::createFontManager(PictureManager* pictureManager) {
    return std::make_unique<FontManager>(pictureManager, this);
}

bool ResourceManager::open(int32_t pictureIndexId, int32_t fontIndexId) {
    if (mOpen) return true;
    mError.clear();
    mPictures = createPictureManager();
    bool good = mPictures != nullptr && mPictures->open(pictureIndexId);
    // Copied now, since close below deletes the manager that holds the message.
    if (mPictures != nullptr && !good) mError = mPictures->getError();
    if (good) {
        mFonts = createFontManager(mPictures.get());
        good = mFonts != nullptr && mFonts->open(fontIndexId);
        if (mFonts != nullptr && !good) mError = mFonts->getError();
    }
    // Set even after a failure: close returns at once when this is false and would leave the
    // managers made so far in place.
    mOpen = true;
    if (!good) close();
    return good;
}

bool ResourceManager::addIndexes(int32_t pictureIndexId, int32_t fontIndexId) {
    if (!mOpen || (pictureIndexId == 0 && fontIndexId == 0)) return false;
    bool good = true;
    if (pictureIndexId != 0 && !mPictures->addIndex(pictureIndexId)) {
        mError = mPictures->getError();
        good = false;
    }
    // Tried even when the picture index failed; if both fail, the font message is the one kept.
    if (fontIndexId != 0 && !mFonts->addIndex(fontIndexId)) {
        mError = mFonts->getError();
        good = false;
    }
    return good;
}

void ResourceManager::close() {
    if (!mOpen) return;
    if (mFonts != nullptr) mFonts->close();
    mFonts.reset();
    if (mPictures != nullptr) mPictures->close();
    mPictures.reset();
    mOpen = false;
}

ManagerContainer::ManagerContainer(ManagerContainer* parent, FormManager* formManager, bool owns)
    : mParent(parent), mFormManager(formManager), mOwnsFormManager(owns) {
    if (mFormManager == nullptr) {
        mFormManager = new FormManager();
        mOwnsFormManager = true;
    }
    // Taken once: a later change at the parent does not reach this container.
    if (mParent != nullptr) mResources = mParent->getResourceManager();
}

ManagerContainer::~ManagerContainer() {
    if (mOwnsFormManager) delete mFormManager;
}

void ManagerContainer::setFormManager(FormManager* formManager, bool owns) {
    // Passing the current manager again keeps it alive and changes only the ownership.
    if (mOwnsFormManager && formManager != mFormManager) delete mFormManager;
    mFormManager = formManager;
    mOwnsFormManager = owns;
}

} // namespace QX::KGL
