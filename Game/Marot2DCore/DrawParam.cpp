/*
 * Turns a model's meshes into engine draw calls. SetupDraw starts a frame, DrawTexture then takes
 * each drawable in draw order, and Flush submits the result. DrawTexture keeps one engine mesh per
 * drawable in a cache and groups neighbours with the same texture, option, shader flag,
 * composition and clipping into batches. FlushBatches walks those batches and has the single
 * shared material manager choose a material and issue the draw. The immediate and mesh-submitting
 * kinds share this path and differ in how they set depth and flush; the manager writes values into
 * the material for the former and into a property block for the latter.
 */
#include "Game/Marot2DCore/DrawParam.h"

#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Camera/Camera.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Mono/StackTraceUtility.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/Rendering/Graphics.h"

#include <algorithm>
#include <cstring>

using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace Marot2D
{
namespace
{
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Copies the first 16 floats in their stored order, without transposing. Null and a short array
// raise the same index error; elements past the sixteenth are ignored.
RovedEngine::Matrix4x4 ToMatrix(FloatArray* elements)
{
    if (elements == nullptr || elements->Length() < 16)
        RaiseIndexOutOfRange();
    RovedEngine::Matrix4x4 matrix;
    std::memcpy(&matrix, elements->Data(), sizeof(float) * 16);
    return matrix;
}

// Exact comparison is enough here: both colors come from the same multiplication in VertexColor,
// so unchanged inputs give identical floats.
bool SameColor(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The shader-property names by index, the order of Marot2DMaterialManager::_propertyIds.
enum Property : int32_t
{
    // These values index both kPropertyNames and the ids looked up in the manager's Ctor, so a new
    // entry goes at the same place in both lists, before kPropertyCount.
    kMainTexture,
    kMaskTexture,
    kClipMatrix,
    kChannelColor,
    kMaskMatrix,
    kMaskRect,
    kOptionTexture,
    kOptionMatrix,
    kOptionFloat1,
    kOptionFloat2,
    kPropertyCount,
};
constexpr const char* kPropertyNames[kPropertyCount] = {
    Vocabulary::kMainTextureProperty,   Vocabulary::kMaskTextureProperty,  Vocabulary::kClipMatrixProperty,
    Vocabulary::kChannelColorProperty,  Vocabulary::kMaskMatrixProperty,   Vocabulary::kMaskRectProperty,
    Vocabulary::kOptionTextureProperty, Vocabulary::kOptionMatrixProperty, Vocabulary::kOptionFloat1Property,
    Vocabulary::kOptionFloat2Property,
};
} // namespace

// ---- Options ----

void DrawParamOption::Ctor()
{
    // SetupMaterial hands these two floats and the matrix to the shader for options of kind 3
    // only. The matrix needs its 16 elements from the start, because ToMatrix raises on fewer.
    _float1 = 1.0f;
    _float2 = 0.5f;
    _matrix = NewArray<float>(16);
}

void DrawParamOption::Describe(ClassBuilder<DrawParamOption>& c)
{
    using Self = DrawParamOption;
    c.Name("Marot2D", "DrawParamOption")
        .RI2VAR_FIELD(_kind)
        .RI2VAR_FIELD(_float1)
        .RI2VAR_FIELD(_float2)
        .RI2VAR_FIELD(_matrix)
        .RI2VAR_FIELD(_texture)
        .Constructor<&DrawParamOption::Ctor>();
}

// ---- Base parameters ----

void DrawParam::Ctor()
{
    // Full white and opaque, so drawables keep their own colors until SetBaseColor is called.
    _baseAlpha = _baseRed = _baseGreen = _baseBlue = 1.0f;
    _modelMatrix = NewArray<float>(16);
    // Steps of five hit elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, which together
    // with the zeros elsewhere makes the identity.
    for (int32_t k = 0; k < 16; k += 5)
        _modelMatrix->Data()[k] = 1.0f;
    // Not positive, so SetupDraw leaves the manager's anisotropic level alone until a level is
    // chosen.
    _anisotropy = -1;
    _textureColors = New<List<FloatArray*>>();
    _options = New<Dictionary<int32_t, DrawParamOption*>>();
    // Negative means no option: SetupMaterial looks an option up only for values from 0 upwards.
    _currentOptionValue = -1;
}

// Clamps each component to 0..1 and marks the color as changed, so the next cached mesh to be
// updated rewrites its vertex colors even if its own result is the same.
void DrawParam::SetBaseColor(float alpha, float red, float green, float blue)
{
    _baseAlpha = Clamp01(alpha);
    _baseRed = Clamp01(red);
    _baseGreen = Clamp01(green);
    _baseBlue = Clamp01(blue);
    _colorChanged = true;
}

void DrawParam::SetShaderVariantFlag(bool flag)
{
    // While the lock is set the request is dropped, not remembered: unlocking later does not apply
    // it.
    if (!_variantLock)
        _shaderVariant = flag;
}

void DrawParam::SetModelMatrix(FloatArray* matrix)
{
    // Null or any length other than 16 is ignored and the previous matrix stays. The elements are
    // copied, so the caller may go on changing its array; SetupDraw reads the copy at the start of
    // a frame.
    if (matrix != nullptr && matrix->Length() == 16)
        std::memcpy(_modelMatrix->Data(), matrix->Data(), sizeof(float) * 16);
}

void DrawParam::SetModelMatrix(RovedEngine::Matrix4x4 matrix)
{
    std::memcpy(_modelMatrix->Data(), &matrix, sizeof(float) * 16);
}

// Creates the option on first request, so callers can fill in the result directly and never get
// null. The same value gives the same object from then on.
DrawParamOption* DrawParam::GetOption(int32_t value)
{
    DrawParamOption* option = nullptr;
    if (!_options->TryGetValue(value, option))
    {
        option = New<DrawParamOption>();
        _options->Add(value, option);
    }
    return option;
}

// Grows the list with white up to the requested number: asking for 2 on an empty list adds entries
// 0, 1 and 2. The stored array itself is returned, so writing to it tints later draws; UpdateEntry
// notices because the computed vertex color then differs.
FloatArray* DrawParam::GetTextureColor(int32_t textureNo)
{
    while (_textureColors->get_Count() <= textureNo)
    {
        FloatArray* color = NewArray<float>(4);
        std::fill_n(color->Data(), 4, 1.0f);
        _textureColors->Add(color);
    }
    return _textureColors->get_Item(textureNo);
}

// Registers only the array overload of SetModelMatrix, which is why its signature is spelled out;
// the Matrix4x4 overload is for native callers.
void DrawParam::Describe(ClassBuilder<DrawParam>& c)
{
    using Self = DrawParam;
    c.Name("Marot2D", "DrawParam")
        .RI2VAR_FIELD(_baseAlpha, kFieldPrivate)
        .RI2VAR_FIELD(_baseRed, kFieldPrivate)
        .RI2VAR_FIELD(_baseGreen, kFieldPrivate)
        .RI2VAR_FIELD(_baseBlue, kFieldPrivate)
        .RI2VAR_FIELD(_colorChanged, kFieldPrivate)
        .RI2VAR_FIELD(_shaderVariant, kFieldPrivate)
        .RI2VAR_FIELD(_variantLock, kFieldPrivate)
        .RI2VAR_FIELD(_modelMatrix, kFieldPrivate)
        .RI2VAR_FIELD(_anisotropy, kFieldPrivate)
        .RI2VAR_FIELD(_textureColors, kFieldPrivate)
        .RI2VAR_FIELD(_options, kFieldPrivate)
        .RI2VAR_FIELD(_currentOptionValue, kFieldPrivate)
        .Constructor<&DrawParam::Ctor>()
        .RI2VAR_METHOD(SetBaseColor)
        .RI2VAR_METHOD(SetShaderVariantFlag)
        .RI2VAR_METHOD(SetVariantLock)
        .RI2VAR_OVERLOAD(SetModelMatrix, void(FloatArray*))
        .RI2VAR_METHOD(SetAnisotropy)
        .RI2VAR_METHOD(GetOption)
        .RI2VAR_METHOD(GetTextureColor);
}

// ---- Engine parameters ----

void RovedDrawParam::Ctor()
{
    // The base part has to be built explicitly and first: it creates the matrix, tint list and
    // option table that the methods below use without checking.
    DrawParam::Ctor();
    _meshCache = New<Dictionary<String*, MeshCacheEntry*>>();
    _batches = New<List<Marot2D::DrawBatch*>>();
    _textures = New<List<RovedEngine::Texture*>>();
    _drawMatrix = RovedEngine::Matrix4x4::get_identity();
}

void RovedDrawParam::SetupDraw()
{
    // Empties the batches but keeps the objects, so their combined meshes and arrays are reused.
    // Their old keys stay too, which AddToBatch has to allow for.
    for (Marot2D::DrawBatch* batch : *_batches)
        batch->_entries->Clear();
    _drawnMeshCount = 0;
    _batchCursor = 0;
    // DrawTexture raises until a drawable has been named again, so a mesh cannot be cached under
    // the last drawable of the previous frame.
    _currentDrawData = nullptr;
    // Takes a snapshot: a model matrix set after this point shows only from the next SetupDraw on.
    _drawMatrix = ToMatrix(_modelMatrix);
    if (_anisotropy > 0)
        Marot2DMaterialManager::GetInstance()->SetAnisoLevel(_anisotropy);
    // The hook runs last, when the shared state is already reset, and is dispatched so that the
    // subclass's version is the one called.
    CallVirtual<&RovedDrawParam::OnSetupDraw>(this);
}

// Fills gaps with null, which DrawTexture skips. Setting texture 2 first therefore leaves 0 and 1
// undrawn until they are given.
void RovedDrawParam::SetTexture(int32_t textureNo, RovedEngine::Texture* texture)
{
    if (textureNo < 0)
        RaiseArgumentOutOfRange("textureNo");
    while (_textures->get_Count() <= textureNo)
        _textures->Add(nullptr);
    _textures->set_Item(textureNo, texture);
    // Called for its side effect: it makes sure a tint exists for this texture number.
    GetTextureColor(textureNo);
}

// Counts only batches filled this frame; those left over from a busier frame stay in the list but
// are empty.
int32_t RovedDrawParam::GetBatchCount()
{
    int32_t count = 0;
    for (Marot2D::DrawBatch* batch : *_batches)
        count += batch->_entries->get_Count() > 0 ? 1 : 0;
    return count;
}

void RovedDrawParam::DrawTexture(int32_t textureNo, int32_t indexCount, ShortArray* indices, FloatArray* points,
                                 FloatArray* uvs, int32_t colorComposition, float opacity)
{
    // Nearly invisible meshes are dropped, except while a mask is drawn, where the shape counts
    // whatever the opacity. The comparison is in double: the float 0.01f is about 0.0099999998 and
    // so is dropped as well.
    if (double(opacity) < 0.01 && _maskClipContext == nullptr)
        return;
    if (textureNo < 0 || textureNo >= _textures->get_Count() || _textures->get_Item(textureNo) == nullptr)
        return;
    // Comes after the silent returns, so a missing current drawable raises only when something
    // would really be drawn.
    if (_currentDrawData == nullptr)
        RaiseNullReference();
    FloatArray* textureColor = GetTextureColor(textureNo);
    // The drawable's text form is the cache key. Two drawables with the same text would share one
    // mesh, and indices and texture coordinates are taken only from the first call for a key;
    // later calls refresh just positions and colors.
    String* key = _currentDrawData->ToString();
    MeshCacheEntry* entry = nullptr;
    if (_meshCache->TryGetValue(key, entry))
        UpdateEntry(entry, points, opacity, textureColor);
    else
    {
        entry = CreateEntry(indexCount, indices, points, uvs, opacity, textureColor);
        _meshCache->Add(key, entry);
    }
    AddToBatch(entry, textureNo, colorComposition);
}

namespace
{
// Multiplies the base color by the texture's tint per channel. Alpha comes from the base alpha and
// the drawable's opacity alone: 0.5 and 0.8 give 0.4.
Color VertexColor(DrawParam* param, FloatArray* textureColor, float opacity)
{
    const float* tint = textureColor->Data();
    return Color{tint[0] * param->_baseRed, tint[1] * param->_baseGreen, tint[2] * param->_baseBlue,
                 param->_baseAlpha * opacity};
}
} // namespace

// Builds the engine mesh for a drawable seen for the first time. The points hold x and y in turn,
// so 8 floats make 4 vertices, and uvs must hold at least as many pairs. The vertex and color
// arrays stay in the entry so that UpdateEntry can rewrite them in place.
MeshCacheEntry* RovedDrawParam::CreateEntry(int32_t indexCount, ShortArray* indices, FloatArray* points,
                                            FloatArray* uvs, float opacity, FloatArray* textureColor)
{
    const int32_t count = int32_t(points->Length() / 2);
    auto* mesh = New<RovedEngine::Mesh>();
    // The positions are written again each time the drawable is drawn, so the mesh is marked for
    // frequent updates.
    mesh->MarkDynamic();
    mesh->Optimize();
    auto* vertices = NewArray<Vector3>(uintptr_t(count));
    auto* uv = NewArray<Vector2>(uintptr_t(count));
    auto* colors = NewArray<Color>(uintptr_t(count));
    const Color color = VertexColor(this, textureColor, opacity);
    for (int32_t i = 0; i < count; ++i)
    {
        vertices->Data()[i] = Vector3{(*points)[2 * i], (*points)[2 * i + 1], 0.0f};
        // The vertical coordinate is flipped, as the model counts it from the opposite edge to the
        // engine: 0.25 becomes 0.75.
        uv->Data()[i] = Vector2{(*uvs)[2 * i], 1.0f - (*uvs)[2 * i + 1]};
        colors->Data()[i] = color;
    }
    // Fills in z for the whole array and must come before set_vertices, which hands the array to
    // the mesh.
    CallVirtual<&RovedDrawParam::SetDepth>(this, vertices);
    auto* triangles = NewArray<int32_t>(uintptr_t(indexCount));
    // Indices are stored as signed 16-bit numbers but mean unsigned ones. Without the cast, vertex
    // 40000 would be read as -25536.
    for (int32_t i = 0; i < indexCount; ++i)
        triangles->Data()[i] = uint16_t((*indices)[i]);
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    mesh->set_uv(uv);
    mesh->set_colors(colors);
    mesh->set_hideFlags(RovedEngine::HideFlags(Marot2DMaterialManager::kDontSave));

    auto* entry = New<MeshCacheEntry>();
    entry->_mesh = mesh;
    entry->_combineInstance.set_mesh(mesh);
    // The points are already in model space, so combining must not move them; the model's own
    // matrix is applied when the batch is drawn.
    entry->_combineInstance.set_transform(RovedEngine::Matrix4x4::get_identity());
    entry->_vertices = vertices;
    entry->_colors = colors;
    // Remembering the color lets the first update skip the upload if nothing changed.
    entry->_writtenColor = color;
    return entry;
}

// Refreshes a cached mesh in place. Positions are uploaded on each call, colors only when they
// differ. The vertex count stays as created: extra points are ignored, and with fewer points the
// remaining vertices keep their old places.
void RovedDrawParam::UpdateEntry(MeshCacheEntry* entry, FloatArray* points, float opacity, FloatArray* textureColor)
{
    ri2var::Array<Vector3>* vertices = entry->_vertices;
    const int32_t count = std::min(int32_t(vertices->Length()), int32_t(points->Length() / 2));
    const float* in = points->Data();
    Vector3* out = vertices->Data();
    for (int32_t i = 0; i < count; ++i)
    {
        out[i].x = in[2 * i];
        out[i].y = in[2 * i + 1];
    }
    // The loop above leaves z alone; the subclass sets it here, again before the upload.
    CallVirtual<&RovedDrawParam::SetDepth>(this, vertices);
    entry->_mesh->set_vertices(vertices);

    const Color color = VertexColor(this, textureColor, opacity);
    // The flag is cleared by the first entry that writes, yet the others are still brought up to
    // date: a new base color changes their computed color, so the comparison fails for them too.
    if (!_colorChanged && SameColor(color, entry->_writtenColor))
        return;
    std::fill_n(entry->_colors->Data(), entry->_colors->Length(), color);
    entry->_mesh->set_colors(entry->_colors);
    entry->_writtenColor = color;
    _colorChanged = false;
}

// Appends the mesh to the current batch if all key values match, otherwise moves on one batch.
// Only neighbours are merged, since joining across a different key would break the draw order. On
// an empty list, keys A, A, B, A give three batches of 2, 1 and 1 meshes.
void RovedDrawParam::AddToBatch(MeshCacheEntry* entry, int32_t textureNo, int32_t colorComposition)
{
    // One step is enough: the cursor only moves forward within a frame, so the batch after it
    // holds no meshes yet and can take a new key. If batch 0 still carries another key from last
    // frame, it is passed over and stays empty.
    if (_batchCursor < _batches->get_Count() &&
        !_batches->get_Item(_batchCursor)
             ->HasKey(textureNo, _currentOptionValue, _shaderVariant, colorComposition, _maskClipContext, _clipContext))
        ++_batchCursor;
    if (_batchCursor == _batches->get_Count())
        _batches->Add(New<Marot2D::DrawBatch>());
    Marot2D::DrawBatch* batch = _batches->get_Item(_batchCursor);
    batch->_textureNo = textureNo;
    batch->_optionValue = _currentOptionValue;
    batch->_shaderVariant = _shaderVariant;
    batch->_colorComposition = colorComposition;
    batch->_maskClipContext = _maskClipContext;
    batch->_clipContext = _clipContext;
    batch->_entries->Add(entry);
    ++_drawnMeshCount;
}

void RovedDrawParam::Flush()
{
    // Stands for an abstract method: each concrete kind overrides it, and reaching this version
    // raises. SetDepth below works the same way.
    RaiseMissingImplementation(this, MethodOf<&RovedDrawParam::Flush>());
}

void RovedDrawParam::SetDepth(ri2var::Array<Vector3>*)
{
    RaiseMissingImplementation(this, MethodOf<&RovedDrawParam::SetDepth>());
}

// Optional hook, unlike the two above: doing nothing is a valid answer.
void RovedDrawParam::OnSetupDraw() {}

void RovedDrawParam::FlushBatches(RovedEngine::Camera* camera, int32_t layer, bool)
{
    Marot2DMaterialManager* materials = Marot2DMaterialManager::GetInstance();
    // List order is draw order, so the batches must not be sorted or regrouped here.
    for (Marot2D::DrawBatch* batch : *_batches)
    {
        if (batch->_entries->get_Count() == 0 || batch->_textureNo >= _textures->get_Count())
            continue;
        // SetupMaterial leaves the chosen material and the drawing mode in the manager, and
        // DrawBatch reads them from there, so the two calls must stay paired for each batch.
        if (materials->SetupMaterial(this, batch, _textures->get_Item(batch->_textureNo)))
            materials->DrawBatch(batch, _drawMatrix, camera, layer);
    }
}

// Flush, SetDepth and OnSetupDraw are registered as virtual so that the dispatched calls above
// reach the versions the subclasses register as overrides.
void RovedDrawParam::Describe(ClassBuilder<RovedDrawParam>& c)
{
    using Self = RovedDrawParam;
    c.Name("Marot2D", "RovedDrawParam")
        .Parent<DrawParam>()
        .Abstract()
        .RI2VAR_FIELD(_meshCache, kFieldPrivate)
        .RI2VAR_FIELD(_batches, kFieldPrivate)
        .RI2VAR_FIELD(_batchCursor, kFieldPrivate)
        .RI2VAR_FIELD(_currentDrawData, kFieldPrivate)
        .RI2VAR_FIELD(_drawnMeshCount, kFieldPrivate)
        .RI2VAR_FIELD(_textures, kFieldPrivate)
        .RI2VAR_FIELD(_drawMatrix, kFieldPrivate)
        .RI2VAR_FIELD(_maskClipContext, kFieldPrivate)
        .RI2VAR_FIELD(_clipContext, kFieldPrivate)
        .RI2VAR_METHOD(SetupDraw)
        .RI2VAR_METHOD(SetTexture)
        .RI2VAR_METHOD(SetCurrentDrawData)
        .RI2VAR_METHOD(SetMatrix)
        .RI2VAR_METHOD(GetTextureCount)
        .RI2VAR_METHOD(GetDrawnMeshCount)
        .RI2VAR_METHOD(GetBatchCount)
        .RI2VAR_METHOD(DrawTexture)
        .RI2VAR_VIRTUAL(Flush)
        .RI2VAR_VIRTUAL(SetDepth)
        .RI2VAR_VIRTUAL(OnSetupDraw);
}

// ---- Immediate ----

void RovedDrawParamNow::Ctor(bool isMask)
{
    // Each constructor runs its parent's by hand, before setting its own fields.
    RovedDrawParam::Ctor();
    _isMask = isMask;
}

void RovedDrawParamNow::Flush()
{
    // Tests once per process, while playing, whether the first non-mask flush comes from one of
    // the known rendering methods. The flag is static and set before the test, so later flushes
    // from any instance skip the costly stack trace. A failed test only logs an error; drawing
    // goes on.
    if (!_isMask && !s_CallStackChecked && RovedEngine::Application::get_isPlaying())
    {
        s_CallStackChecked = true;
        // Every recorded frame: the caller's own is not one of them (this call is not dispatched).
        const std::string stack =
            Utf8(RovedEngine::StackTraceUtility::FormatStackTrace(New<System::Diagnostics::StackTrace>(0, true)));
        // Looks for the method names as plain text anywhere in the formatted trace, so one match
        // at any depth is enough.
        const bool inside =
            std::any_of(Vocabulary::kImmediateDrawMethods.begin(), Vocabulary::kImmediateDrawMethods.end(),
                        [&](const char* method) { return stack.find(method) != std::string::npos; });
        if (!inside)
            RovedEngine::Debug::LogError(
                reinterpret_cast<System::Object*>(Str(Vocabulary::kImmediateDrawOutsideRendering)));
    }
    FlushBatches(nullptr, 0, true);
}

// Immediate meshes are all flat at depth 0; what overlaps is decided by the order of the draw
// calls.
void RovedDrawParamNow::SetDepth(ri2var::Array<Vector3>* vertices)
{
    for (Vector3& vertex : *vertices)
        vertex.z = 0.0f;
}

void RovedDrawParamNow::Describe(ClassBuilder<RovedDrawParamNow>& c)
{
    using Self = RovedDrawParamNow;
    c.Name("Marot2D", "RovedDrawParamNow")
        .Parent<RovedDrawParam>()
        .RI2VAR_STATIC_FIELD(s_CallStackChecked, kFieldPrivate)
        .RI2VAR_FIELD(_isMask, kFieldPrivate)
        .Constructor<&RovedDrawParamNow::Ctor>()
        .RI2VAR_OVERRIDE(Flush)
        .RI2VAR_OVERRIDE(SetDepth)
        .RI2VAR_OVERRIDE(OnSetupDraw);
}

// ---- Mesh submission ----

void RovedDrawParamMesh::Ctor()
{
    RovedDrawParam::Ctor();
    _materialManager = Marot2DMaterialManager::GetInstance();
}

void RovedDrawParamMesh::Flush()
{
    // The layer matters only on this path; the immediate one passes 0 and its draw call takes
    // none.
    FlushBatches(nullptr, _layer, false);
}

// Gives all vertices of one mesh the same depth, then steps on for the next. CreateEntry and
// UpdateEntry each call it once per drawn mesh, so depth follows draw order: starting at d, the
// third mesh lies at d + 2 * kDepthStep. An additional call would shift all later meshes.
void RovedDrawParamMesh::SetDepth(ri2var::Array<Vector3>* vertices)
{
    for (Vector3& vertex : *vertices)
        vertex.z = _nextDepth;
    _nextDepth += kDepthStep;
}

void RovedDrawParamMesh::Describe(ClassBuilder<RovedDrawParamMesh>& c)
{
    using Self = RovedDrawParamMesh;
    c.Name("Marot2D", "RovedDrawParamMesh")
        .Parent<RovedDrawParam>()
        .RI2VAR_FIELD(_materialManager, kFieldPrivate)
        .RI2VAR_FIELD(_layer, kFieldPrivate)
        .RI2VAR_FIELD(_nextDepth, kFieldPrivate)
        .Constructor<&RovedDrawParamMesh::Ctor>()
        .RI2VAR_METHOD(SetLayer)
        .RI2VAR_OVERRIDE(Flush)
        .RI2VAR_OVERRIDE(SetDepth)
        .RI2VAR_OVERRIDE(OnSetupDraw);
}

// ---- Cache entries and batches ----

void MeshCacheEntry::Describe(ClassBuilder<MeshCacheEntry>& c)
{
    using Self = MeshCacheEntry;
    c.Name("Marot2D", "MeshCacheEntry")
        .RI2VAR_FIELD(_mesh, kFieldPrivate)
        .RI2VAR_FIELD(_combineInstance, kFieldPrivate)
        .RI2VAR_FIELD(_vertices, kFieldPrivate)
        .RI2VAR_FIELD(_colors, kFieldPrivate)
        .RI2VAR_FIELD(_writtenColor, kFieldPrivate);
}

void DrawBatch::Ctor()
{
    _mesh = New<RovedEngine::Mesh>();
    _mesh->MarkDynamic();
    _mesh->Optimize();
    // DrawTexture accepts no negative number, so a fresh batch matches no key until AddToBatch
    // fills it in.
    _textureNo = -1;
    _entries = New<List<MeshCacheEntry*>>();
}

// A batch is drawn with one material setup, so everything that influences SetupMaterial has to be
// equal. Clip contexts are compared by identity. A new key value must be added here, in the fields
// and in AddToBatch.
bool DrawBatch::HasKey(int32_t textureNo, int32_t optionValue, bool shaderVariant, int32_t colorComposition,
                       ClipContext* maskClipContext, ClipContext* clipContext)
{
    return _textureNo == textureNo && _optionValue == optionValue && _shaderVariant == shaderVariant &&
           _colorComposition == colorComposition && _maskClipContext == maskClipContext && _clipContext == clipContext;
}

// Returns the mesh to draw for a batch, which must have at least one entry; FlushBatches skips
// empty ones. With a single entry the result is the cached mesh itself, so the caller must not
// change it.
RovedEngine::Mesh* DrawBatch::Combine()
{
    const int32_t count = _entries->get_Count();
    // One mesh is drawn as it is: combining it would only copy it.
    if (count == 1)
        return _entries->get_Item(0)->_mesh;
    _mesh->set_hideFlags(
        RovedEngine::HideFlags(RovedEngine::Application::get_isEditor() ? Marot2DMaterialManager::kDontSave : 0));
    // The engine takes the whole array, so its length has to equal the count exactly; it is
    // replaced when the count changes and reused otherwise.
    if (_combine == nullptr || int32_t(_combine->Length()) != count)
        _combine = NewArray<RovedEngine::CombineInstance>(uintptr_t(count));
    for (int32_t i = 0; i < count; ++i)
        _combine->Data()[i] = _entries->get_Item(i)->_combineInstance;
    // Merges everything into one submesh, the one DrawBatch asks for, with the meshes in the order
    // they were added.
    _mesh->CombineMeshes(_combine, true, true);
    return _mesh;
}

void DrawBatch::Describe(ClassBuilder<Marot2D::DrawBatch>& c)
{
    using Self = Marot2D::DrawBatch;
    c.Name("Marot2D", "DrawBatch")
        .RI2VAR_FIELD(_mesh, kFieldPrivate)
        .RI2VAR_FIELD(_textureNo, kFieldPrivate)
        .RI2VAR_FIELD(_optionValue, kFieldPrivate)
        .RI2VAR_FIELD(_shaderVariant, kFieldPrivate)
        .RI2VAR_FIELD(_colorComposition, kFieldPrivate)
        .RI2VAR_FIELD(_maskClipContext, kFieldPrivate)
        .RI2VAR_FIELD(_clipContext, kFieldPrivate)
        .RI2VAR_FIELD(_entries, kFieldPrivate)
        .RI2VAR_FIELD(_combine, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(HasKey)
        .RI2VAR_METHOD(Combine);
}

// ---- Materials ----

Marot2DMaterialManager* Marot2DMaterialManager::GetInstance()
{
    // Created on first use and shared by all drawing parameters, so its mode and last material
    // belong to whichever batch was set up last.
    if (s_Instance == nullptr)
        s_Instance = New<Marot2DMaterialManager>();
    return s_Instance;
}

void Marot2DMaterialManager::Ctor()
{
    _materials = NewArray<RovedEngine::Material*>(kMaterialCount);
    // One flag per material, plus a last one for the mask shader, which has no place in the
    // material array.
    _missingShaders = NewArray<bool>(kMaterialCount + 1);
    _propertyBlock = New<RovedEngine::MaterialPropertyBlock>();
    _anisoLevel = -1;
    _propertyIds = NewArray<int32_t>(kPropertyCount);
    // Resolves the property names once, so that setting values per batch works with numbers and
    // not strings.
    for (int32_t i = 0; i < kPropertyCount; ++i)
        _propertyIds->Data()[i] = RovedEngine::Shader::PropertyToID(Str(kPropertyNames[i]));
}

// Returns null when the shader cannot be found. The slot is then marked, so the error is logged
// once and later requests return at once without searching again.
RovedEngine::Material* Marot2DMaterialManager::MakeMaterial(int32_t slot, const char* shaderName)
{
    bool& missing = _missingShaders->Data()[slot];
    if (missing)
        return nullptr;
    RovedEngine::Shader* shader = RovedEngine::Shader::Find(Str(shaderName));
    if (!RovedEngine::Object::op_Implicit(shader))
    {
        missing = true;
        RovedEngine::Debug::LogError(
            reinterpret_cast<System::Object*>(Marot2DLog::Format(Vocabulary::kShaderNotFound, Str(shaderName))));
        return nullptr;
    }
    auto* material = New<RovedEngine::Material>(shader);
    material->set_hideFlags(RovedEngine::HideFlags(kDontSave));
    // SetAnisoLevel reaches only materials that already exist, so one created later picks up the
    // remembered level here. A negative level means none was set.
    if (_anisoLevel >= 0)
        if (RovedEngine::Texture* texture = material->get_mainTexture())
            texture->set_anisoLevel(_anisoLevel);
    return material;
}

RovedEngine::Material* Marot2DMaterialManager::GetMaterial(int32_t index)
{
    if (index < 0 || index >= kMaterialCount)
        RaiseIndexOutOfRange();
    // A reference into the array, so the assignment below stores the new material. A slot whose
    // shader is missing stays null, and callers must check the result.
    RovedEngine::Material*& slot = _materials->Data()[index];
    if (slot == nullptr)
        slot = MakeMaterial(index, Vocabulary::kShaderNames[size_t(index)]);
    return slot;
}

RovedEngine::Material* Marot2DMaterialManager::GetMaskMaterial()
{
    if (_maskMaterial == nullptr)
        _maskMaterial = MakeMaterial(kMaterialCount, Vocabulary::kMaskShaderName);
    return _maskMaterial;
}

void Marot2DMaterialManager::SetAnisoLevel(int32_t level)
{
    // Kept for materials that MakeMaterial creates later.
    _anisoLevel = level;
    for (int32_t i = kMaterialCount - 1; i >= 0; --i)
    {
        RovedEngine::Material* material = _materials->Data()[i];
        if (material == nullptr)
            continue;
        if (RovedEngine::Texture* texture = material->get_mainTexture())
            texture->set_anisoLevel(level);
    }
}

// Shared pattern of the four setters: DrawMeshNow takes no property block, so immediate drawing
// writes to the material. DrawMesh renders later, and batches may share a material, so there each
// value goes into the block passed with the call.
void Marot2DMaterialManager::SetColor(RovedEngine::Material* material, int32_t property, Color value)
{
    if (_immediate)
        material->SetColor(Property(property), value);
    else
        _propertyBlock->SetColor(Property(property), value);
}

void Marot2DMaterialManager::SetMatrix(RovedEngine::Material* material, int32_t property, FloatArray* value)
{
    if (_immediate)
        material->SetMatrix(Property(property), ToMatrix(value));
    else
        _propertyBlock->SetMatrix(Property(property), ToMatrix(value));
}

void Marot2DMaterialManager::SetTexture(RovedEngine::Material* material, int32_t property, RovedEngine::Texture* value)
{
    if (_immediate)
        material->SetTexture(Property(property), value);
    else if (RovedEngine::Object::op_Implicit(value))
        _propertyBlock->SetTexture(Property(property), value);
}

void Marot2DMaterialManager::SetFloat(RovedEngine::Material* material, int32_t property, float value)
{
    if (_immediate)
        material->SetFloat(Property(property), value);
    else
        _propertyBlock->SetFloat(Property(property), value);
}

// Prepares drawing a clip shape into its part of the mask texture: the channel and rectangle come
// from the clip's layout.
void Marot2DMaterialManager::SetupMask(RovedEngine::Material* material, ClipContext* clip)
{
    SetColor(material, kChannelColor, ClipManager::GetChannelColor(clip->_layoutChannel));
    SetMatrix(material, kMaskMatrix, clip->_matrixForMask);
    const float x = clip->_layoutX, y = clip->_layoutY, w = clip->_layoutWidth, h = clip->_layoutHeight;
    // Packs the left, bottom, right and top edges into a color, mapped from 0..1 to -1..1. A
    // layout with x 0.5, y 0, width 0.5 and height 0.5 becomes 0, -1, 1, 0.
    SetColor(material, kMaskRect,
             Color{2.0f * x - 1.0f, 2.0f * y - 1.0f, 2.0f * (x + w) - 1.0f, 2.0f * (y + h) - 1.0f});
}

// The reading side of SetupMask. It must use the same layout channel the mask was drawn with, but
// its own matrix, which leads from the drawing to the mask texture.
void Marot2DMaterialManager::SetupClipped(RovedEngine::Material* material, ClipContext* clip)
{
    SetTexture(material, kMaskTexture, clip->_owner->GetMaskTexture());
    SetMatrix(material, kClipMatrix, clip->_matrixForDraw);
    SetColor(material, kChannelColor, ClipManager::GetChannelColor(clip->_layoutChannel));
}

// Picks and fills the material for one batch and returns false if none is available, so the batch
// is skipped. A mask comes first, then an option of kind 3 or 2, then the color composition, and
// finally material 0.
bool Marot2DMaterialManager::SetupMaterial(RovedDrawParam* drawParam, Marot2D::DrawBatch* batch,
                                           RovedEngine::Texture* texture)
{
    // Has to be decided before any value is set, because the setters and DrawBatch all branch on
    // it.
    _immediate = IsInstance<RovedDrawParamNow>(reinterpret_cast<System::Object*>(drawParam));
    DrawParamOption* option = nullptr;
    if (batch->_optionValue >= 0)
    {
        DrawParamOption* entry = drawParam->GetOption(batch->_optionValue);
        // Only immediate drawing applies options.
        if (_immediate)
            option = entry;
    }
    RovedEngine::Material* material = nullptr;
    if (batch->_maskClipContext != nullptr)
    {
        material = GetMaskMaterial();
        if (material != nullptr)
            SetupMask(material, batch->_maskClipContext);
    }
    else
    {
        const bool clipped = batch->_clipContext != nullptr;
        // Each group of materials is laid out alike, so the shader flag and clipping combine into
        // an offset that is added to the group's start.
        const int32_t variant = (batch->_shaderVariant ? kVariantFlag : 0) | (clipped ? kVariantClipped : 0);
        if (option != nullptr && option->_kind == 3)
        {
            material = GetMaterial(kGroupOptionMatrix + variant);
            if (material != nullptr)
            {
                SetMatrix(material, kOptionMatrix, option->_matrix);
                SetFloat(material, kOptionFloat1, option->_float1);
                SetFloat(material, kOptionFloat2, option->_float2);
            }
        }
        else if (option != nullptr && option->_kind == 2 && option->_texture != nullptr)
        {
            material = GetMaterial(kGroupOptionTexture + variant);
            if (material != nullptr)
                SetTexture(material, kOptionTexture, option->_texture);
        }
        // Also reached when an option's shader is missing or a kind 2 option has no texture; the
        // mesh is then drawn by its color composition as if it had no option.
        if (material == nullptr)
        {
            // Composition 1 is additive and 2 multiplied; every other value uses the normal group,
            // which starts at 0.
            const int32_t group = batch->_colorComposition == 1   ? kGroupAdditive
                                  : batch->_colorComposition == 2 ? kGroupMultiplied
                                                                  : 0;
            material = GetMaterial(group + variant);
        }
        if (material != nullptr && clipped)
            SetupClipped(material, batch->_clipContext);
    }
    // Last resort for a missing mask or variant shader. This material gets the main texture but
    // none of the mask, option or clip values set above.
    if (material == nullptr)
        material = GetMaterial(0);
    if (material == nullptr)
        return false;
    SetTexture(material, kMainTexture, texture);
    // Activates the pass with the values just written. It must follow all the setters, as
    // DrawMeshNow draws with whatever pass was activated last.
    if (_immediate)
        material->SetPass(0);
    _lastMaterial = material;
    return true;
}

// Relies on the preceding SetupMaterial call: the immediate path uses the pass it activated, the
// other its material and property block.
void Marot2DMaterialManager::DrawBatch(Marot2D::DrawBatch* batch, RovedEngine::Matrix4x4 matrix,
                                       RovedEngine::Camera* camera, int32_t layer)
{
    RovedEngine::Mesh* mesh = batch->Combine();
    if (_immediate)
        RovedEngine::Graphics::DrawMeshNow(mesh, matrix);
    else
        RovedEngine::Graphics::DrawMesh(mesh, matrix, _lastMaterial, layer, camera, 0, _propertyBlock);
}

void Marot2DMaterialManager::Describe(ClassBuilder<Marot2DMaterialManager>& c)
{
    using Self = Marot2DMaterialManager;
    c.Name("Marot2D", "Marot2DMaterialManager")
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_FIELD(_materials, kFieldPrivate)
        .RI2VAR_FIELD(_maskMaterial, kFieldPrivate)
        .RI2VAR_FIELD(_propertyBlock, kFieldPrivate)
        .RI2VAR_FIELD(_anisoLevel, kFieldPrivate)
        .RI2VAR_FIELD(_lastMaterial, kFieldPrivate)
        .RI2VAR_FIELD(_immediate, kFieldPrivate)
        .RI2VAR_FIELD(_missingShaders, kFieldPrivate)
        .RI2VAR_FIELD(_propertyIds, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetInstance)
        .RI2VAR_METHOD(GetMaterial)
        .RI2VAR_METHOD(GetMaskMaterial)
        .RI2VAR_METHOD(SetAnisoLevel)
        .RI2VAR_METHOD(SetupMaterial)
        .RI2VAR_METHOD(DrawBatch);
}
} // namespace Marot2D
