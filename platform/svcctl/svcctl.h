// Stand-in for the service control manager, on systemd.
//
// A service is a unit file "<name>.service" in the unit directory, driven with
// the systemctl program. A process that systemd started as a Type=notify
// service runs under the dispatcher, which turns SIGTERM into the stop request
// and reports every state through the notify socket that systemd hands over.
// The unit directory and the systemctl program are settings, taken from the
// environment variables KEX_SVCCTL_UNIT_DIR and KEX_SVCCTL_SYSTEMCTL.
#pragma once

#include <string>
#include <vector>

namespace kex::svcctl {

// Error numbers, as the platform's service manager numbers them.
constexpr int ERR_FILE_NOT_FOUND = 2;
constexpr int ERR_ACCESS_DENIED = 5;
constexpr int ERR_INVALID_HANDLE = 6;
constexpr int ERR_INVALID_PARAMETER = 87;
constexpr int ERR_SERVICE_REQUEST_TIMEOUT = 1053;
constexpr int ERR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr int ERR_FAILED_SERVICE_CONTROLLER_CONNECT = 1063;
constexpr int ERR_SERVICE_EXISTS = 1073;

// The error number of the calling thread's last failed call.
int LastError();

std::string UnitDirectory();     // default "/etc/systemd/system"
std::string SystemctlProgram();  // default "systemctl", looked up on PATH

struct Manager;
struct Service;

// Fails with ERR_ACCESS_DENIED when the unit directory cannot be written.
Manager* OpenManager();
// Fails with ERR_SERVICE_DOES_NOT_EXIST when there is no unit of that name.
Service* OpenService(Manager* manager, const char* name);
// Writes the unit (started at boot, a process of its own, notifying its
// state) that runs `program` with `arguments`, and enables it.
Service* CreateService(Manager* manager, const char* name, const char* display_name,
                       const std::string& program, const std::vector<std::string>& arguments);
bool StartService(Service* service);
bool StopService(Service* service);
// Disables the service and removes its unit.
bool DeleteService(Service* service);
void CloseManager(Manager* manager);
void CloseService(Service* service);

// The unit file's text for a program and its arguments.
std::string UnitText(const std::string& display_name, const std::string& program,
                     const std::vector<std::string>& arguments);

// --- Running as the service ---

enum class State { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };
constexpr int CONTROL_STOP = 1;
constexpr int CONTROL_INTERROGATE = 4;

struct StatusHandle;

// Runs `service_main` on a thread of its own and delivers control requests
// (SIGTERM and SIGINT as CONTROL_STOP) to its handler, until the service
// reports State::Stopped or its main returns without a handler. Fails with
// ERR_FAILED_SERVICE_CONTROLLER_CONNECT when systemd did not start the process.
bool RunDispatcher(const char* name, void (*service_main)());
// Registers the handler of control requests; nullptr outside the dispatcher.
StatusHandle* RegisterControlHandler(const char* name, void (*handler)(int control));
// Reports a state to systemd (starting, running, stopping, stopped).
bool SetStatus(StatusHandle* handle, State state, int exit_code);

}  // namespace kex::svcctl
