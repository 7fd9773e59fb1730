/*
 * Provides the screen manager with functions that create, find and destroy one hidden texture
 * object. InstallScreenManagerFunctions hands them over as a set; CreateBlitTexture reports the
 * new object's instance ID, and the other two look the object up again from that ID on each call.
 * The surface behind the texture is not made here.
 */
#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Hidden in the hierarchy and the inspector, never saved, not unloaded.
constexpr uint32_t kBlitTextureHideFlags = 61;

LowerResBlitTexture* FindBlitTexture(int32_t instanceID)
{
    // An object of another type gives null here, and DestroyBlitTexture then deletes nothing.
    return dynamic_cast<LowerResBlitTexture*>(GetInstanceIDMap().Find(instanceID));
}

LowerResBlitTexture* CreateBlitTexture(int32_t* instanceID)
{
    LowerResBlitTexture* texture = LowerResBlitTexture::Create();
    *instanceID = texture->GetInstanceID();
    return texture;
}

void DestroyBlitTexture(int32_t instanceID)
{
    if (LowerResBlitTexture* texture = FindBlitTexture(instanceID))
        DeleteObject(texture);
}
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The blit reads the surface as the main texture of its material.
    FastPropertyName::GetID("_MainTex");
}

LowerResBlitTexture::~LowerResBlitTexture() = default;

LowerResBlitTexture* LowerResBlitTexture::Create()
{
    auto* texture = NewWithLabel<LowerResBlitTexture>(kMemBaseObject, kMemBaseObject, kCreateObjectDefault);
    // Gives the object the instance ID that CreateBlitTexture reads back afterwards.
    Object::RegisterWithNewInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(kAwakeFromCode);
    texture->SetHideFlags(kBlitTextureHideFlags);
    return texture;
}

void LowerResBlitTexture::CleanupBeforeDelete()
{
    TextureIDMap::Erase(m_TexID);
    // Cleared after the erase, which needs it, and before the base cleanup, which then no longer
    // sees the platform's ID.
    m_TexID = TextureID{};
    Texture::CleanupBeforeDelete();
}

void LowerResBlitTexture::InstallScreenManagerFunctions()
{
    LowerResBlitTextureFunctions functions;
    functions.create = &CreateBlitTexture;
    functions.find = &FindBlitTexture;
    functions.destroy = &DestroyBlitTexture;
    SetLowerResBlitTextureFunctions(functions);
}
