// The file chooser of tests that answers the open and save dialogs in the user's place, with the
// next path of its list (an empty path: cancel), and keeps what each dialog was asked.
#pragma once

#include "FileChooser.h"
#include "TFileName.h"

#include <filesystem>
#include <vector>

namespace choosertest {

// The platform's name of a path.
inline QX::GP::FileName NameOf(const std::filesystem::path& path) {
    TFileName name;
    name.SetPath(TStr(path.string().c_str()));
    return name.GetFileName();
}

struct AnsweringChooser : FileChooser {
    AnsweringChooser() : before(SetFileChooser(this)) {}
    ~AnsweringChooser() { SetFileChooser(before); }
    AnsweringChooser(const AnsweringChooser&) = delete;
    AnsweringChooser& operator=(const AnsweringChooser&) = delete;
    bool Choose(const FileChoice& choice, QX::GP::FileName& chosen) override {
        asked.push_back(choice);
        const std::filesystem::path answer = answers.empty() ? std::filesystem::path() : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        if (answer.empty()) return false;
        chosen = NameOf(answer);
        return true;
    }
    std::vector<std::filesystem::path> answers;
    std::vector<FileChoice> asked;
    FileChooser* before;
};

} // namespace choosertest
