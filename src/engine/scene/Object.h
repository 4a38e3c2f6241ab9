#pragma once

#include <memory>
#include <stdexcept>

namespace engine {

// Base of everything that lives in a scene. Its liveness token lets references
// find out that the object is gone instead of dangling.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *alive = false; }

    const std::shared_ptr<bool>& AliveToken() const { return alive; }

protected:
    Object() = default;

private:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// A checked reference to a scene object or component: reads as empty once the
// target has been destroyed (at the end of the frame in which Destroy was called).
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target), alive(target ? target->AliveToken() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return alive && *alive ? ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T& Checked() const {
        T* p = Get();
        if (!p) {
            throw std::logic_error("use of a missing or destroyed scene object");
        }
        return *p;
    }

    T* ptr = nullptr;
    std::shared_ptr<bool> alive;
};

} // namespace engine
