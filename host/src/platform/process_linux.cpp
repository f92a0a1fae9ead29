#include "platform/process.hpp"

#include "platform/platform.hpp"

#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace rarezaru::platform {

launch current_launch() {
    launch current;
    current.executable = executable_path().value_or(std::filesystem::path{});
    std::ifstream command_line("/proc/self/cmdline", std::ios::binary);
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
    for (const auto& argument : current.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) return "cannot start " + executable + " again: " + std::strerror(error);
    return std::nullopt;
}

}  // namespace rarezaru::platform
