/*
 * Logs the object's name when a press is released over the collider it began on, so a press that
 * ends elsewhere prints nothing; Describe registers the handler under its name for the engine.
 */
#include "Game/Sample/SkyTaps.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Sample
{
void SkyTaps::OnMouseUpAsButton()
{
    const std::string name = StringToUTF8(get_gameObject()->get_name());
    RovedEngine::Debug::Log(StringNew(("SkyTaps: OnMouseUpAsButton on " + name).c_str()));
}

void SkyTaps::Describe(ClassBuilder<SkyTaps>& c)
{
    using Self = SkyTaps;
    c.Name("Sample", kSkyTapsClassName).Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnMouseUpAsButton);
}
} // namespace Sample
