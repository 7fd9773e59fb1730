#pragma once

// A component that keeps one asset file in use while its object lives: the file
// counts this component as a user from Init until the component is destroyed,
// so objects showing a file keep it loaded without counting uses themselves.

#include "Game/ADV/Asset/AssetFile.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
struct AssetFileReference : RovedEngine::MonoBehaviour
{
    AssetFile* _file;

    AssetFile* get_File() { return _file; }
    void Init(AssetFile* file);
    void OnDestroy();

    // Adds a reference to the file on the object.
    static AssetFileReference* Attach(AssetFile* file, RovedEngine::GameObject* gameObject);
    // Destroys every reference on the object, ending its uses of their files.
    static void DetachAll(RovedEngine::GameObject* gameObject);

    static void Describe(ri2var::ClassBuilder<AssetFileReference>& c);
};
} // namespace Zurad
