#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"

class Texture2D;
class Cubemap;
class Texture3D;
class Texture2DArray;

// Textures made by code (scripts, downloads, the built-in textures): allocated and
// constructed with the label, entered in the registry under a new instance ID,
// reset to defaults, then awoken with the mode.
Texture2D* CreateTexture2DObject(int32_t awakeMode = kAwakeFromCode, MemoryLabel label = kMemBaseObject);
Cubemap* CreateCubemapObject(int32_t awakeMode = kAwakeFromCode, MemoryLabel label = kMemBaseObject);
Texture3D* CreateTexture3DObject(int32_t awakeMode = kAwakeFromCode, MemoryLabel label = kMemBaseObject);
Texture2DArray* CreateTexture2DArrayObject(int32_t awakeMode = kAwakeFromCode, MemoryLabel label = kMemBaseObject);
