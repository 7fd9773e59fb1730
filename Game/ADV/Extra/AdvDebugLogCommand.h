#pragma once

// Small extensions through the engine's published hooks: a scenario command that
// writes its Text cell to the debug log (with a twin no creator makes), the
// custom-command component that adds it to the parser, and a handler for the
// novel text's click event that writes the clicked span's argument to the log.

#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvCommandDebugLog : AdvCommand
{
    String* _text;

    void Ctor(StringGridRow* row);
    void DoCommand(AdvEngine* engine);
    String* get_Text() { return _text; }
    static void Describe(ri2var::ClassBuilder<AdvCommandDebugLog>& c);
};

struct AdvCommandDebugLogAlt : AdvCommandDebugLog
{
    static void Describe(ri2var::ClassBuilder<AdvCommandDebugLogAlt>& c);
};

struct AdvDebugLogCommandComponent : AdvCustomCommandManager
{
    // Adds this component's creator to the parser, once however often the engine boots.
    void OnBootInit();
    void OnClear() {}
    void CreateCustomCommand(String* commandName, StringGridRow* row, AdvSettingDataManager* settingData,
                             AdvCommand*& command);
    static void Describe(ri2var::ClassBuilder<AdvDebugLogCommandComponent>& c);
};

struct NovelTextClickArea;

// Nothing attaches it by itself: a scene hands OnHit to a novel text's click event.
struct AdvTextHitLogger : RovedEngine::MonoBehaviour
{
    void OnHit(NovelTextClickArea* hitArea);
    static void Describe(ri2var::ClassBuilder<AdvTextHitLogger>& c);
};
} // namespace Zurad
