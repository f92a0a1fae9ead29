/*
 * Tells the update tests which platform they update as and, on Windows, supplies an installer
 * program whose bytes are assembled into the test program. Once a test has had that installer
 * started, it polls for the record the installer writes beside itself.
 */
#include "this_system.hpp"

#include "test_files.hpp"

#include <chrono>
#include <thread>

namespace rarezaru::update::testing {

#ifdef _WIN32
platform_identity this_system() { return {"windows", "x86_64", "nsis"}; }
std::string other_system_key() { return "linux-x86_64-bin"; }

// The build's stand-in installer, included byte for byte when this file is compiled.
extern "C" const char rarezaru_stand_in_installer_start[];
extern "C" const char rarezaru_stand_in_installer_end[];
asm(".section .rdata,\"dr\"\n"
    ".global rarezaru_stand_in_installer_start\n"
    "rarezaru_stand_in_installer_start:\n"
    ".incbin \"" RAREZARU_TEST_STAND_IN_INSTALLER "\"\n"
    ".global rarezaru_stand_in_installer_end\n"
    "rarezaru_stand_in_installer_end:\n"
    ".text\n");

// The end label follows the last byte, so the two labels serve as a begin and end pointer.
std::string stand_in_installer() { return {rarezaru_stand_in_installer_start, rarezaru_stand_in_installer_end}; }

std::filesystem::path installer_record(const std::filesystem::path& installer) {
    auto record = installer;
    record += ".arguments";
    return record;
}

std::optional<std::string> wait_for_record(const std::filesystem::path& installer) {
    const auto record = installer_record(installer);
    for (int i = 0; i < 1200; ++i) {
        // Existence is enough: the installer renames a finished file into place, so no
        // half-written record is read.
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
