#include "PrpPictureSelector.h"

// The host build shows no dialog windows.
void RunPicturePropertiesDialog(TTessorn*, IBmp*) {}
