/*
 * Loads the drawables of a model and turns them, frame by frame, into textured triangles. Read
 * fills the shared, per-model data and checks its shape; CreateContext makes the per-instance
 * buffers that the frame steps write. In a frame SetupInterpolate blends the keyforms for the
 * current parameters, SetupTransform carries the blended points through the target deformer, and
 * Draw hands the result to the draw parameter. They must run in that order, and the target
 * deformer's context must be up to date before SetupTransform, which reads its changed flag,
 * outside flag and total opacity.
 */
#include "Game/Marot2DCore/DrawData.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Interpolator.h"

#include <algorithm>

using namespace ri2var;

namespace Marot2D
{
// ---- Interface ----

DrawDataID* IDrawData::GetDrawDataID()
{
    // The interface is an ordinary C++ struct without virtual functions, so each body in this
    // section looks up the implementation of the object's own class at run time. Calling through
    // an IDrawData pointer therefore reaches the mesh's override, not a fixed function.
    return CallVirtual<&IDrawData::GetDrawDataID>(this);
}
void IDrawData::SetDrawDataID(DrawDataID* id)
{
    CallVirtual<&IDrawData::SetDrawDataID>(this, id);
}
DeformerID* IDrawData::GetTargetBaseDataID()
{
    return CallVirtual<&IDrawData::GetTargetBaseDataID>(this);
}
ri2var::Array<DrawDataID*>* IDrawData::GetClipIDList()
{
    return CallVirtual<&IDrawData::GetClipIDList>(this);
}
DrawDataContext* IDrawData::CreateContext(Marot2DModelContext* context)
{
    return CallVirtual<&IDrawData::CreateContext>(this, context);
}
void IDrawData::SetupInterpolate(Marot2DModelContext* context, DrawDataContext* drawContext)
{
    CallVirtual<&IDrawData::SetupInterpolate>(this, context, drawContext);
}
void IDrawData::SetupTransform(Marot2DModelContext* context, DrawDataContext* drawContext)
{
    CallVirtual<&IDrawData::SetupTransform>(this, context, drawContext);
}
int32_t IDrawData::GetDrawOrder(Marot2DModelContext* context, DrawDataContext* drawContext)
{
    return CallVirtual<&IDrawData::GetDrawOrder>(this, context, drawContext);
}
void IDrawData::PreDraw(DrawParam* drawParam, Marot2DModelContext* context, DrawDataContext* drawContext)
{
    CallVirtual<&IDrawData::PreDraw>(this, drawParam, context, drawContext);
}
void IDrawData::Draw(DrawParam* drawParam, Marot2DModelContext* context, DrawDataContext* drawContext)
{
    CallVirtual<&IDrawData::Draw>(this, drawParam, context, drawContext);
}

void IDrawData::Describe(ClassBuilder<IDrawData>& c)
{
    using Self = IDrawData;
    c.Name("Marot2D", "IDrawData")
        .Interface()
        .RI2VAR_METHOD(GetDrawDataID)
        .RI2VAR_METHOD(SetDrawDataID)
        .RI2VAR_METHOD(GetTargetBaseDataID)
        .RI2VAR_METHOD(GetClipIDList)
        .RI2VAR_METHOD(CreateContext)
        .RI2VAR_METHOD(SetupInterpolate)
        .RI2VAR_METHOD(SetupTransform)
        .RI2VAR_METHOD(GetDrawOrder)
        .RI2VAR_METHOD(PreDraw)
        .RI2VAR_METHOD(Draw);
}

// Carries the identifier text of the drawable that failed, filled in by
// MeshDrawData::SetupTransform after construction.
void DrawDataException::Describe(ClassBuilder<DrawDataException>& c)
{
    using Self = DrawDataException;
    c.Name("Marot2D", "DrawDataException").Parent<System::Exception>().RI2VAR_FIELD(_drawDataId, kFieldPrivate);
}

// ---- Base ----

namespace
{
// The clip list of a drawable: the text of a DrawDataID naming its clip
// drawables; empty gives none, one name gives that same identifier.
ri2var::Array<DrawDataID*>* ClipList(System::Object* value)
{
    auto* id = As<DrawDataID>(value);
    // An object of another class, a null and an empty name all end here, and a null list means no
    // clipping drawables.
    if (id == nullptr || id->ToString()->get_Length() == 0)
        return nullptr;
    String* text = id->ToString();
    if (text->IndexOf(Str(Vocabulary::kClipSeparator)) < 0)
    {
        // The identifier read from the file is itself the one wanted, so it goes in as it is, with
        // no lookup by text.
        auto* single = NewArray<DrawDataID*>(1);
        single->Data()[0] = id;
        return single;
    }
    ri2var::Array<String*>* pieces = text->Split(u',');
    auto* list = NewArray<DrawDataID*>(pieces->Length());
    // The combined text was stored as one identifier, so each piece has to be turned into an
    // identifier of its own. "A,B" gives a list of two, in the order of the text.
    for (uintptr_t i = 0; i < pieces->Length(); ++i)
        list->Data()[i] = DrawDataID::GetInstance(pieces->Data()[i]);
    return list;
}

// Lets the error paths name a drawable even when its identifier was null in the file; the name is
// then null too.
String* NameOf(DrawDataID* id)
{
    return id != nullptr ? id->ToString() : nullptr;
}
} // namespace

// Reads the part that comes first in a drawable's record. The reader moves forward through a
// stream, so the order of these reads is the file format and can't be rearranged. Derived classes
// call this before reading their own fields.
void DrawDataBase::ReadBase(MocReader* reader)
{
    _id = ReadAs<DrawDataID>(reader);
    _targetId = ReadAs<DeformerID>(reader);
    _pivotManager = ReadAs<PivotManager>(reader);
    _averageDrawOrder = reader->ReadInt32();
    _pivotDrawOrders = reader->ReadIntArray();
    _pivotOpacities = reader->ReadFloatArray();
    // Older files hold no clip object at this place; reading one anyway would consume the next
    // field and shift everything after it.
    if (reader->get_FormatVersion() >= 11)
        _clipIds = ClipList(reader->ReadObject());
    for (intptr_t i = intptr_t(_pivotDrawOrders->Length()) - 1; i >= 0; --i)
        reader->NoteDrawOrder(_pivotDrawOrders->Data()[i]);
    // The pivot manager's keyform count is used just below and again in CheckShape, so a null one
    // must be refused first.
    if (_pivotManager == nullptr)
        ThrowFormatError(Vocabulary::kKeyformsShort, NameOf(_id));
    // Draw orders and opacities are blended with the same pivot indices, so both arrays must cover
    // every keyform the pivot manager can select.
    CheckKeyformCount(NameOf(_id), int32_t(_pivotDrawOrders->Length()), _pivotManager->_keyformCount);
    CheckKeyformCount(NameOf(_id), int32_t(_pivotOpacities->Length()), _pivotManager->_keyformCount);
}

DrawDataContext* DrawDataBase::CreateContext(Marot2DModelContext*)
{
    // The base class has no version of its own for this step: a class that doesn't override it
    // raises an error when called, which is also why no value is returned.
    RaiseMissingImplementation(this, MethodOf<&DrawDataBase::CreateContext>());
}

void DrawDataBase::SetupInterpolate(Marot2DModelContext*, DrawDataContext*)
{
    RaiseMissingImplementation(this, MethodOf<&DrawDataBase::SetupInterpolate>());
}

void DrawDataBase::SetupTransform(Marot2DModelContext*, DrawDataContext*)
{
    RaiseMissingImplementation(this, MethodOf<&DrawDataBase::SetupTransform>());
}

void DrawDataBase::Draw(DrawParam*, Marot2DModelContext*, DrawDataContext*)
{
    RaiseMissingImplementation(this, MethodOf<&DrawDataBase::Draw>());
}

int32_t DrawDataBase::GetDrawOrder(Marot2DModelContext*, DrawDataContext* drawContext)
{
    return drawContext->_drawOrder;
}

float DrawDataBase::GetOpacity(Marot2DModelContext*, DrawDataContext* drawContext)
{
    return drawContext->_opacity;
}

// The range is static, shared by the drawables of every model, and can only grow here. With 400 to
// 600 held, a call with 300 and 550 gives 300 to 600.
void DrawDataBase::WidenDrawOrderRange(int32_t minimum, int32_t maximum)
{
    if (minimum < s_TotalMinOrder)
        s_TotalMinOrder = minimum;
    if (maximum > s_TotalMaxOrder)
        s_TotalMaxOrder = maximum;
}

void DrawDataBase::Describe(ClassBuilder<DrawDataBase>& c)
{
    using Self = DrawDataBase;
    c.Name("Marot2D", "DrawDataBase")
        .Abstract()
        .Implements<IDrawData>()
        .Implements<IMocReadable>()
        .RI2VAR_STATIC_FIELD(s_TotalMinOrder, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_TotalMaxOrder, kFieldPrivate)
        .RI2VAR_FIELD(_id, kFieldPrivate)
        .RI2VAR_FIELD(_targetId, kFieldPrivate)
        .RI2VAR_FIELD(_pivotManager, kFieldPrivate)
        .RI2VAR_FIELD(_averageDrawOrder, kFieldPrivate)
        .RI2VAR_FIELD(_pivotDrawOrders, kFieldPrivate)
        .RI2VAR_FIELD(_pivotOpacities, kFieldPrivate)
        .RI2VAR_FIELD(_clipIds, kFieldPrivate)
        .RI2VAR_METHOD(GetDrawDataID)
        .RI2VAR_METHOD(SetDrawDataID)
        .RI2VAR_METHOD(GetTargetBaseDataID)
        .RI2VAR_METHOD(GetClipIDList)
        .RI2VAR_METHOD(NeedsTransform)
        .RI2VAR_METHOD(GetDrawOrder)
        .RI2VAR_METHOD(GetOpacity)
        .RI2VAR_METHOD(PreDraw)
        .RI2VAR_VIRTUAL(CreateContext)
        .RI2VAR_VIRTUAL(SetupInterpolate)
        .RI2VAR_VIRTUAL(SetupTransform)
        .RI2VAR_VIRTUAL(Draw)
        .RI2VAR_METHOD(GetTotalMinOrder)
        .RI2VAR_METHOD(GetTotalMaxOrder);
}

// ---- Mesh ----

void MeshDrawData::Ctor()
{
    // These defaults stand for files that end early: Read leaves the option fields alone before
    // format version 8, or when the flags are zero. A texture number still at -1 is drawn as
    // texture 0.
    _textureNo = -1;
    _shaderVariant = true;
    _optionValue = -1;
    ++s_InstanceCount;
}

void MeshDrawData::Read(MocReader* reader)
{
    ReadBase(reader);
    _textureNo = reader->ReadInt32();
    _pointCount = reader->ReadInt32();
    _polygonCount = reader->ReadInt32();
    IntArray* indices = ReadAs<IntArray>(reader);
    _pivotPoints = ReadArrayOf<FloatArray>(reader);
    _uvs = ReadAs<FloatArray>(reader);
    // Must come before the allocation and copy below, which trust the polygon count and the length
    // of the index list.
    CheckShape(reader, indices);
    _indexArray = NewArray<int16_t>(uintptr_t(_polygonCount) * 3);
    // Indices from 32768 to 65535 turn negative in the signed type but keep their 16 bits: 40000
    // is stored as -25536, which reads back as 40000 when taken as unsigned.
    for (int32_t i = 0; i < _polygonCount * 3; ++i)
        _indexArray->Data()[i] = int16_t(indices->Data()[i]);
    if (reader->get_FormatVersion() < 8)
        return;
    _optionFlags = reader->ReadInt32();
    if (_optionFlags == 0)
        return;
    // The flags pack several settings. Bit 0 says that one more integer follows, bits 1 to 4 hold
    // the composition type and bit 5 turns the shader variant off. For example 0x25 reads the
    // integer, gives composition type 2 and clears the variant.
    if ((_optionFlags & 1) != 0)
    {
        _optionValue = reader->ReadInt32();
        if (_optionData == nullptr)
            _optionData = New<Dictionary<String*, System::Object*>>();
        // The value is kept twice: in the field, which Draw passes on, and boxed in the dictionary
        // under its key.
        _optionData->set_Item(Str(Vocabulary::kExtraOptionKey), Box(_optionValue));
    }
    _colorCompositionType = (_optionFlags >> 1) & 0xF;
    if ((_optionFlags & 0x20) != 0)
        _shaderVariant = false;
}

// The shape must fit together before anything is sized from it: indices below
// the point count (which 16-bit indices can address), and keyform points, UVs
// and index array long enough.
void MeshDrawData::CheckShape(MocReader*, IntArray* indices)
{
    String* name = NameOf(_id);
    constexpr int32_t kMaxPoints = 65536;
    // The product is taken in 64 bits because a large polygon count would overflow 32: 800,000,000
    // times 3 is beyond the int32 range. The limit of 65536 points makes 65535 the highest index.
    if (_pointCount < 0 || _pointCount > kMaxPoints || _polygonCount < 0 || indices == nullptr ||
        int64_t(indices->Length()) < int64_t(_polygonCount) * 3)
        ThrowFormatError(Vocabulary::kKeyformsShort, name);
    for (int32_t i = 0; i < _polygonCount * 3; ++i)
    {
        const int32_t index = indices->Data()[i];
        if (index < 0 || index >= _pointCount)
            ThrowFormatError(Vocabulary::kIndexPastPoints, name, _pointCount);
    }
    // One point array per keyform, and two floats per point in each: 100 points need 200 floats. A
    // null array counts as length 0 and goes through the same check.
    CheckKeyformCount(name, int32_t(_pivotPoints->Length()), _pivotManager->_keyformCount);
    for (FloatArray* points : *_pivotPoints)
        CheckKeyformCount(name, points != nullptr ? int32_t(points->Length()) : 0, _pointCount * 2);
    CheckKeyformCount(name, _uvs != nullptr ? int32_t(_uvs->Length()) : 0, _pointCount * 2);
}

DrawDataContext* MeshDrawData::CreateContext(Marot2DModelContext*)
{
    // Managed objects are handed over as interface pointers by reinterpretation, as the address is
    // the same.
    auto* context = New<MeshContext>(reinterpret_cast<IDrawData*>(this));
    // Marks the target as not looked up yet, which differs from a lookup that found nothing.
    context->_targetIndex = ParamPivots::kParamIndexNotInit;
    context->_interpolatedPoints = NewArray<float>(uintptr_t(_pointCount) * 2);
    // The second buffer exists only for drawables attached to a deformer; without one the blended
    // points are already in canvas space.
    if (NeedsTransform())
        context->_transformedPoints = NewArray<float>(uintptr_t(_pointCount) * 2);
    context->_uvs = NewArray<float>(uintptr_t(_pointCount) * 2);
    // The context gets its own copy, so changing the UVs of one instance leaves the shared model
    // data as it was.
    std::copy_n(_uvs->Data(), size_t(_pointCount) * 2, context->_uvs->Data());
    return context;
}

void MeshDrawData::SetupInterpolate(Marot2DModelContext* context, DrawDataContext* drawContext)
{
    // Cleared before any early return, so that the flag speaks for this frame alone. When the
    // parameters did not move, the outside flag and the blended values of the last blend stay
    // valid.
    drawContext->_changed = false;
    if (!_pivotManager->CheckParamUpdated(context))
        return;
    auto* mesh = static_cast<MeshContext*>(drawContext);
    (*mesh->_outside)[0] = false;
    // The flag is reset just before, as it would otherwise keep the result of an earlier frame.
    // The count returned drives the three blends below, which share this one pivot search.
    const int32_t interpolated = Interpolator::Prepare(context, _pivotManager, mesh->_outside);
    if (interpolated == Interpolator::kTooManyCombinations)
        return;
    // The draw order is blended even when a parameter lies outside the pivots, whereas opacity and
    // points then keep their old values and Draw skips the mesh.
    mesh->_drawOrder = Interpolator::BlendInt(context, interpolated, _pivotDrawOrders);
    if ((*mesh->_outside)[0])
        return;
    mesh->_opacity = Interpolator::BlendFloat(context, interpolated, _pivotOpacities);
    // The points blend from the one pivot search above: the context's flag is all
    // there is to know about them being outside.
    Interpolator::BlendPoints(context, interpolated, _pointCount, _pivotPoints, mesh->_interpolatedPoints, 0, 2);
    mesh->_changed = true;
}

void MeshDrawData::SetupTransform(Marot2DModelContext* context, DrawDataContext* drawContext)
{
    try
    {
        TransformThroughTarget(context, drawContext);
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        System::Exception* caught = wrapper.GetException();
        // A failure that already names its drawable passes through unchanged. Anything else is
        // wrapped, with the caught exception kept as the inner one.
        if (IsInstance<DrawDataException>(reinterpret_cast<System::Object*>(caught)))
            throw;
        auto* failure = New<DrawDataException>(Str(Vocabulary::kDrawDataFailed), caught);
        failure->_drawDataId = NameOf(_id);
        Raise(failure);
    }
}

void MeshDrawData::TransformThroughTarget(Marot2DModelContext* context, DrawDataContext* drawContext)
{
    auto* mesh = static_cast<MeshContext*>(drawContext);
    if ((*mesh->_outside)[0] || !NeedsTransform())
        return;
    // Looked up once and then kept in the context, so later frames skip the search by identifier.
    if (mesh->_targetIndex == ParamPivots::kParamIndexNotInit)
        mesh->_targetIndex = context->GetDeformerIndex(_targetId);
    // A target that isn't in the model is logged, and the placed points and base opacity stay as
    // they were.
    if (mesh->_targetIndex < 0)
    {
        Marot2DLog::Print(Vocabulary::kMissingTargetDeformer, _targetId->ToString());
        return;
    }
    DeformerBase* target = context->GetDeformer(mesh->_targetIndex);
    DeformerContext* targetContext = context->GetDeformerContext(mesh->_targetIndex);
    // The last placement still holds if neither the mesh nor its target changed. A moved target is
    // reason enough to go on, even with the mesh's own points unchanged, because they are carried
    // through a different shape.
    if (!mesh->_changed && !context->RequireSetup() && !targetContext->_changed)
        return;
    if (target != nullptr && !targetContext->_outside)
    {
        // One step is enough, since a deformer keeps its form already carried through its own
        // target. Points are packed as x, y pairs, hence offset 0 and stride 2.
        CallVirtual<&DeformerBase::TransformPoints>(target, context, targetContext, mesh->_interpolatedPoints,
                                                    mesh->_transformedPoints, _pointCount, 0, 2);
        mesh->_available = true;
    }
    else
        mesh->_available = false;
    // Taken over even when the target lies outside its pivots and the points were not placed.
    mesh->_baseOpacity = targetContext->_totalOpacity;
}

void MeshDrawData::Draw(DrawParam* drawParam, Marot2DModelContext*, DrawDataContext* drawContext)
{
    auto* mesh = static_cast<MeshContext*>(drawContext);
    if ((*mesh->_outside)[0])
        return;
    const int32_t textureNo = _textureNo < 0 ? 0 : _textureNo;
    // The mesh's own opacity, its part's and its deformer's multiply: 0.5, 0.8 and 0.5 give 0.2.
    const float opacity = mesh->_opacity * mesh->_partsOpacity * mesh->_baseOpacity;
    auto* param = Cast<RovedDrawParam>(reinterpret_cast<System::Object*>(drawParam));
    // Clip context, drawable, shader variant and option value are state on the draw parameter, so
    // they must be set before DrawTexture. Each mesh sets all four, or it would inherit those of
    // the mesh drawn before it.
    param->_clipContext = mesh->_clipContext;
    param->SetCurrentDrawData(_id);
    param->SetShaderVariantFlag(_shaderVariant);
    param->_currentOptionValue = _optionValue;
    param->DrawTexture(textureNo, _polygonCount * 3, _indexArray, mesh->GetTransformedPoints(), mesh->_uvs,
                       _colorCompositionType, opacity);
}

// The last four methods are registered as overrides of the ones DrawDataBase registers as virtual;
// a new frame step needs an entry in both.
void MeshDrawData::Describe(ClassBuilder<MeshDrawData>& c)
{
    using Self = MeshDrawData;
    c.Name("Marot2D", "MeshDrawData")
        .Parent<DrawDataBase>()
        .RI2VAR_STATIC_FIELD(s_InstanceCount, kFieldPrivate)
        .RI2VAR_FIELD(_textureNo, kFieldPrivate)
        .RI2VAR_FIELD(_pointCount, kFieldPrivate)
        .RI2VAR_FIELD(_polygonCount, kFieldPrivate)
        .RI2VAR_FIELD(_indexArray, kFieldPrivate)
        .RI2VAR_FIELD(_pivotPoints, kFieldPrivate)
        .RI2VAR_FIELD(_uvs, kFieldPrivate)
        .RI2VAR_FIELD(_optionFlags, kFieldPrivate)
        .RI2VAR_FIELD(_optionValue, kFieldPrivate)
        .RI2VAR_FIELD(_colorCompositionType, kFieldPrivate)
        .RI2VAR_FIELD(_shaderVariant, kFieldPrivate)
        .RI2VAR_FIELD(_optionData, kFieldPrivate)
        .Constructor<&MeshDrawData::Ctor>()
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(GetTextureNo)
        .RI2VAR_METHOD(GetPointCount)
        .RI2VAR_OVERRIDE(CreateContext)
        .RI2VAR_OVERRIDE(SetupInterpolate)
        .RI2VAR_OVERRIDE(SetupTransform)
        .RI2VAR_OVERRIDE(Draw);
}

// ---- Contexts ----

void DrawDataContext::Ctor(IDrawData* drawData)
{
    _drawData = drawData;
    // A one-element array rather than a plain bool, because the pivot search reports through an
    // array it is given.
    _outside = NewArray<bool>(1);
    _available = true;
    // A drawable without a target never gets a base opacity from a deformer, so it needs the
    // neutral factor 1. The part opacity isn't set here and has to be supplied before drawing.
    _baseOpacity = 1.0f;
}

void DrawDataContext::Describe(ClassBuilder<DrawDataContext>& c)
{
    using Self = DrawDataContext;
    c.Name("Marot2D", "DrawDataContext")
        .RI2VAR_FIELD(_drawData, kFieldPrivate)
        .RI2VAR_FIELD(_partsIndex, kFieldPrivate)
        .RI2VAR_FIELD(_drawOrder, kFieldPrivate)
        .RI2VAR_FIELD(_opacity, kFieldPrivate)
        .RI2VAR_FIELD(_outside, kFieldPrivate)
        .RI2VAR_FIELD(_partsOpacity, kFieldPrivate)
        .RI2VAR_FIELD(_available, kFieldPrivate)
        .RI2VAR_FIELD(_baseOpacity, kFieldPrivate)
        .RI2VAR_FIELD(_clipContext, kFieldPrivate)
        .RI2VAR_FIELD(_changed, kFieldPrivate)
        .Constructor<&DrawDataContext::Ctor>()
        .RI2VAR_METHOD(IsAvailable);
}

void MeshContext::Describe(ClassBuilder<MeshContext>& c)
{
    using Self = MeshContext;
    c.Name("Marot2D", "MeshContext")
        .Parent<DrawDataContext>()
        .RI2VAR_FIELD(_targetIndex, kFieldPrivate)
        .RI2VAR_FIELD(_interpolatedPoints, kFieldPrivate)
        .RI2VAR_FIELD(_transformedPoints, kFieldPrivate)
        .RI2VAR_FIELD(_uvs, kFieldPrivate)
        .RI2VAR_METHOD(GetTransformedPoints);
}
} // namespace Marot2D
