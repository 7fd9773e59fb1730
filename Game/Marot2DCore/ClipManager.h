#pragma once

// Clipping masks. Drawables clipped by the same set of clip drawables share a
// ClipContext; every frame, before the model is drawn, the clip shapes of each
// context in use are rendered into one colour channel of a square mask texture
// (one cell of a channel: up to 9 cells per channel, 4 channels), and the clipped
// drawables sample that channel. Each context carries two matrices: one that
// places its shapes into its cell while the mask is drawn, one that maps canvas
// points to the same cell in texture space for the clipped drawables. Mask
// textures come from the engine's temporary pool and are kept one extra frame,
// so a model drawn every frame reuses one texture.

#include "Game/Marot2DCore/DrawParam.h"
#include "Managed/Engine/Textures/RenderTexture.h"

namespace Marot2D
{
struct Marot2DModelContext;
struct DrawDataContext;
struct IDrawData;
struct ClipManager;

// 16 floats, column-major; translate and scale post-multiply.
struct Marot2DMatrix44 : System::Object
{
    FloatArray* _m;

    void Ctor();
    void Identity();
    void Translate(float x, float y, float z);
    void Scale(float x, float y, float z);
    void CopyFrom(FloatArray* source);
    // (x, y, 0, 1) transformed: x and y of the result.
    float TransformX(float x, float y) { return (*_m)[0] * x + (*_m)[4] * y + (*_m)[12]; }
    float TransformY(float x, float y) { return (*_m)[1] * x + (*_m)[5] * y + (*_m)[13]; }
    // Four lines of four elements, row by row.
    String* ToString();

    static void Describe(ri2var::ClassBuilder<Marot2DMatrix44>& c);
};

// A mask texture of the pool and the frame that last took it (no texture and
// frame -100 once released).
struct MaskTextureEntry : System::Object
{
    RovedEngine::RenderTexture* _texture;
    int32_t _frame;

    static void Describe(ri2var::ClassBuilder<MaskTextureEntry>& c);
};

struct ClippedDrawData : System::Object
{
    DrawDataID* _drawDataId;
    int32_t _drawDataIndex;

    static void Describe(ri2var::ClassBuilder<ClippedDrawData>& c);
};

struct ClipContext : System::Object
{
    ClipManager* _owner;
    ri2var::Array<DrawDataID*>* _clipIds;
    IntArray* _clipIndices;
    List<ClippedDrawData*>* _clippedDrawData;
    int32_t _inUse;
    int32_t _layoutChannel;
    // On the texture, 0..1: x, y, width, height.
    float _layoutX, _layoutY, _layoutWidth, _layoutHeight;
    // Of every clipped drawable in model space: x, y, width, height.
    float _boundsX, _boundsY, _boundsWidth, _boundsHeight;
    FloatArray* _matrixForMask;
    FloatArray* _matrixForDraw;

    void Ctor(ClipManager* owner, Marot2DModelContext* context, ri2var::Array<DrawDataID*>* clipIds);
    // Whether the identifiers are this context's, as a set.
    bool HasSameClips(ri2var::Array<DrawDataID*>* clipIds);
    // The bounds of the available clipped meshes; in use when any point was seen.
    void CalcBounds(Marot2DModelContext* context);
    // The two matrices from the bounds (grown by 5 % each side) and the layout.
    void CalcMatrices();

    static void Describe(ri2var::ClassBuilder<ClipContext>& c);
};

struct ClipManager : System::Object
{
    static constexpr int32_t kChannelCount = 4;
    static constexpr int32_t kMaxCellsPerChannel = 9;
    static constexpr int32_t kFrameReleased = -100;
    static constexpr float kExpansion = 0.05f;

    // ---- Process-wide ----
    static inline Marot2DMatrix44* s_MatrixForMask; // static storage: seen by the collector
    static inline Marot2DMatrix44* s_MatrixForDraw;
    static inline List<MaskTextureEntry*>* s_Pool;
    static inline int32_t s_LastFrame = -1;
    static inline int32_t s_TexturesInUse;
    static inline bool s_CheckRenderTextureSupport = true;
    static inline ri2var::Array<RovedEngine::Color>* s_ChannelColors;

    List<ClipContext*>* _clipContexts;
    RovedDrawParamNow* _drawParam;
    RovedEngine::RenderTexture* _maskTexture;

    void Ctor();
    void Init(Marot2DModelContext* context, List<IDrawData*>* drawDataList, List<DrawDataContext*>* drawContexts);
    void SetupClip(Marot2DModelContext* context, RovedDrawParam* drawParam);
    RovedEngine::RenderTexture* GetMaskTexture() { return _maskTexture; }

    static RovedEngine::Color GetChannelColor(int32_t channel);
    // This frame's mask texture from the pool (see the notes at the top); null
    // when the engine has none to give.
    static RovedEngine::RenderTexture* TakeMaskTexture();
    // Spreads the contexts in use over the channels and cells, in list order.
    static void Layout(List<ClipContext*>* contexts, int32_t inUse);

    static void Describe(ri2var::ClassBuilder<ClipManager>& c);

private:
    static void CheckRenderTextureSupport();
    static void ReleaseOldMaskTextures(int32_t frame);
    void DrawMasks(Marot2DModelContext* context);
};
} // namespace Marot2D
