/*
 * Wraps the image-format host. HostImage owns an open handle and closes it once, and ProgressScope
 * keeps a progress bar open for as long as a loop runs. The rest converts rows, writes the header
 * record, ends a write and turns host and system error codes into the texts the editor shows.
 */
#include "editor/core/image_io.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro::image_io {

// A handle the host gives without an info record is closed at once, which leaves the object false
// as if the open had failed.
HostImage::HostImage(const std::string& path, const char* mode, OpenFailure onFailure)
    : handle_(OXA_Open(path.c_str(), mode)) {
    // A handle without its info record is of no use to any caller.
    if (handle_ && !handle_->info) Close();
    if (!handle_ && onFailure == OpenFailure::ShowFileOpenError) {
        // The caller tells the cause as well.
        const int error = errno;
        ShowMessage(IDS_FILE_OPEN_ERROR);
        errno = error;
    }
}

// Nulling the handle makes a second Close return 0 without calling the host again.
int HostImage::Close() {
    int result = 0;
    if (handle_) result = OXA_Close(handle_);
    handle_ = nullptr;
    return result;
}

// Begins the progress bar on construction and ends it on destruction, so a break or early return
// still closes it; resetStatus also resets the status text then.
ProgressScope::ProgressScope(int range, bool resetStatus) : resetStatus_(resetStatus) {
    CurrentUi().BeginProgress(range);
}

ProgressScope::~ProgressScope() {
    CurrentUi().EndProgress();
    if (resetStatus_) ResetStatusText();
}

void ProgressScope::Step() {
    CurrentUi().StepProgress();
}

void RgbToPixels(const uint8_t* rgb, uint8_t* pixels, int64_t count) {
    for (int64_t j = 0; j < count; ++j) {
        // Each three-byte red, green, blue sample becomes four bytes: blue, green, red and a zero.
        pixels[4 * j] = rgb[3 * j + 2];
        pixels[4 * j + 1] = rgb[3 * j + 1];
        pixels[4 * j + 2] = rgb[3 * j];
        pixels[4 * j + 3] = 0;
    }
}

bool WriteImageInfo(HostImage& image, int64_t w, int64_t h, const std::string& path,
                    double xResolution, double yResolution) {
    OXA_ImageInfo& info = image.info();
    info.width = static_cast<int32_t>(w);
    info.height = static_cast<int32_t>(h);
    info.resolutionX = xResolution;
    info.resolutionY = yResolution;
    info.colorModel = 0;
    info.writeOption = 0;
    // The name field holds 39 characters and a terminating zero.
    const size_t n = std::min(path.size(), sizeof info.name - 1);
    // The whole field is cleared first, so no part of a longer earlier name is left behind.
    std::memset(info.name, 0, sizeof info.name);
    std::memcpy(info.name, path.data(), n);
    info.name[n] = '\0';
    if (OXA_WriteInfo(image.handle()) == 0) return true;
    // Only a colour refusal is shown here; any other failure is left in errno for the caller.
    if (errno == OXA_ERR_COLORS) ShowMessage(IDS_BAD_WRITE_INFO, MsgButtons::Ok, MsgIcon::Error);
    return false;
}

bool FinishWrite(HostImage& image, bool rowsWritten) {
    // The image is closed whether or not the rows went out, and a failed close alone also fails
    // the write.
    const int closed = image.Close();
    return rowsWritten && closed == 0;
}

std::string HostFailure(int error, bool writing) {
    switch (error) {
        case 0:
            return writing ? "a row could not be written" : "the file could not be read";
        case OXA_ERR_NO_FORMAT:
            return writing ? "no plug-in writes files of that name" : "no plug-in reads this file";
        case OXA_ERR_UNSUPPORTED:
            return writing ? "the plug-in cannot write such an image"
                           : "the plug-in cannot read such an image";
        case OXA_ERR_COLORS:
            if (writing) return "the plug-in cannot store these colours";
            // When reading, a colour error joins the read errors and is told with its code.
            [[fallthrough]];
        case OXA_ERR_READ:
        case OXA_ERR_REPEAT:
            return (writing ? "the plug-in failed (error " : "the file could not be read (error ") +
                   std::to_string(error) + ")";
        default:
            return std::strerror(error);
    }
}

std::string WriteCause(int error) {
    switch (error) {
        case ENOENT:
            return "the folder does not exist";
        case ENOTDIR:
            return "a part of the path is not a folder";
        case EISDIR:
            return "a folder has that name";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOSPC:
            return "no space left on the device";
        case EDQUOT:
            return "the disk quota is used up";
        case EROFS:
            return "the file system is read-only";
        case ENAMETOOLONG:
            return "the path is too long";
        default:
            // Codes not named here are told as the host's write errors.
            return HostFailure(error, true);
    }
}

std::string WriteFailureText(const std::string& path, int error) {
    return "Cannot write " + path + ": " + WriteCause(error);
}

void TellUnwritten(const std::string& path, int error) {
    CurrentUi().MessageText(WriteFailureText(path, error), MsgButtons::Ok, MsgIcon::Error);
}

bool TellIfUnwritten(bool written, const std::string& path) {
    if (!written) TellUnwritten(path, errno);
    return written;
}

std::string ReadFailure(const std::string& path, int error) {
    struct stat st {};
    // A read error on a regular file smaller than the host's probe size is told as a short file
    // rather than by its code.
    if (error == OXA_ERR_READ && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size < OXA_PROBE_BYTES)
        return "the file is too short to be an image";
    return HostFailure(error, false);
}

}  // namespace tessaro::image_io
