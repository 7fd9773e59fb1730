#include "Game/ADV/Engine/AdvEngine.h"

#include "Game/ADV/Scenario/AdvDataManager.h"

using namespace ri2var;

namespace Zurad
{
void AdvEngine::Ctor()
{
    MonoBehaviour::Ctor();
    _param = New<AdvParamManager>();
}

void AdvEngine::Describe(ClassBuilder<AdvEngine>& c)
{
    using Self = AdvEngine;
    c.Name("Zurad", "AdvEngine")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_param, kFieldPrivate)
        .RI2VAR_FIELD(_dataManager, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Param)
        .RI2VAR_METHOD(get_DataManager);
}
} // namespace Zurad
