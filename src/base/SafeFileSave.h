// Saving a file so that a failed save never costs the user the file it was to replace: the data is
// written under a temporary name beside the target and moved into its place only after it was
// closed cleanly.
#pragma once

#include "Files/FileName_GP.h"

#include <functional>

class TFile;

// A name beside the file, its name with the suffix (and a number when that is taken), that no file
// has yet: nothing of the user's is overwritten by it.
QX::GP::FileName UnusedNameBeside(const QX::GP::FileName& file, const char* suffix);

// Replaces the target by the file under the temporary name; an existing target is moved aside
// first and put back when the replacement cannot be moved into its place. Throws std::logic_error
// (TFile::WriteErrorText of the target) on failure.
void ReplaceFile(const QX::GP::FileName& temporary, const QX::GP::FileName& target);

// Opens a temporary file beside the target, lets `writer` write it, closes it and checks the close;
// then runs `beforeReplace` (when given: the backup copy of the target is made there) and replaces
// the target. Any failure (the folder cannot take the file, the writer throws, leaves the stream
// failed or the close fails) removes the temporary file, leaves the target as it was and passes on
// as the exception that reported it.
void SaveStreamSafely(const QX::GP::FileName& target, const std::function<void(TFile&)>& writer,
                      const std::function<void()>& beforeReplace = nullptr);
