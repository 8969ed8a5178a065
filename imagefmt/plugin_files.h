// File names and side files of a format plug-in: extensions of the file name
// alone (never of a folder), the check a new target must pass, and side files
// that take their final names only when the image is complete.
#pragma once

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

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

// A target must be writable when it exists (checked without truncating it), and
// its folder must exist when it does not.
Status CheckTarget(const std::string& path);

// Flushes a stream's data to the disk.
Status SyncFile(FILE* f);

// A new private state of type T holding the stream of the working file, opened
// with the handle's mode, and the final name; null when the file cannot be opened.
template <typename T>
T* OpenWithState(OXA_Handle* h) {
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    T* s = new (std::nothrow) T;
    if (!s) {
        std::fclose(f);
        return nullptr;
    }
    s->file = f;
    s->finalName = h->finalName;
    return s;
}

// Runs `finish` on the state, closes its stream and frees it; a failure of
// either makes the close result non-zero.
template <typename T, typename Finish>
int CloseState(OXA_Handle* h, Finish finish) {
    T* s = static_cast<T*>(h->state);
    if (!s) return 0;
    Status result = finish(*s);
    if (s->file && std::fclose(s->file) != 0 && result.ok())
        result = Status::Fail(errno ? errno : EIO);
    delete s;
    h->state = nullptr;
    return CloseResult(result);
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
