#include "app/session.h"

namespace pimbo::app {

int playInWindow(std::unique_ptr<Session> session) {
    engine::Engine& engine = *session->engine;
    while (!engine.quitRequested()) engine.runFrame();
    engine.notifyApplicationQuit();
    if (session->stops) session->stops->closed();
    return 0;
}

}  // namespace pimbo::app
