#pragma once

// The managed UI layer outside the tests: the scripting runtime with the UI
// assembly and the demo's own (a logging pointer handler), the time, delayed-call
// and script managers on a clock that moves only when a frame says so, the
// touches the frames hand to Input.GetTouch, and managed components added to
// native game objects. The demo tool, the UI benchmark and the touch fuzzer share it.

#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Input/Input.h"

#include <string>
#include <vector>

class GameObject;
class MonoBehaviour;
namespace RovedEngine::UI
{
struct Button;
struct Dropdown;
struct InputField;
struct ScrollRect;
struct Scrollbar;
struct Slider;
struct Toggle;
}

// Once per process, after the engine's classes and before the first managed
// component: the runtime, the assemblies (the extra ones of the caller too), the
// managers and the touch table.
void StartUIDemoScripts(const std::vector<const ri2var::AssemblyDefinition*>& extraAssemblies = {});
bool UIDemoScriptsStarted();

// A behaviour bound to the managed class, added to the game object (awoken and
// enabled when the object is active), and its managed instance.
MonoBehaviour* AddUIDemoScript(GameObject& gameObject, ri2var::Class* klass);
void* UIDemoScriptInstance(MonoBehaviour& behaviour);
template <typename T> T* AddUIDemoComponent(GameObject& gameObject)
{
    return reinterpret_cast<T*>(UIDemoScriptInstance(*AddUIDemoScript(gameObject, ri2var::ClassOf<T>())));
}

// Adds the demo's logger to the object: each pointer event the event system
// delivers to it is noted as "enter|down|up|click|exit NAME".
void AddUIDemoEventLogger(GameObject& gameObject);
// Notes the button's clicks as "clicked NAME" and the toggle's changes as
// "toggle NAME on|off" (NAME the control's game object).
void LogUIDemoClicks(GameObject& gameObject, RovedEngine::UI::Button& button);
void LogUIDemoToggles(GameObject& gameObject, RovedEngine::UI::Toggle& toggle);
// Notes value changes as "slider|scrollbar NAME 0.50", "scrollview NAME 0.00,1.00"
// (its normalised position) and "dropdown NAME 2", and the end of an edit as
// "end edit NAME \"TEXT\"".
void LogUIDemoSlider(GameObject& gameObject, RovedEngine::UI::Slider& slider);
void LogUIDemoScrollbar(GameObject& gameObject, RovedEngine::UI::Scrollbar& scrollbar);
void LogUIDemoScrollView(GameObject& gameObject, RovedEngine::UI::ScrollRect& scrollView);
void LogUIDemoDropdown(GameObject& gameObject, RovedEngine::UI::Dropdown& dropdown);
void LogUIDemoInputField(GameObject& gameObject, RovedEngine::UI::InputField& field);
std::vector<std::string>& UIDemoEventLog();

// The touches the next frames report (pixels from the lower-left corner), copied
// into the table's own storage.
void SetUIDemoTouches(const std::vector<RovedEngine::Touch>& touches);
RovedEngine::Touch UIDemoTouch(int32_t id, float x, float y, int32_t phase);
// The platform's touch keyboard: while one is open (an input field opened it),
// takes the text as typed and closes as done; false when none is open.
bool TypeOnUIDemoKeyboard(const std::string& text);

// One frame of the scripts: the clock moves by the seconds, then the fixed steps,
// Update, LateUpdate and the delayed calls of each pass.
void RunUIDemoScriptFrame(double seconds);
