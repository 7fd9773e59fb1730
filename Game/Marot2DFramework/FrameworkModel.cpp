/*
 * Loads a character's files through the shared s_Loader and answers rectangle and hit queries on
 * its drawables. Model, texture and motion data go from the loader to the core library, while
 * expressions, physics and pose are read as bytes, decoded as UTF-8 and parsed from JSON. A loader
 * has to be installed before the first load, and the model has to be loaded before textures or
 * drawable queries, because those work on _model and _modelMatrix.
 */
#include "External/ManagedRuntime/Encoding.h"
#include "Game/Marot2DFramework/FrameworkModel.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DFramework/JsonAccess.h"

#include <algorithm>

using namespace ri2var;

namespace Marot2D
{
// ---- Platform loader ----

ByteArray* PlatformLoader::ReadBytes(String* path)
{
    // The PlatformLoader bodies only dispatch: the call goes to the implementation in the object's
    // own class, since the type is described as an interface.
    return CallVirtual<&PlatformLoader::ReadBytes>(this, path);
}

String* PlatformLoader::ReadText(String* path)
{
    return CallVirtual<&PlatformLoader::ReadText>(this, path);
}

Marot2DModelBase* PlatformLoader::ReadModel(String* path)
{
    return CallVirtual<&PlatformLoader::ReadModel>(this, path);
}

void PlatformLoader::ReadTexture(Marot2DModelBase* model, int32_t textureNumber, String* path)
{
    CallVirtual<&PlatformLoader::ReadTexture>(this, model, textureNumber, path);
}

void PlatformLoader::WriteLog(String* message)
{
    CallVirtual<&PlatformLoader::WriteLog>(this, message);
}

void PlatformLoader::Describe(ClassBuilder<PlatformLoader>& c)
{
    using Self = PlatformLoader;
    c.Name("Marot2D", "PlatformLoader")
        .Interface()
        .RI2VAR_METHOD(ReadBytes)
        .RI2VAR_METHOD(ReadText)
        .RI2VAR_METHOD(ReadModel)
        .RI2VAR_METHOD(ReadTexture)
        .RI2VAR_METHOD(WriteLog);
}

// ---- Framework model: loading ----

void FrameworkModel::Ctor()
{
    // Only the containers and queues are made here. The model, its matrix, physics and pose are
    // filled by their own load methods.
    _expressions = New<Dictionary<String*, FacialExpression*>>();
    _motions = New<Dictionary<String*, Marot2DMotionFile*>>();
    _mainMotionManager = New<PriorityMotionManager>();
    _expressionManager = New<PriorityMotionManager>();
}

void FrameworkModel::LogLoad(const char* format, String* path)
{
    // The message is formatted only when debug logging is on; the failure message in LoadModelFile
    // does not pass through here and is written regardless.
    if (_debugLog)
        s_Loader->WriteLog(Marot2DLog::Format(format, path));
}

String* FrameworkModel::ReadUtf8(String* path)
{
    // Decodes the bytes itself rather than calling ReadText, so the encoding does not depend on
    // the loader's implementation.
    return System::Text::Encoding::get_UTF8()->GetString(s_Loader->ReadBytes(path));
}

void FrameworkModel::LoadModelFile(String* path)
{
    LogLoad(Vocabulary::kLoadModelLog, path);
    _model = s_Loader->ReadModel(path);
    // Saves the parameters as they stand right after loading, before anything animates them.
    _model->SaveParameters();
    if (Marot2DLibrary::GetError() != 0)
    {
        // Returning here skips the placement matrix, so HitTestDrawable, which unmaps through it,
        // needs a load that got past this check.
        s_Loader->WriteLog(Str(Vocabulary::kLoadModelFailed));
        return;
    }
    // The longer side spans 2 units, centred on the origin.
    const float width = _model->get_CanvasWidth();
    const float height = _model->get_CanvasHeight();
    _modelMatrix = New<CanvasPlacementMatrix>(width, height);
    // A canvas of 1000 by 2000 gives a scale of 0.001, so the model is 1 unit wide and 2 high. The
    // y scale is negative because canvas y grows downwards and the placed model's y grows upwards.
    const float scale = 2.0f / std::max(width, height);
    _modelMatrix->SetScaling(scale, -scale);
    _modelMatrix->CenterAt(0.0f, 0.0f);
}

void FrameworkModel::LoadTextureFile(int32_t number, String* path)
{
    LogLoad(Vocabulary::kLoadTextureLog, path);
    s_Loader->ReadTexture(_model, number, path);
}

Marot2DMotionFile* FrameworkModel::LoadMotionFile(String* name, String* path)
{
    LogLoad(Vocabulary::kLoadMotionLog, path);
    Marot2DMotionFile* motion = Marot2DMotionFile::Load(s_Loader->ReadBytes(path));
    // A null name gives the caller a motion that the dictionary does not hold. Loading again under
    // a used name replaces the earlier motion.
    if (name != nullptr)
        _motions->set_Item(name, motion);
    return motion;
}

void FrameworkModel::LoadExpressionFile(String* name, String* path)
{
    LogLoad(Vocabulary::kLoadExpressionLog, path);
    // Unlike a motion, an expression needs a name, because a null dictionary key raises. A
    // repeated name replaces the entry.
    _expressions->set_Item(name, FacialExpression::FromJson(ReadUtf8(path)));
}

void FrameworkModel::LoadPhysicsFile(String* path)
{
    LogLoad(Vocabulary::kLoadPhysicsLog, path);
    _physics = FrameworkPhysics::FromJson(ReadUtf8(path));
}

void FrameworkModel::LoadPoseFile(String* path)
{
    LogLoad(Vocabulary::kLoadPoseLog, path);
    _pose = PartsPose::FromJson(ReadUtf8(path));
}

// ---- Framework model: drawables ----

bool FrameworkModel::DrawableRect(String* drawableId, float& left, float& right, float& top, float& bottom)
{
    const int32_t index = _model->GetDrawDataIndex(drawableId);
    // A negative index means the model has no such drawable, so the points are not requested.
    FloatArray* points = index < 0 ? nullptr : _model->GetTransformedPoints(index);
    if (points == nullptr)
    {
        left = right = top = bottom = 0.0f;
        return false;
    }
    // The rectangle starts inside out, with left and top at the far canvas edges and right and
    // bottom at 0, so that points within the canvas pull each side into place. Points (10, 20) and
    // (30, 5) give left 10, right 30, top 5 and bottom 20.
    left = _model->get_CanvasWidth();
    right = 0.0f;
    top = _model->get_CanvasHeight();
    bottom = 0.0f;
    // Points are stored as x, y pairs in one flat array, hence the step of 2.
    for (int32_t i = 0; i + 1 < points->get_Length(); i += 2)
    {
        const float x = points->Data()[i], y = points->Data()[i + 1];
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return true;
}

bool FrameworkModel::HitTestDrawable(String* drawableId, float x, float y)
{
    float left = 0, right = 0, top = 0, bottom = 0;
    // Without this exit the all-zero rectangle of an absent drawable would count as hit by a point
    // that unmaps to exactly (0, 0).
    if (!DrawableRect(drawableId, left, right, top, bottom))
        return false;
    // The point is taken back to canvas units, the space of the rectangle, instead of mapping the
    // rectangle forward. Edges count as inside.
    const float tx = _modelMatrix->UnmapX(x);
    const float ty = _modelMatrix->UnmapY(y);
    return left <= tx && tx <= right && top <= ty && ty <= bottom;
}

void FrameworkModel::Describe(ClassBuilder<FrameworkModel>& c)
{
    using Self = FrameworkModel;
    c.Name("Marot2D", "FrameworkModel")
        .RI2VAR_STATIC_FIELD(s_Loader, kFieldPrivate)
        .RI2VAR_FIELD(_model, kFieldPrivate)
        .RI2VAR_FIELD(_modelMatrix, kFieldPrivate)
        .RI2VAR_FIELD(_expressions, kFieldPrivate)
        .RI2VAR_FIELD(_motions, kFieldPrivate)
        .RI2VAR_FIELD(_mainMotionManager, kFieldPrivate)
        .RI2VAR_FIELD(_expressionManager, kFieldPrivate)
        .RI2VAR_FIELD(_physics, kFieldPrivate)
        .RI2VAR_FIELD(_pose, kFieldPrivate)
        .RI2VAR_FIELD(_debugLog, kFieldPrivate)
        .RI2VAR_FIELD(_initialized, kFieldPrivate)
        .RI2VAR_FIELD(_updating, kFieldPrivate)
        .RI2VAR_FIELD(_lipSync, kFieldPrivate)
        .RI2VAR_FIELD(_lipSyncValue, kFieldPrivate)
        .RI2VAR_FIELD(_acceleration, kFieldPrivate)
        .RI2VAR_FIELD(_drag, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Loader)
        .RI2VAR_METHOD(set_Loader)
        .RI2VAR_METHOD(LoadModelFile)
        .RI2VAR_METHOD(LoadTextureFile)
        .RI2VAR_METHOD(LoadMotionFile)
        .RI2VAR_METHOD(LoadExpressionFile)
        .RI2VAR_METHOD(LoadPhysicsFile)
        .RI2VAR_METHOD(LoadPoseFile)
        .RI2VAR_METHOD(DrawableRect)
        .RI2VAR_METHOD(HitTestDrawable)
        .RI2VAR_METHOD(get_Model)
        .RI2VAR_METHOD(get_ModelMatrix)
        .RI2VAR_METHOD(get_MainMotionManager)
        .RI2VAR_METHOD(get_ExpressionManager);
}
} // namespace Marot2D
