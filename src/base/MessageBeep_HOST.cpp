#include "TMessageText.h"

// The host build has no sound: the alert is silent.
void MessageBeepWrap() {}
