// The base of everything in a scene (scene objects and components), and weak handles.
//
// Every object gets an id (slot index + generation) in one registry. A `Ref<T>` keeps the
// id, not the pointer: once the object is destroyed the slot's generation moves on and the
// ref reads as absent, so a destroyed car or component never dangles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ot {

struct ObjectId {
    uint32_t index = 0;       // slot in the registry; 0 is never used
    uint32_t generation = 0;  // bumped when the slot is freed
    bool operator==(const ObjectId&) const = default;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // False from the moment the object is destroyed (also while its memory still lives).
    bool alive() const { return alive_; }

    // The live object for an id, or null.
    static Object* resolve(ObjectId id);

  protected:
    // Frees the id so every Ref to this object reads as absent; the memory stays valid
    // until the engine reclaims it at the end of the frame.
    void retire();

  private:
    ObjectId id_;
    bool alive_ = true;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The registry's slots as resolve() reads them, kept up to date by the registry: a ref is
// looked up where it is used, hundreds of thousands of times a ride, without a call.
inline const ObjectSlot* objectSlots = nullptr;
inline uint32_t objectSlotCount = 0;
}  // namespace detail

inline Object* Object::resolve(ObjectId id) {
    if (id.index == 0 || id.index >= detail::objectSlotCount) return nullptr;
    const detail::ObjectSlot& slot = detail::objectSlots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

// Weak handle to a scene object or component.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? p->id() : ObjectId{}) {}
    T* get() const { return static_cast<T*>(Object::resolve(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    void reset() { id_ = {}; }
    ObjectId id() const { return id_; }

  private:
    ObjectId id_;
};

}  // namespace ot
