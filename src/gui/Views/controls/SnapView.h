// SnapView: the panel switch of the snapshot selector. Its positions are the stored snapshots of
// the instrument's current bank, labelled as the snapshot window labels them ("5 - Name", with the
// bank number in front, "2: 5 - Name", when the instrument has two or more banks). It follows the
// instrument's snapshots lazily: a change (notification 0x400) or a request to show the position
// only marks a rebuild, and the next UI timer tick rebuilds the switch once, however many changes
// came in between. Its record is a SnapViewData (one per panel). UI thread only.
#pragma once

#include "SwitchView.h"

#include <cstdint>
#include <string>

class SnapViewData;
class TInstr;

class SnapView : public SwitchView {
public:
    // The change code of the instrument's snapshots.
    static constexpr int32_t kNotifySnapshots = 0x400;

    SnapView(int32_t panel, TessornKGLControlContainer* parent, SnapViewData& data);
    ~SnapView() override;

    // A code with the snapshot bit marks a rebuild; the snapshot code alone ends there.
    int32_t Notify(int32_t code) override;
    // Takes the instrument's current bank as the bank shown, then rebuilds the children.
    void UpdateChildren() override;
    // Only marks a rebuild: the next tick shows the position.
    void ShowPosition() override;
    // The stored snapshots of the bank shown (0 when it does not exist).
    int32_t GetEntryCount() const override;
    // The k-th stored snapshot's label (slot 0's when there are fewer; empty without the bank).
    std::string GetEntryLabel(int32_t k) const override;

    // The form library's side: the timer tick runs a pending rebuild, then goes on to the sub-form.
    int handleEvent(int code, void* record) override;

    bool IsRebuildPending() const { return mRebuildPending; }
    int32_t GetBankShown() const { return mBank; }
    // Rebuilds run on ticks so far.
    int32_t GetRebuildCount() const { return mRebuilds; }

private:
    // A pending rebuild: the children anew, then the position.
    void Rebuild();
    TInstr* Instrument() const;

    mutable std::string mLabel;
    bool mRebuildPending = false;
    int32_t mBank = 0;
    int32_t mRebuilds = 0;
};
