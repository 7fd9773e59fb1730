/*
 * Gives callers one object per model: parameter and part calls are resolved from identifier to
 * index and passed to the model context, which holds the values. Loading makes the model first and
 * lets the reader fill it in. The draw parameters are made on first use, in the kind that the
 * current draw mode asks for, so the mode is best chosen before textures, matrix or layer are set.
 * In each frame Update has to come before Draw, because Draw walks the order lists that the
 * context builds during Update.
 */
#include "Game/Marot2DCore/Model.h"

#include "Game/Marot2DCore/DrawParam.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Marot2D
{
// ---- Base ----

void Marot2DModelBase::Ctor()
{
    _modelContext = New<Marot2DModelContext>(this);
}

float Marot2DModelBase::get_CanvasWidth()
{
    // Zero as long as no root has been set, as after a refused load.
    return _modelImpl != nullptr ? float(_modelImpl->_canvasWidth) : 0.0f;
}

float Marot2DModelBase::get_CanvasHeight()
{
    return _modelImpl != nullptr ? float(_modelImpl->_canvasHeight) : 0.0f;
}

int32_t Marot2DModelBase::GetParameterIndex(String* id)
{
    // Never gives -1: the context adds a parameter for an identifier it does not know, so a mere
    // lookup can make the parameter list longer.
    return _modelContext->GetParamIndex(ParamID::GetInstance(id));
}

void Marot2DModelBase::BlendParameter(int32_t index, float value, float weight)
{
    const float old = _modelContext->GetParamFloat(index);
    // With old 10, value 30 and weight 0.25 this gives 7.5 + 7.5 = 15. The weight is not limited
    // here, but SetParamFloat brings the result into the parameter's range.
    _modelContext->SetParamFloat(index, value * weight + (1.0f - weight) * old);
}

void Marot2DModelBase::AddParameter(int32_t index, float value, float weight)
{
    // The sum is clamped when it is stored, so repeated additions stop at the parameter's maximum
    // or minimum.
    _modelContext->SetParamFloat(index, _modelContext->GetParamFloat(index) + value * weight);
}

void Marot2DModelBase::MultiplyParameter(int32_t index, float value, float weight)
{
    // The weight fades the factor between 1 and value: weight 0 keeps the old value, weight 1
    // multiplies by value in full, and value 3 with weight 0.5 doubles it.
    _modelContext->SetParamFloat(index, _modelContext->GetParamFloat(index) * ((value - 1.0f) * weight + 1.0f));
}

void Marot2DModelBase::SetPartsOpacity(String* id, float opacity)
{
    // An unknown part gives index -1, which the index overload ignores. Unlike parameters, parts
    // are not added by a lookup.
    SetPartsOpacity(_modelContext->GetPartsDataIndex(PartsID::GetInstance(id)), opacity);
}

void Marot2DModelBase::SetPartsOpacity(int32_t index, float opacity)
{
    // The opacity is stored as given, without clamping. The context's Draw copies it to the part's
    // drawables, so a change shows without a new Update.
    if (index >= 0)
        _modelContext->GetPartsContext(index)->_partsOpacity = opacity;
}

float Marot2DModelBase::GetPartsOpacity(int32_t index)
{
    return index < 0 ? 0.0f : _modelContext->GetPartsContext(index)->_partsOpacity;
}

int32_t Marot2DModelBase::GetDrawDataIndex(String* id)
{
    return _modelContext->GetDrawDataIndex(DrawDataID::GetInstance(id));
}

FloatArray* Marot2DModelBase::GetTransformedPoints(int32_t drawIndex)
{
    if (drawIndex < 0)
        return nullptr;
    // A drawable whose context is not a MeshContext has no points to give, and the caller gets
    // null, as for a negative index.
    auto* mesh = As<MeshContext>(reinterpret_cast<System::Object*>(_modelContext->GetDrawContext(drawIndex)));
    return mesh != nullptr ? mesh->GetTransformedPoints() : nullptr;
}

void Marot2DModelBase::Describe(ClassBuilder<Marot2DModelBase>& c)
{
    using Self = Marot2DModelBase;
    // Overloaded methods are registered with their full signature, since the name alone would not
    // tell the String* form from the index form.
    c.Name("Marot2D", "Marot2DModelBase")
        .RI2VAR_FIELD(_modelImpl, kFieldPrivate)
        .RI2VAR_FIELD(_modelContext, kFieldPrivate)
        .RI2VAR_FIELD(_errorFlags, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_CanvasWidth)
        .RI2VAR_METHOD(get_CanvasHeight)
        .RI2VAR_METHOD(get_ErrorFlags)
        .RI2VAR_METHOD(get_ModelRoot)
        .RI2VAR_METHOD(set_ModelRoot)
        .RI2VAR_METHOD(get_ModelContext)
        .RI2VAR_METHOD(GetParameterIndex)
        .RI2VAR_OVERLOAD(GetParameter, float(String*))
        .RI2VAR_OVERLOAD(GetParameter, float(int32_t))
        .RI2VAR_OVERLOAD(SetParameter, void(String*, float))
        .RI2VAR_OVERLOAD(SetParameter, void(int32_t, float))
        .RI2VAR_OVERLOAD(BlendParameter, void(String*, float, float))
        .RI2VAR_OVERLOAD(BlendParameter, void(int32_t, float, float))
        .RI2VAR_OVERLOAD(AddParameter, void(String*, float, float))
        .RI2VAR_OVERLOAD(AddParameter, void(int32_t, float, float))
        .RI2VAR_OVERLOAD(MultiplyParameter, void(String*, float, float))
        .RI2VAR_OVERLOAD(MultiplyParameter, void(int32_t, float, float))
        .RI2VAR_METHOD(SaveParameters)
        .RI2VAR_METHOD(LoadParameters)
        .RI2VAR_METHOD(GetPartsIndex)
        .RI2VAR_OVERLOAD(SetPartsOpacity, void(String*, float))
        .RI2VAR_OVERLOAD(SetPartsOpacity, void(int32_t, float))
        .RI2VAR_METHOD(GetPartsOpacity)
        .RI2VAR_METHOD(GetDrawDataIndex)
        .RI2VAR_METHOD(GetTransformedPoints)
        .RI2VAR_METHOD(Update);
}

// ---- Engine model ----

Marot2DRovedModel* Marot2DRovedModel::LoadModel(ri2var::Array<uint8_t>* bytes)
{
    return LoadModel(New<System::IO::MemoryStream>(bytes));
}

Marot2DRovedModel* Marot2DRovedModel::LoadModel(System::IO::MemoryStream* stream)
{
    // The model exists before the reader runs because the reader fills it in place. If the reader
    // raises an exception, the caller gets no model at all.
    auto* model = New<Marot2DRovedModel>();
    MocReader::LoadModel(model, stream);
    return model;
}

RovedDrawParam* Marot2DRovedModel::GetDrawParam()
{
    // The cached object is returned until SetDrawMode or ReleaseDrawParam drops it. The mode
    // matters only at the moment of creation.
    if (_drawParam != nullptr)
        return _drawParam;
    if (_drawMode == kDrawModeMesh)
        _drawParam = New<RovedDrawParamMesh>();
    else
        _drawParam = New<RovedDrawParamNow>(false);
    _drawParam->SetShaderVariantFlag(false);
    _drawParam->SetVariantLock(true);
    return _drawParam;
}

void Marot2DRovedModel::SetDrawMode(int32_t mode)
{
    if (mode == _drawMode)
        return;
    // The kind of draw parameters depends on the mode, so the existing object cannot be kept.
    // Textures, matrix and layer set on it are not carried over and have to be set again on the
    // next one.
    if (_drawParam != nullptr)
    {
        RovedEngine::Debug::LogWarning(reinterpret_cast<System::Object*>(Str(Vocabulary::kDrawParamsDropped)));
        _drawParam = nullptr;
    }
    if (mode != kDrawModeImmediate && mode != kDrawModeMesh)
    {
        Marot2DLog::Print(Vocabulary::kUnknownDrawMode, mode, _drawMode);
        return;
    }
    _drawMode = mode;
}

void Marot2DRovedModel::SetLayer(int32_t layer)
{
    // Asking for the draw parameters creates them if there are none yet. Only the mesh kind has a
    // layer; in immediate mode the call changes nothing but the log.
    if (auto* mesh = As<RovedDrawParamMesh>(reinterpret_cast<System::Object*>(GetDrawParam())))
        mesh->SetLayer(layer);
    else
        Marot2DLog::Print(Vocabulary::kLayerNeedsMeshMode);
}

void Marot2DRovedModel::SetTexture(int32_t textureNo, RovedEngine::Texture2D* texture)
{
    // The first call fixes the kind of draw parameters for the current mode; a later change of
    // mode loses the texture.
    GetDrawParam()->SetTexture(textureNo, texture);
}

void Marot2DRovedModel::SetMatrix(RovedEngine::Matrix4x4 matrix)
{
    GetDrawParam()->SetMatrix(matrix);
}

void Marot2DRovedModel::Update()
{
    // The base update must come first: it builds the order lists, and PreDraw only logs and
    // returns when there are none.
    Marot2DModelBase::Update();
    _modelContext->PreDraw(GetDrawParam());
}

void Marot2DRovedModel::Draw()
{
    // Uses the order lists of the latest Update, so several Draw calls may follow one Update.
    _modelContext->Draw(GetDrawParam());
}

void Marot2DRovedModel::Describe(ClassBuilder<Marot2DRovedModel>& c)
{
    using Self = Marot2DRovedModel;
    c.Name("Marot2D", "Marot2DRovedModel")
        .Parent<Marot2DModelBase>()
        .RI2VAR_FIELD(_drawMode, kFieldPrivate)
        .RI2VAR_FIELD(_drawParam, kFieldPrivate)
        .RI2VAR_OVERLOAD(LoadModel, Marot2DRovedModel * (ri2var::Array<uint8_t>*))
        .RI2VAR_OVERLOAD(LoadModel, Marot2DRovedModel * (System::IO::MemoryStream*))
        .RI2VAR_METHOD(GetDrawParam)
        .RI2VAR_METHOD(GetDrawMode)
        .RI2VAR_METHOD(SetDrawMode)
        .RI2VAR_METHOD(SetLayer)
        .RI2VAR_METHOD(SetTexture)
        .RI2VAR_METHOD(SetMatrix)
        .RI2VAR_METHOD(Update)
        .RI2VAR_METHOD(Draw)
        .RI2VAR_METHOD(ReleaseDrawParam);
}
} // namespace Marot2D
