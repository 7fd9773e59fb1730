#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a temporary render texture is described; two requests share a texture only
// when every field is equal.
struct RenderTextureDescription
{
    uint32_t depthFormat = 0; // 0 none, 1 16-bit, 2 24-bit with stencil
    uint32_t colorFormat = 0;
    uint32_t dimension = 2; // 2 = 2D, 4 = cube
    uint8_t sRGB = 0;
    uint32_t vrUsage = 0;
    uint32_t antiAliasing = 1;
    uint8_t option = 0; // request flag bit 2
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RenderTextureDescription&) const = default;
};

// What the pool needs of render textures; the render-texture module installs it.
class RenderTextureProvider
{
public:
    virtual ~RenderTextureProvider() = default;
    // A new texture (registered, named, set up); its GPU surfaces only when asked.
    // Returns its instance ID, 0 when it could not be made.
    virtual int32_t Create(const RenderTextureDescription& description, const std::string& name,
                           bool createSurfaces) = 0;
    virtual bool Exists(int32_t instanceID) const = 0;
    // A reused texture: default sampler settings, its first option byte, contents
    // discarded when asked.
    virtual void PrepareForReuse(int32_t instanceID, uint8_t firstOption, bool discardContents) = 0;
    virtual void Destroy(int32_t instanceID) = 0;
    virtual uint32_t GetDefaultFormat() const = 0;
    virtual uint32_t GetDefaultHDRFormat() const = 0;
    virtual bool IsLinearColorSpace() const = 0;
};

// Render textures handed out by description for a few moments and kept for reuse;
// those unused for too long are deleted. One for the engine; main thread.
class RenderTexturePool
{
public:
    enum RequestFlags : uint32_t
    {
        kRequestCube = 1,
        kRequestDeferSurfaces = 2, // surfaces on first use; a reused texture's contents are discarded
        kRequestOption = 4,
    };
    // How a temporary's colour is read and written: as the colour space has it
    // (sRGB in linear colour space), or linear whatever the colour space.
    enum ReadWriteMode : int32_t
    {
        kReadWriteDefault = 0,
        kReadWriteLinear = 1,
    };
    static constexpr uint32_t kColorFormatDefault = 7;
    static constexpr uint32_t kColorFormatDefaultHDR = 9;

    // Width or height below 1 take the current camera's pixel size (-n: divided by n).
    // Returns the texture's instance ID, 0 for a request that cannot be met.
    int32_t GetTemporary(int32_t width, int32_t height, uint32_t depthFormat, uint32_t colorFormat, uint32_t flags,
                         int32_t readWriteMode, uint32_t vrUsage, uint32_t antiAliasing);
    void ReleaseTemporary(int32_t instanceID);
    // Deletes free textures older than the threshold in collections.
    void CollectGarbage(uint32_t frameThreshold);
    void ReleaseAll();

    void SetProvider(RenderTextureProvider* provider) { m_Provider = provider; }
    int32_t GetFreeCount() const { return int32_t(m_Free.size()); }
    int32_t GetTakenCount() const { return int32_t(m_Taken.size()); }
    uint32_t GetVRUsage() const { return m_VRUsage; }

private:
    struct FreeEntry
    {
        uint32_t frameStamp;
        int32_t instanceID;
        RenderTextureDescription description;
    };

    using TakenEntry = std::pair<int32_t, RenderTextureDescription>;
    // The taken entry of an ID, or where it would go (the entries sorted by ID).
    std::vector<TakenEntry>::iterator FindTaken(int32_t instanceID);
    void AddTaken(int32_t instanceID, const RenderTextureDescription& description);

    RenderTextureProvider* m_Provider = nullptr;
    // Both keep their capacity, so that textures taken and released every frame
    // (a mask, an effect's target) cost no heap block once the pool has grown.
    std::vector<FreeEntry> m_Free;     // oldest first
    std::vector<TakenEntry> m_Taken;   // an ordered map: sorted by instance ID
    uint32_t m_VRUsage = 0;
    uint32_t m_CreationCounter = 0;
    uint32_t m_FrameCounter = 0;
};

RenderTexturePool& GetRenderTexturePool();
