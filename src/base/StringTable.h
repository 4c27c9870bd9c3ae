// Loading of texts from the program's string table (the executable's resources under Windows, a
// generated table in the host build).
#pragma once

#include <string>

// Copies the entry of the id into buffer (at most size - 1 characters and a terminator) when the
// entry exists. Answers the number of characters copied, 0 when the entry is missing.
int LoadStringIfExists(unsigned id, char* buffer, int size);

// out becomes the whole entry of the id, however long (empty when the entry is missing); answers
// whether it has any characters.
bool LoadResString(std::string& out, unsigned id);
