// TPendingRelease: an object the audio thread may still be using, kept by the ensemble until the
// processing has been rebuilt without it (TEnsemble::DeferRelease).
//
// The ensemble keeps one list per kind. The processing update first applies every entry not yet
// applied (heap blocks, then objects, then voice memories; each list front to back), with the audio
// thread stopped or waiting, then destroys all entries in the same order. Emptying the ensemble
// destroys the voice-memory entries without applying them: their modules are gone by then.
// The destructor frees what the entry holds; it must not throw.
#pragma once

#include <cstdint>

class TPendingRelease {
public:
    enum class Kind : int32_t {
        HeapBlock = 0,   // a removed module's voice memory, returned to the module heap
        Object = 1,      // an instrument's data
        VoiceMemory = 2, // a rebuilt voice memory that replaces a module's current one
    };
    static constexpr int kKindCount = 3;

    explicit TPendingRelease(Kind kind = Kind::Object) : mKind(kind) {}
    TPendingRelease(const TPendingRelease&) = delete;
    TPendingRelease& operator=(const TPendingRelease&) = delete;
    // Frees what the entry holds.
    virtual ~TPendingRelease() = default;

    Kind GetKind() const { return mKind; }
    // Whether the processing update has applied the entry.
    bool IsApplied() const { return mApplied; }
    // Called once by the processing update: hands over what the new processing needs (nothing by
    // default), then marks the entry applied.
    void ApplyOnce() {
        if (!mApplied) {
            mApplied = true;
            Apply();
        }
    }

protected:
    virtual void Apply() {}

private:
    Kind mKind;
    bool mApplied = false;
};
