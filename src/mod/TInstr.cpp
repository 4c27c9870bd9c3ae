/*
 * Keeps an instrument's Sends and Receives as two lists of pointers it does not own, so a module
 * must be unregistered before it is destroyed. Receives refer to Sends by name, which is why
 * registering a Send may rename it: the name has to lead to one Send.
 */
#include "TInstr.h"

#include "TSModul.h"

#include <algorithm>
#include <cstring>

int32_t TInstr::NextSnapshotId(bool advance)
{
    const int32_t id = mNextSnapshotId;
    if (advance) {
        ++mNextSnapshotId;
    }
    return id;
}

bool TInstr::IsNoSendName(const TStr& name)
{
    return name.IsEmpty() || std::strcmp(name.GetText(), kNoSendName) == 0 ||
           std::strcmp(name.GetText(), "None") == 0;
}

bool TInstr::IsSendNameTaken(const TStr& name, const TSModul* except) const
{
    return std::any_of(mSends.begin(), mSends.end(),
                       [&](const TSModul* s) { return s != except && s->mName == name; });
}

void TInstr::RegisterSend(TSModul* send)
{
    if (send == nullptr || std::find(mSends.begin(), mSends.end(), send) != mSends.end()) {
        return;
    }
    if (IsNoSendName(send->mName) || IsSendNameTaken(send->mName, send)) {
        const TStr base = IsNoSendName(send->mName) ? TStr("Send") : send->mName;
        // A name that stands for no send takes the base "Send" and always gets a number. If "Lead"
        // is taken, "Lead 1" is tried, then "Lead 2", until one is free.
        for (int n = 1;; ++n) {
            TStr candidate("%s %d", base.GetText(), n);
            if (!IsSendNameTaken(candidate, send)) {
                send->mName = candidate;
                break;
            }
        }
    }
    mSends.push_back(send);
}

void TInstr::UnregisterSend(TSModul* send)
{
    std::erase(mSends, send);
}

void TInstr::AddSendTerminal(TSModul* receive)
{
    if (receive == nullptr || std::find(mReceives.begin(), mReceives.end(), receive) != mReceives.end()) {
        return;
    }
    if (receive->mSendName.IsEmpty()) {
        receive->mSendName = kNoSendName;
    }
    mReceives.push_back(receive);
}

void TInstr::RemoveSendTerminal(TSModul* receive)
{
    std::erase(mReceives, receive);
}

TSModul* TInstr::FindSendByName(const TStr& name) const
{
    if (IsNoSendName(name)) {
        return nullptr;
    }
    for (TSModul* send : mSends) {
        if (send->mName == name) {
            return send;
        }
    }
    return nullptr;
}

TSModul* TInstr::FindTerminalByLabel(const TStr& name, int n) const
{
    if (IsNoSendName(name) || n < 0) {
        return nullptr;
    }
    for (TSModul* receive : mReceives) {
        // The count drops only on a name match, since && skips n-- otherwise. With n = 1 the first
        // match lowers it to 0 and the second is returned.
        if (receive->mSendName == name && n-- == 0) {
            return receive;
        }
    }
    return nullptr;
}
