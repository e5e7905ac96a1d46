#include "platform/scene/object.h"

#include <cassert>
#include <vector>

namespace ot {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a default id never resolves
    std::vector<uint32_t> freeList;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Object::Object() {
    Registry& r = registry();
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].object = this;
    id_ = {index, r.slots[index].generation};
}

Object::~Object() { retire(); }

void Object::retire() {
    if (!alive_) return;
    alive_ = false;
    Registry& r = registry();
    Slot& slot = r.slots[id_.index];
    assert(slot.object == this);
    slot.object = nullptr;
    ++slot.generation;
    r.freeList.push_back(id_.index);
}

Object* Object::resolve(ObjectId id) {
    const Registry& r = registry();
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace ot
