// The main controller's audio services (run switch, sample rates, overload rule), its batch log
// and its options.

#include "TTessorn.h"

#include "Common/Message_GP.h"
#include "Files/FileSystem_GP.h"
#include "Settings.h"
#include "System/SystemInfo_GP.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TMessageText.h"
#include "TStr.h"

#include <cmath>
#include <string>

namespace {

// "Could not set the desired samplerate $1 Hz ! ..."
constexpr unsigned kMsgRateReplaced = 21000;

// The selectable rates as fractions of the device's base rate, ascending.
struct RateRatio {
    int32_t num, den;
};
constexpr RateRatio kRateRatios[] = {{1, 4}, {1, 3}, {1, 2}, {2, 3}, {3, 4}, {1, 1},
                                     {4, 3}, {3, 2}, {2, 1}, {3, 1}, {4, 1}};

// Overloaded checks that the count may hold before processing is suspended.
constexpr int32_t kOverloadLimit = 4;

} // namespace

TTessorn::~TTessorn() {
    mpOwnedEnsemble.reset();
    // The tool windows go after this: what they still ask of the ensemble finds none.
    mpAttachedEnsemble = nullptr;
}

bool TTessorn::CreateEnsemble() {
    if (mpOwnedEnsemble == nullptr) {
        mpOwnedEnsemble = std::make_unique<TEnsemble>(this);
        AttachOscNetwork();
    }
    return mpOwnedEnsemble != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Run switch

bool TTessorn::IsAudioRunning() const {
    return mAudioBridge != nullptr && mAudioBridge->IsProcessing();
}

void TTessorn::StopAudio() {
    if (mAudioBridge == nullptr || mAudioSwitchedOff) return;
    mAudioBridge->SetProcessingSuspended(true);
    mAudioSwitchedOff = true;
    SetOscAudioRunning(false);
}

void TTessorn::StartAudio() {
    if (mAudioBridge == nullptr) return;
    if (mAudioSwitchedOff) {
        mAudioBridge->SetProcessingSuspended(false);
        mAudioSwitchedOff = false;
    }
    SetOscAudioRunning(IsAudioRunning());
}

double TTessorn::GetEngineCpuLoad() const {
    return mAudioBridge != nullptr ? mAudioBridge->GetCpuLoad() : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Sample rates

void TTessorn::SetSampleRate(float rate) {
    // A report that is no rate at all changes nothing.
    if (!std::isfinite(rate) || rate < 1.0f || rate > 4.0e6f) return;
    const auto whole = static_cast<int32_t>(rate);
    int32_t base = mAudioBridge != nullptr ? mAudioBridge->GetDeviceBaseRate() : 0;
    if (base <= 0) base = whole;
    mSampleRates.clear();
    for (const RateRatio& r : kRateRatios)
        mSampleRates.push_back(static_cast<int32_t>(static_cast<int64_t>(base) * r.num / r.den));
    if (mpAttachedEnsemble != nullptr) mpAttachedEnsemble->SetSampleRate(whole, true);
    UpdateToolbox();
}

int32_t TTessorn::RequestSampleRate(int32_t rate) {
    const std::vector<int32_t>& list = mSampleRates;
    if (list.empty()) return 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != rate) continue;
        if (mAudioBridge == nullptr) return 0;
        return mAudioBridge->SetDeviceRateRatio(kRateRatios[i].den, kRateRatios[i].num) ? 1 : 0;
    }
    int32_t chosen = list.front();
    if (rate > list.back()) {
        chosen = list.back();
    } else if (rate > list.front()) {
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i] < rate && rate < list[i + 1]) {
                const int64_t middle = (static_cast<int64_t>(list[i]) + list[i + 1]) / 2;
                chosen = middle < rate ? list[i + 1] : list[i];
            }
        }
    }
    if (mpAttachedEnsemble == nullptr) return 0;
    // Comes back here with a listed rate, which goes to the device.
    mpAttachedEnsemble->SetSampleRate(chosen, false);
    TMessageText message(kMsgRateReplaced);
    message.SetArg(1, TStr(std::to_string(rate).c_str()));
    message.SetArg(2, TStr(std::to_string(chosen).c_str()));
    MessageOkMsg(message);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Overload rule

bool TTessorn::CountAudioOverloads(bool overloaded, bool exempt) {
    if (exempt) {
        mOverloadStop.store(false, std::memory_order_release);
        return false;
    }
    int32_t count = mOverloadCount.load(std::memory_order_relaxed);
    if (overloaded) {
        if (++count <= kOverloadLimit) {
            mOverloadCount.store(count, std::memory_order_relaxed);
            return false;
        }
        // Only the flag is set here; the follow-up on the user-interface thread does the rest.
        if (mAudioBridge != nullptr) mAudioBridge->SuspendFromBlock();
        mOverloadCount.store(0, std::memory_order_relaxed);
        mOverloadStop.store(true, std::memory_order_release);
        return true;
    }
    if (count > 0) mOverloadCount.store(count - 1, std::memory_order_relaxed);
    mOverloadStop.store(false, std::memory_order_release);
    return false;
}

void TTessorn::OnOverloadStopped() {
    if (!mOverloadStop.load(std::memory_order_acquire)) return;
    CountAudioOverloads(false);
    // The suspension from the block stands for a stop of the run switch.
    if (mAudioBridge != nullptr) mAudioSwitchedOff = true;
    if (mpAttachedEnsemble != nullptr) mpAttachedEnsemble->ReduceVoicesAfterOverload();
    UpdateToolbox();
}

// ---------------------------------------------------------------------------------------------
// Batch log

void TTessorn::OpenLogFile(const QX::GP::FileName& name) {
    if (mLogStream != nullptr) return;
    // The lines are written exactly as given: no line-end translation.
    mLog = std::make_unique<std::ofstream>(QX::GP::FileSystem::nativePath(name.path()),
                                           std::ios::out | std::ios::trunc | std::ios::binary);
    mLogStream = mLog.get();
}

void TTessorn::Log(const std::string& text) {
    if (mLogStream == nullptr) return;
    *mLogStream << text;
    mLogStream->flush();
}

void TTessorn::CloseLogFile() {
    if (mLogStream == nullptr) return;
    mLogStream->flush();
    // A stream handed over by SetLogStream belongs to the controller that opened it.
    if (mLogStream == mLog.get()) {
        mLog->close();
        mLog.reset();
    }
    mLogStream = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Options

void TTessorn::SetupOptimization() {
    mUseVectorKernels = 0;
    mVectorVoiceFactor = 1;
    const int overrideBits = GetSettingInt("OptimizationOverride", -1);
    const uint32_t bits =
        overrideBits == -1 ? QX::GP::SystemInfo::features : static_cast<uint32_t>(overrideBits);
    if ((bits & QX::GP::SystemInfo::kSSE) != 0) {
        mUseVectorKernels = 1;
        mVectorVoiceFactor = 4;
    }
}
