#include "editor/core/dialogs/file_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "editor/core/paths.h"

namespace tessaro {
namespace {

bool g_keepByCopy = false;

bool CopyAll(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

// A name for the kept content beside the file, on the same file system so
// that it can be renamed back. Only '/' separates directories here: a '\' is
// part of a file's name.
std::string KeepTemplate(const std::string& path) {
    return JoinPath(kex::ParentDir(path), "." + BaseName(path) + ".keep.XXXXXX");
}

}  // namespace

FileBackup::FileBackup(std::string path) : path_(std::move(path)) {
    struct stat st;
    if (lstat(path_.c_str(), &st) != 0) {
        // Nothing there to keep: restoring means taking the new file away.
        ok_ = errno == ENOENT;
    } else if (S_ISDIR(st.st_mode)) {
        // No file may take a folder's place.
        errno = EISDIR;
    } else {
        ok_ = (!g_keepByCopy && KeepByLink()) || (S_ISREG(st.st_mode) && KeepByCopy());
    }
    if (!ok_) error_ = errno ? errno : EIO;
}

FileBackup::~FileBackup() {
    if (!done_) Restore();
}

bool FileBackup::KeepByLink() {
    // A second name for the same file: nothing is copied, and the writer's
    // rename over the path leaves it untouched.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = KeepTemplate(path_);
        const int fd = mkstemp(name.data());
        if (fd < 0) return false;
        close(fd);
        unlink(name.c_str());
        if (link(path_.c_str(), name.c_str()) == 0) {
            if (lstat(name.c_str(), &original_) == 0) {
                kept_ = name;
                return true;
            }
            unlink(name.c_str());
            return false;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool FileBackup::KeepByCopy() {
    std::string name = KeepTemplate(path_);
    const int to = mkstemp(name.data());
    if (to < 0) return false;
    const int from = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat before;
    // A restore renames the copy back, so it takes the original's mode and
    // times; the original as it is once read tells a restore it is untouched.
    bool ok = from >= 0 && fstat(from, &before) == 0 && CopyAll(from, to) &&
              fchmod(to, before.st_mode & 07777) == 0 && fstat(from, &original_) == 0;
    if (ok) {
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ok = futimens(to, times) == 0 && fsync(to) == 0;
    }
    if (from >= 0) close(from);
    ok = close(to) == 0 && ok;
    if (!ok) {
        const int error = errno;
        unlink(name.c_str());
        errno = error;
        return false;
    }
    kept_ = name;
    copied_ = true;
    return true;
}

bool FileBackup::PathStillKept() const {
    struct stat now;
    if (lstat(path_.c_str(), &now) != 0 || now.st_dev != original_.st_dev ||
        now.st_ino != original_.st_ino)
        return false;
    // Nothing holds a copied original: its number may have gone to another
    // file, or it changed since; its change time tells either.
    return !copied_ || (now.st_ctim.tv_sec == original_.st_ctim.tv_sec &&
                        now.st_ctim.tv_nsec == original_.st_ctim.tv_nsec);
}

void FileBackup::Commit() {
    if (done_) return;
    done_ = true;
    if (!kept_.empty()) unlink(kept_.c_str());
}

bool FileBackup::Restore() {
    if (done_ || !ok_) return false;
    done_ = true;
    if (kept_.empty()) return unlink(path_.c_str()) == 0 || errno == ENOENT;
    // A write that failed before replacing the file left both names on it,
    // and a rename of a file onto itself does nothing.
    if (PathStillKept()) {
        unlink(kept_.c_str());
        return true;
    }
    // Should the rename fail, the kept name holds the only copy of the old
    // content: it stays.
    return rename(kept_.c_str(), path_.c_str()) == 0;
}

}  // namespace tessaro

namespace tessaro::testing {
void KeepByCopy(bool always) {
    g_keepByCopy = always;
}
}  // namespace tessaro::testing
