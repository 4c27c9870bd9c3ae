// Paste and Duplicate: the selection that a copy wrote into a stream is read into a structure as
// new children, in one step of the history, with its wires, its port terminals and its Send and
// Receive terminals adapted; Duplicate copies and pastes in place and wires the copies to the
// outside sources of their originals.
#include "TSModul.h"

#include "BaseException.h"
#include "ModViewData.h"
#include "ModuleCommands.h"
#include "ModuleTreeStream.h"
#include "PortBlockCommands.h"
#include "SendReceivePaste.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TreeWalk.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "WireCommands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr unsigned kMsgTooManyModules = 20040;
constexpr unsigned kMsgTooManyInTerminals = 20037;
constexpr unsigned kMsgTooManyOutTerminals = 20197;
constexpr unsigned kMsgAudioInOut = 20029;
constexpr unsigned kMsgTooManyWires = 20015;
constexpr const char* kPasteFailed = "Pasting structure failed!\n";
constexpr const char* kCopyFailed = "Copying structure failed!\n";
// Each paste since the last copy lands this far further right and down.
constexpr int kPasteStep = 4;

std::string Text(const TStr& text) {
    return std::string(text.GetText(), static_cast<std::size_t>(text.GetLength()));
}

// Clears the paste target and marks on every way out of a paste.
struct PasteScope {
    explicit PasteScope(TEnsemble* ensemble) : ensemble(ensemble) {}
    ~PasteScope() {
        if (ensemble != nullptr) {
            ensemble->EndPaste();
            ensemble->EndStreamPass();
        }
    }
    TEnsemble* ensemble;
};

// The output that feeds a Voice Spreader's first input; null when it is unconnected.
TOutPort* SpreaderSource(const TSModul* spreader) {
    TInPort* input = spreader->mNumInPorts > 0 ? spreader->mppInPort[0] : nullptr;
    return input != nullptr ? input->mpSource : nullptr;
}

// Instrument modules nested in the module, depth first.
void CollectInstruments(TSModul* module, std::vector<TSModul*>& instruments) {
    treewalk::Walk(module, [module, &instruments](TSModul& inner) {
        if (&inner == module) return true;
        if (!inner.IsStructure()) return false;
        if (inner.mType == MT_Instrument) instruments.push_back(&inner);
        return true;
    });
}

std::int32_t Saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void MoveSaturated(TArea& area, TPoint by) {
    area = TArea(Saturated(std::int64_t{area.left} + by.x), Saturated(std::int64_t{area.top} + by.y),
                 Saturated(std::int64_t{area.right} + by.x), Saturated(std::int64_t{area.bottom} + by.y));
}

// How far the children from index `first` on move: their group's top-left corner (Voice Spreaders
// and modules without view data left out) to the structure's insert point moved by `step` in both
// directions; by `step` alone when the insert point is (-1, -1) or nothing has a place. Box
// positions are kept well inside 32 bits; the sums saturate all the same.
TPoint PasteOffset(const TSModul& structure, int first, int step) {
    const auto* data = dynamic_cast<const ModViewWithStructureData*>(structure.mpModViewData);
    const TPoint insert = data != nullptr ? data->GetInsertPoint() : TPoint(-1, -1);
    if (insert == TPoint(-1, -1)) return TPoint(step, step);
    bool any = false;
    std::int64_t left = 0;
    std::int64_t top = 0;
    for (int i = first; i < structure.mNumChildren; ++i) {
        const TSModul* module = structure.mppChild[i];
        if (module == nullptr || module->IsVoiceSpreader() || module->mpModViewData == nullptr) continue;
        const TArea& area = module->mpModViewData->mArea;
        left = any ? std::min<std::int64_t>(left, area.left) : area.left;
        top = any ? std::min<std::int64_t>(top, area.top) : area.top;
        any = true;
    }
    if (!any) return TPoint(step, step);
    return TPoint(Saturated(std::int64_t{insert.x} + step - left),
                  Saturated(std::int64_t{insert.y} + step - top));
}

bool CheckLimits(const TSModul& structure, const SelectionHeader& header) {
    if (structure.mNumChildren + header.children > TSModul::kMaxChildren) {
        TMessageText message(kMsgTooManyModules);
        message.SetArg(1, TStr("%d", TSModul::kMaxChildren));
        MessageOk(std::string(kPasteFailed) + Text(message.Compose()));
        return false;
    }
    if (structure.mNumInPorts + header.inTerminals > TSModul::kMaxPorts) {
        MessageOkId(kMsgTooManyInTerminals);
        return false;
    }
    if (structure.mNumOutPorts + header.outTerminals > TSModul::kMaxPorts) {
        MessageOkId(kMsgTooManyOutTerminals);
        return false;
    }
    return true;
}

} // namespace

void TSModul::Paste(TInOut& stream, int interactive) {
    TEnsemble* ensemble = mpEnsemble;
    if (ensemble == nullptr || mppChild == nullptr) return;
    // A failed read of an earlier paste must not refuse this one.
    stream.ClearFailed();
    PasteScope scope(ensemble);
    ensemble->SetStreamStarted();

    SelectionHeader header;
    try {
        ReadExpectedBytes(stream, ModuleTreeStreamHead.data(),
                          static_cast<int32_t>(ModuleTreeStreamHead.size()));
        header.Read(stream);
    } catch (const std::exception&) {
        throw std::logic_error("unknown error while reading basic paste-parameters.");
    }
    if (!CheckLimits(*this, header)) return;

    const TSModul* instrumentModule = mpInstr != nullptr ? mpInstr->mpModule : nullptr;
    ensemble->SetPasteFromSameStructure(header.structureNumber == mModuleNumber);
    ensemble->NotePaste(this, instrumentModule != nullptr &&
                                  header.instrumentNumber == instrumentModule->mModuleNumber);

    UndoManager& undo = ensemble->GetUndoManager();
    const int oldChildren = mNumChildren;
    const int oldInputs = mNumInPorts;
    const int oldOutputs = mNumOutPorts;
    std::vector<TSModul*> pasted;
    try {
        UndoGroup group(undo, "Paste");
        try {
            mFileVersion = header.version;
            for (int k = 0; k < header.inTerminals; ++k) {
                undo.Execute(std::make_unique<PortBlockCreateCommand>(this, oldInputs + k, 1, 0, 0));
                InPortRecord::Read(*mppInPort[oldInputs + k], stream);
            }
            for (int k = 0; k < header.outTerminals; ++k) {
                undo.Execute(std::make_unique<PortBlockCreateCommand>(this, 0, 0, oldOutputs + k, 1));
                OutPortRecord::Read(*mppOutPort[oldOutputs + k], stream);
            }
            for (int k = 0; k < header.children; ++k) {
                if (stream.IsFailed()) throw std::runtime_error("the copied modules end early");
                auto* module = new TSModul(ensemble, this);
                mppChild[oldChildren + k] = module;
                pasted.push_back(module);
                module->ReadModuleTree(stream, false, true, true, oldInputs, oldOutputs);
                if (!module->IsVoiceSpreader())
                    undo.Record(std::make_unique<ShowInVisibleViewsCommand>(module, false, true));
                std::vector<TSModul*> instruments;
                CollectInstruments(module, instruments);
                for (TSModul* instrument : instruments)
                    undo.Record(std::make_unique<ShowInVisibleViewsCommand>(instrument, false, true));
                for (int i = 0; i < module->mNumInPorts; ++i) {
                    TInPort* input = module->mppInPort[i];
                    if (input != nullptr && input->mSourceChild != -1) input->mSourceChild += oldChildren;
                }
            }
            mNumChildren = oldChildren + header.children;
            ConnectChildWires(true);
            if (interactive != 0)
                for (TSModul* module : pasted)
                    module->RecountPortGroups();
            ensemble->SetLoadedMark();
            if (TEnsCom* com = ensemble->GetEnsCom()) com->ResolvePending(true);
            bool first = true;
            for (TSModul* module : pasted) {
                if (!module->IsVoiceSpreader()) {
                    undo.Record(std::make_unique<ModulAudioEnQueueCommand>(module, first));
                    first = false;
                }
                if (!module->IsStructure()) module->mEventLoops = mEventLoops;
            }
            PasteSendReceiveTerminals terminals(this, oldChildren);
            terminals.Collect();
            terminals.ReconcileSendReceiveTerminals();
        } catch (const BadDoCmdException&) {
            throw;
        } catch (const BadInitCmdException&) {
            throw;
        } catch (...) {
            // A damaged record: what the paste put into the structure goes again.
            undo.RollbackGroup();
            for (int i = std::max(mNumChildren, oldChildren + static_cast<int>(pasted.size())) - 1;
                 i >= oldChildren; --i) {
                TSModul* module = i < kMaxChildren ? mppChild[i] : nullptr;
                if (module == nullptr) continue;
                if (i < mNumChildren)
                    RemoveChild(i, module);
                else {
                    mppChild[i] = nullptr;
                    ReleaseDetachedModule(module);
                }
            }
            throw;
        }
    } catch (const BadDoCmdException&) {
        // The history has rolled the group back; the modules still here are placed below.
    } catch (const BadInitCmdException&) {
    }

    // Deselect the children; the new ones that are still here are selected and placed: their
    // group's top-left corner at the structure's insert point, 4 pixels further for every paste
    // since the last copy; without an insert point (-1, -1) each keeps its own place moved so.
    for (int i = 0; i < mNumChildren; ++i)
        if (mppChild[i] != nullptr) mppChild[i]->mSelected = 0;
    const TPoint shift = PasteOffset(*this, oldChildren, kPasteStep * ensemble->GetPasteCount());
    for (int i = oldChildren; i < mNumChildren; ++i) {
        TSModul* module = mppChild[i];
        if (module == nullptr) continue;
        if (module->mpModViewData != nullptr) MoveSaturated(module->mpModViewData->mArea, shift);
        module->mSelected = 1;
    }
    // The history holds the show commands as done: the new modules and the instruments inside
    // them come into the open panels and structure views now.
    for (int i = oldChildren; i < mNumChildren; ++i) {
        TSModul* module = mppChild[i];
        if (module == nullptr) continue;
        std::vector<TSModul*> shown;
        if (!module->IsVoiceSpreader()) shown.push_back(module);
        CollectInstruments(module, shown);
        for (TSModul* each : shown)
            ShowInVisibleViewsCommand(each, false, true).Do();
    }
}

void TSModul::Duplicate(const std::vector<TSModul*>* list) {
    TEnsemble* ensemble = mpEnsemble;
    if (ensemble == nullptr || mppChild == nullptr) return;
    const int n0 = mNumChildren;
    std::vector<TSModul*> modules;
    bool goOn = false;
    if (list == nullptr) {
        for (int i = 0; i < mNumChildren; ++i) {
            TSModul* child = mppChild[i];
            if (child == nullptr || child->mSelected == 0) continue;
            goOn = true;
            if (!child->IsVoiceSpreader()) modules.push_back(child);
        }
    } else {
        modules = *list;
        goOn = !modules.empty();
    }
    bool onlyInstruments = true;
    for (const TSModul* module : modules) {
        if (IsAudioDeviceType(module->mType)) {
            MessageOkId(kMsgAudioInOut);
            return;
        }
        if (module->mType != MT_Instrument) onlyInstruments = false;
    }
    if (!goOn) return;

    UndoManager& undo = ensemble->GetUndoManager();
    try {
        UndoGroup group(undo, "Duplicate");
        ensemble->ClearClipboard();
        ensemble->SetClipboardInstrOnly(onlyInstruments);
        MemoryFile& clipboard = ensemble->GetClipboardStream();
        try {
            if (list == nullptr)
                CopySelection(clipboard);
            else
                CopyList(clipboard, modules);
        } catch (const std::exception& error) {
            ensemble->ClearClipboard();
            MessageOk(std::string(kCopyFailed) + error.what());
            throw BadDoCmdException();
        }
        ensemble->SetClipboardFilled(true);
        // The copies keep their originals' places, moved as every paste moves them.
        auto* data = dynamic_cast<ModViewWithStructureData*>(mpModViewData);
        const TPoint insert = data != nullptr ? data->GetInsertPoint() : TPoint();
        struct InsertPointBack {
            ModViewWithStructureData* data;
            TPoint point;
            ~InsertPointBack() {
                if (data != nullptr) data->SetInsertPoint(point);
            }
        } back{data, insert};
        if (data != nullptr) data->SetInsertPoint(TPoint(-1, -1));
        // The paste reads exactly the bytes the copy wrote.
        MemoryFile copied;
        copied.attach(1, clipboard.getBlock(), std::max(clipboard.getPosition(), 0));
        copied.SetByteOrder(clipboard.GetByteOrder());
        try {
            Paste(copied, 0);
        } catch (const std::exception& error) {
            ensemble->ClearClipboard();
            MessageOk(std::string(kPasteFailed) + error.what());
            throw BadDoCmdException();
        }

        // The copies are fed by the outside sources of their originals.
        for (std::size_t k = 0; k < modules.size(); ++k) {
            const int slot = n0 + static_cast<int>(k);
            if (slot >= mNumChildren) break;
            const TSModul* original = modules[k];
            TSModul* copy = mppChild[slot];
            for (int j = 0; j < original->mNumInPorts && j < copy->mNumInPorts; ++j) {
                TOutPort* source =
                    original->mppInPort[j] != nullptr ? original->mppInPort[j]->mpSource : nullptr;
                if (source == nullptr) continue;
                if (source->mpMod->IsVoiceSpreader()) source = SpreaderSource(source->mpMod);
                if (source == nullptr) continue;
                if (std::find(modules.begin(), modules.end(), source->mpMod) != modules.end()) continue;
                if (source->IsFull()) {
                    MessageOkId(kMsgTooManyWires);
                    continue;
                }
                if (!copy->IsVoiceSpreader())
                    undo.Execute(std::make_unique<WireCreateCommand>(copy->mppInPort[j], source));
            }
        }
        for (int i = n0; i < mNumChildren; ++i)
            mppChild[i]->RecountPortGroups();
    } catch (const BadDoCmdException&) {
    } catch (const BadInitCmdException&) {
    }
}
