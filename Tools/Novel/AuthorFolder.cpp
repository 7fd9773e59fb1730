#include "Tools/Novel/AuthorFolder.h"

#include "Game/ADV/AdvVocabulary.h"
#include "Runtime/Textures/ImageDecoding.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// ---- Files ----

bool ReadBytes(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Relative(const fs::path& path, const fs::path& folder)
{
    return fs::relative(path, folder).generic_string();
}

// The folder's files, in a fixed order, without the play cache.
std::vector<fs::path> FolderFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        if (it->is_directory() && it->path().filename().string().starts_with("."))
            it.disable_recursion_pending();
        else if (it->is_regular_file() && !it->path().filename().string().starts_with("."))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// ---- Sheets ----

using Cells = std::vector<std::string>;

struct Sheet
{
    std::string file; // relative
    std::string name; // the file's name without extension
    std::vector<Cells> rows; // the header first
    std::map<std::string, int> columns; // header name -> 0-based index

    const std::string& Cell(const Cells& row, const std::string& column) const
    {
        static const std::string kEmpty;
        auto it = columns.find(column);
        return it == columns.end() || size_t(it->second) >= row.size() ? kEmpty : row[size_t(it->second)];
    }
    int Column(const std::string& column) const
    {
        auto it = columns.find(column);
        return it == columns.end() ? 0 : it->second + 1;
    }
};

// CSV after the common rules: commas between cells, a cell in double quotes may
// hold commas, line breaks and doubled quotes.
std::vector<Cells> ParseCsv(const std::string& text)
{
    std::vector<Cells> rows;
    Cells row;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            row.push_back(std::move(cell)), cell.clear();
        else if (c == '\n' || c == '\r')
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(cell)), cell.clear();
            rows.push_back(std::move(row)), row.clear();
        }
        else
            cell += c;
    }
    if (!cell.empty() || !row.empty())
        row.push_back(std::move(cell)), rows.push_back(std::move(row));
    return rows;
}

std::vector<Cells> ParseTsv(const std::string& text)
{
    std::vector<Cells> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Cells row;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            row.push_back(line.substr(start, tab - start));
        row.push_back(line.substr(start));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The sheet as the engine reads it: tab-separated, one row a line.
std::string TsvText(const Sheet& sheet)
{
    std::string text;
    for (const Cells& row : sheet.rows)
    {
        for (size_t i = 0; i < row.size(); ++i)
        {
            std::string cell = row[i];
            std::replace(cell.begin(), cell.end(), '\t', ' ');
            std::replace(cell.begin(), cell.end(), '\n', ' ');
            text += (i == 0 ? "" : "\t") + cell;
        }
        text += "\n";
    }
    return text;
}

// The columns each setting sheet must have; every other sheet is a scenario.
const std::map<std::string, std::vector<std::string>>& SettingSheetColumns()
{
    static const std::map<std::string, std::vector<std::string>> columns = {
        {"Param", {"Label", "Type", "Value"}},
        {"Character", {"Character", "FileName"}},
        {"Layer", {"LayerName", "Type"}},
        {"Texture", {"Label", "Type", "FileName"}},
        {"Sound", {"Label", "Type", "FileName"}},
        {"SceneGallery", {"ScenarioLabel", "Title"}},
    };
    return columns;
}

const std::vector<std::string> kScenarioColumns = {"Command", "Arg1", "Arg2", "Arg3", "Arg4", "Arg5", "Arg6", "Text"};

// ---- Checks ----

class Checker
{
public:
    Checker(const fs::path& folder, std::vector<AuthorError>& errors) : m_Folder(folder), m_Errors(errors) {}

    void Fault(const std::string& file, int row, int column, std::string message)
    {
        m_Errors.push_back({file, row, column, std::move(message)});
    }

    bool HasColumns(const Sheet& sheet, const std::vector<std::string>& required)
    {
        bool complete = true;
        for (const std::string& column : required)
            if (!sheet.columns.contains(column))
            {
                std::string header;
                for (const std::string& name : required)
                    header += (header.empty() ? "" : ", ") + name;
                Fault(sheet.file, 1, 0, "missing column \"" + column + "\"; the " + sheet.name +
                                            " sheet's header needs " + header);
                complete = false;
            }
        return complete;
    }

    // The file under the folder the sheets name it in, whatever of the given extensions it has.
    bool HasFile(const std::string& subfolder, const std::string& name, std::initializer_list<const char*> extensions)
    {
        const fs::path stem = m_Folder / subfolder / fs::path(name).replace_extension();
        for (const char* extension : extensions)
            if (fs::is_regular_file(fs::path(stem).concat(extension)))
                return true;
        return false;
    }

    void NeedsPicture(const Sheet& sheet, int row, int column, const std::string& subfolder, const std::string& name)
    {
        if (!name.empty() && !HasFile(subfolder, name, {".png", ".jpg", ".jpeg"}))
            Fault(sheet.file, row, column,
                  "no picture \"" + name + "\": expected " + subfolder + "/" +
                      fs::path(name).replace_extension().string() + ".png (or .jpg) in the novel's folder");
    }
    void NeedsSound(const Sheet& sheet, int row, int column, const std::string& subfolder, const std::string& name)
    {
        if (!name.empty() && !HasFile(subfolder, name, {".ogg", ".wav"}))
            Fault(sheet.file, row, column,
                  "no sound \"" + name + "\": expected " + subfolder + "/" +
                      fs::path(name).replace_extension().string() + ".ogg (or .wav) in the novel's folder");
    }

private:
    fs::path m_Folder;
    std::vector<AuthorError>& m_Errors;
};

const char* TextureFolder(const std::string& type)
{
    const std::string lower = Lower(type);
    if (lower == "event")
        return "Texture/Event";
    if (lower == "sprite")
        return "Texture/Sprite";
    return "Texture/BG";
}

const char* SoundFolder(const std::string& type)
{
    const std::string lower = Lower(type);
    if (lower == "se")
        return "Sound/SE";
    if (lower == "ambience")
        return "Sound/Ambience";
    if (lower == "voice")
        return "Sound/Voice";
    return "Sound/BGM";
}

bool IsCommand(const std::string& keyword)
{
    for (const auto& command : Zurad::AdvVocabulary::kCommands)
        if (Lower(std::string(command.keyword)) == Lower(keyword))
            return true;
    return false;
}

std::string Keyword(const std::string& command)
{
    for (const auto& word : Zurad::AdvVocabulary::kCommands)
        if (Lower(std::string(word.keyword)) == Lower(command))
            return std::string(word.keyword);
    return command;
}

// The names an expression reads or sets; each must be a parameter of the Param
// sheet. Parentheses must pair and the text must not end in an operator.
std::string ExpressionFault(const std::string& expression, const std::set<std::string>& parameters)
{
    int depth = 0;
    for (size_t i = 0; i < expression.size();)
    {
        const char c = expression[i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            size_t end = i;
            while (end < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[end])) || expression[end] == '_'))
                ++end;
            const std::string name = expression.substr(i, end - i);
            if (name != "true" && name != "false" && !parameters.contains(name))
                return "the expression \"" + expression + "\" names \"" + name +
                       "\", which the Param sheet does not define";
            i = end;
            continue;
        }
        if (c == '"')
        {
            const size_t close = expression.find('"', i + 1);
            if (close == std::string::npos)
                return "the expression \"" + expression + "\" has a string without its closing quote";
            i = close + 1;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            return "the expression \"" + expression + "\" closes a parenthesis it never opened";
        ++i;
    }
    if (depth != 0)
        return "the expression \"" + expression + "\" leaves a parenthesis open";
    const char last = expression.empty() ? ' ' : expression.back();
    if (std::strchr("+-*/%=<>!&|", last) != nullptr)
        return "the expression \"" + expression + "\" ends in an operator: a value is expected after it";
    return {};
}

// ---- Resources ----

std::string ResourceStem(const std::string& relative)
{
    return std::string(kNovelResourceFolder) + "/" + fs::path(relative).replace_extension().generic_string();
}

bool ReadPicture(const fs::path& path, SamplePicture& picture)
{
    std::vector<uint8_t> bytes;
    Image decoded;
    if (!ReadBytes(path, bytes) || !DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, decoded))
        return false;
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.rgba.resize(size_t(decoded.width) * size_t(decoded.height) * 4);
    for (int32_t y = 0; y < decoded.height; ++y)
        std::memcpy(&picture.rgba[size_t(y) * size_t(decoded.width) * 4], decoded.GetRow(y), size_t(decoded.width) * 4);
    return true;
}

uint32_t Little(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | b[at + size_t(i)];
    return value;
}

// A PCM WAV file: its format chunk's channels and rate, its data chunk's frames.
std::string ReadWav(SampleSound& sound)
{
    const std::vector<uint8_t>& b = sound.bytes;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return "is not a WAV file (no RIFF WAVE header)";
    int32_t blockAlign = 0;
    for (size_t at = 12; at + 8 <= b.size();)
    {
        const uint32_t size = Little(b, at + 4, 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && at + 8 + 16 <= b.size())
        {
            if (Little(b, at + 8, 2) != 1)
                return "is a WAV file that is not PCM; store it as 16-bit PCM";
            sound.channels = int32_t(Little(b, at + 10, 2));
            sound.frequency = int32_t(Little(b, at + 12, 4));
            blockAlign = int32_t(Little(b, at + 20, 2));
        }
        else if (std::memcmp(b.data() + at, "data", 4) == 0 && blockAlign > 0)
        {
            sound.frames = int32_t(std::min<size_t>(size, b.size() - at - 8) / size_t(blockAlign));
            return {};
        }
        at += 8 + size + (size & 1);
    }
    return "is a WAV file without its format and data chunks";
}

std::string ReadOgg(const fs::path& path, SampleSound& sound)
{
    OggVorbis_File file;
    if (ov_fopen(path.string().c_str(), &file) != 0)
        return "is not an Ogg Vorbis file";
    const vorbis_info* info = ov_info(&file, -1);
    sound.channels = info->channels;
    sound.frequency = int32_t(info->rate);
    sound.frames = int32_t(ov_pcm_total(&file, -1));
    ov_clear(&file);
    sound.compressionFormat = 1;
    return {};
}

std::string ReadSound(const fs::path& path, const std::string& relative, SampleSound& sound)
{
    sound.resourcePath = ResourceStem(relative);
    sound.name = path.stem().string();
    if (!ReadBytes(path, sound.bytes))
        return "cannot be read";
    const std::string extension = Lower(path.extension().string());
    if (extension == ".wav")
        return ReadWav(sound);
    if (extension == ".ogg")
        return ReadOgg(path, sound);
    return "is no sound the player reads: store it as .ogg (Ogg Vorbis) or .wav";
}

// novel.txt: "key = value" lines; # starts a comment.
void ReadManifest(const fs::path& folder, AuthorNovel& novel, std::string& start, Checker& checker)
{
    std::ifstream in(folder / "novel.txt");
    if (!in)
    {
        checker.Fault("novel.txt", 0, 0, "no manifest: expected novel.txt with \"title = ...\" and \"start = *label\"");
        return;
    }
    std::string line;
    for (int row = 1; std::getline(in, line); ++row)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        auto trim = [](std::string s)
        {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
            return s;
        };
        const std::string key = equals == std::string::npos ? "" : trim(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : trim(line.substr(equals + 1));
        if (key == "title")
            novel.title = value;
        else if (key == "start")
            start = value;
        else
            checker.Fault("novel.txt", row, 1, "expected \"title = ...\" or \"start = *label\", found \"" + line + "\"");
    }
}
} // namespace

std::string AuthorErrorText(const AuthorError& error)
{
    std::string where = error.file;
    if (error.row > 0)
        where += ":" + std::to_string(error.row);
    if (error.column > 0)
        where += ":" + std::to_string(error.column);
    return where + ": " + error.message;
}

bool ReadAuthorFolder(const std::string& folderText, AuthorNovel& novel, std::vector<AuthorError>& errors)
{
    const fs::path folder(folderText);
    Checker checker(folder, errors);
    if (!fs::is_directory(folder))
    {
        checker.Fault(folderText, 0, 0, "is no folder");
        return false;
    }
    std::string start;
    ReadManifest(folder, novel, start, checker);

    // The sheets: the files at the folder's top.
    std::vector<Sheet> sheets;
    for (const fs::path& path : FolderFiles(folder))
    {
        const std::string extension = Lower(path.extension().string());
        if (path.parent_path() != folder || (extension != ".tsv" && extension != ".csv"))
            continue;
        std::vector<uint8_t> bytes;
        ReadBytes(path, bytes);
        const std::string text(bytes.begin(), bytes.end());
        Sheet sheet{Relative(path, folder), path.stem().string(), extension == ".csv" ? ParseCsv(text) : ParseTsv(text), {}};
        if (!sheet.rows.empty())
            for (size_t i = 0; i < sheet.rows[0].size(); ++i)
                sheet.columns.emplace(sheet.rows[0][i], int(i));
        sheets.push_back(std::move(sheet));
    }

    // What the checks of the scenarios look up: the parameters and every label.
    std::set<std::string> parameters;
    std::set<std::string> labels;
    for (const Sheet& sheet : sheets)
    {
        if (sheet.name == "Param")
            for (size_t r = 1; r < sheet.rows.size(); ++r)
                parameters.insert(sheet.Cell(sheet.rows[r], "Label"));
        else if (!SettingSheetColumns().contains(sheet.name) && sheet.columns.contains("Command"))
            for (size_t r = 1; r < sheet.rows.size(); ++r)
                if (sheet.Cell(sheet.rows[r], "Command").starts_with("*"))
                    labels.insert(sheet.Cell(sheet.rows[r], "Command"));
    }

    for (const Sheet& sheet : sheets)
    {
        auto setting = SettingSheetColumns().find(sheet.name);
        if (!checker.HasColumns(sheet, setting != SettingSheetColumns().end() ? setting->second : kScenarioColumns))
            continue;
        for (size_t r = 1; r < sheet.rows.size(); ++r)
        {
            const Cells& row = sheet.rows[r];
            const int rowNumber = int(r) + 1;
            if (sheet.name == "Texture")
                checker.NeedsPicture(sheet, rowNumber, sheet.Column("FileName"), TextureFolder(sheet.Cell(row, "Type")),
                                     sheet.Cell(row, "FileName"));
            else if (sheet.name == "Character" && sheet.Cell(row, "FileType").empty())
                checker.NeedsPicture(sheet, rowNumber, sheet.Column("FileName"), "Texture/Character",
                                     sheet.Cell(row, "FileName"));
            else if (sheet.name == "Sound")
                checker.NeedsSound(sheet, rowNumber, sheet.Column("FileName"), SoundFolder(sheet.Cell(row, "Type")),
                                   sheet.Cell(row, "FileName"));
            if (setting != SettingSheetColumns().end())
                continue;

            // A scenario row.
            const std::string& command = sheet.Cell(row, "Command");
            if (!command.empty() && !command.starts_with("*") && !command.starts_with("//") && !IsCommand(command))
                checker.Fault(sheet.file, rowNumber, sheet.Column("Command"),
                              "unknown command \"" + command +
                                  "\": expected a command of the scenario reference (Bg, Bgm, Selection, Jump, If, ...), "
                                  "a *label, or an empty cell for a line of text");
            const std::string keyword = Keyword(command);
            const std::string& target = sheet.Cell(row, "Arg1");
            if ((keyword == "Jump" || keyword == "JumpSubroutine" || keyword == "Selection" || keyword == "JumpRandom") &&
                target.starts_with("*") && !labels.contains(target))
                checker.Fault(sheet.file, rowNumber, sheet.Column("Arg1"),
                              "jump to \"" + target + "\", a label no scenario sheet has");
            const char* expressionColumn = keyword == "Selection" ? "Arg3"
                                           : keyword == "Jump"    ? "Arg2"
                                           : (keyword == "If" || keyword == "ElseIf" || keyword == "Param") ? "Arg1"
                                                                                                            : nullptr;
            if (expressionColumn != nullptr && !sheet.Cell(row, expressionColumn).empty())
            {
                const std::string fault = ExpressionFault(sheet.Cell(row, expressionColumn), parameters);
                if (!fault.empty())
                    checker.Fault(sheet.file, rowNumber, sheet.Column(expressionColumn), fault);
            }
            checker.NeedsSound(sheet, rowNumber, sheet.Column("Voice"), "Sound/Voice", sheet.Cell(row, "Voice"));
        }
    }
    if (!start.empty())
        novel.source.startLabel = start;
    if (!labels.contains(novel.source.startLabel))
        checker.Fault("novel.txt", 0, 0, "the story starts at \"" + novel.source.startLabel +
                                             "\", a label no scenario sheet has (start = *label names another)");
    std::string chapter = "Book\tVersion\n";
    for (const Sheet& sheet : sheets)
    {
        novel.source.texts.emplace_back(std::string(kNovelResourceFolder) + "/" + sheet.name, TsvText(sheet));
        chapter += sheet.name + ".tsv\t0\n";
    }
    novel.source.texts.emplace_back(std::string(kNovelResourceFolder) + "/" + kNovelChapterName, chapter);

    // Pictures and sounds, and a Marot2D model's own files, kept at their paths.
    for (const fs::path& path : FolderFiles(folder))
    {
        const std::string relative = Relative(path, folder);
        const std::string extension = Lower(path.extension().string());
        if (relative.starts_with("Texture/") || (relative.starts_with("Marot2D/") && extension == ".png"))
        {
            SamplePicture picture;
            if (!ReadPicture(path, picture))
                checker.Fault(relative, 0, 0, "is not a PNG or JPEG picture the decoder reads");
            else
                novel.source.pictures.emplace_back(ResourceStem(relative), std::move(picture));
        }
        else if (relative.starts_with("Sound/"))
        {
            SampleSound sound;
            const std::string fault = ReadSound(path, relative, sound);
            if (!fault.empty())
                checker.Fault(relative, 0, 0, fault);
            else
                novel.source.sounds.push_back(std::move(sound));
        }
        else if (relative.starts_with("Marot2D/"))
        {
            std::vector<uint8_t> bytes;
            ReadBytes(path, bytes);
            novel.source.texts.emplace_back(ResourceStem(relative), std::string(bytes.begin(), bytes.end()));
        }
    }
    std::stable_sort(errors.begin(), errors.end(), [](const AuthorError& a, const AuthorError& b)
                     { return std::tie(a.file, a.row, a.column) < std::tie(b.file, b.row, b.column); });
    return errors.empty();
}

std::string AuthorFolderFingerprint(const std::string& folderText)
{
    const fs::path folder(folderText);
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    };
    for (const fs::path& path : FolderFiles(folder))
    {
        const std::string relative = Relative(path, folder);
        mix(relative.data(), relative.size() + 1);
        std::vector<uint8_t> bytes;
        ReadBytes(path, bytes);
        mix(bytes.data(), bytes.size());
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
