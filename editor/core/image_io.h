// Plumbing shared by the image buffer's loaders and writers: an image open
// through the host that is closed exactly once, the progress bar of a long
// operation, row conversions, the start of a write and how a failed one is
// told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "imagefmt/oxa_host.h"

namespace tessaro::image_io {

// What to do when the host cannot open a path.
enum class OpenFailure { Silent, ShowFileOpenError };

// An image opened through the host; closed on destruction unless Close ran.
class HostImage {
public:
    HostImage(const std::string& path, const char* mode, OpenFailure onFailure);
    ~HostImage() { Close(); }
    HostImage(const HostImage&) = delete;
    HostImage& operator=(const HostImage&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    OXA_Handle* handle() const { return handle_; }
    OXA_ImageInfo& info() const { return *handle_->info; }
    // The host's close result (0 = success); 0 when nothing is open.
    int Close();

private:
    OXA_Handle* handle_;
};

// Begins the progress bar over `range` steps and ends it on destruction,
// resetting the status text too when asked.
class ProgressScope {
public:
    ProgressScope(int range, bool resetStatus);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Step();

private:
    bool resetStatus_;
};

// An array of `count` elements (uninitialised), or null when memory is short;
// never throws.
template <class T>
std::unique_ptr<T[]> TryAllocateArray(int64_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > SIZE_MAX / sizeof(T)) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(count)]);
}
inline std::unique_ptr<uint8_t[]> TryAllocate(int64_t bytes) {
    return TryAllocateArray<uint8_t>(bytes);
}

// A row buffer for a file `width` pixels wide, with the slack plug-ins may
// write beyond the row.
inline std::unique_ptr<uint8_t[]> AllocateRow(int64_t width) {
    return TryAllocate(width * 3 + 10000);
}

// A file's resolution, with 0 meaning "unknown".
inline double ResolutionOrDefault(double r) {
    return r == 0.0 ? 10.0 : r;
}

// `count` pixels of red, green, blue to blue, green, red, 0.
void RgbToPixels(const uint8_t* rgb, uint8_t* pixels, int64_t count);

// Fills the info record for a write of w x h pixels (model and option chosen
// by the plug-in, the path as its name, cut to fit, the resolutions in pixels
// per millimetre, 0 for none) and writes it. On failure shows "Bad write OXA
// info." when the plug-in cannot store the colours.
bool WriteImageInfo(HostImage& image, int64_t w, int64_t h, const std::string& path,
                    double xResolution = 0.0, double yResolution = 0.0);

// Closes a write; true only when every row went out and the close succeeded.
bool FinishWrite(HostImage& image, bool rowsWritten);

// Why the host could not read (or write) an image, from the error number it
// left: a system error or one of the plug-in interface's.
std::string HostFailure(int error, bool writing);

// Why a file could not be written, from the error number of the step that
// failed: the system's errors in the editor's words, the plug-in interface's
// as HostFailure tells them.
std::string WriteCause(int error);
// "Cannot write PATH: CAUSE".
std::string WriteFailureText(const std::string& path, int error);
// Tells that `path` could not be written, and why, in a message box; the
// caller's own message of the failure follows.
void TellUnwritten(const std::string& path, int error);
// A write's result: one that failed is told so, with the cause errno holds.
bool TellIfUnwritten(bool written, const std::string& path);

// Why the host could not read the image at `path`, `error` being the number
// it left. A file too short for the host to tell its kind is said to be so:
// the host's number for it is the one a plug-in leaves for a broken file.
std::string ReadFailure(const std::string& path, int error);

}  // namespace tessaro::image_io
