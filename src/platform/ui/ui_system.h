// The UI system: turns the pointer, keys and gamepad into presses, clicks and drags on the
// controls of every UiCanvas, and records the visible UI into the frame's Canvas2D.
//
// It is an EngineSystem (one per engine, created by the app after Input so that it reads
// this frame's input):
// - beginFrame (the engine's input phase): lays the canvases out, lets go of controls that
//   were hidden while held, then delivers this frame's pointer, keys and navigation. So
//   clicks reach game code before any per-frame callback of the same frame.
// - render: records every active UI object into Canvas2D::current(), canvases in sort
//   order, objects in hierarchy order, then an open drop-down's list above everything. The
//   renderer draws the canvas after the systems' render phase; whoever clears it does so
//   after drawing.
//
// The pointer: the top-most hit object (the last drawn whose rectangle holds the pointer and
// that carries a raycast target) decides where a press goes: to its own control or the
// nearest control among its ancestors; when it has none, the press is blocked (a panel
// shields what lies below it). A release over the control that was pressed clicks it.
// Sliders and scroll bars follow the pointer while it holds them. One pointer only.
//
// Keyboard and gamepad (menus): the arrow keys or d-pad select the nearest visible control
// in that direction, Return or gamepad South clicks it, and a yellow ring shows the
// selection. Panels and dialogs carry a NavGroup: while one is on top, the selection stays
// among its controls, it opens with its main control selected (the ring shows unless the
// pointer was used last), and Escape or gamepad East is its back button. Without a group the
// first press selects the first control. Escape first closes an open list or ends a text
// edit. A canvas with navigation off (the riding HUD) takes no part, and a key bound to a
// control (Selectable::keyBinding) presses that control instead of moving the selection,
// unless a group over it is open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/canvas2d.h"
#include "platform/scene/engine.h"
#include "platform/ui/selectable.h"

namespace ot {

class Dropdown;
class InputField;
class NavGroup;
class UiCanvas;

class UiSystem : public EngineSystem {
  public:
    // Adds itself to `engine` (and removes itself when destroyed).
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The UI system of an engine, or null.
    static UiSystem* of(const Engine& engine);

    void beginFrame() override;
    void render() override;
    // Whether render() records the UI; a run with no renderer (headless) has no use for it.
    void setDrawing(bool on) { drawing_ = on; }

    // --- layout and hit testing ---------------------------------------------------------------
    // Resolves every canvas's rectangles; input calls made outside the frame do it themselves.
    void layout();
    // The control a press at `p` would reach, or null (nothing there, or a blocking panel).
    Selectable* hitTest(Vec2 p);
    // The rectangle `object` had in the latest layout; false when it was not laid out.
    bool laidOutRect(const SceneObject& object, Rect& out) const;

    // --- input (beginFrame feeds these from Input; tests may call them directly) -----------
    // The pointer's state this frame; presses and releases are its changes from the last call.
    void pointer(Vec2 position, bool held);
    // A key went down or up: bound controls and the focused text field; true when used.
    bool key(Key k, bool down, bool shift = false);
    // Moves the keyboard selection (or steps the selected slider).
    void navigate(NavDir dir);
    // Return / gamepad South.
    void submit();
    // Escape / gamepad East: closes an open list, ends the text edit, or clicks the back
    // control of the group on top; false when it found nothing to do.
    bool cancel();
    // Typed text from the window (replaces key-based typing from the first call on).
    void textInput(std::string_view utf8);

    // --- state --------------------------------------------------------------------------------
    Selectable* selected() const { return selected_.get(); }
    void select(Selectable* s);
    bool navigationShown() const { return navShown_; }
    // The open group the selection keeps to (null: none is open).
    NavGroup* topGroup();
    Selectable* pointerTarget() const { return pressed_.get(); }
    Dropdown* openDropdown() const;
    void openList(Dropdown& d);
    void closeDropdown();
    // The open list's rows, on the reference canvas (valid while a list is open).
    Rect listRowRect(int row) const;
    InputField* focusedField() const;
    // Focuses a field (null: none); the field that loses focus gets its onEndEdit.
    void focus(InputField* field);

    // Records the UI into `canvas` (render() does so into Canvas2D::current()).
    void record(Canvas2D& canvas);

  private:
    struct Entry {
        SceneObject* object;
        Selectable* own;      // the object's own enabled control, if any
        Selectable* handler;  // where a press here goes: own, an ancestor's, or null
        Rect rect;
        Rect clip;
        bool navigation;  // its canvas takes part in keyboard navigation
        NavGroup* group;  // the innermost group it lies in, or null
    };
    void ensureLayout();
    void layoutWalk(SceneObject& o, const Rect& parent, const Rect& clip, Selectable* handler,
                    bool navigation, NavGroup* group, bool root);
    void syncGroup();
    Selectable* groupDefault(NavGroup& group);
    bool inTopGroup(const Entry& e) const { return !topGroupNow_ || e.group == topGroupNow_; }
    void drawWalk(Canvas2D& canvas, SceneObject& o, const Rect& parent, float alpha, bool root);
    void drawList(Canvas2D& canvas);
    const Entry* entryOf(const Selectable& s) const;
    bool isNavCandidate(const Entry& e) const;
    Selectable* hitLaidOut(Vec2 p) const;  // hitTest on the current layout
    void setHovered(Selectable* s);
    void updateListGeometry();
    void readInput();
    int listRowAt(Vec2 p) const;

    enum class Capture { None, Control, List, Swallow };

    Engine& engine_;
    std::vector<UiCanvas*> canvases_;
    std::vector<Entry> entries_;
    std::vector<NavGroup*> groups_;    // open groups of the latest layout, in drawing order
    NavGroup* topGroupNow_ = nullptr;  // groups_.back(), valid with the layout
    Ref<NavGroup> topGroup_;           // the group on top when the selection was last synced
    bool pointerLast_ = false;         // the pointer, not a key or pad, was used last
    bool layoutDirty_ = true;
    bool inFrame_ = false;
    bool drawing_ = true;

    bool pointerHeld_ = false;
    Vec2 pointerPos_{-1, -1};
    Capture capture_ = Capture::None;
    Ref<Selectable> pressed_;
    Ref<Selectable> hovered_;
    Ref<Selectable> selected_;
    bool navShown_ = false;

    struct KeyHold {
        Ref<Selectable> control;
        Key key;
    };
    std::vector<KeyHold> keyHolds_;

    Ref<Selectable> dropdown_;  // the open list's drop-down
    Rect listRect_{};
    float listRowHeight_ = 0;
    int listCursor_ = 0;    // row the keys point at
    int listHover_ = -1;    // row under the pointer
    int listPressed_ = -1;  // row the pointer went down on (-2: on the drop-down itself)

    Ref<Selectable> focused_;  // the focused text field
    bool textEvents_ = false;

    // Held-key repeat for navigation.
    int repeatDir_ = -1;  // index into left, right, up, down
    double repeatAt_ = 0;
    bool stickPrev_[4] = {};
};

}  // namespace ot
