/*
 * Each setter stores one range bound and pulls the value to it if it lies beyond.
 */
#include "TSrcVar.h"

#include <algorithm>

void TSrcVar::SetRangeMin(float value)
{
    mRangeMin = value;
    mValue = std::max(mValue, mRangeMin);
}

void TSrcVar::SetRangeMax(float value)
{
    mRangeMax = value;
    mValue = std::min(mValue, mRangeMax);
}
