#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/GridReadTables.h"
#include "Game/ADV/Data/TweenerData.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer target over the setting tables' readers of outside data. The input's
// first byte chooses the reader, the rest is its input:
//   0 a chapter whose sheets are the text under every setting sheet name, booted
//     through the setting data manager (then its gallery pages and preloads),
//   1 a tween request: the text split at line feeds into its four cells, parsed,
//     written as save data and read back.
// Every reader must fail cleanly (a logged error, or a managed exception).

using namespace Zurad;

namespace
{
constexpr const char* kSheetNames[] = {"Texture", "Sound", "SceneGallery", "Character", "Layer", "Localize"};

void BootSheets(String* text)
{
    auto* settings = ri2var::New<AdvSettingDataManager>();
    auto* chapter = ri2var::New<AdvChapterData>(Str("fuzz"));
    for (const char* sheet : kSheetNames)
        chapter->get_DataGridList()->Add(
            ri2var::New<StringGrid>(Str(std::string("fuzz:") + sheet), StringGridType::Tsv, text));
    settings->AddChapter(chapter);
    settings->BootInit(Str("Resources"));
    settings->get_TextureSetting()->CreateCgGalleryList(ri2var::New<AdvGallerySaveData>());
    settings->get_TextureSetting()->CreateCgGalleryCategoryList();
    settings->get_SceneGallerySetting()->CreateCategoryList();
    settings->get_SoundSetting()->GetSoundRoomList();
}

void ParseTween(String* text)
{
    StringArray* cells = text->Split(u'\n');
    auto cell = [&](int32_t index) { return index < cells->get_Length() ? (*cells)[index] : ri2var::StringEmpty(); };
    auto* request = ri2var::New<TweenerData>(cell(0), cell(1), cell(2), cell(3));
    ByteArray* bytes = BinaryBufferUtil::ToBuffer([&](BinaryWriter* writer) { request->Write(writer); });
    BinaryBufferUtil::ReadBuffer(bytes, [](BinaryReader* reader) { ri2var::New<TweenerData>(reader)->ReParse(); });
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartAdvTool("AdvSettingsFuzzer", nullptr);
    // The tables only: no asset file is made or loaded.
    AssetFileManager::set_IsEditorErrorCheck(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* bytes = ri2var::NewArray<uint8_t>(size - 1);
    if (size > 1)
        std::memcpy(bytes->Data(), data + 1, size - 1);
    try
    {
        String* text = System::Text::Encoding::get_UTF8()->GetString(bytes);
        if (data[0] % 2 == 0)
            BootSheets(text);
        else
            ParseTween(text);
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // A managed exception is a clean failure.
    }
    return 0;
}
