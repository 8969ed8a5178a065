/*
 * Splits and joins path texts and finds the running program's file. BaseName and DirName split at
 * both '/' and '\' for names taken from documents, while ParentDir splits only at '/'. ProgramDir
 * applies ParentDir to the path read through /proc/self/exe.
 */
#include "support/paths.h"

#include <unistd.h>

#include <climits>

namespace kex {

std::string BaseName(std::string_view path) {
    const size_t sep = path.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string DirName(std::string_view path) {
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos) return {};
    return std::string(sep == 0 ? path.substr(0, 1) : path.substr(0, sep));
}

std::string ParentDir(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    std::string out(dir);
    if (out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string ProgramPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the string is built from the returned length. An
    // error or an empty result gives "", which ProgramDir then turns into ".".
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir() {
    return ParentDir(ProgramPath());
}

}  // namespace kex
