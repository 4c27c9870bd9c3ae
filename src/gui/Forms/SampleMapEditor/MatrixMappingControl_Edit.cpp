// MatrixMappingControl: choosing, moving and resizing zones with mouse and keys, the root-key drag
// and the keyboard strip's notes.
#include "MatrixMappingControl.h"

#include "Events_UIA.h"
#include "FloatToInt.h"
#include "TAudioFileMap.h"
#include "TAudioFileMapEntry.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Rect = QX::KGL::Rect;

// The edit record of an entry: the snapshot of the drag's start.
enum SnapshotSlot { kStartLowKey = 0, kStartHighKey, kStartLowVelocity, kStartHighVelocity, kStartRootKey };

} // namespace

// Listeners get a pointer to a local copy, so what a listener writes into the record does not come
// back to the caller. The copy lives on this stack frame, and its address is good only until this
// method returns.
void MatrixMappingControl::Notify(int32_t event, const MatrixMappingEvent& record) {
    MatrixMappingEvent copy = record;
    notifyListeners(event, &copy, false);
}

void MatrixMappingControl::ShowCursor(MatrixCursor cursor) {
    mCursorShown = cursor;
    setCursor(MatrixCursorHandle(cursor));
}

// Opposite corners share a cursor because both resize along the same diagonal, and a coupled edge
// shows the same cursor as the plain one. A hit code without a case here, kHitNone included, falls
// back to the arrow.
void MatrixMappingControl::ShowCursorOfHit(int32_t hit) {
    switch (hit) {
    case kHitTopLeft:
    case kHitBottomRight:
        ShowCursor(MatrixCursor::kSizeNWSE);
        break;
    case kHitTopRight:
    case kHitBottomLeft:
        ShowCursor(MatrixCursor::kSizeNESW);
        break;
    case kHitTop:
    case kHitBottom:
    case kHitTopCoupled:
    case kHitBottomCoupled:
        ShowCursor(MatrixCursor::kSizeNS);
        break;
    case kHitLeft:
    case kHitRight:
    case kHitLeftCoupled:
    case kHitRightCoupled:
        ShowCursor(MatrixCursor::kSizeWE);
        break;
    case kHitMove:
        ShowCursor(MatrixCursor::kSizeAll);
        break;
    default:
        ShowCursor(MatrixCursor::kArrow);
        break;
    }
}

// ---- events ----

bool MatrixMappingControl::HandleEvent(int code, void* record) {
    using namespace QX::UIA;
    // Handled ahead of the isEnabled() test, so a control that was disabled in the middle of a
    // drag still ends the drag and releases its sounding note.
    if (code == QX::KGL::kEventGrabCancelled) {
        // A thumb drag or page repeat of the pane is the pane's to end.
        if (isDragging() || isPageRepeating()) return ScrollablePaneControl::handleEvent(code, record) != 0;
        mDragMode = kHitNone;
        mBandActive = 0;
        mRootKeyDrag = 0;
        if (hasMouseGrab()) {
            releaseMouseGrab();
            invalidate(0);
            if (mPressedKey >= 0) {
                MatrixMappingEvent off;
                off.sourceCode = code;
                off.sourceRecord = record;
                // A cancelled grab has no pointer position to report, so the note-off carries -1
                // for both coordinates and velocity 0. A normal release sends real values from
                // OnRelease.
                off.x = off.y = -1;
                off.key = static_cast<uint8_t>(mPressedKey);
                off.velocity = 0;
                // Cleared before the event goes out: a listener that leads back into this control
                // then finds no pressed key, and the note gets a single note-off.
                mPressedKey = -1;
                Notify(kNoteOff, off);
            }
        }
        return true;
    }
    if (!isEnabled()) return false;
    // The base pane sees the event first, and a non-zero result means it has used it. Scrolling
    // therefore takes precedence over selecting and dragging zones.
    if (ScrollablePaneControl::handleEvent(code, record) != 0) return true;
    switch (code) {
    case kEventMouseButton: {
        if (record == nullptr) return false;
        const auto* e = static_cast<const MouseButtonEvent*>(record);
        const bool shift = (e->modifiers & kShiftBit) != 0, ctrl = (e->modifiers & kCtrlBit) != 0;
        const bool inMatrix = Holds(GetMatrixArea(), e->x, e->y);
        const bool onKeyboard = Holds(GetKeyboardArea(), e->x, e->y);
        // For button 1, action 1 is the press, 3 the double-click and 2 the release.
        if (e->button == 1) {
            if (e->action == 1) {
                if (inMatrix) return OnPress(e->x, e->y, shift, ctrl, code, record);
                if (onKeyboard) return OnKeyboardPress(e->x, e->y, shift, ctrl, code, record);
                return false;
            }
            if (e->action == 3) {
                if (inMatrix) return OnDoubleClick(e->x, e->y, shift, ctrl, code, record);
                return onKeyboard;
            }
            // The release is not tested against either area. A grabbed drag may end anywhere, and
            // skipping OnRelease there would leave the drag mode set and the pressed key sounding.
            if (e->action == 2) return OnRelease(e->x, e->y, shift, ctrl, code, record);
            return false;
        }
        // The second button borrows OnPress to select the zone under the pointer, then drops the
        // drag, band and grab which that call may have started. The request therefore goes out
        // with the selection up to date and no drag pending. A press on an already selected zone
        // leaves a multiple selection as it is, since OnPress changes the selection only without a
        // hit or with Shift.
        if (e->button == 2 && e->action == 1 && inMatrix) {
            OnPress(e->x, e->y, shift, ctrl, code, record);
            mDragMode = kHitNone;
            mBandActive = 0;
            if (hasMouseGrab()) releaseMouseGrab();
            MatrixMappingEvent request;
            request.sourceCode = code;
            request.x = e->x;
            request.y = e->y;
            Notify(kContextRequest, request);
            return true;
        }
        return false;
    }
    case kEventMouseMove: {
        if (record == nullptr) return false;
        const auto* e = static_cast<const MouseMoveEvent*>(record);
        const bool shift = (e->modifiers & kShiftBit) != 0, ctrl = (e->modifiers & kCtrlBit) != 0;
        // Scrolling comes before the move is worked out. AutoScroll shifts the anchor and the band
        // corners by the distance scrolled, and the move handlers below then measure from the
        // corrected points. A root-key drag scrolls sideways only, as it changes nothing but a
        // key.
        if (mBandActive != 0 || mDragMode != kHitNone)
            AutoScroll(e->x, e->y, false);
        else if (mRootKeyDrag != 0)
            AutoScroll(e->x, e->y, true);
        // A zone drag keeps going to the matrix handler when the pointer leaves the matrix, even
        // over the keyboard strip, so the strip can't take over halfway through.
        if (Holds(GetMatrixArea(), e->x, e->y) || mDragMode != kHitNone)
            return OnMatrixMove(e->x, e->y, shift, ctrl, code, record);
        if (Holds(GetKeyboardArea(), e->x, e->y) || mRootKeyDrag != 0)
            return OnKeyboardMove(e->x, e->y, shift, ctrl, code, record);
        return false;
    }
    case kEventKeyDown:
        if (record == nullptr) return false;
        return OnKey(static_cast<const KeyEvent*>(record)->keyValue, record);
    case kEventDragOver:
    case kEventDrop:
    case kEventDragLeave:
        return OnDragEvent(code, record);
    default:
        return false;
    }
}

// The key code is the low 16 bits of keyValue, while Shift is read from the full value. Delete
// removes nothing here: it sends kDeleteSelected and leaves the work to the listener. With nothing
// selected it returns false, so the key stays unused.
bool MatrixMappingControl::OnKey(int32_t keyValue, void* record) {
    const int32_t key = keyValue & 0xffff;
    if (key == kKeyDelete) {
        if (mMap == nullptr || mMap->CountSelected() == 0) return false;
        MatrixMappingEvent request;
        request.sourceCode = QX::UIA::kEventKeyDown;
        request.entryIndex = mMap->GetSelectedIndex();
        Notify(kDeleteSelected, request);
        return true;
    }
    if (key != kKeyTab) return false;
    const int32_t count = mMap != nullptr ? mMap->GetNumEntries() : 0;
    // Tab counts as handled even with no entries. Leaving here also keeps the modulo below from
    // dividing by zero.
    if (count == 0) return true;
    const bool back = (keyValue & QX::UIA::kShiftBit) != 0;
    const int32_t current = mMap->GetSelectedIndex();
    int32_t next = 0;
    // Steps with wrap-around: of 5 entries, Tab on 4 goes to 0 and Shift+Tab on 0 goes to (0 + 5 -
    // 1) % 5 = 4. Adding count first keeps the left operand from going negative. Without a valid
    // current entry both directions start at 0.
    if (current >= 0 && current < count) next = back ? (current + count - 1) % count : (current + 1) % count;
    // Selection lives in two places, a flag on each entry and the map's index of the current one.
    // Both are set here, because HitTest needs a current entry and also skips entries whose flag
    // is off.
    mMap->ClearSelection();
    mMap->GetEntryAt(next)->SetSelected(1);
    mMap->SetSelectedIndex(next);
    MatrixMappingEvent changed;
    changed.sourceCode = QX::UIA::kEventKeyDown;
    changed.sourceRecord = record;
    changed.entryIndex = next;
    Notify(kSelectionChanged, changed);
    invalidate(0);
    return true;
}

// ---- the matrix ----

bool MatrixMappingControl::OnPress(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code, void* record) {
    // HitTest looks at selected zones only, so a press on an unselected zone comes back as
    // kHitNone and enters the selection branch. A press on a selected zone without Shift skips
    // that branch and drags the whole selection. Ctrl asks for the coupled form of an edge.
    mDragMode = HitTest({x, y}, ctrl, true);
    if (mDragMode == kHitNone || shift) {
        if (mMap != nullptr) {
            if (!shift) mMap->ClearSelection();
            TAudioFileMapEntry* hit = ZoneAt(x, y);
            mMap->SetSelectedIndex(IndexOf(hit));
            // Empty ground starts a rubber band. Both corners begin at the press, and the grab
            // keeps moves and the release coming while the pointer is outside the control.
            if (hit == nullptr) {
                mBandActive = 1;
                mBandStart = mBandEnd = {x, y};
                grabMouse();
            } else {
                // With Shift this toggles the zone. Without Shift the selection has just been
                // cleared, so the toggle selects it.
                hit->SetSelected(hit->IsSelected() != 0 ? 0 : 1);
                // A zone that was just switched off can't stay current: the first entry still
                // selected takes over, or index -1 if none is left.
                if (hit->IsSelected() == 0) {
                    const TAudioFileMapEntry* first = FirstSelected();
                    mMap->SetSelectedIndex(IndexOf(first));
                }
                // Tested again because the selection has changed. This is what lets one press both
                // select a zone and begin moving or resizing it.
                const int32_t again = HitTest({x, y}, ctrl, true);
                // Shift-click never starts a move.
                mDragMode = again == kHitMove && shift ? kHitNone : again;
            }
            MatrixMappingEvent changed;
            changed.sourceCode = code;
            changed.sourceRecord = record;
            changed.entryIndex = mMap->GetSelectedIndex();
            changed.x = x;
            changed.y = y;
            Notify(kSelectionChanged, changed);
        } else {
            mDragMode = kHitNone;
        }
    }
    // Every drag starts from a fresh snapshot: a Shift-click on an edge or corner resizes as a
    // plain press does, never from the edit records of an earlier drag.
    if (mDragMode != kHitNone) {
        // DragSelected measures from this anchor and starts from the snapshot, so the two must be
        // taken together, before the first move arrives.
        mDragAnchor = {x, y};
        SnapshotEntries();
        grabMouse();
    }
    invalidate(0);
    return true;
}

// The event goes out only when there is a current entry, but the double-click counts as handled
// either way.
bool MatrixMappingControl::OnDoubleClick(int32_t x, int32_t y, bool /*shift*/, bool /*ctrl*/, int32_t code,
                                         void* record) {
    if (CurrentEntry() != nullptr) {
        MatrixMappingEvent clicked;
        clicked.sourceCode = code;
        clicked.sourceRecord = record;
        clicked.entryIndex = mMap->GetSelectedIndex();
        clicked.x = x;
        clicked.y = y;
        Notify(kDoubleClicked, clicked);
    }
    return true;
}

// Ends whichever drag is running: zone, band or root key. The modes are reset before the grab is
// released. The note-off names the key that was pressed, not the one under the pointer, and its
// velocity comes from the height of the release within that pressed key.
bool MatrixMappingControl::OnRelease(int32_t x, int32_t y, bool /*shift*/, bool /*ctrl*/, int32_t code,
                                     void* record) {
    mDragMode = kHitNone;
    mBandActive = 0;
    mRootKeyDrag = 0;
    if (hasMouseGrab()) releaseMouseGrab();
    invalidate(0);
    if (mPressedKey >= 0) {
        MatrixMappingEvent off;
        off.sourceCode = code;
        off.sourceRecord = record;
        off.x = x;
        off.y = y;
        off.key = static_cast<uint8_t>(mPressedKey);
        off.velocity = static_cast<uint8_t>(KeyVelocityAt(mPressedKey, y));
        mPressedKey = -1;
        Notify(kNoteOff, off);
    }
    return true;
}

// Three cases in order of precedence: a running band reselects, a running drag edits the selected
// entries, and otherwise the pointer is just hovering and gets the cursor of what lies under it.
// Hovering returns true only over a handle, an edge or a zone's body.
bool MatrixMappingControl::OnMatrixMove(int32_t x, int32_t y, bool shift, bool ctrl, int32_t code,
                                        void* record) {
    if (mBandActive != 0) {
        mBandEnd = {x, y};
        // Listeners hear of the band only when a selected flag has flipped, not on each mouse
        // move.
        if (SelectInBand(shift)) {
            MatrixMappingEvent changed;
            changed.sourceCode = code;
            changed.sourceRecord = record;
            changed.entryIndex = mMap != nullptr ? mMap->GetSelectedIndex() : -1;
            changed.x = x;
            changed.y = y;
            Notify(kSelectionChanged, changed);
        }
        invalidate(0);
        return true;
    }
    if (mDragMode != kHitNone) {
        ShowCursorOfHit(mDragMode);
        if (mMap != nullptr) {
            // The range test relies on the four coupled codes standing next to each other in the
            // enumeration, with kHitTopCoupled first and kHitLeftCoupled last.
            const bool coupled = mDragMode >= kHitTopCoupled && mDragMode <= kHitLeftCoupled;
            const int32_t count = mMap->GetNumEntries();
            for (int32_t i = 0; i < count; ++i) {
                TAudioFileMapEntry* entry = mMap->GetEntryAt(i);
                if (entry->IsSelected() == 0) continue;
                DragSelected({x, y}, *entry);
                // A coupled drag edits one pair, the first selected entry and its neighbour. Going
                // on would let several selected entries pull at shared neighbours in the same
                // step.
                if (coupled) break;
            }
        }
        invalidate(0);
        return true;
    }
    const int32_t hit = HitTest({x, y}, ctrl, true);
    ShowCursorOfHit(hit);
    return hit >= kHitTopLeft && hit <= kHitMove;
}

// Walks the selected entries by index and returns the first hit. Within a zone the order is
// handles, then edges, then the body. The edge bands reach into the zone, so testing the body
// first would hide their inner half. Zones that aren't selected give no hit; ZoneAt finds those.
int32_t MatrixMappingControl::HitTest(TPoint point, bool coupled, bool enlarge) const {
    const TAudioFileMapEntry* current = CurrentEntry();
    if (current == nullptr) return kHitNone;
    const int32_t currentIndex = mMap->GetSelectedIndex();
    const int32_t count = mMap->GetNumEntries();
    const int32_t x = point.x, y = point.y;
    for (int32_t i = 0; i < count; ++i) {
        const TAudioFileMapEntry* entry = mMap->GetEntryAt(i);
        if (entry->IsSelected() == 0) continue;
        Rect z = GetZoneRect(*entry);
        int32_t g = 6, e = 6;
        if (enlarge) {
            const int32_t w = z.right - z.left, h = z.bottom - z.top;
            // Small zones are widened for the test so that they can still be grabbed: a width of 4
            // grows by 2 on both sides to 8. The edge band shrinks from 6 to 3 pixels at the same
            // time, which leaves room for the body between the edges.
            if (w < 8) {
                z.left -= (8 - w) / 2;
                z.right += (8 - w) / 2;
                g = 3;
            }
            if (h < 8) {
                z.top -= (8 - h) / 2;
                z.bottom += (8 - h) / 2;
                e = 3;
            }
        }
        for (int32_t type = kHandleTopLeft; type <= kHandleBottomRight; ++type) {
            Rect handle = GetHandleRect(z, type);
            handle = {handle.left - 1, handle.top - 1, handle.right + 1, handle.bottom + 1};
            // The handle type is returned as the hit code, so the kHandle corner values must match
            // the kHit corner values. The loop also needs the four types to be consecutive.
            if (Holds(handle, x, y)) return type;
        }
        // Each band straddles its edge: with e = 6 the top band runs from 3 pixels above the edge
        // to 2 below it, with e = 3 from 1 above to 1 below. A coupled hit is given only if the
        // current entry has a neighbour on that side; otherwise the plain edge is returned.
        const int32_t halfE = e / 2, halfG = g / 2;
        const bool alongX = x >= z.left && x < z.right;
        const bool alongY = y >= z.top && y < z.bottom;
        if (alongX && y >= z.top - halfE && y < z.top + e - halfE)
            return coupled && FindUpperNeighbour(currentIndex) != nullptr ? kHitTopCoupled : kHitTop;
        if (alongX && y >= z.bottom - halfE && y < z.bottom + e - halfE)
            return coupled && FindLowerNeighbour(currentIndex) != nullptr ? kHitBottomCoupled : kHitBottom;
        if (alongY && x >= z.left - halfG && x < z.left + g - halfG)
            return coupled && FindLeftNeighbour(currentIndex) != nullptr ? kHitLeftCoupled : kHitLeft;
        if (alongY && x >= z.right - halfG && x < z.right + g - halfG)
            return coupled && FindRightNeighbour(currentIndex) != nullptr ? kHitRightCoupled : kHitRight;
        if (alongX && alongY) return kHitMove;
    }
    return kHitNone;
}

// Compares addresses, not contents, so two entries with equal ranges stay distinct. The result is
// -1 for a null entry, a missing map or an entry that isn't in it, which SetSelectedIndex receives
// as "no current entry".
int32_t MatrixMappingControl::IndexOf(const TAudioFileMapEntry* entry) const {
    if (mMap == nullptr || entry == nullptr) return -1;
    const int32_t count = mMap->GetNumEntries();
    for (int32_t i = 0; i < count; ++i)
        if (mMap->GetEntryAt(i) == entry) return i;
    return -1;
}

// Searches from the last entry down, so where zones overlap the one with the highest index is
// picked.
TAudioFileMapEntry* MatrixMappingControl::ZoneAt(int32_t x, int32_t y) const {
    if (mMap == nullptr) return nullptr;
    for (int32_t i = mMap->GetNumEntries() - 1; i >= 0; --i) {
        TAudioFileMapEntry* entry = mMap->GetEntryAt(i);
        if (Holds(GetZoneRect(*entry), x, y)) return entry;
    }
    return nullptr;
}

// Makes the selection match the band. With add set, zones outside the band keep their state, so a
// zone the band has once touched stays selected when the band shrinks again. The last entry met
// becomes the current one. The result tells whether a flag has changed.
bool MatrixMappingControl::SelectInBand(bool add) {
    if (mMap == nullptr) return false;
    // Sorting the corners lets the band be drawn in any direction from its start.
    const Rect band{std::min(mBandStart.x, mBandEnd.x), std::min(mBandStart.y, mBandEnd.y),
                    std::max(mBandStart.x, mBandEnd.x), std::max(mBandStart.y, mBandEnd.y)};
    bool changed = false, any = false;
    const int32_t count = mMap->GetNumEntries();
    for (int32_t i = 0; i < count; ++i) {
        TAudioFileMapEntry* entry = mMap->GetEntryAt(i);
        const Rect zone = GetZoneRect(*entry);
        // A band without width or height meets nothing, so a band not yet drawn out selects no
        // zone.
        const bool meets = !band.isEmpty() && !zone.isEmpty() && zone.overlaps(band);
        if (meets) {
            changed = changed || entry->IsSelected() == 0;
            entry->SetSelected(1);
            mMap->SetSelectedIndex(i);
            any = true;
        } else if (!add) {
            changed = changed || entry->IsSelected() != 0;
            entry->SetSelected(0);
        }
    }
    if (!any && !add) mMap->SetSelectedIndex(-1);
    return changed;
}

TAudioFileMapEntry* MatrixMappingControl::FirstSelected() const {
    if (mMap == nullptr) return nullptr;
    const int32_t count = mMap->GetNumEntries();
    for (int32_t i = 0; i < count; ++i)
        if (mMap->GetEntryAt(i)->IsSelected() != 0) return mMap->GetEntryAt(i);
    return nullptr;
}

// Saves every entry, not just the selected ones, because a coupled drag also reads the start
// values of its neighbour, which may be unselected. The first five values follow the order of
// SnapshotSlot and must stay in step with it. The record must have room for nine.
void MatrixMappingControl::SnapshotEntries() {
    if (mMap == nullptr) return;
    const int32_t count = mMap->GetNumEntries();
    for (int32_t i = 0; i < count; ++i) {
        TAudioFileMapEntry* entry = mMap->GetEntryAt(i);
        int32_t* area = entry->GetEditorArea();
        const int32_t values[9] = {entry->GetLowKey(),
                                   entry->GetHighKey(),
                                   entry->GetLowVelocity(),
                                   entry->GetHighVelocity(),
                                   entry->GetRootKey(),
                                   entry->GetLowKey(),
                                   entry->GetHighKey(),
                                   0,
                                   127};
        std::copy(values, values + 9, area);
    }
}

// The shared search behind the four neighbour methods: admit decides which entries qualify,
// distance ranks them, and the smallest distance wins. The comparison is strict, so on a tie the
// lower index is kept. The result is null when nothing qualifies.
template <class Admit, class Distance>
TAudioFileMapEntry* MatrixMappingControl::FindNeighbour(int32_t index, Admit admit, Distance distance) const {
    const TAudioFileMapEntry* self = mMap != nullptr ? mMap->GetEntryAt(index) : nullptr;
    if (self == nullptr) return nullptr;
    TAudioFileMapEntry* best = nullptr;
    int64_t bestDistance = 0;
    const int32_t count = mMap->GetNumEntries();
    for (int32_t i = 0; i < count; ++i) {
        TAudioFileMapEntry* other = mMap->GetEntryAt(i);
        if (other == self || !admit(*self, *other)) continue;
        const int64_t d = distance(*self, *other);
        if (best == nullptr || d < bestDistance) {
            best = other;
            bestDistance = d;
        }
    }
    return best;
}

namespace {

// Bounds are inclusive on both ends: 0..42 and 42..84 overlap, 0..42 and 43..84 do not.
bool VelocitiesOverlap(const TAudioFileMapEntry& a, const TAudioFileMapEntry& b) {
    return a.GetLowVelocity() <= b.GetHighVelocity() && b.GetLowVelocity() <= a.GetHighVelocity();
}

bool KeysOverlap(const TAudioFileMapEntry& a, const TAudioFileMapEntry& b) {
    return a.GetLowKey() <= b.GetHighKey() && b.GetLowKey() <= a.GetHighKey();
}

// Widening before the subtraction keeps the difference from overflowing 32 bits.
int64_t Distance(int32_t a, int32_t b) {
    return std::llabs(static_cast<int64_t>(a) - b);
}

} // namespace

// Candidates start at a lower key and share some velocity. They are ranked by the gap from this
// zone's low key to their high key: for a zone starting at 60, one ending at 59 (distance 1) beats
// one ending at 50 (distance 10).
TAudioFileMapEntry* MatrixMappingControl::FindLeftNeighbour(int32_t index) const {
    return FindNeighbour(
        index,
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            return VelocitiesOverlap(self, other) && other.GetLowKey() < self.GetLowKey();
        },
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            return Distance(self.GetLowKey(), other.GetHighKey());
        });
}

TAudioFileMapEntry* MatrixMappingControl::FindRightNeighbour(int32_t index) const {
    return FindNeighbour(
        index,
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            return VelocitiesOverlap(self, other) && other.GetHighKey() > self.GetHighKey();
        },
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            // Ranked by the high key, which a coupled drag of the right edge leaves alone: it
            // changes the neighbour's low key. As the dragged entry is reset before the search,
            // the same neighbour is found at each step of the drag.
            return Distance(self.GetHighKey(), other.GetHighKey());
        });
}

TAudioFileMapEntry* MatrixMappingControl::FindUpperNeighbour(int32_t index) const {
    return FindNeighbour(
        index,
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            return KeysOverlap(self, other) && other.GetHighVelocity() > self.GetHighVelocity();
        },
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            // As on the right side, the ranking uses the bound that the drag doesn't touch.
            // Dragging the top edge moves the upper neighbour's low velocity, so its high velocity
            // stays a steady measure.
            return Distance(self.GetHighVelocity(), other.GetHighVelocity());
        });
}

TAudioFileMapEntry* MatrixMappingControl::FindLowerNeighbour(int32_t index) const {
    return FindNeighbour(
        index,
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            return KeysOverlap(self, other) && other.GetLowVelocity() < self.GetLowVelocity();
        },
        [](const TAudioFileMapEntry& self, const TAudioFileMapEntry& other) {
            return Distance(self.GetLowVelocity(), other.GetLowVelocity());
        });
}

// Applies the whole distance from the anchor to the entry's start values at each step, instead of
// adding small steps to the current ones. Nothing accumulates, and a zone pushed against a limit
// comes back as soon as the pointer does. Needs the snapshot and anchor taken in OnPress.
void MatrixMappingControl::DragSelected(TPoint point, TAudioFileMapEntry& entry) {
    const int32_t kw = GetKeyWidth();
    const long double s = GetVelocityStep();
    // Pixels become whole keys and velocity steps: with 10-pixel keys, 25 pixels to the right give
    // dk = 2. The vertical difference is taken the other way round because y grows downwards while
    // velocity grows upwards. A zero key width or step gives no movement instead of a division by
    // zero.
    const int32_t dk = kw > 0 ? TruncToInt(static_cast<double>(point.x - mDragAnchor.x) / kw) : 0;
    const int32_t dv = s > 0 ? TruncToInt(static_cast<double>((mDragAnchor.y - point.y) / s)) : 0;
    // Back within a key and a row of the anchor: the previous step stands.
    if (dk == 0 && dv == 0) return;
    // Puts the entry back to its start values. This has to come before the locals are read and
    // before the neighbour search, which compares against this entry's ranges.
    const int32_t* start = entry.GetEditorArea();
    if (entry.GetLowKey() != start[kStartLowKey]) entry.SetLowKey(start[kStartLowKey]);
    if (entry.GetHighKey() != start[kStartHighKey]) entry.SetHighKey(start[kStartHighKey]);
    entry.SetLowVelocity(start[kStartLowVelocity]);
    entry.SetHighVelocity(start[kStartHighVelocity]);
    if (entry.GetRootKey() != start[kStartRootKey]) entry.SetRootKey(start[kStartRootKey]);

    int32_t lowKey = entry.GetLowKey(), highKey = entry.GetHighKey();
    int32_t lowVelocity = entry.GetLowVelocity(), highVelocity = entry.GetHighVelocity();
    int32_t rootKey = entry.GetRootKey();
    // These four move one bound and stop it at the opposite one, so a zone can't turn inside out.
    // With keys 60..64 and dk = 10, the low key stops at 64 and the zone is one key wide.
    const auto moveLowKey = [&] {
        if (dk != 0) lowKey = std::min(lowKey + dk, highKey);
    };
    const auto moveHighKey = [&] {
        if (dk != 0) highKey = std::max(highKey + dk, lowKey);
    };
    const auto moveHighVelocity = [&] {
        if (dv != 0) highVelocity = std::max(highVelocity + dv, lowVelocity);
    };
    const auto moveLowVelocity = [&] {
        if (dv != 0) lowVelocity = std::min(lowVelocity + dv, highVelocity);
    };
    // The coupled neighbour, found from this entry's start values.
    const int32_t index = IndexOf(&entry);
    TAudioFileMapEntry* neighbour = nullptr;
    // A neighbour is looked up only if the drag has moved along the axis of its edge. Otherwise it
    // stays null and is neither changed nor reported.
    switch (mDragMode) {
    case kHitTopCoupled:
        neighbour = dv != 0 ? FindUpperNeighbour(index) : nullptr;
        break;
    case kHitBottomCoupled:
        neighbour = dv != 0 ? FindLowerNeighbour(index) : nullptr;
        break;
    case kHitRightCoupled:
        neighbour = dk != 0 ? FindRightNeighbour(index) : nullptr;
        break;
    case kHitLeftCoupled:
        neighbour = dk != 0 ? FindLeftNeighbour(index) : nullptr;
        break;
    default:
        break;
    }
    switch (mDragMode) {
    case kHitTopLeft:
        moveLowKey();
        moveHighVelocity();
        break;
    case kHitTopRight:
        moveHighKey();
        moveHighVelocity();
        break;
    case kHitBottomLeft:
        moveLowKey();
        moveLowVelocity();
        break;
    case kHitBottomRight:
        moveHighKey();
        moveLowVelocity();
        break;
    case kHitTop:
    case kHitTopCoupled:
        moveHighVelocity();
        break;
    case kHitBottom:
    case kHitBottomCoupled:
        moveLowVelocity();
        break;
    case kHitRight:
    case kHitRightCoupled:
        moveHighKey();
        break;
    case kHitLeft:
    case kHitLeftCoupled:
        moveLowKey();
        break;
    case kHitMove:
        // A move keeps the zone's width and stops it at the ends of the keyboard: keys 120..125
        // with dk = 5 would reach 130, so they become 122..127. The root key goes along only if
        // mAutoMoveRootKey is set.
        if (dk != 0) {
            const int32_t width = highKey - lowKey;
            lowKey += dk;
            if (lowKey < 0) {
                lowKey = 0;
                highKey = width;
            } else if (lowKey + width > 127) {
                lowKey = 127 - width;
                highKey = 127;
            } else {
                highKey = lowKey + width;
            }
            if (mAutoMoveRootKey != 0) rootKey += dk;
        }
        // The same for velocities, with the top limit applied first: 100..120 with dv = 20 has its
        // top cut to 127 and becomes 107..127. If the bottom would fall below 0, the zone is set
        // on 0 with its height kept.
        if (dv != 0) {
            const int32_t height = highVelocity - lowVelocity;
            highVelocity = std::min(highVelocity + dv, 127);
            lowVelocity = highVelocity - height;
            if (lowVelocity < 0) {
                highVelocity = height;
                lowVelocity = 0;
            }
        }
        break;
    default:
        break;
    }
    // The neighbour keeps every bound within the keys and velocities the lookup table covers.
    if (neighbour != nullptr) {
        // The neighbour's facing edge moves by the same amount from its own start value, so the
        // border moves as one: with 0..63 below 64..127, dv = 10 gives 0..73 and 74..127. It stops
        // at the neighbour's far edge.
        const int32_t* ns = neighbour->GetEditorArea();
        switch (mDragMode) {
        case kHitTopCoupled:
            neighbour->SetLowVelocity(
                std::clamp(std::min(ns[kStartLowVelocity] + dv, neighbour->GetHighVelocity()), 0, 127));
            break;
        case kHitBottomCoupled:
            neighbour->SetHighVelocity(
                std::clamp(std::max(ns[kStartHighVelocity] + dv, neighbour->GetLowVelocity()), 1, 127));
            break;
        case kHitRightCoupled:
            neighbour->SetLowKey(
                std::clamp(std::min(ns[kStartLowKey] + dk, neighbour->GetHighKey()), 0, 127));
            break;
        case kHitLeftCoupled:
            neighbour->SetHighKey(
                std::clamp(std::max(ns[kStartHighKey] + dk, neighbour->GetLowKey()), 0, 127));
            break;
        default:
            break;
        }
    }
    // The resizing lambdas hold a bound against its opposite only, so the outer limits are applied
    // here: a high key of 120 with dk = 20 comes out as 127. High velocity has a floor of 1, not
    // 0.
    lowKey = std::clamp(lowKey, 0, 127);
    highKey = std::clamp(highKey, 0, 127);
    rootKey = std::clamp(rootKey, 0, 127);
    lowVelocity = std::clamp(lowVelocity, 0, 127);
    highVelocity = std::clamp(highVelocity, 1, 127);
    if (lowKey != entry.GetLowKey()) entry.SetLowKey(lowKey);
    if (highKey != entry.GetHighKey()) entry.SetHighKey(highKey);
    entry.SetLowVelocity(lowVelocity);
    entry.SetHighVelocity(highVelocity);
    if (rootKey != entry.GetRootKey()) entry.SetRootKey(rootKey);
    // Compared with the start of the drag, not with the previous step, so a step away from the
    // start is reported even if the values are those of the step before.
    const bool changed = lowKey != start[kStartLowKey] || highKey != start[kStartHighKey] ||
                         lowVelocity != start[kStartLowVelocity] ||
                         highVelocity != start[kStartHighVelocity] || rootKey != start[kStartRootKey];
    if (changed || neighbour != nullptr) {
        MatrixMappingEvent edited;
        edited.entryIndex = index;
        Notify(kRangesChanged, edited);
    }
}

// While a drag is outside the matrix, scrolls by as many pixels as the pointer lies beyond the
// edge. The offset is added to zone positions, so it grows when the pointer is to the left or
// above: 10 pixels past the right edge lower it by 10, bringing higher keys into view.
void MatrixMappingControl::AutoScroll(int32_t x, int32_t y, bool horizontalOnly) {
    const Rect area = GetMatrixArea();
    if (Holds(area, x, y)) return;
    int32_t nx = getScrollX(), ny = getScrollY();
    if (x < area.left)
        nx += area.left - x;
    else if (x >= area.right)
        nx -= x - area.right;
    if (!horizontalOnly) {
        if (y < area.top)
            ny += area.top - y;
        else if (y >= area.bottom)
            ny -= y - area.bottom;
    }
    // The offset is read again after scrollTo, which may not have reached the requested position.
    // Moving the anchor and band by the real difference keeps them on the same keys and
    // velocities; using the requested one would make zones jump at the end of the scroll range.
    const int32_t oldX = getScrollX(), oldY = getScrollY();
    scrollTo(nx, ny);
    const int32_t dx = getScrollX() - oldX, dy = getScrollY() - oldY;
    mDragAnchor = {mDragAnchor.x + dx, mDragAnchor.y + dy};
    mBandStart = {mBandStart.x + dx, mBandStart.y + dy};
    mBandEnd = {mBandEnd.x + dx, mBandEnd.y + dy};
    invalidate(0);
}

// ---- the keyboard strip ----

int32_t MatrixMappingControl::KeyAt(int32_t x, int32_t y) const {
    for (int32_t key = 0; key <= 127; ++key) {
        Rect a, b;
        GetKeyShape(key, a, b);
        if (Holds(a, x, y) || Holds(b, x, y)) return key;
    }
    return -1;
}

// The vertical extent of both rectangles together. The second may be empty and is then left out,
// as its coordinates would distort the result.
void MatrixMappingControl::KeySpan(int32_t key, int32_t& top, int32_t& bottom) const {
    Rect a, b;
    GetKeyShape(key, a, b);
    top = a.top;
    bottom = a.bottom;
    if (!b.isEmpty()) {
        top = std::min(top, b.top);
        bottom = std::max(bottom, b.bottom);
    }
}

int32_t MatrixMappingControl::KeyVelocityAt(int32_t key, int32_t y) const {
    int32_t top = 0, bottom = 0;
    KeySpan(key, top, bottom);
    // A key without height has no position to measure, and the division below would be by zero, so
    // it plays at full velocity.
    if (bottom <= top) return 127;
    // Velocity grows from the top of the key to its bottom: for a key from 100 to 200, y = 150
    // gives 127 * 50 / 100 = 63.
    const int64_t velocity = 127 * (static_cast<int64_t>(y) - top) / (bottom - top);
    // Above the key counts as the loudest, as the lowest point of it does; below it too.
    if (y < top) return 127;
    return static_cast<int32_t>(std::clamp<int64_t>(velocity, 0, 127));
}

bool MatrixMappingControl::OnKeyboardPress(int32_t x, int32_t y, bool /*shift*/, bool /*ctrl*/, int32_t code,
                                           void* record) {
    const int32_t key = KeyAt(x, y);
    if (key < 0) return false;
    // Holds 0 to 127 while a note sounds and -1 otherwise. OnRelease and the cancelled grab both
    // rely on it to know which note to end.
    mPressedKey = static_cast<int8_t>(key);
    MatrixMappingEvent on;
    on.sourceCode = code;
    on.sourceRecord = record;
    on.x = x;
    on.y = y;
    on.key = static_cast<uint8_t>(key);
    on.velocity = static_cast<uint8_t>(KeyVelocityAt(key, y));
    Notify(kNoteOn, on);
    const TAudioFileMapEntry* current = CurrentEntry();
    // Pressing the current entry's own root key also begins dragging it; pressing another key just
    // plays the note.
    if (current != nullptr && current->GetRootKey() == key) mRootKeyDrag = 1;
    // The grab brings the release here even when the button comes up elsewhere. Without it the
    // note-off could be missed and the note would keep sounding.
    grabMouse();
    return true;
}

// During a root-key drag the current entry's root follows the key under the pointer, while the
// note that was pressed keeps sounding, since mPressedKey isn't changed. Off the keys the root
// stays where it was.
bool MatrixMappingControl::OnKeyboardMove(int32_t x, int32_t y, bool /*shift*/, bool /*ctrl*/,
                                          int32_t /*code*/, void* /*record*/) {
    TAudioFileMapEntry* current = CurrentEntry();
    if (current == nullptr) {
        ShowCursor(MatrixCursor::kArrow);
        return false;
    }
    const int32_t key = KeyAt(x, y);
    if (key < 0) return false;
    // Acts only when the pointer reaches a different key, so moving about within one key sends no
    // events.
    if (mRootKeyDrag != 0 && key != current->GetRootKey()) {
        current->SetRootKey(key);
        // A root key is part of the map: the page marks the map changed and tells the module.
        MatrixMappingEvent edited;
        edited.entryIndex = mMap->GetSelectedIndex();
        Notify(kRangesChanged, edited);
    }
    // Compared after the root has been updated, so the hand stays during a drag. Without a drag it
    // marks the key that can be picked up.
    ShowCursor(key == current->GetRootKey() ? MatrixCursor::kHand : MatrixCursor::kArrow);
    return true;
}
