#pragma once

class RuntimeScene;
class Transform;

// What transforms need of the scene manager: the scene a new root joins and the
// scenes' root lists. The scene manager installs itself here; without it roots
// are simply not listed.
class ISceneRootRegistry
{
public:
    virtual ~ISceneRootRegistry() = default;
    // The scene whose objects are being integrated, or null.
    virtual RuntimeScene* GetIntegratingScene() = 0;
    virtual RuntimeScene* GetActiveScene() = 0;
    // Puts the transform at the front of the scene's roots and sets its scene;
    // nothing when it is already listed.
    virtual void AddRootTransform(RuntimeScene& scene, Transform& transform) = 0;
    // Unlinks the transform when listed and always clears its scene.
    virtual void RemoveRootTransform(Transform& transform) = 0;
};

void SetSceneRootRegistry(ISceneRootRegistry* registry);
ISceneRootRegistry* GetSceneRootRegistry();
