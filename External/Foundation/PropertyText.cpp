/*
 * Turns property dictionaries into line-based text and back. Writing appends recursively to one
 * string, with AppendValue putting a type word before each value and AppendQuoted escaping keys
 * and strings. Reading splits the text at line feeds and gives each entry line to its own
 * LineParser, whose methods advance one shared position and return false at the first error. The
 * type words and escapes written here must stay in step with those ParseValue and ParseQuoted
 * accept, or saved files stop loading.
 */
#include "External/Foundation/PropertyText.h"

#include <charconv>
#include <cstdio>

namespace
{
// Bounds the recursion of ParseValue, and so the stack that a deeply nested line can use. Only the
// parser checks it; AppendValue writes whatever depth it is given.
const int kMaxNestingDepth = 64;

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed and get
    // caught by the control-byte test below.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            // Escaping line feeds keeps an entry on one line, which ParsePropertyText relies on
            // when it splits the text.
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
            {
                // Room for a backslash, 'x', two digits and the terminating null: byte 0x1F
                // becomes "\x1F".
                char escape[5];
                std::snprintf(escape, sizeof(escape), "\\x%02X", c);
                out += escape;
            }
            else
            {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Appends the type word and the value, calling itself for the items of arrays and dictionaries. An
// array of two strings comes out as: array [string "ja", string "en"].
void AppendValue(std::string& out, const PropertyValue& value)
{
    char number[64];
    switch (value.GetKind())
    {
    case PropertyValue::Kind::String:
        out += "string ";
        AppendQuoted(out, value.StringValue());
        break;
    case PropertyValue::Kind::Integer:
    {
        auto result = std::to_chars(number, number + sizeof(number), value.IntegerValue());
        out += "integer ";
        out.append(number, result.ptr);
        break;
    }
    case PropertyValue::Kind::Real:
    {
        // Without a format argument to_chars gives the shortest text that reads back to the same
        // double, and it ignores the locale, so the decimal separator is always a point.
        auto result = std::to_chars(number, number + sizeof(number), value.DoubleValue());
        out += "real ";
        out.append(number, result.ptr);
        break;
    }
    case PropertyValue::Kind::Boolean:
        out += value.BoolValue() ? "boolean true" : "boolean false";
        break;
    case PropertyValue::Kind::Array:
    {
        out += "array [";
        bool first = true;
        for (const PropertyValue& item : value.ArrayValue())
        {
            if (!first)
                out += ", ";
            first = false;
            AppendValue(out, item);
        }
        out += ']';
        break;
    }
    case PropertyValue::Kind::Dictionary:
    {
        out += "dictionary {";
        bool first = true;
        for (const auto& [key, item] : value.DictionaryValue())
        {
            if (!first)
                out += ", ";
            first = false;
            AppendQuoted(out, key);
            out += " = ";
            AppendValue(out, item);
        }
        out += '}';
        break;
    }
    case PropertyValue::Kind::Data:
    {
        static const char kHex[] = "0123456789abcdef";
        out += "data <";
        for (uint8_t byte : value.DataValue())
        {
            // The high half of the byte comes first: 0x7A gives '7' and then 'a'. ParseData reads
            // the pairs in the same order.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        out += '>';
        break;
    }
    case PropertyValue::Kind::Date:
    {
        auto result = std::to_chars(number, number + sizeof(number), value.DateValue());
        out += "date ";
        out.append(number, result.ptr);
        break;
    }
    case PropertyValue::Kind::Integer32:
    {
        auto result = std::to_chars(number, number + sizeof(number), value.IntValue());
        out += "integer32 ";
        out.append(number, result.ptr);
        break;
    }
    case PropertyValue::Kind::Real32:
    {
        // Narrowing back to float picks the float overload of to_chars. A stored 0.1f is then
        // written as "0.1" and not with the extra digits of its double value.
        auto result = std::to_chars(number, number + sizeof(number), float(value.DoubleValue()));
        out += "real32 ";
        out.append(number, result.ptr);
        break;
    }
    }
}

// Returns the value of a hex digit in either case, or -1 for other characters, which callers test
// for before combining two digits.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads one line of the format; positions are within that line.
class LineParser
{
public:
    // Holds a view only, so the text must outlive the parser.
    explicit LineParser(std::string_view line) : m_Line(line) {}

    bool ParseEntry(std::string& key, PropertyValue& value)
    {
        SkipSpaces();
        if (!ParseQuoted(key))
            return false;
        SkipSpaces();
        if (!Expect('='))
            return false;
        // The outermost value has depth 0; each array or dictionary parses its items one level
        // deeper.
        if (!ParseValue(value, 0))
            return false;
        SkipSpaces();
        // The whole line must be used up. A comment after a value is therefore an error: '#'
        // starts one only as the first non-blank character of a line.
        if (m_Position != m_Line.size())
            return Fail("unexpected text after the value");
        return true;
    }

    const std::string& Error() const { return m_Error; }

private:
    bool Fail(const char* message)
    {
        // Keeps the first message, which is the one closest to the actual error.
        if (m_Error.empty())
            m_Error = message;
        return false;
    }

    void SkipSpaces()
    {
        while (m_Position < m_Line.size() && (m_Line[m_Position] == ' ' || m_Line[m_Position] == '\t'))
            ++m_Position;
    }

    bool Expect(char c)
    {
        SkipSpaces();
        if (m_Position >= m_Line.size() || m_Line[m_Position] != c)
        {
            m_Error = std::string("expected '") + c + "'";
            return false;
        }
        ++m_Position;
        return true;
    }

    // Returns the characters up to a blank or a delimiter, without consuming the delimiter.
    // "array[" thus gives "array" and leaves '[' for Expect. The result is empty when a delimiter
    // or the end of the line comes next, so callers must reject an empty word.
    std::string_view Word()
    {
        SkipSpaces();
        size_t start = m_Position;
        while (m_Position < m_Line.size() && m_Line[m_Position] != ' ' && m_Line[m_Position] != '\t' &&
               std::string_view(",[]{}<>=\"").find(m_Line[m_Position]) == std::string_view::npos)
            ++m_Position;
        return m_Line.substr(start, m_Position - start);
    }

    // Reads a quoted string and undoes the escapes of AppendQuoted. On failure `out` may hold the
    // part read so far.
    bool ParseQuoted(std::string& out)
    {
        out.clear();
        SkipSpaces();
        if (m_Position >= m_Line.size() || m_Line[m_Position] != '"')
            return Fail("expected a quoted string");
        ++m_Position;
        while (m_Position < m_Line.size())
        {
            char c = m_Line[m_Position++];
            if (c == '"')
                return true;
            if (c != '\\')
            {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (m_Position >= m_Line.size())
                break;
            char escape = m_Line[m_Position++];
            switch (escape)
            {
            case '\\':
            case '"':
                out += escape;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x':
            {
                // Both digits are checked against the end of the line before they are read. "\x41"
                // gives 4 * 16 + 1 = 65, the letter 'A'.
                int high = m_Position < m_Line.size() ? HexDigit(m_Line[m_Position]) : -1;
                int low = m_Position + 1 < m_Line.size() ? HexDigit(m_Line[m_Position + 1]) : -1;
                if (high < 0 || low < 0)
                    return Fail("\\x needs two hex digits");
                out += static_cast<char>(high * 16 + low);
                m_Position += 2;
                break;
            }
            default:
                return Fail("unknown escape in a quoted string");
            }
        }
        return Fail("unterminated quoted string");
    }

    // Reads the type word and then the value in the form that word calls for. `value` is assigned
    // only on success.
    bool ParseValue(PropertyValue& value, int depth)
    {
        std::string_view type = Word();
        if (type == "string")
        {
            std::string text;
            if (!ParseQuoted(text))
                return false;
            value = PropertyValue(std::move(text));
            return true;
        }
        if (type == "integer")
        {
            int64_t number = 0;
            if (!ReadNumber(number))
                return Fail("not a 64-bit integer");
            value = PropertyValue::Integer(number);
            return true;
        }
        if (type == "integer32")
        {
            int32_t number = 0;
            if (!ReadNumber(number))
                return Fail("not a 32-bit integer");
            value = PropertyValue::Integer32(number);
            return true;
        }
        // Both kinds are read as a double; only the message and the kind of the result differ.
        if (type == "real" || type == "date")
        {
            double number = 0;
            if (!ReadNumber(number))
                return Fail(type == "real" ? "not a real number" : "a date is seconds since 2001-01-01");
            value = type == "real" ? PropertyValue::Real(number) : PropertyValue::Date(number);
            return true;
        }
        if (type == "real32")
        {
            float number = 0;
            if (!ReadNumber(number))
                return Fail("not a 32-bit real number");
            value = PropertyValue::Real32(number);
            return true;
        }
        if (type == "data")
            return ParseData(value);
        if (type == "boolean")
        {
            std::string_view word = Word();
            if (word != "true" && word != "false")
                return Fail("a boolean is true or false");
            value = PropertyValue::Boolean(word == "true");
            return true;
        }
        if (type == "array")
            return ParseArray(value, depth);
        if (type == "dictionary")
            return ParseDictionary(value, depth);
        return Fail("unknown value type (string, integer, integer32, real, real32, boolean, date, data, array or "
                    "dictionary)");
    }

    template <typename Number> bool ReadNumber(Number& number)
    {
        std::string_view digits = Word();
        auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The whole word must be a number that fits the type. "12abc" and "2.5" fail as integers
        // because characters are left over, and 3000000000 fails as a 32-bit integer because it is
        // out of range. from_chars also rejects a leading '+'.
        return !digits.empty() && result.ec == std::errc() && result.ptr == digits.data() + digits.size();
    }

    bool ParseData(PropertyValue& value)
    {
        if (!Expect('<'))
            return false;
        std::vector<uint8_t> bytes;
        // Takes two digits at a time, with no blanks between them. In "<abc>" the second pair is
        // 'c' and '>', which fails as an odd digit; in "<ab" the loop ends and Expect reports the
        // absent '>'.
        while (m_Position + 1 < m_Line.size() && m_Line[m_Position] != '>')
        {
            int high = HexDigit(m_Line[m_Position]), low = HexDigit(m_Line[m_Position + 1]);
            if (high < 0 || low < 0)
                return Fail("data is pairs of hex digits between '<' and '>'");
            bytes.push_back(uint8_t(high * 16 + low));
            m_Position += 2;
        }
        if (!Expect('>'))
            return false;
        value = PropertyValue::Data(std::move(bytes));
        return true;
    }

    bool ParseDictionary(PropertyValue& value, int depth)
    {
        // Depth counts from 0, so 64 containers inside one another pass and the 65th is refused.
        if (depth >= kMaxNestingDepth)
            return Fail("values nested too deeply");
        if (!Expect('{'))
            return false;
        PropertyDictionary entries;
        SkipSpaces();
        // The empty dictionary is handled apart because the loop below demands an entry first. For
        // the same reason a comma before the closing brace is an error.
        if (m_Position < m_Line.size() && m_Line[m_Position] == '}')
        {
            ++m_Position;
            value = PropertyValue::Dictionary(std::move(entries));
            return true;
        }
        for (;;)
        {
            std::string key;
            PropertyValue item;
            if (!ParseQuoted(key) || !Expect('=') || !ParseValue(item, depth + 1))
                return false;
            // emplace leaves the first entry in place and reports the duplicate, which fails the
            // line instead of silently choosing one of the values.
            if (!entries.emplace(std::move(key), std::move(item)).second)
                return Fail("a key appears twice in a dictionary");
            SkipSpaces();
            if (m_Position < m_Line.size() && m_Line[m_Position] == ',')
            {
                ++m_Position;
                continue;
            }
            if (!Expect('}'))
                return false;
            value = PropertyValue::Dictionary(std::move(entries));
            return true;
        }
    }

    // Works like ParseDictionary, with the same depth limit, but its items have no keys. "[]" is
    // accepted, while in "[integer 1,]" the text after the comma is read as a value without a type
    // word and fails.
    bool ParseArray(PropertyValue& value, int depth)
    {
        if (depth >= kMaxNestingDepth)
            return Fail("values nested too deeply");
        if (!Expect('['))
            return false;
        std::vector<PropertyValue> items;
        SkipSpaces();
        if (m_Position < m_Line.size() && m_Line[m_Position] == ']')
        {
            ++m_Position;
            value = PropertyValue::Array(std::move(items));
            return true;
        }
        for (;;)
        {
            PropertyValue item;
            if (!ParseValue(item, depth + 1))
                return false;
            items.push_back(std::move(item));
            SkipSpaces();
            if (m_Position < m_Line.size() && m_Line[m_Position] == ',')
            {
                ++m_Position;
                continue;
            }
            if (!Expect(']'))
                return false;
            value = PropertyValue::Array(std::move(items));
            return true;
        }
    }

    std::string_view m_Line;
    size_t m_Position = 0;
    std::string m_Error;
};
} // namespace

std::string WritePropertyText(const PropertyDictionary& dictionary)
{
    // Reads back as a comment, since ParsePropertyText skips lines that start with '#'.
    std::string out = "# property text 1\n";
    for (const auto& [key, value] : dictionary)
    {
        AppendQuoted(out, key);
        out += " = ";
        AppendValue(out, value);
        out += '\n';
    }
    return out;
}

bool ParsePropertyText(std::string_view text, PropertyDictionary& dictionary, std::string& error)
{
    dictionary.clear();
    size_t lineStart = 0;
    // The counter also advances over blank and comment lines, so the number in an error matches
    // what an editor shows.
    for (int lineNumber = 1; lineStart < text.size(); ++lineNumber)
    {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // For a last line without a line feed this goes past the end of the text and stops the
        // loop.
        lineStart = lineEnd + 1;
        // Accepts files with CRLF line ends. No string content is lost, since the writer escapes
        // carriage returns.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;

        LineParser parser(line);
        std::string key;
        PropertyValue value;
        if (!parser.ParseEntry(key, value))
        {
            error = "line " + std::to_string(lineNumber) + ": " + parser.Error();
            dictionary.clear();
            return false;
        }
        // Duplicate keys fail the whole text, as they do inside a dictionary value. The entries
        // already read are dropped, so callers do not see a partial result.
        if (!dictionary.emplace(std::move(key), std::move(value)).second)
        {
            error = "line " + std::to_string(lineNumber) + ": the key appears twice";
            dictionary.clear();
            return false;
        }
    }
    error.clear();
    return true;
}

bool ParsePropertyList(std::string_view text, PropertyDictionary& dictionary, std::string& error)
{
    dictionary.clear();
    const size_t open = text.find("<plist");
    // A failed search is passed along as npos, so that no later search starts from an invalid
    // position and the one test below covers every case.
    const size_t tagEnd = open == std::string_view::npos ? open : text.find('>', open);
    const size_t close = tagEnd == std::string_view::npos ? tagEnd : text.find("</plist>", tagEnd);
    // Only blanks and line ends may precede the opening tag. What follows the closing tag is not
    // examined.
    if (open == std::string_view::npos || text.find_first_not_of(" \t\r\n") != open ||
        close == std::string_view::npos)
    {
        error = "a property list is framed by \"<plist ...>\" and \"</plist>\"";
        return false;
    }
    // Line numbers in errors count from the line on which the opening tag ends, because the text
    // passed on starts right after its '>'.
    return ParsePropertyText(text.substr(tagEnd + 1, close - tagEnd - 1), dictionary, error);
}
