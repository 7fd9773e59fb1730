#include "Runtime/BaseClasses/GameObjectUtilityInterface.h"

namespace
{
IGameObjectUtility* gGameObjectUtility;
}

void SetGameObjectUtility(IGameObjectUtility* utility)
{
    gGameObjectUtility = utility;
}

IGameObjectUtility* GetGameObjectUtility()
{
    return gGameObjectUtility;
}
