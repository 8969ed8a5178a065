// Requests on the spool of print jobs and the print daemon.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "service/files.h"
#include "service/handlers.h"
#include "service/wire.h"
#include "support/sys_file.h"
#include "support/sys_proc.h"

namespace {

// Whether `name` in `dir` is the file open as `fd`.
bool IsSameFile(int fd, int dir, const char* name) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

constexpr size_t kJobChunk = 64 * 1024;

uint32_t Now(const ServiceContext* context) {
    return context->clock ? context->clock() : static_cast<uint32_t>(time(nullptr));
}

bool SendResult(Connection* c, bool ok) {
    const uint8_t answer = ok ? 1 : 0;
    return SendBytes(c, &answer, 1);
}

// Receives n bytes of job data; with outFd >= 0 they are written there and
// *writtenWhole tells whether every byte went in. False when the peer fails.
bool ReceiveJobData(Connection* c, uint32_t n, int outFd, bool* writtenWhole) {
    *writtenWhole = outFd >= 0;
    if (n == 0) return true;
    // Never more memory than the bytes announced, however many that is.
    std::unique_ptr<char[]> chunk(new char[std::min<size_t>(n, kJobChunk)]);
    for (uint32_t left = n; left > 0;) {
        const int piece = static_cast<int>(std::min<size_t>(left, kJobChunk));
        if (!RecvBytes(c, chunk.get(), static_cast<size_t>(piece))) return false;
        if (*writtenWhole && !WriteAll(outFd, chunk.get(), static_cast<size_t>(piece)))
            *writtenWhole = false;
        left -= static_cast<uint32_t>(piece);
    }
    return true;
}

std::atomic<uint32_t> g_tempSequence{0};

// A job name names a file that the spool listing shows: a plain name that
// does not begin with '.'.
bool IsJobName(const std::string& name) {
    return IsPlainName(name) && name[0] != '.';
}

// The hidden file a job is received into, beside its final name.
constexpr char kWorkingSuffix[] = ".part";
constexpr size_t kWorkingNameChars = kJobNameField - 1;

std::string JobWorkingName(const std::string& name, uint32_t sequence) {
    char temp[64];
    snprintf(temp, sizeof temp, ".%.*s.%u%s", static_cast<int>(kWorkingNameChars), name.c_str(),
             sequence, kWorkingSuffix);
    return temp;
}

// Whether `entry` is a name JobWorkingName makes: ".<job name>.<number>.part".
bool IsJobWorkingName(const std::string& entry) {
    const size_t suffix = sizeof kWorkingSuffix - 1;
    if (entry.size() <= suffix + 1 || entry[0] != '.' ||
        entry.compare(entry.size() - suffix, suffix, kWorkingSuffix) != 0)
        return false;
    const std::string stem = entry.substr(1, entry.size() - suffix - 1);
    const size_t dot = stem.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string job = stem.substr(0, dot), number = stem.substr(dot + 1);
    return IsJobName(job) && job.size() <= kWorkingNameChars && !number.empty() &&
           number.size() <= 10 && number.find_first_not_of("0123456789") == std::string::npos;
}

// A job file opened for the spool reply, with the bytes it contributes.
struct SpoolPart {
    kex::Fd file;
    uint64_t size;
};

// Descriptors taken from the budget that all spool replies share.
class SpoolLease {
public:
    SpoolLease(ServiceContext* context, size_t n)
        : budget_(context->spoolFiles),
          n_(n),
          taken_(budget_.Take(n, std::chrono::steady_clock::now() +
                                     std::chrono::seconds(context->timeoutSeconds))) {}
    ~SpoolLease() {
        if (taken_) budget_.Give(n_);
    }
    SpoolLease(const SpoolLease&) = delete;
    SpoolLease& operator=(const SpoolLease&) = delete;
    explicit operator bool() const { return taken_; }

private:
    DescriptorBudget& budget_;
    size_t n_;
    bool taken_;
};

// Sends the count and the parts one after the other through one fixed
// buffer, sent whenever it is full. False when a file yields less than it
// contributes (cut short meanwhile) or the peer fails.
bool StreamReply(Connection* c, uint64_t total, const std::vector<SpoolPart>& parts) {
    std::unique_ptr<char[]> buffer(new char[kJobChunk]);
    PutU32(c, reinterpret_cast<unsigned char*>(buffer.get()), static_cast<uint32_t>(total));
    size_t filled = 4;
    for (const SpoolPart& part : parts) {
        for (uint64_t left = part.size; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kJobChunk - filled));
            if (ReadUpTo(part.file.get(), buffer.get() + filled, n) != static_cast<long>(n))
                return false;
            filled += n;
            left -= n;
            if (filled == kJobChunk) {
                if (!SendBytes(c, buffer.get(), filled)) return false;
                filled = 0;
            }
        }
    }
    return filled == 0 || SendBytes(c, buffer.get(), filled);
}

}  // namespace

SessionStep cmd_spool_contents(Connection* c) {
    const kex::Fd spool = OpenDirBeneath(c->context->baseFd.get(), "spool");
    std::vector<Sys_ListedEntry> files;
    if (spool.valid()) files = ListRegularFiles(spool.get(), "*.spl", SYS_SORT_NAME);
    // The files are held open from the count sent first to their last byte,
    // so that a job removed meanwhile still arrives as counted.
    files.resize(std::min({files.size(), kMaxSpoolFiles, c->context->spoolFiles.Total()}));
    const SpoolLease lease(c->context, files.size());
    if (!lease) return SessionStep::End;

    std::vector<SpoolPart> parts;
    uint64_t total = 0;
    for (const auto& f : files) {
        const auto size = static_cast<uint64_t>(std::max(f.entry.size, 0));
        if (total + size > kMaxSpoolReply) continue;
        struct stat st;
        kex::Fd file = OpenFileBeneath(spool.get(), f.name, &st);
        // A file that shrank since the listing adds nothing; the next one takes its place.
        if (!file.valid() || static_cast<uint64_t>(st.st_size) < size) continue;
        parts.push_back({std::move(file), size});
        total += size;
    }
    // A reply cut short ends the session: the peer sees that it is incomplete.
    return StreamReply(c, total, parts) ? SessionStep::Continue : SessionStep::End;
}

SessionStep cmd_submit_job(Connection* c) {
    char field[kJobNameField];
    uint32_t n = 0;
    if (!RecvField(c, field, sizeof field) || !RecvU32(c, &n)) return SessionStep::End;
    if (n > kCorvendMaxJobBytes) {
        SendResult(c, false);
        return SessionStep::End;
    }
    const std::string name = FieldText(field, sizeof field);
    const kex::Fd spool =
        IsJobName(name) ? OpenDirBeneath(c->context->baseFd.get(), "spool") : kex::Fd();
    // The job is written beside its final name and takes it only when complete.
    const std::string working = JobWorkingName(name, g_tempSequence.fetch_add(1));
    const kex::Fd out(spool.valid()
                          ? openat(spool.get(), working.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664)
                          : -1);
    // Held while the file is written: another server starting on the same
    // directory takes it for one left over, unless locked.
    if (out.valid()) flock(out.get(), LOCK_EX);
    bool whole = false;
    if (!ReceiveJobData(c, n, out.get(), &whole)) {
        if (out.valid()) unlinkat(spool.get(), working.c_str(), 0);
        return SessionStep::End;
    }
    if (!out.valid()) {
        SendResult(c, false);
        return SessionStep::Continue;
    }
    const std::string finalName = name + ".spl";
    // The job survives a crash of the machine once it is answered 1.
    if (!whole ||
        Sys_DurableRename(out.get(), spool.get(), working.c_str(), finalName.c_str()) != 0) {
        unlinkat(spool.get(), working.c_str(), 0);
        // A job answered 0 must not stay to be printed: a client that tries
        // again would get it twice. The rename may have happened before the
        // folder's sync failed.
        if (IsSameFile(out.get(), spool.get(), finalName.c_str()))
            unlinkat(spool.get(), finalName.c_str(), 0);
        SendResult(c, false);
        return SessionStep::Continue;
    }
    Sys_RunProgram(c->context->printd.c_str(), nullptr);
    SendResult(c, true);
    return SessionStep::Continue;
}

SessionStep cmd_new_job_id(Connection* c) {
    const uint32_t number = c->context->jobCounter.fetch_add(1);
    char name[kJobNameField] = {};
    snprintf(name, sizeof name, "%010u%05u", Now(c->context), number % 100000);
    SendBytes(c, name, sizeof name);
    return SessionStep::Continue;
}

SessionStep cmd_delete_job(Connection* c) {
    char field[kJobNameField];
    if (!RecvField(c, field, sizeof field)) return SessionStep::End;
    const std::string name = FieldText(field, sizeof field);
    bool removed = false;
    if (IsJobName(name)) {
        const kex::Fd spool = OpenDirBeneath(c->context->baseFd.get(), "spool");
        removed = spool.valid() && unlinkat(spool.get(), (name + ".spl").c_str(), 0) == 0;
    }
    SendResult(c, removed);
    return SessionStep::Continue;
}

SessionStep cmd_delete_file(Connection* c) {
    char field[kDeletePathField];
    if (!RecvField(c, field, sizeof field)) return SessionStep::End;
    const std::string text = FieldText(field, sizeof field);
    bool removed = false;
    if (!text.empty()) {
        const std::string path = AbsolutePath(text);
        std::string relative = RelativeBelow(path, c->context->base);
        if (relative.empty()) relative = RelativeBelow(path, c->context->baseReal);
        removed = !relative.empty() && RemoveFileBeneath(c->context->baseFd.get(), relative);
    }
    SendResult(c, removed);
    return SessionStep::Continue;
}

SessionStep cmd_printd_handover(Connection* c) {
    // The daemon gets the connection itself as its standard input.
    const char* argv[] = {c->context->printd.c_str(), "-l", nullptr};
    // The daemon waits on the connection as long as it likes.
    SetPeerTimeouts(c->sock.get(), 0);
    const intptr_t pid = Sys_SpawnProgram(argv[0], argv, c->sock.get(), -1);
    if (pid < 0) {
        SetPeerTimeouts(c->sock.get(), c->context->timeoutSeconds);
        return SessionStep::Continue;
    }
    Sys_WaitProgram(pid);
    CloseConnectionSocket(c);
    return SessionStep::Gone;
}

void RemoveStaleJobWorkingFiles(int baseFd) {
    const kex::Fd spool = OpenDirBeneath(baseFd, "spool");
    const int listed = spool.valid() ? dup(spool.get()) : -1;
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0) close(listed);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        if (!IsJobWorkingName(e->d_name)) continue;
        const kex::Fd file(
            openat(spool.get(), e->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (!file.valid() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A lock that cannot be had is a job still being received.
        if (flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
            IsSameFile(file.get(), spool.get(), e->d_name))
            unlinkat(spool.get(), e->d_name, 0);
    }
    closedir(dir);
}
