// A counted reference to a shared picture or font: its id and, once acquired, the object its
// manager loaded. The owner releases through the manager before the reference goes.
#pragma once

#include <cstdint>

namespace QX::KGL::DETAIL {

class ResourceRefBase {
public:
    int32_t getId() const { return mId; }

protected:
    int32_t mId = 0;
    // A use was counted in the manager (also when nothing could be loaded), so release owes one.
    bool mCounted = false;
};

template <class Manager> class ResourceRef : public ResourceRefBase {
public:
    using Object = typename Manager::Object;

    Object* get() const { return mLoaded; }

    // Loads the object of a non-zero id when nothing is loaded; false only when that needs a
    // manager and none is given.
    bool acquire(Manager* manager) {
        if (mId == 0 || mLoaded != nullptr || mCounted) return true;
        if (manager == nullptr) return false;
        mLoaded = manager->acquire(mId);
        mCounted = true;
        return true;
    }

    // Gives the counted use back; false without a manager or without a loaded object.
    bool release(Manager* manager) {
        if (manager == nullptr || !mCounted) return false;
        const bool hadObject = mLoaded != nullptr;
        const bool result = manager->release(mId);
        mCounted = false;
        mLoaded = nullptr;
        return hadObject && result;
    }

    // A new id releases what the old one loaded and acquires the new one; false when something is
    // still loaded or no manager is given.
    bool setId(int32_t id, Manager* manager) {
        if (id != mId) {
            if (manager != nullptr) release(manager);
            mId = id;
        }
        if (mLoaded != nullptr || manager == nullptr) return false;
        if (mId != 0) acquire(manager);
        return true;
    }

    // Shows an object the caller owns: an id of which nothing is loaded is dropped.
    void setLoaded(Object* object) {
        if (mId != 0 && mLoaded == nullptr && !mCounted) mId = 0;
        mLoaded = object;
    }

private:
    Object* mLoaded = nullptr;
};

} // namespace QX::KGL::DETAIL
