/*
 * Opens, inspects, lists and removes files beneath an open directory descriptor through openat2,
 * so the kernel refuses any path that would leave that directory. The path helpers that follow
 * work on text alone. OpenAt2 underlies each opener: kConfined also refuses symlinks and magic
 * links, while RemoveFileBeneath allows links that stay beneath the base.
 */
#include "service/files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// O_CLOEXEC is always added. EAGAIN is retried because openat2 gives it under RESOLVE_BENEATH when
// a rename or mount races the walk. On failure the -1 is wrapped as it is, and callers test
// valid().
kex::Fd OpenAt2(int dirFd, const std::string& relative, uint64_t flags, uint64_t resolve) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.resolve = resolve;
    long fd;
    do {
        fd = syscall(SYS_openat2, dirFd, relative.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return kex::Fd(static_cast<int>(fd));
}

constexpr uint64_t kConfined = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

}  // namespace

std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

kex::Fd OpenDirBeneath(int dirFd, const std::string& relative) {
    return OpenAt2(dirFd, relative, O_RDONLY | O_DIRECTORY, kConfined);
}

kex::Fd OpenFileBeneath(int dirFd, const std::string& relative, struct stat* status) {
    // Non-blocking, so that a pipe planted under a job's name cannot hold the thread.
    kex::Fd fd = OpenAt2(dirFd, relative, O_RDONLY | O_NONBLOCK | O_NOCTTY, kConfined);
    struct stat st;
    // fstat checks the descriptor just opened rather than the name, so a swap after the open
    // cannot pass a non-regular file. On refusal *status is left untouched.
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (status) *status = st;
    return fd;
}

bool StatFileBeneath(int dirFd, const std::string& relative, struct stat* status) {
    // O_PATH needs no read permission and opens nothing, so a FIFO or device here neither blocks
    // nor wakes; fstat still reports its type.
    const kex::Fd fd = OpenAt2(dirFd, relative, O_PATH, kConfined);
    struct stat st;
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (status) *status = st;
    return true;
}

std::vector<Sys_ListedEntry> ListRegularFiles(int dirFd, const char* pattern, int32_t sort) {
    // Listing the open directory itself keeps the listing where the checks were made.
    const std::string dir = "/proc/self/fd/" + std::to_string(dirFd);
    std::vector<Sys_ListedEntry> files =
        Sys_ListDirNamed(dir.c_str(), pattern, SYS_LIST_FILES, sort);
    // Each file is judged by its whole name: the entry's may be cut.
    std::erase_if(files, [dirFd](const Sys_ListedEntry& f) {
        struct stat st;
        return fstatat(dirFd, f.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
               !S_ISREG(st.st_mode);
    });
    return files;
}

// Returns fewer than n only at end of file: asking 100 with 40 left gives 40. On a non-blocking
// descriptor with nothing ready, read fails and the result is -1.
long ReadUpTo(int fd, void* buffer, size_t n) {
    auto* p = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<long>(got);
}

bool WriteAll(int fd, const void* buffer, size_t n) {
    const auto* p = static_cast<const char*>(buffer);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure, since retrying it could loop forever.
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// "/../a//b/." gives "/a/b": empty and "." parts are skipped, ".." above the root is dropped, and
// an empty result becomes "/".
std::string NormalizePath(const std::string& absolute) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos) j = absolute.size();
        const std::string part = absolute.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string result;
    for (const auto& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return NormalizePath(path);
    char cwd[PATH_MAX];
    // If getcwd fails, the relative path is joined to "" and so resolved from the root.
    return NormalizePath(std::string(getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + path);
}

std::string RelativeBelow(const std::string& path, const std::string& base) {
    // With base "/", "/x/y" gives "x/y" and "/" gives "".
    if (base == "/") return path.size() > 1 ? path.substr(1) : "";
    // The '/' check keeps "/ab/c" from counting as below "/a". A path equal to base, or base plus
    // "/", yields "".
    if (path.size() <= base.size() + 1 || path.compare(0, base.size(), base) != 0 ||
        path[base.size()] != '/')
        return "";
    return path.substr(base.size() + 1);
}

bool RemoveFileBeneath(int baseFd, const std::string& relative) {
    const size_t slash = relative.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : relative.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
    // A trailing slash leaves an empty leaf, which is refused.
    if (leaf.empty() || leaf == "." || leaf == "..") return false;
    // Links inside are followed, but the kernel keeps the walk beneath the base.
    const kex::Fd dir =
        OpenAt2(baseFd, parent, O_PATH | O_DIRECTORY, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
    // unlinkat with flags 0 fails on a directory, so only non-directories are removed.
    return dir.valid() && unlinkat(dir.get(), leaf.c_str(), 0) == 0;
}
