// The failures that a command reports to the code that started the edit. They carry no text;
// they are thrown and caught by value.
#pragma once

#include <exception>

class BaseException : public virtual std::exception {};

// A command could not be put into the history; it has already been discarded.
class BadInitCmdException : public virtual BaseException {};

// A command failed (or could not be recorded) while it was executed.
class BadDoCmdException : public virtual BaseException {};
