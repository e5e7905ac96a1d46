// The enabled instances of a render component type, kept up to date by the components'
// own onEnable/onDisable, so the renderer walks them each frame without a scene search
// and without allocating.
#pragma once

#include <algorithm>
#include <vector>

namespace ot {

template <class T> class EnabledList {
  public:
    // Every enabled instance on an active object, in the order they were enabled (all
    // engines; the renderer keeps those of its own).
    static const std::vector<T*>& items() { return storage(); }
    static void add(T* item) {
        auto& v = storage();
        if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
    }
    static void remove(T* item) { std::erase(storage(), item); }

  private:
    static std::vector<T*>& storage() {
        static std::vector<T*> list;
        return list;
    }
};

}  // namespace ot
