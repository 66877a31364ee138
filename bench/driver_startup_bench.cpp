// The headless driver as a separate program: its start-up to the first answer
// (`frames 1`) against a do-nothing program linked with SQLite and libcurl, and
// the peak memory of a playtest that goes from start-up through the menu into a
// level. Goals: start-up within 1.5x the floor; peak memory at most 25 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
};

// Starts `argv` with pipes on its standard input and output; standard error goes nowhere.
Child Spawn(const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    c.in = toChild[1];
    c.out = fromChild[0];
    return c;
}

// Reads up to the first end of line; false when the child closed its output first.
bool ReadLine(int fd) {
    char ch = 0;
    while (read(fd, &ch, 1) == 1)
        if (ch == '\n') return true;
    return false;
}

// Waits for the child; its peak resident memory in kilobytes.
long Reap(Child& c) {
    if (c.in >= 0) close(c.in);
    char sink[4096];
    while (read(c.out, sink, sizeof sink) > 0) {
    }
    close(c.out);
    int status = 0;
    rusage usage{};
    wait4(c.pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

// Spawn to first answer, timed by hand.
void TimeFirstAnswer(benchmark::State& state, const std::vector<std::string>& args, const char* firstCommand) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Child c = Spawn(args);
        if (c.pid < 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        if (firstCommand) (void)!write(c.in, firstCommand, std::char_traits<char>::length(firstCommand));
        const bool answered = ReadLine(c.out);
        const auto end = std::chrono::steady_clock::now();
        Reap(c);
        if (!answered) {
            state.SkipWithError("no answer");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_DriverFirstAnswer(benchmark::State& state) {
    TimeFirstAnswer(state, {CRADLE_BINARY, "run", "--script", "-"}, "frames 1\n");
}
BENCHMARK(BM_DriverFirstAnswer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartupFloor(benchmark::State& state) { TimeFirstAnswer(state, {CRADLE_STARTUP_FLOOR}, nullptr); }
BENCHMARK(BM_StartupFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

// The loop playtest: start-up, the menu, level 0 played through, the next level, home.
void BM_PlaytestPeakMemory(benchmark::State& state) {
    const std::string dir = std::string(CRADLE_SOURCE_DIR) + "/tests/playtests/";
    long peakKB = 0;
    for (auto _ : state) {
        Child c = Spawn({CRADLE_BINARY, "run", "--config", dir + "loop.config.json", "--script", dir + "loop.script"});
        if (c.pid < 0) {
            state.SkipWithError("cannot start the driver");
            return;
        }
        close(c.in);
        c.in = -1;
        peakKB = std::max(peakKB, Reap(c));
    }
    state.counters["peak_MB"] = static_cast<double>(peakKB) / 1024.0;
}
BENCHMARK(BM_PlaytestPeakMemory)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
