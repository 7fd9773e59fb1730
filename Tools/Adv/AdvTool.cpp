// roved-adv: the framework's sheets and save files as the framework reads them.
//
//   roved-adv sheet <file> [--csv|--tsv] [--header <row>]
//   roved-adv save decode <file> [--key <text>]
//   roved-adv assets --server <url> <paths.txt> [options]
//   roved-adv settings <book-folder> [--root <dir>]

#include "Game/ADV/File/StringGrid.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvSystemSaveData.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Graphic/AdvGraphicSaveDump.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Game/Marot2DAdv/Marot2DObject.h"
#include "Tools/Adv/AdvAssetsCommand.h"
#include "Tools/Adv/AdvSettingsCommand.h"
#include "Tools/Adv/AdvToolStartup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Zurad;

namespace
{
// The sheet and save commands have their usage here; assets and settings bring their own strings,
// which PrintUsage joins so that all usage lines come first and the longer help texts after them.
constexpr const char kUsageHead[] =
    "usage: roved-adv sheet <file> [--csv|--tsv] [--header <row>]\n"
    "       roved-adv save decode <file> [--key <text>]\n";
constexpr const char kCommandHelp[] =
    "\n"
    "sheet        reads a sheet as the framework does (lines split at line feeds, cells at\n"
    "             commas, or tabs for .tsv/.txt files or --tsv; no quoting) and prints its rows,\n"
    "             cells, the header's columns and every error logged while reading it.\n"
    "save decode  reads a save slot or the system save data (LZ-compressed and scrambled\n"
    "             with the key; the application's default key when none is given) and\n"
    "             prints its fields; of a slot also its graphic buffer object by object\n"
    "             (layer, graphic, transform, colours, endless tweens, the kind's state: a\n"
    "             Marot2D character's motion, play type and expression).\n";

void PrintUsage(FILE* out)
{
    std::fprintf(out, "%s%s%s%s%s%s", kUsageHead, kAssetsUsage, kSettingsUsage, kCommandHelp, kAssetsHelp,
                 kSettingsHelp);
}

// Errors logged while sheet or save runs. main hands its address to StartAdvTool, whose log
// callback appends to it, so nothing in this file adds entries. PrintErrors shows them, and
// ShowSheet takes its exit code from whether there are any.
std::vector<std::string> gErrors;

void PrintErrors()
{
    std::printf("logged: %zu\n", gErrors.size());
    for (const std::string& error : gErrors)
    {
        // Works on a copy, so the collected text stays as it was logged. Line feeds become spaces
        // to keep one error on one line: a message of two lines still prints as a single entry
        // under the count.
        std::string oneLine = error;
        for (char& c : oneLine)
            if (c == '\n')
                c = ' ';
        std::printf("  %s\n", oneLine.c_str());
    }
}

// Puts text in double quotes so that empty cells and leading or trailing spaces can be seen.
// Carriage returns, tabs and quotes are shown by escapes: a cell holding a"b prints as "a\"b".
std::string Quoted(String* text)
{
    std::string out = "\"";
    for (char c : Utf8(text))
    {
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

// typeOverride is -1 for none, 0 for commas and 1 for tabs. Returns 1 when the file is missing, 2
// when gErrors holds anything after the read (the rows are printed all the same) and 0 otherwise.
// StartAdvTool must have run before, since the path and the text become managed strings.
int ShowSheet(const std::string& path, int typeOverride, int headerRow)
{
    String* file = Str(path);
    if (!System::IO::File::Exists(file))
    {
        std::fprintf(stderr, "roved-adv: no file at %s\n", path.c_str());
        return 1;
    }
    std::string extension = Utf8(FilePathUtil::GetExtension(file));
    // An option wins over the file name: with --csv a .txt file is still split at commas. Without
    // one, .tsv and .txt mean tabs and other extensions commas.
    bool tsv = typeOverride >= 0 ? typeOverride == 1 : (extension == ".tsv" || extension == ".txt");
    String* text = System::Text::Encoding::get_UTF8()->GetString(System::IO::File::ReadAllBytes(file));
    auto* grid = ri2var::New<StringGrid>(file, tsv ? StringGridType::Tsv : StringGridType::Csv, text, headerRow);
    std::printf("sheet: %s (%s, header row %d)\n", Utf8(grid->get_SheetName()).c_str(), tsv ? "tsv" : "csv", headerRow);
    std::printf("rows: %d\n", grid->get_Rows()->get_Count());
    for (StringGridRow* row : *grid->get_Rows())
    {
        std::string flags;
        if (row->get_IsEmpty())
            flags += " empty";
        if (row->get_IsCommentOut())
            flags += " comment";
        // Rows are numbered from 1 here, so the row with index 0 prints as 1, while the header row
        // above and the column indices below are printed as they are held.
        std::printf("  %d%s:", row->get_RowIndex() + 1, flags.c_str());
        for (String* cell : *row->get_Strings())
            std::printf(" %s", Quoted(cell).c_str());
        std::printf("\n");
    }
    std::printf("columns: %d\n", grid->get_ColumnNames()->get_Count());
    for (String* name : *grid->get_ColumnNames())
    {
        int32_t index = 0;
        // The index is asked for by name instead of being counted along the list, so the number
        // printed is the one a lookup by column name gives.
        grid->TryGetColumnIndex(name, index);
        std::printf("  %s -> %d\n", Quoted(name).c_str(), index);
    }
    PrintErrors();
    return gErrors.empty() ? 0 : 2;
}

// Prints a slot that Read has already filled. The saved buffers are shown by size; the graphic
// buffer is also described line by line.
void PrintSlot(AdvSaveData* slot)
{
    std::printf("kind: save slot\nversion: %d\n", slot->get_FileVersion());
    std::printf("label: %s\npage: %d\n", Quoted(slot->get_ScenarioLabel()).c_str(), slot->get_PageNo());
    std::printf("scene gallery label: %s\n", Quoted(slot->get_SceneGalleryLabel()).c_str());
    std::printf("page text: %s\n", Quoted(slot->get_Title()).c_str());
    std::printf("date: %s\n", Utf8(ToolKit::DateToString(slot->get_Date())).c_str());
    ByteArray* thumbnail = slot->get_ThumbnailPng();
    std::printf("thumbnail: %zu bytes\n", thumbnail != nullptr ? size_t(thumbnail->Length()) : size_t(0));
    const std::pair<const char*, AdvSaveBuffer> buffers[] = {{"parameters", AdvSaveBuffer::Param},
                                                              {"graphics", AdvSaveBuffer::Graphic},
                                                              {"sound", AdvSaveBuffer::Sound},
                                                              {"selections", AdvSaveBuffer::Selection},
                                                              {"if state", AdvSaveBuffer::IfState}};
    for (const auto& [name, buffer] : buffers)
    {
        ByteArray* bytes = slot->get_Buffer(buffer);
        // A null buffer prints as 0 bytes, the same as an empty one, so the output does not tell
        // the two apart.
        std::printf("%s: %zu bytes\n", name, bytes != nullptr ? size_t(bytes->Length()) : size_t(0));
    }
    std::string graphics = AdvGraphicSaveDump::Describe(slot->get_Buffer(AdvSaveBuffer::Graphic));
    std::printf("graphic buffer:\n");
    for (size_t start = 0; start < graphics.size();)
    {
        size_t end = graphics.find('\n', start);
        std::printf("  %s\n", graphics.substr(start, end - start).c_str());
        start = end + 1;
    }
    const std::pair<const char*, AdvCustomSaveData*> customs[] = {{"custom A", slot->get_CustomSaveDataA()},
                                                                   {"custom B", slot->get_CustomSaveDataB()}};
    for (const auto& [name, custom] : customs)
    {
        std::printf("%s: %d\n", name, custom->get_Count());
        for (String* key : *custom->_keys)
        {
            ByteArray* bytes = nullptr;
            custom->TryGetBuffer(key, bytes);
            std::printf("  %s: %zu bytes\n", Quoted(key).c_str(), size_t(bytes->Length()));
        }
    }
}

// Expects the reader at the start of the stream. The magic id is read once more and dropped, as
// DecodeSave has checked it and rewound.
void PrintSystemSave(BinaryReader* reader)
{
    reader->ReadInt32();
    int32_t version = reader->ReadInt32();
    System::IO::MemoryStream* stream = reader->get_BaseStream();
    std::printf("kind: system save data\nversion: %d\n", version);
    // The versions the player reads; any other it refuses, and so does the decode.
    if (version < 1 || version > AdvSystemSaveData::kVersion)
        ri2var::Throw<System::IO::IOException>(
            Utf8(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)})).c_str());
    // Before version 4 the records run to the end of the stream, so their size is what is left
    // after the two leading integers: 92 bytes of a 100-byte stream.
    int32_t size = stream->get_Length() - stream->get_Position();
    bool matches = true;
    if (version >= 4)
    {
        // From version 4 on the records are one buffer followed by its CRC-32. The stored value is
        // read as a signed integer and cast, so that checksums with the top bit set still compare
        // equal. Older versions carry no checksum, and matches stays true for them.
        ByteArray* records = BinaryUtil::ReadBuffer(reader);
        size = int32_t(records->Length());
        matches = uint32_t(reader->ReadInt32()) == BinaryBufferUtil::Crc32(records);
    }
    // The list follows the version: 1 names read history, configuration and gallery, 2 adds the
    // system parameters and 3 the selected history.
    std::printf("records: %d bytes (read history, %sconfiguration, gallery%s; laid out by their owners)\n", size,
                version >= 3 ? "selected history, " : "", version >= 2 ? ", system parameters" : "");
    // Printed before the throw below, so the output still shows the size and the failed checksum
    // of a damaged file.
    if (version >= 4)
        std::printf("checksum: %s\n", matches ? "matches" : "DOES NOT MATCH (damaged)");
    // The player refuses such a file: the decode fails as its read does.
    if (!matches)
        ri2var::Throw<System::IO::IOException>("The file is damaged: its records do not match their checksum.");
}

// Decodes the file and tells the two kinds of save apart by their magic id. A null key leaves the
// one FileIOManager starts with. Returns 1 when there is no file, 2 when ReadDecode reports
// failure and 0 otherwise; logged errors are printed only on that failure.
int DecodeSave(const std::string& path, String* key)
{
    auto* files = ri2var::New<FileIOManager>();
    // A key from the command line has to be in place before the key bytes are set up.
    if (key != nullptr)
        files->set_CryptKey(key);
    files->InitCryptKeyBytes();
    String* file = Str(path);
    if (!files->Exists(file))
    {
        std::fprintf(stderr, "roved-adv: no file at %s\n", path.c_str());
        return 1;
    }
    bool read = files->ReadDecode(file, [&](BinaryReader* reader) {
        // Looks at the first integer and rewinds, because both branches read the stream from its
        // start.
        int32_t magic = reader->ReadInt32();
        reader->get_BaseStream()->set_Position(0);
        if (magic == AdvSaveData::MagicID)
        {
            auto* slot = ri2var::New<AdvSaveData>(AdvSaveDataType::Default, file);
            slot->Read(reader);
            PrintSlot(slot);
        }
        else if (magic == AdvSystemSaveData::MagicID)
            PrintSystemSave(reader);
        else
            ri2var::Throw<System::IO::IOException>("Neither a save slot nor the system save data (unknown magic id).");
    });
    if (!read)
    {
        PrintErrors();
        return 2;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
    {
        PrintUsage(args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    // sheet without a file fails this test and falls through to the usage text at the end, with
    // exit code 1; save decode without a file does the same.
    if (args[0] == "sheet" && args.size() >= 2)
    {
        int type = -1;
        int header = 0;
        for (size_t i = 2; i < args.size(); ++i)
        {
            // When both --csv and --tsv are given, the last one wins.
            if (args[i] == "--csv")
                type = 0;
            else if (args[i] == "--tsv")
                type = 1;
            else if (args[i] == "--header" && i + 1 < args.size())
                header = std::atoi(args[++i].c_str());
            else
            {
                std::fprintf(stderr, "roved-adv: unknown option %s\n", args[i].c_str());
                PrintUsage(stderr);
                return 1;
            }
        }
        // The options are checked first, so a mistyped one is reported without bringing up the
        // engine.
        StartAdvTool("roved-adv", &gErrors);
        return ShowSheet(args[1], type, header);
    }
    if (args[0] == "save" && args.size() >= 3 && args[1] == "decode")
    {
        // The key stays plain text until StartAdvTool has run, as the managed string is made only
        // after that. hasKey keeps an empty --key apart from none at all.
        std::string key;
        bool hasKey = false;
        for (size_t i = 3; i < args.size(); ++i)
        {
            if (args[i] == "--key" && i + 1 < args.size())
            {
                key = args[++i];
                hasKey = true;
            }
            else
            {
                std::fprintf(stderr, "roved-adv: unknown option %s\n", args[i].c_str());
                PrintUsage(stderr);
                return 1;
            }
        }
        StartAdvTool("roved-adv", &gErrors);
        // Has to come before the decode: it adds the Marot2D state to the description that
        // PrintSlot prints of the graphic buffer.
        Marot2D::AdvGraphicObjectMarot2D::AddKindStateToSaveDump();
        return DecodeSave(args[2], hasKey ? Str(key) : nullptr);
    }
    // These two commands get the words after their name and parse them themselves; StartAdvTool is
    // not called for them here.
    if (args[0] == "settings")
        return RunSettingsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    if (args[0] == "assets")
        return RunAssetsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    PrintUsage(stderr);
    return 1;
}
