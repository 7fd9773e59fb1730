#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;

// The device's built-in shader values by the names shaders use; names that are
// not built-in values are ignored (and read as zero).
void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value);
void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value);
Vector4f GetBuiltinVector(GfxDevice& device, const char* name);
Matrix4x4f GetBuiltinMatrix(GfxDevice& device, const char* name);
