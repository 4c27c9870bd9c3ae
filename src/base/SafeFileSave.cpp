/*
 * Writes new contents to a temporary file beside the target and swaps it in once complete, so a
 * failing writer leaves the target untouched. The swap renames the old file aside, moves the new
 * one in and then deletes the old.
 */
#include "SafeFileSave.h"

#include "Files/FileManager_GP.h"
#include "TInOut.h"
#include "TMessageText.h"

#include <string>

QX::GP::FileName UnusedNameBeside(const QX::GP::FileName& file, const char* suffix) {
    QX::GP::FileName name(file);
    for (int number = 0;; ++number) {
        // For a.wav and ".tmp" the tries are a.wav.tmp, a.wav.tmp1, a.wav.tmp2.
        name.setFileName(file.fileName() + suffix + (number > 0 ? std::to_string(number) : std::string()));
        if (!QX::GP::FileManager::exists(name) || number >= 1000) return name;
    }
}

void ReplaceFile(const QX::GP::FileName& temporary, const QX::GP::FileName& target) {
    namespace FM = QX::GP::FileManager;
    const QX::GP::FileName aside = UnusedNameBeside(target, ".bak");
    const bool existed = FM::exists(target);
    if (existed && !FM::move(target, aside)) ThrowLogicError(TFile::WriteErrorText(target));
    if (!FM::move(temporary, target)) {
        // Tries to give the old file its name back before reporting the failure.
        if (existed) FM::move(aside, target);
        ThrowLogicError(TFile::WriteErrorText(target));
    }
    if (existed) FM::remove(aside);
}

void SaveStreamSafely(const QX::GP::FileName& target, const std::function<void(TFile&)>& writer,
                      const std::function<void()>& beforeReplace) {
    const QX::GP::FileName temporary = UnusedNameBeside(target, ".tmp");
    bool opened = false;
    try {
        TFile file;
        file.OpenForWriting(temporary);
        opened = true;
        writer(file);
        if (file.IsFailed()) ThrowLogicError(TFile::WriteErrorText(target));
        file.Close();
    } catch (...) {
        // Unwinding has already destroyed file here; a failed open leaves nothing of ours to
        // remove.
        if (opened) QX::GP::FileManager::remove(temporary);
        throw;
    }
    try {
        if (beforeReplace) beforeReplace();
        ReplaceFile(temporary, target);
    } catch (...) {
        QX::GP::FileManager::remove(temporary);
        throw;
    }
}
