/*
 * Turns a folder of sheet files into one chapter, boots the setting tables from it and prints the
 * tables as text. The command reads the files in sorted order into string grids, adds them to the
 * chapter, hands that to the settings manager and boots it. The print functions then read the
 * booted manager, so they must run after BootInit. Errors logged along the way gather in one list
 * of the file, which is printed last.
 */
#include "Tools/Adv/AdvSettingsCommand.h"

#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Scenario/AdvSettingDataManager.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Zurad;

const char kSettingsUsage[] = "       roved-adv settings <book-folder> [--root <dir>]\n";

// The default folder and the accepted extensions are repeated here from RunSettingsCommand and
// SheetFiles and have to be kept in step with them.
const char kSettingsHelp[] =
    "settings     reads every sheet file of a book folder (.tsv and .txt tab-separated,\n"
    "             .csv comma-separated; the file name is the sheet name), boots the\n"
    "             setting tables from them as the engine does and prints the texture\n"
    "             labels with their pictures' paths, pivots, scales and conditions, the\n"
    "             sounds by folder, the gallery categories, the CG pages, the\n"
    "             localisation keys and every error logged. --root <dir> sets the\n"
    "             resource folder the paths start from (default \"Resources\").\n";

namespace
{
// StartAdvTool receives its address, so it has to outlive the whole command; as a global it does.
std::vector<std::string> gSettingErrors;

// For values that a sheet may leave out: null prints as "(none)" and an empty string as nothing.
std::string Text(String* text)
{
    return text == nullptr ? "(none)" : Utf8(text);
}

// Looks at the folder itself and not at its subfolders. The extension is compared by case, so
// "Sound.TSV" is passed over. Sorting gives the chapter its sheets in the same order on each run,
// which directory iteration does not promise.
std::vector<std::filesystem::path> SheetFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".tsv" || extension == ".txt" || extension == ".csv"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The grid is named with the full file name, extension included: "Texture.tsv" stays
// "Texture.tsv". Only .csv selects commas; .txt and .tsv are both read as tab-separated.
StringGrid* ReadSheet(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as they are, line ends included, on every platform.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    StringGridType type = file.extension() == ".csv" ? StringGridType::Csv : StringGridType::Tsv;
    return ri2var::New<StringGrid>(Str(file.filename().string()), type, Str(text.str()));
}

// Prints one block for each entry: the key and type, a line for each of its pictures, then the
// thumbnail if it has one.
void PrintTextures(AdvSettingDataManager* settings)
{
    AdvTextureSetting* textures = settings->get_TextureSetting();
    std::printf("textures: %d\n", textures->get_Count());
    for (int32_t i = 0; i < textures->get_Count(); ++i)
    {
        AdvTextureSettingData* data = textures->At(i);
        GraphicInfoList* graphic = data->get_Graphic();
        // The file type appears only when it is not the default one; otherwise both of its
        // arguments are empty strings, and the line ends right after the type.
        std::printf("  %s (%s%s%s)\n", Text(data->get_Key()).c_str(), Utf8(System::EnumToString(data->get_Type())).c_str(),
                    graphic->get_IsDefaultFileType() ? "" : ", file type ",
                    graphic->get_IsDefaultFileType() ? "" : Text(graphic->get_DataType()).c_str());
        for (GraphicInfo* info : *graphic->get_InfoList())
        {
            // The path is worked out by the entry from the file name and the boot setting, so the
            // output shows where the picture is looked for and not just what the sheet says.
            String* path = data->FileNameToPath(info->get_FileName(), settings->get_BootSetting());
            // The condition is converted only when there is one. The strings whose c_str() is
            // passed are temporaries that live until the printf call ends, so they must not be
            // moved into pointers kept from an earlier statement.
            std::printf("    %s pivot (%g, %g) scale (%g, %g)%s%s\n", Text(path).c_str(), info->get_Pivot().x,
                        info->get_Pivot().y, info->get_Scale().x, info->get_Scale().y,
                        info->get_HasCondition() ? " if " : "",
                        info->get_HasCondition() ? Utf8(info->get_Condition()).c_str() : "");
        }
        // The category is printed on the thumbnail line, so an entry without a thumbnail shows no
        // category here.
        if (!String::IsNullOrEmpty(data->get_ThumbnailPath()))
            std::printf("    thumbnail %s%s%s\n", Utf8(data->get_ThumbnailPath()).c_str(),
                        String::IsNullOrEmpty(data->get_Category()) ? "" : " category ",
                        Utf8(OrEmpty(data->get_Category())).c_str());
    }
}

// Walks the whole table once for each of the three folders, so sounds are grouped by folder and
// keep the table's order within a group.
void PrintSounds(AdvSettingDataManager* settings)
{
    AdvSoundSetting* sounds = settings->get_SoundSetting();
    std::printf("sounds: %d\n", sounds->get_Count());
    for (AdvSoundType type : {AdvSoundType::Bgm, AdvSoundType::Se, AdvSoundType::Ambience})
    {
        AdvBootSetting* boot = settings->get_BootSetting();
        // The last branch serves Bgm, so a type added to the loop above needs a branch of its own
        // or it prints the Bgm folder.
        AdvBootSetting::DefaultDirInfo* folder = type == AdvSoundType::Se         ? boot->get_SeDirInfo()
                                                 : type == AdvSoundType::Ambience ? boot->get_AmbienceDirInfo()
                                                                                  : boot->get_BgmDirInfo();
        std::printf("  %s:\n", Utf8(folder->get_DefaultDir()).c_str());
        for (int32_t i = 0; i < sounds->get_Count(); ++i)
        {
            AdvSoundSettingData* data = sounds->At(i);
            // Bgm takes every type other than Se and Ambience, so each sound is printed exactly
            // once: an Se entry fails the Bgm and Ambience passes, and a type outside the three
            // shows under Bgm.
            bool inFolder = type == AdvSoundType::Bgm ? data->get_Type() != AdvSoundType::Se &&
                                                            data->get_Type() != AdvSoundType::Ambience
                                                      : data->get_Type() == type;
            if (inFolder)
                std::printf("    %s -> %s%s%s%s\n", Utf8(data->get_Key()).c_str(), Text(data->get_FilePath()).c_str(),
                            data->get_IsStreaming() ? " streaming" : "",
                            String::IsNullOrEmpty(data->get_Title()) ? "" : " title ",
                            Utf8(OrEmpty(data->get_Title())).c_str());
        }
    }
}

// Prints the scene gallery first and then the CG gallery; the latter is built from the texture
// table and not from a table of its own.
void PrintGalleries(AdvSettingDataManager* settings)
{
    AdvSceneGallerySetting* scenes = settings->get_SceneGallerySetting();
    std::printf("scene gallery categories:");
    for (String* category : *scenes->CreateCategoryList())
        std::printf(" \"%s\"", Utf8(category).c_str());
    std::printf("\n");
    for (int32_t i = 0; i < scenes->get_Count(); ++i)
    {
        AdvSceneGallerySettingData* scene = scenes->At(i);
        std::printf("  %s \"%s\" thumbnail %s category \"%s\"\n", Utf8(scene->get_ScenarioLabel()).c_str(),
                    Utf8(scene->get_Title()).c_str(), Text(scene->get_ThumbnailPath()).c_str(),
                    Utf8(scene->get_Category()).c_str());
    }
    AdvTextureSetting* textures = settings->get_TextureSetting();
    std::printf("CG categories:");
    for (String* category : *textures->CreateCgGalleryCategoryList())
        std::printf(" \"%s\"", Utf8(category).c_str());
    std::printf("\n");
    // The list is built against new save data, so the output does not depend on what some player
    // has stored.
    AdvCgGalleryDataList* pages = textures->CreateCgGalleryList(ri2var::New<AdvGallerySaveData>());
    std::printf("CG pages: %d\n", pages->get_Count());
    // A page is shown by its thumbnail path, followed by the keys of the textures it groups.
    for (AdvCgGalleryData* page : *pages)
    {
        std::printf("  %s:", Utf8(page->get_ThumbnailPath()).c_str());
        for (AdvTextureSettingData* data : *page->get_List())
            std::printf(" %s", Utf8(data->get_Key()).c_str());
        std::printf("\n");
    }
}

// The key is the first cell of a row. Rows above the data's top index are left out, as are empty
// and commented-out ones, and the length test guards the access to cell 0.
void PrintLocalisationKeys(AdvSettingDataManager* settings)
{
    std::printf("localisation keys:");
    for (StringGrid* grid : *settings->get_LocalizeSetting()->get_GridList())
        for (StringGridRow* row : *grid->get_Rows())
            if (row->get_RowIndex() >= grid->get_DataTopIndex() && !row->get_IsEmptyOrCommentOut() &&
                row->get_Length() > 0)
                std::printf(" %s", Utf8((*row->get_Strings())[0]).c_str());
    std::printf("\n");
}
} // namespace

// Returns 1 for bad arguments or a missing folder. Once the tables are booted it returns 0, even
// if errors were logged, so a caller has to read the "logged" count.
int RunSettingsCommand(const std::vector<std::string>& arguments)
{
    std::string folder;
    std::string root = "Resources";
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // A "--root" without a value is reported as unknown, as is a second folder. Only the start
        // of an argument is tested for "--", so a folder such as "my--book" is accepted.
        if (arguments[i] == "--root" && i + 1 < arguments.size())
            root = arguments[++i];
        else if (folder.empty() && arguments[i].rfind("--", 0) != 0)
            folder = arguments[i];
        else
        {
            std::fprintf(stderr, "roved-adv: unknown option %s\n", arguments[i].c_str());
            return 1;
        }
    }
    // The message names the folder only when one was given, which tells a missing argument from a
    // wrong path.
    if (folder.empty() || !std::filesystem::is_directory(folder))
    {
        std::fprintf(stderr, "roved-adv: settings needs a book folder%s%s\n", folder.empty() ? "" : ", not ",
                     folder.c_str());
        return 1;
    }
    // Comes before the first object is made, and hands over the error list so that errors from
    // reading and booting are gathered.
    StartAdvTool("roved-adv", &gSettingErrors);
    // The tables only: no asset file is made or loaded.
    AssetFileManager::set_IsEditorErrorCheck(true);
    auto* settings = ri2var::New<AdvSettingDataManager>();
    // The chapter is named after the last part of the path: "books/first" gives "first".
    auto* chapter = ri2var::New<AdvChapterData>(Str(std::filesystem::path(folder).filename().string()));
    // The order matters: the grids go into the chapter, the chapter into the settings, and
    // BootInit comes last because it works on what was added.
    for (const std::filesystem::path& file : SheetFiles(folder))
        chapter->get_DataGridList()->Add(ReadSheet(file));
    settings->AddChapter(chapter);
    settings->BootInit(Str(root));

    std::printf("book: %s (%d setting sheets, %d scenario sheets)\n", folder.c_str(),
                chapter->get_SettingList()->get_Count(), chapter->get_ScenarioList()->get_Count());
    PrintTextures(settings);
    PrintSounds(settings);
    PrintGalleries(settings);
    PrintLocalisationKeys(settings);
    // Counted after all the printing, so errors logged while the lists above were built are
    // included.
    std::printf("logged: %zu\n", gSettingErrors.size());
    // Each error is copied, so joining its lines for the printout leaves the gathered list as it
    // was.
    for (std::string error : gSettingErrors)
    {
        std::replace(error.begin(), error.end(), '\n', ' ');
        std::printf("  %s\n", error.c_str());
    }
    return 0;
}
