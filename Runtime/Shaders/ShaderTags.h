#pragma once

#include <cstdint>

// The shader tag table: tag names and values (LightMode, Queue, ...) are both tag
// IDs. It sits beside the property names so that the camera's replacement-shader
// culling can name tags without building on the shader runtime.

// Tag names and values are both tag IDs; texts compare without regard to ASCII case.
enum ShaderTag : int32_t
{
    kTagLightMode = 0,
    kTagShadowCaster = 1,
    kTagShadowCollector = 2,
    kTagVertex = 3,
    kTagVertexLM = 4,
    kTagVertexLMRGBM = 5,
    kTagTrue = 6,
    kTagQueue = 7,
    kTagRequireOptions = 8,
    kTagForceNoShadowCasting = 9,
    kTagIgnoreProjector = 10,
    kTagShadowSupport = 11,
    kTagPassFlags = 12,
};
int32_t ShaderTagID(const char* text);
// -1 when the text was never registered (nothing is registered).
int32_t FindShaderTagID(const char* text);
const char* ShaderTagName(int32_t id);
// Registers the fixed tags (kTagLightMode ... kTagPassFlags) under their IDs.
void InitializeShaderTags();
// Drops every registered text (the fixed tags come back with the next look-up).
void CleanupShaderTags();
