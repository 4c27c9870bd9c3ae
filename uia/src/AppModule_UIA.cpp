#include "AppModule_UIA.h"
