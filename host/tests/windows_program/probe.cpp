// What the Wine checks of rarezaru.exe and its installer need from the Windows API:
//   probe dismiss-box SECONDS          waits for Rarezaru's message box, prints its text, presses OK
//   probe version FILE                 prints the version resource's strings, one NAME=VALUE a line
//   probe icon FILE OUT.ico            writes icon group 1 of FILE back out as an .ico file
//   probe install-while-held SETUP DIR [ARGUMENT]...
//       holds the running program's mutex, starts SETUP, and once it has begun waiting checks that
//       DIR has no rarezaru.exe yet; then lets go and prints "untouched" and the installer's status.
// Exit status 0 when it did what was asked, 1 with a line on standard error otherwise.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "probe: %s\n", why.c_str());
    return 1;
}

int dismiss_box(int seconds) {
    for (int tries = 0; tries < seconds * 10; ++tries) {
        if (HWND box = FindWindowW(L"#32770", L"Rarezaru")) {
            // A message box's text is its static control, ID 0xFFFF.
            wchar_t text[4096] = {};
            GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
            std::printf("%s\n", utf8(text).c_str());
            std::fflush(stdout);
            if (!PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0)) return fail("could not press OK");
            return 0;
        }
        Sleep(100);
    }
    return fail("no message box captioned \"Rarezaru\" appeared");
}

int version(const wchar_t* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return fail("no version resource");
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(file, 0, size, data.data())) return fail("the version resource cannot be read");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) return fail("no fixed file info");
    std::printf("FILEVERSION=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)}, unsigned{LOWORD(fixed->dwFileVersionMS)},
                unsigned{HIWORD(fixed->dwFileVersionLS)}, unsigned{LOWORD(fixed->dwFileVersionLS)});
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"ProductName", L"CompanyName", L"FileDescription",
                                L"LegalCopyright", L"OriginalFilename"}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        if (VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value) {
            std::printf("%s=%s\n", utf8(name).c_str(), utf8(value).c_str());
        }
    }
    return 0;
}

#pragma pack(push, 2)
struct group_entry {  // an RT_GROUP_ICON entry
    BYTE width, height, colors, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// An .ico file as the resource compiler found it: the group's entries, each image after them.
int icon(const wchar_t* file, const wchar_t* out_path) {
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return fail("cannot open the file's resources");
    auto resource_bytes = [&](LPCWSTR name, LPCWSTR type) -> std::string {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string{};
    };
    const std::string group = resource_bytes(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    if (group.size() < 6) return fail("no icon group 1");
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    if (group.size() < 6 + count * sizeof(group_entry)) return fail("icon group 1 is cut short");
    std::string directory = group.substr(0, 6), images;
    DWORD offset = 6 + 16u * count;
    for (WORD i = 0; i < count; ++i) {
        group_entry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof(group_entry), sizeof entry);
        const std::string image = resource_bytes(MAKEINTRESOURCEW(entry.id), RT_ICON);
        if (image.size() != entry.bytes) return fail("icon image " + std::to_string(entry.id) + " is missing or of another size");
        directory.append(reinterpret_cast<const char*>(&entry), 12);
        directory.append(reinterpret_cast<const char*>(&offset), 4);
        offset += entry.bytes;
        images += image;
    }
    std::ofstream(std::filesystem::path(out_path), std::ios::binary) << directory << images;
    return 0;
}

// The plugin folders (nsXXXX.tmp) an installer unpacks into the temporary folder once it runs its
// first script call, which is the wait for the program.
std::set<std::filesystem::path> plugin_folders() {
    std::set<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
        const auto name = entry.path().filename().wstring();
        if (name.rfind(L"ns", 0) == 0 && std::filesystem::exists(entry.path() / L"System.dll", error)) found.insert(entry.path());
    }
    return found;
}

int install_while_held(int argc, wchar_t** argv) {
    const std::wstring setup = argv[2];
    const std::filesystem::path folder = argv[3];
    std::wstring line = L"\"" + setup + L"\"";
    for (int i = 4; i < argc; ++i) line += std::wstring(L" ") + argv[i];
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Local\\app.rarezaru.Rarezaru");
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return fail("the running program's mutex is taken already");
    const auto before = plugin_folders();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(setup.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return fail("the installer cannot start");
    }
    bool waiting = false;
    for (int tries = 0; tries < 600 && !waiting; ++tries) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) return fail("the installer ended while the program ran");
        for (const auto& found : plugin_folders()) waiting = waiting || !before.count(found);
        Sleep(100);
    }
    if (!waiting) return fail("the installer did not start its work");
    // Several of its polls go by with the mutex still held.
    Sleep(1500);
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) return fail("the installer ended while the program ran");
    std::error_code error;
    if (std::filesystem::exists(folder / L"rarezaru.exe", error)) return fail("the installer wrote the program while it ran");
    std::printf("untouched\n");
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) return fail("the installer did not end once the program had");
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("installer status %lu\n", static_cast<unsigned long>(status));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring what = argc > 1 ? argv[1] : L"";
    if (what == L"dismiss-box" && argc == 3) return dismiss_box(_wtoi(argv[2]));
    if (what == L"version" && argc == 3) return version(argv[2]);
    if (what == L"icon" && argc == 4) return icon(argv[2], argv[3]);
    if (what == L"install-while-held" && argc >= 4) return install_while_held(argc, argv);
    return fail("usage: probe dismiss-box SECONDS | version FILE | icon FILE OUT.ico | install-while-held SETUP DIR [ARGUMENT]...");
}
