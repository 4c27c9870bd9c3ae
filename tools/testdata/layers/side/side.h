/*
 * Declares Side, which Top and the test of high add in.
 */
#pragma once
int Side();
