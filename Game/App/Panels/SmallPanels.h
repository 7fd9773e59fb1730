#pragma once

// Small screen scripts: App.PopupPanel (hidden once it starts; opened over two
// objects it hides or shows), App.ScreenLayerOrder (puts a screen's back and
// middle layers and itself first, second and third among their siblings when the
// screen starts, and stretches an object to its parent's upper corner) and
// App.LoadSourceIndicator (shows which scenario source the story launcher uses).

#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace App
{
struct PopupPanel : RovedEngine::MonoBehaviour
{
    RovedEngine::GameObject* coveredObjectA;
    RovedEngine::GameObject* coveredObjectB;

    void Start() { Close(); }
    void Close();
    void Open(bool hideCovered);
    static void Describe(ri2var::ClassBuilder<PopupPanel>& c);
};

struct ScreenLayerOrder : RovedEngine::MonoBehaviour
{
    static constexpr const char* BackLayerName = "BackLayer";
    static constexpr const char* MiddleLayerName = "MiddleLayer";
    static constexpr const char* StretchedObjectName = "StretchedLayer";

    void Start();
    static void Describe(ri2var::ClassBuilder<ScreenLayerOrder>& c);
};

struct LoadSourceIndicator : RovedEngine::MonoBehaviour
{
    Zurad::AdvEngineLauncher* launcher;
    RovedEngine::GameObject* localSourceMark;
    RovedEngine::GameObject* serverSourceMark;

    void Start();
    static void Describe(ri2var::ClassBuilder<LoadSourceIndicator>& c);
};
} // namespace App
