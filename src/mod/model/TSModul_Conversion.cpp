// Conversion of structures read from older files: an input that took several wires gets a Merge
// module fed by them, and modules that behaved as if a Value or Step Filter module followed them
// get that module. The conversions run after the whole file is read, with the creation and wire
// operations of the module model executed at once and kept out of the undo history.
#include "TSModul.h"

#include "ModuleCommands.h"
#include "ModuleDefinition.h"
#include "GIOPModuleDefinition.h"
#include "ModuleTreeStream.h"
#include "PortBlockCommands.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "ViewCommands.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// "No more In-Terminals in this module allowed."
constexpr unsigned kMsgNoMoreInputs = 20037;
constexpr int kMaxMergeInputs = 40;
// Horizontal distance of a new module from the box it is placed beside.
constexpr int kBesideDistance = 32;
// Gap between a Merge module and the Step Filter placed right of it.
constexpr int kStepFilterGap = 4;
// The structure editor's port rows inside a module box: the first row's offset and the pitch.
constexpr int kFirstPortRow = 12;
constexpr int kPortRowPitch = 12;

TInPort* FirstIn(TSModul* module) {
    return module != nullptr && module->mNumInPorts > 0 ? module->mppInPort[0] : nullptr;
}
TOutPort* FirstOut(TSModul* module) {
    return module != nullptr && module->mNumOutPorts > 0 ? module->mppOutPort[0] : nullptr;
}

// The vertical offset of port `index` inside a module box.
int PortOffset(int index) {
    return kFirstPortRow + std::max(index, 0) * kPortRowPitch;
}

ModViewData& BoxData(TSModul& module) {
    if (module.mpModViewData == nullptr) module.mpModViewData = CreateModViewData(module);
    return *module.mpModViewData;
}

// Moves `module`'s box so that its top left corner is at (x, y), keeping its size.
void PlaceBox(TSModul& module, int x, int y) {
    ModViewData& data = BoxData(module);
    TArea area = data.mArea;
    const int width = area.Width();
    const int height = area.Height();
    area.left = x;
    area.top = y;
    area.SetWidth(width);
    area.SetHeight(height);
    data.SetArea(area, true);
}

void MakeMonoLike(TSModul& made, const TSModul& model) {
    if (model.IsForcedMono()) made.ApplyMonoSetting();
}

// Every connection of `from`, the last first, moves to `to`.
void MoveConnections(TOutPort* from, TOutPort* to) {
    if (from == nullptr || to == nullptr) return;
    for (int i = from->GetNumConnections() - 1; i >= 0; --i)
        if (TInPort* input = from->GetConnection(i)) input->Reconnect(from, to);
}

void Connect(TInPort* input, TOutPort* output) {
    if (input != nullptr && output != nullptr) input->ConnectFrom(output);
}

// A new module of `type` in the structure that can pass a signal on (it has a first input and a
// first output); one without them is taken out again, so that no wire is moved to it.
TSModul* CreatePassingChild(TSModul& structure, int32_t type) {
    TSModul* made = structure.CreateChildDirectly(type);
    if (made == nullptr || (FirstIn(made) != nullptr && FirstOut(made) != nullptr)) return made;
    structure.RemoveChild(structure.IndexOfChild(made), made);
    return nullptr;
}

// A new module of `type` that takes over the connections of `module`'s first output, when its first
// input can be fed from `feed` (the output that will feed it; null: none); otherwise it is taken out
// again and nothing changes, so that no wire is lost to a module that nothing can feed.
TSModul* FollowWith(TSModul& module, int32_t type, const TOutPort* feed) {
    TSModul* structure = module.mpParent;
    if (structure == nullptr) return nullptr;
    TSModul* made = CreatePassingChild(*structure, type);
    if (made == nullptr) return nullptr;
    if (feed != nullptr && !FirstIn(made)->CanConnectFrom(feed)) {
        structure->RemoveChild(structure->IndexOfChild(made), made);
        return nullptr;
    }
    MakeMonoLike(*made, module);
    TOutPort* output = FirstOut(&module);
    MoveConnections(output, FirstOut(made));
    return made;
}

void FeedAndPlaceBeside(TSModul& module, TSModul& made) {
    Connect(FirstIn(&made), FirstOut(&module));
    const TArea& box = BoxData(module).mArea;
    PlaceBox(made, box.left + kBesideDistance, box.top + PortOffset(0));
}

// Whether the signal of input `p` of `module` is monophonic for a Merge module put before it.
bool FeedsMonophonic(TSModul& module, TInPort& p) {
    if (module.IsForcedMono() || p.mKind == PK_MonoAudio || p.mKind == PK_MonoEvent) return true;
    const int32_t type = module.mType;
    if (!module.IsStructure() && !ForwardsInputs(type)) return false;
    std::vector<TInPort*> targets;
    p.CollectTargets(targets, TInPort::kMaxTargets);
    return std::any_of(targets.begin(), targets.end(), [](const TInPort* target) {
        return target != nullptr && ((target->mpMod != nullptr && target->mpMod->IsForcedMono()) ||
                                     target->mKind == PK_MonoAudio || target->mKind == PK_MonoEvent);
    });
}

// One more block of inputs in front of the Merge module's inputs, executed at once; false (after
// message 20037) when it would have more than 40 inputs or the block cannot go in.
bool AddMergeInputs(TSModul& merge) {
    const auto* definition = dynamic_cast<const GIOPModuleDefinition*>(merge.GetDefinition());
    const int block = definition != nullptr ? std::max(definition->GetInBlock().Count(), 1) : 1;
    if (definition == nullptr || merge.mNumInPorts + block > kMaxMergeInputs) {
        MessageOkId(kMsgNoMoreInputs);
        return false;
    }
    PortBlockCreateCommand create(&merge, 0, block, 0, 0);
    try {
        create.Do();
    } catch (const std::exception&) {
        create.OnDiscard();
        MessageOkId(kMsgNoMoreInputs);
        return false;
    }
    return true;
}

// The Step Filter through which the Merge module `m` feeds another Merge module: the one its first
// output leads to already, or a new one placed right of it; null when none can be made.
TSModul* StepFilterAfterMerge(TSModul& m) {
    TOutPort* output = FirstOut(&m);
    TInPort* first = output != nullptr ? output->GetConnection(0) : nullptr;
    if (first != nullptr && first->mpMod != nullptr && first->mpMod->mType == MT_StpFlt) return first->mpMod;
    TSModul* structure = m.mpParent;
    TSModul* filter = structure != nullptr ? CreatePassingChild(*structure, MT_StpFlt) : nullptr;
    if (filter == nullptr) return nullptr;
    MakeMonoLike(*filter, m);
    const TArea& box = BoxData(m).mArea;
    PlaceBox(*filter, box.right + kStepFilterGap, box.top);
    MoveConnections(output, FirstOut(filter));
    Connect(FirstIn(filter), output);
    return filter;
}

} // namespace

TSModul* TSModul::CreateChildDirectly(int32_t type) {
    TSModul* module = NewModule(type, 1);
    if (module == nullptr) return nullptr;
    module->OnLoaded();
    {
        // Into the structure without a step of the history.
        ModulCreateCommand create(module);
        try {
            create.Do();
        } catch (...) {
            create.Undo();
            create.OnDiscard(); // deletes the module that could not go in
            return nullptr;
        }
        create.OnDiscard();
    }
    ShowInVisibleViewsCommand show(module, false, true);
    show.OnRecord();
    show.Do();
    return module;
}

void TSModul::ReplaceWithModuleType418() {
    TSModul* filter = FollowWith(*this, MT_StpFlt, FirstOut(this));
    if (filter != nullptr) FeedAndPlaceBeside(*this, *filter);
}

void TSModul::ReplaceWithModuleType415() {
    // With one input the Value module takes that input's source, else it follows this module.
    TSModul* value = FollowWith(*this, MT_Value, mNumInPorts == 1 ? mppInPort[0]->mpSource : FirstOut(this));
    if (value == nullptr) return;
    if (mNumInPorts != 1) {
        FeedAndPlaceBeside(*this, *value);
        return;
    }
    Connect(FirstIn(value), mppInPort[0]->mpSource);
    BoxData(*value).SetArea(BoxData(*this).mArea, true);
    TSModul* structure = mpParent;
    structure->RemoveChild(structure->IndexOfChild(this), this); // deletes this module
}

void TEnsemble::QueueValueConversion(TSModul* module) {
    if (module != nullptr) mValueQueue.push_back(module);
}

void TEnsemble::QueueStepFilterConversion(TSModul* module) {
    if (module != nullptr) mStepFilterQueue.push_back(module);
}

void TEnsemble::ForgetConversion(const TSModul* module) {
    std::erase(mValueQueue, module);
    std::erase(mStepFilterQueue, module);
    std::erase_if(mMultiSources, [module](const TMultiSourceRecord& r) { return r.port->mpMod == module; });
}

void TEnsemble::ConvertLoadedStructure(const TMultiSourceRecord& entry) {
    TInPort* p = entry.port;
    TSModul* owner = p != nullptr ? p->mpMod : nullptr;
    TSModul* structure = owner != nullptr ? owner->mpParent : nullptr;
    if (structure == nullptr || entry.sources.empty()) return;
    TSModul* merge = structure->CreateChildDirectly(MT_Merge);
    if (merge == nullptr) return;
    const bool mono = FeedsMonophonic(*owner, *p);
    if (mono) merge->ApplyMonoSetting();
    // The first source stays in the port from reading; the Merge module takes its place.
    if (p->mpSource != nullptr) p->Disconnect(p->mpSource);
    Connect(p, FirstOut(merge));

    const int n = static_cast<int>(entry.sources.size());
    for (int i = n - 1; i >= 0; --i) {
        if (i != n - 1 && !AddMergeInputs(*merge)) return;
        // The sources fill the inputs from the last to the first, each new block going in front.
        TInPort* mergeInput = FirstIn(merge);
        const TSourceIndex& source = entry.sources[static_cast<std::size_t>(i)];
        if (source.child < 0 || source.child >= structure->mNumChildren) continue;
        TSModul* m = structure->mppChild[source.child];
        if (m == nullptr || m == merge) continue;
        if (m->mType == MT_Merge) {
            // Without a Step Filter the Merge module feeds the new one directly.
            TSModul* filter = StepFilterAfterMerge(*m);
            Connect(mergeInput, FirstOut(filter != nullptr ? filter : m));
        } else if (m->IsVoiceSpreader() && mono) {
            TInPort* spreaderInput = FirstIn(m);
            if (spreaderInput != nullptr) Connect(mergeInput, spreaderInput->mpSource);
        } else if (source.output >= 0 && source.output < m->mNumOutPorts) {
            Connect(mergeInput, m->mppOutPort[source.output]);
        }
    }
    merge->UpdatePortStates();
    const TArea& box = BoxData(*owner).mArea;
    PlaceBox(*merge, box.left - kBesideDistance, box.top + PortOffset(p->GetIndex()));
}

void TEnsemble::ConvertLoadedStructures() {
    while (!mStepFilterQueue.empty()) {
        TSModul* module = mStepFilterQueue.front();
        mStepFilterQueue.erase(mStepFilterQueue.begin());
        module->ReplaceWithModuleType418();
    }
    while (!mMultiSources.empty()) {
        const TMultiSourceRecord entry = mMultiSources.front();
        mMultiSources.erase(mMultiSources.begin());
        ConvertLoadedStructure(entry);
    }
    while (!mValueQueue.empty()) {
        TSModul* module = mValueQueue.front();
        mValueQueue.erase(mValueQueue.begin());
        module->ReplaceWithModuleType415();
    }
}
