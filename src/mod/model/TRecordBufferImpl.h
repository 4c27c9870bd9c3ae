// TRecordBufferImpl: the tape of a tape deck (TRecordBuffer) as the model makes it: a 16-bit
// interleaved audio buffer (TAudioBuf) with guard frames, its file, the recorded length and the
// modified mark.
#pragma once

#include "TRecordBuffer.h"

#include "IBase.h"

#include <cstdint>
#include <string>

class TSModul;

class TRecordBufferImpl : public TBase, public TRecordBuffer {
public:
    // An empty tape of that many channels at the ensemble's rate, named after the first free
    // "untitled" file. Throws what the allocation throws.
    TRecordBufferImpl(TSModul& module, int32_t channels);
    ~TRecordBufferImpl() override;
    TRecordBufferImpl(const TRecordBufferImpl&) = delete;
    TRecordBufferImpl& operator=(const TRecordBufferImpl&) = delete;

    int32_t EnsureLoaded() override;
    const QX::GP::FileName& GetFileName() const override { return mFileName; }
    void SetFileName(const QX::GP::FileName& name) override { mFileName = name; }
    void Load(const QX::GP::FileName& name) override;
    void Save(const QX::GP::FileName& name) override;
    int32_t SaveToOwnFile() override;
    int32_t GetLengthMs() const override;
    void SetLengthMs(int32_t ms) override;
    int32_t NewFile() override;
    int32_t Rename(TStr name) override;
    void OnSampleRateChanged() override { AfterChange(); }
    void OnFileChanged() override { AfterChange(); }
    void ChooseFile() override;
    void OpenFile(const QX::GP::FileName& name) override;
    int32_t CreateFile(const QX::GP::FileName& name) override;
    void MakeNewFileName() override;
    bool HasFileName() const override { return !mFileName.fileName().empty(); }
    bool HasData() const override { return mDataFrames != 0; }
    void SetModified() override { mModified = 1; }
    int32_t IsModified() const override { return mModified; }
    int32_t GetDataFrames() const override { return mDataFrames; }
    void SetDataFrames(int32_t frames) override;
    IAudioBuf& GetBuffer() override { return *mpBuffer; }
    void SetSampleRate(int32_t rate) override;
    int32_t SetDiskMode(bool on) override;
    bool IsDiskMode() const override { return mDiskMode != 0; }

    // Guard frames around the samples.
    static constexpr int32_t kGuardFrames = 19200;
    // Frames held in disk mode right after a file was read.
    static constexpr int32_t kDiskWindowFrames = 96;

private:
    void ReadFile(const QX::GP::FileName& name);
    void WriteFile(const QX::GP::FileName& name, int32_t rate);
    // Stops the deck before the buffer or its file changes; the deck is re-bound afterwards.
    void BeforeChange();
    void AfterChange();
    // Renames the file on disk; throws what fails.
    int32_t RenameOnDisk(const std::string& text);
    // The module's properties window shows the tape anew.
    void RefreshProperties();

    TSModul& mModule;
    QX::GP::FileName mFileName;
    IAudioBuf* mpBuffer = nullptr;
    int32_t mDataFrames = 0;
    int32_t mDiskMode = 0;
    int32_t mModified = 0;
};

// The tape of a deck of the module's ensemble, owned by the caller (IBase::Destroy): null in an
// ensemble without an engine (nothing plays the tape there) and when the buffer cannot be made.
TRecordBuffer* MakeRecordBuffer(TSModul& module, int32_t channels);
