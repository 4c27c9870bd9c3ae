#include "TEnsCom.h"

#include "ModuleTypeId.h"
#include "SrcVarConnection.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <algorithm>

bool TEnsCom::AddLearnModule(TSModul* module) {
    if (module == nullptr) {
        return false;
    }
    const int32_t count = mCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (mGliding[i].load(std::memory_order_relaxed) == module) {
            return true;
        }
    }
    if (count >= kMaxGliding) {
        return false;
    }
    mBusy.store(true, std::memory_order_release);
    mGliding[count].store(module, std::memory_order_relaxed);
    mCount.store(count + 1, std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
    return true;
}

void TEnsCom::RemoveLearnModule(const TSModul* module) {
    const int32_t count = mCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (mGliding[i].load(std::memory_order_relaxed) != module) {
            continue;
        }
        // The audio thread removes finished glides itself (the busy flag is clear then, and it walks
        // from the end); the flag is only raised when nobody has raised it.
        const bool raised = !mBusy.exchange(true, std::memory_order_acq_rel);
        for (int32_t j = i + 1; j < count; ++j) {
            mGliding[j - 1].store(mGliding[j].load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        mGliding[count - 1].store(nullptr, std::memory_order_relaxed);
        mCount.store(count - 1, std::memory_order_release);
        if (raised) {
            mBusy.store(false, std::memory_order_release);
        }
        return;
    }
}

void TEnsCom::ClearLearn() {
    mBusy.store(true, std::memory_order_release);
    for (auto& entry : mGliding) {
        entry.store(nullptr, std::memory_order_relaxed);
    }
    mCount.store(0, std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
}

TSModul* TEnsCom::GetGliding(int32_t index) const {
    if (index < 0 || index >= mCount.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return mGliding[index].load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------------------------
// OSC connections

bool OscConnection::HasMember(const TSModul* module) const {
    return std::find(mMembers.begin(), mMembers.end(), module) != mMembers.end();
}

void OscConnection::AddMember(TSModul* module) {
    if (module != nullptr && !HasMember(module)) mMembers.push_back(module);
}

void OscConnection::RemoveMember(const TSModul* module) {
    std::erase(mMembers, module);
}

OscConnection* TEnsCom::AddConnection(const TStr& name, int32_t word) {
    if (GetConnectionCount() >= kMaxConnections) return nullptr;
    mConnections.push_back(std::make_unique<OscConnection>(name, word));
    return mConnections.back().get();
}

OscConnection* TEnsCom::FindConnection(const TStr& name) const {
    for (const auto& connection : mConnections)
        if (connection->GetName() == name) return connection.get();
    return nullptr;
}

std::vector<OscConnection*> TEnsCom::FindConnectionsOf(const TSModul* module) const {
    std::vector<OscConnection*> found;
    for (const auto& connection : mConnections)
        if (connection->HasMember(module)) found.push_back(connection.get());
    return found;
}

// ---------------------------------------------------------------------------------------------
// Value-source links read from a stream

namespace {

size_t KindOf(const TSrcVar* source) {
    const TSModul* module = source->mpModule;
    return module != nullptr && module->mType == MT_Instrument ? 0 : 1;
}

void AddOnce(std::vector<TSrcVar*>& list, TSrcVar* source) {
    if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
}

} // namespace

void TEnsCom::AddEndpoint(TSrcVar* source) {
    if (source != nullptr) AddOnce(mEndpoints[KindOf(source)], source);
}

void TEnsCom::AddPending(TSrcVar* source) {
    if (source != nullptr) AddOnce(mPending[KindOf(source)], source);
}

void TEnsCom::ResolvePending(bool undoable) {
    for (size_t kind = 0; kind < mPending.size(); ++kind) {
        for (TSrcVar* source : mPending[kind])
            if (source->mpLeaders != nullptr) source->mpLeaders->ResolveIds(mEndpoints[kind], undoable);
    }
    for (auto& list : mEndpoints)
        list.clear();
    for (auto& list : mPending)
        list.clear();
}

void TEnsCom::ForgetSource(const TSrcVar* source) {
    for (auto& list : mEndpoints)
        std::erase(list, source);
    for (auto& list : mPending)
        std::erase(list, source);
}

void TEnsCom::ForgetModule(const TSModul* module) {
    for (const auto& connection : mConnections)
        connection->RemoveMember(module);
    RemoveLearnModule(module);
}
