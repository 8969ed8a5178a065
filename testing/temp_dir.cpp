/*
 * Test scaffolding. TempDir makes a unique directory with mkdtemp under the system temporary
 * directory and deletes its whole tree when destroyed, while file() only joins a name onto it. The
 * file helpers throw std::runtime_error when a stream fails; FileExists, RunCommand and
 * HaveProgram report failure through their results instead.
 */
#include "testing/temp_dir.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kex::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to live in a writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "kex-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; whatever cannot be removed stays
    // behind.
    fs::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status examines a link itself, so a dangling link still counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> ListNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string PluginDir() {
    const char* d = std::getenv("KEX_PLUGIN_DIR");
    return d && *d ? d : KEX_BUILD_PLUGIN_DIR;
}

std::string SourceDir() {
    const char* d = std::getenv("KEX_SOURCE_DIR");
    return d && *d ? d : KEX_BUILD_SOURCE_DIR;
}

int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // -1 covers both a shell that could not start and a command ended by a signal.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool HaveProgram(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

}  // namespace kex::testing
