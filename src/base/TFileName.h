// File names of the program: IFileName is the interface that modules, documents and the browser
// keep (as EPtr<IFileName>) and store in their files; TFileName is its implementation. A name is
// kept in three parts: the folder (volume included, without a trailing separator), the base name
// and a file kind code that stands for the extension. The platform library's QX::GP::FileName is
// the exchange form with the file system.
#pragma once

#include "IBase.h"
#include "TStr.h"

#include "Files/FileName_GP.h"

#include <cstdint>

class TInOut;

// File kind codes: the index of the extension in the table of kinds.
enum FileKind : int32_t {
    kFileKindNone = 0,
    kFileKindEns = 1,
    kFileKindIsm = 2,
    kFileKindMdl = 3,
    kFileKindWav = 4,
    kFileKindAif = 5,
    kFileKindSd2 = 6,
    kFileKindMap = 7,
    kFileKindMid = 8,
    kFileKindSsf = 9,
    kFileKindQtf = 10,
    kFileKindTga = 11,
    kFileKindTxt = 12,
    kFileKindDll = 13,
    kFileKindExe = 14,
    kFileKindCount = 15,
};

// The extension of a kind code, without dot ("" for 0 and for codes outside the table).
const char* FileKindExtension(int32_t kind);
// The kind of an extension (without dot, any case); 0 when it is not recognised. "sd2" is never
// recognised from a name; "aiff", the AIFF file type's other extension, is the kind of "aif".
int32_t FileKindOfExtension(const TStr& extension);

class IFileName : public virtual IBase {
public:
    // Takes over a platform name: its folder, and for a file its base name and the kind of its
    // extension (an extension outside the table is dropped).
    virtual void SetFileName(const QX::GP::FileName& name) = 0;
    // A new platform name filled by FillFileName.
    virtual QX::GP::FileName GetFileName() const = 0;
    // Writes this name into a platform name: folder, file name with extension, and the registered
    // file type of the extension. An empty folder gives the empty name.
    virtual void FillFileName(QX::GP::FileName& out) const = 0;
    virtual TStr GetDirectory() const = 0;
    // The folder becomes folder without one trailing '\' or '/'.
    virtual void SetDirectory(const TStr& folder) = 0;
    // The base name; with withExtension, and when the base name and the kind's extension are both
    // not empty, base name + "." + extension.
    virtual TStr GetName(bool withExtension) const = 0;
    // The base name becomes name, unchanged.
    virtual void SetBaseName(const TStr& name) = 0;
    virtual int32_t GetKind() const = 0;
    // Does nothing.
    virtual void Reserved() = 0;
    virtual void SetKind(int32_t code) = 0;
    // Folder + "\" + GetName(true); without the separator when the folder or the base name is empty.
    virtual TStr GetPath() const = 0;
    // Folder, base name and kind from a path text (SplitPath).
    virtual void SetPath(const TStr& path) = 0;
    // The folder becomes other's folder.
    virtual void CopyDirectory(const IFileName* other) = 0;
    // Two values kept for the name's user (tag a = 0 means none); they are neither copied nor stored.
    virtual void SetTags(int32_t a, int32_t b) = 0;
    // False when tag a is 0 (the arguments are left alone); otherwise fills both and answers true.
    virtual bool GetTags(int32_t* a, int32_t* b) const = 0;
    // The stored form: the folder as a string, GetName(true) as a string, the kind as an int32.
    virtual void Read(TInOut& in) = 0;
    virtual void Write(TInOut& out) const = 0;
    // IBase::Assign with other; answers this name.
    virtual IFileName& operator=(const IFileName* other) = 0;

protected:
    IFileName() = default;
    IFileName(const IFileName&) = default;
    IFileName& operator=(const IFileName&) = default;
    ~IFileName() override = default;
};

class TFileName : public TBase, public IFileName {
public:
    // All empty: no folder, no base name, kind 0, tags 0.
    TFileName() = default;
    TFileName(const TFileName&) = default;
    TFileName& operator=(const TFileName&) = default;
    ~TFileName() override = default;

    // Copies folder, base name and kind with its spelling (not the tags) of another TFileName;
    // other objects are ignored.
    void Assign(const IBase* other) override;
    // True for a TFileName with the same folder and base name (both without regard to case) and
    // the same kind, spelt the same ("a.aif" and "a.aiff" are two files).
    bool IsEqual(const IBase* other) const override;

    void SetFileName(const QX::GP::FileName& name) override;
    QX::GP::FileName GetFileName() const override;
    void FillFileName(QX::GP::FileName& out) const override;
    TStr GetDirectory() const override { return directory_; }
    void SetDirectory(const TStr& folder) override;
    TStr GetName(bool withExtension) const override;
    void SetBaseName(const TStr& name) override { baseName_ = name; }
    int32_t GetKind() const override { return kind_; }
    void Reserved() override {}
    // The kind becomes code, with the kind's own extension.
    void SetKind(int32_t code) override;
    TStr GetPath() const override;
    void SetPath(const TStr& path) override;
    void CopyDirectory(const IFileName* other) override;
    void SetTags(int32_t a, int32_t b) override;
    bool GetTags(int32_t* a, int32_t* b) const override;
    void Read(TInOut& in) override;
    void Write(TInOut& out) const override;
    IFileName& operator=(const IFileName* other) override;

    // The kind becomes that of the extension (a leading dot is ignored; any case), 0 when it is
    // not recognised; another spelling of the kind's extension ("aiff") is kept for the name. The
    // base name is not touched.
    virtual void SetKindFromExtension(const TStr& extension);

private:
    TStr directory_;
    TStr baseName_;
    int32_t kind_ = kFileKindNone;
    // The extension as the name was given it when it is another spelling of the kind's own
    // ("aiff" for the kind of "aif"), in lower case; empty otherwise. GetName writes it.
    TStr spelling_;
    int32_t tagA_ = 0;
    int32_t tagB_ = 0;
};

// A new empty TFileName, answered as its IFileName; the caller owns it (usually via EPtr).
IFileName* CreateFileName();
// The object's IFileName when it is one, else null.
IFileName* AsFileName(IBase* object);

// base = name without a recognised extension (the whole name when there is none), kind = the
// extension's code (0 when none is recognised). Null outputs are skipped.
void SplitFileName(const TStr& name, TStr* base, int* kind);
// Folder, base name and kind of a path text. A path whose extension is not recognised and that does
// not end with a separator names a folder as a whole ('C:\Loops\Drums'); 'C:kick.wav' has the
// folder 'C:'. Null outputs are skipped.
void SplitPath(const TStr& path, TStr* directory, TStr* base, int* kind);

// The folder of the running program (base name empty, kind 0) and the system's folder of temporary
// files. Both are made on first use (on the UI thread during start-up; no lock), stay the
// process's and are destroyed at its end.
IFileName* GetApplicationFileName();
IFileName* GetTempFolderName();

// The full path of the running program's executable (one form per platform).
TStr ExecutablePath();

// Free stream operators in the style of the stream's own.
TInOut& operator<<(TInOut& out, const IFileName& name);
TInOut& operator>>(TInOut& in, IFileName& name);
