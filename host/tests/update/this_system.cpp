#include "this_system.hpp"

#include "test_files.hpp"

#include <chrono>
#include <thread>

namespace rarezaru::update::testing {

#ifdef _WIN32
platform_identity this_system() { return {"windows", "x86_64", "nsis"}; }
std::string other_system_key() { return "linux-x86_64-bin"; }

std::filesystem::path stand_in_installer() { return RAREZARU_TEST_STAND_IN_INSTALLER; }

std::filesystem::path installer_record(const std::filesystem::path& installer) {
    auto record = installer;
    record += ".arguments";
    return record;
}

std::optional<std::string> wait_for_record(const std::filesystem::path& installer) {
    const auto record = installer_record(installer);
    for (int i = 0; i < 1200; ++i) {
        if (std::filesystem::exists(record)) return read_file(record);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}
#else
platform_identity this_system() { return {"linux", "x86_64", "bin"}; }
std::string other_system_key() { return "windows-x86_64-nsis"; }
#endif

}  // namespace rarezaru::update::testing
