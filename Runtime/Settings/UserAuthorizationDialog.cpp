/*
 * Creates, finds and destroys one hidden game object as a global record directs. The show flag
 * decides whether it should exist, and the stored instance ID is resolved afresh on each call, so
 * no raw pointer outlives the object.
 */
#include "Runtime/Settings/UserAuthorizationDialog.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Settings/GameObjectUtility.h"

namespace
{
constexpr uint32_t kDialogHideFlags = 1;
constexpr const char* kDialogName = "UserAuthorizationDialog";

UserAuthorizationDialogRecord gDialog;

GameObject* DialogObject()
{
    return gDialog.instanceID != 0 ? PPtr<GameObject>(gDialog.instanceID).Get() : nullptr;
}
} // namespace

UserAuthorizationDialogRecord& GetUserAuthorizationDialogRecord()
{
    return gDialog;
}

MonoBehaviour* GetUserAuthorizationDialog()
{
    GameObject* dialog = DialogObject();
    if (gDialog.show == 0)
    {
        if (dialog != nullptr)
            DestroyObjectWithChecks(dialog, true);
        // Cleared even when the lookup found nothing, so that an outdated ID is not resolved again
        // later.
        gDialog.instanceID = 0;
        return nullptr;
    }
    if (dialog == nullptr)
    {
        static const char* const kComponents[] = {"Transform", nullptr};
        dialog = CreateGameObjectWithHideFlags(kDialogName, true, kDialogHideFlags, kComponents);
        gDialog.instanceID = dialog->GetInstanceID();
    }
    return static_cast<MonoBehaviour*>(dialog->QueryComponentExactClassID(ClassID::MonoBehaviour));
}
