// Corvend's command line: the foreground server and the switches that install,
// start, stop and remove the service.
#include "service/corvend.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/svcctl/svcctl.h"
#include "service/proto/protocol.h"
#include "support/sys.h"

namespace svc = kex::svcctl;

int RunAsService();  // service_mode.cpp

namespace {

constexpr const char* kServiceName = "Corvend";

void Print(const char* format, int error) {
    printf(format, error);
    fflush(stdout);
}

std::string OwnPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Every step runs, whether the one before it succeeded or not; the result is
// the error number of the last step that failed.
int StopSwitch() {
    int error = 0;
    svc::Manager* manager = svc::OpenManager();
    if (!manager)
        Print("Cannot open Control Manager Database on local machine (%d)",
              error = svc::LastError());
    svc::Service* service = svc::OpenService(manager, kServiceName);
    if (!service)
        Print("Cannot open the service Corvend to stop it (error %d)", error = svc::LastError());
    if (!svc::StopService(service))
        Print("Cannot STOP the service Corvend (error %d)", error = svc::LastError());
    svc::CloseService(service);
    svc::CloseManager(manager);
    return error;
}

int CreateSwitch() {
    int error = 0;
    svc::Manager* manager = svc::OpenManager();
    if (!manager)
        Print("Cannot open Control Manager Database on local machine (%d)",
              error = svc::LastError());
    const std::string program = OwnPath();
    // An existing service starts with the configuration it has.
    svc::Service* service = svc::OpenService(manager, kServiceName);
    if (!service) {
        service = svc::CreateService(manager, kServiceName, kServiceName, program, {"-s"});
        if (!service)
            Print("Cannot create the service Corvend (error %d)", error = svc::LastError());
    }
    if (service && !svc::StartService(service))
        Print("Cannot START the service Corvend (error %d)", error = svc::LastError());
    svc::CloseService(service);
    svc::CloseManager(manager);
    return error;
}

int DeleteSwitch() {
    int error = 0;
    svc::Manager* manager = svc::OpenManager();
    if (!manager)
        Print("Cannot open Control Manager Database on local machine (%d)",
              error = svc::LastError());
    svc::Service* service = svc::OpenService(manager, kServiceName);
    if (!service)
        Print("Cannot open the Control Manager Database to delete the service Corvend (error %d)",
              error = svc::LastError());
    if (!svc::DeleteService(service)) {
        if (svc::LastError() == svc::ERR_SERVICE_DOES_NOT_EXIST)
            error = 0;
        else
            Print("Cannot delete the service Corvend (error %d)", error = svc::LastError());
    }
    svc::CloseService(service);
    svc::CloseManager(manager);
    return error;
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
    if (const char* port = getenv(CORVEND_PORT_VARIABLE); port && *port) {
        char* end = nullptr;
        const long value = strtol(port, &end, 10);
        if (*end == '\0' && value >= 0 && value <= 65535) options.port = static_cast<int>(value);
    } else {
        options.port = CORVEND_PORT;
    }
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

int corvend_main(int argc, char** argv) {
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
