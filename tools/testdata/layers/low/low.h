/*
 * Declares Low, whose result High returns as its own.
 */
#pragma once
int Low();
