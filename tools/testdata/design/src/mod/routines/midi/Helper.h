#pragma once
#include "../../model/TSModul.h"
