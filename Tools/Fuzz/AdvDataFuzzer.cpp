#include "Game/ADV/Asset/AssetFileCacheTable.h"
#include "Game/ADV/Asset/ConvertFileList.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/File/LzCodec.h"
#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Graphic/AdvGraphicSaveDump.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer target over the framework's readers of outside data. The input's
// first byte chooses the reader, the rest is its input:
//   0 a sheet (csv) with typed reads of its cells, 1 a language sheet,
//   2 the LZ decoder, 3 a save slot record, 4 a scrambled and compressed file,
//   5 an asset cache table's payload, 6 a convert-file list, 7 a graphic save buffer
//   read as text, 8 the UI manager's record in a save slot.
// Every reader must fail cleanly (a managed exception or a false result).

using namespace Zurad;

namespace
{
ByteArray* ToBytes(const uint8_t* data, size_t size)
{
    auto* bytes = ri2var::NewArray<uint8_t>(size);
    if (size != 0)
        std::memcpy(bytes->Data(), data, size);
    return bytes;
}

void ReadSheet(ByteArray* bytes)
{
    String* text = System::Text::Encoding::get_UTF8()->GetString(bytes);
    auto* grid = ri2var::New<StringGrid>(Str("fuzz:sheet.csv"), StringGridType::Csv, text);
    grid->get_SheetName();
    for (StringGridRow* row : *grid->get_Rows())
    {
        for (String* name : *grid->get_ColumnNames())
        {
            row->ParseCellOptional<int32_t>(name, 0);
            row->ParseCellOptional<float>(name, 0);
            row->ParseCellOptional<RovedEngine::Color>(name, RovedEngine::Color{});
            String* replaced = nullptr;
            row->ReplaceMacroArgumentsInText(name, row, row, replaced);
        }
    }
    grid->ToText();
}

void ReadLanguageSheet(ByteArray* bytes)
{
    auto* manager = ri2var::New<LanguageManager>();
    manager->AddLanguageSheet(Str("fuzz"), System::Text::Encoding::get_UTF8()->GetString(bytes));
    LanguageManager::set_Instance(manager);
    manager->Init();
    LanguageErrorMessages::Format(LanguageErrorMessage::FileReadFailed, {Str("a"), Str("b")});
    LanguageManager::set_Instance(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartAdvTool("AdvDataFuzzer", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ByteArray* bytes = ToBytes(data + 1, size - 1);
    try
    {
        switch (data[0] % 9)
        {
        case 0:
            ReadSheet(bytes);
            break;
        case 1:
            ReadLanguageSheet(bytes);
            break;
        case 2:
            LzCodec::Decompress(bytes);
            break;
        case 3:
        {
            auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, Str("fuzz"));
            BinaryBufferUtil::ReadBuffer(bytes, [slot](BinaryReader* reader) { slot->Read(reader); });
            break;
        }
        case 5:
        {
            auto* table = ri2var::New<AssetFileCacheTable>(ri2var::New<FileIOManager>(), Str("fuzz"), Str("fuzz.tbl"),
                                                           AssetFileCacheOptions{});
            auto* settings = ri2var::New<AssetFileManagerSettings>();
            BinaryBufferUtil::ReadBuffer(bytes, [&](BinaryReader* reader) { table->Read(reader, settings, nullptr); });
            for (SerializableDictionaryKeyValue* entry : *table->get_List())
                static_cast<AssetFileInfo*>(entry)->get_LoadPath();
            break;
        }
        case 7:
            AdvGraphicSaveDump::Describe(bytes);
            break;
        case 8:
        {
            auto* ui = ri2var::New<AdvUiManager>();
            BinaryBufferUtil::ReadBuffer(bytes, [ui](BinaryReader* reader) { ui->OnRead(reader); });
            break;
        }
        case 6:
        {
            auto* list = ri2var::New<ConvertFileList>(Str("fuzz/list.bytes"));
            BinaryBufferUtil::ReadBuffer(bytes, [list](BinaryReader* reader) { list->Read(reader); });
            list->ToDebugString(true);
            break;
        }
        default:
        {
            auto* files = ri2var::New<FileIOManager>();
            auto* config = ri2var::New<AdvConfig>();
            BinaryBufferUtil::ReadBuffer(files->Decode(bytes),
                                         [config](BinaryReader* reader) { config->ReadConfig(reader); });
            break;
        }
        }
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A clean refusal.
    }
    return 0;
}
