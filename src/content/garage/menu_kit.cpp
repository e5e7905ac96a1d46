/*
 * Builds the composite widgets of the garage screens from the ui_builder primitives and keeps no
 * state of its own. Each builder makes its objects under the given parent and returns the
 * component or handles a caller changes afterwards, such as a label, a bar's fill or a card's ring
 * and lock. No click handlers are attached here and nothing decides what is locked or selected, so
 * that is left to the caller. Decorative images have raycastTarget off, which leaves pointer hits
 * to the button they lie on.
 */
#include "content/garage/menu_kit.h"

#include "platform/ui/rect_mask.h"

namespace ot::content::menu {

Image& headedPanel(SceneObject& parent, const std::string& name, const UiPlace& place,
                   const std::string& heading, Vec4 color) {
    Image& panel = uiPanel(parent, name, place, color);
    Text& title = uiLabel(panel.sceneObject(), "Heading", UiPlace::at({0, 0}, {28, 14}, {640, 52}),
                          heading, ui_style::kHeadingSize, HAlign::Left);
    title.bold = true;
    title.verticalAlignment = VAlign::Middle;
    return panel;
}

Text& caption(SceneObject& parent, const std::string& name, Vec2 position, float width,
              const std::string& text, float size) {
    Text& t =
        uiLabel(parent, name, UiPlace::at({0, 0}, position, {width, 56}), text, size, HAlign::Left);
    t.color = ui_style::kTextDim;
    return t;
}

Button& iconLabelButton(SceneObject& parent, const std::string& name, const UiPlace& place,
                        Icon icon, const std::string& label, Vec4 color) {
    Button& b = uiButton(parent, name, place, label);
    b.color = color;
    // The icon keeps 12 px above and below, up to 40 px: a 56 px button gets 32, a 70 px one gets
    // 40 because 46 is over the limit. The label starts at side + 30, 10 px after an icon that
    // begins at 20.
    const float side = std::min(place.size.y - 24, 40.0f);
    Image& img = uiImage(b.sceneObject(), "Icon", UiPlace::at({0, 0.5f}, {20, 0}, {side, side}),
                         ui_style::kWhite, icon);
    img.raycastTarget = false;
    // The label moves right of the icon.
    b.sceneObject().transform().find("Label")->sceneObject().getComponent<UiRect>()->stretch(
        side + 30, 0, 16, 0);
    return b;
}

Button& plainButton(SceneObject& parent, const std::string& name, const UiPlace& place,
                    const std::string& label) {
    Button& b = uiButton(parent, name, place, label);
    b.color = ui_style::kPanelLight;
    return b;
}

Text& coinTag(SceneObject& parent, const std::string& name, const UiPlace& place,
              const std::string& amount, float size) {
    SceneObject& tag = uiObject(parent, name, place);
    // The coin is a little larger than the text but not taller than the tag: size 28 in a 40 px
    // tag gives 36, and the amount starts at 46.
    const float side = std::min(place.size.y, size + 8);
    uiImage(tag, "Coin", UiPlace::at({0, 0.5f}, {0, 0}, {side, side}), kGold, Icon::Coin)
        .raycastTarget = false;
    Text& t = uiLabel(tag, "Amount", UiPlace::fill(side + 10, 0, 0, 0), amount, size, HAlign::Left);
    t.bold = true;
    return t;
}

Card itemCard(SceneObject& parent, const std::string& name, const UiPlace& place, Icon icon,
              Vec4 pictureColor, const std::string& title, const std::string& line1,
              const std::string& line2, const PictureFn& drawPicture) {
    Card card;
    UiPlace ringPlace = place;
    // With a pivot of (0.5, 0) the position moves by (6, 0) - (6, 6) = (0, -6): still centred
    // across, and 6 px higher. The ring is a sibling of the button, not its child, so it can be
    // switched without touching the card.
    ringPlace.size += Vec2(12, 12);
    // Centred on the card whatever its pivot: 6 px of ring all round.
    ringPlace.position += place.pivot * 12.0f - Vec2(6, 6);
    Image& ring =
        uiPanel(parent, name + "Ring", ringPlace, ui_style::kAccent, ui_style::kPanelRadius + 6);
    ring.raycastTarget = false;
    card.ring = &ring.sceneObject();

    Button& b = uiButton(parent, name, place, "");
    b.color = kCard;
    b.cornerRadius = ui_style::kPanelRadius;
    SceneObject& o = b.sceneObject();
    // uiButton makes a Label even for empty text; the card has its own title instead.
    o.transform().find("Label")->sceneObject().setActive(false);
    card.button = &b;

    const float w = place.size.x;
    Image& picture =
        uiPanel(o, "Picture", UiPlace::at({0.5f, 0}, {0, 16}, {w - 28, 132}), pictureColor, 12);
    picture.raycastTarget = false;
    if (drawPicture) {
        picture.sceneObject().addComponent<RectMask>();
        drawPicture(picture.sceneObject(), {w - 28, 132});
    } else {
        uiImage(picture.sceneObject(), "Icon", UiPlace::fill(30, 24, 30, 24), Vec4(1, 1, 1, 0.9f),
                icon)
            .raycastTarget = false;
    }
    // The title in one line: a smaller size for the long ones.
    float titleSize = 26;
    while (titleSize > 18 && measureText(title, titleSize, true).x > w - 24) titleSize -= 1;
    // The steps end at 18 even if the title is still wider than w - 24.
    Text& t = uiLabel(o, "Title", UiPlace::at({0.5f, 0}, {0, 160}, {w - 20, 40}), title, titleSize);
    t.bold = true;
    Text& l1 = uiLabel(o, "Line1", UiPlace::at({0.5f, 0}, {0, 202}, {w - 20, 28}), line1,
                       ui_style::kSmallSize - 2);
    l1.color = ui_style::kTextDim;
    Text& l2 = uiLabel(o, "Line2", UiPlace::at({0.5f, 0}, {0, 228}, {w - 20, 28}), line2,
                       ui_style::kSmallSize - 2);
    l2.color = ui_style::kTextDim;
    card.price = &coinTag(o, "Price", UiPlace::at({0.5f, 0}, {0, 268}, {150, 40}), "0", 28);

    Image& lockBack =
        uiPanel(o, "Lock", UiPlace::at({1, 0}, {-22, 22}, {46, 46}), Vec4(0, 0, 0, 0.65f), 23);
    lockBack.raycastTarget = false;
    uiImage(lockBack.sceneObject(), "Icon", UiPlace::fill(10, 10, 10, 10), kGold, Icon::Lock)
        .raycastTarget = false;
    card.lock = &lockBack.sceneObject();
    return card;
}

Image& valueBar(SceneObject& parent, const std::string& name, const UiPlace& place) {
    Image& track = uiPanel(parent, name + "Track", place, ui_style::kTrack, place.size.y * 0.5f);
    track.raycastTarget = false;
    // The fill is a sibling laid exactly over the track, so hiding the returned image alone leaves
    // the track on screen.
    Image& fill = uiPanel(parent, name, place, ui_style::kAccent, place.size.y * 0.5f);
    fill.raycastTarget = false;
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillAmount = 0;
    return fill;
}

}  // namespace ot::content::menu
