// The arrangement of trees read from files of version 312 and older: panel positions made
// relative to the box that holds the control and corrected by the control's kind and laid-out
// widths, empty macros hidden, structure boxes moved to the origin, panel windows enlarged, empty
// panels filled from the other one and the automatic-layout cells assigned.
//
// Positions come from files: every sum and difference is computed in 64 bits and saturated to
// 32 bits when it is stored, and the undetermined corner is a 64-bit sentinel.
#include "TSModul.h"

#include "CtrlData.h"
#include "CtrlDataCommands.h"
#include "ModViewData.h"
#include "TEnsemble.h"
#include "ViewCommands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <vector>

namespace {

constexpr int32_t kPanelA = 1;
constexpr int32_t kPanelB = 2;
constexpr int kKnobOrFaderKind = 1;
constexpr int kButtonKind = 2;
constexpr int kSwitchKind = 3;
constexpr int kLampKind = 4;
constexpr int kMeterKind = 6;
constexpr int kMacroBoxKind = 9;
constexpr int kInstrumentBoxKind = 10;
constexpr int kPictureKind = 13;

// Flag bits of a panel record that the corrections read.
constexpr int32_t kSizeMask = 0x6;
constexpr int32_t kSwitchLabelBeside = 0x8;
constexpr int32_t kHorizontal = 0x40;
constexpr int32_t kFaderLook = 0x10000;
constexpr int32_t k3DFrame = 0x20000;
constexpr int32_t kLineFrame = 0;

// Being the largest storable coordinate, it also serves as the neutral start for std::min: the
// first real position found replaces it.
constexpr std::int64_t kUndetermined = INT32_MAX;

// Out-of-range sums stop at the limit instead of wrapping: 2147483647 + 8 is stored as 2147483647,
// so a far-right control stays at the right.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A corner in 64 bits; (2147483647, 2147483647) until a position is found.
struct Corner {
    std::int64_t x = kUndetermined;
    std::int64_t y = kUndetermined;
    // Both axes must still hold the start value; a corner with one axis at the limit counts as
    // found.
    bool Undetermined() const { return x == kUndetermined && y == kUndetermined; }
};

// The panel-control kind of the module's type (its static data's `ctrlKind`).
int CtrlKind(const TSModul& module) {
    const TModDat* data = module.GetModDat();
    return data != nullptr ? data->ctrlKind : 0;
}

// Null when the module has no control data or no record for this panel, so callers test the result
// unless they have established that the module is shown.
CtrlViewData* Record(TSModul& module, int32_t panel) {
    return module.mpCtrlData != nullptr ? module.mpCtrlData->GetData(panel) : nullptr;
}

// A missing record counts as position (0, 0), not as undetermined, so fallbacks that use this get
// a definite corner.
Corner PositionOn(TSModul& module, int32_t panel) {
    const CtrlViewData* record = Record(module, panel);
    if (record == nullptr) return Corner{0, 0};
    return Corner{record->mArea.left, record->mArea.top};
}

Corner Minus(Corner a, TPoint o) {
    return Corner{a.x - o.x, a.y - o.y};
}

TArea MovedBy(const TArea& area, std::int64_t dx, std::int64_t dy) {
    return TArea(Saturate(area.left + dx), Saturate(area.top + dy), Saturate(area.right + dx),
                 Saturate(area.bottom + dy));
}

// The pass of one panel (A: instruments below are left to their own pass, the panel-A position of
// an instrument without controls is its panel-B position; B: every child, the top structure's
// children 30 higher).
void ArrangePanel(TSModul& module, int32_t p, TPoint o) {
    // The tree is worked bottom-up. Each call stores the module's corner relative to the origin o;
    // the parent then takes the minimum over its children, makes that its own corner and subtracts
    // it from theirs. Children must therefore be finished before the parent's corner is computed.
    const bool passB = p == kPanelB;
    const int kind = CtrlKind(module);
    const bool instrument = module.mType == MT_Instrument;
    const bool macro = module.mType == MT_Macro;
    Corner m;
    bool wasShown = false;
    if (module.IsShownOnPanel(p) || module.IsStructure()) {
        if (kind == kMacroBoxKind || kind == kInstrumentBoxKind) {
            // Read before the box is made visible, because the label flag further down depends on
            // the earlier state: a macro box that was hidden is shown without its label.
            wasShown = module.IsShownOnPanel(p);
            if (CtrlViewData* record = Record(module, p)) record->SetVisible(true);
        } else {
            // A plain control takes its file position, shifted for its kind and then made relative
            // to the origin. Boxes skip this since their corner comes from their children.
            TPoint position(Saturate(PositionOn(module, p).x), Saturate(PositionOn(module, p).y));
            module.CorrectPanelPosition(position, p);
            m = Minus(Corner{position.x, position.y}, o);
        }
    }
    if (module.mNumChildren > 0) {
        TPoint childOrigin = o;
        // Lowering the origin by 30 raises the children's y: with o.y = 10 the origin becomes -20,
        // and a child at y = 100 is stored at 120 instead of 90.
        if (passB && module.IsEnsembleRoot()) childOrigin.y = Saturate(static_cast<std::int64_t>(o.y) - 30);
        for (int i = 0; i < module.mNumChildren; ++i) {
            TSModul* child = module.mppChild[i];
            if (child == nullptr || (!passB && child->mType == MT_Instrument)) continue;
            ArrangePanel(*child, p, childOrigin);
            // Instruments neither pull the corner towards them nor get shifted with the other
            // children below; they keep the position relative to the origin passed down.
            if (child->IsShownOnPanel(p) && child->mType != MT_Instrument) {
                const Corner c = PositionOn(*child, p);
                // The axes are minimised separately, so the corner need not belong to one child:
                // (40, 10) and (12, 50) give (12, 10).
                m = Corner{std::min(m.x, c.x), std::min(m.y, c.y)};
            }
        }
        if (instrument) {
            if (!m.Undetermined()) {
                // Room for the frame: with the outermost control at (100, 80) the panel-B corner
                // becomes (92, 57) and that control ends at (8, 23). On panel A only the height is
                // reserved, so it ends at (0, 23).
                if (passB) m.x -= 8;
                m.y -= 23;
            } else if (passB) {
                m = Minus(PositionOn(module, kPanelB), o);
            }
        } else if (macro) {
            CtrlViewData* record = Record(module, p);
            if (m.Undetermined()) {
                // No shown child supplied a position, so the box that was made visible above is
                // hidden again.
                if (record != nullptr) record->SetVisible(false);
            } else if (record != nullptr) {
                const int32_t before = record->mFlags;
                record->mFlags =
                    wasShown ? (before & ~CtrlViewData::kNoLabel) : (before | CtrlViewData::kNoLabel);
                if (record->mFlags != before) record->RefreshViews(CtrlViewData::kNoLabel);
                // The style is a masked value, not a single bit: the line frame is 0 and can only
                // be recognised by comparison. Styles other than these two get no margin.
                const int32_t frame = record->mFlags & CtrlViewData::kStyleMask;
                if (frame == kLineFrame) {
                    m.x -= 8;
                    m.y -= 16;
                } else if (frame == k3DFrame) {
                    m.x -= 8;
                    m.y -= 12;
                }
            }
        }
        // Subtracting the box's corner from the children keeps the sum of both unchanged, so
        // controls stay where they were on the panel. It runs under the same condition as the
        // storing of the corner below; doing one without the other would displace them.
        if (module.IsShownOnPanel(p)) {
            for (int i = 0; i < module.mNumChildren; ++i) {
                TSModul* child = module.mppChild[i];
                if (child == nullptr || !child->IsShownOnPanel(p) || child->mType == MT_Instrument) continue;
                CtrlViewData* record = Record(*child, p);
                record->SetGeometry(MovedBy(record->mArea, -m.x, -m.y), false);
            }
        }
    } else if (macro) {
        if (CtrlViewData* record = Record(module, p)) record->SetVisible(false);
    }
    if (module.IsShownOnPanel(p)) {
        if (m.Undetermined()) m = Minus(PositionOn(module, kPanelB), o);
        const std::int32_t x = Saturate(m.x);
        const std::int32_t y = Saturate(m.y);
        // Only the corner is stored; right and bottom equal left and top, so the record's former
        // size is dropped.
        Record(module, p)->SetGeometry(TArea(x, y, x, y), false);
    }
}

// q(n): n / 8 truncated toward zero.
std::int64_t Q(std::int64_t n) {
    // Truncation means a width just under a limit causes no shift: Q(-7) is 0, while Q(-16) is -2.
    return n / 8;
}

// The change of x of a control of the kind (not for pictures), from its flags and laid-out widths.
std::int64_t CorrectionOf(int kind, int32_t flags, std::int64_t L, std::int64_t G, std::int64_t V) {
    // The flags are negative, so a clear bit means the part is shown. L affects the result only
    // while the label is shown.
    const bool label = (flags & CtrlViewData::kNoLabel) == 0;
    const bool value = (flags & CtrlViewData::kNoValue) == 0;
    const bool picture = (flags & CtrlViewData::kNoGraphic) == 0;
    const int32_t size = flags & kSizeMask;
    const bool horizontal = (flags & kHorizontal) != 0;
    switch (kind) {
    case kLampKind:
        // A label of 30 gives 8 - 4 * 2 = 0, and one of 50 gives 8 - 4 * 5 = -12: the wider the
        // label, the further left the control moves.
        return (!label || L <= 10) ? 8 : 8 - 4 * Q(L - 10);
    case kButtonKind:
        if (size == 0) {
            if (!label) return value ? 4 : 8;
            if (!value) return L > 32 ? 8 - 4 * Q(L - 32) : 8;
            return L >= 48 ? 0 : 4;
        }
        if (size == 2) {
            if (!label) return value ? 4 : 8;
            if (!value) return L > 26 ? 8 - 4 * Q(L - 26) : 0;
            return 4;
        }
        return 0;
    case kSwitchKind:
        if ((flags & kSwitchLabelBeside) != 0) {
            if (!label) return 0;
            const std::int64_t limit = size == 0 ? 16 : 12;
            return L > limit ? -4 * Q(L - limit) : 0;
        } else {
            const std::int64_t W = label ? std::max(L, G) : G;
            // Narrow parts give a positive shift: with size 0 and W = 24, Q(-16) is -2 and the
            // control moves 8 to the right; W = 56 moves it 8 to the left.
            return -4 * Q(W - (size == 0 ? 40 : 36));
        }
    case kMeterKind:
        if (horizontal) return label ? 40 - L : 0;
        if (!label) return value ? 0 : 12;
        // Once L exceeds 28 the shift is a flat -4. Below that G can still widen the control: L =
        // 20 and G = 44 give -4 * Q(16) = -8.
        if (!value) return L > 28 ? -4 : -4 * Q(std::max(L, G) - 28);
        return L > V ? -4 : 0;
    case kKnobOrFaderKind:
        if ((flags & CtrlViewData::kStyleMask) == kFaderLook) {
            if (!horizontal) {
                const std::int64_t limit = size == 0 || size == 2 ? 48 : 32;
                const std::int64_t hidden = size == 0 || size == 2 ? 12 : 8;
                if (!label) return value ? 0 : hidden;
                if (!value) return L > limit ? -4 : -4 * Q(std::max(L, G) - limit);
                // Sizes other than 0 tolerate a label up to 4 wider than V: with V = 48, L = 50
                // shifts by -4 at size 0 but not at the others.
                return L > V + (size == 0 ? 0 : 4) ? -4 : 0;
            }
            if (size == 0) return label ? 48 - L : 4;
            if (size == 2) return label ? 44 - L : (picture ? 4 : 0);
            return label ? 24 - L : 0;
        }
        if (size == 0) return label && L > 48 ? -4 : 0;
        if (size == 2) return label ? (L > 48 ? -4 : 0) : (value ? 0 : 4);
        return label && L > 32 ? -4 : 0;
    default:
        return 0;
    }
}

} // namespace

// Changes only the caller's point, never the record. Without a record, or for a kind not handled
// here, the point is left as it was. Pictures move on both axes, the other kinds in x only.
void TSModul::CorrectPanelPosition(TPoint& position, int32_t panel) {
    const int kind = CtrlKind(*this);
    CtrlViewData* record = Record(*this, panel);
    if (record == nullptr) return;
    if (kind == kPictureKind) {
        position = TPoint(Saturate(static_cast<std::int64_t>(position.x) + 4),
                          Saturate(static_cast<std::int64_t>(position.y) + 4));
        return;
    }
    if (kind != kLampKind && kind != kButtonKind && kind != kSwitchKind && kind != kMeterKind &&
        kind != kKnobOrFaderKind)
        return;
    // Without an installed hook the widths stay 0 and the correction is still applied, for example
    // 8 for a lamp.
    int32_t L = 0, G = 0, V = 0;
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.controlPartWidths != nullptr) hooks.controlPartWidths(*record, L, G, V);
    const std::int64_t dx = CorrectionOf(kind, record->mFlags, L, G, V);
    position.x = Saturate(position.x + dx);
}

void TSModul::ArrangePanelA(TPoint origin) {
    ArrangePanel(*this, kPanelA, origin);
}

void TSModul::ArrangePanelB(TPoint origin) {
    ArrangePanel(*this, kPanelB, origin);
}

// Moves the visible boxes of each level so that their common top left corner is (8, 8). Boxes at
// (100, 50) and (60, 90) have the minimum (60, 50) and end at (48, 8) and (8, 48). Hidden boxes
// are neither measured nor moved.
void TSModul::ShiftStructureToOrigin() {
    std::int64_t mx = kUndetermined;
    std::int64_t my = kUndetermined;
    bool any = false;
    for (int i = 0; i < mNumChildren; ++i) {
        TSModul* child = mppChild[i];
        if (child == nullptr) continue;
        child->ShiftStructureToOrigin();
        const ModViewData* box = child->mpModViewData;
        if (box == nullptr || !box->IsVisible()) continue;
        mx = std::min<std::int64_t>(mx, box->GetArea().left);
        my = std::min<std::int64_t>(my, box->GetArea().top);
        any = true;
    }
    if (!any) return;
    for (int i = 0; i < mNumChildren; ++i) {
        TSModul* child = mppChild[i];
        if (child == nullptr || child->mpModViewData == nullptr || !child->mpModViewData->IsVisible())
            continue;
        child->mpModViewData->SetArea(MovedBy(child->mpModViewData->GetArea(), 8 - mx, 8 - my), false);
    }
}

// A macro is judged by its contents alone, so a visible but empty macro box does not count. A
// nested instrument answers false whatever it contains.
bool TSModul::HasVisibleControlOnPanel(int32_t panel) const {
    if (mpCtrlData == nullptr) return false;
    if (mType == MT_Macro) {
        for (int i = 0; i < mNumChildren; ++i)
            if (mppChild[i] != nullptr && mppChild[i]->HasVisibleControlOnPanel(panel)) return true;
        return false;
    }
    if (mType == MT_Instrument) return false;
    return mpCtrlData->GetData(panel)->IsVisible();
}

void TSModul::EqualizePanels() {
    if (!IsStructure() || mpCtrlData == nullptr) return;
    bool onA = false;
    bool onB = false;
    for (int i = 0; i < mNumChildren && !(onA && onB); ++i) {
        const TSModul* child = mppChild[i];
        if (child == nullptr) continue;
        onA = onA || child->HasVisibleControlOnPanel(kPanelA);
        if (!(onA && onB)) onB = onB || child->HasVisibleControlOnPanel(kPanelB);
    }
    // Copying takes place only when exactly one panel has visible controls; with both filled
    // nothing is overwritten, and with both empty there is no source.
    if (onA == onB) return;
    const int32_t from = onA ? kPanelA : kPanelB;
    const int32_t to = onA ? kPanelB : kPanelA;
    if (mType == MT_Macro) {
        // Run outside the history: the arrangement is part of the read.
        CtrlDataCopyCmd copy(this, from, to, true);
        // The command is a local object that is not handed to a history here, so its record and
        // discard calls are made by hand around Do.
        copy.OnRecord();
        copy.Do();
        copy.OnDiscard();
    }
    mpCtrlData->CopyBetweenPanels(from, to, false);
}

void TSModul::AssignLayoutCells() {
    if (mpEnsemble == nullptr || !mpEnsemble->GetAutomaticLayout()) return;
    std::vector<TSModul*> instruments;
    CollectInstrumentModules(instruments);
    struct Row {
        std::int64_t y;
        std::vector<std::pair<std::int64_t, TSModul*>> members;
    };
    std::list<Row> rows;
    for (TSModul* instrument : instruments) {
        const Corner c = PositionOn(*instrument, kPanelB);
        auto row = rows.begin();
        for (; row != rows.end(); ++row) {
            // A row's band stays fixed by its first instrument: started at y = 100 it takes 60 to
            // 139. Bands can overlap, and then the upper row wins because the rows are kept in
            // ascending y.
            if (c.y >= row->y - 40 && c.y < row->y + 40) {
                auto place = std::find_if(row->members.begin(), row->members.end(),
                                          [&](const auto& member) { return member.first >= c.x; });
                // Members stay sorted by x; at equal x the instrument collected later goes in
                // front.
                row->members.insert(place, {c.x, instrument});
                break;
            }
            if (c.y < row->y - 40) {
                // Inserting into a std::list leaves the iterator valid and different from end(),
                // so the append after the loop is not run as well.
                rows.insert(row, Row{c.y, {{c.x, instrument}}});
                break;
            }
        }
        if (row == rows.end()) rows.push_back(Row{c.y, {{c.x, instrument}}});
    }
    std::int32_t rowIndex = 0;
    for (const Row& row : rows) {
        std::int32_t column = 0;
        for (const auto& member : row.members) {
            if (auto* data = dynamic_cast<InstrData*>(member.second->mpCtrlData)) {
                data->mColumn = column;
                data->mRow = rowIndex;
            }
            // The column advances even when a member has no InstrData, which leaves its cell
            // empty.
            ++column;
        }
        ++rowIndex;
    }
}

void TSModul::ArrangeAfterLoad(bool ensemble, bool nested) {
    const bool macro = mType == MT_Macro;
    if (mType == MT_Instrument) {
        auto* data = dynamic_cast<InstrData*>(mpCtrlData);
        PanelProperty* placement = data != nullptr ? data->Property(0) : nullptr;
        TArea r = placement != nullptr ? placement->GetRect() : TArea();
        const TPoint origin(r.left, r.top);
        std::int64_t grow = 8;
        std::int64_t growDown = 31;
        // Pass B and the structure shift started at the root reach the whole tree, so the
        // instruments below need only their own pass A, which does not descend into nested
        // instruments.
        if (ensemble && IsEnsembleRoot()) {
            ArrangePanelB(origin);
            ShiftStructureToOrigin();
            grow = 20;
            growDown = 92;
        } else if (ensemble) {
            ArrangePanelA(origin);
            EqualizePanels();
        } else {
            // Panel A goes first because an instrument without controls there takes its panel-B
            // position, which the second pass rewrites.
            ArrangePanelA(origin);
            ArrangePanelB(origin);
            ShiftStructureToOrigin();
        }
        r.right = Saturate(r.right + grow);
        r.bottom = Saturate(r.bottom + growDown);
        if (placement != nullptr) placement->SetRect(r);
    } else if (!nested && macro) {
        ArrangePanelA(TPoint(0, 0));
        ArrangePanelB(TPoint(0, 0));
        ShiftStructureToOrigin();
    }
    // A macro that is itself the top does not descend. All others pass nested as true, so that
    // macros further down do not start passes of their own from (0, 0).
    if (!(macro && !nested)) {
        for (int i = 0; i < mNumChildren; ++i)
            if (mppChild[i] != nullptr) mppChild[i]->ArrangeAfterLoad(ensemble, true);
    }
    // Nested macros are left out; their controls already count for the enclosing structure through
    // HasVisibleControlOnPanel.
    if (!nested || mType == MT_Instrument) EqualizePanels();
    // Must come last, since rows and columns are derived from the panel-B positions that the
    // passes above have stored.
    if (IsEnsembleRoot()) AssignLayoutCells();
}

// A version of 0 or less does not count as an old file, so such a tree keeps its positions.
void TSModul::ArrangeIfReadFromOldFile(bool ensemble) {
    if (mFileVersion > 0 && mFileVersion <= kLastUnarrangedVersion) ArrangeAfterLoad(ensemble, false);
}
