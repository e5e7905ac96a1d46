#include "platform/scene/object.h"

#include <cassert>
#include <vector>

namespace ot {
namespace {
using Slot = detail::ObjectSlot;
struct Registry {
    Registry() { publish(); }
    ~Registry() {  // at exit: refs resolved after this read as absent
        detail::objectSlots = nullptr;
        detail::objectSlotCount = 0;
    }
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a default id never resolves
    std::vector<uint32_t> freeList;
    // Shows the slots to resolve() after they grew (and moved).
    void publish() {
        detail::objectSlots = slots.data();
        detail::objectSlotCount = static_cast<uint32_t>(slots.size());
    }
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
        r.publish();
    }
    r.slots[index].object = this;
    id_ = {index, r.slots[index].generation};
}

Object::~Object() {
    retire();
}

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

}  // namespace ot
