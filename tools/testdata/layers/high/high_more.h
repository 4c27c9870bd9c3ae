/*
 * Declares HighMore apart from high.h, though high.cpp defines both functions.
 */
#pragma once
int HighMore();
