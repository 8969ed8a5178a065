// Linked into every test program: unless a test names its own, the registry
// files point at paths that can be neither read nor written, so no test (nor a
// program it starts) touches the real settings of the user or the machine.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("KEX_REGISTRY_USER", "/dev/null/kex-test-user", 0);
        setenv("KEX_REGISTRY_MACHINE", "/dev/null/kex-test-machine", 0);
        setenv("KEX_REGISTRY_KEX", "/dev/null/kex-test-registry.kex", 0);
    }
};

const TestEnvironment g_environment;

}  // namespace
