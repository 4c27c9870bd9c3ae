/*
 * Hands a replaced value to deferred release; without an ensemble, the parameter's destructor
 * frees it.
 */
#include "Published.h"

#include "TEnsemble.h"

void RetireAfterRebuild(TEnsemble* ensemble, std::unique_ptr<TPendingRelease> retired) {
    if (ensemble != nullptr) ensemble->DeferRelease(std::move(retired));
}
