/*
 * Narrows the renderers found in the object registry to those without the persistent flag, using a
 * temporary array so that the caller's array receives just these.
 */
#include "Runtime/Camera/RendererCollection.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Renderer.h"

void CollectNonPersistentRenderers(dynamic_array<Renderer*>& renderers)
{
    dynamic_array<Object*> collected(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Renderer, collected, false);
    // Sized once for everything collected, persistent renderers included.
    renderers.reserve(collected.size());
    for (Object* object : collected)
        if (!object->IsPersistent())
            renderers.push_back(static_cast<Renderer*>(object));
}
