// Requests on the spool of print jobs and the print daemon.
#include <fcntl.h>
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
#include "support/sys_proc.h"

namespace {

constexpr size_t kJobChunk = 64 * 1024;

uint32_t Now(const ServiceContext* context) {
    return context->clock ? context->clock() : static_cast<uint32_t>(time(nullptr));
}

bool SendResult(Connection* c, bool ok) {
    const uint8_t answer = ok ? 1 : 0;
    return SendBytes(c, &answer, 1);
}

// Receives n bytes of job data; with out_fd >= 0 they are written there and
// *written_whole tells whether every byte went in. False when the peer fails.
bool ReceiveJobData(Connection* c, uint32_t n, int out_fd, bool* written_whole) {
    *written_whole = out_fd >= 0;
    if (n == 0) return true;
    // Never more memory than the bytes announced, however many that is.
    std::unique_ptr<char[]> chunk(new char[std::min<size_t>(n, kJobChunk)]);
    for (uint32_t left = n; left > 0;) {
        const int piece = static_cast<int>(std::min<size_t>(left, kJobChunk));
        if (sock_recv_all(c->sock, chunk.get(), piece) != piece) return false;
        if (*written_whole && !WriteAll(out_fd, chunk.get(), static_cast<size_t>(piece)))
            *written_whole = false;
        left -= static_cast<uint32_t>(piece);
    }
    return true;
}

std::atomic<uint32_t> g_temp_sequence{0};

}  // namespace

SessionStep cmd_spool_contents(Connection* c) {
    const Fd spool(OpenDirBeneath(c->context->base_fd, "spool"));
    std::vector<Sys_DirEntry> files;
    if (spool.get() >= 0) files = ListRegularFiles(spool.get(), "*.spl", SYS_SORT_NAME);
    if (files.size() > MAX_SPOOL_FILES) files.resize(MAX_SPOOL_FILES);

    uint64_t listed = 0;
    for (const auto& f : files) listed += static_cast<uint64_t>(std::max(f.size, 0));
    const uint64_t room = std::min(listed, MAX_SPOOL_REPLY);
    std::vector<unsigned char> reply(4 + room);
    uint64_t total = 0;
    for (const auto& f : files) {
        const auto size = static_cast<uint64_t>(std::max(f.size, 0));
        if (total + size > room) continue;
        const Fd file(OpenFileBeneath(spool.get(), f.name, nullptr));
        if (file.get() < 0) continue;
        // A file that shrank since the listing adds nothing; the next one takes its place.
        if (ReadUpTo(file.get(), reply.data() + 4 + total, size) == static_cast<long>(size))
            total += size;
    }
    PutU32(c, reply.data(), static_cast<uint32_t>(total));
    SendBytes(c, reply.data(), 4 + total);
    return SessionStep::Continue;
}

SessionStep cmd_submit_job(Connection* c) {
    char field[JOB_NAME_FIELD];
    uint32_t n = 0;
    if (!RecvField(c, field, sizeof field) || !RecvU32(c, &n)) return SessionStep::End;
    if (n > CORVEND_MAX_JOB_BYTES) {
        SendResult(c, false);
        return SessionStep::End;
    }
    const std::string name = FieldText(field, sizeof field);
    const Fd spool(IsPlainName(name) ? OpenDirBeneath(c->context->base_fd, "spool") : -1);
    // The job is written beside its final name and takes it only when complete.
    char temp[64];
    snprintf(temp, sizeof temp, ".%.15s.%u.part", name.c_str(), g_temp_sequence.fetch_add(1));
    const Fd out(
        spool.get() >= 0
            ? openat(spool.get(), temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664)
            : -1);
    bool whole = false;
    if (!ReceiveJobData(c, n, out.get(), &whole)) {
        if (out.get() >= 0) unlinkat(spool.get(), temp, 0);
        return SessionStep::End;
    }
    if (out.get() < 0) {
        SendResult(c, false);
        return SessionStep::Continue;
    }
    const std::string final_name = name + ".spl";
    if (!whole || renameat(spool.get(), temp, spool.get(), final_name.c_str()) != 0) {
        unlinkat(spool.get(), temp, 0);
        SendResult(c, false);
        return SessionStep::Continue;
    }
    Sys_RunProgram(c->context->printd.c_str(), nullptr);
    SendResult(c, true);
    return SessionStep::Continue;
}

SessionStep cmd_new_job_id(Connection* c) {
    const uint32_t number = c->context->job_counter.fetch_add(1);
    char name[JOB_NAME_FIELD] = {};
    snprintf(name, sizeof name, "%010u%05u", Now(c->context), number % 100000);
    SendBytes(c, name, sizeof name);
    return SessionStep::Continue;
}

SessionStep cmd_delete_job(Connection* c) {
    char field[JOB_NAME_FIELD];
    if (!RecvField(c, field, sizeof field)) return SessionStep::End;
    const std::string name = FieldText(field, sizeof field);
    bool removed = false;
    if (IsPlainName(name)) {
        const Fd spool(OpenDirBeneath(c->context->base_fd, "spool"));
        removed = spool.get() >= 0 && unlinkat(spool.get(), (name + ".spl").c_str(), 0) == 0;
    }
    SendResult(c, removed);
    return SessionStep::Continue;
}

SessionStep cmd_delete_file(Connection* c) {
    char field[DELETE_PATH_FIELD];
    if (!RecvField(c, field, sizeof field)) return SessionStep::End;
    const std::string text = FieldText(field, sizeof field);
    bool removed = false;
    if (!text.empty()) {
        const std::string path = AbsolutePath(text);
        std::string relative = RelativeBelow(path, c->context->base);
        if (relative.empty()) relative = RelativeBelow(path, c->context->base_real);
        removed = !relative.empty() && RemoveFileBeneath(c->context->base_fd, relative);
    }
    SendResult(c, removed);
    return SessionStep::Continue;
}

SessionStep cmd_printd_handover(Connection* c) {
    // The daemon gets the connection itself as its standard input.
    const char* argv[] = {c->context->printd.c_str(), "-l", nullptr};
    const intptr_t pid = Sys_SpawnProgram(argv[0], argv, c->sock, -1);
    if (pid < 0) return SessionStep::Continue;
    Sys_WaitProgram(pid);
    CloseConnectionSocket(c);
    return SessionStep::Gone;
}
