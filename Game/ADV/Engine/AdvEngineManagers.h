#pragma once

// The managers the engine drives that sit above it (the graphics, the effects and
// the screen's fade): the engine knows them by name, carries them as fields and
// returns them, and calls them through what their class descriptions install; no
// manager exists before its class is described.

#include "Game/ADV/File/BinaryUtil.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Managed/UI/EventSystems/EventData.h"

namespace Zurad
{
struct AdvEngine;
struct AdvEffectManager;
struct AdvGraphicManager;
struct AdvLayerSetting;
struct AdvTransitionManager;
struct StringGridRow;
} // namespace Zurad

RI2VAR_DECLARE_BY_NAME(Zurad::AdvEffectManager, "Zurad", "AdvEffectManager");
RI2VAR_DECLARE_BY_NAME(Zurad::AdvGraphicManager, "Zurad", "AdvGraphicManager");
RI2VAR_DECLARE_BY_NAME(Zurad::AdvTransitionManager, "Zurad", "AdvTransitionManager");

namespace Zurad
{
// What a click on a graphic object calls back with.
using AdvGraphicClickCallback = RovedEngine::EventCallbackN<RovedEngine::UI::BaseEventData*>;

struct AdvManagerCalls
{
    // The graphics' life with the engine: made from the layer settings (again
    // when a chapter changes them), cleared, loading, saved and read back.
    static inline void (*InitGraphics)(AdvGraphicManager* graphics, AdvEngine* engine,
                                       AdvLayerSetting* layerSetting) = nullptr;
    static inline void (*RemakeGraphics)(AdvGraphicManager* graphics, AdvLayerSetting* layerSetting) = nullptr;
    static inline void (*ClearGraphics)(AdvGraphicManager* graphics) = nullptr;
    static inline bool (*IsGraphicLoading)(AdvGraphicManager* graphics) = nullptr;
    static inline ByteArray* (*GraphicSaveBuffer)(AdvGraphicManager* graphics) = nullptr;
    static inline void (*ReadGraphicSaveBuffer)(AdvGraphicManager* graphics, ByteArray* buffer) = nullptr;
    // The clicks on a graphic object by name, which choices on sprites take.
    static inline void (*AddGraphicClickEvent)(AdvGraphicManager* graphics, String* name, bool isPolygon,
                                               StringGridRow* row, AdvGraphicClickCallback* callback) = nullptr;
    static inline void (*RemoveGraphicClickEvent)(AdvGraphicManager* graphics, String* name) = nullptr;
    // Whether an effect the page waits for still runs.
    static inline bool (*IsEffectPageWaiting)(AdvEffectManager* effects) = nullptr;
    // The fade back to transparent.
    static inline void (*ClearTransition)(AdvTransitionManager* transition) = nullptr;
};
} // namespace Zurad
