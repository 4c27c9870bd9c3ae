// Support of the tests that run the engine under the main controller: an ensemble as the program
// makes it, reporting to a recording main controller, with its own audio controller, edited through
// the commands of its history.
#pragma once

#include "AudioTestSupport_test.h"
#include "ModTestSupport_test.h"
#include "TTessorn.h"

namespace audiotest {

using ControlledEnsemble = EditedEnsembleOf<modtest::RecordingObserverOf<TTessorn>>;

} // namespace audiotest
