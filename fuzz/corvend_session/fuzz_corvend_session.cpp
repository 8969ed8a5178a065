// One Corvend session fed with arbitrary bytes over a socket pair, against a
// scratch print-system directory.
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "service/server.h"

namespace {

ServiceContext* Context() {
    static ServiceContext* context = [] {
        static char dir[] = "/tmp/fuzz-corvend-XXXXXX";
        auto* c = new ServiceContext;
        if (!mkdtemp(dir) || !PrepareContext(dir, c)) abort();
        atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return c;
    }();
    return context;
}

// Jobs that earlier inputs stored would make every later input slower.
void EmptySpool(const ServiceContext* context) {
    if (DIR* d = opendir(context->spool.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") unlink((context->spool + "/" + name).c_str());
        }
        closedir(d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    ServiceContext* context = Context();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    // The peer writes the input, then reads every reply until the session closes.
    std::thread peer([&] {
        for (size_t sent = 0; sent < size;) {
            const ssize_t n = send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(pair[1], SHUT_WR);
        char sink[4096];
        while (recv(pair[1], sink, sizeof sink, 0) > 0) {
        }
    });
    Connection c{kex::Fd(pair[0]), 0, context};
    ServeSession(&c);
    c.sock.Reset();
    peer.join();
    close(pair[1]);
    EmptySpool(context);
    return 0;
}
