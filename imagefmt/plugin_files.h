// File names and side files of a format plug-in: extensions of the file name
// alone (never of a folder), the check a new target must pass, and side files
// that take their final names only when the image is complete.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "imagefmt/plugin_kit.h"

namespace oxa {

// The extension of the file name alone (after the last '/' or '\\'), from its
// last dot, dot included; empty when the file name has no dot.
std::string_view FileNameExtension(std::string_view path);

// `path` with the extension of its file name replaced by `ext` (".hdr"); a file
// name without a dot gets `ext` appended. The directory never changes.
std::string ReplaceExtension(std::string_view path, std::string_view ext);

// Whether the file name's own extension is `ext` (".cmp"), in any case.
bool HasExtension(std::string_view path, std::string_view ext);

// Opens a file for reading only when it is a regular file: a pipe named like a
// side file would block the open or its reads, and a device may never end.
// Any other kind of file fails with OXA_ERR_READ.
FILE* OpenRegularFile(const std::string& path);

// Reads the first n bytes of the side file at `path`, which must hold them;
// fails with OXA_ERR_READ.
Status ReadSideFile(const std::string& path, size_t n, void* out);
// The same into `out`, which is sized only once the file is known to hold them.
Status ReadSideFile(const std::string& path, size_t n, std::vector<uint8_t>& out);

// A target must be a regular file that opens for writing when it exists
// (checked without truncating it): a pipe or a device would block the open or
// be replaced by the image. Its folder must exist when it does not.
Status CheckTarget(const std::string& path);

// For a writer whose variant follows the colour model: the final name takes the
// extension `ext` (".sep"), once the target it then names passes CheckTarget.
Status SetFinalExtension(OXA_Handle* h, std::string_view ext);

// Flushes a stream's data to the disk.
Status SyncFile(FILE* f);

// A stream buffer for files whose rows move in large blocks: fewer system calls.
inline constexpr size_t kLargeStreamBuffer = 1 << 16;

// A new private state of type T holding the stream of the working file, opened
// with the handle's mode (with a buffer of `bufferBytes` unless 0), and the final
// name when T keeps one; null when the file cannot be opened or the state made.
template <typename T>
T* OpenWithState(OXA_Handle* h, size_t bufferBytes = 0) {
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    T* s = new (std::nothrow) T;
    if (!s) {
        std::fclose(f);
        errno = ENOMEM;
        return nullptr;
    }
    if (bufferBytes) std::setvbuf(f, nullptr, _IOFBF, bufferBytes);
    s->file = f;
    if constexpr (requires { s->finalName; })
        s->finalName.assign(h->finalName, strnlen(h->finalName, sizeof h->finalName));
    return s;
}

// The same, then `check` on the new state: when it fails, the state is closed
// and freed again and errno holds the failure.
template <typename T, typename Check>
T* OpenWithState(OXA_Handle* h, size_t bufferBytes, Check check) {
    T* s = OpenWithState<T>(h, bufferBytes);
    if (!s) return nullptr;
    const Status checked = check(*s);
    if (checked.ok()) return s;
    std::fclose(s->file);
    delete s;
    errno = checked.error();
    return nullptr;
}

// Runs `finish` on the state, closes its stream and frees it; the first failure.
template <typename T, typename Finish>
Status ReleaseState(OXA_Handle* h, Finish finish) {
    T* s = static_cast<T*>(h->state);
    if (!s) return kOk;
    Status result = finish(*s);
    if (s->file && std::fclose(s->file) != 0 && result.ok())
        result = Status::Fail(errno ? errno : EIO);
    delete s;
    h->state = nullptr;
    return result;
}

// ReleaseState as an entry point's close result.
template <typename T, typename Finish>
int CloseState(OXA_Handle* h, Finish finish) {
    return CloseResult(ReleaseState<T>(h, finish));
}

// Closes a state that has nothing to finish.
template <typename T>
int CloseState(OXA_Handle* h) {
    return CloseState<T>(h, [](T&) { return kOk; });
}

// A side file written under a temporary name beside its final name; it takes
// the final name only through Publish, and its temporary is removed otherwise.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Discard(); }

    Status Create(const std::string& finalPath);
    Status Write(const void* data, size_t n) { return WriteExact(file_, data, n); }
    // Flushes, syncs and closes the temporary.
    Status Finish();
    bool created() const { return !temp_.empty(); }
    void Discard();

private:
    friend Status PublishAll(std::initializer_list<PendingFile*> files);
    std::string final_;
    std::string temp_;
    FILE* file_ = nullptr;
};

// Finishes every file, then renames each over its final name; on a failure
// before the renames, no final name is touched.
Status PublishAll(std::initializer_list<PendingFile*> files);

}  // namespace oxa
