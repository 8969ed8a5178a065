/*
 * File helpers for plug-ins: extension handling, reading the start of a regular file, checking a
 * write target, and PendingFile, a temporary file beside its target. A PendingFile is made by
 * Create and written through its stream. PublishAll then syncs and closes each file (Finish)
 * before renaming any over its target. Discard instead drops the stream and removes the temporary.
 */
#include "imagefmt/plugin_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "support/sys_file.h"

namespace oxa {
namespace {

// Where the file name starts: after the last separator of either kind.
size_t FileNameStart(std::string_view path) {
    // Both separator kinds count, so "a\\b.c" and "a/b.c" both give the name "b.c"; a path with
    // neither is all name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

// A zero errno becomes EIO, so a failure always carries a non-zero code.
Status Errno() {
    return Status::Fail(errno ? errno : EIO);
}

// Reads the first n bytes into where(), asked for only once the file holds them.
template <typename Destination>
Status ReadFileStart(const std::string& path, size_t n, Destination where) {
    FILE* f = OpenRegularFile(path);
    if (!f) return ReadError();
    // The size check comes before where() is called, so a file shorter than n gives a read error
    // without the vector being resized.
    const Status st = FitsInFile(0, static_cast<int64_t>(n), FileSize(f)) ? ReadExact(f, where(), n)
                                                                          : ReadError();
    std::fclose(f);
    return st;
}

}  // namespace

std::string_view FileNameExtension(std::string_view path) {
    const std::string_view name = path.substr(FileNameStart(path));
    // The dot is searched for only within the name, so "dir.x/file" has no extension while
    // "a.b.tga" gives ".tga", dot included.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string ReplaceExtension(std::string_view path, std::string_view ext) {
    // The old extension is cut with its dot and ext is appended as given, so ext brings its own
    // dot: ("a/b.tga", ".vst") gives "a/b.vst".
    std::string out(path.substr(0, path.size() - FileNameExtension(path).size()));
    out += ext;
    return out;
}

bool HasExtension(std::string_view path, std::string_view ext) {
    const std::string_view own = FileNameExtension(path);
    // A whole, case-insensitive match: ".TGA" matches ".tga", but ".tg" does not.
    return own.size() == ext.size() && strncasecmp(own.data(), ext.data(), ext.size()) == 0;
}

FILE* OpenRegularFile(const std::string& path) {
    if (path.empty()) return nullptr;
    // O_NONBLOCK keeps the open of a FIFO from waiting before the regular-file check below refuses
    // it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // A file that is not regular reports OXA_ERR_READ; a failed fstat keeps its own errno,
        // saved before close may change it.
        const int error = known ? OXA_ERR_READ : errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

Status ReadSideFile(const std::string& path, size_t n, void* out) {
    return ReadFileStart(path, n, [out] { return out; });
}

Status ReadSideFile(const std::string& path, size_t n, std::vector<uint8_t>& out) {
    return ReadFileStart(path, n, [&out, n] {
        out.resize(n);
        return out.data();
    });
}

Status CheckTarget(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        // A directory gives EISDIR, any other non-regular file EINVAL.
        if (!S_ISREG(st.st_mode)) return Status::Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        // Should a pipe take the file's place meanwhile, the open still returns at once.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // The target is only opened as a test of write access, never truncated.
        if (fd >= 0) {
            close(fd);
            return kOk;
        }
    }
    // A target that is not there (or no longer) needs its folder.
    if (errno != ENOENT) return Errno();
    const size_t start = FileNameStart(path);
    // A bare name lies in the current directory, which is not checked.
    if (start == 0) return kOk;
    const std::string dir = path.substr(0, start);
    if (stat(dir.c_str(), &st) != 0) return Errno();
    return S_ISDIR(st.st_mode) ? kOk : Status::Fail(ENOTDIR);
}

Status SetFinalExtension(OXA_Handle* h, std::string_view ext) {
    const std::string target = ReplaceExtension(h->finalName, ext);
    // finalName must keep its terminating zero, so a target of 258 characters or more is refused.
    if (target.size() >= sizeof h->finalName) return Status::Fail(ENAMETOOLONG);
    OXA_TRY(CheckTarget(target));
    // The handle's name changes only after the new target has passed the check.
    std::memcpy(h->finalName, target.c_str(), target.size() + 1);
    return kOk;
}

Status SyncFile(FILE* f) {
    // fflush hands the stdio buffer to the kernel, and fsync then puts it on disk, so the data is
    // on disk before a rename publishes it.
    if (std::fflush(f) != 0 || fsync(fileno(f)) != 0) return Errno();
    return kOk;
}

Status PendingFile::Create(const std::string& finalPath) {
    // A file this object still holds is dropped first, its temporary removed.
    Discard();
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id and a shared counter give names like "out.tga.1234-7.tmp"; O_EXCL and
        // O_NOFOLLOW make an existing name or link fail rather than be reused.
        const std::string temp = finalPath + "." + std::to_string(getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)) + ".tmp";
        const int fd =
            open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a name clash moves on to the next number; any other error ends the attempt.
            if (errno == EEXIST) continue;
            return Errno();
        }
        file_ = fdopen(fd, "wb");
        if (!file_) {
            const Status failed = Errno();
            close(fd);
            unlink(temp.c_str());
            return failed;
        }
        final_ = finalPath;
        temp_ = temp;
        return kOk;
    }
    return Status::Fail(EEXIST);
}

Status PendingFile::Finish() {
    if (!file_) return created() ? kOk : Status::Fail(EBADF);
    Status s = SyncFile(file_);
    // fclose runs even after a failed sync, and the first error is the one kept.
    if (std::fclose(file_) != 0 && s.ok()) s = Errno();
    file_ = nullptr;
    return s;
}

void PendingFile::Discard() {
    // errno is restored afterwards, so discarding after a failure keeps that failure's cause.
    const int saved = errno;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    errno = saved;
}

Status PublishAll(std::initializer_list<PendingFile*> files) {
    // Every file is synced and closed before any is renamed.
    for (PendingFile* f : files) OXA_TRY(f->Finish());
    for (PendingFile* f : files) {
        // A replaced side file keeps its permission bits.
        struct stat st;
        // A replaced target passes its permission bits on; a new one keeps the 0666 mode of Create
        // less the umask.
        if (stat(f->final_.c_str(), &st) == 0) chmod(f->temp_.c_str(), st.st_mode & 07777);
        if (Sys_DurableRenamePath(f->temp_.c_str(), f->final_.c_str()) != 0) return Errno();
        // With temp_ cleared, a later Discard no longer unlinks a name that is now the published
        // file.
        f->temp_.clear();
    }
    return kOk;
}

}  // namespace oxa
