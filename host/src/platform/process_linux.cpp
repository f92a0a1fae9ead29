/*
 * Reads this process's own command line from procfs and starts programs with posix_spawn. What
 * current_launch records is later handed to start_again, which leaves the new process running;
 * run_to_end instead follows its child through a pipe until it ends. Failures come back as text
 * rather than as exceptions.
 */
#include "platform/process.hpp"

#include "platform/platform.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rarezaru::platform {

launch current_launch() {
    launch current;
    current.executable = executable_path().value_or(std::filesystem::path{});
    std::ifstream command_line("/proc/self/cmdline", std::ios::binary);
    // Each argument ends in a NUL, so the bytes "app\0\0x\0" give "app", "" and "x": empty
    // arguments survive. An unreadable file gives no arguments, which start_again makes up for
    // with the executable's path.
    const std::string all((std::istreambuf_iterator<char>(command_line)), std::istreambuf_iterator<char>());
    for (std::size_t start = 0; start < all.size();) {
        const auto end = all.find('\0', start);
        current.arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return current;
}

std::optional<std::string> start_again(const launch& current) {
    const std::string executable = current.executable.string();
    std::vector<char*> argv;
    // The pointers borrow from `current`, and the list must end in a null pointer.
    for (const auto& argument : current.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    const int error = posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return "cannot start " + executable + " again: " + std::strerror(error);
    return std::nullopt;
}

std::variant<finished_program, std::string> run_to_end(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::string("no program to run");
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::array<int, 2> error_pipe{};
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
    // error stays open.
    if (::pipe2(error_pipe.data(), O_CLOEXEC) != 0) return std::string(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, error_pipe[1], STDERR_FILENO);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(error_pipe[1]);
    if (error != 0) {
        ::close(error_pipe[0]);
        return std::string(std::strerror(error));
    }
    finished_program finished;
    std::array<char, 4096> buffer{};
    // Reading stops once the last write end is closed, which is why this process closed its own
    // first. Draining before waitpid matters: a child blocked on a full pipe would never end.
    for (;;) {
        const ssize_t got = ::read(error_pipe[0], buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        finished.error_output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(error_pipe[0]);
    int status = 0;
    pid_t waited = 0;
    do waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    // A child ended by a signal has no exit status and counts as failed.
    finished.succeeded = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return finished;
}

}  // namespace rarezaru::platform
