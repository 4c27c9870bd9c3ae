/*
 * Takes a file name apart into folder, base name and kind code, and builds paths, stored records
 * and platform file names from these parts. KindOfSpelling decides for all the splitting functions
 * whether the text after the last dot is an extension; if it is not, it stays in the base name. An
 * extension spelled differently from the kind's own is kept in spelling_ and wins when the name is
 * rebuilt, so kind_ and spelling_ have to be changed together. The application and temporary
 * folders are each worked out once, on first use, and shared by later callers.
 */
#include "TFileName.h"

#include "TInOut.h"

#include "Files/FileManager_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <algorithm>
#include <string>

namespace {

// Indexed by kind code, so the order must follow the kFileKind constants. A kind added there
// without an entry here would leave a null pointer at the end.
constexpr const char* kExtensions[kFileKindCount] = {
    "", "ens", "ism", "mdl", "wav", "aif", "sd2", "map", "mid", "ssf", "qtf", "tga", "txt", "dll", "exe",
};

// The kinds recognised from an extension, in the order they are tried ("sd2" is not among them).
constexpr int32_t kRecognised[] = {
    kFileKindEns, kFileKindMdl, kFileKindIsm, kFileKindWav, kFileKindAif, kFileKindMap, kFileKindDll,
    kFileKindExe, kFileKindQtf, kFileKindTga, kFileKindTxt, kFileKindMid, kFileKindSsf,
};

// Other spellings of a kind's extension: the AIFF file type's second extension. A name keeps the
// spelling it was given, so that its path still names its file.
struct OtherSpelling {
    const char* text;
    int32_t kind;
};
constexpr OtherSpelling kOtherSpellings[] = {{"aiff", kFileKindAif}};

TStr Lower(TStr text) {
    text.ToLower();
    return text;
}

// Does not check the index: callers test the length first.
char CharAt(const TStr& text, int32_t index) {
    return text.GetText()[index];
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

const char* FileKindExtension(int32_t kind) {
    return kind >= 0 && kind < kFileKindCount ? kExtensions[kind] : "";
}

namespace {

// The kind of an extension and, for another spelling of the kind's extension, that spelling in
// lower case (empty for the table's own extension).
int32_t KindOfSpelling(const TStr& extension, TStr* spelling) {
    const TStr lower = Lower(extension);
    // Cleared before the search, so a match in the table or no match at all leaves no old spelling
    // behind.
    if (spelling != nullptr) *spelling = "";
    for (int32_t kind : kRecognised)
        if (lower == TStr(kExtensions[kind])) return kind;
    for (const OtherSpelling& other : kOtherSpellings) {
        if (lower != TStr(other.text)) continue;
        if (spelling != nullptr) *spelling = lower;
        return other.kind;
    }
    return kFileKindNone;
}

// Cuts at the last dot only if a known extension follows: "a.b.wav" gives "a.b" and the wav kind,
// "a.aiff" gives "a", the aif kind and the spelling "aiff", while "song.v2" stays whole without a
// kind. Outputs that are null are skipped.
void SplitSpelledName(const TStr& name, TStr* base, int* kind, TStr* spelling) {
    TStr rest = name;
    TStr spelled;
    int code = kFileKindNone;
    const int32_t dot = name.Find('.', false);
    if (dot >= 0) {
        code = KindOfSpelling(name.Mid(dot + 1, TStr::kToEnd), &spelled);
        if (code != kFileKindNone) rest = name.Mid(0, dot);
    }
    if (base != nullptr) *base = rest;
    if (kind != nullptr) *kind = code;
    if (spelling != nullptr) *spelling = spelled;
}

void SplitSpelledPath(const TStr& path, TStr* directory, TStr* base, int* kind, TStr* spelling) {
    TStr rest;
    int code = kFileKindNone;
    // The extension comes off first, because whether there was one decides below if the last part
    // names a file or a folder: "C:\songs\a.ens" gives "C:\songs" and "a", but "C:\songs" is a
    // folder as a whole.
    SplitSpelledName(path, &rest, &code, spelling);
    TStr folder;
    TStr name;
    // Both kinds of separator may occur in one path; the later one counts, and the result is
    // negative only when there is neither.
    const int32_t separator = std::max(rest.Find('\\', false), rest.Find('/', false));
    if (separator < 0) {
        // A drive without a separator still counts as the folder: "C:a.wav" gives "C:" and "a".
        if (rest.GetLength() >= 2 && CharAt(rest, 1) == ':') {
            folder = rest.Mid(0, 2);
            name = rest.Mid(2, TStr::kToEnd);
        } else {
            name = rest;
        }
    } else if (code == kFileKindNone && separator != rest.GetLength() - 1) {
        // No recognised extension and no trailing separator: the whole text names a folder.
        folder = rest;
    } else {
        // Also reached by a path that ends in a separator: "C:\songs\" gives the folder "C:\songs"
        // and an empty name.
        folder = rest.Mid(0, separator);
        name = rest.Mid(separator + 1, TStr::kToEnd);
    }
    if (directory != nullptr) *directory = folder;
    if (base != nullptr) *base = name;
    if (kind != nullptr) *kind = code;
}

} // namespace

int32_t FileKindOfExtension(const TStr& extension) {
    return KindOfSpelling(extension, nullptr);
}

void SplitFileName(const TStr& name, TStr* base, int* kind) {
    SplitSpelledName(name, base, kind, nullptr);
}

void SplitPath(const TStr& path, TStr* directory, TStr* base, int* kind) {
    SplitSpelledPath(path, directory, base, kind, nullptr);
}

// ---------------------------------------------------------------------------------------------
// TFileName

void TFileName::Assign(const IBase* other) {
    const auto* name = dynamic_cast<const TFileName*>(other);
    // A null pointer or an object of another type also ends here and changes nothing. The tags are
    // not among the parts copied below.
    if (name == nullptr || name == this) return;
    directory_ = name->directory_;
    baseName_ = name->baseName_;
    kind_ = name->kind_;
    spelling_ = name->spelling_;
}

bool TFileName::IsEqual(const IBase* other) const {
    const auto* name = dynamic_cast<const TFileName*>(other);
    if (name == nullptr) return false;
    // Folder and base name are compared without regard to case. The spelling is already in lower
    // case, and it counts: "a.aif" and "a.aiff" are different files of the same kind.
    return kind_ == name->kind_ && spelling_ == name->spelling_ &&
           Lower(directory_) == Lower(name->directory_) && Lower(baseName_) == Lower(name->baseName_);
}

void TFileName::SetFileName(const QX::GP::FileName& name) {
    SetDirectory(TStr(name.getDirectoryPath().c_str()));
    if (name.kind() == QX::GP::kKindFile) {
        SetBaseName(TStr(name.baseName().c_str()));
        SetKindFromExtension(TStr(name.extension().c_str()));
    } else {
        // Anything but a file supplies only its folder, so the name and kind held before are
        // dropped.
        baseName_ = "";
        SetKind(kFileKindNone);
    }
}

QX::GP::FileName TFileName::GetFileName() const {
    QX::GP::FileName name;
    FillFileName(name);
    return name;
}

void TFileName::FillFileName(QX::GP::FileName& out) const {
    // From an empty name, so that nothing of what out held before stays behind.
    out.clear();
    // Without a folder the result stays empty, even if there is a base name.
    if (directory_.IsEmpty()) return;
    out.setParentDirectory(std::string(directory_.GetText()) + "\\");
    const TStr name = GetName(true);
    if (!name.IsEmpty()) out.setFileName(name.GetText());
    // The type is looked up by the table's extension, not by the spelling: a name ending in "aiff"
    // is found through "aif".
    const char* extension = FileKindExtension(kind_);
    if (kind_ != kFileKindNone && *extension != 0)
        out.setFileType(QX::GP::FileTypeManager::findTypeByExtension(extension));
}

void TFileName::SetDirectory(const TStr& folder) {
    const int32_t length = folder.GetLength();
    // One trailing separator is taken off, since GetPath and FillFileName add their own: "C:\" is
    // held as "C:".
    if (length > 0 && IsSeparator(CharAt(folder, length - 1)))
        directory_ = folder.Mid(0, length - 1);
    else
        directory_ = folder;
}

TStr TFileName::GetName(bool withExtension) const {
    const TStr extension = spelling_.IsEmpty() ? TStr(FileKindExtension(kind_)) : spelling_;
    if (!withExtension || baseName_.IsEmpty() || extension.IsEmpty()) return baseName_;
    return baseName_ + TStr(".") + extension;
}

void TFileName::SetKind(int32_t code) {
    kind_ = code;
    // A spelling left from the old kind would win in GetName: "a.aiff" set to the wav kind would
    // still be called "a.aiff".
    spelling_ = "";
}

TStr TFileName::GetPath() const {
    // With one part missing no separator is added, so a bare "a.wav" does not turn into "\a.wav".
    if (directory_.IsEmpty() || baseName_.IsEmpty()) return directory_ + GetName(true);
    return directory_ + TStr("\\") + GetName(true);
}

void TFileName::SetPath(const TStr& path) {
    int kind = kFileKindNone;
    SplitSpelledPath(path, &directory_, &baseName_, &kind, &spelling_);
    kind_ = kind;
}

void TFileName::CopyDirectory(const IFileName* other) {
    if (other != nullptr) directory_ = other->GetDirectory();
}

void TFileName::SetTags(int32_t a, int32_t b) {
    tagA_ = a;
    tagB_ = b;
}

bool TFileName::GetTags(int32_t* a, int32_t* b) const {
    // A first tag of 0 means that no tags are set; the outputs are then left alone, whatever the
    // second tag holds.
    if (tagA_ == 0) return false;
    if (a != nullptr) *a = tagA_;
    if (b != nullptr) *b = tagB_;
    return true;
}

// Reads folder, name and kind in the order in which Write puts them out. An extension recognised
// in the name takes precedence over the stored kind.
void TFileName::Read(TInOut& in) {
    TStr folder;
    TStr name;
    int32_t stored = 0;
    in >> folder;
    SetDirectory(folder);
    in >> name;
    int kind = kFileKindNone;
    SplitSpelledName(name, &baseName_, &kind, &spelling_);
    in >> stored;
    // The range check comes before the stored number is used as an index into kExtensions; a
    // number outside the range leaves the name without a kind.
    if (kind == kFileKindNone && stored > kFileKindNone && stored < kFileKindCount) {
        kind = stored;
        // A kind that is not recognised from a name (sd2) was written with its extension: take it
        // off again, or every load and save would add it once more ('a.sd2.sd2').
        const TStr suffix = TStr(".") + TStr(kExtensions[kind]);
        const int32_t keep = baseName_.GetLength() - suffix.GetLength();
        // For "a.sd2" keep is 5 - 4 = 1 and "a" remains. A name that is nothing but ".sd2" gives 0
        // and stays whole, as the base name would otherwise be empty.
        if (keep > 0 && Lower(baseName_.Mid(keep, TStr::kToEnd)) == suffix)
            baseName_ = baseName_.Mid(0, keep);
    }
    kind_ = kind;
}

void TFileName::Write(TInOut& out) const {
    // The name goes out with its extension although the kind follows, because the kind alone could
    // not bring back a spelling such as "aiff".
    out << directory_ << GetName(true) << kind_;
}

IFileName& TFileName::operator=(const IFileName* other) {
    Assign(other);
    return *this;
}

void TFileName::SetKindFromExtension(const TStr& extension) {
    // Accepts the extension with or without its dot; kind and spelling are set by the same call
    // and so stay in step.
    if (extension.GetLength() > 0 && CharAt(extension, 0) == '.')
        kind_ = KindOfSpelling(extension.Mid(1, TStr::kToEnd), &spelling_);
    else
        kind_ = KindOfSpelling(extension, &spelling_);
}

// ---------------------------------------------------------------------------------------------

IFileName* CreateFileName() {
    return new TFileName;
}

IFileName* AsFileName(IBase* object) {
    return dynamic_cast<IFileName*>(object);
}

IFileName* GetApplicationFileName() {
    // The lambda runs once, on the first call. Later callers get the same object, so a change made
    // through the pointer is seen by all of them.
    static EPtr<IFileName> folder([] {
        auto* name = new TFileName;
        const TStr path = ExecutablePath();
        TStr directory;
        int kind = kFileKindNone;
        SplitPath(path, &directory, nullptr, &kind);
        // An executable without the ".exe" extension (the host build) would be taken for a folder
        // as a whole: its folder ends at the last separator.
        if (kind == kFileKindNone && directory == path)
            directory = path.Mid(0, std::max(path.Find('\\', false), path.Find('/', false)));
        name->SetDirectory(directory);
        return static_cast<IFileName*>(name);
    }());
    return folder.Get();
}

IFileName* GetTempFolderName() {
    static EPtr<IFileName> folder([] {
        auto* name = new TFileName;
        QX::GP::FileName temp;
        // If the platform reports no temporary folder, the object is still returned, with an empty
        // directory.
        if (QX::GP::FileManager::getTempDirectory(temp))
            name->SetDirectory(TStr(temp.getDirectoryPath().c_str()));
        return static_cast<IFileName*>(name);
    }());
    return folder.Get();
}

TInOut& operator<<(TInOut& out, const IFileName& name) {
    name.Write(out);
    return out;
}

TInOut& operator>>(TInOut& in, IFileName& name) {
    name.Read(in);
    return in;
}
