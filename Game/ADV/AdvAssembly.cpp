#include "Game/ADV/AdvAssembly.h"

#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Data/ColorUtil.h"
#include "Game/ADV/Data/ParserUtil.h"
#include "Game/ADV/Data/SmallTypes.h"
#include "Game/ADV/Data/StringGrid.h"
#include "Game/ADV/Data/StringGridTables.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/AdvSystemDialog.h"
#include "Game/ADV/File/AssetFileCacheTable.h"
#include "Game/ADV/File/AssetFileInfo.h"
#include "Game/ADV/File/AssetFileManager.h"
#include "Game/ADV/File/AssetFileSettings.h"
#include "Game/ADV/File/ConvertFileList.h"
#include "Game/ADV/File/CustomProjectSetting.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/LoadableAssetFile.h"
#include "Game/ADV/File/LzCodec.h"
#include "Game/ADV/File/StaticAssets.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/ADV/Save/AdvSystemSaveData.h"
#include "Game/ADV/Save/Language.h"

namespace Zurad
{
namespace
{
void DescribeAdvAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<StringGrid>()
        .Add<StringGridRow>()
        .Add<StringGridType>()
        .Add<StringGridDictionaryKeyValue>()
        .Add<StringGridDictionary>()
        .Add<StringGridKeyedItem>()
        .Add<ColorUtil>()
        .Add<AdvColumnName>()
        .Add<AdvParser>()
        .Add<ParserUtil>()
        .Add<PivotAlignment>()
        .Add<ToolKit>()
        .Add<WrapperMoviePlayer>()
        .Add<SortingData>()
        .Add<SortingDataDictionaryKeyValue>()
        .Add<SortingDataDictionary>()
        .Add<SortingDataAsset>()
        .Add<InspectorHintAttribute>()
        .Add<InspectorMarkerAttribute>()
        .Add<InspectorValueNumberAttribute>()
        .Add<InspectorNumberTextAttribute>()
        .Add<LanguageData>()
        .Add<LanguageStrings>()
        .Add<LanguageManager>()
        .Add<ILanguageDevice>()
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
        .Add<AdvConfigData>()
        .Add<AdvConfig>()
        .Add<IAdvSystemSaveRecords>()
        .Add<AdvSystemSaveData>()
        .Add<AssetFileUnloadType>()
        .Add<AssetFileDummySettings>()
        .Add<AssetFileManager>()
        .Add<StaticAsset>()
        .Add<StaticAssetManager>()
        .Add<CustomProjectSetting>()
        .Add<BootCustomProjectSetting>()
        .Add<IAdvSystemDialog>()
        .Add<AdvSystemDialogs>();
}
} // namespace

const ri2var::AssemblyDefinition kAdvAssembly{kAdvAssemblyName, &DescribeAdvAssembly};
} // namespace Zurad
