/*
 * Loads the named scene in the background and shows its progress on a bar.
 */
#include "ui/garage/start_screen.h"

#include "platform/scene/engine.h"
#include "platform/ui/slider.h"
#include "ui/garage/garage_util.h"

namespace ot {

void StartScreen::start() {
    load = engine().loadSceneAsync(levelName);
}

void StartScreen::update() {
    // Progress is a fraction and the bar counts to 100, so 0.5 shows as 50.
    if (Slider* bar = loadingBar.get(); bar && load) bar->setValue(load->progress * 100.0f);
}

void StartScreen::dumpFields(nlohmann::json& f) const {
    f["levelName"] = levelName;
    f["loadingBar"] = garage::refPath(loadingBar);
    f["progress"] = load ? load->progress : 0.0f;
}

}  // namespace ot
