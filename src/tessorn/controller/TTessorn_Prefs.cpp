// The controller's preferences: the Preferences command and the settings its pages change at once.
#include "TTessorn.h"

#include "AudioProcessingLink.h"
#include "EventForwarding.h"
#include "Settings.h"
#include "TStr.h"

void TTessorn::OnPreferences() {
    // Batch mode opens no preferences, and without parts there is nothing to run them.
    if (mParts == nullptr || IsBatchMode()) return;
    mParts->RunPreferences(*this);
}

void TTessorn::SetGlobalEventLoopDisabled(bool disabled) {
    mGlobalEventLoopDisabled = disabled ? 1 : 0;
    ::SetGlobalEventLoopDisabled(disabled);
    SetSettingInt(TStr("GlobalEventLoopDisabled"), disabled ? 1 : 0);
}

int32_t TTessorn::GetMaxCpuUsage() const {
    const IAudioProcessing* engine = Engine();
    // Without an engine the limit reads as 100.
    return engine != nullptr ? engine->GetMaxUsage() : 100;
}

void TTessorn::SetMaxCpuUsage(int32_t percent) {
    // Without an engine the value is dropped, not kept for later.
    if (IAudioProcessing* engine = Engine()) engine->SetMaxUsage(percent);
}
