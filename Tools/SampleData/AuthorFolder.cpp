#include "Tools/SampleData/AuthorFolder.h"

#include "External/ManagedRuntime/Text.h"
#include "External/ManagedRuntime/Utf8Check.h"
#include "Game/ADV/AdvVocabulary.h"
#include "Game/Marot2DAdv/ModelDescription.h"
#include "Game/Marot2DCore/ClipManager.h"
#include "Game/Marot2DCore/Model.h"
#include "Game/Marot2DFramework/EyeBlinkPose.h"
#include "Game/Marot2DFramework/FrameworkPhysics.h"
#include "Runtime/Textures/ImageDecoding.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace
{
// ---- Files ----

// Whether a regular file is there. A name the system refuses to look up (one too
// long, say) is no file: the sheets' names come from the author.
bool IsRegularFile(const fs::path& path)
{
    std::error_code failure;
    return fs::is_regular_file(path, failure);
}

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

// The folder as given, without a trailing separator ("novel/" is "novel"), so
// that its files' parent is the folder itself.
fs::path AuthorFolderPath(const std::string& folder)
{
    fs::path path = fs::path(folder).lexically_normal();
    return path.has_filename() || !path.has_parent_path() ? path : path.parent_path();
}

std::string Relative(const fs::path& path, const fs::path& folder)
{
    return fs::relative(path, folder).generic_string();
}

// The entries below the folder that the test keeps, in a fixed order, without
// the play cache and hidden files. A subfolder that cannot be listed is left
// out, as the fingerprint leaves it.
template <typename Keep> std::vector<fs::path> FolderEntries(const fs::path& folder, Keep keep)
{
    std::vector<fs::path> files;
    std::error_code failure;
    auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, failure);
    for (; !failure && it != fs::recursive_directory_iterator(); it.increment(failure))
    {
        const bool hidden = it->path().filename().string().starts_with(".");
        std::error_code ignored;
        if (it->is_directory(ignored) && hidden)
            it.disable_recursion_pending();
        else if (!hidden && keep(*it))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The folder's regular files.
std::vector<fs::path> FolderFiles(const fs::path& folder)
{
    return FolderEntries(folder, [](const fs::directory_entry& entry)
                         {
                             std::error_code ignored;
                             return entry.is_regular_file(ignored);
                         });
}

// What the folder holds that is neither a folder nor a regular file (a named
// pipe, a device, a link to nothing): reading one could wait for ever, so it is
// never opened.
std::vector<fs::path> FolderSpecialFiles(const fs::path& folder)
{
    return FolderEntries(folder, [](const fs::directory_entry& entry)
                         {
                             std::error_code ignored;
                             return !entry.is_directory(ignored) && !entry.is_regular_file(ignored);
                         });
}

// ---- Marot2D models ----

// What stops the player's reader on a Marot2D model, read with the player's own
// code: the description's JSON and the walk over the files it names (each must
// stay in its folder and be there), the model file it names, and the pose and
// physics files, which the player reads with the model; "" when it loads. The
// path is the description's under the Marot2D folder.
std::string Marot2DModelFault(const fs::path& marot2dFolder, const std::string& name)
{
    using namespace Marot2D;
    std::vector<uint8_t> bytes;
    if (!ReadBytes(marot2dFolder / name, bytes))
        return "its description cannot be read";
    const auto managedText = [](const std::vector<uint8_t>& from)
    { return ri2var::StringNewWithLength(reinterpret_cast<const char*>(from.data()), from.size()); };
    // The model is only read here, never drawn: the reader's probe of the
    // device's render textures (for the clipping masks) is left to the player.
    struct NoRenderTextureProbe
    {
        bool kept = ClipManager::s_CheckRenderTextureSupport;
        NoRenderTextureProbe() { ClipManager::s_CheckRenderTextureSupport = false; }
        ~NoRenderTextureProbe() { ClipManager::s_CheckRenderTextureSupport = kept; }
    } noProbe;
    try
    {
        Marot2DJsonValue* description = JsonParseRoot(managedText(bytes));
        String* dir = ri2var::StringNew(fs::path(name).parent_path().generic_string().c_str());
        std::string fault;
        Marot2DModelDescription::VisitNamedPaths(
            ri2var::New<Marot2DSettings>(), description,
            [&](String* path)
            {
                String* joined = nullptr;
                try
                {
                    joined = Marot2DModelDescription::CombinePath(dir, path);
                }
                catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
                {
                    if (fault.empty())
                        fault = ri2var::ExceptionGetMessage(wrapper.GetException());
                    return;
                }
                if (fault.empty() && !IsRegularFile(marot2dFolder / Utf8(joined)))
                    fault = "its description names \"" + Utf8(path) + "\", which is not in the folder (expected Marot2D/" +
                            Utf8(joined) + ")";
            });
        if (!fault.empty())
            return fault;
        const auto read = [&](Marot2DJsonValue* value)
        {
            std::vector<uint8_t> file;
            ReadBytes(marot2dFolder / Utf8(Marot2DModelDescription::CombinePath(dir, JsonText(value))), file);
            return file;
        };
        String* modelPath = Marot2DModelDescription::WithModelSuffix(JsonText(JsonRequired(description, Vocabulary::kModelJsonKey)));
        std::vector<uint8_t> modelBytes;
        ReadBytes(marot2dFolder / Utf8(Marot2DModelDescription::CombinePath(dir, modelPath)), modelBytes);
        Marot2DRovedModel* model = Marot2DRovedModel::LoadModel(ri2var::NewArrayCopy(modelBytes.data(), modelBytes.size()));
        if (model->get_ErrorFlags() != 0 || model->get_ModelRoot() == nullptr)
            return "the model file " + Utf8(modelPath) + " is refused by the reader (error flags " +
                   std::to_string(model->get_ErrorFlags()) + ")";
        if (Marot2DJsonValue* pose = JsonOptional(description, Vocabulary::kPoseJsonKey))
            InstantPartsPose::FromJson(managedText(read(pose)));
        if (Marot2DJsonValue* physics = JsonOptional(description, Vocabulary::kPhysicsJsonKey))
            FrameworkPhysics::FromJson(managedText(read(physics)));
    }
    catch (const ri2var::Ri2VarExceptionWrapper& wrapper)
    {
        return ri2var::ExceptionGetMessage(wrapper.GetException());
    }
    return {};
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
// hold commas, line breaks and doubled quotes. unclosedRow is the row (1-based)
// whose quote the text never closes, 0 when every quote closes.
std::vector<Cells> ParseCsv(const std::string& text, int& unclosedRow)
{
    unclosedRow = 0;
    int quoteRow = 0;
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
            quoted = true, quoteRow = int(rows.size()) + 1;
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
    if (quoted)
        unclosedRow = quoteRow;
    return rows;
}

// The text's lines: LF, CR LF and CR alone each end one (a sheet saved by an
// old editor ends its lines with CR alone), as the CSV reader ends its rows.
std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\r')
        {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The text without the UTF-8 byte-order mark some editors write before it.
std::string WithoutByteOrderMark(std::string text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    return text;
}

std::vector<Cells> ParseTsv(const std::string& text)
{
    std::vector<Cells> rows;
    for (const std::string& line : TextLines(text))
    {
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

// Every column the player reads from a sheet of each kind: the required ones
// and those it reads when they are there.
const std::vector<std::string>& TakenColumns(const std::string& sheetName)
{
    static const std::map<std::string, std::vector<std::string>> kSettings = {
        {"Param", {"Label", "Type", "Value", "FileType"}},
        {"Character",
         {"Character", "Pattern", "NameText", "FileName", "FileType", "Pivot", "Scale", "Version", "Conditional"}},
        {"Layer", {"LayerName", "Type", "Order", "CenterX", "CenterY", "LayerMask", "Z"}},
        {"Texture",
         {"Label", "Type", "FileName", "FileType", "CgCategory", "Thumbnail", "ThumbnailVersion", "Pivot", "Scale",
          "Version", "Conditional"}},
        {"Sound", {"Label", "Type", "FileName", "Streaming", "Title", "Version"}},
        {"SceneGallery", {"ScenarioLabel", "Title", "Thumbnail", "ThumbnailVersion", "GalleryCategory"}},
    };
    static const std::vector<std::string> kScenario = {"Command", "Arg1", "Arg2",     "Arg3", "Arg4",  "Arg5",
                                                       "Arg6",    "WindowType", "PageCtrl", "Text", "Voice", "VoiceVersion"};
    const auto setting = kSettings.find(sheetName);
    return setting != kSettings.end() ? setting->second : kScenario;
}

// ---- Checks ----

// A place in a sheet: the file, the row (1 the header) and the column (1-based).
struct Place
{
    std::string file;
    int row = 0;
    int column = 0;
};

std::string PlaceText(const Place& place)
{
    return place.file + ":" + std::to_string(place.row);
}

class Checker
{
public:
    Checker(const fs::path& folder, std::vector<AuthorError>& errors) : m_Folder(folder), m_Errors(errors) {}

    void Fault(const std::string& file, int row, int column, std::string message)
    {
        m_Errors.push_back({file, row, column, std::move(message)});
    }
    void Fault(const Place& place, std::string message) { Fault(place.file, place.row, place.column, std::move(message)); }
    void Warn(const std::string& file, int row, int column, std::string message)
    {
        m_Errors.push_back({file, row, column, std::move(message), true});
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

    // A cell names a file below its subfolder: an absolute path or a ".." step
    // would reach past the novel's folder, whose files alone go into the bundle.
    static bool NamesAPlaceBelow(const std::string& name)
    {
        const fs::path relative(name);
        if (relative.has_root_path())
            return false;
        for (const fs::path& part : relative)
            if (part == "..")
                return false;
        return true;
    }
    // Whether the file, links followed, lies in the novel's folder.
    bool LiesInFolder(const fs::path& file) const
    {
        std::error_code ignored;
        const fs::path root = fs::weakly_canonical(m_Folder, ignored);
        const fs::path real = fs::weakly_canonical(file, ignored);
        return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
    }
    // The file under the folder the sheets name it in, whatever of the given
    // extensions it has; empty when there is none.
    fs::path FoundFile(const std::string& subfolder, const std::string& name,
                       std::initializer_list<const char*> extensions) const
    {
        if (!NamesAPlaceBelow(name))
            return {};
        const fs::path stem = m_Folder / subfolder / fs::path(name).replace_extension();
        for (const char* extension : extensions)
            if (IsRegularFile(fs::path(stem).concat(extension)))
                return fs::path(stem).concat(extension);
        return {};
    }
    bool HasFile(const std::string& subfolder, const std::string& name, std::initializer_list<const char*> extensions)
    {
        const fs::path found = FoundFile(subfolder, name, extensions);
        return !found.empty() && LiesInFolder(found);
    }
    bool HasPicture(const std::string& subfolder, const std::string& name)
    {
        return HasFile(subfolder, name, {".png", ".jpg", ".jpeg"});
    }
    bool HasSound(const std::string& subfolder, const std::string& name)
    {
        return HasFile(subfolder, name, {".ogg", ".mp3", ".wav"});
    }
    // A fault for a name leading out of the novel's folder; false when it stays in.
    bool FaultWhenOutside(const Place& place, const std::string& subfolder, const std::string& name,
                          const fs::path& found)
    {
        if (NamesAPlaceBelow(name) && (found.empty() || LiesInFolder(found)))
            return false;
        Fault(place, "\"" + name + "\" names a file outside the novel's folder; name a file under " + subfolder +
                         "/ (the bundle holds only the folder's own files)");
        return true;
    }

    void NeedsPicture(const Place& place, const std::string& subfolder, const std::string& name)
    {
        if (name.empty() || FaultWhenOutside(place, subfolder, name, FoundFile(subfolder, name, {".png", ".jpg", ".jpeg"})))
            return;
        if (!HasPicture(subfolder, name))
            Fault(place, "no picture \"" + name + "\": expected " + subfolder + "/" +
                             fs::path(name).replace_extension().string() + ".png (or .jpg) in the novel's folder");
    }
    void NeedsSound(const Place& place, const std::string& subfolder, const std::string& name)
    {
        if (name.empty() || FaultWhenOutside(place, subfolder, name, FoundFile(subfolder, name, {".ogg", ".mp3", ".wav"})))
            return;
        if (!HasSound(subfolder, name))
            Fault(place, "no sound \"" + name + "\": expected " + subfolder + "/" +
                             fs::path(name).replace_extension().string() + ".ogg (or .mp3 or .wav) in the novel's folder");
    }
    void NeedsModel(const Place& place, const std::string& name)
    {
        const fs::path file = m_Folder / Marot2DFolder() / name;
        if (FaultWhenOutside(place, Marot2DFolder(), name, IsRegularFile(file) ? file : fs::path()))
            return;
        if (!IsRegularFile(file))
            Fault(place, "no Marot2D model \"" + name + "\": expected its description at " + Marot2DFolder() + "/" +
                             name + " in the novel's folder");
        else if (const std::string& fault = ModelFault(name); !fault.empty())
            Fault(place, "the Marot2D model \"" + name + "\" does not load in the player: " + fault);
    }
    static std::string Marot2DFolder() { return "Marot2D"; }

private:
    // Each model read once, however many rows name it.
    const std::string& ModelFault(const std::string& name)
    {
        auto it = m_ModelFaults.find(name);
        if (it == m_ModelFaults.end())
            it = m_ModelFaults.emplace(name, Marot2DModelFault(m_Folder / Marot2DFolder(), name)).first;
        return it->second;
    }

    fs::path m_Folder;
    std::vector<AuthorError>& m_Errors;
    std::map<std::string, std::string> m_ModelFaults;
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

const Zurad::AdvVocabulary::CommandWord* FindCommand(const std::string& keyword)
{
    for (const auto& command : Zurad::AdvVocabulary::kCommands)
        if (Lower(std::string(command.keyword)) == Lower(keyword))
            return &command;
    return nullptr;
}

bool IsFunction(const std::string& name)
{
    for (const auto& function : Zurad::AdvVocabulary::kFunctions)
        if (function.name == name)
            return true;
    return false;
}

// The names an expression reads or sets; each must be a parameter of the Param
// sheet (or a function followed by its arguments). Parentheses must pair and the
// text must not end in an operator.
std::string ExpressionFault(const std::string& expression, const std::set<std::string>& parameters)
{
    int depth = 0;
    for (size_t i = 0; i < expression.size();)
    {
        const char c = expression[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
        {
            // A number, its decimals and exponent with it.
            while (i < expression.size() && (std::isalnum(static_cast<unsigned char>(expression[i])) || expression[i] == '.'))
                ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            size_t end = i;
            while (end < expression.size() &&
                   (std::isalnum(static_cast<unsigned char>(expression[end])) || expression[end] == '_'))
                ++end;
            const std::string name = expression.substr(i, end - i);
            const bool call = end < expression.size() && expression[end] == '(';
            if (name != "true" && name != "false" && !parameters.contains(name) && !(call && IsFunction(name)))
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

// The player reads numbers with the class library's parsers: the build checks
// them with the same ones, so a cell that builds also plays. A number the
// player would take as infinite or not a number is refused here as well: no
// time, position or size of a sheet means one.
bool IsNumber(const std::string& text)
{
    float value = 0;
    return !text.empty() && System::Single::TryParse(ri2var::StringNew(text.c_str()), value) && std::isfinite(value);
}

bool IsWholeNumber(const std::string& text)
{
    int32_t value = 0;
    return !text.empty() && System::Int32::TryParse(ri2var::StringNew(text.c_str()), value);
}

// What an argument column of a command holds, as the scenario vocabulary names it
// ("Arg6 fade time", "Arg1 label", "Arg3 layer", ...).
enum class ArgumentKind
{
    Other,
    Number,
    Expression,
    Label,
    Layer,
    Texture,
    Sound,
};

ArgumentKind KindOfArgument(const std::string& description)
{
    static const std::set<std::string> kNumbers = {"time",   "fade time", "fade-in time", "fade-out time", "time limit",
                                                   "time-out", "seconds", "x",            "y",             "width",
                                                   "height", "rate"};
    if (kNumbers.contains(description))
        return ArgumentKind::Number;
    if (description == "condition" || description == "expression" || description == "value expression")
        return ArgumentKind::Expression;
    if (description == "label" || description == "jump label" || description == "return label")
        return ArgumentKind::Label;
    if (description == "layer")
        return ArgumentKind::Layer;
    if (description == "texture")
        return ArgumentKind::Texture;
    if (description == "sound")
        return ArgumentKind::Sound;
    return ArgumentKind::Other;
}

// The command's argument columns and their kinds: "Arg1 sound, Arg6 fade-in time"
// gives {Arg1: Sound, Arg6: Number}.
std::vector<std::pair<std::string, ArgumentKind>> ArgumentColumns(const Zurad::AdvVocabulary::CommandWord& command)
{
    std::vector<std::pair<std::string, ArgumentKind>> columns;
    std::string text(command.columns);
    for (size_t start = 0; start < text.size();)
    {
        size_t comma = text.find(", ", start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string part = text.substr(start, comma - start);
        start = comma + 2;
        const size_t space = part.find(' ');
        if (!part.starts_with("Arg") || space != 4)
            continue;
        columns.emplace_back(part.substr(0, space), KindOfArgument(part.substr(space + 1)));
    }
    return columns;
}

bool IsMacroSheet(const std::string& name)
{
    return name.starts_with(Zurad::AdvVocabulary::kMacroSheetName);
}

// ---- What the sheets define ----

struct Definitions
{
    std::set<std::string> parameters;
    std::map<std::string, Place> labels; // "*name", and "**name" keyed "sheet**name"
    std::set<std::string> macros;
    std::set<std::string> layers;
    bool hasLayerSheet = false;
    std::set<std::string> textures;
    std::set<std::string> sounds;
    // Each 2D character's patterns ("" the default one); a Marot2D character's are its motions.
    std::map<std::string, std::set<std::string>> patterns;
    std::set<std::string> marot2dCharacters;

    bool HasLabel(const Sheet& sheet, const std::string& label) const
    {
        return labels.contains(label.starts_with("**") ? sheet.name + label : label);
    }
};

void DefineLabel(Definitions& defined, const Sheet& sheet, const std::string& label, const Place& place,
                 Checker& checker)
{
    const std::string key = label.starts_with("**") ? sheet.name + label : label;
    const auto [first, added] = defined.labels.emplace(key, place);
    if (!added)
        checker.Fault(place, "the label \"" + label + "\" is defined twice: first at " + PlaceText(first->second));
}

void DefineSettings(const Sheet& sheet, Definitions& defined, Checker& checker)
{
    // A Character row with an empty Character cell is the row above's character's.
    std::string character;
    for (size_t r = 1; r < sheet.rows.size(); ++r)
    {
        const Cells& row = sheet.rows[r];
        if (sheet.name == "Param" && !defined.parameters.insert(sheet.Cell(row, "Label")).second)
            checker.Fault(sheet.file, int(r) + 1, sheet.Column("Label"),
                          "the parameter \"" + sheet.Cell(row, "Label") + "\" is defined twice");
        else if (sheet.name == "Layer")
            defined.layers.insert(sheet.Cell(row, "LayerName"));
        else if (sheet.name == "Texture")
            defined.textures.insert(sheet.Cell(row, "Label"));
        else if (sheet.name == "Sound")
            defined.sounds.insert(sheet.Cell(row, "Label"));
        else if (sheet.name == "Character")
        {
            if (!sheet.Cell(row, "Character").empty())
                character = sheet.Cell(row, "Character");
            defined.patterns[character].insert(sheet.Cell(row, "Pattern"));
            if (sheet.Cell(row, "FileType") == Checker::Marot2DFolder())
                defined.marot2dCharacters.insert(character);
        }
    }
    defined.hasLayerSheet = defined.hasLayerSheet || sheet.name == "Layer";
}

Definitions Define(const std::vector<Sheet>& sheets, Checker& checker)
{
    Definitions defined;
    for (const Sheet& sheet : sheets)
    {
        if (SettingSheetColumns().contains(sheet.name))
        {
            DefineSettings(sheet, defined, checker);
            continue;
        }
        // A sheet's name is a label of its first row.
        defined.labels.emplace("*" + sheet.name, Place{sheet.file, 1, 0});
        for (size_t r = 1; r < sheet.rows.size(); ++r)
        {
            const std::string& command = sheet.Cell(sheet.rows[r], "Command");
            if (!command.starts_with("*"))
                continue;
            if (IsMacroSheet(sheet.name))
                defined.macros.insert(Lower(command.substr(1)));
            else
                DefineLabel(defined, sheet, command, Place{sheet.file, int(r) + 1, sheet.Column("Command")}, checker);
        }
    }
    return defined;
}

// ---- Rows ----

void CheckParamRow(const Sheet& sheet, const Cells& row, int rowNumber, Checker& checker)
{
    const std::string type = sheet.Cell(row, "Type");
    const std::string& value = sheet.Cell(row, "Value");
    const Place typePlace{sheet.file, rowNumber, sheet.Column("Type")};
    const Place valuePlace{sheet.file, rowNumber, sheet.Column("Value")};
    if (sheet.Cell(row, "Label").empty())
        checker.Fault(sheet.file, rowNumber, sheet.Column("Label"), "a parameter without a name (the Label cell)");
    if (type == "Int" && !value.empty() && !IsWholeNumber(value))
        checker.Fault(valuePlace, "the Int parameter's value \"" + value + "\" is not a whole number");
    else if (type == "Float" && !value.empty() && !IsNumber(value))
        checker.Fault(valuePlace, "the Float parameter's value \"" + value + "\" is not a number");
    else if (type == "Bool" && !value.empty() && Lower(value) != "true" && Lower(value) != "false")
        checker.Fault(valuePlace, "the Bool parameter's value \"" + value + "\" is neither true nor false");
    else if (type != "Int" && type != "Float" && type != "Bool" && type != "String")
        checker.Fault(typePlace, "unknown parameter type \"" + type + "\": expected Int, Float, Bool or String");
}

void CheckSettingRow(const Sheet& sheet, const Cells& row, int rowNumber, Checker& checker)
{
    const Place fileName{sheet.file, rowNumber, sheet.Column("FileName")};
    const Place thumbnail{sheet.file, rowNumber, sheet.Column("Thumbnail")};
    if (sheet.name == "Param")
        CheckParamRow(sheet, row, rowNumber, checker);
    else if (sheet.name == "Texture")
    {
        checker.NeedsPicture(fileName, TextureFolder(sheet.Cell(row, "Type")), sheet.Cell(row, "FileName"));
        checker.NeedsPicture(thumbnail, "Texture/Thumbnail", sheet.Cell(row, "Thumbnail"));
    }
    else if (sheet.name == "SceneGallery")
        checker.NeedsPicture(thumbnail, "Texture/Thumbnail", sheet.Cell(row, "Thumbnail"));
    else if (sheet.name == "Character" && sheet.Cell(row, "FileType") == Checker::Marot2DFolder())
        checker.NeedsModel(fileName, sheet.Cell(row, "FileName"));
    else if (sheet.name == "Character" && sheet.Cell(row, "FileType").empty())
        checker.NeedsPicture(fileName, "Texture/Character", sheet.Cell(row, "FileName"));
    else if (sheet.name == "Sound")
        checker.NeedsSound(fileName, SoundFolder(sheet.Cell(row, "Type")), sheet.Cell(row, "FileName"));
    else if (sheet.name == "Layer" && !sheet.Cell(row, "Order").empty() && !IsWholeNumber(sheet.Cell(row, "Order")))
        checker.Fault(sheet.file, rowNumber, sheet.Column("Order"),
                      "the layer's order \"" + sheet.Cell(row, "Order") + "\" is not a whole number");
}

// One argument cell of a scenario row against what its command's column holds.
void CheckArgument(const Sheet& sheet, const Place& place, const std::string& value, ArgumentKind kind,
                   const Definitions& defined, Checker& checker)
{
    if (value.empty() || (IsMacroSheet(sheet.name) && value.find('%') != std::string::npos))
        return;
    switch (kind)
    {
    case ArgumentKind::Number:
        if (!IsNumber(value))
            checker.Fault(place, "\"" + value + "\" is not a number: expected seconds or pixels, such as 0.5");
        break;
    case ArgumentKind::Expression:
        if (const std::string fault = ExpressionFault(value, defined.parameters); !fault.empty())
            checker.Fault(place, fault);
        break;
    case ArgumentKind::Label:
        if (value.starts_with("*") && !defined.HasLabel(sheet, value))
            checker.Fault(place, "jump to \"" + value + "\", a label no scenario sheet has");
        break;
    case ArgumentKind::Layer:
        if (defined.hasLayerSheet && !defined.layers.contains(value))
            checker.Fault(place, "the layer \"" + value + "\" is not a LayerName of the Layer sheet");
        break;
    case ArgumentKind::Texture:
        if (!defined.textures.contains(value) && !checker.HasPicture("Texture/BG", value) &&
            !checker.HasPicture("Texture/Event", value) && !checker.HasPicture("Texture/Sprite", value))
            checker.Fault(place, "no texture \"" + value +
                                     "\": expected a Label of the Texture sheet or a picture of that name under Texture/");
        break;
    case ArgumentKind::Sound:
        if (!defined.sounds.contains(value) && !checker.HasSound("Sound/BGM", value) &&
            !checker.HasSound("Sound/SE", value) && !checker.HasSound("Sound/Ambience", value) &&
            !checker.HasSound("Sound/Voice", value))
            checker.Fault(place, "no sound \"" + value +
                                     "\": expected a Label of the Sound sheet or a sound of that name under Sound/");
        break;
    case ArgumentKind::Other:
        break;
    }
}

// A character row with a pattern: a 2D character must have that pattern.
void CheckPattern(const Sheet& sheet, const Cells& row, int rowNumber, const Definitions& defined, Checker& checker)
{
    const std::string& character = sheet.Cell(row, "Arg1");
    const std::string& pattern = sheet.Cell(row, "Arg2");
    const auto patterns = defined.patterns.find(character);
    if (pattern.empty() || patterns == defined.patterns.end() || defined.marot2dCharacters.contains(character) ||
        patterns->second.contains(pattern))
        return;
    checker.Fault(sheet.file, rowNumber, sheet.Column("Arg2"),
                  "the character \"" + character + "\" has no pattern \"" + pattern + "\" in the Character sheet");
}

void CheckScenarioRow(const Sheet& sheet, const Cells& row, int rowNumber, const Definitions& defined,
                      Checker& checker)
{
    const std::string& command = sheet.Cell(row, "Command");
    if (command.starts_with("*") || command.starts_with("//"))
        return;
    // The novel's scene adds the debug-log command to the parser.
    if (command == Zurad::AdvVocabulary::kDebugLogCommand)
        return;
    const Zurad::AdvVocabulary::CommandWord* word = FindCommand(command.empty() ? "Character" : command);
    if (word == nullptr)
    {
        if (!defined.macros.contains(Lower(command)))
            checker.Fault(sheet.file, rowNumber, sheet.Column("Command"),
                          "unknown command \"" + command +
                              "\": expected a command of the scenario reference (Bg, Bgm, Selection, Jump, If, ...), "
                              "a *label, or an empty cell for a line of text");
        return;
    }
    for (const auto& [column, kind] : ArgumentColumns(*word))
        CheckArgument(sheet, Place{sheet.file, rowNumber, sheet.Column(column)}, sheet.Cell(row, column), kind, defined,
                      checker);
    if (word->index == Zurad::AdvVocabulary::kCharacterCommandIndex && !sheet.Cell(row, "Arg1").empty())
        CheckPattern(sheet, row, rowNumber, defined, checker);
    // A speaker needs no Character row (the line shows the name alone), but once
    // the Character sheet has rows, one it lacks is most likely misspelt.
    const std::string& speaker = sheet.Cell(row, "Arg1");
    if (word->index == Zurad::AdvVocabulary::kCharacterCommandIndex && !speaker.empty() && !defined.patterns.empty() &&
        !defined.patterns.contains(speaker))
        checker.Warn(sheet.file, rowNumber, sheet.Column("Arg1"),
                     "the speaker \"" + speaker + "\" is not in the Character sheet: the line shows the name \"" +
                         speaker + "\" without a picture");
    // Hiding a character the Character sheet lacks hides nothing.
    const std::string& hidden = sheet.Cell(row, "Arg1");
    if (word->keyword == "CharacterOff" && !hidden.empty() && !defined.patterns.empty() &&
        !defined.patterns.contains(hidden))
        checker.Fault(sheet.file, rowNumber, sheet.Column("Arg1"),
                      "the character \"" + hidden + "\" is not in the Character sheet: CharacterOff would hide nothing");
    checker.NeedsSound(Place{sheet.file, rowNumber, sheet.Column("Voice")}, "Sound/Voice", sheet.Cell(row, "Voice"));
}

// The columns macro rows read from the rows that call them ("%Mood" reads the
// calling row's Mood cell): a scenario sheet may have such columns of its own.
std::set<std::string> MacroArgumentColumns(const std::vector<Sheet>& sheets)
{
    std::set<std::string> columns;
    for (const Sheet& sheet : sheets)
        for (size_t r = 1; IsMacroSheet(sheet.name) && r < sheet.rows.size(); ++r)
            for (const std::string& cell : sheet.rows[r])
                for (size_t at = cell.find('%'); at != std::string::npos; at = cell.find('%', at + 1))
                {
                    size_t end = at + 1;
                    while (end < cell.size() && (std::isalnum(static_cast<unsigned char>(cell[end])) || cell[end] == '_'))
                        ++end;
                    columns.insert(cell.substr(at + 1, end - at - 1));
                }
    return columns;
}

// A header cell the player reads from no sheet of this kind: its cells would be
// left out unseen (a misspelt "Txet" beside the missing "Text"). The player
// copes, and a scenario sheet's other column may be a language's text, so it is
// a warning.
void CheckUnknownColumns(const Sheet& sheet, const std::set<std::string>& macroColumns, Checker& checker)
{
    if (sheet.rows.empty())
        return;
    const std::vector<std::string>& taken = TakenColumns(sheet.name);
    const bool scenario = !SettingSheetColumns().contains(sheet.name);
    std::string list;
    for (const std::string& name : taken)
        list += (list.empty() ? "" : ", ") + name;
    for (size_t i = 0; i < sheet.rows[0].size(); ++i)
    {
        const std::string& name = sheet.rows[0][i];
        if (name.empty() || std::find(taken.begin(), taken.end(), name) != taken.end() ||
            (scenario && macroColumns.contains(name)))
            continue;
        const std::string message = "unknown column \"" + name + "\": the " + sheet.name + " sheet takes " + list +
                                    (scenario ? " (and a language's name for the text in that language)" : "") +
                                    "; the player does not read the cells under it";
        checker.Warn(sheet.file, 1, int(i) + 1, message);
    }
}

// After a fault in the header the rows are still checked, so that one run shows
// their faults too, unless a column that tells what a row is is missing.
bool RowsCanBeChecked(const Sheet& sheet)
{
    static const std::map<std::string, std::vector<std::string>> kKeys = {
        {"Param", {"Label", "Type"}}, {"Texture", {"Type"}}, {"Sound", {"Type"}}};
    static const std::vector<std::string> kScenarioKeys = {"Command"};
    static const std::vector<std::string> kNone;
    const auto keys = kKeys.find(sheet.name);
    const std::vector<std::string>& needed =
        !SettingSheetColumns().contains(sheet.name) ? kScenarioKeys : keys != kKeys.end() ? keys->second : kNone;
    return std::all_of(needed.begin(), needed.end(), [&](const std::string& column) { return sheet.columns.contains(column); });
}

void CheckSheets(const std::vector<Sheet>& sheets, const Definitions& defined, Checker& checker)
{
    const std::set<std::string> macroColumns = MacroArgumentColumns(sheets);
    for (const Sheet& sheet : sheets)
    {
        const auto setting = SettingSheetColumns().find(sheet.name);
        CheckUnknownColumns(sheet, macroColumns, checker);
        if (!checker.HasColumns(sheet, setting != SettingSheetColumns().end() ? setting->second : kScenarioColumns) &&
            !RowsCanBeChecked(sheet))
            continue;
        for (size_t r = 1; r < sheet.rows.size(); ++r)
        {
            if (setting != SettingSheetColumns().end())
                CheckSettingRow(sheet, sheet.rows[r], int(r) + 1, checker);
            else
                CheckScenarioRow(sheet, sheet.rows[r], int(r) + 1, defined, checker);
        }
    }
}

// ---- Resources ----

std::string ResourceStem(const std::string& relative)
{
    return std::string(kNovelResourceFolder) + "/" + fs::path(relative).replace_extension().generic_string();
}

// The largest picture side the player's textures take.
constexpr int32_t kLargestPictureSide = 8192;

std::string SizeFault(uint64_t width, uint64_t height)
{
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels: a picture may be at most " +
           std::to_string(kLargestPictureSide) + " pixels on a side";
}

// The size a PNG's header or a JPEG's frame header gives, read before the
// picture is decoded: a decoder may refuse a picture too large for it, and the
// author is then told the size, not that the file is no picture. False when
// the bytes give none.
bool HeaderSize(const std::vector<uint8_t>& b, uint64_t& width, uint64_t& height)
{
    const auto big = [&](size_t at, int bytes)
    {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | b[at + size_t(i)];
        return value;
    };
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 24 && std::memcmp(b.data(), kPng, sizeof kPng) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
    {
        width = big(16, 4), height = big(20, 4);
        return true;
    }
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    // JPEG markers up to the frame header (SOF0 to SOF15 but DHT, JPG and DAC).
    for (size_t at = 2; at + 9 <= b.size();)
    {
        if (b[at] != 0xFF)
            return false;
        const uint8_t marker = b[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
        {
            height = big(at + 5, 2), width = big(at + 7, 2);
            return true;
        }
        at += 2 + size_t(big(at + 2, 2));
    }
    return false;
}

// The picture's file, kept as it is (the player decodes it when the story needs
// it), once the decoder has read it whole. The check decodes a row at a time:
// the build holds the file's bytes and one row, never the picture's pixels.
std::string ReadPicture(const fs::path& path, std::vector<uint8_t>& bytes)
{
    if (!ReadBytes(path, bytes))
        return "cannot be read";
    uint64_t width = 0, height = 0;
    if (HeaderSize(bytes, width, height) && (width > uint64_t(kLargestPictureSide) || height > uint64_t(kLargestPictureSide)))
        return SizeFault(width, height);
    int32_t decodedWidth = 0, decodedHeight = 0;
    if (!CheckImageBytes(bytes.data(), bytes.size(), decodedWidth, decodedHeight))
        return "is not a PNG or JPEG picture the decoder reads";
    if (decodedWidth > kLargestPictureSide || decodedHeight > kLargestPictureSide)
        return SizeFault(uint64_t(decodedWidth), uint64_t(decodedHeight));
    return {};
}

uint32_t Little(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | b[at + size_t(i)];
    return value;
}

// A PCM WAV file: its format chunk's channels and rate, its data chunk's frames.
// The player's decoder reads 8-, 16-, 24- and 32-bit samples, and plays what a
// file holds when its data chunk claims more (a file cut short, or one written
// as a stream, whose length says 0xFFFFFFFF): that is a warning.
std::string ReadWav(SampleSound& sound, std::string& warning)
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
            const uint32_t bits = Little(b, at + 22, 2);
            if (sound.channels < 1 || sound.frequency < 1 || blockAlign < 1)
                return "is a WAV file whose format chunk gives no channels, rate or frame size";
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return "is a WAV file of " + std::to_string(bits) +
                       "-bit samples, which the player does not read: store it as 8-, 16-, 24- or 32-bit PCM";
        }
        else if (std::memcmp(b.data() + at, "data", 4) == 0 && blockAlign > 0)
        {
            const size_t held = b.size() - at - 8;
            sound.frames = int32_t(std::min<size_t>(std::min<size_t>(size, held) / size_t(blockAlign), INT32_MAX));
            if (sound.frames > 0 && size > held)
                warning = "is a WAV file whose data chunk claims " + std::to_string(size) + " bytes" +
                          (size == 0xFFFFFFFFu ? " (a length never written)" : "") + " where the file holds " +
                          std::to_string(held) + ": the player plays those " + std::to_string(held) +
                          " bytes; store the whole sound";
            return sound.frames > 0 ? std::string() : "is a WAV file without samples";
        }
        at += 8 + size_t(size) + (size & 1);
    }
    return "is a WAV file without its format and data chunks";
}

std::string ReadOgg(const fs::path& path, SampleSound& sound)
{
    OggVorbis_File file;
    if (ov_fopen(path.string().c_str(), &file) != 0)
        return "is not an Ogg Vorbis file";
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (info != nullptr)
        sound.channels = info->channels, sound.frequency = int32_t(info->rate);
    sound.frames = int32_t(std::clamp<ogg_int64_t>(frames, 0, INT32_MAX));
    ov_clear(&file);
    constexpr int32_t kVorbis = 1;
    sound.compressionFormat = kVorbis;
    return sound.channels > 0 && sound.frequency > 0 && sound.frames > 0
               ? std::string()
               : "is an Ogg Vorbis file without samples the decoder reads";
}

// MPEG audio (MP3) through libmpg123: its format, and its length once the
// whole stream is scanned (a file without a length header has its frames counted).
std::string ReadMp3(const fs::path& path, SampleSound& sound)
{
    static const bool initialized = mpg123_init() == MPG123_OK;
    int failure = 0;
    mpg123_handle* handle = initialized ? mpg123_new(nullptr, &failure) : nullptr;
    if (handle == nullptr)
        return "cannot be read: the MP3 decoder does not start";
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    long rate = 0;
    int channels = 0, encoding = 0;
    off_t frames = 0;
    if (mpg123_open(handle, path.string().c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && mpg123_scan(handle) == MPG123_OK)
        frames = mpg123_length(handle);
    mpg123_close(handle);
    mpg123_delete(handle);
    if (rate <= 0 || channels < 1 || frames <= 0)
        return "is not an MP3 file the decoder reads";
    sound.channels = channels;
    sound.frequency = int32_t(rate);
    sound.frames = int32_t(std::min<off_t>(frames, INT32_MAX));
    constexpr int32_t kMp3 = 3;
    sound.compressionFormat = kMp3;
    return {};
}

std::string ReadSound(const fs::path& path, const std::string& relative, SampleSound& sound, std::string& warning)
{
    sound.resourcePath = ResourceStem(relative);
    sound.name = path.stem().string();
    if (!ReadBytes(path, sound.bytes))
        return "cannot be read";
    const std::string extension = Lower(path.extension().string());
    // The name's extension chooses the reader (and the format the bundle gives
    // the clip): a file of another format under it would be read as what it is not.
    const auto startsWith = [&](const char* magic)
    { return sound.bytes.size() >= 4 && std::memcmp(sound.bytes.data(), magic, 4) == 0; };
    const char* heldFormat = startsWith("RIFF") ? ".wav" : startsWith("OggS") ? ".ogg" : nullptr;
    if (heldFormat != nullptr && extension != heldFormat)
        return std::string("holds a ") + (startsWith("RIFF") ? "WAV" : "Ogg Vorbis") + " file, not what its name's " +
               extension + " says: name it " + path.stem().string() + heldFormat;
    if (extension == ".wav")
        return ReadWav(sound, warning);
    if (extension == ".ogg")
        return ReadOgg(path, sound);
    if (extension == ".mp3")
        return ReadMp3(path, sound);
    return "is no sound the player reads: store it as .ogg (Ogg Vorbis), .mp3 or .wav";
}

// ---- The manifest ----

std::string Trim(std::string text)
{
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}

constexpr int32_t kSmallestScreenSide = 16;
constexpr int32_t kLargestScreenSide = 8192;
constexpr const char kManifestFile[] = "novel.txt";
constexpr const char kManifestLines[] =
    "\"title = ...\", \"start = *label\", \"screen = WIDTH x HEIGHT\" or \"choice time limit = SECONDS\"";
constexpr float kLongestChoiceTimeLimit = 3600.0f;

// "1334 x 750": the screen's pixels, each side within the bounds.
bool ReadScreenSize(const std::string& value, int32_t& width, int32_t& height)
{
    const size_t by = value.find_first_of("xX");
    if (by == std::string::npos)
        return false;
    const std::string first = Trim(value.substr(0, by)), second = Trim(value.substr(by + 1));
    if (!IsWholeNumber(first) || !IsWholeNumber(second) || first.size() > 5 || second.size() > 5)
        return false;
    width = std::stoi(first), height = std::stoi(second);
    return width >= kSmallestScreenSide && height >= kSmallestScreenSide && width <= kLargestScreenSide &&
           height <= kLargestScreenSide;
}

// "10" or "7.5": seconds above 0, at most an hour.
bool ReadChoiceTimeLimit(const std::string& value, float& seconds)
{
    float read = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), read, std::chars_format::fixed);
    if (fault != std::errc() || end != value.data() + value.size() || !(read > 0) || read > kLongestChoiceTimeLimit)
        return false;
    seconds = read;
    return true;
}

// novel.txt: "key = value" lines; # starts a comment. A key given twice is a
// fault, so that the line read is never the one the author did not mean.
void ReadManifest(const fs::path& folder, NovelSource& novel, Checker& checker)
{
    std::vector<uint8_t> bytes;
    std::error_code ignored;
    const fs::file_status status = fs::status(folder / kManifestFile, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return; // reported with the folder's other special files, never opened
    if (!ReadBytes(folder / kManifestFile, bytes))
    {
        checker.Fault(kManifestFile, 0, 0, std::string("no manifest: expected novel.txt with ") + kManifestLines);
        return;
    }
    novel.title = fs::absolute(folder).filename().string();
    std::map<std::string, int> seen;
    const std::vector<std::string> lines = TextLines(WithoutByteOrderMark(std::string(bytes.begin(), bytes.end())));
    for (int row = 1; row <= int(lines.size()); ++row)
    {
        const std::string& line = lines[size_t(row) - 1];
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? "" : Trim(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : Trim(line.substr(equals + 1));
        const auto [first, added] = seen.emplace(key, row);
        if (!key.empty() && !added)
            checker.Fault(kManifestFile, row, 1,
                          "\"" + key + "\" is given twice: first on line " + std::to_string(first->second));
        else if (key == "title" && !value.empty())
            novel.title = value;
        else if (key == "start" && !value.empty())
            novel.startLabel = value;
        else if (key == "screen" && !ReadScreenSize(value, novel.screenWidth, novel.screenHeight))
            checker.Fault(kManifestFile, row, int(equals) + 2,
                          "the screen \"" + value + "\" is not WIDTH x HEIGHT in pixels, each from " +
                              std::to_string(kSmallestScreenSide) + " to " + std::to_string(kLargestScreenSide) +
                              " (such as 1334 x 750)");
        else if (key == "choice time limit" && !ReadChoiceTimeLimit(value, novel.choiceTimeLimit))
            checker.Fault(kManifestFile, row, int(equals) + 2,
                          "the choice time limit \"" + value + "\" is not a number of seconds above 0 and at most " +
                              std::to_string(int(kLongestChoiceTimeLimit)) + " (such as 10)");
        else if (key != "title" && key != "start" && key != "screen" && key != "choice time limit")
            checker.Fault(kManifestFile, row, 1, std::string("expected ") + kManifestLines + ", found \"" + line + "\"");
    }
}

// ---- The folder ----

// The largest sheet and cell the build takes. The player keeps every sheet's
// text in memory and lays out a page's text whole each time it shows it: a cell
// far beyond a page slows every frame showing it, and a sheet far beyond a book's
// scenarios takes memory many times its size to build.
constexpr uintmax_t kLargestSheetBytes = 8u << 20;
constexpr size_t kLargestCellBytes = 64u << 10;

// A cell past the limit, the first of the sheet's, as a fault at its place.
void CheckCellSizes(const Sheet& sheet, Checker& checker)
{
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (size_t c = 0; c < sheet.rows[r].size(); ++c)
            if (sheet.rows[r][c].size() > kLargestCellBytes)
            {
                checker.Fault(sheet.file, int(r) + 1, int(c) + 1,
                              "a cell of " + std::to_string(sheet.rows[r][c].size()) + " bytes: a cell may hold at most " +
                                  std::to_string(kLargestCellBytes) + " bytes; split the text over rows");
                return;
            }
}

// The sheets: the .tsv and .csv files at the folder's top.
std::vector<Sheet> ReadSheets(const fs::path& folder, Checker& checker)
{
    std::vector<Sheet> sheets;
    for (const fs::path& path : FolderFiles(folder))
    {
        const std::string extension = Lower(path.extension().string());
        if (path.parent_path() != folder || (extension != ".tsv" && extension != ".csv"))
            continue;
        const std::string relative = Relative(path, folder);
        std::error_code sizeError;
        if (const uintmax_t size = fs::file_size(path, sizeError); !sizeError && size > kLargestSheetBytes)
        {
            checker.Fault(relative, 0, 0,
                          "is " + std::to_string(size) + " bytes: a sheet may be at most " +
                              std::to_string(kLargestSheetBytes) + " bytes; split it into sheets");
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadBytes(path, bytes))
        {
            checker.Fault(relative, 0, 0, "cannot be read");
            continue;
        }
        const std::string text = WithoutByteOrderMark(std::string(bytes.begin(), bytes.end()));
        int unclosedRow = 0;
        Sheet sheet{relative, path.stem().string(), extension == ".csv" ? ParseCsv(text, unclosedRow) : ParseTsv(text), {}};
        if (unclosedRow > 0)
            checker.Fault(relative, unclosedRow, 0, "a cell's double quote is never closed: the rest of the sheet is in it");
        if (text.find('\0') != std::string::npos)
            checker.Fault(relative, 0, 0, "is no text sheet (it holds NUL bytes): save it as TSV or CSV text");
        else
            for (size_t r = 0; r < sheet.rows.size(); ++r)
            {
                const Cells& row = sheet.rows[r];
                const auto bad = std::find_if(row.begin(), row.end(), [](const std::string& cell)
                                              { return System::Text::FindInvalidUtf8(cell) != std::string_view::npos; });
                if (bad != row.end())
                    checker.Fault(relative, int(r) + 1, int(bad - row.begin()) + 1,
                                  "is not UTF-8 text: the player would show its bytes as \"\xEF\xBF\xBD\" (U+FFFD); "
                                  "save the sheet as UTF-8");
            }
        CheckCellSizes(sheet, checker);
        if (!sheet.rows.empty())
            for (size_t i = 0; i < sheet.rows[0].size(); ++i)
                if (!sheet.columns.emplace(sheet.rows[0][i], int(i)).second && !sheet.rows[0][i].empty())
                    checker.Fault(relative, 1, int(i) + 1,
                                  "the column \"" + sheet.rows[0][i] + "\" is in the header twice: only its first "
                                  "cells would be read");
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// The sheets as the engine reads them, and the chapter that lists them.
void AddSheets(const std::vector<Sheet>& sheets, NovelSource& novel)
{
    std::string chapter = "Book\tVersion\n";
    for (const Sheet& sheet : sheets)
    {
        novel.texts.emplace_back(std::string(kNovelResourceFolder) + "/" + sheet.name, TsvText(sheet));
        chapter += sheet.name + ".tsv\t0\n";
    }
    novel.texts.emplace_back(std::string(kNovelResourceFolder) + "/" + kNovelChapterName, chapter);
}

// A file at the folder's top the player does not read: the manifest, the input
// file and notes are the author's; anything else would be left out unseen.
bool IsTopFileKept(const std::string& relative)
{
    const std::string extension = Lower(fs::path(relative).extension().string());
    return extension == ".tsv" || extension == ".csv" || extension == ".txt" || extension == ".md";
}

// Pictures and sounds, and a Marot2D model's own files, kept at their paths.
void ReadResources(const fs::path& folder, NovelSource& novel, Checker& checker)
{
    for (const fs::path& path : FolderSpecialFiles(folder))
        checker.Fault(Relative(path, folder), 0, 0,
                      "is not a regular file (a named pipe, a device or a link to nothing): the novel's files are "
                      "plain files");
    for (const fs::path& path : FolderFiles(folder))
    {
        const std::string relative = Relative(path, folder);
        const std::string extension = Lower(path.extension().string());
        const std::string marot2d = Checker::Marot2DFolder() + "/";
        if (relative.starts_with("Texture/") || (relative.starts_with(marot2d) && extension == ".png"))
        {
            std::vector<uint8_t> bytes;
            if (const std::string fault = ReadPicture(path, bytes); !fault.empty())
                checker.Fault(relative, 0, 0, fault);
            else
                novel.pictures.emplace_back(ResourceStem(relative), std::string(bytes.begin(), bytes.end()));
        }
        else if (relative.starts_with("Sound/"))
        {
            SampleSound sound;
            std::string warning;
            if (const std::string fault = ReadSound(path, relative, sound, warning); !fault.empty())
                checker.Fault(relative, 0, 0, fault);
            else
                novel.sounds.push_back(std::move(sound));
            if (!warning.empty())
                checker.Warn(relative, 0, 0, warning);
        }
        else if (relative.starts_with(marot2d))
        {
            std::vector<uint8_t> bytes;
            if (!ReadBytes(path, bytes))
                checker.Fault(relative, 0, 0, "cannot be read");
            novel.texts.emplace_back(ResourceStem(relative), std::string(bytes.begin(), bytes.end()));
        }
        else if (relative.find('/') != std::string::npos)
            checker.Fault(relative, 0, 0,
                          "is in no folder the novel reads: pictures go under Texture/, sounds under Sound/, "
                          "Marot2D models under Marot2D/");
        else if (!IsTopFileKept(relative))
            checker.Fault(relative, 0, 0,
                          "is not read: sheets are .tsv or .csv files, the manifest is novel.txt, pictures and "
                          "sounds go under Texture/ and Sound/");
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
    return where + ": " + (error.warning ? "warning: " : "") + error.message;
}

size_t AuthorFaultCount(const std::vector<AuthorError>& errors)
{
    return size_t(std::count_if(errors.begin(), errors.end(), [](const AuthorError& error) { return !error.warning; }));
}

bool ReadAuthorManifest(const std::string& folder, NovelSource& novel, std::vector<AuthorError>& errors)
{
    Checker checker(AuthorFolderPath(folder), errors);
    const size_t before = AuthorFaultCount(errors);
    ReadManifest(AuthorFolderPath(folder), novel, checker);
    return AuthorFaultCount(errors) == before;
}

bool ReadAuthorFolder(const std::string& folderText, NovelSource& novel, std::vector<AuthorError>& errors)
{
    const fs::path folder = AuthorFolderPath(folderText);
    Checker checker(folder, errors);
    std::error_code failure;
    if (!fs::is_directory(folder, failure))
    {
        checker.Fault(folderText, 0, 0, "is no folder");
        return false;
    }
    ReadManifest(folder, novel, checker);
    const std::vector<Sheet> sheets = ReadSheets(folder, checker);
    const Definitions defined = Define(sheets, checker);
    CheckSheets(sheets, defined, checker);
    if (!defined.labels.contains(novel.startLabel))
        checker.Fault(kManifestFile, 0, 0, "the story starts at \"" + novel.startLabel +
                                                "\", a label no scenario sheet has (start = *label names another)");
    AddSheets(sheets, novel);
    ReadResources(folder, novel, checker);
    std::stable_sort(errors.begin(), errors.end(), [](const AuthorError& a, const AuthorError& b)
                     { return std::tie(a.file, a.row, a.column) < std::tie(b.file, b.row, b.column); });
    return AuthorFaultCount(errors) == 0;
}

std::string AuthorFolderFingerprint(const std::string& folderText)
{
    const fs::path folder = AuthorFolderPath(folderText);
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
