#pragma once
// Base of everything a handle can point at, and the weak handle itself.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace pb {

class Object {
public:
    Object() : anchor_(std::make_shared<Object*>(this)) {}
    virtual ~Object() { *anchor_ = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    template <typename T>
    friend class Ref;
    // Shared with every handle; cleared when the object goes away so handles read null.
    std::shared_ptr<Object*> anchor_;
};

// A weak handle to an object or component: reads as null once the target is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) anchor_ = static_cast<const Object*>(p)->anchor_;
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (!anchor_ || !*anchor_) return nullptr;
        return static_cast<T*>(*anchor_);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { anchor_.reset(); }

    // Checked down-cast: null when the target is not a U.
    template <typename U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    std::shared_ptr<Object*> anchor_;
};

}  // namespace pb
