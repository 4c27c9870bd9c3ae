// The process-wide registry of file types and groups of file types.
//
// A file type has a display name in singular and plural and a list of extensions (without dots,
// the first being the default); a group gathers types under one display name, for the filters of
// the file dialogs and the file browser. Every type has a group of its own, created with it.
//
// Entries are added in registration scopes: a scope records how many types and groups existed
// when it was opened, and removing it destroys everything added since. Scopes are removed in the
// reverse order of their opening. The library registers the standard types and groups in its own
// scope (init); the application registers its document types in a scope of its own and removes it
// before the library stops (exit).
//
// Used from the UI thread only; no lock.
#pragma once

#include "Files/FileTypeHandle_GP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QX::GP {

class FileName;

// Indexes of the standard types.
enum StandardFileType : int {
    kStandardTypeUnknown = 0,
    kStandardTypeDirectory = 1,
    kStandardTypeVolume = 2,
    kStandardTypeWav = 3,
    kStandardTypeAiff = 4,
    kStandardTypeSd2 = 5,
    kStandardTypeMidi = 6,
    kStandardTypeExecutable = 7,
    kStandardTypeLibrary = 8,
    kStandardTypeGif = 9,
    kStandardTypeBitmap = 10,
    kStandardTypePicture = 11,
    kStandardTypeCount = 12,
};

// Indexes of the standard groups.
enum StandardFileTypeGroup : int {
    kStandardGroupAll = 0,
    kStandardGroupAudio = 1,
    kStandardGroupSample = 2,
    kStandardGroupBitmap = 3,
    kStandardGroupMidi = 4,
    kStandardGroupCount = 5,
};

class FileType {
public:
    const std::string& name() const { return mName; }
    const std::string& pluralName() const { return mPluralName; }
    // Without dots; the first is the default extension.
    const std::vector<std::string>& extensions() const { return mExtensions; }
    // The group created with the type.
    FileTypeGroupHandle group() const { return mGroup; }

private:
    friend class FileTypeManager;
    std::string mName;
    std::string mPluralName;
    std::vector<std::string> mExtensions;
    FileTypeGroupHandle mGroup;
};

class FileTypeGroup {
public:
    const std::string& name() const { return mName; }
    const std::string& pluralName() const { return mPluralName; }
    const std::vector<FileTypeHandle>& members() const { return mMembers; }
    bool contains(FileTypeHandle type) const;

private:
    friend class FileTypeManager;
    std::string mName;
    std::string mPluralName;
    std::vector<FileTypeHandle> mMembers;
};

class FileTypeManager {
public:
    // Depth and the numbers of types and groups at the opening of a scope; all -1 for a refused
    // opening.
    struct RegistrationMark {
        int32_t depth = -1;
        int32_t typeCount = -1;
        int32_t groupCount = -1;
    };

    // Registers the standard types and groups (once; a second call answers true).
    static bool init();
    // Removes everything and empties the registry. A later init starts afresh.
    static void exit();
    static bool isStarted();

    // Opens a scope when none is open; otherwise answers {-1, -1, -1} and changes nothing.
    static RegistrationMark beginRegistration();
    // Closes the open scope when the mark is the open scope's.
    static void endRegistration(int32_t depth, int32_t typeCount, int32_t groupCount);
    static void endRegistration(const RegistrationMark& mark) {
        endRegistration(mark.depth, mark.typeCount, mark.groupCount);
    }
    // Undoes the most recent closed scope (refused for any other mark, or while a scope is open):
    // destroys the types and groups added in it.
    static void removeRegistration(int32_t depth, int32_t typeCount, int32_t groupCount);
    static void removeRegistration(const RegistrationMark& mark) {
        removeRegistration(mark.depth, mark.typeCount, mark.groupCount);
    }

    // Only while started and a scope is open; otherwise the null handle. addType also creates the
    // type's own group with the same names. typeCode (four characters) is accepted and not kept.
    static FileTypeHandle addType(const char* name, const char* pluralName, const char* defaultExtension,
                                  const char* typeCode);
    static FileTypeGroupHandle addGroup(const char* name, const char* pluralName);
    static void addTypeToGroup(FileTypeHandle type, FileTypeGroupHandle group);
    static void addExtension(FileTypeHandle type, const char* extension);

    // Entries of the standard tables; the null handle for an index out of range or while stopped.
    static FileTypeHandle getStandardType(int index);
    static FileTypeGroupHandle getGroup(int index);
    // The type, or the standard Unknown type for the null handle.
    static FileTypeHandle typeOrUnknown(FileTypeHandle type);
    // The group, or the standard group 0 for the null handle.
    static FileTypeGroupHandle groupOrAll(FileTypeGroupHandle group);
    // The first extension of typeOrUnknown(type); empty while stopped.
    static std::string defaultExtension(FileTypeHandle type);

    // The first type in registration order with the extension (no dot; case ignored); Unknown
    // when none has it.
    static FileTypeHandle findTypeByExtension(const std::string& extension);
    // The type when exactly one extension entry of all types equals the text (case ignored); the
    // null handle when several do; Unknown when none does.
    static FileTypeHandle findUniqueTypeByExtension(const std::string& extension);
    // For a name of kind 1 whose file exists and that has an extension: looks the type up by the
    // extension (findUniqueTypeByExtension) and, when it is not null, sets it on the name. Answers
    // whether the name's type changed; false (name untouched) otherwise.
    static bool getTypeOfFile(FileName& name);
};

} // namespace QX::GP
