// Threads and sleeping on pthreads.
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <new>

#include "support/sys_proc.h"

namespace {

// The start record lives on the heap because the new thread may first run after Sys_StartThread
// has returned and its locals are gone.
struct ThreadStart {
    void (*routine)(void*);
    void* arg;
};

// Copies the record and deletes it before calling the routine, so a routine that ends through
// Sys_EndThread leaves no record behind.
void* RunThread(void* p) {
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    start.routine(start.arg);
    return nullptr;
}

}  // namespace

intptr_t Sys_StartThread(void (*routine)(void*), void* arg) {
    if (!routine) return -1;
    auto* start = new (std::nothrow) ThreadStart{routine, arg};
    if (!start) return -1;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete start;
        return -1;
    }
    // Nobody joins these threads, as nobody waits for the platform's.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, RunThread, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return -1;
    }
    // Masking off the sign bit keeps the handle non-negative, so it can never equal the -1 failure
    // value.
    return static_cast<intptr_t>(thread & INTPTR_MAX);
}

void Sys_EndThread() {
    pthread_exit(nullptr);
}

void Sys_Sleep(unsigned milliseconds) {
    if (milliseconds == 0) return;
    // For example, 1500 ms becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the unslept time back into left, so a sleep cut short by a signal resumes
    // with only the remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
