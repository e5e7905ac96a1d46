// The garage screens' shared pieces, so every panel has the same look: headed panels, row
// captions, back buttons, coin price tags, item cards with a lock and a selection ring, and
// value bars. All sizes are reference pixels on the 1280 x 720 canvas.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/ui_builder.h"

namespace ot::content::menu {

inline constexpr Vec4 kGold{1.0f, 0.82f, 0.20f, 1.0f};          // coins
inline constexpr Vec4 kCard{0.13f, 0.15f, 0.19f, 0.96f};        // item cards and tiles
inline constexpr Vec4 kScrim{0.0f, 0.0f, 0.0f, 0.70f};          // behind a modal window
inline constexpr Vec4 kSolidPanel{0.07f, 0.08f, 0.10f, 0.97f};  // screens the bike must not
                                                                // show through
inline constexpr float kMargin = 40;                            // from the screen's edges
inline constexpr float kTopBarHeight = 88;                      // the coin and distance bar

// A panel with a bold heading in its top-left corner.
Image& headedPanel(SceneObject& parent, const std::string& name, const UiPlace& place,
                   const std::string& heading, Vec4 color = ui_style::kPanel);
// A dim caption at the left of a row.
Text& caption(SceneObject& parent, const std::string& name, Vec2 position, float width,
              const std::string& text, float size = ui_style::kBodySize);
// A button with an icon left of its label.
Button& iconLabelButton(SceneObject& parent, const std::string& name, const UiPlace& place,
                        Icon icon, const std::string& label, Vec4 color = ui_style::kAccent);
// A quiet button (panel colour) for secondary actions.
Button& plainButton(SceneObject& parent, const std::string& name, const UiPlace& place,
                    const std::string& label);
// A coin icon with an amount after it; returns the amount's label.
Text& coinTag(SceneObject& parent, const std::string& name, const UiPlace& place,
              const std::string& amount, float size = ui_style::kBodySize);

// An item card for the level and drive-type shops: a selection ring (returned in `ring`),
// the card button with a picture, a title, two lines of text, a price tag (its label in
// `price`) and a lock (in `lock`).
struct Card {
    SceneObject* ring = nullptr;
    Button* button = nullptr;
    SceneObject* lock = nullptr;
    Text* price = nullptr;
};
// `drawPicture`, when given, draws the picture (clipped to it, `size` in pixels) in place of
// the icon.
using PictureFn = std::function<void(SceneObject& picture, Vec2 size)>;
Card itemCard(SceneObject& parent, const std::string& name, const UiPlace& place, Icon icon,
              Vec4 pictureColor, const std::string& title, const std::string& line1,
              const std::string& line2, const PictureFn& drawPicture = {});

// A horizontal bar filled by an Image's fillAmount (returned).
Image& valueBar(SceneObject& parent, const std::string& name, const UiPlace& place);

}  // namespace ot::content::menu
