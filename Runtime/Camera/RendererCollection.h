#pragma once

#include "Runtime/Utilities/DynamicArray.h"

class Renderer;

// Appends every renderer of the loaded scenes (a registered Renderer, or an object
// of a class derived from it, whose persistent flag is clear) behind what the
// array holds, each once. The array borrows the renderers.
void CollectNonPersistentRenderers(dynamic_array<Renderer*>& renderers);
