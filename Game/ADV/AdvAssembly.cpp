/*
 * Builds the type list of the managed assembly named by kAdvAssemblyName and exports it as one
 * constant. That constant pairs the name with a pointer to DescribeAdvAssembly, and whoever holds
 * it can call the function with a builder to fill. The function first installs a command-creating
 * function in AdvCommandParser, then adds the framework's classes in one long chain, and last
 * hands the same builder to three helpers for the screens, the UI library and the views. The
 * builder carries the whole result, as nothing is returned. The long include list follows from
 * this: a type has to be declared before it can be named in an Add.
 */
#include "Game/ADV/AdvAssembly.h"

#include "Game/ADV/Asset/AssetFileCacheTable.h"
#include "Game/ADV/Asset/AssetFileInfo.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/Asset/AssetFileSettings.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/Asset/CustomLoadManager.h"
#include "Game/ADV/Asset/ExtensionUtil.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Game/ADV/Asset/StaticAssets.h"
#include "Game/ADV/Asset/StringGridTables.h"
#include "Game/ADV/Commands/AdvBuiltinCommands.h"
#include "Game/ADV/Commands/AdvControlCommands.h"
#include "Game/ADV/Commands/AdvFlowCommands.h"
#include "Game/ADV/Commands/AdvGuiCommands.h"
#include "Game/ADV/Commands/AdvPresentationCommands.h"
#include "Game/ADV/Commands/AdvSelectionCommands.h"
#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Game/ADV/Data/EffectComponents.h"
#include "Game/ADV/Data/ParserUtil.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/TweenerData.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/Effect/AdvTransitionManager.h"
#include "Game/ADV/Engine/AdvBacklog.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineLauncher.h"
#include "Game/ADV/Engine/AdvGuiManager.h"
#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/Engine/AdvMessageWindowManager.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/Engine/AdvTextSound.h"
#include "Game/ADV/Extra/AdvCharacterGrayOutController.h"
#include "Game/ADV/Extra/AdvDebugLogCommand.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/AdvSystemDialog.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/ColorUtil.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/File/LzCodec.h"
#include "Game/ADV/File/SmallTypes.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvTweenPlayer.h"
#include "Game/ADV/Headless/AdvHeadlessViews.h"
#include "Game/ADV/Lib/Node2D.h"
#include "Game/ADV/Lib/Sprite2D.h"
#include "Game/ADV/NovelText/NovelTextEventTrigger.h"
#include "Game/ADV/NovelText/RichOutline.h"
#include "Game/ADV/Param/AdvParamManager.h"
#include "Game/ADV/Param/Expression.h"
#include "Game/ADV/Presentation/AdvMoviePlayer.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Scenario/AdvChapterData.h"
#include "Game/ADV/Scenario/AdvCommand.h"
#include "Game/ADV/Scenario/AdvDataManager.h"
#include "Game/ADV/Scenario/AdvMacroManager.h"
#include "Game/ADV/Scenario/AdvScenarioData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Game/ADV/Screens/ScreensAssembly.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Game/ADV/Setting/AdvCharacterSetting.h"
#include "Game/ADV/Setting/AdvLayerSetting.h"
#include "Game/ADV/Setting/AdvSettingBase.h"
#include "Game/ADV/Setting/AdvSoundSetting.h"
#include "Game/ADV/Setting/AdvTextureSetting.h"
#include "Game/ADV/Sound/SoundSystem.h"
#include "Game/ADV/Text/TextData.h"
#include "Game/ADV/UILib/EaseFunctions.h"
#include "Game/ADV/UILib/SlideToggle.h"
#include "Game/ADV/UILib/UiLibAssembly.h"
#include "Game/ADV/Views/AdvViewsAssembly.h"

namespace Zurad
{
namespace
{
// Nothing here calls this function directly: it has internal linkage through the unnamed
// namespace, and other code reaches it by the pointer stored in kAdvAssembly. It has two effects,
// one on the builder passed in and one on a static member of AdvCommandParser that outlives the
// call. Keep both in mind when moving code out of it. The builder is taken by reference, so what
// the chain and the helpers add lands in the caller's object. There is no return value to report a
// failure, so the caller learns nothing from this signature about how the additions went.
void DescribeAdvAssembly(ri2var::AssemblyBuilder& assembly)
{
    // Here the parser is given its way to make commands: it holds a function pointer, and the
    // function that knows the concrete command classes is plugged in from outside, so the parser's
    // own type need not name them. The member is static, hence one value for the whole program and
    // not one for each assembly or builder. Until this line has run it holds only its initial
    // value, so code that relies on the hook must come after the description of the assembly.
    // Running it a second time stores the same pointer again and changes nothing. Dropping it
    // would still compile, because the types below do not depend on it.
    AdvCommandParser::s_CreateFamilyCommand = &CreateFamilyCommand;
    // Add returns something that takes the next Add, so the list is a single statement that ends
    // at the semicolon after AdvTextSound. The compiler cannot notice a class that was forgotten,
    // so a new one must be entered by hand. The command classes named in AdvVocabulary's kCommands
    // all have an entry: index 33, "Jump", names AdvCommandJump, which is added below. A new
    // command therefore needs a row there and an Add here. The group comments are loose headings:
    // AdvCommandScenarioLabel, index 58, stands beside the parser, and AdvCommandDebugLog stands
    // near the end. Search for a name before adding it, to avoid a second entry.
    assembly.Add<StringGrid>()
        .Add<StringGridRow>()
        .Add<StringGridType>()
        .Add<StringGridDictionaryKeyValue>()
        .Add<StringGridDictionary>()
        .Add<StringGridLoadList>()
        .Add<StringGridKeyedItem>()
        .Add<ColorUtil>()
        .Add<AdvColumnName>()
        .Add<AdvParser>()
        .Add<ParserUtil>()
        .Add<PivotAlignment>()
        .Add<ToolKit>()
        .Add<TimeUtil>()
        .Add<WrapperMoviePlayer>()
        .Add<SortingData>()
        .Add<SortingDataDictionaryKeyValue>()
        .Add<SortingDataDictionary>()
        .Add<SortingDataAsset>()
        .Add<InspectorHintAttribute>()
        .Add<TextEventItem>()
        .Add<ObjectArgEvent>()
        .Add<TextItemEvent>()
        .Add<TextTwoItemsEvent>()
        .Add<TextThreeItemsEvent>()
        .Add<TextItemListEvent>()
        .Add<InspectorMarkerAttribute>()
        .Add<InspectorValueNumberAttribute>()
        .Add<InspectorNumberTextAttribute>()
        .Add<LanguageData>()
        .Add<LanguageStrings>()
        .Add<LanguageManager>()
        .Add<LanguageErrorMessage>()
        .Add<LanguageAdvMessage>()
        .Add<LanguageSystemText>()
        .Add<BinaryBufferUtil>()
        .Add<BinaryUtil>()
        .Add<SerializableDictionaryKeyValue>()
        .Add<SerializableDictionaryBase>()
        .Add<SerializableDictionaryBool>()
        .Add<SerializableDictionaryDouble>()
        .Add<SerializableDictionaryFloat>()
        .Add<SerializableDictionaryInt>()
        .Add<SerializableDictionaryString>()
        .Add<EffectColor>()
        .Add<DontDestroyOnLoadComponent>()
        .Add<LzCodec>()
        .Add<KeyScrambler>()
        .Add<FileIOManagerBase>()
        .Add<FileIOManager>()
        .Add<FilePathUtil>()
        .Add<AssetFileType>()
        .Add<AssetFileLoadType>()
        .Add<AssetFileSource>()
        .Add<AssetFileConversion>()
        .Add<AssetFileSetting>()
        .Add<AssetFileManagerSettings>()
        .Add<AssetFilePathInfo>()
        .Add<AssetFileLoadFlags>()
        .Add<AssetBundleTargetFlags>()
        .Add<AssetBundleHelper>()
        .Add<AssetFileInfo>()
        .Add<AssetFileCacheTable>()
        .Add<ConvertFileInfo>()
        .Add<ConvertFileInfoDictionary>()
        .Add<ConvertFileList>()
        .Add<ConvertFileListManager>()
        .Add<IAdvAudioClip>()
        .Add<IAdvAudioClipFactory>()
        .Add<EngineAudioClip>()
        .Add<EngineAudioClipFactory>()
        .Add<EngineApiWrapper>()
        .Add<IAdvPlatform>()
        .Add<AdvPlatform>()
        .Add<IAdvSaveData>()
        .Add<IAdvSaveEngine>()
        .Add<AdvCustomSaveData>()
        .Add<AdvSaveData>()
        .Add<AdvSaveDataType>()
        .Add<AdvSaveManager>()
        .Add<AdvSaveManagerSaveType>()
        .Add<AdvSaveManagerSetting>()
        .Add<AdvConfigData>()
        .Add<AdvConfig>()
        .Add<AdvSystemSaveData>()
        .Add<AssetFileUnloadType>()
        .Add<AssetFileDummySettings>()
        .Add<AssetFileManager>()
        .Add<StaticAsset>()
        .Add<StaticAssetManager>()
        .Add<FindAssetFileCallback>()
        .Add<CustomLoadManager>()
        .Add<CustomProjectSetting>()
        .Add<BootCustomProjectSetting>()
        .Add<IAdvSystemDialog>()
        .Add<AdvSystemDialogs>()
        // Settings, parameters and expressions.
        .Add<AdvBootSetting>()
        .Add<IAdvSetting>()
        .Add<AdvSettingBase>()
        .Add<AdvSettingDictionaryItem>()
        .Add<AdvSettingDictionaryCore>()
        .Add<AdvLocalizeSetting>()
        .Add<AdvLayerType>()
        .Add<AdvLayerSettingData>()
        .Add<AdvLayerSetting>()
        .Add<AdvCharacterSettingData>()
        .Add<AdvCharacterInfo>()
        .Add<AdvCharacterSetting>()
        .Add<ExpressionValueKind>()
        .Add<ExpressionValue>()
        .Add<ExpressionCast>()
        .Add<ExpressionToken>()
        .Add<ExpressionParser>()
        .Add<AdvParamType>()
        .Add<AdvParamFileType>()
        .Add<AdvParamData>()
        .Add<AdvParamStruct>()
        .Add<AdvParamStructTbl>()
        .Add<AdvParamManager>()
        // Scenario data, commands, macros, chapters.
        .Add<ExtensionUtil>()
        .Add<AdvImportBook>()
        .Add<AdvSettingDataAsset>()
        .Add<AdvSettingDataManager>()
        .Add<AdvEngine>()
        .Add<AdvCommand>()
        .Add<AdvCreateCustomCommand>()
        .Add<AdvCommandParser>()
        .Add<AdvCommandScenarioLabel>()
        .Add<AdvPageControlType>()
        .Add<AdvScenarioTextDataInPage>()
        .Add<AdvScenarioPageData>()
        .Add<AdvScenarioLabelData>()
        .Add<AdvScenarioJumpData>()
        .Add<AdvScenarioData>()
        .Add<AdvMacroData>()
        .Add<AdvMacroManager>()
        .Add<AdvSheetBookAsset>()
        .Add<AdvSheetDictionaryAsset>()
        .Add<AdvScenarioBooksAsset>()
        .Add<AdvChapterData>()
        .Add<AdvDataManager>()
        .Add<AdvReadHistorySaveData>()
        .Add<AdvSelectedHistoryData>()
        .Add<AdvSelectedHistorySaveData>()
        // Engine, launchers, player, page text and message windows.
        .Add<TextEventType>()
        .Add<TextCharAttributes>()
        .Add<TextCharData>()
        .Add<TextParser>()
        .Add<TextData>()
        .Add<NovelTextCharLayout>()
        .Add<GlyphRequest>()
        .Add<LineBreakRules>()
        .Add<NovelTextLineLayout>()
        .Add<NovelTextRubyGroup>()
        .Add<StrokeKind>()
        .Add<NovelTextStroke>()
        .Add<NovelTextExtras>()
        .Add<InlineSpriteSet>()
        .Add<GeneratorDirtyState>()
        .Add<NovelTextSpriteObject>()
        .Add<NovelTextGenerator>()
        .Add<NovelText>()
        .Add<NovelTextBrPageIcon>()
        .Add<NovelTextClickArea>()
        .Add<NovelTextClickEvent>()
        .Add<NovelTextEventTrigger>()
        .Add<RichOutline>()
        .Add<AdvCommandJump>()
        .Add<AdvCommandJumpRandom>()
        .Add<AdvCommandJumpRandomEnd>()
        .Add<AdvCommandJumpSubroutine>()
        .Add<AdvCommandEndSubroutine>()
        .Add<AdvCommandIf>()
        .Add<AdvCommandElseIf>()
        .Add<AdvCommandElse>()
        .Add<AdvCommandEndIf>()
        // Wait, parameter, scenario-control, message-window and page-control commands.
        .Add<AdvCommandNoOpA>()
        .Add<AdvCommandNoOpB>()
        .Add<AdvCommandWait>()
        .Add<AdvCommandWaitInput>()
        .Add<AdvCommandWaitUiSignal>()
        .Add<AdvCommandParam>()
        .Add<AdvCommandEndScenario>()
        .Add<AdvCommandPauseScenario>()
        .Add<AdvCommandEndSceneGallery>()
        .Add<AdvCommandShowMessageWindow>()
        .Add<AdvCommandHideMessageWindow>()
        .Add<AdvCommandMessageWindowForceHideOff>()
        .Add<AdvCommandMessageWindowForceHideOn>()
        .Add<AdvCommandChangeMessageWindow>()
        .Add<AdvCommandInitMessageWindows>()
        .Add<AdvCommandPageControl>()
        // Presentation: the graphic, effect and movie requests and the commands that make them.
        .Add<MotionPlayType>()
        .Add<AdvGraphicDrawArg>()
        .Add<AdvGraphicResolver>()
        .Add<AdvGraphicKindCallback>()
        .Add<AdvGraphicClickHandler>()
        .Add<AdvGraphicObject>()
        .Add<AdvGraphicObject2DSprite>()
        .Add<AdvGraphicObject3DModel>()
        .Add<AdvGraphicLayer>()
        .Add<AdvGraphicLayerManager>()
        .Add<AdvTweenPlayer>()
        .Add<AdvEffectTargetType>()
        .Add<AdvEffectWaitType>()
        .Add<AdvEffectData>()
        .Add<AdvTweenEffectRequest>()
        .Add<AdvShakeEffectRequest>()
        .Add<AdvMoviePlayer>()
        .Add<AdvCommandCharacter>()
        .Add<AdvCommandText>()
        .Add<AdvCommandCharacterOff>()
        .Add<AdvCommandBackground>()
        .Add<AdvCommandBackgroundOff>()
        .Add<AdvCommandEventGraphic>()
        .Add<AdvCommandEventGraphicOff>()
        .Add<AdvCommandSprite>()
        .Add<AdvCommandSpriteOff>()
        .Add<AdvCommandMovie>()
        .Add<AdvCommandTween>()
        .Add<AdvCommandFadeIn>()
        .Add<AdvCommandFadeOut>()
        .Add<AdvCommandPresetTween>()
        .Add<AdvCommandVibrate>()
        .Add<AdvCommandSe>()
        .Add<AdvCommandStopSe>()
        .Add<AdvCommandBgm>()
        .Add<AdvCommandStopBgm>()
        .Add<AdvCommandAmbience>()
        .Add<AdvCommandStopAmbience>()
        .Add<AdvCommandVoice>()
        .Add<AdvCommandStopVoice>()
        .Add<AdvCommandStopSound>()
        .Add<AdvIfData>()
        .Add<AdvIfManager>()
        .Add<AdvSubroutineInfo>()
        .Add<AdvJumpRandomInfo>()
        .Add<AdvJumpManager>()
        .Add<AdvEngineEvent>()
        .Add<AdvOpenDialogEvent>()
        .Add<AdvCustomCommandManager>()
        .Add<AdvGraphicManager>()
        .Add<AdvEffectManager>()
        .Add<AdvTransitionManager>()
        .Add<AdvUiStatus>()
        .Add<AdvUiManager>()
        .Add<SoundManager>()
        .Add<SoundPlayerState>()
        .Add<SoundPlayer>()
        .Add<SoundGroup>()
        .Add<SePlayMode>()
        .Add<SePlayer>()
        .Add<SoundGroupVolume>()
        .Add<SoundSystem>()
        .Add<DefaultSoundSystem>()
        // Selections, their commands, automatic play and the time limit.
        .Add<AdvSelection>()
        .Add<AdvSelectionManagerEvent>()
        .Add<AdvSelectionClickHandler>()
        .Add<AdvSelectionManager>()
        .Add<AdvCommandSelection>()
        .Add<AdvCommandSelectionEnd>()
        .Add<AdvCommandSelectionClick>()
        .Add<AdvSelectionAutomaticType>()
        .Add<AdvSelectionAutomaticSkip>()
        .Add<AdvSelectionAutomatic>()
        .Add<AdvSelectionTimeLimit>()
        // Characters who are not speaking grayed out.
        .Add<AdvCharacterGrayOutMask>()
        .Add<AdvCharacterGrayOutController>()
        // Backlog, GUI state, GUI and script-message commands.
        .Add<AdvBacklogDataInPage>()
        .Add<AdvBacklogEntry>()
        .Add<AdvBacklogManagerEvent>()
        .Add<AdvBacklogManager>()
        .Add<AdvBacklogFilter>()
        .Add<AdvGuiBase>()
        .Add<AdvGuiManager>()
        .Add<AdvCommandGuiReset>()
        .Add<AdvCommandGuiActive>()
        .Add<AdvCommandGuiPosition>()
        .Add<AdvCommandGuiSize>()
        .Add<AdvCommandSendMessage>()
        .Add<AdvCommandSendMessageByName>()
        .Add<AdvEngineSaveParts>()
        .Add<AdvScenarioPlayerEvent>()
        .Add<AdvCommandEvent>()
        .Add<AdvScenarioPlayer>()
        .Add<AdvPageStatus>()
        .Add<AdvPageEvent>()
        .Add<AdvPageTextControl>()
        .Add<AdvPageController>()
        .Add<IAdvMessageWindow>()
        .Add<AdvMessageWindow>()
        .Add<AdvMessageWindowEvent>()
        .Add<AdvMessageWindowManager>()
        .Add<AdvEngineLauncher>()
        .Add<AdvEngineAppLauncher>()
        // Graphic, texture, sound and scene-gallery settings.
        .Add<GraphicInfoFileTypeHook>()
        .Add<GraphicInfoFileTypeHook2>()
        .Add<AdvTextureDirectoryHook>()
        .Add<GraphicInfo>()
        .Add<GraphicInfoList>()
        .Add<AdvGallerySaveData>()
        .Add<AdvTextureType>()
        .Add<AdvTextureSettingData>()
        .Add<AdvCgGalleryData>()
        .Add<AdvTextureSetting>()
        .Add<AdvSoundType>()
        .Add<AdvSoundSettingData>()
        .Add<AdvSoundSetting>()
        .Add<AdvSceneGallerySettingData>()
        .Add<AdvSceneGallerySetting>()
        .Add<TweenType>()
        .Add<TweenLoopType>()
        .Add<TweenerData>()
        .Add<LinearValue>()
        .Add<GlyphRenderInfo>()
        .Add<EnumNameListAttribute>()
        .Add<AdvCommandDebugLog>()
        .Add<AdvCommandDebugLogAlt>()
        .Add<AdvDebugLogCommandComponent>()
        .Add<AdvTextHitLogger>()
        .Add<EaseFunction>()
        .Add<EaseFunctions>()
        .Add<SlideToggle::SlideToggleEvent>()
        .Add<SlideToggle>()
        .Add<Node2D>()
        .Add<Sprite2D>()
        .Add<CurveAnimationEvent>()
        .Add<CurveAnimation>()
        .Add<FadeInOut>()
        .Add<LinkTransform>()
        .Add<AssetFileReference>()
        .Add<AdvTextSoundPlayType>()
        .Add<AdvTextSoundInfo>()
        .Add<AdvTextSound>();
    // The screens keep their own list in a separate function, but it receives the same builder, so
    // their types join this assembly and not one of their own. The helper must be given this very
    // object: a list written to another builder would not reach the caller. The chain above has
    // already ended, so this is a fresh statement and does not depend on what the last Add
    // returned. A new screen class belongs in that helper's list; entering it in the chain as well
    // would add the type twice.
    DescribeAdvScreens(assembly);
    // The headless screens.
    assembly.Add<AdvHeadlessUiManager>().Add<AdvHeadlessMessageWindow>().Add<AdvHeadlessSelectionView>();
    // The UI library is added through its own function too, yet the split does not follow the
    // folders exactly. EaseFunction, EaseFunctions, SlideToggle and its nested SlideToggleEvent
    // are in the chain above, although their headers lie in the same UILib folder as this helper's
    // header. Look in both places before adding or moving a class of that folder, so that it ends
    // up in one list and not in two or none. The nested event shows another rule of the chain: it
    // has an Add of its own, written with the enclosing class's name, next to the Add of
    // SlideToggle.
    DescribeUiLibrary(assembly);
    // This is the last addition, and no closing call on the builder follows: when the helper
    // returns, the description is complete as far as this function is concerned. Whatever is to
    // belong to the assembly must be added before the function ends, since the builder is not kept
    // here for later. The views in this helper are separate from the three headless classes added
    // just above, which are entered directly, so a change to one set does not carry over to the
    // other.
    DescribeAdvViews(assembly);
}
} // namespace

// The braces fill the definition in order, first the name and then the describing function. Only
// the function's address is taken, so defining this constant adds no types and does not set the
// parser's hook; both wait until somebody calls through the pointer. A const object at namespace
// scope has internal linkage by default in C++. The extern declaration in AdvAssembly.h, included
// at the top, is what makes this one visible to other source files, and without it their
// references would fail to link. The address of a function in an unnamed namespace can still be
// used from elsewhere, so DescribeAdvAssembly itself can stay hidden.
const ri2var::AssemblyDefinition kAdvAssembly{kAdvAssemblyName, &DescribeAdvAssembly};
} // namespace Zurad
