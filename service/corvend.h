// The Corvend program: its switches and the service mode.
#pragma once

#include "service/server.h"

// argv[0] is "xwapp"; only argv[1] is examined. Returns the exit status.
int CorvendMain(int argc, char** argv);

// The server's settings from this process: the named directory "Calvera",
// the port (KEX_CORVEND_PORT, else 51470) and the addresses to listen on
// (KEX_CORVEND_LISTEN, comma-separated, else the host's own).
ServerOptions ServerOptionsFromEnvironment();
