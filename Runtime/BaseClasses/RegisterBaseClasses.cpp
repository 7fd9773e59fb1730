#include "Runtime/BaseClasses/RegisterBaseClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"

namespace
{
template <typename T> void RegisterEntry()
{
    RegisterClassCallback(T::kClassID, &T::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

void RegisterRuntimeBaseClasses()
{
    RegisterEntry<EditorExtension>();
    RegisterEntry<NamedObject>();
    RegisterEntry<GameManager>();
    RegisterEntry<GlobalGameManager>();
    RegisterEntry<LevelGameManager>();
    RegisterEntry<TimeManager>();
    RegisterEntry<TagManager>();
}
