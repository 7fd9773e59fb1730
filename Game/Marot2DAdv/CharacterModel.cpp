/*
 * Loads one character from its description and sub-files, then plays its motions and expressions
 * and answers questions about its hit areas. The constructor runs Load, which fills the motion
 * groups, expressions and hit areas that the later calls look names up in. Playback centres on
 * _current, the entry now playing with its play type: PlayGroup and PlayMotion set it through
 * BeginEntry, and UpdateMotionEnd, called as time goes on, decides what follows when the queue
 * runs out. Area rectangles pass from model points through the placement matrix and the owner's
 * transform.
 */
#include "Game/Marot2DAdv/CharacterModel.h"

#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/Marot2DCore/DrawParam.h"
#include "Game/Marot2DFramework/JsonAccess.h"
#include "Game/Marot2DFramework/Matrices.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Utilities/Random.h"

#include <algorithm>
#include <cfloat>

using namespace ri2var;
using Zurad::AssetFile;

namespace Marot2D
{
namespace
{
// A fade time in milliseconds: the value's text as a 32-bit decimal integer,
// blanks around it allowed; FormatException for other text, OverflowException
// for a number out of range.
int32_t ParseMilliseconds(Marot2DJsonValue* value)
{
    const std::string text = Utf8(JsonText(value));
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const bool negative = begin < end && text[begin] == '-';
    if (begin < end && (text[begin] == '-' || text[begin] == '+'))
        ++begin;
    // A sign with no digits after it leaves begin at end and is refused like other text. " +250 "
    // gives 250, while "2.5" fails at the dot.
    if (begin == end || !std::all_of(text.begin() + long(begin), text.begin() + long(end), ::isdigit))
        Throw<System::FormatException>(text.c_str());
    // The negative side reaches one further than the positive: "-2147483648" is accepted and
    // "2147483648" is not.
    const int64_t limit = negative ? -int64_t(INT32_MIN) : int64_t(INT32_MAX);
    int64_t magnitude = 0;
    for (size_t i = begin; i < end; ++i)
    {
        // The limit is tested after each digit, so the 64-bit value never grows past about 21
        // billion, however long the text is.
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            Throw<System::OverflowException>(text.c_str());
    }
    return int32_t(negative ? -magnitude : magnitude);
}

void LogEntryError(String* name, String* path, const Ri2VarExceptionWrapper& wrapper)
{
    // Logs without raising again, so the loops that call it carry on with the next entry.
    RovedEngine::Debug::LogError(
        Marot2DModelDescription::ErrorText(name, path, Str(ExceptionGetMessage(wrapper.GetException()).c_str())));
}
} // namespace

void Marot2DMotionEntry::Describe(ClassBuilder<Marot2DMotionEntry>& c)
{
    using Self = Marot2DMotionEntry;
    c.Name("Marot2D", "Marot2DMotionEntry")
        .RI2VAR_FIELD(_name)
        .RI2VAR_FIELD(_groupName)
        .RI2VAR_FIELD(_plain)
        .RI2VAR_FIELD(_described)
        .RI2VAR_FIELD(_sound)
        .RI2VAR_FIELD(_inDefaultGroup);
}

void Marot2DMotionPlayback::Ctor(Marot2DMotionEntry* entry, int32_t playType)
{
    _entry = entry;
    _playType = playType;
}

void Marot2DMotionPlayback::Describe(ClassBuilder<Marot2DMotionPlayback>& c)
{
    using Self = Marot2DMotionPlayback;
    c.Name("Marot2D", "Marot2DMotionPlayback")
        .RI2VAR_FIELD(_entry)
        .RI2VAR_FIELD(_playType)
        .RI2VAR_FIELD(_finished)
        .Constructor<&Self::Ctor>();
}

// ---- Loading ----

void Marot2DCharacterModel::Ctor(AssetFile* descriptionFile, Marot2DSettings* settings, int32_t layer,
                                 float pixelsPerUnit)
{
    // The containers and the default group's name must be in place before Load, which fills the
    // former and, through AddEntry, compares group names with the latter.
    _hitAreas = New<Dictionary<String*, String*>>();
    _motionGroups = New<Dictionary<String*, Marot2DMotionGroup*>>();
    _mainQueue = New<Marot2DMotionQueue>();
    _expressions = New<Dictionary<String*, FacialExpression*>>();
    _expressionQueue = New<Marot2DMotionQueue>();
    _expressionName = StringEmpty();
    _defaultGroupName = Str(Vocabulary::kDefaultGroup);
    _pixelsPerUnit = pixelsPerUnit;
    _placement = RovedEngine::Matrix4x4::get_identity();
    Load(descriptionFile, settings);
    // Without a model (nothing came with the description) the character stays
    // empty; its owner shows nothing instead of failing on the missing model.
    if (_model == nullptr)
        return;
    _model->SetLayer(layer);
    // Needs both _model and _pixelsPerUnit, so it can only run after Load has succeeded.
    BuildPlacement();
    // The size is in world units: a canvas 2000 wide at 100 pixels per unit gives a width of 20.
    _width = _model->get_CanvasWidth() / pixelsPerUnit;
    _height = _model->get_CanvasHeight() / pixelsPerUnit;
}

void Marot2DCharacterModel::Load(AssetFile* descriptionFile, Marot2DSettings* settings)
{
    auto* files = descriptionFile == nullptr ? nullptr : New<Marot2DSubFiles>(descriptionFile);
    // With nothing to load, _model stays null, which is what the constructor tests after this
    // call.
    if (files == nullptr || files->get_Count() == 0)
    {
        RovedEngine::Debug::LogError(Str(Vocabulary::kNoSubFiles));
        return;
    }
    Marot2DJsonValue* description = JsonParseRoot(descriptionFile->get_Text());
    String* modelPath = Marot2DModelDescription::WithModelSuffix(JsonText(JsonRequired(description, Vocabulary::kModelJsonKey)));
    Marot2DRovedModel* model = nullptr;
    try
    {
        model = Marot2DRovedModel::LoadModel(files->Bytes(modelPath));
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        // The load still ends with an exception, one that names the files: the
        // reader's own knows only the bytes.
        System::Exception* cause = wrapper.GetException();
        Raise(New<System::Exception>(
            Marot2DModelDescription::ErrorText(descriptionFile->get_FileName(), modelPath,
                                               Str(ExceptionGetMessage(cause).c_str())),
            cause));
    }
    model->SetDrawMode(Marot2DRovedModel::kDrawModeMesh);
    _model = model;
    List<Marot2DJsonValue*>* textures = JsonList(JsonRequired(description, Vocabulary::kTexturesJsonKey));
    // The position in the description's list is the model's texture number, so the order matters.
    // A file that yields no texture leaves its number unset and does not shift the others.
    for (int32_t i = 0; i < textures->get_Count(); ++i)
    {
        auto* texture = As<Zurad::AdvEngineTexture>(files->GetSubFile(JsonText(textures->get_Item(i)))->get_Texture());
        if (texture != nullptr)
            _model->SetTexture(i, texture->get_Texture2D());
    }
    if (Marot2DJsonValue* motions = JsonOptional(description, Vocabulary::kMotionsJsonKey))
        LoadMotions(files, motions, settings);
    // Pose and physics stay null when the description does not name them. An exception from here
    // or from the hit areas below is not caught in Load, unlike one from a single motion or
    // expression.
    if (Marot2DJsonValue* pose = JsonOptional(description, Vocabulary::kPoseJsonKey))
        _pose = InstantPartsPose::FromJson(files->Text(JsonText(pose)));
    if (Marot2DJsonValue* physics = JsonOptional(description, Vocabulary::kPhysicsJsonKey))
        _physics = FrameworkPhysics::FromJson(files->Text(JsonText(physics)));
    if (Marot2DJsonValue* hitAreas = JsonOptional(description, Vocabulary::kHitAreasJsonKey))
    {
        // Add raises an exception for a name already present, so the hit area names in one
        // description must differ.
        for (Marot2DJsonValue* area : *JsonList(hitAreas))
            _hitAreas->Add(JsonText(JsonRequired(area, Vocabulary::kNameJsonKey)),
                           JsonText(JsonRequired(area, Vocabulary::kIdJsonKey)));
    }
    if (Marot2DJsonValue* expressions = JsonOptional(description, Vocabulary::kExpressionsJsonKey))
        LoadExpressions(files, expressions);
    LoadInitialValues(description);
}

void Marot2DCharacterModel::LoadMotions(Marot2DSubFiles* files, Marot2DJsonValue* motions, Marot2DSettings* settings)
{
    AssetFile* description = files->_description;
    for (String* groupName : *JsonKeys(motions))
    {
        auto* group = New<Marot2DMotionGroup>();
        for (Marot2DJsonValue* entry : *JsonList(motions->Get(groupName)))
        {
            // Declared outside the try so that the catch can name the file. It is still null if
            // the entry has no file key, and the message then leaves the path out.
            String* filePath = nullptr;
            try
            {
                filePath = Marot2DModelDescription::WithModelSuffix(JsonText(JsonRequired(entry, Vocabulary::kFileJsonKey)));
                ByteArray* bytes = files->Bytes(filePath);
                // The same bytes are loaded twice because the fade times below are written into
                // the motion object. The plain copy keeps the fades of the file itself; BeginEntry
                // picks between the two.
                Marot2DMotionFile* plain = Marot2DMotionFile::Load(bytes);
                Marot2DMotionFile* described = Marot2DMotionFile::Load(bytes);
                AssetFile* sound = nullptr;
                Marot2DJsonValue* soundPath = JsonOptional(entry, Vocabulary::kSoundJsonKey);
                if (settings->motionSoundMode != 0 && soundPath != nullptr)
                    sound = files->GetSubFile(JsonText(soundPath));
                if (Marot2DJsonValue* fadeIn = JsonOptional(entry, Vocabulary::kFadeInJsonKey))
                    described->SetFadeIn(ParseMilliseconds(fadeIn));
                if (Marot2DJsonValue* fadeOut = JsonOptional(entry, Vocabulary::kFadeOutJsonKey))
                    described->SetFadeOut(ParseMilliseconds(fadeOut));
                AddEntry(groupName, group, filePath, described, plain, sound);
            }
            catch (const Ri2VarExceptionWrapper& wrapper)
            {
                LogEntryError(description->get_FileName(), filePath, wrapper);
            }
        }
        // The group is stored even if none of its entries could be loaded, so a known group may be
        // empty; PickRandom checks for that.
        _motionGroups->set_Item(groupName, group);
    }
}

void Marot2DCharacterModel::LoadExpressions(Marot2DSubFiles* files, Marot2DJsonValue* expressions)
{
    for (Marot2DJsonValue* entry : *JsonList(expressions))
    {
        String* path = nullptr;
        try
        {
            String* file = JsonText(JsonRequired(entry, Vocabulary::kFileJsonKey));
            // This joined path serves the log message alone; Text below resolves the file's path
            // itself.
            path = Zurad::FilePathUtil::Combine({files->get_Dir(), file});
            FacialExpression* expression = FacialExpression::FromJson(files->Text(file));
            // The expression is read before it is added, so a broken file leaves no name behind. A
            // repeated name raises here and is logged, and the first expression keeps the name.
            _expressions->Add(JsonText(JsonRequired(entry, Vocabulary::kNameJsonKey)), expression);
        }
        catch (const Ri2VarExceptionWrapper& wrapper)
        {
            LogEntryError(path != nullptr ? path : files->_description->get_FileName(), nullptr, wrapper);
        }
    }
}

void Marot2DCharacterModel::LoadInitialValues(Marot2DJsonValue* description)
{
    if (Marot2DJsonValue* params = JsonOptional(description, Vocabulary::kInitParamsJsonKey))
    {
        // These values go straight into the model, so it must already be set. There is no catch
        // around an entry: a missing id or value ends the load.
        for (Marot2DJsonValue* entry : *JsonList(params))
            _model->SetParameter(JsonText(JsonRequired(entry, Vocabulary::kIdJsonKey)),
                                 JsonFloat(JsonRequired(entry, Vocabulary::kValueJsonKey)));
    }
    if (Marot2DJsonValue* parts = JsonOptional(description, Vocabulary::kInitPartsJsonKey))
    {
        for (Marot2DJsonValue* entry : *JsonList(parts))
            _model->SetPartsOpacity(JsonText(JsonRequired(entry, Vocabulary::kIdJsonKey)),
                                    JsonFloat(JsonRequired(entry, Vocabulary::kValueJsonKey)));
    }
}

void Marot2DCharacterModel::AddEntry(String* groupName, Marot2DMotionGroup* group, String* filePath,
                                     Marot2DMotionFile* described, Marot2DMotionFile* plain, AssetFile* sound)
{
    String* name = Zurad::FilePathUtil::GetFileNameWithoutDoubleExtension(filePath);
    // Within a group the first entry of a name is kept and later ones are dropped without a
    // message. The same name may still occur in another group.
    if (group->ContainsKey(name))
        return;
    auto* entry = New<Marot2DMotionEntry>();
    entry->_name = name;
    entry->_groupName = groupName;
    entry->_plain = plain;
    entry->_described = described;
    entry->_sound = sound;
    entry->_inDefaultGroup = String::op_Equality(groupName, _defaultGroupName);
    group->Add(name, entry);
}

void Marot2DCharacterModel::BuildPlacement()
{
    const float w = _model->get_CanvasWidth();
    const float h = _model->get_CanvasHeight();
    auto* placement = New<CanvasPlacementMatrix>(w, h);
    // The canvas is scaled to its width in world units and centred on the origin: 2000 pixels at
    // 100 per unit become 20 units, from -10 to 10.
    placement->FitWidth(w / _pixelsPerUnit);
    placement->CenterAt(0.0f, 0.0f);
    // GetAreaRect needs the placement as an engine matrix to multiply it with the transform, so
    // the sixteen elements are copied over by index.
    for (int32_t i = 0; i < 16; ++i)
        _placement.set_Item(i, placement->At(i));
}

// ---- Motion player ----

void Marot2DCharacterModel::BeginEntry(Marot2DMotionEntry* entry, int32_t playType)
{
    // Until the first frame is done the plain copy is used, so the description's fade times do not
    // apply to a motion started before then.
    _mainQueue->StartMotion(_firstFrameDone ? entry->_described : entry->_plain);
    // Invoked for entries without a sound as well, so the callback has to accept null.
    if (_motionSoundCallback != nullptr)
        _motionSoundCallback->Invoke(entry->_sound);
    // A new record also starts with _finished unset, which lets UpdateMotionEnd act when this
    // motion ends.
    _current = New<Marot2DMotionPlayback>(entry, playType);
}

Marot2DMotionEntry* Marot2DCharacterModel::PickRandom(String* groupName)
{
    Marot2DMotionGroup* group = nullptr;
    if (groupName == nullptr || !_motionGroups->TryGetValue(groupName, group))
        return nullptr;
    const int32_t count = group->get_Count();
    if (count == 0)
    {
        RovedEngine::Debug::LogError(Marot2DLog::Format(Vocabulary::kEmptyGroup, groupName));
        return nullptr;
    }
    // The integer Range leaves out its upper end: with 3 entries r is 0, 1 or 2, so the walk below
    // always meets it.
    const int32_t r = RovedEngine::Random::Range(0, count);
    Marot2DMotionEntry* picked = nullptr;
    int32_t index = 0;
    // The dictionary has no access by position, so the entries are counted off during a full walk.
    group->ForEach([&picked, &index, r](String*, Marot2DMotionEntry* entry) {
        if (index++ == r)
            picked = entry;
    });
    return picked;
}

Marot2DMotionEntry* Marot2DCharacterModel::FindMotion(String* name)
{
    Marot2DMotionEntry* found = nullptr;
    _motionGroups->ForEach([&found, name](String*, Marot2DMotionGroup* group) {
        Marot2DMotionEntry* entry = nullptr;
        // The walk goes on through the remaining groups, so the null test keeps the first match
        // when several groups hold the same name.
        if (found == nullptr && group->TryGetValue(name, entry))
            found = entry;
    });
    return found;
}

bool Marot2DCharacterModel::NeedsRestart(String* currentName, String* requestedName, int32_t playType)
{
    if (!String::op_Equality(currentName, requestedName))
        return true;
    // The same motion asked for again keeps running for these two play types; under any other type
    // it starts from the beginning.
    return playType != kPlayLoop && playType != kPlayNoReplay;
}

bool Marot2DCharacterModel::PlayGroup(String* groupName)
{
    if (groupName == nullptr || !_motionGroups->ContainsKey(groupName))
        return false;
    // A group that is already playing at random is left alone and reported as success, so repeated
    // calls do not cut its motion short.
    if (_current != nullptr && _current->_playType == kPlayRandomSameGroup &&
        String::op_Equality(_current->_entry->_groupName, groupName))
        return true;
    Marot2DMotionEntry* entry = PickRandom(groupName);
    if (entry == nullptr)
        return false;
    BeginEntry(entry, kPlayRandomSameGroup);
    return true;
}

bool Marot2DCharacterModel::PlayMotion(String* name, int32_t playType)
{
    Marot2DMotionEntry* entry = name == nullptr ? nullptr : FindMotion(name);
    if (entry == nullptr)
        return false;
    // The name is looked up before this test, so an unknown name returns false and leaves the
    // current motion untouched.
    if (_current != nullptr && !NeedsRestart(_current->_entry->_name, name, playType))
    {
        // The running motion just takes on the new type. Clearing _finished matters if it had
        // already ended: asked for again as a loop, it is started by the next UpdateMotionEnd.
        _current->_playType = playType;
        _current->_finished = false;
        return true;
    }
    BeginEntry(entry, playType);
    return true;
}

void Marot2DCharacterModel::RestartCurrent()
{
    // Goes to the queue directly instead of through BeginEntry, so the sound callback is not
    // invoked and the play type and _finished stay as they are.
    if (_current != nullptr)
        _mainQueue->StartMotion(_current->_entry->_plain);
}

void Marot2DCharacterModel::UpdateMotionEnd()
{
    // The _finished test makes the end of a motion count once; without it the branches below would
    // run again on each call while the queue is empty.
    if (!_mainQueue->IsFinished() || _current == nullptr || _current->_finished)
        return;
    Marot2DMotionEntry* next = nullptr;
    switch (_current->_playType)
    {
    case kPlayLoop:
        // Each round passes through BeginEntry, so the motion's sound is reported again every time
        // the loop restarts.
        BeginEntry(_current->_entry, kPlayLoop);
        return;
    case kPlayRandomDefault:
        // The default group is used for this one pick. What follows is started as
        // kPlayRandomSameGroup, so later picks come from the group of the motion then playing.
        next = PickRandom(_defaultGroupName);
        break;
    case kPlayRandomSameGroup:
        next = PickRandom(_current->_entry->_groupName);
        break;
    default:
        _current->_finished = true;
        return;
    }
    // If nothing could be picked, _current stays unfinished and the next call tries again.
    if (next != nullptr)
        BeginEntry(next, kPlayRandomSameGroup);
}

// ---- Expressions and colour ----

bool Marot2DCharacterModel::SetExpression(String* name)
{
    FacialExpression* expression = nullptr;
    // An unknown name changes nothing: the expression shown before stays, along with its name.
    if (name == nullptr || !_expressions->TryGetValue(name, expression))
        return false;
    _expressionName = name;
    _expressionQueue->StartMotion(expression);
    return true;
}

void Marot2DCharacterModel::ClearExpression()
{
    // Puts the name back to the value the constructor gave it, so that it agrees with the emptied
    // queue.
    _expressionName = StringEmpty();
    _expressionQueue->StopAllMotions();
}

void Marot2DCharacterModel::SetBaseColor(RovedEngine::Color color)
{
    // The model takes alpha first, then red, green and blue. Each part is held between 0 and 1, so
    // a colour of 1.5 red is drawn as 1.
    _model->GetDrawParam()->SetBaseColor(std::clamp(color.a, 0.0f, 1.0f), std::clamp(color.r, 0.0f, 1.0f),
                                         std::clamp(color.g, 0.0f, 1.0f), std::clamp(color.b, 0.0f, 1.0f));
}

// ---- Hit areas ----

bool Marot2DCharacterModel::GetAreaRect(String* drawableId, RovedEngine::Matrix4x4 localToWorld,
                                        RovedEngine::Rect& rect)
{
    const int32_t index = _model->GetDrawDataIndex(drawableId);
    // A negative index means that the model has no such drawable. The rectangle is then cleared
    // and the result is false, so callers should test the result before using it.
    FloatArray* points = index < 0 ? nullptr : _model->GetTransformedPoints(index);
    if (points == nullptr)
    {
        rect = RovedEngine::Rect{};
        return false;
    }
    // The right-hand matrix acts first: points go from canvas to placed units, then into the
    // world.
    RovedEngine::Matrix4x4 m = localToWorld * _placement;
    // The limits start the wrong way round so that the first point replaces all four.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    // The array holds x and y in turn, hence the step of two. World points (1, 2) and (4, 6) give
    // x 1, y 2, width 3 and height 4. The sides follow the axes, so a rotated drawable gets a box
    // larger than itself.
    for (int32_t i = 0; i + 1 < points->get_Length(); i += 2)
    {
        const RovedEngine::Vector3 p = m.MultiplyPoint(RovedEngine::Vector3{points->Data()[i], points->Data()[i + 1], 0.0f});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    rect = RovedEngine::Rect{minX, minY, maxX - minX, maxY - minY};
    return true;
}

Dictionary<String*, RovedEngine::Rect>* Marot2DCharacterModel::GetAllAreaRects(RovedEngine::Matrix4x4 localToWorld)
{
    auto* rects = New<Dictionary<String*, RovedEngine::Rect>>();
    _hitAreas->ForEach([&](String* name, String* drawableId) {
        RovedEngine::Rect area{};
        // An area whose drawable is not in the model is left out, so the result can hold fewer
        // entries than _hitAreas.
        if (GetAreaRect(drawableId, localToWorld, area))
            rects->set_Item(name, area);
    });
    return rects;
}

bool Marot2DCharacterModel::GetBounds(RovedEngine::Matrix4x4 localToWorld, RovedEngine::Rect& rect)
{
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    Dictionary<String*, RovedEngine::Rect>* rects = GetAllAreaRects(localToWorld);
    // The bounds enclose the hit areas, not the whole drawing. Areas {0, 0, 2, 2} and {1, 1, 4, 2}
    // give {0, 0, 5, 3}.
    rects->ForEach([&](String*, RovedEngine::Rect area) {
        minX = std::min(minX, area.x);
        minY = std::min(minY, area.y);
        maxX = std::max(maxX, area.x + area.width);
        maxY = std::max(maxY, area.y + area.height);
    });
    rect = RovedEngine::Rect{minX, minY, maxX - minX, maxY - minY};
    // With no areas the limits above were never replaced and the rectangle has no meaning, so
    // callers must go by this result.
    return rects->get_Count() > 0;
}

bool Marot2DCharacterModel::HitTest(String* areaName, RovedEngine::Matrix4x4 localToWorld, RovedEngine::Vector2 point)
{
    String* drawableId = nullptr;
    RovedEngine::Rect rect{};
    // The order matters: TryGetValue supplies the drawable id that GetAreaRect then needs, and
    // GetAreaRect fills the rectangle tested below.
    if (areaName == nullptr || !_hitAreas->TryGetValue(areaName, drawableId) ||
        !GetAreaRect(drawableId, localToWorld, rect))
        return false;
    // The lower edges belong to the area and the upper ones do not: for x 1 and width 3, a point
    // at 1 hits and one at 4 misses. Two areas that merely touch therefore never share a point.
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y && point.y < rect.y + rect.height;
}

void Marot2DCharacterModel::Describe(ClassBuilder<Marot2DCharacterModel>& c)
{
    using Self = Marot2DCharacterModel;
    // The state is registered as private fields. Internal steps such as LoadMotions, AddEntry,
    // BeginEntry and PickRandom are not registered as methods, so a managed lookup by name should
    // not count on them.
    c.Name("Marot2D", "Marot2DCharacterModel")
        .RI2VAR_FIELD(_hitAreas, kFieldPrivate)
        .RI2VAR_FIELD(_motionSoundCallback, kFieldPrivate)
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .RI2VAR_FIELD(_height, kFieldPrivate)
        .RI2VAR_FIELD(_defaultGroupName, kFieldPrivate)
        .RI2VAR_FIELD(_model, kFieldPrivate)
        .RI2VAR_FIELD(_motionGroups, kFieldPrivate)
        .RI2VAR_FIELD(_mainQueue, kFieldPrivate)
        .RI2VAR_FIELD(_expressions, kFieldPrivate)
        .RI2VAR_FIELD(_expressionQueue, kFieldPrivate)
        .RI2VAR_FIELD(_expressionName, kFieldPrivate)
        .RI2VAR_FIELD(_pose, kFieldPrivate)
        .RI2VAR_FIELD(_physics, kFieldPrivate)
        .RI2VAR_FIELD(_placement, kFieldPrivate)
        .RI2VAR_FIELD(_pixelsPerUnit, kFieldPrivate)
        .RI2VAR_FIELD(_current, kFieldPrivate)
        .RI2VAR_FIELD(_firstFrameDone, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Load)
        .RI2VAR_METHOD(PlayGroup)
        .RI2VAR_METHOD(PlayMotion)
        .RI2VAR_METHOD(RestartCurrent)
        .RI2VAR_METHOD(UpdateMotionEnd)
        .RI2VAR_METHOD(InDefaultGroup)
        .RI2VAR_METHOD(FindMotion)
        .RI2VAR_METHOD(NeedsRestart)
        .RI2VAR_METHOD(SetExpression)
        .RI2VAR_METHOD(ClearExpression)
        .RI2VAR_METHOD(SetParameter)
        .RI2VAR_METHOD(BlendParameter)
        .RI2VAR_METHOD(SetBaseColor)
        .RI2VAR_METHOD(GetAreaRect)
        .RI2VAR_METHOD(GetAllAreaRects)
        .RI2VAR_METHOD(GetBounds)
        .RI2VAR_METHOD(HitTest)
        .RI2VAR_METHOD(get_Width)
        .RI2VAR_METHOD(get_Height)
        .RI2VAR_METHOD(get_Model)
        .RI2VAR_METHOD(get_FirstFrameDone)
        .RI2VAR_METHOD(get_DefaultGroupName);
}
} // namespace Marot2D
