/* A stand-in for WebView2Loader.dll beside the run() tests: its entry point hands the call to the
   test program, which plays the runtime. Without the program's part it answers as a loader that
   finds no runtime installed. */
#include <windows.h>

typedef HRESULT(STDAPICALLTYPE* create_function)(PCWSTR, PCWSTR, void*, void*);

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                                                       void* options, void* handler) {
    FARPROC entry = GetProcAddress(GetModuleHandleW(NULL), "rarezaru_test_create_environment");
    create_function played;
    if (!entry) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    played = (create_function)(void (*)(void))entry;
    return played(browser_folder, user_data_folder, options, handler);
}
