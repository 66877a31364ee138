// A virtual X display (Xvfb) for the tests that open real windows: started on a
// display number of its own choosing, told back through a pipe, and ended with
// the object.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/desktop/child_process.h"

namespace desktoptest {

class VirtualDisplay {
public:
    // Starts Xvfb with one screen of w x h; false with `error` when it did not come up.
    bool Start(int w, int h, const std::string& logFile, std::string& error) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe for Xvfb";
            return false;
        }
        const bool started = xvfb_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                          std::to_string(w) + "x" + std::to_string(h) + "x24", "-nolisten", "tcp",
                                          "-noreset"},
                                         {}, logFile, fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (started && std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
            if (::poll(&p, 1, 200) <= 0) continue;
            char c[16];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) {
            error = "Xvfb did not start";
            return false;
        }
        name_ = ":" + number;
        return true;
    }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

private:
    ChildProcess xvfb_;
    std::string name_;
};

}  // namespace desktoptest
