#include "TModuleMem.h"
#include "TSModul.h"
