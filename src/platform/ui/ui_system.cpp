/*
 * Flattens the active UI trees into a list of laid-out entries, routes pointer, key and gamepad
 * input to controls through that list, and walks the trees again to draw them. Entries are stored
 * in drawing order, so reading them backwards finds the topmost one under a point. Input methods
 * call ensureLayout() before they search the list, and steps that may change the scene set
 * layoutDirty_ so that the next search sees fresh rectangles. An open drop-down list takes input
 * first, then a focused text field, then the selected control. The navigation group on top limits
 * which controls can be selected.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <limits>

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/nav_group.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_style.h"

namespace ot {
namespace {

// Rectangles that do not meet give a size of 0, not a negative one: spans 0..10 and 20..30 start
// at 20 with width max(0, 10 - 20) = 0. isNavCandidate() relies on this to drop controls clipped
// away entirely.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vec2 centre(const Rect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Unit steps in canvas space, where y grows downwards, so Up is negative.
Vec2 dirVector(NavDir d) {
    switch (d) {
    case NavDir::Left:
        return {-1, 0};
    case NavDir::Right:
        return {1, 0};
    case NavDir::Up:
        return {0, -1};
    case NavDir::Down:
        return {0, 1};
    }
    return {0, 0};
}

// The object's first enabled control.
// A node's own control (its first enabled one) and whether it stops the pointer, in one look
// at its components.
struct NodeUi {
    Selectable* own = nullptr;
    bool target = false;
    NavGroup* group = nullptr;
};
NodeUi nodeUi(const SceneObject& o) {
    NodeUi n;
    // Disabled components count for nothing here. The first enabled control wins, one enabled
    // element with raycastTarget is enough to make the node a target, and of several enabled
    // groups the last one is kept.
    for (const auto& c : o.components()) {
        if (auto* g = componentAs<NavGroup>(c.get()); g && c->alive() && c->enabled()) n.group = g;
        auto* e = componentAs<UiElement>(c.get());
        if (!e || !c->alive() || !c->enabled()) continue;
        if (!n.own) n.own = componentAs<Selectable>(e);
        n.target = n.target || e->raycastTarget;
    }
    return n;
}

Selectable* ownControl(const SceneObject& o) {
    return nodeUi(o).own;
}

constexpr Vec4 kListBack{0.10f, 0.11f, 0.14f, 1.0f};  // opaque: nothing shows through a list
// This table and the two below share one index, in the order left, right, up, down. The stick
// array in readInput() follows the same order, so a change to one must be made in the others too.
constexpr Key kArrowKeys[4] = {Key::LeftArrow, Key::RightArrow, Key::UpArrow, Key::DownArrow};
constexpr GamepadButton kDpad[4] = {GamepadButton::DpadLeft, GamepadButton::DpadRight,
                                    GamepadButton::DpadUp, GamepadButton::DpadDown};
constexpr NavDir kDirs[4] = {NavDir::Left, NavDir::Right, NavDir::Up, NavDir::Down};
constexpr double kRepeatDelay = 0.45, kRepeatInterval = 0.12;  // held arrow keys, seconds

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    // Clearing a vector keeps its capacity, so with this room set aside the layouts of an ordinary
    // screen need not allocate.
    canvases_.reserve(8);
    groups_.reserve(16);
    entries_.reserve(256);
    keyHolds_.reserve(8);
    engine_.addSystem(this);
}

UiSystem::~UiSystem() {
    // The engine's list holds a plain pointer to this system, so it has to be taken out before the
    // object goes.
    engine_.removeSystem(this);
}

UiSystem* UiSystem::of(const Engine& engine) {
    for (EngineSystem* s : engine.systems())
        if (auto* ui = dynamic_cast<UiSystem*>(s)) return ui;
    return nullptr;
}

// --- frame ---------------------------------------------------------------------------------

void UiSystem::beginFrame() {
    // While this is set, ensureLayout() reuses the current layout until something marks it dirty.
    // Hidden fields and lists are let go before readInput(), so that this frame's keys and clicks
    // do not go to them.
    inFrame_ = true;
    // Without drawing (headless) the layout waits until input needs it, which in most frames
    // none does.
    if (drawing_)
        layout();
    else
        layoutDirty_ = true;
    Selectable::releaseHidden(engine_);
    if (InputField* f = focusedField(); f && !f->isActiveAndEnabled()) focus(nullptr);
    if (Dropdown* d = openDropdown(); d && !d->isActiveAndEnabled()) closeDropdown();
    readInput();
    inFrame_ = false;
}

void UiSystem::render() {
    if (drawing_) record(Canvas2D::current());
}

// --- layout --------------------------------------------------------------------------------

void UiSystem::layout() {
    entries_.clear();
    groups_.clear();
    // Canvases come in drawing order and each tree is walked parent first, which puts entries_ in
    // drawing order as well. The group pushed last is therefore the one drawn on top.
    UiCanvas::rootCanvases(engine_, canvases_);
    for (UiCanvas* c : canvases_)
        layoutWalk(c->sceneObject(), uiScreenRect(), uiScreenRect(), nullptr, c->navigation,
                   nullptr, true);
    topGroupNow_ = groups_.empty() ? nullptr : groups_.back();
    layoutDirty_ = false;
    // The list is placed from its drop-down's entry, and syncGroup() tests candidates against the
    // entries and the top group, so both steps have to follow the walk.
    updateListGeometry();
    syncGroup();
}

NavGroup* UiSystem::topGroup() {
    ensureLayout();
    return topGroupNow_;
}

Selectable* UiSystem::groupDefault(NavGroup& group) {
    // A control qualifies only if this is its nearest enclosing group; one inside a nested group
    // belongs to that inner group.
    auto reachable = [&](Selectable* s) {
        const Entry* e = s ? entryOf(*s) : nullptr;
        return e && e->group == &group && isNavCandidate(*e);
    };
    // Tries the remembered control, then the group's configured first one, then the first
    // reachable one in drawing order. The result is null when none can be reached.
    if (Selectable* s = group.lastSelected_.get(); group.rememberSelection && reachable(s))
        return s;
    if (Selectable* s = group.firstSelected.get(); reachable(s)) return s;
    for (const Entry& e : entries_)
        if (e.group == &group && isNavCandidate(e)) return e.own;
    return nullptr;
}

// Called after every layout: a group that came on top takes the selection, and a selection
// that went away (a bought item's button hides) goes back to the group's main control.
void UiSystem::syncGroup() {
    NavGroup* top = topGroupNow_;
    Selectable* sel = selected_.get();
    if (top != topGroup_.get()) {
        // The group being left remembers the selection for its return. A selection without an
        // entry is accepted too, because a group that closes by hiding takes its controls out of
        // the layout before this runs.
        if (NavGroup* old = topGroup_.get(); old && sel)
            if (const Entry* e = entryOf(*sel); !e || e->group == old) old->lastSelected_ = sel;
        topGroup_ = top;
        if (!top) {
            select(nullptr);  // what it held is closed
            return;
        }
        select(groupDefault(*top));
        // The ring appears at once for someone using keys or a gamepad, but stays hidden if the
        // last input was a pointer press.
        navShown_ = !pointerLast_ && selected_.get() != nullptr;
        return;
    }
    if (!top) return;
    const Entry* e = sel ? entryOf(*sel) : nullptr;
    if (e && e->group == top && isNavCandidate(*e)) return;
    // With no reachable control in the group the selection is left as it was; submit() tests it
    // again before acting on it.
    if (Selectable* s = groupDefault(*top)) select(s);
}

void UiSystem::ensureLayout() {
    // Outside beginFrame() the caller may have changed the scene without marking anything, so each
    // call lays out afresh. Inside it, one layout serves until it is marked dirty.
    if (!inFrame_ || layoutDirty_) layout();
}

void UiSystem::layoutWalk(SceneObject& o, const Rect& parent, const Rect& clip, Selectable* handler,
                          bool navigation, NavGroup* group, bool root) {
    if (!o.activeInHierarchy()) return;
    const Rect r = root ? uiScreenRect() : uiChildRect(o, parent);
    const NodeUi ui = nodeUi(o);
    Selectable* own = ui.own;
    // Children inherit the nearest control above them as their handler, so a press on a label or
    // icon inside a button reaches the button. A node with a control of its own takes over for its
    // subtree.
    if (own) handler = own;
    if (ui.group) {
        group = ui.group;
        groups_.push_back(group);
    }
    // A node with a control is recorded even if its raycastTarget is off. A target with no control
    // at or above it is recorded with a null handler, which lets a plain panel stop the pointer.
    if (own || ui.target) entries_.push_back(Entry{&o, own, handler, r, clip, navigation, group});
    // A mask clips its children but not itself, and nested masks narrow the clip step by step.
    // drawWalk() pushes its clip at the same point, so what can be hit matches what is visible.
    Rect childClip = clip;
    if (o.getComponent<RectMask>()) childClip = intersect(clip, r);
    for (SceneObject* child : o.children())
        layoutWalk(*child, r, childClip, handler, navigation, group, false);
}

// Answers from the last layout without refreshing it. Objects that have neither a control nor a
// pointer target have no entry and give false, leaving out untouched.
bool UiSystem::laidOutRect(const SceneObject& object, Rect& out) const {
    for (const Entry& e : entries_)
        if (e.object == &object) {
            out = e.rect;
            return true;
        }
    return false;
}

// The result points into entries_, so it must not be kept across a call that may lay out again.
// Only the first enabled control of an object is found this way.
const UiSystem::Entry* UiSystem::entryOf(const Selectable& s) const {
    for (const Entry& e : entries_)
        if (e.own == &s) return &e;
    return nullptr;
}

Selectable* UiSystem::hitTest(Vec2 p) {
    ensureLayout();
    return hitLaidOut(p);
}

// Searches without refreshing the layout, because layout() itself gets here through syncGroup()
// and isNavCandidate(). Outside a frame, calling ensureLayout() at this point would start another
// layout without end.
Selectable* UiSystem::hitLaidOut(Vec2 p) const {
    // The first match from the back ends the search even when its handler is null, so a panel
    // without a control hides the buttons beneath it.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->rect.contains(p) && it->clip.contains(p)) return it->handler;
    return nullptr;
}

// --- pointer -------------------------------------------------------------------------------

void UiSystem::setHovered(Selectable* s) {
    if (Selectable* old = hovered_.get(); old && old != s) old->hovered_ = false;
    hovered_ = s;
    if (s) s->hovered_ = true;
}

void UiSystem::pointer(Vec2 position, bool held) {
    ensureLayout();
    // Press and release are found by comparing with the previous call. The stored state is updated
    // before the early returns below, so that a press handled by the list is not seen as new on
    // the next call.
    const bool down = held && !pointerHeld_;
    const bool up = !held && pointerHeld_;
    const bool moved = position != pointerPos_;
    pointerHeld_ = held;
    pointerPos_ = position;

    // An open list takes the pointer first: a row chooses, anywhere else closes it.
    if (openDropdown() && (down || capture_ == Capture::List)) {
        listHover_ = listRowAt(position);
        if (down) {
            capture_ = Capture::List;
            // listPressed_ keeps where the press began: a row index, -2 for the drop-down's own
            // box, or -1 for none. A press elsewhere closes the list and is swallowed until
            // release, so it does not also activate what lies under it.
            const Entry* e = entryOf(*dropdown_.get());
            if (listHover_ >= 0)
                listPressed_ = listHover_;
            else if (e && e->rect.contains(position))
                listPressed_ = -2;
            else {
                listPressed_ = -1;
                closeDropdown();
                capture_ = Capture::Swallow;
            }
        } else if (up) {
            Dropdown* d = openDropdown();
            // A row is chosen only if press and release fall on the same one; sliding off it
            // leaves the list open. The row is copied first because closeDropdown() resets
            // listPressed_ to -1, and closing comes before setValue() so that code run by the
            // change finds no open list.
            if (const int row = listPressed_; row >= 0 && listHover_ == row) {
                closeDropdown();
                d->setValue(row);
            } else if (listPressed_ == -2) {
                const Entry* e = entryOf(*d);
                if (e && e->rect.contains(position)) closeDropdown();
            }
            listPressed_ = -1;
            capture_ = Capture::None;
        }
        layoutDirty_ = true;
        return;
    }
    // Moving over an open list without pressing only highlights rows; controls underneath lose
    // their hover.
    if (openDropdown()) {
        listHover_ = listRowAt(position);
        setHovered(nullptr);
        return;
    }
    if (capture_ == Capture::Swallow) {
        if (up) capture_ = Capture::None;
        return;
    }

    Selectable* hit = hitTest(position);
    if (down) {
        // Hides the selection ring, and pointerLast_ keeps syncGroup() from showing it again if
        // this press opens a new group.
        navShown_ = false;
        pointerLast_ = true;
        capture_ = Capture::None;
        // A press anywhere but on the focused field ends its edit.
        if (InputField* f = focusedField(); f && hit != f) {
            focus(nullptr);
            hit = hitTest(position);
        }
        if (hit && hit->canInteract()) {
            const Entry* e = entryOf(*hit);
            // The press is recorded before the control is told, so code that runs inside press()
            // already finds it captured.
            pressed_ = hit;
            capture_ = Capture::Control;
            hit->press(Selectable::kPointer,
                       PointerData{position, e ? e->rect : uiRectOf(hit->sceneObject())});
            layoutDirty_ = true;
        }
    }
    // This also runs in the call that began the press, so a press arriving together with a
    // movement drags the control to that point straight away.
    if (Selectable* p = pressed_.get(); p && capture_ == Capture::Control) {
        if (moved) {  // the release point counts as the last drag
            const Entry* e = entryOf(*p);
            p->drag(PointerData{position, e ? e->rect : uiRectOf(p->sceneObject())});
            hit = hitTest(position);
        }
        p->pointerOutside_ = hit != p;
        if (up) {
            // The press is forgotten before release() runs. Its second argument says whether the
            // pointer is still over the control: pressing one button and letting go over another
            // passes false.
            pressed_.reset();
            capture_ = Capture::None;
            p->release(Selectable::kPointer, hit == p);
            layoutDirty_ = true;
            hit = hitTest(position);
        }
    } else if (up) {
        // Ends presses that no control holds, such as one on empty space, or one begun on a list
        // that a key closed before the button came up.
        pressed_.reset();
        capture_ = Capture::None;
    }
    // While a press is held its control stays the hovered one, even with the pointer outside it or
    // over another control.
    setHovered(held && pressed_ ? pressed_.get() : hit);
}

// --- keys ----------------------------------------------------------------------------------

bool UiSystem::key(Key k, bool down, bool shift) {
    ensureLayout();
    if (!down) {
        bool used = false;
        // The index moves on only when nothing was erased, since erasing shifts the next hold into
        // the same place. The reference is copied out first because the hold is gone by the time
        // release() runs. One key can hold several controls, so the loop does not stop at the
        // first.
        for (size_t i = 0; i < keyHolds_.size();) {
            if (keyHolds_[i].key != k) {
                ++i;
                continue;
            }
            Ref<Selectable> c = keyHolds_[i].control;
            keyHolds_.erase(keyHolds_.begin() + static_cast<long>(i));
            if (Selectable* s = c.get()) {
                s->release(Selectable::kKey, true);
                layoutDirty_ = true;
            }
            used = true;
        }
        return used;
    }

    // Typing into the focused field.
    if (InputField* f = focusedField()) {
        // Returning true marks the key as used, which keeps readInput() from treating the same
        // Return as a submit and pressing the selected control.
        if (k == Key::Return) {
            focus(nullptr);
            return true;
        }
        if (k == Key::Backspace) {
            f->backspace();
            return true;
        }
        // Once textInput() has been called, characters come from there; turning keys into letters
        // as well would enter each one twice.
        if (textEvents_) return false;  // characters arrive as text
        char c = 0;
        if (k >= Key::A && k <= Key::Z)
            c = static_cast<char>((shift ? 'A' : 'a') +
                                  (static_cast<int>(k) - static_cast<int>(Key::A)));
        else if (k >= Key::Num0 && k <= Key::Num9)
            c = static_cast<char>('0' + (static_cast<int>(k) - static_cast<int>(Key::Num0)));
        else if (k == Key::Space)
            c = ' ';
        if (c) {
            f->appendText(std::string_view(&c, 1));
            return true;
        }
        // Other keys are reported as unused, so Escape still reaches cancel() and ends the edit.
        // They return before the loop below, so typing does not press controls bound to keys.
        return false;
    }

    // Controls bound to the key, visible and interactable, are held down by it.
    bool used = false;
    // An index is used because press() may lead to another layout, which would invalidate an
    // iterator into entries_.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Selectable* s = entries_[i].own;
        if (!s || s->keyBinding != k || !s->canInteract() || !inTopGroup(entries_[i])) continue;
        // A second key-down without a release between does not press a control this key already
        // holds.
        if (std::any_of(keyHolds_.begin(), keyHolds_.end(),
                        [&](const KeyHold& h) { return h.key == k && h.control.get() == s; }))
            continue;
        keyHolds_.push_back(KeyHold{Ref<Selectable>(s), k});
        s->press(Selectable::kKey, PointerData{std::nullopt, entries_[i].rect});
        used = true;
    }
    if (used) layoutDirty_ = true;
    return used;
}

void UiSystem::textInput(std::string_view utf8) {
    textEvents_ = true;
    if (InputField* f = focusedField()) f->appendText(utf8);
}

// --- navigation ----------------------------------------------------------------------------

bool UiSystem::isNavCandidate(const Entry& e) const {
    Selectable* s = e.own;
    if (!s || !e.navigation || !s->navigable || !s->canInteract() || !inTopGroup(e)) return false;
    // The test point is the middle of the visible part: a button spanning 0..100 but clipped to
    // 0..40 is tested at 20. Testing at 50 would miss it although part of it is in view.
    const Rect vis = intersect(e.rect, e.clip);
    if (vis.w <= 0 || vis.h <= 0) return false;
    // Covered controls (the HUD under a pause panel) cannot be reached.
    return hitLaidOut(centre(vis)) == s;
}

void UiSystem::select(Selectable* s) {
    if (Selectable* old = selected_.get(); old && old != s) old->selected_ = false;
    selected_ = s;
    if (s) s->selected_ = true;
}

void UiSystem::navigate(NavDir dir) {
    ensureLayout();
    pointerLast_ = false;
    // Up and Down stop at the ends of the list without wrapping. Left and Right do nothing while
    // it is open, but are still kept from the controls behind it.
    if (Dropdown* d = openDropdown()) {
        const int n = static_cast<int>(d->options.size());
        if (dir == NavDir::Up) listCursor_ = std::max(0, listCursor_ - 1);
        if (dir == NavDir::Down) listCursor_ = std::min(n - 1, listCursor_ + 1);
        navShown_ = true;
        return;
    }
    if (focusedField()) return;

    const Entry* current = nullptr;
    if (Selectable* s = selected_.get())
        if (const Entry* e = entryOf(*s); e && isNavCandidate(*e)) current = e;
    // Without a reachable selection, the first press only picks the first candidate in drawing
    // order and does not move on from it.
    if (!current) {
        for (const Entry& e : entries_)
            if (isNavCandidate(e)) {
                select(e.own);
                navShown_ = true;
                return;
            }
        return;
    }
    navShown_ = true;
    // The control gets the direction first: an ungrouped toggle that is off uses Right to turn on,
    // and the selection stays where it is.
    if (current->own->move(dir)) return;

    // The nearest control ahead, measured between the rectangles' facing edges; a control off
    // to the side counts its sideways gap four times, so the row or column in line wins (a
    // slider under a switch it overlaps is reached before a button far below in the switch's
    // own column). A control more beside than ahead is not in that direction at all. Ties go
    // to the nearer centre.
    const Vec2 d = dirVector(dir), from = centre(current->rect);
    const Rect& a = current->rect;
    const bool horizontal = d.x != 0;
    const Entry* best = nullptr;
    float bestScore = std::numeric_limits<float>::max(), bestDistance = bestScore;
    for (const Entry& e : entries_) {
        if (&e == current || !isNavCandidate(e)) continue;
        const Vec2 delta = centre(e.rect) - from;
        const float ahead = glm::dot(delta, d);
        if (ahead <= 1) continue;
        const Rect& b = e.rect;
        // The gap between facing edges, which is negative when the two overlap along the
        // direction; the score below counts that as 0.
        const float along = horizontal ? (d.x > 0 ? b.x - (a.x + a.w) : a.x - (b.x + b.w))
                                       : (d.y > 0 ? b.y - (a.y + a.h) : a.y - (b.y + b.h));
        // The sideways gap is 0 as soon as the two share part of a row or column, however far
        // apart their centres are.
        const float side = horizontal ? std::max({0.0f, b.y - (a.y + a.h), a.y - (b.y + b.h)})
                                      : std::max({0.0f, b.x - (a.x + a.w), a.x - (b.x + b.w)});
        if (side > ahead) continue;
        // Going down, a button straight below with a gap of 160 scores 160. One only 20 below but
        // 50 to the side scores 20 + 4 * 50 = 220 and loses.
        const float score = std::max(0.0f, along) + 4 * side;
        const float distance = glm::length(delta);
        // Scores within half a pixel of each other count as equal, so rounding does not decide
        // between them and the centre distance does.
        if (score < bestScore - 0.5f || (score <= bestScore + 0.5f && distance < bestDistance)) {
            bestScore = score;
            bestDistance = distance;
            best = &e;
        }
    }
    if (best) select(best->own);
}

void UiSystem::submit() {
    ensureLayout();
    pointerLast_ = false;
    if (Dropdown* d = openDropdown()) {
        const int row = listCursor_;
        closeDropdown();
        d->setValue(row);
        return;
    }
    if (focusedField()) {
        focus(nullptr);
        return;
    }
    Selectable* s = selected_.get();
    if (!s) return;
    const Entry* e = entryOf(*s);
    // A selection that has since been hidden, disabled or covered is not activated.
    if (!e || !isNavCandidate(*e)) return;
    navShown_ = true;
    s->submit();
    layoutDirty_ = true;
}

// Undoes one layer per call: the open list, then the text edit, then the top group's back control.
// False means there was nothing to cancel.
bool UiSystem::cancel() {
    if (openDropdown()) {
        closeDropdown();
        return true;
    }
    if (focusedField()) {
        focus(nullptr);
        return true;
    }
    ensureLayout();
    NavGroup* top = topGroupNow_;
    Selectable* back = top ? top->back.get() : nullptr;
    if (!back || !back->canInteract()) return false;
    back->submit();
    layoutDirty_ = true;
    return true;
}

// --- drop-down list --------------------------------------------------------------------------

Dropdown* UiSystem::openDropdown() const {
    // The cast holds because openList() is where the reference is set, and it takes a Dropdown.
    // focusedField() depends on focus() in the same way.
    return static_cast<Dropdown*>(dropdown_.get());
}

void UiSystem::openList(Dropdown& d) {
    // An empty list would have no row for the cursor to stand on.
    if (d.options.empty()) return;
    dropdown_ = &d;
    listCursor_ = d.value();
    listHover_ = listPressed_ = -1;
    ensureLayout();
    // Inside a frame with a current layout ensureLayout() does nothing, so the new list still has
    // to be placed here.
    updateListGeometry();
}

void UiSystem::closeDropdown() {
    dropdown_.reset();
    listHover_ = listPressed_ = -1;
}

void UiSystem::updateListGeometry() {
    Dropdown* d = openDropdown();
    if (!d) return;
    const Entry* e = entryOf(*d);
    const Rect r = e ? e->rect : uiRectOf(d->sceneObject());
    const float n = static_cast<float>(d->options.size());
    // Five options under a box 40 high at y 600 get rows of 44 and a height of 5 * 44 + 8 = 228.
    // Opening at 646 would end at 874, past the 712 limit of a canvas 720 high, so the list goes
    // above the box at 600 - 6 - 228 = 366.
    listRowHeight_ = std::max(r.h, 44.0f);
    const float h = listRowHeight_ * n + 8;
    float y = r.y + r.h + 6;
    if (y + h > Canvas2D::height() - 8) y = std::max(8.0f, r.y - 6 - h);  // opens upward
    listRect_ = Rect{r.x, y, r.w, h};
}

Rect UiSystem::listRowRect(int row) const {
    // The inset of 4 on each side matches the 8 added to the list's height, so the last row ends 4
    // above its bottom edge.
    return Rect{listRect_.x + 4, listRect_.y + 4 + listRowHeight_ * static_cast<float>(row),
                listRect_.w - 8, listRowHeight_};
}

int UiSystem::listRowAt(Vec2 p) const {
    const Dropdown* d = openDropdown();
    if (!d) return -1;
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i)
        if (listRowRect(i).contains(p)) return i;
    return -1;
}

// --- text fields ---------------------------------------------------------------------------

InputField* UiSystem::focusedField() const {
    return static_cast<InputField*>(focused_.get());
}

void UiSystem::focus(InputField* field) {
    InputField* old = focusedField();
    if (old == field) return;
    // The new focus is in place before the old field's listeners run, so they see the current
    // state and may move the focus again. Setting the same field twice returns above and does not
    // end its edit.
    focused_ = field;
    if (old) old->onEndEdit.invoke(old->text());
}

// --- drawing -------------------------------------------------------------------------------

void UiSystem::record(Canvas2D& canvas) {
    // The root canvases are gathered again because the scene may have changed since the layout.
    // Drawing takes its rectangles from the tree, not from entries_. The list comes last, above
    // every canvas.
    UiCanvas::rootCanvases(engine_, canvases_);
    for (UiCanvas* c : canvases_) drawWalk(canvas, c->sceneObject(), uiScreenRect(), 1, true);
    drawList(canvas);
}

void UiSystem::drawWalk(Canvas2D& canvas, SceneObject& o, const Rect& parent, float alpha,
                        bool root) {
    if (!o.activeInHierarchy()) return;
    const double now = engine_.time().unscaledTime;
    // The same steps as in layoutWalk(); the two must stay in agreement, or controls would respond
    // somewhere other than where they are drawn.
    Rect r = root ? uiScreenRect() : uiChildRect(o, parent);
    UiDrawContext ctx{canvas, Vec4{1, 1, 1, 1}, alpha, now};
    if (Selectable* s = ownControl(o)) {
        ctx.tint = s->stateTint(now);
        // The tint applies to this object alone, while the reduced alpha is handed to its
        // children. A disabled control inside another disabled one therefore ends up at 0.6 * 0.6
        // = 0.36.
        if ((!s->interactable || s->dimmed) && s->transition == Transition::ColorTint)
            ctx.alpha *= 0.6f;
        // The smaller rectangle is passed on, so labels placed within it shrink too. Entries keep
        // the full size, so pressing near an edge does not move that edge out from under the
        // pointer.
        if (s->shrinksWhenPressed() && s->showsPressed(now))
            r = scaleRect(r, ui_style::kPressedScale);
        if (navShown_ && s == selected_.get() && s->canInteract()) {
            // Three filled rectangles from back to front: a shadow 6 px out, the ring 4 px out and
            // a plate of the control's own size. They are drawn before the components so that the
            // control covers them.
            const float w = ui_style::kFocusRingWidth;
            canvas.rect(insetRect(r, -w - 2), ctx.fade(ui_style::kShadow),
                        s->focusRadius() + w + 2);
            canvas.rect(insetRect(r, -w), ctx.fade(ui_style::kFocus), s->focusRadius() + w);
            // A ring, not a fill: controls without a background of their own (sliders,
            // switches) stand on a dark plate inside it.
            canvas.rect(r, ctx.fade(ui_style::kFocusInside), s->focusRadius());
        }
    }
    for (const auto& c : o.components())
        if (auto* e = dynamic_cast<UiElement*>(c.get()); e && c->alive() && c->enabled())
            e->draw(ctx, r);
    const bool mask = o.getComponent<RectMask>() != nullptr;
    if (mask) canvas.pushClip(r);
    for (SceneObject* child : o.children()) drawWalk(canvas, *child, r, ctx.alpha, false);
    if (mask) canvas.popClip();
}

void UiSystem::drawList(Canvas2D& canvas) {
    Dropdown* d = openDropdown();
    if (!d) return;
    // Placed again in case the drop-down or its options changed after the layout.
    updateListGeometry();
    canvas.rect(insetRect(listRect_, -3), ui_style::kShadow, ui_style::kFieldRadius + 3);
    canvas.rect(listRect_, kListBack, ui_style::kFieldRadius);
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
        const Rect row = listRowRect(i);
        const bool cursor = navShown_ && i == listCursor_;
        if (i == listHover_ || cursor) {
            Vec4 hl = ui_style::kAccent;
            hl.w = cursor ? 0.55f : 0.35f;
            canvas.rect(row, hl, ui_style::kFieldRadius - 2);
        }
        // The text stops 48 px short of the right edge. The check mark is at most 26 wide and ends
        // 16 from that edge, taking up 42, so the two stay at least 6 px apart.
        canvas.text(Rect{row.x + 16, row.y, row.w - 64, row.h}, d->options[i], d->fontSize,
                    ui_style::kText, HAlign::Left, VAlign::Middle);
        if (i == d->value()) {
            const float s = std::min(row.h * 0.5f, 26.0f);
            canvas.icon(Rect{row.x + row.w - 16 - s, row.y + (row.h - s) * 0.5f, s, s}, Icon::Check,
                        ui_style::kAccent);
        }
    }
}

// --- input ---------------------------------------------------------------------------------

void UiSystem::readInput() {
    if (!Input::exists()) return;
    const Input& in = Input::current();
    // A still, idle pointer only moves the hover highlight, which nothing shows undrawn.
    const bool idle = in.pointerPosition() == pointerPos_ && !in.pointerHeld() && !pointerHeld_ &&
                      capture_ == Capture::None && !pressed_;
    if (drawing_ || !idle) pointer(in.pointerPosition(), in.pointerHeld());

    // Keys: releases first, then presses, which go to bound controls and the text field
    // before they mean anything to the menus.
    const bool shift = in.getKey(Key::LeftShift) || in.getKey(Key::RightShift);
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i)
        if (in.getKeyUp(static_cast<Key>(i))) key(static_cast<Key>(i), false);
    // These flags record keys that a control or the text field has used, so that one press does
    // not also work the menu.
    bool arrowUsed[4] = {}, returnUsed = false, escapeUsed = false;
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        if (!in.getKeyDown(k) || !key(k, true, shift)) continue;
        returnUsed |= k == Key::Return;
        escapeUsed |= k == Key::Escape;
        for (int d = 0; d < 4; ++d)
            if (k == kArrowKeys[d]) arrowUsed[d] = true;
    }
    if (in.getKeyDown(Key::Return) && !returnUsed) submit();
    if (in.getKeyDown(Key::Escape) && !escapeUsed) cancel();
    if (in.getButtonDown(GamepadButton::South)) submit();
    if (in.getButtonDown(GamepadButton::East)) cancel();

    // Directions from the arrows, the d-pad and the left stick; holding one repeats it after
    // a short delay, as menus usually do.
    const float sx = in.gamepadAxis(GamepadAxis::LeftX), sy = in.gamepadAxis(GamepadAxis::LeftY);
    // The stick counts as a direction past half its travel. Comparing with stickPrev_ below turns
    // crossing that point into a single press.
    const bool stick[4] = {sx<-0.5f, sx> 0.5f, sy > 0.5f, sy < -0.5f};
    int fresh = -1, held = -1;
    for (int d = 0; d < 4; ++d) {
        const Key k = kArrowKeys[d];
        // An arrow key that holds a bound control does not navigate for as long as the hold lasts,
        // not just in the frame it went down.
        const bool keyFree =
            !arrowUsed[d] && std::none_of(keyHolds_.begin(), keyHolds_.end(),
                                          [k](const KeyHold& h) { return h.key == k; });
        const bool down = (keyFree && in.getKeyDown(k)) || in.getButtonDown(kDpad[d]) ||
                          (stick[d] && !stickPrev_[d]);
        const bool hold = (keyFree && in.getKey(k)) || in.getButton(kDpad[d]) || stick[d];
        if (down && fresh < 0) fresh = d;
        if (hold && held < 0) held = d;
        stickPrev_[d] = stick[d];
    }
    const double now = engine_.time().unscaledTime;
    // A new press moves at once and starts the repeat: held from time 0, it moves again at about
    // 0.45, 0.57 and 0.69 seconds, to the nearest frame. When several directions are pressed
    // together, the first in table order wins.
    if (fresh >= 0) {
        navigate(kDirs[fresh]);
        repeatDir_ = fresh;
        repeatAt_ = now + kRepeatDelay;
    } else if (held >= 0 && held == repeatDir_) {
        if (now >= repeatAt_) {
            navigate(kDirs[held]);
            repeatAt_ = now + kRepeatInterval;
        }
    } else {
        // Letting go, or being left with a different held direction, ends the repeat until a new
        // press begins one.
        repeatDir_ = -1;
    }
}

}  // namespace ot
