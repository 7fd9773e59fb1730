/*
 * Renders the shapes that clip a model's drawables into one mask texture and works out where on it
 * a clipped drawable finds its mask. Init groups the drawables by clip set into contexts.
 * SetupClip then runs per frame in a fixed order: bounds, texture, layout, matrices, drawing,
 * because the matrices divide layout sizes by bounds and the layout needs the number of contexts
 * in use. The matrix pair, the texture pool and the channel colours are static and shared by all
 * managers.
 */
#include "Game/Marot2DCore/ClipManager.h"

#include "Game/Marot2DCore/Marot2DLibrary.h"
#include "Game/Marot2DCore/ModelContext.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Rendering/Graphics.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>

using namespace ri2var;
using RovedEngine::Color;
using RovedEngine::RenderTexture;

namespace Marot2D
{
// ---- Matrix ----

void Marot2DMatrix44::Ctor()
{
    _m = NewArray<float>(16);
    Identity();
}

void Marot2DMatrix44::Identity()
{
    for (int32_t k = 0; k < 16; ++k)
        _m->Data()[k] = k % 5 == 0 ? 1.0f : 0.0f;
}

// Adds the first three columns, weighted by x, y and z, to the fourth. That is the product of the
// matrix with a translation on its right, so the shift is measured in units already scaled by
// earlier calls: after Scale(2, 2, 1), Translate(3, 0, 0) moves the result by 6.
void Marot2DMatrix44::Translate(float x, float y, float z)
{
    float* m = _m->Data();
    for (int32_t r = 0; r < 4; ++r)
        m[12 + r] += m[r] * x + m[4 + r] * y + m[8 + r] * z;
}

// Leaves the fourth column alone, so a translation made before this call keeps its size while
// later ones are scaled.
void Marot2DMatrix44::Scale(float x, float y, float z)
{
    float* m = _m->Data();
    for (int32_t r = 0; r < 4; ++r)
    {
        m[r] *= x;
        m[4 + r] *= y;
        m[8 + r] *= z;
    }
}

void Marot2DMatrix44::CopyFrom(FloatArray* source)
{
    if (source == nullptr || source->Length() < 16)
        RaiseIndexOutOfRange();
    std::copy_n(source->Data(), 16, _m->Data());
}

String* Marot2DMatrix44::ToString()
{
    std::string text;
    char element[32];
    for (int32_t r = 0; r < 4; ++r)
    {
        for (int32_t column = 0; column < 4; ++column)
        {
            std::snprintf(element, sizeof element, "%9.4f ", double((*_m)[r + 4 * column]));
            text += element;
        }
        text += '\n';
    }
    return Str(text.c_str());
}

void Marot2DMatrix44::Describe(ClassBuilder<Marot2DMatrix44>& c)
{
    using Self = Marot2DMatrix44;
    c.Name("Marot2D", "Marot2DMatrix44")
        .RI2VAR_FIELD(_m, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Identity)
        .RI2VAR_METHOD(Translate)
        .RI2VAR_METHOD(Scale)
        .RI2VAR_METHOD(CopyFrom)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- Records ----

void MaskTextureEntry::Describe(ClassBuilder<MaskTextureEntry>& c)
{
    using Self = MaskTextureEntry;
    c.Name("Marot2D", "MaskTextureEntry").RI2VAR_FIELD(_texture).RI2VAR_FIELD(_frame);
}

void ClippedDrawData::Describe(ClassBuilder<ClippedDrawData>& c)
{
    using Self = ClippedDrawData;
    c.Name("Marot2D", "ClippedDrawData").RI2VAR_FIELD(_drawDataId).RI2VAR_FIELD(_drawDataIndex);
}

// ---- Clip contexts ----

void ClipContext::Ctor(ClipManager* owner, Marot2DModelContext* context, ri2var::Array<DrawDataID*>* clipIds)
{
    _owner = owner;
    _clipIds = clipIds;
    _clipIndices = NewArray<int32_t>(clipIds->Length());
    // Indices are looked up once here, so drawing needs no search by identifier. An entry may be
    // negative, which DrawMasks skips.
    for (uintptr_t k = 0; k < clipIds->Length(); ++k)
        _clipIndices->Data()[k] = context->GetDrawDataIndex(clipIds->Data()[k]);
    _clippedDrawData = New<List<ClippedDrawData*>>();
    _inUse = 1;
    _matrixForMask = NewArray<float>(16);
    _matrixForDraw = NewArray<float>(16);
}

bool ClipContext::HasSameClips(ri2var::Array<DrawDataID*>* clipIds)
{
    // Equal lengths plus every given identifier found here makes the order irrelevant: {A, B}
    // matches {B, A}. Identifiers are compared as pointers, so this counts on equal ones being the
    // same object.
    if (clipIds->Length() != _clipIds->Length())
        return false;
    for (DrawDataID* id : *clipIds)
        if (std::find(_clipIds->begin(), _clipIds->end(), id) == _clipIds->end())
            return false;
    return true;
}

void ClipContext::CalcBounds(Marot2DModelContext* context)
{
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    bool seen = false;
    for (ClippedDrawData* clipped : *_clippedDrawData)
    {
        auto* mesh =
            As<MeshContext>(reinterpret_cast<System::Object*>(context->GetDrawContext(clipped->_drawDataIndex)));
        if (mesh == nullptr || !mesh->IsAvailable())
            continue;
        FloatArray* points = mesh->GetTransformedPoints();
        // Points are x, y pairs. Testing i + 1 keeps the read of y inside the array and also
        // handles an empty one without subtracting from an unsigned length.
        for (uintptr_t i = 0; i + 1 < points->Length(); i += 2)
        {
            const float x = points->Data()[i];
            const float y = points->Data()[i + 1];
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            seen = true;
        }
    }
    // The value is exactly 0 or 1 because SetupClip adds these up to count the contexts in use.
    // Without a point the bounds become zero rather than the inverted limits, and DrawMasks passes
    // over the context before CalcMatrices would divide by them.
    _inUse = seen ? 1 : 0;
    _boundsX = seen ? minX : 0.0f;
    _boundsY = seen ? minY : 0.0f;
    _boundsWidth = seen ? maxX - minX : 0.0f;
    _boundsHeight = seen ? maxY - minY : 0.0f;
}

// Needs CalcBounds and Layout to have run this frame. With bounds from x = 100 and width 200, the
// grown box runs from 90 to 310; in a cell at 0.5 with width 0.5, the draw matrix puts x = 90 at
// 0.5 and x = 310 at 1.0. The mask matrix takes the same values on to clip space, 0.0 and 1.0.
void ClipContext::CalcMatrices()
{
    const float w = _boundsWidth, h = _boundsHeight;
    const float ex = _boundsX - w * ClipManager::kExpansion;
    const float ey = _boundsY - h * ClipManager::kExpansion;
    const float ew = w * ClipManager::kExpansion * 2.0f + w;
    const float eh = h * ClipManager::kExpansion * 2.0f + h;
    const float sx = _layoutWidth / ew;
    const float sy = _layoutHeight / eh;

    if (ClipManager::s_MatrixForMask == nullptr)
    {
        ClipManager::s_MatrixForMask = New<Marot2DMatrix44>();
        ClipManager::s_MatrixForDraw = New<Marot2DMatrix44>();
    }
    Marot2DMatrix44* mask = ClipManager::s_MatrixForMask;
    // Calls multiply on the right, so a point meets them from last to first: move the box to the
    // origin, scale it to the cell, shift it to the cell, then turn 0..1 into -1..1.
    mask->Identity();
    mask->Translate(-1.0f, -1.0f, 0.0f);
    mask->Scale(2.0f, 2.0f, 1.0f);
    mask->Translate(_layoutX, _layoutY, 0.0f);
    mask->Scale(sx, sy, 1.0f);
    mask->Translate(-ex, -ey, 0.0f);
    Marot2DMatrix44* draw = ClipManager::s_MatrixForDraw;
    draw->Identity();
    draw->Translate(_layoutX, _layoutY, 0.0f);
    draw->Scale(sx, sy, 1.0f);
    draw->Translate(-ex, -ey, 0.0f);
    // Copied out because the next context overwrites the shared pair.
    std::copy_n(mask->_m->Data(), 16, _matrixForMask->Data());
    std::copy_n(draw->_m->Data(), 16, _matrixForDraw->Data());
}

void ClipContext::Describe(ClassBuilder<ClipContext>& c)
{
    using Self = ClipContext;
    c.Name("Marot2D", "ClipContext")
        .RI2VAR_FIELD(_owner, kFieldPrivate)
        .RI2VAR_FIELD(_clipIds, kFieldPrivate)
        .RI2VAR_FIELD(_clipIndices, kFieldPrivate)
        .RI2VAR_FIELD(_clippedDrawData, kFieldPrivate)
        .RI2VAR_FIELD(_inUse, kFieldPrivate)
        .RI2VAR_FIELD(_layoutChannel, kFieldPrivate)
        .RI2VAR_FIELD(_layoutX, kFieldPrivate)
        .RI2VAR_FIELD(_layoutY, kFieldPrivate)
        .RI2VAR_FIELD(_layoutWidth, kFieldPrivate)
        .RI2VAR_FIELD(_layoutHeight, kFieldPrivate)
        .RI2VAR_FIELD(_boundsX, kFieldPrivate)
        .RI2VAR_FIELD(_boundsY, kFieldPrivate)
        .RI2VAR_FIELD(_boundsWidth, kFieldPrivate)
        .RI2VAR_FIELD(_boundsHeight, kFieldPrivate)
        .RI2VAR_FIELD(_matrixForMask, kFieldPrivate)
        .RI2VAR_FIELD(_matrixForDraw, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(HasSameClips)
        .RI2VAR_METHOD(CalcBounds)
        .RI2VAR_METHOD(CalcMatrices);
}

// ---- Manager ----

void ClipManager::Ctor()
{
    _clipContexts = New<List<ClipContext*>>();
    _drawParam = New<RovedDrawParamNow>(true);
}

// Gives each drawable that has clips a context, sharing one between drawables with the same clip
// set. The position i is used for both lists, so drawDataList and drawContexts must run in
// parallel.
void ClipManager::Init(Marot2DModelContext* context, List<IDrawData*>* drawDataList,
                       List<DrawDataContext*>* drawContexts)
{
    for (int32_t i = 0; i < drawDataList->get_Count(); ++i)
    {
        IDrawData* drawData = drawDataList->get_Item(i);
        ri2var::Array<DrawDataID*>* clipIds = drawData->GetClipIDList();
        if (clipIds == nullptr)
            continue;
        ClipContext* clip = nullptr;
        for (ClipContext* existing : *_clipContexts)
            if (existing->HasSameClips(clipIds))
            {
                clip = existing;
                break;
            }
        if (clip == nullptr)
        {
            clip = New<ClipContext>(this, context, clipIds);
            _clipContexts->Add(clip);
        }
        auto* clipped = New<ClippedDrawData>();
        clipped->_drawDataId = drawData->GetDrawDataID();
        clipped->_drawDataIndex = i;
        clip->_clippedDrawData->Add(clipped);
        drawContexts->get_Item(i)->_clipContext = clip;
        CheckRenderTextureSupport();
    }
}

void ClipManager::CheckRenderTextureSupport()
{
    if (!s_CheckRenderTextureSupport)
        return;
    // Cleared before the probe, so the test runs at most once per process whatever its outcome.
    s_CheckRenderTextureSupport = false;
    auto* probe = New<RenderTexture>(1, 1, 0, RovedEngine::RenderTextureFormat::ARGB32);
    const bool supported = probe->Create();
    RovedEngine::Object::DestroyImmediate(probe);
    if (!supported)
        RovedEngine::Debug::LogError(reinterpret_cast<System::Object*>(Str(Vocabulary::kRenderTexturesUnsupported)));
}

Color ClipManager::GetChannelColor(int32_t channel)
{
    if (s_ChannelColors == nullptr)
    {
        s_ChannelColors = NewArray<Color>(kChannelCount);
        for (int32_t i = 0; i < kChannelCount; ++i)
            s_ChannelColors->Data()[i] =
                Color{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, i == 3 ? 1.0f : 0.0f};
    }
    return (*s_ChannelColors)[channel];
}

// Shares the contexts evenly, the first channels taking the remainder: 10 in use gives 3, 3, 2 and
// 2. The count of a channel decides how its square is cut, so a few contexts get large cells and
// therefore finer masks.
void ClipManager::Layout(List<ClipContext*>* contexts, int32_t inUse)
{
    const int32_t perChannel = inUse / kChannelCount;
    const int32_t extra = inUse % kChannelCount;
    int32_t position = 0; // among the contexts in use, in list order
    // Returns the context at the given position among those in use. The test on _inUse comes
    // first, so contexts out of use do not count down position; the search uses it up, and it must
    // be set again before the next call.
    auto nextInUse = [&]()
    {
        for (ClipContext* clip : *contexts)
            if (clip->_inUse != 0 && position-- == 0)
                return clip;
        return static_cast<ClipContext*>(nullptr);
    };
    int32_t assigned = 0;
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
    {
        const int32_t count = perChannel + (channel < extra ? 1 : 0);
        if (count > kMaxCellsPerChannel)
        {
            Marot2DLog::Print(Vocabulary::kMaskLayoutFull, count);
            continue;
        }
        for (int32_t j = 0; j < count; ++j)
        {
            position = assigned++;
            ClipContext* clip = nextInUse();
            if (clip == nullptr)
                return;
            clip->_layoutChannel = channel;
            float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
            if (count == 2)
            {
                x = float(j) * 0.5f;
                w = 0.5f;
            }
            else if (count == 3 || count == 4)
            {
                // Quarters, filled row by row: j = 3 gives (0.5, 0.5). With three contexts the
                // last quarter stays empty.
                x = float(j % 2) * 0.5f;
                y = float(j / 2) * 0.5f;
                w = h = 0.5f;
            }
            else if (count >= 5)
            {
                // Ninths, filled row by row: j = 5 gives column 2 and row 1, so (2/3, 1/3).
                x = float(j % 3) / 3.0f;
                y = float(j / 3) / 3.0f;
                w = h = 1.0f / 3.0f;
            }
            clip->_layoutX = x;
            clip->_layoutY = y;
            clip->_layoutWidth = w;
            clip->_layoutHeight = h;
        }
    }
}

// Entries taken in this frame or the one before are kept: at frame 10 those stamped 9 and 10 stay,
// while 8 and older go back to the engine. The emptied entry remains in the list for
// TakeMaskTexture to fill.
void ClipManager::ReleaseOldMaskTextures(int32_t frame)
{
    for (MaskTextureEntry* entry : *s_Pool)
    {
        if (entry->_texture == nullptr || entry->_frame > frame - 2)
            continue;
        RenderTexture::ReleaseTemporary(entry->_texture);
        entry->_texture = nullptr;
        entry->_frame = kFrameReleased;
        --s_TexturesInUse;
    }
}

RenderTexture* ClipManager::TakeMaskTexture()
{
    if (s_Pool == nullptr)
        s_Pool = New<List<MaskTextureEntry*>>();
    const int32_t frame = RovedEngine::Time::get_frameCount();
    if (frame != s_LastFrame)
    {
        s_LastFrame = frame;
        ReleaseOldMaskTextures(frame);
    }
    MaskTextureEntry* freeEntry = nullptr;
    for (MaskTextureEntry* entry : *s_Pool)
    {
        // A texture stamped with the previous frame is free again. Restamping it keeps a second
        // manager in the same frame from getting the one just handed out.
        if (entry->_texture != nullptr && entry->_frame + 1 == frame)
        {
            entry->_frame = frame;
            return entry->_texture;
        }
        if (entry->_texture == nullptr && freeEntry == nullptr)
            freeEntry = entry;
    }
    const int32_t size = Marot2DLibrary::GetClippingMaskBufferSize();
    RenderTexture* texture = RenderTexture::GetTemporary(size, size, 0, RovedEngine::RenderTextureFormat::ARGB32,
                                                         RovedEngine::RenderTextureReadWrite::Default);
    // Tested before the pool is touched, so a failed request leaves no empty entry behind.
    if (!RovedEngine::Object::op_Implicit(texture))
        return nullptr;
    // A released entry is taken again, so the pool never outgrows the textures in use.
    if (freeEntry == nullptr)
    {
        freeEntry = New<MaskTextureEntry>();
        s_Pool->Add(freeEntry);
    }
    freeEntry->_texture = texture;
    freeEntry->_frame = frame;
    texture->set_filterMode(RovedEngine::FilterMode::Bilinear);
    ++s_TexturesInUse;
    return texture;
}

void ClipManager::SetupClip(Marot2DModelContext* context, RovedDrawParam* drawParam)
{
    int32_t inUse = 0;
    for (ClipContext* clip : *_clipContexts)
    {
        clip->CalcBounds(context);
        inUse += clip->_inUse;
    }
    if (inUse == 0)
        return;
    // Without a mask texture (render textures unsupported, or none to be had)
    // the clipped drawables are drawn without their masks.
    _maskTexture = TakeMaskTexture();
    if (_maskTexture == nullptr)
        return;
    RenderTexture* previous = RenderTexture::get_active();
    _drawParam->SetModelMatrix(drawParam->_modelMatrix);
    _drawParam->SetupDraw();
    for (int32_t textureNo = 0; textureNo < drawParam->GetTextureCount(); ++textureNo)
        _drawParam->SetTexture(textureNo, drawParam->GetTexture(textureNo));
    Layout(_clipContexts, inUse);
    _maskTexture->DiscardContents(true, true);
    RenderTexture::set_active(_maskTexture);
    // Clears colour only, to white, over the whole texture before any shape is drawn; the texture
    // was requested with 0 depth bits.
    RovedEngine::GL::Clear(false, true, Color::get_white());
    DrawMasks(context);
    // Must come before the old target is restored, so that what it submits still goes to the mask
    // texture.
    _drawParam->Flush();
    RenderTexture::set_active(previous);
    // DrawMasks leaves the last context here; clearing it ends the mask pass.
    _drawParam->_maskClipContext = nullptr;
}

// Every context's clip shapes into its cell. A context with nothing to clip
// this frame has no bounds to place its cell from and draws nothing.
void ClipManager::DrawMasks(Marot2DModelContext* context)
{
    for (ClipContext* clip : *_clipContexts)
    {
        if (clip->_inUse == 0)
            continue;
        clip->CalcMatrices();
        _drawParam->_maskClipContext = clip;
        for (int32_t index : *clip->_clipIndices)
        {
            if (index < 0)
                continue;
            context->GetDrawData(index)->Draw(_drawParam, context, context->GetDrawContext(index));
        }
    }
}

void ClipManager::Describe(ClassBuilder<ClipManager>& c)
{
    using Self = ClipManager;
    c.Name("Marot2D", "ClipManager")
        .RI2VAR_STATIC_FIELD(s_MatrixForMask, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_MatrixForDraw, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Pool, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_LastFrame, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TexturesInUse, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_CheckRenderTextureSupport, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_ChannelColors, kFieldPrivate)
        .RI2VAR_FIELD(_clipContexts, kFieldPrivate)
        .RI2VAR_FIELD(_drawParam, kFieldPrivate)
        .RI2VAR_FIELD(_maskTexture, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(SetupClip)
        .RI2VAR_METHOD(GetMaskTexture)
        .RI2VAR_METHOD(GetChannelColor)
        .RI2VAR_METHOD(TakeMaskTexture)
        .RI2VAR_METHOD(Layout);
}
} // namespace Marot2D
