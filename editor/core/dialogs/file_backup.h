// Keeps what a file holds until the change it belongs to is complete: an image
// written over its old file can be taken back when the document that goes with
// it cannot be saved.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tessaro {

class FileBackup {
public:
    // Keeps the present content of `path` (there may be none). Ok() is false
    // when it could not be kept; nothing may then be written over it.
    explicit FileBackup(std::string path);
    // Takes the old content back unless Commit ran.
    ~FileBackup();
    FileBackup(const FileBackup&) = delete;
    FileBackup& operator=(const FileBackup&) = delete;

    bool Ok() const { return ok_; }
    // Why it could not be kept (an error number) when not Ok().
    int Error() const { return error_; }
    // The new content stays; the kept one goes.
    void Commit();
    // The old content back, or the new file gone when there was none before;
    // nothing of the keeping stays beside the file unless the old content
    // could not be put back (false then).
    bool Restore();

private:
    bool KeepByLink();
    bool KeepByCopy();
    bool PathStillKept() const;

    std::string path_;
    std::string kept_;  // the old content under another name; empty when none
    // The file the path named once kept: by a second name its very file, by
    // a copy the original left in place, as it was when copied.
    struct stat original_ {};
    bool copied_ = false;
    bool ok_ = false;
    int error_ = 0;
    bool done_ = false;
};

}  // namespace tessaro

namespace tessaro::testing {
// Keep by a copy, as on a file system that gives a file no second name.
void KeepByCopy(bool always);
}  // namespace tessaro::testing
