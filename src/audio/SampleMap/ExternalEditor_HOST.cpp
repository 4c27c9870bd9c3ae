#include "TAudioFileBuf.h"

// The host build has no external editor to start.
void StartExternalEditor(const std::string&, const std::string&, void*) {}
