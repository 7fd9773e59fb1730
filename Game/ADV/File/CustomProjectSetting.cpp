/*
 * Finds the project's settings asset and keeps it in a static field for later calls. GetInstance
 * tries the kept asset, then the boot component, then the registered lookup function, each only
 * when the step before gave no live asset. The Describe methods register both classes and their
 * serialized fields.
 */
#include "Game/ADV/File/CustomProjectSetting.h"

#include "Game/ADV/File/Language.h"
#include "Game/ADV/File/SmallTypes.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/BaseClasses/Object.h"

namespace Zurad
{
using ri2var::ClassBuilder;
using ri2var::kFieldPrivate;

CustomProjectSetting* CustomProjectSetting::GetInstance()
{
    // The engine's own test is used because a destroyed object can still have a non-null pointer;
    // such an asset is searched for again.
    if (RovedEngine::Object::op_Implicit(s_Instance))
        return s_Instance;
    auto boot = RovedEngine::Object::FindObjectOfType<BootCustomProjectSetting>();
    if (RovedEngine::Object::op_Implicit(boot))
        s_Instance = boot->get_CustomProjectSetting();
    CustomProjectSetting* held = nullptr;
    // Tests the asset again, not the boot component, so a boot component whose settings field is
    // empty also falls through to the lookup. The held pointer is taken only when the lookup
    // returns true.
    if (!RovedEngine::Object::op_Implicit(s_Instance) && s_SceneHolderLookup != nullptr && s_SceneHolderLookup(&held))
        s_Instance = held;
    return s_Instance;
}

void CustomProjectSetting::Describe(ClassBuilder<CustomProjectSetting>& c)
{
    using Self = CustomProjectSetting;
    c.Name("Zurad", "CustomProjectSetting")
        .Parent<RovedEngine::ScriptableObject>()
        .RI2VAR_FIELD(_languageManager, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_sortingDataAsset, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_LanguageManager)
        .RI2VAR_METHOD(set_LanguageManager)
        .RI2VAR_METHOD(get_SortingDataAsset)
        .RI2VAR_METHOD(set_SortingDataAsset)
        .RI2VAR_METHOD(GetInstance);
}

void BootCustomProjectSetting::Describe(ClassBuilder<BootCustomProjectSetting>& c)
{
    using Self = BootCustomProjectSetting;
    c.Name("Zurad", "BootCustomProjectSetting")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Other/BootCustomProjectSetting")
        .RI2VAR_FIELD(_customProjectSetting, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>();
}
} // namespace Zurad
