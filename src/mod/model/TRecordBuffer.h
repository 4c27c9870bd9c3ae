// TRecordBuffer: the tape of a tape deck (types 440 and 441): a buffer of 16-bit samples of one or
// two channels with the audio file that belongs to it. In memory mode the recorded audio lives in
// the buffer (the file is loaded into it and saved from it); in disk mode it lives in the file, the
// deck streams it through its THDStreaming and the buffer shrinks to a short window.
//
// The module model makes the buffer (MakeRecordBuffer, TRecordBufferImpl.h) for a deck of an
// ensemble with an engine, and destroys it through IBase. Every operation runs on the
// UI thread; the deck's audio routine reads the audio buffer and the recorded length through the
// state that the module binds to them, and every change of the buffer first has the deck stop
// (TSModul::ReleaseTapeState) and afterwards re-binds it.
#pragma once

#include "IBase.h"

#include "Files/FileName_GP.h"
#include "Files/FileTypeManager_GP.h"

#include <cstdint>

class IAudioBuf;
#include "TStr.h"

class TRecordBuffer : public virtual IBase {
public:
    // The longest tape in memory mode: one hour.
    static constexpr int32_t kMaxLengthMs = 3600000;

    // Disk mode: 1 at once. Otherwise the own file is loaded when there is one (its result), else 0.
    virtual int32_t EnsureLoaded() = 0;
    virtual const QX::GP::FileName& GetFileName() const = 0;
    virtual void SetFileName(const QX::GP::FileName& name) = 0;
    // Reads the file into the buffer (memory mode) or takes its length and rate (disk mode);
    // failures pass on.
    virtual void Load(const QX::GP::FileName& name) = 0;
    // Writes the recorded frames as a 16-bit file (nothing in disk mode or without data); a failure
    // is shown and leaves data and modified mark as they are.
    virtual void Save(const QX::GP::FileName& name) = 0;
    virtual int32_t SaveToOwnFile() = 0;
    // The audio buffer's length in whole milliseconds.
    virtual int32_t GetLengthMs() const = 0;
    // A new buffer of that length (at most one hour); a failed allocation is swallowed.
    virtual void SetLengthMs(int32_t ms) = 0;
    // A fresh "untitled" name (MakeNewFileName); in disk mode the deck stops first and the empty
    // file is made. Answers 0.
    virtual int32_t NewFile() = 0;
    // Disk mode: renames the file on disk to `name` (a file name in the same folder; the type's
    // extension is added when it has none), asking before an existing file of that name is deleted.
    // A name that holds a folder is refused. Failures are shown; answers 1 in memory mode and after
    // a rename, else 0.
    virtual int32_t Rename(TStr name) = 0;
    // The deck re-reads the tape's buffer, length and rate.
    virtual void OnSampleRateChanged() = 0;
    virtual void OnFileChanged() = 0;
    // The open dialog ("Create a new Audio File..." in disk mode, "Open Audio File..." in memory
    // mode) starting in "TmpDir", then OpenFile with the chosen name.
    virtual void ChooseFile() = 0;
    // Loads the file (creating it first in disk mode when it does not exist); a failure is shown.
    virtual void OpenFile(const QX::GP::FileName& name) = 0;
    // Takes the name (moved into "TmpDir", else the program's folder, when its folder is missing)
    // and writes an empty 16-bit file of that name unless one exists. Answers 0.
    virtual int32_t CreateFile(const QX::GP::FileName& name) = 0;
    // "untitled.wav", "untitled1.wav", ... : the first name not taken, in the file's folder or
    // "TmpDir".
    virtual void MakeNewFileName() = 0;
    virtual bool HasFileName() const = 0;
    virtual bool HasData() const = 0;
    virtual void SetModified() = 0;
    virtual int32_t IsModified() const = 0;
    // The recorded length in frames; SetDataFrames keeps it within 0 .. the buffer's frames in
    // memory mode.
    virtual int32_t GetDataFrames() const = 0;
    virtual void SetDataFrames(int32_t frames) = 0;
    virtual IAudioBuf& GetBuffer() = 0;
    virtual void SetSampleRate(int32_t rate) = 0;
    // Switches the storage mode; 0 when the user keeps unsaved data, else 1.
    virtual int32_t SetDiskMode(bool on) = 0;
    virtual bool IsDiskMode() const = 0;

protected:
    ~TRecordBuffer() override = default;
};

// The name with the type its file has; a name of no known type is taken as WAV.
inline QX::GP::FileName TapeFileName(const QX::GP::FileName& name) {
    namespace GP = QX::GP;
    GP::FileName file = name;
    GP::FileTypeManager::getTypeOfFile(file);
    const GP::FileTypeHandle unknown = GP::FileTypeManager::getStandardType(GP::kStandardTypeUnknown);
    if (file.fileType() == GP::FileTypeHandle() || file.fileType() == unknown)
        file.setFileType(GP::FileTypeManager::getStandardType(GP::kStandardTypeWav));
    return file;
}
