/*
 * Each call looks the name up again and copies one value into or out of the device's built-in
 * arrays at the index found.
 */
#include "Runtime/GfxDevice/BuiltinValuesByName.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    // The index is used only when the lookup answers true, so this -1 never reaches the array.
    int32_t index = -1;
    if (IsBuiltinVectorParam(name, &index))
        device.GetBuiltinValues().vectors[index] = value;
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    int32_t index = -1;
    if (IsBuiltinMatrixParam(name, &index))
        device.GetBuiltinValues().matrices[index] = value;
}

Vector4f GetBuiltinVector(GfxDevice& device, const char* name)
{
    int32_t index = -1;
    return IsBuiltinVectorParam(name, &index) ? device.GetBuiltinValues().vectors[index] : Vector4f{};
}

Matrix4x4f GetBuiltinMatrix(GfxDevice& device, const char* name)
{
    int32_t index = -1;
    return IsBuiltinMatrixParam(name, &index) ? device.GetBuiltinValues().matrices[index] : Matrix4x4f();
}
