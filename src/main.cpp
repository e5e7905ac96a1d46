// Entry point of the overtake binary: the app with the game's content.
#include "content/content.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
    ot::AppConfig config;
    config.registerContent = [](ot::Engine&) { ot::content::registerAll(); };
    return ot::runApp(argc, argv, config);
}
