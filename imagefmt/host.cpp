// Opening, reading, writing and closing images through the chosen plug-in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "imagefmt/format_table.h"
#include "imagefmt/oxa_host.h"
#include "imagefmt/plugin_files.h"
#include "imagefmt/runword.h"
#include "support/fd.h"
#include "support/paths.h"
#include "support/sys.h"
#include "support/sys_file.h"

namespace {

// The handle the plug-in sees is the first member, so the host finds its own
// bookkeeping from the pointer it handed out.
struct HostHandle {
    OXA_Handle h;
    bool write = false;
    std::string workPath;      // the working file in the target's directory
    kex::Fd workFd;            // the working file as created, open until the close
    bool infoWritten = false;  // OXAwriteinfo succeeded: only then can the image be complete
    int expandWidth = 0;       // values the expansion buffer holds beyond its 512 spare
    // The cause of the first step of a write that failed: the close that
    // follows tells it, whatever the caller and the plug-in did to errno since.
    bool stepFailed = false;
    int stepError = 0;
};
static_assert(offsetof(HostHandle, h) == 0);

HostHandle* Host(OXA_Handle* h) {
    return reinterpret_cast<HostHandle*>(h);
}

uint32_t DefaultSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}
uint32_t DefaultRandom() {
    static std::mutex lock;
    static std::mt19937 gen{std::random_device{}()};
    std::lock_guard guard(lock);
    return gen() & 0x7FFF;
}
uint32_t (*g_seconds)() = DefaultSeconds;
uint32_t (*g_random)() = DefaultRandom;

// Keeps errno across cleanup so callers see the cause of the failure.
class ErrnoKeeper {
public:
    ErrnoKeeper() : saved_(errno) {}
    ~ErrnoKeeper() { errno = saved_; }
    // The cause to report instead (of a failure during the cleanup itself).
    void Report(int error) { saved_ = error; }

private:
    int saved_;
};

template <size_t N>
bool CopyField(char (&field)[N], const std::string& text) {
    if (text.size() >= N) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

std::string PluginMode(const char* mode) {
    std::string m(mode, strnlen(mode, 29));
    if (auto comma = m.find(','); comma != std::string::npos) m.resize(comma);
    if (!m.empty() && m[0] == 'i') m[0] = 'r';
    if (m.find('b') == std::string::npos) m += 'b';
    return m;
}

// Creates the working file exclusively (no link followed) beside the target
// and keeps it open. The plug-in is given a name for that very file, so that
// whatever is planted under the working name meanwhile, its open lands there.
bool CreateWorkingFile(HostHandle* hh, const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    const std::string dir = cut == std::string::npos ? "" : path.substr(0, cut + 1);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%X%X.oxa", g_seconds(), g_random());
        const std::string work = dir + name;
        if (work.size() >= sizeof hh->h.workName) {
            errno = ENAMETOOLONG;
            return false;
        }
        const int fd =
            open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) return false;
            continue;
        }
        hh->workPath = work;
        hh->workFd.Reset(fd);
        const std::string itself = "/proc/self/fd/" + std::to_string(fd);
        // Without /proc the plug-in can only be given the name itself.
        CopyField(hh->h.workName, access(itself.c_str(), F_OK) == 0 ? itself : work);
        return true;
    }
    return false;
}

// A file to read must be a regular file: a pipe or a device would block or
// never end. A missing file is left to the reading itself.
bool ReadableKind(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || S_ISREG(st.st_mode)) return true;
    errno = OXA_ERR_READ;
    return false;
}

void FreeInfoBlocks(OXA_ImageInfo* info) {
    const int inks = info->inks ? std::max(info->inkCount, 0) : 0;
    const int items = inks ? inks : std::max(info->paletteCount, 0);
    OXA_Free(info->palette);
    if (info->inks)
        for (int i = 0; i < inks; ++i) OXA_Free(info->inks[i].levelMap);
    OXA_Free(info->inks);
    if (info->colorways) {
        for (int c = 0; c < info->colorwayCount; ++c) {
            OXA_ColorwayInk* list = info->colorways[c].items;
            if (!list) continue;
            for (int i = 0; i < items; ++i)
                if (list[i].kind == OXA_INK_LEVEL_NAMES) OXA_Free(list[i].value.levelNames.names);
            OXA_Free(list);
        }
    }
    OXA_Free(info->colorways);
    if (info->colorwayDetails) {
        for (int c = 0; c < info->colorwayCount; ++c) {
            OXA_InkDetail* details = info->colorwayDetails[c].inkDetails;
            if (!details) continue;
            for (int i = 0; i < inks; ++i) OXA_Free(details[i].namedValues);
            OXA_Free(details);
        }
    }
    OXA_Free(info->colorwayDetails);
    OXA_Free(info);
}

// The blocks the info record and the buffer slots point to, once the
// plug-in's close has returned.
void FreeBlocks(OXA_Handle* h) {
    if (h->info) FreeInfoBlocks(h->info);
    h->info = nullptr;
    OXA_Free(h->lineBuffer);
    OXA_Free(h->expandBuffer);
    h->lineBuffer = h->expandBuffer = nullptr;
}

// Removes the working file that is still there, unloads the plug-in and frees
// the handle with the working file's descriptor; errno survives.
void Release(HostHandle* hh) {
    ErrnoKeeper keep;
    if (!hh->workPath.empty()) unlink(hh->workPath.c_str());
    if (hh->h.module) Sys_FreeLibrary(hh->h.module);
    delete hh;
}

// Undoes whatever an open did before it failed: the plug-in's close once it
// has a state, the blocks it handed over, then the rest; errno survives.
struct AbandonOpen {
    void operator()(HostHandle* hh) const {
        ErrnoKeeper keep;
        OXA_Handle* h = &hh->h;
        if (h->state && h->close) h->close(h);
        FreeBlocks(h);
        Release(hh);
    }
};
using OpeningHandle = std::unique_ptr<HostHandle, AbandonOpen>;

// The new image takes the target's place in one rename, keeping the old
// target's permission bits; the target is never removed first, and the image
// is on disk before it is taken for saved.
int Commit(HostHandle* hh) {
    const OXA_Handle* h = &hh->h;
    // The working name must still lead to the file the plug-in wrote.
    struct stat mine, named;
    if (fstat(hh->workFd.get(), &mine) != 0 || lstat(hh->workPath.c_str(), &named) != 0 ||
        mine.st_dev != named.st_dev || mine.st_ino != named.st_ino) {
        errno = EEXIST;
        return -1;
    }
    struct stat st;
    if (stat(h->finalName, &st) == 0) fchmod(hh->workFd.get(), st.st_mode & 07777);
    return Sys_DurableRename(hh->workFd.get(), AT_FDCWD, hh->workPath.c_str(), h->finalName);
}

int Unsupported() {
    errno = OXA_ERR_UNSUPPORTED;
    return -1;
}

// A write step's result, its cause kept when it is the first to fail.
int Step(OXA_Handle* h, int result) {
    HostHandle* hh = Host(h);
    if (result != 0 && !hh->stepFailed) {
        hh->stepFailed = true;
        hh->stepError = errno;
    }
    return result;
}

}  // namespace

namespace oxa::testing {
void SetNameSource(uint32_t (*seconds)(), uint32_t (*random)()) {
    g_seconds = seconds ? seconds : DefaultSeconds;
    g_random = random ? random : DefaultRandom;
}
}  // namespace oxa::testing

OXA_Handle* OXA_Open(const char* path, const char* mode) {
    if (!path || !mode || !mode[0]) {
        errno = EINVAL;
        return nullptr;
    }
    oxa::detail::EnsureScanned();
    const std::string pluginMode = PluginMode(mode);
    const bool write = pluginMode[0] == 'w';
    const bool read = pluginMode[0] == 'r';

    if (!write && !ReadableKind(path)) return nullptr;
    const int slot = oxa::detail::FindFormat(path, mode);
    if (slot < 0) return nullptr;

    // Every return before the last undoes, through the owner, what was done.
    OpeningHandle hh(new HostHandle{});
    OXA_Handle* h = &hh->h;
    if (!CopyField(h->finalName, path) || !CopyField(h->workName, path)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    CopyField(h->mode, pluginMode);
    h->module = Sys_LoadLibrary(oxa::detail::PluginPath(slot).c_str(), 1);
    if (!h->module) {
        errno = OXA_ERR_UNSUPPORTED;
        return nullptr;
    }
    auto bind = [h](auto& fn, const char* name) {
        fn =
            reinterpret_cast<std::remove_reference_t<decltype(fn)>>(Sys_GetSymbol(h->module, name));
    };
    bind(h->open, "OXAopen");
    bind(h->readInfo, "OXAreadinfo");
    bind(h->readMulti, "OXAreadmulti");
    bind(h->readRgb, "OXAreadrgb");
    bind(h->readIndex, "OXAreadindex");
    bind(h->writeInfo, "OXAwriteinfo");
    bind(h->writeRaw, "OXAwriteraw");
    bind(h->writeRgb, "OXAwritergb");
    bind(h->writeIndex, "OXAwriteindex");
    bind(h->writeRle, "OXAwriterle");
    bind(h->close, "OXAclose");
    bind(h->setColorways, "OXAsetcolorways");
    if (!h->open || !h->close || (read && !h->readInfo) || (!read && !write)) {
        errno = OXA_ERR_UNSUPPORTED;
        return nullptr;
    }

    if (write) {
        if (const oxa::Status target = oxa::CheckTarget(path); !target.ok()) {
            errno = target.error();
            return nullptr;
        }
        if (!CreateWorkingFile(hh.get(), path)) return nullptr;
        hh->write = true;
    }

    h->state = h->open(h);
    if (!h->state) return nullptr;

    auto* info = static_cast<OXA_ImageInfo*>(OXA_Alloc(sizeof(OXA_ImageInfo)));
    if (!info) return nullptr;
    h->info = info;
    const std::string base = kex::BaseName(path);
    std::memcpy(info->name, base.c_str(), std::min(base.size(), sizeof info->name - 1));
    if (read) {
        struct stat st;
        if (stat(path, &st) == 0)
            info->fileSize = static_cast<int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
        if (h->readInfo(h, mode[0] == 'i' ? 1 : 0) != 0) return nullptr;
    }
    return &hh.release()->h;
}

int OXA_Close(OXA_Handle* h) {
    if (!h) return 0;
    HostHandle* hh = Host(h);
    const bool complete =
        h->info && h->rowsWritten == h->info->height && (!hh->write || hh->infoWritten);
    int result = h->close ? h->close(h) : 0;
    ErrnoKeeper keep;
    FreeBlocks(h);
    if (hh->write) {
        if (complete && result == 0) {
            result = Commit(hh);
            if (result == 0)
                hh->workPath.clear();  // nothing left to remove
            else
                keep.Report(errno);
        } else {
            // An image that was not written whole never replaces the target, and
            // its caller must not take the write for a success.
            if (result == 0) result = -1;
            if (!complete && hh->stepFailed) keep.Report(hh->stepError);
        }
    }
    Release(hh);
    return result;
}

int OXA_ReadRgbLine(OXA_Handle* h, int row, uint8_t* rgb) {
    if (!h || !h->readRgb) return Unsupported();
    errno = 0;
    return h->readRgb(h, row, rgb);
}

int OXA_ReadIndexLine(OXA_Handle* h, int row, int32_t* indices) {
    if (!h || !h->readIndex) return Unsupported();
    errno = 0;
    return h->readIndex(h, row, indices);
}

int OXA_ReadMultiLine(OXA_Handle* h, int row, uint8_t* levels) {
    if (!h || !h->readMulti) return Unsupported();
    errno = 0;
    return h->readMulti(h, row, levels);
}

void OXA_SetColorways(OXA_Handle* h, int colorway) {
    if (h && h->setColorways) h->setColorways(h, colorway);
}

int OXA_WriteInfo(OXA_Handle* h) {
    if (!h || !h->writeInfo || !h->info) return h ? Step(h, Unsupported()) : Unsupported();
    errno = 0;
    if (!h->writeRle && !h->expandBuffer) {
        const int width = std::max(h->info->width, 0);
        h->expandBuffer = OXA_Alloc(int64_t{width} * 2 + 1024);
        if (!h->expandBuffer) {
            errno = ENOMEM;
            return Step(h, -1);
        }
        Host(h)->expandWidth = width;
    }
    const int result = Step(h, h->writeInfo(h));
    Host(h)->infoWritten = result == 0;
    return result;
}

namespace {
int CountRow(OXA_Handle* h, int result) {
    if (result == 0) ++h->rowsWritten;
    return Step(h, result);
}
}  // namespace

int OXA_WriteRgbLine(OXA_Handle* h, const uint8_t* rgb) {
    if (!h) return Unsupported();
    if (!h->writeRgb) return Step(h, Unsupported());
    errno = 0;
    return CountRow(h, h->writeRgb(h, rgb));
}

int OXA_WriteIndexLine(OXA_Handle* h, const uint16_t* indices) {
    if (!h) return Unsupported();
    if (!h->writeIndex) return Step(h, Unsupported());
    errno = 0;
    return CountRow(h, h->writeIndex(h, indices));
}

int OXA_WriteRawLine(OXA_Handle* h, void* arg) {
    if (!h) return Unsupported();
    if (!h->writeRaw) return Step(h, Unsupported());
    errno = 0;
    return CountRow(h, h->writeRaw(h, arg));
}

int OXA_WriteRleLine(OXA_Handle* h, const uint16_t* runs, int shift) {
    if (!h) return Unsupported();
    errno = 0;
    if (h->writeRle) return CountRow(h, h->writeRle(h, runs, shift));
    if (!h->writeIndex || !h->expandBuffer || !h->info) return Step(h, Unsupported());
    // The expansion buffer was sized for the width known at OXA_WriteInfo.
    const int width = h->info->width;
    if (width < 0 || width > Host(h)->expandWidth || shift < 1 || shift > 32)
        return Step(h, Unsupported());
    auto* out = static_cast<uint16_t*>(h->expandBuffer);
    oxa::ExpandRunWords(runs, shift, width, out);
    return CountRow(h, h->writeIndex(h, out));
}
