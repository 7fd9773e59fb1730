#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A game controller as the platform's kit describes it. Controllers exist once
// something connects them (the window backend, for each game pad plugged in),
// and their elements hold whatever was last set on them.
struct GCControllerButtonInput
{
    float value = 0.0f;
    bool IsPressed() const { return value != 0.0f; }
};

struct GCControllerDirectionPad
{
    float xAxis = 0.0f;
    float yAxis = 0.0f;
    GCControllerButtonInput up, down, left, right;
};

struct GCExtendedGamepad
{
    GCControllerDirectionPad dpad, leftThumbstick, rightThumbstick;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder, leftTrigger, rightTrigger;
};

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
};

struct GCMotion
{
    float gravity[3] = {};
    float userAcceleration[3] = {};
    float rotationRate[3] = {};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class GCController
{
public:
    // The connected controllers, in connection order.
    static const std::vector<GCController*>& Controllers();
    static GCController& Connect();
    static void Disconnect(GCController& controller);

    // Exactly one of the two profiles is set on a connected controller.
    std::optional<GCExtendedGamepad> extendedGamepad;
    std::optional<GCGamepad> gamepad;
    std::optional<GCMotion> motion;
    std::function<void(GCController&)> controllerPausedHandler;

    // The pause button: the handler runs, as the kit calls it.
    void PressPause();

private:
    GCController() = default;
};
