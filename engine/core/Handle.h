// Weak handles. Every scene object and behaviour is an `Object` registered in one
// process-wide handle table (index + generation). A `Ref<T>` names its target by
// handle, so a reference to something destroyed reads as empty instead of
// dangling; `Slot<T>` is the static `instance` slot the game's controllers use,
// built on the same handle so it empties when its scene goes away.
//
// The handle table is the platform layer's one global: handles must stay
// meaningful in static slots that outlive any one World. It is only touched on
// the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    constexpr bool operator==(const Handle&) const = default;
};

class HandleTable {
  public:
    static Handle Register(Object* obj);
    static void Unregister(Handle h);
    static Object* Resolve(Handle h);
    static size_t LiveCount();

  private:
    struct Entry {
        Object* obj = nullptr;
        uint32_t generation = 0;
    };
    static std::vector<Entry>& Entries();
    static std::vector<uint32_t>& FreeList();
};

// Base of everything a weak handle can name. Not copyable: identity matters.
class Object {
  public:
    Object() : handle_(HandleTable::Register(this)) {}
    virtual ~Object() { HandleTable::Unregister(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Handle handle() const { return handle_; }

  private:
    Handle handle_;
};

// A weak reference. `Get()` gives the target or null once it is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* target) { Set(target); }  // NOLINT: implicit from a pointer reads naturally
    void Set(T* target) { handle_ = target ? static_cast<const Object*>(target)->handle() : Handle{}; }
    T* Get() const { return static_cast<T*>(HandleTable::Resolve(handle_)); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { handle_ = {}; }
    Handle handle() const { return handle_; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }

  private:
    Handle handle_;
};

// The static `instance` slot of a controller: empty once its object is gone.
template <class T>
class Slot {
  public:
    T* Get() const { return ref_.Get(); }
    void Set(T* target) { ref_.Set(target); }
    T* operator->() const { return ref_.Get(); }
    explicit operator bool() const { return ref_.Get() != nullptr; }

  private:
    Ref<T> ref_;
};

}  // namespace eng
