/*
 * Attaches the controller to its ensemble, caches the length of a control tick, hands deferred
 * objects over during an update and keeps the list of Start/Stop records. The tick length is
 * computed before the controller attaches itself. It is a cached value, so a new sample rate takes
 * effect only when UpdateRateDependents runs again.
 */
#include "TAudioIO.h"

#include "TEnsemble.h"

#include <algorithm>

TAudioIO::TAudioIO(TEnsemble* ensemble) : mpEnsemble(ensemble)
{
    UpdateRateDependents();
    SetAudioProcessing(mpEnsemble, this);
}

TAudioIO::~TAudioIO()
{
    // Another controller may have been attached in the meantime, and its link must stay.
    if (GetAudioProcessing(mpEnsemble) == this) {
        SetAudioProcessing(mpEnsemble, nullptr);
    }
}

void TAudioIO::UpdateProcessing(TSModul* module)
{
    (void)module;
    if (mpEnsemble == nullptr) {
        return;
    }
    // The new processing is in place (no audio thread runs the old one any longer): hand the
    // deferred entries over while morph steps are held off, then release them.
    mpEnsemble->RaiseMorphSuspend();
    mpEnsemble->ApplyPendingObjects();
    mpEnsemble->LowerMorphSuspend();
    mpEnsemble->ReleasePendingObjects();
    ++mUpdateCount;
}

void TAudioIO::SetControlRate(int32_t hz)
{
    mControlRate = hz > 0 ? hz : kDefaultControlRate;
    UpdateRateDependents();
}

void TAudioIO::UpdateRateDependents()
{
    const int32_t rate = mpEnsemble != nullptr ? mpEnsemble->GetSampleRate() : 44100;
    // Integer division drops the fraction: 44100 / 400 gives 110. The lower bound stops a control
    // rate above the sample rate from giving 0.
    mSamplesPerTick = std::max<int32_t>(1, rate / mControlRate);
}

void TAudioIO::AddStartStopModule(TModuleMem* record)
{
    if (record == nullptr || static_cast<int32_t>(mStartStopModules.size()) >= kMaxStartStopModules ||
        std::find(mStartStopModules.begin(), mStartStopModules.end(), record) != mStartStopModules.end()) {
        return;
    }
    mStartStopModules.push_back(record);
}

void TAudioIO::RemoveStartStopModule(TModuleMem* record)
{
    const auto it = std::find(mStartStopModules.begin(), mStartStopModules.end(), record);
    if (it == mStartStopModules.end()) {
        return;
    }
    mStartStopModules.erase(it);
    if (mStartStopModules.empty()) {
        // erase keeps the vector's capacity; swapping with an empty vector gives it up.
        std::vector<TModuleMem*>().swap(mStartStopModules);
    }
}
