// Programs and child processes on posix_spawn.
#include "support/sys_proc.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <new>
#include <vector>

// The current environment, passed on to every spawned program.
extern char** environ;

namespace {

// The program path first, then the arguments up to the terminating nullptr.
std::vector<const char*> CollectArgs(const char* path, va_list args) {
    // The caller must end the variable arguments with a null pointer, because that is the only way
    // the loop knows where to stop.
    std::vector<const char*> argv{path};
    while (const char* arg = va_arg(args, const char*)) argv.push_back(arg);
    argv.push_back(nullptr);
    return argv;
}

void ReapInBackground(pid_t pid) {
    // Without captures the lambda converts to a plain function pointer, and the pid travels inside
    // the void* argument.
    auto reap = [](void* arg) {
        const auto child = static_cast<pid_t>(reinterpret_cast<intptr_t>(arg));
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    };
    void* arg = reinterpret_cast<void*>(static_cast<intptr_t>(pid));
    if (Sys_StartThread(reap, arg) < 0)
        reap(arg);  // no thread: wait here rather than leave a zombie
}

void CloseIfOpen(int fd) {
    if (fd >= 0) close(fd);
}

}  // namespace

intptr_t Sys_SpawnProgram(const char* path, const char* const* argv, int stdin_fd, int stdout_fd) {
    if (!path || !argv || !argv[0]) return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    bool ok = true;
    // A negative descriptor leaves that stream inherited. dup2 onto 0 and 1 makes copies without
    // close-on-exec, so the child keeps them even though the pipes were opened with O_CLOEXEC.
    if (stdin_fd >= 0) ok = ok && posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0) == 0;
    if (stdout_fd >= 0) ok = ok && posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1) == 0;
    // Whatever this process holds open, the child sees only its standard streams.
    ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    pid_t pid = -1;
    // A failed setup or a failed spawn gives -1, and the actions are destroyed either way.
    if (ok &&
        posix_spawn(&pid, path, &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return ok ? pid : -1;
}

int Sys_WaitProgram(intptr_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Returns the raw wait status for WIFEXITED and the like. It gives -1 for a bad pid or for a
    // wait that fails other than by EINTR.
    return status;
}

intptr_t Sys_RunProgramV(const char* path, const char* const* argv) {
    const intptr_t pid = Sys_SpawnProgram(path, argv, -1, -1);
    // The background reaper owns this pid, so the caller gets no exit status from it.
    if (pid > 0) ReapInBackground(static_cast<pid_t>(pid));
    return pid;
}

intptr_t Sys_RunProgram(const char* path, ...) {
    va_list args;
    va_start(args, path);
    const std::vector<const char*> argv = CollectArgs(path, args);
    va_end(args);
    return Sys_RunProgramV(path, argv.data());
}

Sys_Child* Sys_OpenChild(const char* path, ...) {
    va_list args;
    va_start(args, path);
    const std::vector<const char*> argv = CollectArgs(path, args);
    va_end(args);

    int out_pipe[2] = {-1, -1};  // child writes [1], we read [0]
    int in_pipe[2] = {-1, -1};   // we write [1], child reads [0]
    // O_CLOEXEC keeps these pipes out of other programs, and the child gets its ends only through
    // dup2.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return nullptr;
    if (pipe2(in_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return nullptr;
    }
    const intptr_t pid = Sys_SpawnProgram(path, argv.data(), in_pipe[0], out_pipe[1]);
    // The child holds its own copies. Closing ours lets this side see end of file when the child
    // exits, and lets the child see end of input once to_child is closed.
    close(in_pipe[0]);
    close(out_pipe[1]);
    auto* child = pid > 0 ? new (std::nothrow)
                                Sys_Child{out_pipe[0], in_pipe[1], static_cast<int>(pid)}
                          : nullptr;
    if (!child) {
        close(out_pipe[0]);
        close(in_pipe[1]);
        if (pid > 0) {
            // With no handle, nothing could stop or reap the child later, so it is killed and
            // reaped now.
            kill(static_cast<pid_t>(pid), SIGKILL);
            Sys_WaitProgram(pid);
        }
    }
    return child;
}

size_t Sys_ReadChild(Sys_Child* child, void* buffer, size_t n) {
    // Returns n only when all n bytes have arrived. A short read, end of file or an error gives 0,
    // and the bytes read so far are lost.
    if (!child || (!buffer && n > 0)) return 0;
    auto* p = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(child->from_child, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return 0;
        got += static_cast<size_t>(r);
    }
    return n;
}

size_t Sys_WriteChild(Sys_Child* child, const void* buffer, size_t n) {
    if (!child || !buffer) return 0;
    // A child that has gone must fail the write, not end this process with
    // SIGPIPE: hold the signal back for this thread and take away the one the
    // write raised.
    sigset_t pipe_signal, previous, pending;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigpending(&pending);
    // A SIGPIPE that was already pending before the write belongs to someone else and is not
    // consumed.
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t r;
    do {
        r = write(child->to_child, buffer, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0 && errno == EPIPE && !was_pending) {
        const timespec now{0, 0};
        // With a zero timeout this only takes the signal the failed write queued and never blocks.
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // A partial write returns its count, and a failure gives 0.
    return r < 0 ? 0 : static_cast<size_t>(r);
}

int Sys_CloseChild(Sys_Child* child) {
    if (!child) return 0;
    CloseIfOpen(child->to_child);
    CloseIfOpen(child->from_child);
    // Sends SIGKILL whether or not the child has already ended. It returns 1 when the pid still
    // existed, which includes a child that exited but was not yet reaped.
    const int killed = kill(child->pid, SIGKILL) == 0 ? 1 : 0;
    // Blocks until the child has gone and reaps it, so no zombie remains.
    Sys_WaitProgram(child->pid);
    delete child;
    return killed;
}
