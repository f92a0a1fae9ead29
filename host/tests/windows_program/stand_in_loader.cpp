// A stand-in for WebView2Loader.dll, as the loader answers on a machine without the WebView2
// Runtime: the entry point is there, and creating an environment fails with "file not found".
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR, void*, void*) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
