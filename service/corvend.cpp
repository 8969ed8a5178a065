// Corvend's command line: the foreground server and the switches that install,
// start, stop and remove the service.
#include "service/corvend.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/svcctl/svcctl.h"
#include "service/proto/protocol.h"
#include "support/paths.h"
#include "support/sys.h"

namespace svc = kex::svcctl;

int RunAsService();  // service_mode.cpp

namespace {

constexpr const char* kServiceName = "Corvend";

// The steps of a switch on the service manager of this machine. Every step
// runs, whether the one before it succeeded or not; the result is the error
// number of the last step that failed. The handles close in reverse order.
class Steps {
public:
    Steps() : manager(svc::OpenManager()) {
        if (!manager) Failed("Cannot open Control Manager Database on local machine (%d)");
    }
    ~Steps() {
        svc::CloseService(service);
        svc::CloseManager(manager);
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // Notes and prints the failure of the step just taken.
    void Failed(const char* format) {
        error = svc::LastError();
        printf(format, error);
        fflush(stdout);
    }

    svc::Manager* const manager;
    svc::Service* service = nullptr;
    int error = 0;
};

int StopSwitch() {
    Steps steps;
    steps.service = svc::OpenService(steps.manager, kServiceName);
    if (!steps.service) steps.Failed("Cannot open the service Corvend to stop it (error %d)");
    if (!svc::StopService(steps.service))
        steps.Failed("Cannot STOP the service Corvend (error %d)");
    return steps.error;
}

int CreateSwitch() {
    Steps steps;
    // An existing service starts with the configuration it has.
    steps.service = svc::OpenService(steps.manager, kServiceName);
    if (!steps.service) {
        steps.service = svc::CreateService(steps.manager, kServiceName, kServiceName,
                                           kex::ProgramPath(), {"-s"});
        if (!steps.service) steps.Failed("Cannot create the service Corvend (error %d)");
    }
    if (steps.service && !svc::StartService(steps.service))
        steps.Failed("Cannot START the service Corvend (error %d)");
    return steps.error;
}

int DeleteSwitch() {
    Steps steps;
    steps.service = svc::OpenService(steps.manager, kServiceName);
    if (!steps.service)
        steps.Failed(
            "Cannot open the Control Manager Database to delete the service Corvend (error %d)");
    if (!svc::DeleteService(steps.service)) {
        if (svc::LastError() == svc::ERR_SERVICE_DOES_NOT_EXIST)
            steps.error = 0;
        else
            steps.Failed("Cannot delete the service Corvend (error %d)");
    }
    return steps.error;
}

// A whole number from the environment within [low, high]; the fallback when
// the variable is unset, empty or anything else.
long NumberSetting(const char* variable, long low, long high, long fallback) {
    const char* text = getenv(variable);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text, &end, 10);
    return *end == '\0' && errno == 0 && value >= low && value <= high ? value : fallback;
}

int RunForeground() {
    const ServerOptions options = ServerOptionsFromEnvironment();
    if (options.base.empty()) {
        printf("Corvend: the directory \"Calvera\" is not defined\n");
        fflush(stdout);
        return -1;
    }
    return run_net_server(options);
}

}  // namespace

ServerOptions ServerOptionsFromEnvironment() {
    ServerOptions options;
    const char* base = Sys_GetNamedDir("Calvera");
    options.base = base ? base : "";
    options.port = static_cast<int>(NumberSetting(kCorvendPortVariable, 0, 65535, kCorvendPort));
    options.timeoutSeconds = static_cast<int>(
        NumberSetting("KEX_CORVEND_TIMEOUT", 1, 24 * 3600, options.timeoutSeconds));
    if (const char* list = getenv("KEX_CORVEND_LISTEN"); list && *list) {
        std::string text = list;
        for (size_t start = 0; start <= text.size();) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            if (comma > start) options.addresses.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return options;
}

int CorvendMain(int argc, char** argv) {
    // A peer that goes away must never end the process.
    signal(SIGPIPE, SIG_IGN);
    const char* option = argc > 1 ? argv[1] : nullptr;
    if (!option) return RunForeground();
    if (strcmp(option, "-s") == 0) return RunAsService();
    if (strcmp(option, "-k") == 0) return StopSwitch();
    if (strcmp(option, "-c") == 0) return CreateSwitch();
    if (strcmp(option, "-d") == 0) return DeleteSwitch();
    return 0;
}
