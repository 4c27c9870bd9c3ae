// Test help: the program's file name of a path of the host's file system, as the file dialogs
// would hand it over.
#pragma once

#include "TFileName.h"
#include "TStr.h"

#include <filesystem>
#include <string>

inline QX::GP::FileName TestFileName(const std::string& path) {
    TFileName name;
    name.SetPath(TStr(path.c_str()));
    return name.GetFileName();
}

inline QX::GP::FileName TestFileName(const std::filesystem::path& path) {
    return TestFileName(path.string());
}
