#pragma once

#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstdint>

class Camera;
class Texture2D;

// A debug aid: after a camera has rendered, shows one GI texture of the system a
// chosen renderer belongs to (its bounds and the texture as an overlay), and can
// step through the scene's mapped renderers by itself every period. It starts with
// no renderer and stepping off, so by default it draws nothing.
class GIVisualiser
{
public:
    static bool Exists();
    static GIVisualiser& Get();
    static void Create();
    static void Destroy();

    void OnCameraRendered();
    void Step(int32_t delta);

    int32_t renderer = 0;
    int32_t textureType = 3;
    Hash128 systemHash;
    Hash128 textureHash;
    Texture2D* texture = nullptr;
    int32_t filterMode = 0;
    bool autoStep = false;
    bool paused = false;
    int32_t index = 0;
    float period = 2.0f;
    double nextStepTime = 0.0;
};

// Installs the visualiser at start-up and its camera hook (the player calls it).
void RegisterGIVisualiser();
