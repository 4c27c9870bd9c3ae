// Handles of registered file types and type groups. A handle is a pointer-sized reference to an
// entry owned by the file-type registry; the null handle means "no type" / "no group". Handles are
// compared by identity, never by text, and stay valid until the registration scope that created
// the entry is removed.
#pragma once

namespace QX::GP {

class FileType;
class FileTypeGroup;
class FileTypeManager;

class FileTypeHandle {
public:
    constexpr FileTypeHandle() noexcept = default;

    const FileType* get() const noexcept { return mType; }
    const FileType* operator->() const noexcept { return mType; }
    bool isNull() const noexcept { return mType == nullptr; }
    explicit operator bool() const noexcept { return mType != nullptr; }

    friend bool operator==(FileTypeHandle a, FileTypeHandle b) noexcept { return a.mType == b.mType; }
    friend bool operator!=(FileTypeHandle a, FileTypeHandle b) noexcept { return a.mType != b.mType; }

private:
    friend class FileTypeManager;
    constexpr explicit FileTypeHandle(FileType* type) noexcept : mType(type) {}
    FileType* mType = nullptr;
};

class FileTypeGroupHandle {
public:
    constexpr FileTypeGroupHandle() noexcept = default;
    // The type's own group (the group created together with the type); for the null handle, the
    // own group of the Unknown type (null while the registry is not started).
    explicit FileTypeGroupHandle(FileTypeHandle type) noexcept;

    const FileTypeGroup* get() const noexcept { return mGroup; }
    const FileTypeGroup* operator->() const noexcept { return mGroup; }
    bool isNull() const noexcept { return mGroup == nullptr; }
    explicit operator bool() const noexcept { return mGroup != nullptr; }

    friend bool operator==(FileTypeGroupHandle a, FileTypeGroupHandle b) noexcept {
        return a.mGroup == b.mGroup;
    }
    friend bool operator!=(FileTypeGroupHandle a, FileTypeGroupHandle b) noexcept {
        return a.mGroup != b.mGroup;
    }

private:
    friend class FileTypeManager;
    constexpr explicit FileTypeGroupHandle(FileTypeGroup* group) noexcept : mGroup(group) {}
    FileTypeGroup* mGroup = nullptr;
};

} // namespace QX::GP
