// Keeps what a file holds until the change it belongs to is complete: an image
// written over its old file can be taken back when the document that goes with
// it cannot be saved.
#pragma once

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
    // The old content back, or the new file gone when there was none before.
    bool Restore();

private:
    bool KeepByLink();
    bool KeepByCopy(unsigned mode);

    std::string path_;
    std::string kept_;  // the old content under another name; empty when none
    bool ok_ = false;
    int error_ = 0;
    bool done_ = false;
};

}  // namespace tessaro
