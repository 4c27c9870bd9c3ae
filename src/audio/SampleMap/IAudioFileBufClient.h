// IAudioFileBufClient: what a shared audio file buffer needs of a user of its samples (a sample-map
// entry). The buffer calls it to hand out progress ranges, to learn and remember its map's answers,
// to hold the owner module's blocks off while the samples are replaced, and to make the user take
// the new sample pointers.
#pragma once

#include "TProgressWorker.h"

#include <cstdint>

class ISampleMapOwner;

class IAudioFileBufClient {
public:
    // The user's progress worker, whose range loading reports into; null when it has none.
    virtual IProgressWorker* GetProgressWorker() = 0;
    // Takes the buffer's samples, loop and root key again after they changed.
    virtual void Refresh() = 0;
    // Suspends the module that plays the user's samples until EndSampleLoad (the module model's
    // TSModul::SuspendForSampleLoad and TSModul::EndSampleLoad); nothing when there is none.
    virtual void SuspendForSampleLoad() = 0;
    virtual void EndSampleLoad() = 0;
    // The answers kept by the user's sample map: the SD2 notice (0 not shown yet, 1 shown) and the
    // question whether an analysis is saved into the file (0 not asked, 1 yes, 2 no).
    virtual int32_t GetLoadAnswer() = 0;
    virtual void SetLoadAnswer(int32_t answer) = 0;
    virtual int32_t GetAnalysisSaveAnswer() = 0;
    virtual void SetAnalysisSaveAnswer(int32_t answer) = 0;
    // 1 when the user's record carries the buffer's data (it read the data or asked first).
    virtual void SetDataInline(int32_t inlineData) = 0;
    // The module that plays the user's samples, and whether the user's map has unsaved changes;
    // null and false for a user without a map.
    virtual ISampleMapOwner* GetMapOwner() { return nullptr; }
    virtual bool IsMapModified() { return false; }

protected:
    ~IAudioFileBufClient() = default;
};
