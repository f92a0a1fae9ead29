#pragma once

#include <glib-object.h>

#include <utility>

namespace rarezaru::shell::gtk {

// Owns one reference to a GObject: the one place that pairs g_object_ref with g_object_unref.
template <typename T>
class gobject_ptr {
public:
    gobject_ptr() = default;
    // Takes over a reference the caller owns (a "transfer full" return value).
    static gobject_ptr adopt(T* object) { return gobject_ptr{object}; }
    // Adds a reference of its own to an object someone else owns.
    static gobject_ptr share(T* object) { return gobject_ptr{object ? static_cast<T*>(g_object_ref(object)) : nullptr}; }

    gobject_ptr(const gobject_ptr& other) : object_{other.object_ ? static_cast<T*>(g_object_ref(other.object_)) : nullptr} {}
    gobject_ptr(gobject_ptr&& other) noexcept : object_{std::exchange(other.object_, nullptr)} {}
    gobject_ptr& operator=(gobject_ptr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~gobject_ptr() {
        if (object_) g_object_unref(object_);
    }

    [[nodiscard]] T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    explicit gobject_ptr(T* object) : object_{object} {}
    T* object_ = nullptr;
};

}  // namespace rarezaru::shell::gtk
