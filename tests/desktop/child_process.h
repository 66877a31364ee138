// A child program for the desktop tests: started with its standard output on a
// pipe, read line by line with a bound on every wait, and killed (its whole
// process group) when the object goes, or when the test process itself dies,
// so that no path of a test leaves it running or hangs on it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace desktoptest {

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    ChildProcess() = default;
    ~ChildProcess() { Kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv` with `env` added to this process's environment (an empty value
    // removes the variable); its stderr
    // goes to `stderrFile` (empty: inherited). `keepFd` stays open in the child.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
               const std::string& stderrFile = {}, int keepFd = -1) {
        int out[2];
        if (::pipe(out) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(out[0]);
            ::close(out[1]);
            return false;
        }
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that crashes takes its children along
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            if (!stderrFile.empty()) {
                const int fd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    ::dup2(fd, STDERR_FILENO);
                    ::close(fd);
                }
            }
            const int devNull = ::open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::close(devNull);
            }
            if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
            for (const auto& [name, value] : env)
                if (value.empty())
                    ::unsetenv(name.c_str());
                else
                    ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
        ::close(out[1]);
        out_ = out[0];
        return true;
    }

    bool running() const { return pid_ > 0 && !exited_; }
    const std::vector<std::string>& lines() const { return lines_; }

    // Reads lines until one not read by an earlier wait satisfies `match` (returned),
    // or `seconds` pass, or the output ends.
    std::optional<std::string> WaitForLine(const std::function<bool(const std::string&)>& match, double seconds) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        for (;;) {
            while (scanned_ < lines_.size())
                if (match(lines_[scanned_++])) return lines_[scanned_ - 1];
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (out_ < 0 || left <= 0) return std::nullopt;
            ReadSome(static_cast<int>(left));
        }
    }
    std::optional<std::string> WaitForLineStarting(const std::string& prefix, double seconds) {
        return WaitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, seconds);
    }

    // Waits up to `seconds` for the child to end; its exit status, or -1 when it did not end
    // (or ended by a signal).
    int Wait(double seconds) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        while (pid_ > 0 && !exited_) {
            if (out_ >= 0)
                ReadSome(50);  // keep the pipe drained
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int raw = 0;
            const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                break;
            }
            if (r < 0 || Clock::now() >= end) break;
        }
        return exited_ ? status_ : -1;
    }

    void Signal(int sig) {
        if (running()) ::kill(-pid_, sig);
    }

    // Ends the child: SIGTERM, a short grace, then SIGKILL; always reaps it.
    void Kill() {
        if (running()) {
            Signal(SIGTERM);
            if (Wait(5) < 0 && !exited_) {
                Signal(SIGKILL);
                int raw = 0;
                ::waitpid(pid_, &raw, 0);
                exited_ = true;
            }
        }
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
    }

private:
    // Reads what the child wrote within `ms` milliseconds into whole lines.
    void ReadSome(int ms) {
        if (out_ < 0) return;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            return;
        }
        partial_.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int status_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    size_t scanned_ = 0;
};

// Whether `program` is an executable on PATH.
inline bool OnPath(const std::string& program) {
    const char* path = ::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace desktoptest
