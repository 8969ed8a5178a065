// Corvend under the service manager: the same server as in the foreground,
// stopped by the stop request.
#include <cstdio>
#include <mutex>

#include "platform/svcctl/svcctl.h"
#include "service/corvend.h"

namespace svc = kex::svcctl;

namespace {

// g_lock orders the control handler's reads and writes of these globals against service_main's
// updates of the status handle, the state and the server pointer.
std::mutex g_lock;
svc::StatusHandle* g_status = nullptr;
// g_state holds the last state reported, so an interrogate or an unrecognized control reports the
// same state again.
svc::State g_state = svc::State::StartPending;
CorvendServer* g_server = nullptr;  // while it runs
int g_exitCode = 0;
// Set by a stop that arrives before g_server is set; service_main reads it under the lock and then
// skips Run.
bool g_stopRequested = false;

// g_state is updated before SetStatus, so it changes even when the report fails; failure is a
// printf format that takes the error code.
void Report(svc::State state, int exitCode, const char* failure) {
    g_state = state;
    if (!svc::SetStatus(g_status, state, exitCode)) {
        printf(failure, svc::LastError());
        fflush(stdout);
    }
}

void service_control_handler(int control) {
    std::lock_guard<std::mutex> hold(g_lock);
    switch (control) {
        case svc::CONTROL_STOP:
            Report(svc::State::StopPending, 0, "Corvend SetServiceStatus error %d\n");
            g_stopRequested = true;
            // g_server is null until Open has succeeded and after the server has finished, so a
            // stop in those windows only sets the flag.
            if (g_server) g_server->Stop();
            printf("Corvend Leaving Corvend \n");
            fflush(stdout);
            break;
        case svc::CONTROL_INTERROGATE:
            Report(g_state, 0, "Corvend SetServiceStatus error %d\n");
            break;
        default:
            printf("Corvend Unrecognized opcode %d\n", control);
            Report(g_state, 0, "Corvend SetServiceStatus error %d\n");
            break;
    }
}

void service_main() {
    g_state = svc::State::StartPending;
    svc::StatusHandle* status = svc::RegisterControlHandler("Corvend", service_control_handler);
    if (!status) {
        printf("Corvend: RegisterServiceCtrlHandler failed %d\n", svc::LastError());
        fflush(stdout);
        return;
    }
    CorvendServer server(ServerOptionsFromEnvironment());
    bool run = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_status = status;
        Report(svc::State::StartPending, 0, "Corvend: SetServiceStatus error %d\n");
        if (!server.Open()) {
            // Nothing listens: say so rather than report a service that serves nobody.
            for (const ListenFailure& failure : server.ListenFailures())
                printf("Corvend: cannot listen on %s\n", failure.Text().c_str());
            fflush(stdout);
            g_exitCode = -1;
            Report(svc::State::Stopped, 1, "Corvend: SetServiceStatus error %d\n");
            return;
        }
        g_server = &server;
        // g_server is set and the flag is read under the handler's lock, so a stop is either seen
        // here or reaches the server's Stop.
        run = !g_stopRequested;
        if (run) Report(svc::State::Running, 0, "Corvend: SetServiceStatus error %d\n");
    }
    // A stop that comes from now on wakes the loop through the server.
    if (run) server.Run();
    // Runs whether or not Run ran, so no session thread outlives the server on this stack frame.
    server.CloseSessions();
    std::lock_guard<std::mutex> hold(g_lock);
    // Cleared under the lock before the server is destroyed on return, so the handler cannot call
    // Stop on it afterwards.
    g_server = nullptr;
    Report(svc::State::Stopped, 0, "Corvend SetServiceStatus error %d\n");
}

}  // namespace

int RunAsService() {
    if (!svc::RunDispatcher("Corvend", service_main)) {
        const int error = svc::LastError();
        printf("Corvend: StartServiceCtrlDispatcher error (%d)\n", error);
        fflush(stdout);
        return error;
    }
    // g_exitCode is set to -1 only when Open fails; when the dispatcher cannot start, its error
    // code is returned instead.
    return g_exitCode;
}
