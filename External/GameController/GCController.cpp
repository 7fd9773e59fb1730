#include "External/GameController/GCController.h"

#include "External/Foundation/NSClassRegistry.h"

#include <algorithm>

namespace
{
std::vector<std::unique_ptr<GCController>>& Owned()
{
    static std::vector<std::unique_ptr<GCController>> controllers;
    return controllers;
}

std::vector<GCController*>& Listed()
{
    static std::vector<GCController*> controllers;
    return controllers;
}
} // namespace

const std::vector<GCController*>& GCController::Controllers()
{
    return Listed();
}

GCController& GCController::Connect()
{
    Owned().push_back(std::unique_ptr<GCController>(new GCController()));
    GCController& controller = *Owned().back();
    controller.gamepad.emplace();
    Listed().push_back(&controller);
    return controller;
}

void GCController::Disconnect(GCController& controller)
{
    Listed().erase(std::remove(Listed().begin(), Listed().end(), &controller), Listed().end());
    Owned().erase(std::remove_if(Owned().begin(), Owned().end(),
                                 [&](const std::unique_ptr<GCController>& owned) { return owned.get() == &controller; }),
                  Owned().end());
}

void GCController::PressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(*this);
}

// ---- The framework's classes ----
namespace
{
// The kit's code is part of the running image, so its controller class joins the
// runtime's list as the image starts, as a loaded framework's does. Nothing makes
// controllers by name: the kit lists them.
struct ClassRegistration
{
    ClassRegistration() { NSRegisterClass(NSClassRecord{"GCController", NSClassFromString("NSObject"), {}, nullptr}); }
} gClassRegistration;
} // namespace
