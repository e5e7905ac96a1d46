/*
 * Keeps a process-wide list of canvases, edited as they are enabled and disabled, from which
 * rootCanvases picks one engine's outermost active ones and sorts them for drawing.
 */
#include "platform/ui/ui_canvas.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {
namespace {

// Every enabled canvas of every engine (tests run several engines one after another).
// Weak handles, so a canvas torn down without its callbacks reads as absent.
std::vector<Ref<UiCanvas>>& enabledCanvases() {
    static std::vector<Ref<UiCanvas>> list;
    return list;
}
uint64_t g_enableSeq = 0;

}  // namespace

void UiCanvas::onEnable() {
    enableSeq_ = ++g_enableSeq;
    enabledCanvases().push_back(Ref<UiCanvas>(this));
}

void UiCanvas::onDisable() {
    auto& list = enabledCanvases();
    // Dead handles go along with this canvas's own, so canvases destroyed without their callback
    // do not pile up in the list.
    std::erase_if(list, [this](const Ref<UiCanvas>& r) { return !r || r.get() == this; });
}

void UiCanvas::rootCanvases(const Engine& engine, std::vector<UiCanvas*>& out) {
    out.clear();
    for (const Ref<UiCanvas>& ref : enabledCanvases()) {
        UiCanvas* c = ref.get();
        if (!c || &c->engine() != &engine || !c->isActiveAndEnabled()) continue;
        bool nested = false;
        // An outer canvas counts only while its component is enabled; with that switched off, this
        // one becomes a root again.
        for (SceneObject* p = c->sceneObject().parent(); p && !nested; p = p->parent())
            if (UiCanvas* outer = p->getComponent<UiCanvas>(); outer && outer->enabled())
                nested = true;
        if (!nested) out.push_back(c);
    }
    // enableSeq_ differs for each enabling, so equal orders still sort the same way on each call.
    std::sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->enableSeq_ < b->enableSeq_;
    });
}

void UiCanvas::dumpFields(nlohmann::json& f) const {
    f["sortOrder"] = sortOrder;
    f["navigation"] = navigation;
}

}  // namespace ot
