/*
 * Connects Marot2D characters to the Zurad story engine. A hook component in the scene registers
 * static callbacks that give the engine the folder, the sub-file loader and the graphic kind for
 * this file type. The graphic kind makes a Marot2DObject on a child root for each new graphic,
 * passes motions, expressions and clicks to it, and saves their names so that they can be
 * replayed. That object holds one loaded character and, each frame, layers motion, blinking,
 * lip-sync, expression, sway, pose and physics in a fixed order before drawing. Settings come from
 * the hook, so it has to exist before an object is initialised.
 */
#include "Game/Marot2DAdv/Marot2DObject.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvGraphicSaveDump.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Setting/AdvTextureSetting.h"
#include "Game/ADV/Sound/SoundManager.h"
#include "Game/Marot2DCore/Marot2DLibrary.h"
#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Managed/UI/EventSystems/EventData.h"

using namespace ri2var;
using Zurad::AssetFile;
using Zurad::ToolKit;

namespace Marot2D
{
// The two words live in separate vocabularies. A mismatch stops the build here instead of leaving
// the scenario's graphics unrecognised at run time.
static_assert(std::string_view(Vocabulary::kFileType) == Zurad::AdvVocabulary::kMarot2DFileType,
              "the scenario's word for Marot2D graphics");

// ---- Object: set-up ----

void Marot2DObject::Init(String* label, Zurad::AdvEngine* engine, Zurad::GraphicInfoList* graphic,
                         float pixelsPerUnit)
{
    Marot2DForZurad* hook = Marot2DForZurad::get_Instance();
    Zurad::GraphicInfo* main = graphic != nullptr ? graphic->get_Main() : nullptr;
    if (hook == nullptr)
    {
        // Without the scene's hook there are no settings: the object shows nothing.
        RovedEngine::Debug::LogError(Marot2DLog::Format(Vocabulary::kNoHook, label));
        // Returning here leaves _model null, which makes the frame update, colour, bounds and hit
        // tests do nothing.
        return;
    }
    // InitWith does not set this transform. An object set up through InitWith alone is therefore
    // placed with the identity matrix by LocalToWorld.
    _cachedTransform = get_transform();
    InitWith(label, engine, main != nullptr ? main->get_File() : nullptr, hook->get_Settings(), pixelsPerUnit,
             get_gameObject()->get_layer());
}

void Marot2DObject::InitWith(String* label, Zurad::AdvEngine* engine, AssetFile* description,
                             Marot2DSettings* settings, float pixelsPerUnit, int32_t layer)
{
    _characterLabel = label;
    _engine = engine;
    _settings = settings;
    // Each new page text calls ResetVoiceLatch, the counterpart of the latch that
    // UpdateVoiceLipSync sets.
    if (Zurad::AdvPageController* page = PageController())
        page->get_OnBeginText()->AddListener(
            MakeDelegate<RovedEngine::EventCallback1<Zurad::AdvPageController*>, &Marot2DObject::ResetVoiceLatch>(this));
    auto* model = New<Marot2DCharacterModel>(description, settings, layer, pixelsPerUnit);
    _eyeBlink = New<EyeBlinkController>();
    _lipSync = New<Marot2DLipSync>();
    _idleSway = New<Marot2DIdleSway>();
    // _model is assigned only when the description brought a model along. The other methods test
    // _model alone and rely on a non-null value having a model inside.
    if (model->get_Model() == nullptr)
        return;
    _model = model;
    // The callback is set before the default group starts, so that the first motion's sound
    // already has a receiver.
    _model->set_MotionSoundCallback(MakeDelegate<Zurad::AssetFileAction, &Marot2DObject::PlayMotionSound>(this));
    _model->PlayGroup(_model->get_DefaultGroupName());
}

Marot2DSettings* Marot2DObject::Settings()
{
    return _settings;
}

Zurad::AdvPageController* Marot2DObject::PageController()
{
    // Null once the engine is gone or was never given. Callers test the result before each use.
    return ToolKit::Exists(_engine) ? _engine->get_PageController().Get() : nullptr;
}

void Marot2DObject::PlayMotionSound(AssetFile* soundFile)
{
    Marot2DSettings* settings = Settings();
    Zurad::SoundManager* sound = Zurad::SoundManager::GetInstance();
    if (soundFile == nullptr || settings == nullptr || sound == nullptr)
        return;
    // Mode 1 plays the sound as this character's voice, mode 2 as a sound effect that may overlap
    // others, and other modes stay silent. In mode 1 the sound runs under the character's label,
    // the same label UpdateVoiceLipSync asks for, so it can move the mouth too.
    if (settings->motionSoundMode == 1)
        sound->PlayVoiceWithFade(_characterLabel, soundFile, 0.0f, sound->get_DefaultVoiceFadeTime());
    else if (settings->motionSoundMode == 2)
        sound->PlaySe(soundFile->get_Sound(), StringEmpty(), int32_t(Zurad::SePlayMode::Overlap));
}

void Marot2DObject::SetColor(RovedEngine::Color color)
{
    if (_model != nullptr)
        _model->SetBaseColor(color);
}

void Marot2DObject::FadeIn(float time)
{
    // The fade component is looked up on first use and again if it has been destroyed. Without one
    // the call has no effect.
    if (!ToolKit::Exists(_fade))
        _fade = get_gameObject()->GetComponent<Zurad::FadeInOut>();
    if (ToolKit::Exists(_fade))
        _fade->FadeIn(time);
}

void Marot2DObject::FadeOut(float time)
{
    if (!ToolKit::Exists(_fade))
        _fade = get_gameObject()->GetComponent<Zurad::FadeInOut>();
    if (ToolKit::Exists(_fade))
        _fade->FadeOut(time);
}

bool Marot2DObject::GetBounds(RovedEngine::Rect& rect)
{
    // Without a model this returns false and leaves rect untouched, so callers must check the
    // result before reading it.
    return _model != nullptr && _model->GetBounds(LocalToWorld(), rect);
}

bool Marot2DObject::HitTest(String* areaName, RovedEngine::Vector2 point)
{
    return _model != nullptr && _model->HitTest(areaName, LocalToWorld(), point);
}

RovedEngine::Matrix4x4 Marot2DObject::LocalToWorld()
{
    return ToolKit::Exists(_cachedTransform) ? _cachedTransform->get_localToWorldMatrix()
                                             : RovedEngine::Matrix4x4::get_identity();
}

// ---- Object: the frame ----

bool Marot2DObject::RunsEyeBlink(int32_t mode, bool finished, bool inDefaultGroup)
{
    // Mode 1 never blinks, and mode 2 blinks only when the motions have finished or belong to the
    // default group. Unknown modes blink, whereas unknown lip-sync modes relax the mouth.
    switch (mode)
    {
    case 1:
        return false;
    case 2:
        return finished || inDefaultGroup;
    default:
        return true;
    }
}

void Marot2DObject::UpdateFrame()
{
    Marot2DSettings* settings = Settings();
    if (_model == nullptr || settings == nullptr)
        return;
    Marot2DRovedModel* model = _model->get_Model();
    // The right-hand matrix applies first: the placement brings the canvas to its units, then the
    // object's transform puts it into the scene.
    model->SetMatrix(LocalToWorld() * _model->get_Placement());
    // Outside play mode only the matrix, the model update and the drawing run, so the character
    // stands still.
    if (RovedEngine::Application::get_isPlaying())
    {
        // Ended motions are handled before the queue is evaluated, so a follow-up motion can take
        // part in this same frame.
        _model->UpdateMotionEnd();
        const bool firstFrame = !_model->get_FirstFrameDone();
        // Goes back to the parameters saved in the last frame, before expression, sway and physics
        // were laid on top. Without this, added amounts would pile up: a sway of 3 would become 6,
        // then 9. The first frame has nothing saved yet.
        if (!firstFrame)
            model->LoadParameters();
        InstantPartsPose* pose = _model->get_Pose();
        if (firstFrame && pose != nullptr)
            pose->InitInstant(model);
        _model->get_MainQueue()->UpdateParam(model);
        // Both answers are taken once, after the queue has moved on, and shared by blinking,
        // lip-sync and sway so that they agree within the frame.
        const bool finished = _model->get_MainQueue()->IsFinished();
        const bool inDefaultGroup = _model->InDefaultGroup();
        if (RunsEyeBlink(settings->eyeBlinkMode, finished, inDefaultGroup))
            _eyeBlink->Apply(model);
        UpdateLipSync(settings, finished, inDefaultGroup);
        // Whatever is written above this line carries over to the next frame. The lip-sync depends
        // on that, as its blends approach their target over several frames; whatever is written
        // below is undone by the next LoadParameters.
        model->SaveParameters();
        _model->get_ExpressionQueue()->UpdateParam(model);
        _idleSway->Update(model, settings, finished, inDefaultGroup);
        // The first frame sets the pose at once, as there is no earlier state to fade from.
        if (pose != nullptr)
        {
            if (firstFrame)
                pose->UpdateInstant(model);
            else
                pose->UpdateFaded(model);
        }
        // Physics runs after motion, expression and sway so that it responds to their result. The
        // parameter table comes last, so its values win over all of them.
        if (FrameworkPhysics* physics = _model->get_Physics())
            physics->UpdateParam(model);
        FeedParameterTable(settings);
    }
    // The model has to be updated from the final parameters before it is drawn.
    model->Update();
    model->Draw();
    _model->set_FirstFrameDone(true);
}

// The row of this character in the settings' parameter table (named as the
// scenario's expressions name it, without the sheet suffix): its float members
// set model parameters of their names; members of other types are logged and
// skipped. The table's key is made once per name, not every frame.
void Marot2DObject::FeedParameterTable(Marot2DSettings* settings)
{
    // An empty table name switches the feed off.
    if (String::IsNullOrEmpty(settings->parameterTableName) || !ToolKit::Exists(_engine) ||
        _engine->get_Param() == nullptr)
        return;
    // This compares the string objects, not their text. A different object with the same text
    // merely builds the same key again.
    if (_feedTableName != settings->parameterTableName)
    {
        _feedTableName = settings->parameterTableName;
        _feedTableKey = String::Concat(_feedTableName, Zurad::AdvParamManager::get_StructSheetSuffix());
    }
    Zurad::AdvParamStructTbl* table = nullptr;
    Zurad::AdvParamStruct* row = nullptr;
    // A missing table or a character without a row is no error: not every character needs one, so
    // the feed ends quietly.
    if (!_engine->get_Param()->get_StructTbl()->TryGetValue(_feedTableKey, table) || table == nullptr ||
        !table->get_Tbl()->TryGetValue(_characterLabel, row) || row == nullptr)
        return;
    row->get_Tbl()->ForEach(
        [this](String* name, Zurad::AdvParamData* data)
        {
            if (data->get_Type() == Zurad::AdvParamType::Float)
                _model->SetParameter(name, data->get_Parameter().floatValue);
            else
                RovedEngine::Debug::LogError(
                    Marot2DLog::Format(Vocabulary::kNotFloatParameter, System::EnumToString(data->get_Type()), name));
        });
}

void Marot2DObject::UpdateLipSync(Marot2DSettings* settings, bool finished, bool inDefaultGroup)
{
    bool condition;
    // Mode 0 allows lip-sync at any time, mode 2 when the motions have finished or are of the
    // default group, and mode 3 only when they have finished. Any other value except 1 lets the
    // mouth relax.
    switch (settings->lipSyncMode)
    {
    case 0:
        condition = true;
        break;
    case 1:
        // Returning, instead of clearing the condition, skips Relax as well, which would otherwise
        // pull the motion's mouth value towards 0.
        return; // the mouth is the motions'
    case 2:
        condition = finished || inDefaultGroup;
        break;
    case 3:
        condition = finished;
        break;
    default:
        condition = false;
        break;
    }
    // The voice is asked first, and text drives the mouth only if the voice declined. The mouth
    // relaxes when both decline, so each must return true only when it has taken charge of this
    // frame.
    if (condition && (UpdateVoiceLipSync(settings) || UpdateTextLipSync(settings)))
        return;
    _lipSync->Relax(_model->get_Model());
}

bool Marot2DObject::UpdateVoiceLipSync(Marot2DSettings* settings)
{
    Zurad::SoundManager* sound = Zurad::SoundManager::GetInstance();
    // Voice condition 1 turns voice lip-sync off, and 2 also requires that this character is the
    // one speaking on the page. Other values accept any voice playing under the character's label.
    if (sound == nullptr || !sound->IsPlayingVoice(_characterLabel) || settings->voiceCondition == 1)
        return false;
    if (settings->voiceCondition == 2)
    {
        Zurad::AdvPageController* page = PageController();
        if (page == nullptr || !String::op_Equality(page->get_CharacterLabel(), _characterLabel))
            return false;
    }
    // Once a voice has driven the mouth, UpdateTextLipSync declines while the latch is set. If the
    // voice ends while text is still appearing, the mouth therefore closes instead of changing
    // over to the typing movement.
    _voiceLatch = true;
    // The level is scaled before smoothing, so the smoothing thresholds apply to the scaled value.
    _lipSync->ApplyVoiceLevel(_model->get_Model(), settings->levelSmoothing,
                              sound->GetVoiceSamplesVolume() * settings->levelScale);
    return true;
}

bool Marot2DObject::UpdateTextLipSync(Marot2DSettings* settings)
{
    Zurad::AdvPageController* page = PageController();
    // Text moves the mouth only for the page's own speaker and only while characters are being
    // sent.
    if (_voiceLatch || page == nullptr || !String::op_Equality(page->get_CharacterLabel(), _characterLabel) ||
        !page->get_IsSendChar())
        return false;
    LipSyncCharacterTable* table = settings->FindCharacterTable(_characterLabel);
    String* text = page->get_SaveText();
    const int32_t position = page->get_CurrentTextLength();
    // The position is used as an index and must lie inside the text. With a text of 5 characters,
    // positions 0 to 4 pick a vowel shape, while 5 falls back to the oscillation, as does a
    // character without a table.
    if (table != nullptr && text != nullptr && position >= 0 && position < text->get_Length())
        _lipSync->ApplyVowel(_model->get_Model(), text->Chars()[position], table);
    else
        _lipSync->ApplyOscillation(_model->get_Model(), settings->lipSyncFrequency,
                                   RovedEngine::Time::get_timeSinceLevelLoad());
    // True is returned even if the table had no usable shape and ApplyVowel wrote nothing, so the
    // mouth then holds its value instead of relaxing.
    return true;
}

void Marot2DObject::Describe(ClassBuilder<Marot2DObject>& c)
{
    using Self = Marot2DObject;
    c.Name("Marot2D", "Marot2DObject")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Marot2D/Internal/Marot2DObject")
        .RI2VAR_FIELD(_fade, kFieldPrivate)
        .RI2VAR_FIELD(_voiceLatch, kFieldPrivate)
        .RI2VAR_FIELD(_characterLabel, kFieldPrivate)
        .RI2VAR_FIELD(_model, kFieldPrivate)
        .RI2VAR_FIELD(_eyeBlink, kFieldPrivate)
        .RI2VAR_FIELD(_lipSync, kFieldPrivate)
        .RI2VAR_FIELD(_idleSway, kFieldPrivate)
        .RI2VAR_FIELD(_cachedTransform, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_settings, kFieldPrivate)
        .RI2VAR_FIELD(_feedTableName, kFieldPrivate)
        .RI2VAR_FIELD(_feedTableKey, kFieldPrivate)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(UpdateFrame)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(ResetVoiceLatch)
        .RI2VAR_METHOD(PlayMotionSound)
        .RI2VAR_METHOD(SetColor)
        .RI2VAR_METHOD(FadeIn)
        .RI2VAR_METHOD(FadeOut)
        .RI2VAR_METHOD(GetBounds)
        .RI2VAR_METHOD(HitTest)
        .RI2VAR_METHOD(get_CharacterLabel)
        .RI2VAR_METHOD(get_Model);
}

// ---- Hook ----

void Marot2DForZurad::Ctor()
{
    _settings = New<Marot2DSettings>();
    // The same word is GetRootFolder's answer when there is no hook, so the default folder does
    // not depend on the component being found.
    _folderName = Str(Vocabulary::kFileType);
}

Marot2DForZurad* Marot2DForZurad::get_Instance()
{
    // The search runs only when no living instance is known, for example after a scene with the
    // hook was unloaded. The result can still be null, so callers check it.
    if (!ToolKit::Exists(s_Instance))
        s_Instance = RovedEngine::Object::FindObjectOfType<Marot2DForZurad>().Get();
    return s_Instance;
}

bool Marot2DForZurad::IsMarot2DFileType(String* fileType)
{
    return String::op_Equality(fileType, Str(Vocabulary::kFileType)) ||
           String::op_Equality(fileType, Str(Vocabulary::kFileTypeAlternative));
}

// The type is left alone for other file types. This matters because the callback is combined with
// others, which may already have given their answer through the same reference.
void Marot2DForZurad::FindGraphicObjectType(String* fileType, System::Type*& type)
{
    if (IsMarot2DFileType(fileType))
        type = RovedEngine::TypeOf<AdvGraphicObjectMarot2D>();
}

void Marot2DForZurad::GetSubFileLoader(String* fileType, Zurad::AssetFileEvent*& loader)
{
    if (String::op_Equality(fileType, Str(Vocabulary::kFileType)))
        loader = MakeDelegate<Zurad::AssetFileEvent, &Marot2DForZurad::LoadSubFiles>();
}

void Marot2DForZurad::LoadSubFiles(AssetFile* descriptionFile)
{
    // The callback is static and bound to no instance, so it looks up the hook at call time and
    // uses default settings if there is none.
    Marot2DForZurad* hook = get_Instance();
    Marot2DModelDescription::RegisterSubFiles(hook != nullptr ? hook->get_Settings() : New<Marot2DSettings>(),
                                              descriptionFile);
}

void Marot2DForZurad::GetRootFolder(String* fileType, String*& folder)
{
    // Returning without writing keeps the folder that was passed in for graphics of other kinds.
    if (!IsMarot2DFileType(fileType))
        return;
    Marot2DForZurad* hook = get_Instance();
    folder = hook != nullptr ? hook->get_FolderName() : Str(Vocabulary::kFileType);
}

void Marot2DForZurad::Awake()
{
    // Everything from here down to the check of s_HooksInstalled runs on each Awake; only the
    // registration of the callbacks below it happens once. Setting the instance first also spares
    // get_Instance its scene search.
    s_Instance = this;
    Marot2DLibrary::Init();
    // The story's characters move on the game's clock and blink on a seeded
    // generator: they pause with the game, and a headless run (whose game time
    // follows its display clock) repeats exactly.
    Marot2DClock::UseGameTime();
    Marot2DMath::SetRandomSeed(Vocabulary::kStoryRandomSeed);
    // The model and motion files are read as bytes (each extension listed once).
    String* extensions[Vocabulary::kFileExtensions.size()];
    for (size_t i = 0; i < Vocabulary::kFileExtensions.size(); ++i)
        extensions[i] = Str(Vocabulary::kFileExtensions[i]);
    Zurad::AssetFileManager::AddExtensions(Zurad::AssetFileType::Bytes, extensions);
    // The hooks are static: every boot of a scene with this component would
    // otherwise add them once more.
    if (s_HooksInstalled)
        return;
    s_HooksInstalled = true;
    // One delegate serves both texture and character folders. Combine appends to the handlers
    // already present, where a plain assignment would drop them, and returns the base type, hence
    // the casts.
    auto* rootFolder = MakeDelegate<Zurad::AdvTextureDirectoryHook, &Marot2DForZurad::GetRootFolder>();
    Zurad::AdvTextureSettingData::DirectoryHook = static_cast<Zurad::AdvTextureDirectoryHook*>(
        System::Delegate::Combine(Zurad::AdvTextureSettingData::DirectoryHook, rootFolder));
    Zurad::AdvCharacterSettingData::CallbackGetFileDir = static_cast<Zurad::AdvTextureDirectoryHook*>(
        System::Delegate::Combine(Zurad::AdvCharacterSettingData::CallbackGetFileDir, rootFolder));
    Zurad::AdvGraphicObject::set_CustomKindCallback(static_cast<Zurad::AdvGraphicKindCallback*>(System::Delegate::Combine(
        Zurad::AdvGraphicObject::get_CustomKindCallback(),
        MakeDelegate<Zurad::AdvGraphicKindCallback, &Marot2DForZurad::FindGraphicObjectType>())));
    Zurad::GraphicInfoList::FileTypeHook = static_cast<Zurad::GraphicInfoFileTypeHook*>(System::Delegate::Combine(
        Zurad::GraphicInfoList::FileTypeHook,
        MakeDelegate<Zurad::GraphicInfoFileTypeHook, &Marot2DForZurad::GetSubFileLoader>()));
}

void Marot2DForZurad::Describe(ClassBuilder<Marot2DForZurad>& c)
{
    using Self = Marot2DForZurad;
    c.Name("Marot2D", "Marot2DForZurad")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Marot2D/Marot2DForZurad")
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_FIELD(_settings)
        .RI2VAR_FIELD(_folderName)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Awake, kMethodPrivate)
        .RI2VAR_METHOD(get_Instance)
        .RI2VAR_METHOD(get_Settings)
        .RI2VAR_METHOD(get_FolderName)
        .RI2VAR_METHOD(FindGraphicObjectType)
        .RI2VAR_METHOD(GetSubFileLoader)
        .RI2VAR_METHOD(GetRootFolder)
        .RI2VAR_METHOD(LoadSubFiles);
}

// ---- Graphic kind ----

void AdvGraphicObjectMarot2D::OnInit()
{
    // Both names start as empty text, since WriteKindState may run before a motion or expression
    // was requested.
    _motionName = StringEmpty();
    _expressionName = StringEmpty();
    // The root carries the graphic's scale, mirroring and pivot offset, which keeps them apart
    // from this object's own transform.
    _root = ToolKit::AddChildGameObject(get_transform(), Str(Vocabulary::kRootObjectName))->get_transform();
}

RovedEngine::GameObject* AdvGraphicObjectMarot2D::get_TargetObject()
{
    return ToolKit::Exists(_marot2D) ? _marot2D->get_gameObject() : nullptr;
}

void AdvGraphicObjectMarot2D::ShowGraphic(Zurad::GraphicInfoList* graphic, float)
{
    // Drawing the same graphic again keeps the living character, so its motion runs on and is not
    // started afresh.
    if (graphic == _lastGraphic)
        return;
    if (ToolKit::Exists(_marot2D))
        RovedEngine::Object::Destroy(_marot2D->get_gameObject());
    // The graphic's main file is the model description: the character is made
    // on a child object of the root (the fade time is not used: it shows at once).
    _marot2D = ToolKit::AddChildGameObjectComponent<Marot2DObject>(_root, Str(Vocabulary::kFileType));
    // The layer has to be set before Init, which reads it from the game object and hands it to the
    // model.
    _marot2D->get_gameObject()->set_layer(get_gameObject()->get_layer());
    _marot2D->Init(get_Name(), get_Engine(), graphic, get_PixelsToUnits());
    Zurad::GraphicInfo* main = graphic->get_Main();
    Marot2DCharacterModel* model = _marot2D->get_Model();
    const RovedEngine::Vector2 scale = main != nullptr ? main->get_Scale() : RovedEngine::Vector2{1.0f, 1.0f};
    const RovedEngine::Vector2 pivot = main != nullptr ? main->get_Pivot() : RovedEngine::Vector2{0.5f, 0.5f};
    // Without a loaded model the size counts as 0, which makes the pivot offset below 0 too.
    const float width = model != nullptr ? model->get_Width() : 0.0f;
    const float height = model != nullptr ? model->get_Height() : 0.0f;
    // The z scale of -1 mirrors the depth axis and leaves width and height as they are.
    _root->set_localScale(RovedEngine::Vector3{scale.x, scale.y, -1.0f});
    // Moves the root so that the chosen pivot falls on the origin. With scale 2, width 4 and pivot
    // x of 0 the shift is -(2 * 4 * -0.5) = 4, half the scaled width; a pivot of 0.5 gives no
    // shift.
    _root->set_localPosition(RovedEngine::Vector3{-(scale.x * width * (pivot.x - 0.5f)),
                                                  -(scale.y * height * (pivot.y - 0.5f)), 0.0f});
}

// The message with the command row's error text when the draw came from one.
static void LogDrawError(Zurad::StringGridRow* row, String* message)
{
    RovedEngine::Debug::LogError(row != nullptr ? row->ToErrorString(message) : message);
}

void AdvGraphicObjectMarot2D::ApplyKindArguments(Zurad::AdvGraphicDrawArg* arg)
{
    Zurad::StringGridRow* row = arg->get_Row();
    // An empty second argument leaves the running motion alone. Otherwise the fifth argument gives
    // the play type.
    if (!String::IsNullOrEmpty(arg->get_Arg2()))
    {
        if (!PlayMotion(arg->get_Arg2(), arg->get_Arg5Value()))
            LogDrawError(row, String::Concat(arg->get_Arg2(), Str(Vocabulary::kMotionNotFoundSuffix)));
        Zurad::AdvEngine* engine = get_Engine();
        Zurad::AdvPageController* page = ToolKit::Exists(engine) ? engine->get_PageController().Get() : nullptr;
        // While the page is being skipped, the current motion is restarted after the request,
        // whether or not the requested name was found.
        if (page != nullptr && page->CheckSkip() && ToolKit::Exists(_marot2D) && _marot2D->get_Model() != nullptr)
            _marot2D->get_Model()->RestartCurrent();
    }
    // A number in the fourth or fifth cell is a position, not an expression name.
    if (arg->get_HasPosition())
        return;
    // An empty name counts as success in SetExpression, so rows without an expression log nothing.
    if (!SetExpression(arg->get_Arg4()))
        LogDrawError(row, String::Concat(arg->get_Arg4(), Str(Vocabulary::kExpressionNotFoundSuffix)));
}

bool AdvGraphicObjectMarot2D::PlayMotion(String* name, int32_t playType)
{
    // The request is stored before the model is checked, so a save keeps it and RestoreGraphic can
    // play it later even if it could not start now.
    _motionName = name;
    _playType = playType;
    Marot2DCharacterModel* model = ToolKit::Exists(_marot2D) ? _marot2D->get_Model() : nullptr;
    if (model == nullptr)
        return false;
    // The name is tried as a single motion first and as a group second. A motion that shares its
    // name with a group therefore wins, and the play type has no effect when a group is played.
    return model->PlayMotion(name, playType) || model->PlayGroup(name);
}

bool AdvGraphicObjectMarot2D::SetExpression(String* name)
{
    // Null is stored as empty text because the name goes into the save buffer.
    _expressionName = name != nullptr ? name : StringEmpty();
    if (String::IsNullOrEmpty(name))
        return true;
    Marot2DCharacterModel* model = ToolKit::Exists(_marot2D) ? _marot2D->get_Model() : nullptr;
    // This reserved word removes the expression and is not looked up as a name. It succeeds even
    // without a model, and the remembered name is emptied so that a restore does not bring the
    // expression back.
    if (String::op_Equality(name, Str(Vocabulary::kClearExpression)))
    {
        _expressionName = StringEmpty();
        if (model != nullptr)
            model->ClearExpression();
        return true;
    }
    return model != nullptr && model->SetExpression(name);
}

void AdvGraphicObjectMarot2D::OnColorsChanged(Zurad::EffectColor* colors)
{
    if (get_TargetObject() != nullptr && ToolKit::Exists(_marot2D))
        _marot2D->SetColor(colors->get_MulColor());
}

void AdvGraphicObjectMarot2D::OnFadeOut(float)
{
    // A character has no fade-out: the object goes at once.
    RovedEngine::Object::Destroy(get_gameObject());
}

void AdvGraphicObjectMarot2D::HandleClick(System::Object* eventData, System::Object* data,
                                          Zurad::AdvGraphicClickCallback* callback)
{
    // Both casts give null for objects of another type, so a click that did not come from a
    // command row and a pointer is ignored.
    auto* row = As<Zurad::StringGridRow>(data);
    auto* pointer = As<RovedEngine::UI::PointerEventData>(eventData);
    if (row == nullptr || pointer == nullptr || callback == nullptr || !ToolKit::Exists(_marot2D))
        return;
    // The sixth argument names the hit area that must be touched; a missing cell gives an empty
    // name.
    String* area = Zurad::AdvParser::ParseCellOptional<String*>(row, Zurad::AdvColumnName::Arg6, StringEmpty());
    const RovedEngine::Vector3 at = pointer->pointerCurrentRaycast.worldPosition;
    // The colliders cover the whole character, so a click that reaches this point may still lie
    // outside the named area, and the callback is then not invoked.
    if (_marot2D->HitTest(area, RovedEngine::Vector2{at.x, at.y}))
        callback->Invoke(pointer);
}

// Fits the click boxes to the character's present bounds. These are in world space, so they are
// converted separately for each box's own transform.
void AdvGraphicObjectMarot2D::FitClickColliders()
{
    RovedEngine::Rect bounds{};
    // The bounds are computed only if there are colliders to fit. If the character has none, the
    // boxes keep their last size.
    if (!ToolKit::Exists(_marot2D) || get_ClickColliders()->get_Count() == 0 || !_marot2D->GetBounds(bounds))
        return;
    const RovedEngine::Vector3 centre{bounds.get_center().x, bounds.get_center().y, 0.0f};
    const RovedEngine::Vector3 size{bounds.get_width(), bounds.get_height(), 0.0f};
    for (RovedEngine::Component* component : *get_ClickColliders())
    {
        auto* box = As<RovedEngine::BoxCollider2D>(component);
        if (!ToolKit::Exists(box))
            continue;
        RovedEngine::Transform* transform = box->get_transform();
        // The centre is converted as a point, which includes the position, and the size as a
        // vector, which does not. For a box at x = 3 with scale 2, bounds centred at x = 5 and 4
        // wide give an offset of 1 and a size of 2.
        const RovedEngine::Vector3 offset = transform->InverseTransformPoint(centre);
        const RovedEngine::Vector3 extent = transform->InverseTransformVector(size);
        box->set_offset(RovedEngine::Vector2{offset.x, offset.y});
        box->set_size(RovedEngine::Vector2{extent.x, extent.y});
    }
}

void AdvGraphicObjectMarot2D::WriteKindState(Zurad::BinaryWriter* writer)
{
    // The leading 0 is the version. The order after it is a format shared with ReadKindState and
    // the layout in AddKindStateToSaveDump, so the three must change together.
    writer->Write(int32_t(0));
    writer->Write(_motionName);
    writer->Write(_playType);
    writer->Write(_expressionName);
}

void AdvGraphicObjectMarot2D::AddKindStateToSaveDump()
{
    // What WriteKindState writes after its version, for the save dump (which
    // reads save buffers without the settings that tell an object's kind).
    static const bool added = [] {
        using Field = Zurad::AdvGraphicSaveDump::KindStateField;
        // A static initialiser runs this once, however often the method is called, so the layout
        // is not added twice.
        Zurad::AdvGraphicSaveDump::AddKindStateLayout(
            {"Marot2D",
             {{Field::Type::kText, "motion"}, {Field::Type::kInt, "play type"}, {Field::Type::kText, "expression"}}});
        return true;
    }();
    (void)added;
}

void AdvGraphicObjectMarot2D::ReadKindState(Zurad::GraphicInfoList* graphic, Zurad::BinaryReader* reader)
{
    // If the version is refused, nothing more is read and the current names stay as they are.
    if (!ReadKindVersion(reader))
        return;
    _motionName = reader->ReadString();
    _playType = reader->ReadInt32();
    _expressionName = reader->ReadString();
    // The files load first; the restored character then plays them again.
    StartCoroutine(LoadAndRestore(graphic));
}

void AdvGraphicObjectMarot2D::RestoreGraphic(Zurad::GraphicInfoList* graphic)
{
    // The base restore comes first because the calls after it need a character to act on. They use
    // the names ReadKindState stored, and their results are ignored, so a motion or expression
    // that no longer exists is passed over without a message.
    Zurad::AdvGraphicObject::RestoreGraphic(graphic);
    PlayMotion(_motionName, _playType);
    SetExpression(_expressionName);
}

void AdvGraphicObjectMarot2D::Describe(ClassBuilder<AdvGraphicObjectMarot2D>& c)
{
    using Self = AdvGraphicObjectMarot2D;
    c.Name("Marot2D", "AdvGraphicObjectMarot2D")
        .Parent<Zurad::AdvGraphicObject>()
        .RI2VAR_FIELD(_root, kFieldPrivate)
        .RI2VAR_FIELD(_marot2D, kFieldPrivate)
        .RI2VAR_FIELD(_motionName, kFieldPrivate)
        .RI2VAR_FIELD(_playType, kFieldPrivate)
        .RI2VAR_FIELD(_expressionName, kFieldPrivate)
        .RI2VAR_OVERRIDE(OnInit)
        .RI2VAR_OVERRIDE(get_TargetObject)
        .RI2VAR_OVERRIDE(ShowGraphic)
        .RI2VAR_OVERRIDE(ApplyKindArguments)
        .RI2VAR_OVERRIDE(OnColorsChanged)
        .RI2VAR_OVERRIDE(OnFadeOut)
        .RI2VAR_OVERRIDE(HandleClick)
        .RI2VAR_METHOD(FitClickColliders)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_OVERRIDE(WriteKindState)
        .RI2VAR_OVERRIDE(ReadKindState)
        .RI2VAR_OVERRIDE(RestoreGraphic)
        .RI2VAR_METHOD(PlayMotion)
        .RI2VAR_METHOD(SetExpression);
}
} // namespace Marot2D
