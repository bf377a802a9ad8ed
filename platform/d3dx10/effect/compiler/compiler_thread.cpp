/*
 * Runs a callable on a new thread with a fixed stack size, waits for it and passes an exception it
 * throws on to the caller.
 */
#include "platform/d3dx10/effect/compiler/compiler_thread.h"

#include <pthread.h>

#include <exception>

namespace platform::effect {
namespace {

struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* Run(void* argument) {
    auto* job = static_cast<Job*>(argument);
    try {
        (*job->work)();
    } catch (...) {
        // An exception that left a thread's start function would end the program, so it is kept
        // for the caller.
        job->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

bool RunOnCompilerStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    Job job{&work, nullptr};
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, kCompilerStackBytes) == 0 &&
                   pthread_create(&thread, &attributes, Run, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return false;
    // The thread uses `job` on this stack frame, so it must finish before the function returns.
    pthread_join(thread, nullptr);
    if (job.failure) std::rethrow_exception(job.failure);
    return true;
}

}  // namespace platform::effect
