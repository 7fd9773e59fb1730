/*
 * Answers questions about folders and the running platform from one of two sources. The static
 * AdvPlatform methods test s_Installed on each call: a non-null installed object answers through
 * its interface, otherwise RovedEngine::Application does. Nothing is cached here, so Install takes
 * effect at the next call, and installing null brings the engine's answers back.
 */
#include "Game/ADV/File/AdvPlatform.h"

#include "Managed/Engine/Player/Application.h"

using namespace ri2var;

namespace Zurad
{
String* IAdvPlatform::get_persistentDataPath()
{
    // Hands the call to the implementation belonging to the object's own class, so this body holds
    // no answer of its own.
    return CallVirtual<&IAdvPlatform::get_persistentDataPath>(this);
}
String* IAdvPlatform::get_temporaryCachePath()
{
    return CallVirtual<&IAdvPlatform::get_temporaryCachePath>(this);
}
String* IAdvPlatform::get_streamingAssetsPath()
{
    return CallVirtual<&IAdvPlatform::get_streamingAssetsPath>(this);
}
int32_t IAdvPlatform::get_platform()
{
    return CallVirtual<&IAdvPlatform::get_platform>(this);
}
bool IAdvPlatform::get_isEditor()
{
    return CallVirtual<&IAdvPlatform::get_isEditor>(this);
}

void IAdvPlatform::Describe(ClassBuilder<IAdvPlatform>& c)
{
    using Self = IAdvPlatform;
    c.Name("Zurad", "IAdvPlatform")
        .Interface()
        .RI2VAR_METHOD(get_persistentDataPath)
        .RI2VAR_METHOD(get_temporaryCachePath)
        .RI2VAR_METHOD(get_streamingAssetsPath)
        .RI2VAR_METHOD(get_platform)
        .RI2VAR_METHOD(get_isEditor);
}

String* AdvPlatform::get_persistentDataPath()
{
    // The pointer is tested before the interface call because nothing has to be installed for this
    // to work.
    return s_Installed != nullptr ? s_Installed->get_persistentDataPath()
                                  : RovedEngine::Application::get_persistentDataPath();
}
String* AdvPlatform::get_temporaryCachePath()
{
    return s_Installed != nullptr ? s_Installed->get_temporaryCachePath()
                                  : RovedEngine::Application::get_temporaryCachePath();
}
String* AdvPlatform::get_streamingAssetsPath()
{
    return s_Installed != nullptr ? s_Installed->get_streamingAssetsPath()
                                  : RovedEngine::Application::get_streamingAssetsPath();
}
int32_t AdvPlatform::get_platform()
{
    return s_Installed != nullptr ? s_Installed->get_platform() : RovedEngine::Application::get_platform();
}
bool AdvPlatform::get_isEditor()
{
    return s_Installed != nullptr ? s_Installed->get_isEditor() : RovedEngine::Application::get_isEditor();
}

void AdvPlatform::Describe(ClassBuilder<AdvPlatform>& c)
{
    // No fields or methods are registered, only the name.
    c.Name("Zurad", "AdvPlatform");
}
} // namespace Zurad
