#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

class Camera;
class Material;
class Shader;
class SharedMaterialData;
class RenderTexture;
class Texture;
struct ShaderPassContext;
namespace Roved
{
class Component;
}

// ---- Blit --------------------------------------------------------------------------------------------
// Full-screen quads from a texture into a render target (null: the back buffer).

inline constexpr char kBlitCopyShaderName[] = "Hidden/BlitCopy";

// The material of plain copies, made from "Hidden/BlitCopy" on first use; null
// (with an error, and tried again next time) while the shader is missing.
Material* GetBlitCopyMaterial();

// Copies the source into the destination through the blit-copy material. Without
// a source but with a destination, copies the active target's pixels (the current
// camera's pixel rectangle while a camera renders) into the destination.
void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination);

// Draws one pass of the material (-1: every pass in order) as a full-screen quad
// reading the source as "_MainTex" (with the scale and offset). The destination is
// made active when asked for, or when the active target is anti-aliased; a
// destination that cannot be created draws nothing.
void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, Material& material,
                      int32_t pass, bool setTarget, int32_t cubeFace = -1, Vector2f scale = Vector2f{1.0f, 1.0f},
                      Vector2f offset = Vector2f{0.0f, 0.0f});

// The command-buffer form: the passes of the shader's active subshader applied
// with the held material data (its keywords added for the draw), no "_MainTex"
// (the material was given its source when the command was prepared).
void BlitWithSharedMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                            const SharedMaterialData& material, const Shader& shader, int32_t pass, bool setTarget,
                            int32_t cubeFace = -1);

// Sets "_MainTex" of the material (when it has one) to the texture, scale 1, offset 0.
void SetMainTextureOnMaterial(Material& material, Texture* texture);

// ---- Image filters -----------------------------------------------------------------------------------

// An image effect: the callback reads source and writes destination.
using ImageFilterCallback = void (*)(Roved::Component& component, RenderTexture* source, RenderTexture* destination);
struct ImageFilter
{
    Roved::Component* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool opaque = false; // runs after the opaque objects instead of at the end
};

// A pool texture of the current camera's size (or half of it per axis), with a
// 24-bit depth and stencil buffer when asked for, in the default HDR or colour
// format, named "ImageEffects Temp". Null when the pool cannot make one.
RenderTexture* GetImageEffectTemporary(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight);

// One camera's chain of image effects. The camera renders into the first
// temporary; each effect's callback reads the last result and writes a spare
// temporary, and the last one writes the final target.
class ImageFilters
{
public:
    ImageFilters() = default;
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Replaces an equal entry; effects run in the order of their components on
    // the game object, equal positions in the order they were added.
    void AddFilter(const ImageFilter& filter);
    void RemoveFilter(const Roved::Component& component, ImageFilterCallback callback);
    bool HasFilters() const { return m_OpaqueFilters.size() != 0 || m_Filters.size() != 0; }
    bool HasOpaqueFilters() const { return m_OpaqueFilters.size() != 0; }

    // Takes the two temporaries when there are filters (or when forced).
    void Prepare(bool force, bool hdr, int32_t antiAliasing);
    // Runs the opaque or the final list into the final target (null: the back
    // buffer). After the final list the temporaries go back to the pool.
    void Render(ShaderPassContext& context, RenderTexture* finalTarget, bool hdrInUse, bool opaque,
                bool imageEffectTargetUsed, bool cameraHDR);
    // Where the camera draws while effects are pending.
    RenderTexture* GetTargetTexture(bool hdrPending, bool ldr) const;

    RenderTexture* GetFirstTemporary() const { return m_FirstTemporary; }
    RenderTexture* GetSecondTemporary() const { return m_SecondTemporary; }
    RenderTexture* GetLastTarget() const { return m_LastTarget; }

private:
    void ReleaseUnlessKept(RenderTexture* texture) const;
    void RebindSourceDepth() const;
    void ReleaseTemporaries();

    dynamic_array<ImageFilter> m_OpaqueFilters{kMemRenderer};
    dynamic_array<ImageFilter> m_Filters{kMemRenderer};
    RenderTexture* m_FirstTemporary = nullptr;
    RenderTexture* m_SecondTemporary = nullptr;
    RenderTexture* m_LastTarget = nullptr;
};

// Lets script components with OnRenderImage join their camera's filters, and
// frees holders with their cameras.
void InstallImageFilterHooks();
