// Installing, starting, stopping and removing a service through systemctl.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/svcctl/svcctl.h"
#include "platform/svcctl/svcctl_internal.h"

// The process environment, handed unchanged to each spawned systemctl.
extern char** environ;

namespace kex::svcctl {

struct Manager {
    std::string unit_dir;
};

struct Service {
    std::string unit_dir;
    std::string unit;  // "<name>.service"
};

namespace {

// Error number of this thread's last failed call; Fail writes it and LastError reads it, and
// failures on other threads leave it alone.
thread_local int t_error = 0;

using detail::Fail;

// An unset variable and an empty one both give the fallback.
std::string Setting(const char* variable, const char* fallback) {
    const char* value = getenv(variable);
    return value && *value ? value : fallback;
}

std::string UnitPath(const Service* s) {
    return s->unit_dir + "/" + s->unit;
}

// Runs systemctl with the arguments and waits; true when it exits with 0.
bool Systemctl(std::initializer_list<std::string> arguments) {
    const std::string program = SystemctlProgram();
    std::vector<const char*> argv{program.c_str()};
    for (const auto& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 3 and above are closed in the child, so systemctl inherits only standard input,
    // output and error.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr,
                                const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A spawn failure, such as a program not found on PATH, is reported as ERR_FILE_NOT_FOUND; a
    // nonzero exit or death by signal becomes ERR_SERVICE_REQUEST_TIMEOUT.
    if (rc != 0) return Fail(ERR_FILE_NOT_FOUND);
    int status = 0;
    // Retried when a signal interrupts the wait, so an interrupted wait does not count as a
    // failure.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Fail(ERR_SERVICE_REQUEST_TIMEOUT);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail(ERR_SERVICE_REQUEST_TIMEOUT);
    return true;
}

// One word of ExecStart: quoted, with the characters systemd expands escaped.
std::string ExecWord(const std::string& word) {
    // Example: a"b%c$ becomes "a\"b%%c$$", because a backslash or quote gets a backslash before it
    // while % and $ are doubled.
    std::string out = "\"";
    for (char ch : word) {
        if (ch == '\\' || ch == '"') out += '\\';
        if (ch == '%') out += '%';
        if (ch == '$') out += '$';
        out += ch;
    }
    return out + "\"";
}

bool WriteUnit(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    // The unit is written under a .part name and then renamed over the target, so the target never
    // holds a partly written unit; O_NOFOLLOW refuses to write through a link at the .part name.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Fail(ERR_ACCESS_DENIED);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // A short write, a failed close or a failed rename each remove the .part file and report
    // ERR_ACCESS_DENIED.
    if (close(fd) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return Fail(ERR_ACCESS_DENIED);
    }
    return true;
}

}  // namespace

bool detail::Fail(int error) {
    t_error = error;
    return false;
}

int LastError() {
    return t_error;
}

std::string UnitDirectory() {
    return Setting("KEX_SVCCTL_UNIT_DIR", "/etc/systemd/system");
}

std::string SystemctlProgram() {
    return Setting("KEX_SVCCTL_SYSTEMCTL", "systemctl");
}

Manager* OpenManager() {
    const std::string dir = UnitDirectory();
    struct stat st;
    // The unit directory must exist, be a directory and be writable by this process; otherwise the
    // result is nullptr with ERR_ACCESS_DENIED.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
        Fail(ERR_ACCESS_DENIED);
        return nullptr;
    }
    return new Manager{dir};
}

Service* OpenService(Manager* manager, const char* name) {
    if (!manager) {
        Fail(ERR_INVALID_HANDLE);
        return nullptr;
    }
    auto* service = new Service{manager->unit_dir, std::string(name) + ".service"};
    struct stat st;
    // lstat does not follow links, so only a regular file at <dir>/<name>.service counts as an
    // existing service.
    if (lstat(UnitPath(service).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        delete service;
        Fail(ERR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return service;
}

std::string UnitText(const std::string& display_name, const std::string& program,
                     const std::vector<std::string>& arguments) {
    std::string exec = ExecWord(program);
    for (const auto& a : arguments) {
        exec += ' ';
        exec += ExecWord(a);
    }
    return "[Unit]\n"
           "Description=" +
           display_name +
           "\n"
           "After=network.target\n"
           "\n"
           "[Service]\n"
           "Type=notify\n"
           "ExecStart=" +
           exec +
           "\n"
           "\n"
           "[Install]\n"
           "WantedBy=multi-user.target\n";
}

Service* CreateService(Manager* manager, const char* name, const char* display_name,
                       const std::string& program, const std::vector<std::string>& arguments) {
    if (!manager) {
        Fail(ERR_INVALID_HANDLE);
        return nullptr;
    }
    // A line break would end the unit's line and start another setting.
    for (const auto& word : arguments)
        if (word.find('\n') != std::string::npos) return Fail(ERR_INVALID_PARAMETER), nullptr;
    if (program.find('\n') != std::string::npos ||
        std::string(display_name).find('\n') != std::string::npos)
        return Fail(ERR_INVALID_PARAMETER), nullptr;
    auto* service = new Service{manager->unit_dir, std::string(name) + ".service"};
    struct stat st;
    // Anything at the unit path, a regular file or not, makes creation fail with
    // ERR_SERVICE_EXISTS before anything is written.
    if (lstat(UnitPath(service).c_str(), &st) == 0) {
        delete service;
        return Fail(ERR_SERVICE_EXISTS), nullptr;
    }
    // Write, reload and enable run in this order and stop at the first failure; that failure's
    // error number is kept while the unit file is removed and the handle freed.
    if (!WriteUnit(UnitPath(service), UnitText(display_name, program, arguments)) ||
        !Systemctl({"daemon-reload"}) || !Systemctl({"enable", service->unit})) {
        const int error = t_error;
        unlink(UnitPath(service).c_str());
        delete service;
        return Fail(error), nullptr;
    }
    return service;
}

bool StartService(Service* service) {
    return service ? Systemctl({"start", service->unit}) : Fail(ERR_INVALID_HANDLE);
}

bool StopService(Service* service) {
    return service ? Systemctl({"stop", service->unit}) : Fail(ERR_INVALID_HANDLE);
}

bool DeleteService(Service* service) {
    if (!service) return Fail(ERR_INVALID_HANDLE);
    // Disabling comes before removing the file, and a final daemon-reload drops the unit from
    // systemd; the handle is not freed here and still needs CloseService.
    if (!Systemctl({"disable", service->unit})) return false;
    if (unlink(UnitPath(service).c_str()) != 0)
        return Fail(errno == ENOENT ? ERR_SERVICE_DOES_NOT_EXIST : ERR_ACCESS_DENIED);
    return Systemctl({"daemon-reload"});
}

// Both close calls only free the handle, and delete ignores nullptr.
void CloseManager(Manager* manager) {
    delete manager;
}

void CloseService(Service* service) {
    delete service;
}

}  // namespace kex::svcctl
