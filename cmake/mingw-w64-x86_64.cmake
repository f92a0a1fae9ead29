# Builds the host for 64-bit Windows with Debian's mingw-w64, posix thread model (std::thread and
# std::mutex need it). The libraries Debian ships only for Linux come from the prefixes that
# scripts/windows-libraries.sh builds from Debian's source packages; it passes them in
# RAREZARU_WINDOWS_PREFIXES.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Only the cross prefixes are searched for libraries and headers; programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${RAREZARU_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries are built static only.
set(OPENSSL_USE_STATIC_LIBS TRUE)
# pkg-config reads the cross prefixes' .pc files, never the build machine's.
set(pkg_config_dirs)
foreach(prefix IN LISTS RAREZARU_WINDOWS_PREFIXES)
  list(APPEND pkg_config_dirs "${prefix}/lib/pkgconfig" "${prefix}/share/pkgconfig")
endforeach()
list(JOIN pkg_config_dirs ":" pkg_config_dirs)
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# One program file with no compiler runtime beside it: libstdc++, libgcc and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, in a prefix of the build tree's own, made once.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
# try_compile projects read this file too, and need the prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAREZARU_WINDOWS_PREFIXES)
