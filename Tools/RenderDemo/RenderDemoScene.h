#pragma once

// The render demo's scene, built in code: a ground plane, five cubes and a sphere
// drawn with the built-in lit shader, a camera rendering into a texture, and the
// lights the options ask for. A library, so that the tool, its tests and the
// shadow benchmark draw the same frames.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RenderDemoLight
{
    int32_t type = 1;    // 0 spot, 1 directional, 2 point
    int32_t shadows = 2; // 0 off, 1 hard, 2 soft
    // Coloured point lights over the ground: their place in the ring (-1: the
    // type's usual light).
    int32_t ring = -1;
    int32_t ringCount = 0;
};

struct RenderDemoOptions
{
    std::vector<RenderDemoLight> lights;
    int32_t cascades = 4;
    int32_t projection = 1; // 0 close fit, 1 stable fit
    int32_t width = 640;
    int32_t height = 480;
    bool commandBuffer = false;
    bool depth = false;
    bool depthNormals = false;
    bool halos = false; // every light draws its halo
    bool flares = false; // every light carries the demo's lens flare
    bool grab = false;   // the sphere is glass: the frame behind it, grabbed, in inverted colours
    int32_t renderingPath = 1; // 1 forward, 2 legacy deferred lighting, 3 deferred shading
    bool hdr = false;          // an HDR camera target, copied into the picture
    bool motionVectors = false; // the cubes moved since a last frame; the motion texture is read back
    bool gbuffer = false;       // the deferred path's four G-buffer targets are read back
    int32_t extraCubes = 0;     // small cubes in a grid over the ground (the benchmark's load)
};

// One picture read back from the device, as RGB24 pixels bottom row first and
// as PNG bytes.
struct RenderDemoPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> png;
};

struct RenderDemoFrame
{
    RenderDemoPicture colour;
    RenderDemoPicture depth;        // with RenderDemoOptions::depth
    RenderDemoPicture depthNormals; // with RenderDemoOptions::depthNormals
    RenderDemoPicture motion;       // with RenderDemoOptions::motionVectors: 0.5 + 8 x motion in red and green
    RenderDemoPicture gbuffer[4];   // with RenderDemoOptions::gbuffer
};

// Registers the engine's classes and the managers the demo needs: quality levels
// with shadows, graphics settings naming the built-in shaders (cascaded shadow
// maps on), render settings with an ambient colour, the shader table.
void PrepareRenderDemoEngine();
// After the device started: the job system and the class post-initialisers.
void StartRenderDemoGraphics();

class RenderDemoScene
{
public:
    RenderDemoScene();
    ~RenderDemoScene();
    RenderDemoScene(const RenderDemoScene&) = delete;
    RenderDemoScene& operator=(const RenderDemoScene&) = delete;

    bool Build(const RenderDemoOptions& options, std::string& error);
    // Draws one frame through the camera and reads the pictures back.
    bool Render(RenderDemoFrame& frame, std::string& error);
    // Draws one frame without reading anything back (the benchmark's steady frame).
    void RenderOnly();
    // Both eyes of a stereo camera in one device frame, each read back.
    bool RenderStereo(RenderDemoFrame& left, RenderDemoFrame& right, std::string& error);
    // Per light of the last frame: "light 0 directional: shadow map 2048x2048
    // format 3, 4 cascades, 6 casters" (or "no shadow map").
    std::string DescribeShadows() const;
    // A cubemap made in code (six coloured faces with a bright patch each) blended
    // with a grey one, then filtered: its glossy levels 1.. as strips of the six
    // faces side by side. The filter's result code goes into result.
    bool FilterDemoCubemap(int32_t size, std::vector<RenderDemoPicture>& levels, int32_t& result, std::string& error);
    // The scene's camera, and every object drawn with a material of the shader
    // text instead of the lit shader (with its _Color).
    class Camera& GetCamera();
    // The light of the options' entry i (null past their end).
    class Light* GetLight(size_t i);
    bool UseShader(const std::string& shaderText, std::string& error);

    struct Objects;

private:
    std::unique_ptr<Objects> m_Objects;
};

// A mipmapped cube render texture without depth, made (the caller deletes it).
class RenderTexture;
RenderTexture* MakeDemoCubeTarget(int32_t size);

// The demo's flat colour shader ("_Color" alone, no lighting and no shadow-caster pass).
const char* RenderDemoFlatColorShaderText();

// Pixels of b darker than a (in any channel) minus those lighter: with shadows on
// against off, nothing is lighter.
struct PictureComparison
{
    int64_t darker = 0;
    int64_t lighter = 0;
    int64_t maximumLighter = 0; // the largest channel step up
};
PictureComparison ComparePictures(const RenderDemoPicture& a, const RenderDemoPicture& b);
// The share of pixels whose channels all differ by at most the tolerance.
double ShareOfPixelsWithin(const RenderDemoPicture& a, const RenderDemoPicture& b, int32_t tolerance);
