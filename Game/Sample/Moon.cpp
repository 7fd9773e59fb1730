/*
 * OnMoonRisen logs the text it is given and then starts the fade to the glow clip on the Animation
 * of the same object.
 */
#include "Game/Sample/Moon.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Runtime.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Core/Debug.h"

#include <string>

using namespace ri2var;

namespace Sample
{
void Moon::OnMoonRisen(System::String* text)
{
    // A null text is logged as an empty one.
    RovedEngine::Debug::Log(
        StringNew(("moon risen: " + (text != nullptr ? StringToUTF8(text) : std::string())).c_str()));
    auto animation = GetComponent<RovedEngine::Animation>();
    // Without an Animation the call ends with the log line alone.
    if (animation.Get() != nullptr)
        animation->CrossFade(StringNew(kMoonGlowClipName), kMoonGlowFadeSeconds);
}

void Moon::Describe(ClassBuilder<Moon>& c)
{
    using Self = Moon;
    c.Name("Sample", kMoonClassName).Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnMoonRisen);
}
} // namespace Sample
