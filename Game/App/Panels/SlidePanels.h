#pragma once

// App.SlideMenu: a side menu; one toggle slides a group of screen objects aside by
// the menu's width (and others by a fixed distance) and, on screens with the
// overlay web view, shifts the page's margins the same way; the next toggle slides
// everything back. App.SlideUpPanel: a panel resting one screen height below an
// anchor that slides up by its own height on a toggle and down on the next.
//
// Each move follows a curve over a fixed time, one step a frame by the frame's
// start time; a toggle skips whatever is still moving. A move cut short (the
// object disabled) clears its moving flag, so that later toggles move it again.

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Coroutine.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Utilities/AnimationCurve.h"

namespace App
{
struct WebViewBridge;
struct WebViewScreen;

using GameObjectList = System::Collections::Generic::List<RovedEngine::GameObject*>;
using FlagList = System::Collections::Generic::List<bool>;

struct SlideMenu : RovedEngine::MonoBehaviour
{
    RovedEngine::AnimationCurve* curve;
    float duration;
    float sideDistance;
    RovedEngine::GameObject* menuItem;
    GameObjectList* items;
    GameObjectList* sideItems;
    WebViewBridge* webView;
    WebViewScreen* webViewScreen;
    FlagList* open;
    FlagList* moving;
    float menuWidth;
    float webViewOffset;

    void Ctor();
    void Start();
    void Toggle();
    void OnDisable();
    ri2var::Coroutine MoveItem(int32_t index);
    ri2var::Coroutine MoveSideItem(int32_t index);
    ri2var::Coroutine MoveWebView();

    static void Describe(ri2var::ClassBuilder<SlideMenu>& c);

private:
    // Object `target`'s move by distance; its flags at `flag`.
    ri2var::Coroutine MoveObject(RovedEngine::GameObject* target, int32_t flag, float distance);
};

struct SlideUpPanel : RovedEngine::MonoBehaviour
{
    RovedEngine::AnimationCurve* curve;
    float duration;
    bool isOpen;
    bool isMoving;
    float panelHeight;

    // The scene and panel where the panel rests half a screen lower, and what it rests below.
    static constexpr const char* SpecialSceneName = "AppChatLog";
    static constexpr const char* SpecialPanelName = "ChatLogPanel";
    static constexpr const char* PanelAnchorName = "SlideAnchor";

    void Ctor();
    void Start();
    void Toggle();
    void OnDisable();
    ri2var::Coroutine Slide();

    static void Describe(ri2var::ClassBuilder<SlideUpPanel>& c);
};

} // namespace App
