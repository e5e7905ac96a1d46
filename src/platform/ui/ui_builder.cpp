/*
 * Builds UI objects in code: each helper creates a child object, places it, adds a component,
 * fills in its fields and returns that component for further setup. The control helpers all go
 * through uiObject, which attaches the UiRect and copies the UiPlace into it. Compound controls
 * add a label or icon as a child that lets presses through, so the control itself receives them.
 */
#include "platform/ui/ui_builder.h"

#include <algorithm>

namespace ot {

UiPlace UiPlace::at(Vec2 anchor, Vec2 position, Vec2 size) {
    // One point serves as both anchors and as the pivot, so an anchor of {1, 1} ties the element's
    // own matching corner to that corner of the parent. With the anchors together, size is the
    // element's real size.
    return UiPlace{anchor, anchor, anchor, position, size};
}

UiPlace UiPlace::fill(float left, float top, float right, float bottom) {
    UiPlace p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.pivot = {0.5f, 0.5f};
    // With the anchors at opposite corners, size is added to the parent's, hence the minus signs.
    // Unequal margins also shift the centre: fill(10, 20, 30, 40) gives size {-40, -60} and
    // position {-10, -10}.
    p.size = {-(left + right), -(top + bottom)};
    p.position = {(left - right) * 0.5f, (top - bottom) * 0.5f};
    return p;
}

void UiPlace::applyTo(UiRect& r) const {
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
}

UiCanvas& uiCanvas(Engine& engine, std::string name, int sortOrder) {
    SceneObject& o = engine.createObject(std::move(name));
    UiCanvas& c = o.addComponent<UiCanvas>();
    c.sortOrder = sortOrder;
    return c;
}

SceneObject& uiObject(SceneObject& parent, std::string name, const UiPlace& place) {
    SceneObject& o = parent.engine().createObject(std::move(name), &parent.transform());
    // The UiRect is added and placed before the caller adds its own component to the object.
    place.applyTo(o.addComponent<UiRect>());
    return o;
}

Image& uiPanel(SceneObject& parent, std::string name, const UiPlace& place, Vec4 color,
               float radius) {
    Image& img = uiObject(parent, std::move(name), place).addComponent<Image>();
    img.color = color;
    img.cornerRadius = radius;
    return img;
}

Image& uiImage(SceneObject& parent, std::string name, const UiPlace& place, Vec4 color, Icon icon) {
    Image& img = uiObject(parent, std::move(name), place).addComponent<Image>();
    img.color = color;
    img.icon = icon;
    return img;
}

Text& uiLabel(SceneObject& parent, std::string name, const UiPlace& place, std::string text,
              float fontSize, HAlign alignment) {
    Text& t = uiObject(parent, std::move(name), place).addComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.alignment = alignment;
    return t;
}

Button& uiButton(SceneObject& parent, std::string name, const UiPlace& place, std::string label,
                 float fontSize) {
    SceneObject& o = uiObject(parent, std::move(name), place);
    Button& b = o.addComponent<Button>();
    // The label needs no raycastTarget change, because Text turns it off in its constructor. It
    // fills the button except for 10 px at each side.
    Text& t = uiLabel(o, "Label", UiPlace::fill(10, 0, 10, 0), std::move(label), fontSize);
    t.bold = true;
    return b;
}

Button& uiIconButton(SceneObject& parent, std::string name, const UiPlace& place, Icon icon) {
    SceneObject& o = uiObject(parent, std::move(name), place);
    Button& b = o.addComponent<Button>();
    Image& img = uiImage(o, "Icon", UiPlace::fill(14, 14, 14, 14), ui_style::kWhite, icon);
    // Unlike Text, an Image has to be told to let presses through to the button beneath it.
    img.raycastTarget = false;
    return b;
}

Slider& uiSlider(SceneObject& parent, std::string name, const UiPlace& place, float minValue,
                 float maxValue, float value, bool wholeNumbers) {
    Slider& s = uiObject(parent, std::move(name), place).addComponent<Slider>();
    s.minValue = minValue;
    s.maxValue = maxValue;
    s.wholeNumbers = wholeNumbers;
    // The range and wholeNumbers must be set first, as the value is clamped against them: 50 on a
    // 0..100 slider would become 1 under the default 0..1 range.
    s.setValueWithoutNotify(value);
    return s;
}

Toggle& uiToggle(SceneObject& parent, std::string name, const UiPlace& place, std::string label,
                 bool isOn) {
    SceneObject& o = uiObject(parent, std::move(name), place);
    Toggle& t = o.addComponent<Toggle>();
    // The toggle has no group yet; if it is on when setGroup is called later, joining turns the
    // group's other toggles off.
    t.setIsOnWithoutNotify(isOn);
    // The label starts right of the switch (44 px high, 1.8 times as wide) plus a gap.
    const float markWidth = std::min(place.size.y > 0 ? place.size.y : 44.0f, 44.0f) * 1.8f;
    // The width repeats the sizes in Toggle::markRect and must change with them. A 60 px high
    // place gives 44 * 1.8 = 79.2, so the text starts at 95.2; a height of zero or less, as fill
    // can give, counts as 44.
    uiLabel(o, "Label", UiPlace::fill(markWidth + 16, 0, 0, 0), std::move(label),
            ui_style::kBodySize, HAlign::Left);
    return t;
}

Dropdown& uiDropdown(SceneObject& parent, std::string name, const UiPlace& place,
                     std::vector<std::string> options, int value) {
    Dropdown& d = uiObject(parent, std::move(name), place).addComponent<Dropdown>();
    d.options = std::move(options);
    d.setValueWithoutNotify(value);
    return d;
}

InputField& uiInputField(SceneObject& parent, std::string name, const UiPlace& place,
                         std::string placeholder) {
    InputField& f = uiObject(parent, std::move(name), place).addComponent<InputField>();
    f.placeholder = std::move(placeholder);
    return f;
}

Scrollbar& uiScrollbar(SceneObject& parent, std::string name, const UiPlace& place, float value,
                       float size) {
    Scrollbar& s = uiObject(parent, std::move(name), place).addComponent<Scrollbar>();
    // Value and size are clamped separately, so these two calls may come in either order.
    s.setValueWithoutNotify(value);
    s.setSize(size);
    return s;
}

PointerHandler& uiHoldButton(SceneObject& parent, std::string name, const UiPlace& place, Icon icon,
                             Key key) {
    SceneObject& o = uiObject(parent, std::move(name), place);
    Image& back = o.addComponent<Image>();
    back.color = Vec4(1, 1, 1, 0.22f);  // a light disc that lets the road show through
    // Half the shorter side makes a square place a full disc: 120 by 120 gives 60. This needs a
    // place with a real size, as from UiPlace::at, since fill stores zero or negative sizes for
    // ordinary margins.
    back.cornerRadius = std::min(place.size.x, place.size.y) * 0.5f;
    PointerHandler& h = o.addComponent<PointerHandler>();
    // stateTint ignores the pressed colour when the transition is None. The tint multiplies the
    // white disc, so the alpha goes from 0.22 to 0.22 * 3.5 = 0.77 while held.
    h.transition = Transition::ColorTint;
    // Held, the disc turns to the accent colour and grows opaque.
    h.colors.pressedColor =
        Vec4(ui_style::kAccent.x, ui_style::kAccent.y, ui_style::kAccent.z, 3.5f);
    h.keyBinding = key;
    Image& img = uiImage(o, "Icon", UiPlace::fill(22, 22, 22, 22), ui_style::kWhite, icon);
    img.raycastTarget = false;
    return h;
}

}  // namespace ot
