#include "TSModul.h"
