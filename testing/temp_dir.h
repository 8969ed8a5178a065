// Scratch directories and small file helpers for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kex::testing {

// A fresh directory under $TMPDIR, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Names in a directory (no "." or ".."), sorted.
std::vector<std::string> ListNames(const std::string& dir);
// The directory of the build's plug-ins (KEX_PLUGIN_DIR).
std::string PluginDir();
// The project's source root (KEX_SOURCE_DIR).
std::string SourceDir();
// Runs a shell command; returns its exit status (-1 when it could not run).
int RunCommand(const std::string& command);
// Whether a program is on PATH.
bool HaveProgram(const std::string& name);

}  // namespace kex::testing
