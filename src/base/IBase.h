// The root interface of the program's objects (IBase), its default implementation (TBase) and the
// owning pointer that deletes an object through its interface (EPtr).
#pragma once

#include <utility>

// Interfaces derive from IBase as a virtual base, so that an object that implements several
// interfaces has exactly one IBase part. IBase has no data.
class IBase {
public:
    // Deletes the object through the interface (its complete object, whatever interface it is
    // reached through).
    virtual void Destroy() { delete this; }
    // Every implementation of the program answers 1.
    virtual int IsValid() const = 0;
    virtual ~IBase() = default;
    // Copies the state of another object of the same concrete class.
    virtual void Assign(const IBase* other) = 0;
    // Compares with another object of the same concrete class.
    virtual bool IsEqual(const IBase* other) const = 0;
};

// The default implementation that concrete classes derive from beside their interfaces.
class TBase : public virtual IBase {
public:
    int IsValid() const override;              // 1
    void Assign(const IBase*) override;        // nothing
    bool IsEqual(const IBase*) const override; // false
    ~TBase() override = default;
};

// Owns one object behind its interface T and destroys it (IBase::Destroy) exactly once. Not
// copyable: a copy would destroy the object twice; ownership moves.
template <class T> class EPtr {
public:
    EPtr() = default;
    explicit EPtr(T* object) : object_(object) {}
    EPtr(const EPtr&) = delete;
    EPtr& operator=(const EPtr&) = delete;
    EPtr(EPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    EPtr& operator=(EPtr&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    virtual ~EPtr() { Reset(); }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Destroys the object held (if any) and takes object.
    void Reset(T* object = nullptr) {
        T* old = std::exchange(object_, object);
        if (old != nullptr) static_cast<IBase*>(old)->Destroy();
    }
    // Gives up the object without destroying it.
    T* Release() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

// Frees a block from malloc when it is not null and answers null: p = (T*)SafeDelete(p).
void* SafeDelete(void* block);
