// The command line of a benchmark program made of named sections: "prog [SECTION...]" runs the named
// sections in the program's order, every section without a name. `nameOf` turns an argument into a
// section name (a section may take options after "="). An unknown name is refused with the list of
// sections (exit code 2).
#pragma once

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace benchsections {

struct Section {
    const char* name;
    void (*run)();
};

template <std::size_t N, class NameOf>
int Run(int argc, char** argv, const Section (&sections)[N], NameOf nameOf) {
    std::vector<std::string> names;
    for (int a = 1; a < argc; ++a) {
        names.push_back(nameOf(argv[a]));
        const auto known = std::find_if(std::begin(sections), std::end(sections),
                                        [&](const Section& s) { return names.back() == s.name; });
        if (known == std::end(sections)) {
            std::fprintf(stderr, "unknown section \"%s\"; sections:", argv[a]);
            for (const Section& s : sections)
                std::fprintf(stderr, " %s", s.name);
            std::fprintf(stderr, "\n");
            return 2;
        }
    }
    for (const Section& s : sections) {
        const bool chosen =
            names.empty() || std::find(names.begin(), names.end(), std::string(s.name)) != names.end();
        if (!chosen) continue;
        s.run();
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}

} // namespace benchsections
