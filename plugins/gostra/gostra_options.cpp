// PostScript writer: the options file, one section per write option.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imagefmt/plugin_files.h"
#include "plugins/gostra/gostra_state.h"

namespace gostra {
namespace {

// One line without its line end (LF or CRLF); false at the end of the file.
bool ReadLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

void ReadOptions(const std::string& path, int writeOption, int& level, bool& setPageParams) {
    static constexpr const char* kSections[3] = {"[Default]", "[Level 1]", "[Level 2]"};
    if (writeOption < 0 || writeOption > 2) return;
    // Only a regular file: a pipe or device in its place must not hold up the write.
    FILE* f = oxa::OpenRegularFile(path);
    if (!f) return;
    std::string line;
    bool inSection = false;
    while (ReadLine(f, line)) {
        if (!inSection) {
            inSection = line == kSections[writeOption];
            continue;
        }
        if (line[0] == '[') break;
        if (line.find("level") != std::string::npos) {
            int value = 0;
            if (std::sscanf(line.c_str(), "%*s %d", &value) == 1) level = value;
            if (level != 1 && level != 2) level = 1;
        } else if (line.find("setpageparams") != std::string::npos) {
            setPageParams = true;
        }
    }
    std::fclose(f);
}

}  // namespace gostra
