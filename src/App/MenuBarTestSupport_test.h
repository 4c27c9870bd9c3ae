// The committed listing of the main menus, which the description and the real menu bar must match.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace apptest {

// The listing file's text with line ends as "\n"; empty when the file cannot be read.
inline std::string CommittedMenuListing() {
    const char* root = std::getenv("TESSORN_TEST_DATA");
    if (!root) return {};
#ifdef _WIN32
    const std::string path = std::string("Z:") + root + "/src/App/testdata/main-menu.txt";
#else
    const std::string path = std::string(root) + "/src/App/testdata/main-menu.txt";
#endif
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string listing;
    for (char c : text.str())
        if (c != '\r') listing += c;
    return listing;
}

} // namespace apptest
