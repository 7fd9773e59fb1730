#pragma once

// Drawing a model through the engine. The drawing parameters keep one engine
// mesh per drawable identifier, updated in place; consecutive drawables with the
// same material state (texture, option, variant, colour composition, clip
// contexts) form a batch, combined into one mesh and drawn with one call, either
// at once (RovedDrawParamNow: Graphics.DrawMeshNow, while the engine renders an
// object) or submitted to the cameras of a layer (RovedDrawParamMesh:
// Graphics.DrawMesh). The twenty drawing materials and the mask material come
// from Marot2DMaterialManager, their shaders from Shaders/.

#include "Game/Marot2DCore/Ids.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Matrix4x4.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Meshes/Mesh.h"
#include "Managed/Engine/Rendering/Graphics.h"
#include "Managed/Engine/Shaders/Material.h"
#include "Managed/Engine/Textures/Texture.h"

namespace Marot2D
{
struct ClipContext;
struct DrawBatch;
struct MeshCacheEntry;
struct Marot2DMaterialManager;

// Options a drawable names by its extra option value: kind 2 draws with an
// option texture, kind 3 with an option matrix and two floats; 0 and 1 draw
// normally. Nothing in the core fills them.
struct DrawParamOption : System::Object
{
    int32_t _kind;
    float _float1;
    float _float2;
    FloatArray* _matrix;
    RovedEngine::Texture* _texture;

    void Ctor();
    static void Describe(ri2var::ClassBuilder<DrawParamOption>& c);
};

struct DrawParam : System::Object
{
    float _baseAlpha;
    float _baseRed;
    float _baseGreen;
    float _baseBlue;
    bool _colorChanged;
    bool _shaderVariant;
    bool _variantLock;
    FloatArray* _modelMatrix;
    int32_t _anisotropy;
    List<FloatArray*>* _textureColors; // (red, green, blue, alpha) per texture number
    Dictionary<int32_t, DrawParamOption*>* _options;
    int32_t _currentOptionValue;

    void Ctor();
    // Each stored clamped to [0, 1]; the next mesh update rewrites vertex colours.
    void SetBaseColor(float alpha, float red, float green, float blue);
    // Ignored while the variant lock is set.
    void SetShaderVariantFlag(bool flag);
    void SetVariantLock(bool lock) { _variantLock = lock; }
    // Copies the 16 elements (column-major) only from an array of exactly 16.
    void SetModelMatrix(FloatArray* matrix);
    void SetModelMatrix(RovedEngine::Matrix4x4 matrix);
    void SetAnisotropy(int32_t level) { _anisotropy = level; }
    DrawParamOption* GetOption(int32_t value);
    // The texture's colour, (1, 1, 1, 1) until set otherwise.
    FloatArray* GetTextureColor(int32_t textureNo);

    static void Describe(ri2var::ClassBuilder<DrawParam>& c);
};

struct RovedDrawParam : DrawParam
{
    Dictionary<String*, MeshCacheEntry*>* _meshCache;
    List<DrawBatch*>* _batches;
    int32_t _batchCursor;
    DrawDataID* _currentDrawData;
    int32_t _drawnMeshCount;
    List<RovedEngine::Texture*>* _textures;
    RovedEngine::Matrix4x4 _drawMatrix;
    ClipContext* _maskClipContext; // set while clip shapes are drawn into the mask
    ClipContext* _clipContext;     // the drawable's own

    void Ctor();
    // Starts a frame: batches emptied, the draw matrix taken from the model matrix.
    void SetupDraw();
    void SetTexture(int32_t textureNo, RovedEngine::Texture* texture);
    void SetCurrentDrawData(DrawDataID* id) { _currentDrawData = id; }
    void SetMatrix(RovedEngine::Matrix4x4 matrix) { SetModelMatrix(matrix); }
    int32_t GetTextureCount() { return _textures->get_Count(); }
    RovedEngine::Texture* GetTexture(int32_t textureNo) { return _textures->get_Item(textureNo); }
    int32_t GetDrawnMeshCount() { return _drawnMeshCount; }
    int32_t GetBatchCount();
    // The drawable's triangles into its cached mesh and the frame's batches.
    void DrawTexture(int32_t textureNo, int32_t indexCount, ShortArray* indices, FloatArray* points, FloatArray* uvs,
                     int32_t colorComposition, float opacity);

    // Virtual: draws the frame's batches; the depth of a mesh's vertices; frame start.
    void Flush();
    void SetDepth(ri2var::Array<RovedEngine::Vector3>* vertices);
    void OnSetupDraw();

    static void Describe(ri2var::ClassBuilder<RovedDrawParam>& c);

protected:
    void FlushBatches(RovedEngine::Camera* camera, int32_t layer, bool immediate);

private:
    MeshCacheEntry* CreateEntry(int32_t indexCount, ShortArray* indices, FloatArray* points, FloatArray* uvs,
                                float opacity, FloatArray* textureColor);
    void UpdateEntry(MeshCacheEntry* entry, FloatArray* points, float opacity, FloatArray* textureColor);
    void AddToBatch(MeshCacheEntry* entry, int32_t textureNo, int32_t colorComposition);
};

struct RovedDrawParamNow : RovedDrawParam
{
    static inline bool s_CallStackChecked;

    bool _isMask; // the instance a clipping manager draws masks with

    void Ctor(bool isMask);
    void Flush();
    void SetDepth(ri2var::Array<RovedEngine::Vector3>* vertices);
    void OnSetupDraw() {}

    static void Describe(ri2var::ClassBuilder<RovedDrawParamNow>& c);
};

struct RovedDrawParamMesh : RovedDrawParam
{
    static constexpr float kDepthStep = 0.01f;

    Marot2DMaterialManager* _materialManager;
    int32_t _layer;
    float _nextDepth;

    void Ctor();
    void SetLayer(int32_t layer) { _layer = layer; }
    void Flush();
    void SetDepth(ri2var::Array<RovedEngine::Vector3>* vertices);
    void OnSetupDraw() { _nextDepth = 0.0f; }

    static void Describe(ri2var::ClassBuilder<RovedDrawParamMesh>& c);
};

// One cached engine mesh of a drawable, with the arrays read back from it.
struct MeshCacheEntry : System::Object
{
    RovedEngine::Mesh* _mesh;
    RovedEngine::CombineInstance _combineInstance;
    ri2var::Array<RovedEngine::Vector3>* _vertices;
    ri2var::Array<RovedEngine::Color>* _colors;
    RovedEngine::Color _writtenColor; // the vertex colour last written

    static void Describe(ri2var::ClassBuilder<MeshCacheEntry>& c);
};

struct DrawBatch : System::Object
{
    RovedEngine::Mesh* _mesh;
    int32_t _textureNo;
    int32_t _optionValue;
    bool _shaderVariant;
    int32_t _colorComposition;
    ClipContext* _maskClipContext;
    ClipContext* _clipContext;
    List<MeshCacheEntry*>* _entries;
    ri2var::Array<RovedEngine::CombineInstance>* _combine;

    void Ctor();
    bool HasKey(int32_t textureNo, int32_t optionValue, bool shaderVariant, int32_t colorComposition,
                ClipContext* maskClipContext, ClipContext* clipContext);
    // The mesh that draws the batch: its entries combined into the batch's mesh,
    // or the one entry's own mesh.
    RovedEngine::Mesh* Combine();

    static void Describe(ri2var::ClassBuilder<DrawBatch>& c);
};

struct Marot2DMaterialManager : System::Object
{
    static constexpr int32_t kMaterialCount = 20;
    static constexpr int32_t kGroupAdditive = 4;
    static constexpr int32_t kGroupMultiplied = 8;
    static constexpr int32_t kGroupOptionMatrix = 12;
    static constexpr int32_t kGroupOptionTexture = 16;
    static constexpr int32_t kVariantFlag = 1;
    static constexpr int32_t kVariantClipped = 2;
    // Hide flags of the manager's materials and of editor meshes.
    static constexpr int32_t kDontSave = 4;

    static inline Marot2DMaterialManager* s_Instance; // static storage: seen by the collector

    ri2var::Array<RovedEngine::Material*>* _materials;
    RovedEngine::Material* _maskMaterial;
    RovedEngine::MaterialPropertyBlock* _propertyBlock;
    int32_t _anisoLevel;
    RovedEngine::Material* _lastMaterial;
    bool _immediate;
    BoolArray* _missingShaders; // reported once each: the twenty slots, then the mask
    // Property IDs, in the vocabulary's order.
    IntArray* _propertyIds;

    void Ctor();
    static Marot2DMaterialManager* GetInstance();
    // Created on first use from its shader; null, with an error line, when the
    // build has no such shader.
    RovedEngine::Material* GetMaterial(int32_t index);
    RovedEngine::Material* GetMaskMaterial();
    void SetAnisoLevel(int32_t level);
    // Picks the batch's material and sets its properties; false when there is none to draw with.
    bool SetupMaterial(RovedDrawParam* drawParam, Marot2D::DrawBatch* batch, RovedEngine::Texture* texture);
    void DrawBatch(Marot2D::DrawBatch* batch, RovedEngine::Matrix4x4 matrix, RovedEngine::Camera* camera,
                   int32_t layer);

    static void Describe(ri2var::ClassBuilder<Marot2DMaterialManager>& c);

private:
    RovedEngine::Material* MakeMaterial(int32_t slot, const char* shaderName);
    int32_t Property(int32_t which) { return _propertyIds->Data()[which]; }
    void SetColor(RovedEngine::Material* material, int32_t property, RovedEngine::Color value);
    void SetMatrix(RovedEngine::Material* material, int32_t property, FloatArray* value);
    void SetTexture(RovedEngine::Material* material, int32_t property, RovedEngine::Texture* value);
    void SetFloat(RovedEngine::Material* material, int32_t property, float value);
    void SetupMask(RovedEngine::Material* material, ClipContext* clip);
    void SetupClipped(RovedEngine::Material* material, ClipContext* clip);
};
} // namespace Marot2D
