// Runs a piece of work in a forked child and reports how it ended and how
// far the child's resident memory rose above what it held when the work
// began. The child's peak is its own, so a test's earlier work cannot hide
// it, and a crash (a stack overflow, say) ends the child, not the test.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/exception.h"

namespace test {

struct child_result {
    bool finished = false;    // the child ran to its end (with or without an exception)
    int signal = 0;           // the signal that ended it, when one did
    std::string reason;       // the reason of the Exception the work raised; empty when none
    std::int64_t peak_growth = 0;  // bytes
    double seconds = 0;
};

inline child_result run_in_child(const std::function<void()>& work)
{
    int pipe_ends[2];
    child_result result;
    if (pipe(pipe_ends) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const std::int64_t start = std::int64_t(usage.ru_maxrss) * 1024;
        const auto began = std::chrono::steady_clock::now();
        std::string reason;
        try {
            work();
        } catch (const Exception& e) {
            reason = *e.reason() ? e.reason() : e.what();
        } catch (const std::exception& e) {
            reason = std::string("std: ") + e.what();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        getrusage(RUSAGE_SELF, &usage);
        const std::int64_t growth = std::int64_t(usage.ru_maxrss) * 1024 - start;
        std::string out(sizeof growth + sizeof seconds, '\0');
        std::memcpy(out.data(), &growth, sizeof growth);
        std::memcpy(out.data() + sizeof growth, &seconds, sizeof seconds);
        out += reason;
        const char* p = out.data();
        for (std::size_t left = out.size(); left > 0;) {
            const ssize_t n = write(pipe_ends[1], p, left);
            if (n <= 0)
                break;
            p += n;
            left -= std::size_t(n);
        }
        _exit(0);
    }
    close(pipe_ends[1]);
    std::string in;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        in.append(buffer, std::size_t(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in.size() >= sizeof(std::int64_t) + sizeof(double)) {
        result.finished = true;
        std::memcpy(&result.peak_growth, in.data(), sizeof result.peak_growth);
        std::memcpy(&result.seconds, in.data() + sizeof result.peak_growth, sizeof result.seconds);
        result.reason = in.substr(sizeof(std::int64_t) + sizeof(double));
    }
    return result;
}

}  // namespace test
