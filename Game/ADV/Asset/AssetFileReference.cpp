/*
 * Starts a component's use of a file in Init and ends it in OnDestroy, with the component itself
 * as the user both times. Attach adds and initialises in one step; DetachAll ends the uses at once
 * and leaves the destruction to the engine.
 */
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"

using namespace ri2var;

namespace Zurad
{
void AssetFileReference::Init(AssetFile* file)
{
    // A null file is accepted: the component then holds no use.
    _file = file;
    if (file != nullptr)
        file->Use(this);
}

void AssetFileReference::OnDestroy()
{
    if (_file != nullptr)
        _file->Unuse(this);
    // Clearing the field lets this run twice: DetachAll calls it directly, and the engine may call
    // it again on destruction.
    _file = nullptr;
}

AssetFileReference* AssetFileReference::Attach(AssetFile* file, RovedEngine::GameObject* gameObject)
{
    auto* reference = gameObject->AddComponent<AssetFileReference>();
    reference->Init(file);
    return reference;
}

void AssetFileReference::DetachAll(RovedEngine::GameObject* gameObject)
{
    for (AssetFileReference* reference : *gameObject->GetComponents<AssetFileReference>())
    {
        // The use ends now, not when the engine gets round to the destruction.
        reference->OnDestroy();
        RovedEngine::Object::Destroy(reference);
    }
}

void AssetFileReference::Describe(ClassBuilder<AssetFileReference>& c)
{
    using Self = AssetFileReference;
    c.Name("Zurad", "AssetFileReference")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/AssetFileReference")
        .RI2VAR_FIELD(_file, kFieldPrivate)
        .RI2VAR_METHOD(get_File)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}
} // namespace Zurad
