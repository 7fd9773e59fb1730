/*
 * Holds the function pointers through which the engine reaches the graphic, effect and transition
 * managers without needing their definitions. They start out null, and calling one before a
 * function is installed is undefined behaviour.
 */
#include "Game/ADV/Engine/AdvEngineManagers.h"

namespace Zurad
{
void (*AdvManagerCalls::InitGraphics)(AdvGraphicManager* graphics, AdvEngine* engine,
                                      AdvLayerSetting* layerSetting) = nullptr;
void (*AdvManagerCalls::RemakeGraphics)(AdvGraphicManager* graphics, AdvLayerSetting* layerSetting) = nullptr;
void (*AdvManagerCalls::ClearGraphics)(AdvGraphicManager* graphics) = nullptr;
bool (*AdvManagerCalls::IsGraphicLoading)(AdvGraphicManager* graphics) = nullptr;
// The buffer returned here is the form in which ReadGraphicSaveBuffer takes the state back.
ByteArray* (*AdvManagerCalls::GraphicSaveBuffer)(AdvGraphicManager* graphics) = nullptr;
void (*AdvManagerCalls::ReadGraphicSaveBuffer)(AdvGraphicManager* graphics, ByteArray* buffer) = nullptr;
void (*AdvManagerCalls::AddGraphicClickEvent)(AdvGraphicManager* graphics, String* name, bool isPolygon,
                                              StringGridRow* row, AdvGraphicClickCallback* callback) = nullptr;
// Takes only the object's name, so the name must match the one used when adding.
void (*AdvManagerCalls::RemoveGraphicClickEvent)(AdvGraphicManager* graphics, String* name) = nullptr;
bool (*AdvManagerCalls::IsEffectPageWaiting)(AdvEffectManager* effects) = nullptr;
void (*AdvManagerCalls::ClearTransition)(AdvTransitionManager* transition) = nullptr;
} // namespace Zurad
