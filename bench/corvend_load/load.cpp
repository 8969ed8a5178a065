// Runs many clients against an in-process Corvend on loopback for a bounded
// number of requests and time, checks every answer, and reports the request
// rate and whether any descriptor or thread was left behind.
//
//   corvend_load [--clients N] [--cycles N] [--seconds S] [--no-daemon]
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service/server.h"
#include "svcclient/svcclient.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kJobBytes = 256;
const std::string kPrinters = "lp-east lp-west lp-north";

// Counts only names that do not start with '.', which drops "." and "..". Returns 0 if the
// directory cannot be opened.
size_t CountEntries(const char* dir) {
    size_t n = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}
// Without the descriptor that the count itself opens.
size_t OpenDescriptors() {
    // While /proc/self/fd is listed, opendir holds one descriptor of its own, and it shows up in
    // the count.
    return CountEntries("/proc/self/fd") - 1;
}
size_t Threads() {
    // Each thread of the process has one entry under /proc/self/task, the main thread included.
    return CountEntries("/proc/self/task");
}

// Shared by all client threads: the two counters are atomic, and lock guards jobNames and errors.
struct Totals {
    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> wrong{0};
    std::mutex lock;
    std::set<std::string> jobNames;
    std::vector<std::string> errors;

    // Counts every wrong answer but keeps only the first 10 messages, so the report stays short.
    void Wrong(const std::string& what) {
        ++wrong;
        std::lock_guard<std::mutex> hold(lock);
        if (errors.size() < 10) errors.push_back(what);
    }
};

void RunClient(int port, int cycles, Clock::time_point deadline, const std::string& jobData,
               Totals* totals) {
    // Each client uses this one connection for all its cycles.
    const int s = svc_connect_port("127.0.0.1", port);
    if (s < 0) {
        totals->Wrong("connect " + std::to_string(s));
        return;
    }
    // This 1 MiB buffer is reused for both the spool contents and the printer list.
    std::vector<char> buffer(1 << 20);
    // The deadline is checked only before a cycle starts, so a cycle begun just before it runs to
    // the end. The measured time can therefore exceed --seconds a little.
    for (int i = 0; i < cycles && Clock::now() < deadline; ++i) {
        char name[16];
        // A job id must be exactly 15 characters. Bounding strnlen by 16 keeps it inside the array
        // even if the name is not terminated. A failure ends this client, because every later call
        // needs the name.
        if (svc_new_job_id(s, name) != 1 || strnlen(name, 16) != 15) {
            totals->Wrong("new job id");
            break;
        }
        {
            std::lock_guard<std::mutex> hold(totals->lock);
            // The set spans all clients, so the insert fails when any client got the same name
            // earlier. That is counted as a wrong answer.
            if (!totals->jobNames.insert(std::string(name, 15)).second)
                totals->errors.push_back("job name twice: " + std::string(name, 15)),
                    ++totals->wrong;
        }
        if (svc_submit_job(s, name, jobData.data(), kJobBytes) != 1) totals->Wrong("submit");

        // Every job in the spool has the same bytes; renames make them whole.
        const int n = svc_spool_contents(s, buffer.data(), buffer.size());
        // The spool holds at least this client's own job, so n must be at least 256 and a whole
        // multiple of it. For example, three jobs give 768. A negative error code or a partly
        // copied job fails here.
        if (n < static_cast<int>(kJobBytes) || n % kJobBytes != 0) {
            totals->Wrong("spool contents " + std::to_string(n));
        } else {
            // Each 256-byte slice is compared with jobData.
            for (int off = 0; off < n; off += kJobBytes)
                if (memcmp(buffer.data() + off, jobData.data(), kJobBytes) != 0) {
                    totals->Wrong("spool contents bytes");
                    break;
                }
        }
        uint8_t first = 0;
        const int l = svc_printer_list(s, &first, buffer.data(), buffer.size());
        // The 24-byte list "lp-east lp-west lp-north" must come back split: its first byte in
        // first and the other 23 in the buffer.
        if (l != static_cast<int>(kPrinters.size()) - 1 || first != kPrinters[0] ||
            memcmp(buffer.data(), kPrinters.data() + 1, static_cast<size_t>(l)) != 0)
            totals->Wrong("printer list");
        if (svc_delete_job(s, name) != 1) totals->Wrong("delete job");
        // Five requests per cycle (new id, submit, spool, printer list, delete), counted whether
        // or not the answers were right.
        totals->requests += 5;
    }
    svc_close(s);
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 64, cycles = 100;
    double seconds = 20;
    bool daemon = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Values are clamped: a non-numeric argument gives atoi 0, which becomes 1.
        if (a == "--clients" && i + 1 < argc)
            clients = std::clamp(atoi(argv[++i]), 1, 1024);
        else if (a == "--cycles" && i + 1 < argc)
            cycles = std::clamp(atoi(argv[++i]), 1, 100000);
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::clamp(atof(argv[++i]), 0.1, 600.0);
        else if (a == "--no-daemon")
            daemon = false;
        else {
            // Reached for an unknown flag, or a flag missing its value. Exits with 2 before
            // anything is created.
            fprintf(stderr, "usage: %s [--clients N] [--cycles N] [--seconds S] [--no-daemon]\n",
                    argv[0]);
            return 2;
        }
    }

    char pattern[] = "/tmp/corvend-load-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string base = pattern;
    {
        // The printer list is written into base before the server starts. Its bytes are what
        // RunClient compares against.
        FILE* f = fopen((base + "/.qz-prnlist801").c_str(), "wb");
        fwrite(kPrinters.data(), 1, kPrinters.size(), f);
        fclose(f);
        if (daemon) {
            // The stand-in print daemon: started for every job, does nothing.
            f = fopen((base + "/qz-printd").c_str(), "wb");
            fputs("#!/bin/sh\nexit 0\n", f);
            fclose(f);
            chmod((base + "/qz-printd").c_str(), 0755);
        }
    }
    std::string jobData(kJobBytes, '\0');
    // jobData repeats A to Z: byte 0 is 'A', byte 25 is 'Z', byte 26 is 'A' again, so no byte is
    // zero.
    for (size_t i = 0; i < kJobBytes; ++i) jobData[i] = static_cast<char>('A' + i % 26);

    int exitCode = 0;
    {
        ServerOptions options;
        options.base = base;
        // Port 0 leaves the choice to the server. Clients use server.Port(), read after Open
        // succeeded.
        options.port = 0;
        options.addresses = {"127.0.0.1"};
        CorvendServer server(options);
        if (!server.Open()) {
            fprintf(stderr, "the server does not listen\n");
            return 1;
        }
        std::thread acceptLoop([&] { server.Run(); });
        // The baseline is taken after the accept thread starts, so that thread and the listening
        // socket count as already present.
        const size_t fdsBefore = OpenDescriptors();
        const size_t threadsBefore = Threads();

        Totals totals;
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
        std::vector<std::thread> pool;
        for (int c = 0; c < clients; ++c)
            pool.emplace_back(RunClient, server.Port(), cycles, deadline, jobData, &totals);
        for (auto& t : pool) t.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

        // Sessions end, and the children of the stand-in daemon are reaped, shortly after.
        size_t fdsAfter = 0, threadsAfter = 0, sessions = 0;
        // Polls up to 500 times, 10 ms apart (about 5 s), until no session is open and both counts
        // are back at the baseline. Otherwise the last readings are reported.
        for (int i = 0; i < 500; ++i) {
            sessions = server.OpenSessions();
            fdsAfter = OpenDescriptors();
            threadsAfter = Threads();
            if (sessions == 0 && fdsAfter <= fdsBefore && threadsAfter <= threadsBefore) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Stop comes before join, so that Run returns and the join does not block.
        server.Stop();
        acceptLoop.join();

        const uint64_t requests = totals.requests.load();
        printf("clients %d, requests %llu in %.2f s: %.0f requests/s\n", clients,
               static_cast<unsigned long long>(requests), elapsed, requests / elapsed);
        printf("wrong answers %llu; distinct job names %zu\n",
               static_cast<unsigned long long>(totals.wrong.load()), totals.jobNames.size());
        printf("descriptors %zu -> %zu, threads %zu -> %zu, open sessions %zu\n", fdsBefore,
               fdsAfter, threadsBefore, threadsAfter, sessions);
        for (const auto& e : totals.errors) printf("  %s\n", e.c_str());
        // Exits with 1 on any wrong answer, any extra descriptor or thread, or any session still
        // open.
        if (totals.wrong || fdsAfter > fdsBefore || threadsAfter > threadsBefore || sessions)
            exitCode = 1;
    }
    std::error_code ec;
    // The error_code overload means a failed removal does not throw.
    std::filesystem::remove_all(base, ec);
    printf(exitCode ? "FAILED\n" : "ok\n");
    return exitCode;
}
