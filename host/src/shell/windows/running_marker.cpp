#include "shell/windows/running_marker.hpp"

#include <windows.h>

namespace rarezaru::shell::windows {

void hold_running_marker() {
    // The handle is never closed: the marker must outlive everything else the process does.
    static const HANDLE marker = ::CreateMutexW(nullptr, FALSE, running_marker_name);
    (void)marker;
}

}  // namespace rarezaru::shell::windows
