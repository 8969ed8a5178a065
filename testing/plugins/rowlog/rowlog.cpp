/*
 * A test format plug-in for files headed "RECD width height". OXAopen allocates the State;
 * OXAreadinfo or OXAwriteinfo fills it from the header or from the host's info before any rows
 * move; OXAclose frees it. If the header's third word is "raw", rows are stored as RGB after it.
 * Otherwise the header may name a failing row, resolutions and drops, and rows come from
 * rowlog::Pixel. Environment variables can make writing the info, one chosen written row, or the
 * close fail.
 */
#include "testing/plugins/rowlog/rowlog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imagefmt/oxa.h"

namespace {

// calloc zeroes it, so log is null, raw is false and rowsWritten is 0; OXAopen then sets failRow
// to -1 so no row fails unless the header names one.
struct State {
    FILE* file;
    FILE* log;
    int32_t width;
    int32_t height;
    int32_t failRow;
    bool raw;
    int32_t rowsWritten;
};

State* StateOf(OXA_Handle* h) {
    return static_cast<State*>(h->state);
}

// An unset or empty variable gives the fallback; anything else goes through atoi, so text that is
// not a number reads as 0.
int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Opened once per handle, in append mode beside the final file; if fopen fails, log stays null and
// nothing is logged.
void OpenLog(OXA_Handle* h) {
    State* s = StateOf(h);
    if (!s->log) s->log = std::fopen((std::string(h->finalName) + ".log").c_str(), "a");
}

}  // namespace

OXA_EXPORT const OXA_FormatDescriptor OXA_format = {"Row recorder",
                                                    1,
                                                    1,
                                                    "Rowlog",
                                                    "*.rec",
                                                    "",
                                                    4,
                                                    {'R', 'E', 'C', 'D'},
                                                    {},
                                                    1,
                                                    {OXA_CM_TRUECOLOR},
                                                    0,
                                                    {},
                                                    0,
                                                    0,
                                                    {},
                                                    {},
                                                    {},
                                                    {},
                                                    {}};

OXA_EXPORT void* OXAopen(OXA_Handle* h) {
    FILE* f = std::fopen(h->workName, h->mode);
    if (!f) return nullptr;
    State* s = static_cast<State*>(std::calloc(1, sizeof(State)));
    s->file = f;
    s->failRow = -1;
    return s;
}

OXA_EXPORT int OXAreadinfo(OXA_Handle* h, int) {
    State* s = StateOf(h);
    char header[rowlog::kHeaderSize + 1] = {};
    // A short header fails without setting errno.
    if (std::fread(header, 1, rowlog::kHeaderSize, s->file) != rowlog::kHeaderSize) return -1;
    OXA_ImageInfo* info = h->info;
    char word[8] = {};
    int n = std::sscanf(header, "RECD %d %d %7s", &s->width, &s->height, word);
    if (n < 2 || s->width < 0 || s->height < 0) {
        errno = OXA_ERR_READ;
        return -1;
    }
    s->raw = n == 3 && std::strcmp(word, "raw") == 0;
    if (!s->raw) {
        // Fields missing from the header keep their earlier values, so with just "RECD 4 2"
        // failRow stays -1.
        std::sscanf(header, "RECD %*d %*d %d %lf %lf %d %d", &s->failRow, &info->resolutionX,
                    &info->resolutionY, &info->dropX, &info->dropY);
    }
    info->width = s->width;
    info->height = s->height;
    info->colorModel = OXA_CM_TRUECOLOR;
    OpenLog(h);
    return 0;
}

OXA_EXPORT int OXAreadrgb(OXA_Handle* h, int row, uint8_t* rgb) {
    State* s = StateOf(h);
    // The row is logged before the checks, so even rows that fail appear in the log.
    if (s->log) std::fprintf(s->log, "%d\n", row);
    if (row == s->failRow || row < 0 || row >= s->height) return -1;
    if (s->raw) {
        // Raw rows follow the header at width x 3 bytes each: row 2 of width 4 starts 24 bytes
        // after it.
        const long offset = rowlog::kHeaderSize + static_cast<long>(row) * s->width * 3;
        if (std::fseek(s->file, offset, SEEK_SET) != 0) return -1;
        const size_t bytes = static_cast<size_t>(s->width) * 3;
        return std::fread(rgb, 1, bytes, s->file) == bytes ? 0 : -1;
    }
    for (int x = 0; x < s->width; ++x) rowlog::Pixel(x, row, rgb + 3 * x);
    return 0;
}

OXA_EXPORT int OXAwriteinfo(OXA_Handle* h) {
    State* s = StateOf(h);
    OpenLog(h);
    if (s->log) std::fprintf(s->log, "name %.40s\n", h->info->name);
    if (int e = EnvInt("ROWLOG_WRITEINFO_ERRNO", 0)) {
        errno = e;
        return -1;
    }
    s->width = h->info->width;
    s->height = h->info->height;
    char header[rowlog::kHeaderSize];
    std::memset(header, ' ', sizeof header);
    int n = std::snprintf(header, sizeof header, "RECD %d %d raw\n", s->width, s->height);
    // snprintf ends the text with a NUL; overwriting it keeps the header space-padded: "RECD 2 1
    // raw\n" has 13 characters, so byte 13 becomes a space.
    header[n] = ' ';
    return std::fwrite(header, 1, sizeof header, s->file) == sizeof header ? 0 : -1;
}

OXA_EXPORT int OXAwritergb(OXA_Handle* h, const uint8_t* rgb) {
    State* s = StateOf(h);
    // Calls are counted from 0, so ROWLOG_FAIL_WRITE_ROW=0 fails the first row; the default -1
    // never matches.
    if (s->rowsWritten++ == EnvInt("ROWLOG_FAIL_WRITE_ROW", -1)) return -1;
    const size_t bytes = static_cast<size_t>(s->width) * 3;
    return std::fwrite(rgb, 1, bytes, s->file) == bytes ? 0 : -1;
}

OXA_EXPORT int OXAclose(OXA_Handle* h) {
    State* s = StateOf(h);
    if (!s) return 0;
    int result = std::fclose(s->file) == 0 ? 0 : 1;
    if (s->log) std::fclose(s->log);
    std::free(s);
    h->state = nullptr;
    // ROWLOG_CLOSE_FAILS forces a failure only after the files and the state are released.
    return EnvInt("ROWLOG_CLOSE_FAILS", 0) ? 1 : result;
}
