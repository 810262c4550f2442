// The main job's time to its first screen on a large register against the six-row demo: the
// stand-in host opens the register on each database, saves the first window it shows and
// exits (offscreen). Prints the best wall time and the peak memory of each, and their ratio
// (aim: the large register within 2 times the demo's time).
#include "bigdemo.h"
#include "hostdb.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int Properties = 120000;
constexpr int Runs = 3;

struct Run {
    double ms = 1e30;    // wall time
    double cpuMs = 1e30; // user and system time: steadier than the wall on a busy machine
    long peakKb = 0;
};

// One start of the host: false when it failed.
bool startHost(const std::string& host, const std::string& folder, const std::string& shot, Run& best)
{
    std::vector<std::string> args{host, "--db", folder, "--screenshot", shot};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t quiet; // the host's notes on its standard error are not figures
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, host.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best.ms = std::min(best.ms, ms);
    auto msOf = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    best.cpuMs = std::min(best.cpuMs, msOf(usage.ru_utime) + msOf(usage.ru_stime));
    best.peakKb = std::max(best.peakKb, usage.ru_maxrss);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string host = (bin / "vorda_host").string();
    // A folder given is kept, with its databases, for a profiler's next run.
    const bool keep = argc > 1;
    const auto dir =
        keep ? std::filesystem::path(argv[1])
             : std::filesystem::temp_directory_path() / ("bench_first_screen_" + std::to_string(::getpid()));
    if (!keep) std::filesystem::remove_all(dir);
    const std::string demo = (dir / "demo").string(), large = (dir / "large").string();
    const std::string shot = (dir / "screen.png").string();
    if (!std::filesystem::exists(demo)) hostdb::openDemo(demo);
    if (!std::filesystem::exists(large)) bench::buildLargeRegister(large, Properties);

    Run small, big;
    bool ok = true;
    for (int i = 0; i < Runs && ok; ++i) ok = startHost(host, demo, shot, small) && startHost(host, large, shot, big);
    if (!keep) std::filesystem::remove_all(dir);
    if (!ok) {
        std::printf("the host failed to show the register\n");
        return 1;
    }
    std::printf("first screen of the register       wall      cpu   peak memory\n");
    std::printf("six-row demo                   %8.0f ms %5.0f ms %8ld KB\n", small.ms, small.cpuMs, small.peakKb);
    std::printf("%d properties              %8.0f ms %5.0f ms %8ld KB\n", Properties, big.ms, big.cpuMs, big.peakKb);
    std::printf("ratio                          %8.2f    %5.2f      (aim: at most 2.00)\n", big.ms / small.ms,
                big.cpuMs / small.cpuMs);
    return 0;
}
