#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>

namespace rarezaru::shell::windows {

// A WebView2 handler (an interface of IUnknown and one Invoke) that calls `function`. The web view
// holds its own reference while it may call it; the object goes when the last reference does.
// An exception never crosses into the web view: Invoke then answers E_FAIL.
template <class Interface, class... Arguments>
class com_callback final : public Interface {
public:
    explicit com_callback(std::function<HRESULT(Arguments...)> function) : function_{std::move(function)} {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualGUID(wanted, IID_IUnknown) || IsEqualGUID(wanted, Interface::iid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
        try {
            return function_(arguments...);
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    ~com_callback() = default;
    std::function<HRESULT(Arguments...)> function_;
    std::atomic<ULONG> references_{1};
};

// Hands `function` to `subscribe` (an add_ or create method that takes the handler) as a handler
// object, keeping no reference of its own once the call returns.
template <class Interface, class... Arguments, class Subscribe>
HRESULT with_callback(std::function<HRESULT(Arguments...)> function, Subscribe&& subscribe) {
    auto* handler = new com_callback<Interface, Arguments...>(std::move(function));
    const HRESULT result = subscribe(static_cast<Interface*>(handler));
    handler->Release();
    return result;
}

}  // namespace rarezaru::shell::windows
