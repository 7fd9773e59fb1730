/*
 * Turns markup into a flat list of format changes and replays such a list as a stack of styles.
 * ParseRichText walks the text once, asks ReadTag at each position and jumps past every tag it
 * recognises; a '<' that starts no tag stays ordinary text. The finished list is then checked for
 * nesting, and one mismatch drops all changes, so a caller gets a balanced list or an empty one.
 * TextFormatStack takes the changes in text order: an opening tag pushes a modified copy of the
 * top, a closing one pops it.
 */
#include "Runtime/TextRendering/RichText.h"

#include <cstdlib>
#include <string>

namespace
{
// Tag names in the order they are tried; the last four are only attributes of
// "quad" (as tags they make the markup invalid).
enum TagName : int32_t
{
    kTagB,
    kTagI,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    // These four stay last and in this order: ReadTag tests tag >= kTagX, and ReadQuadAttributes
    // indexes its field array with attribute - kTagX.
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount,
};
// Both arrays are indexed by TagName, so a new tag needs an entry in each. Names must be lower
// case, because NameMatches lowers only the text.
const char* const kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int32_t kTagFlags[kTagCount] = {
    kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage, 0, 0, 0, 0};

uint16_t LowerAscii(uint16_t c)
{
    return (c >= 'A' && c <= 'Z') ? uint16_t(c + 32) : c;
}

// Whether the name stands at position p (ASCII case ignored, never past the end).
bool NameMatches(const uint16_t* text, size_t length, size_t p, const char* name)
{
    for (size_t k = 0; name[k] != '\0'; ++k)
    {
        if (p + k >= length || LowerAscii(text[p + k]) != uint16_t(name[k]))
            return false;
    }
    return true;
}

size_t NameLength(int32_t tag)
{
    return std::char_traits<char>::length(kTagNames[tag]);
}

// The first name matching at p and followed by an accepted terminator, or -1.
int32_t MatchTagName(const uint16_t* text, size_t length, size_t p, bool closing)
{
    for (int32_t tag = 0; tag < kTagCount; ++tag)
    {
        if (!NameMatches(text, length, p, kTagNames[tag]))
            continue;
        const size_t after = p + NameLength(tag);
        if (after >= length)
            continue;
        const uint16_t next = text[after];
        // The name must be whole: in "<big>" the "b" matches, but the 'i' after it is no
        // terminator. A closing tag takes no value, so '=' is refused there; a space is accepted
        // after "quad", where attributes follow.
        if (next == '>' || (next == '=' && !closing) || (next == ' ' && tag == kTagQuad))
            return tag;
    }
    return -1;
}

// The value after a name: empty when no '=' follows. Quotes around a value of at
// least three characters are dropped.
std::string ReadValue(const uint16_t* text, size_t length, size_t& p, bool insideQuad)
{
    std::string value;
    if (p >= length || text[p] != '=')
        return value;
    ++p;
    // Inside a quad a space ends the value even between quotes. p is left on the stopping
    // character, and just the low byte of each code unit is kept.
    while (p < length && text[p] != '>' && !(insideQuad && text[p] == ' '))
        value.push_back(char(text[p++] & 0xFF));
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

void ReadColor(const std::string& value, TextFormatChange& change)
{
    // A value that does not parse gives opaque white; the tag still counts as a colour change and
    // needs its closing tag.
    if (!ParseHTMLColor(value, change.color))
        change.color = ColorRGBA8{255, 255, 255, 255};
}

void ReadQuadAttributes(const uint16_t* text, size_t length, size_t& p, TextFormatChange& change)
{
    while (p < length && text[p] != '>')
    {
        int32_t attribute = -1;
        for (int32_t tag = 0; tag < kTagCount; ++tag)
        {
            const size_t after = p + NameLength(tag);
            // The '=' must follow the name directly; anything else is stepped over one character
            // at a time, so "width = 2" sets nothing.
            if (NameMatches(text, length, p, kTagNames[tag]) && after < length && text[after] == '=')
            {
                attribute = tag;
                break;
            }
        }
        if (attribute < 0)
        {
            ++p;
            continue;
        }
        p += NameLength(attribute);
        const std::string value = ReadValue(text, length, p, true);
        char* end = nullptr;
        switch (attribute)
        {
        case kTagColor:
            change.flags |= kFormatColor;
            ReadColor(value, change);
            break;
        case kTagSize:
            change.flags |= kFormatSize;
            change.size = int32_t(std::atol(value.c_str()));
            break;
        case kTagMaterial:
            change.flags |= kFormatMaterial;
            change.material = int32_t(std::atol(value.c_str()));
            break;
        case kTagX:
        case kTagY:
        case kTagWidth:
        case kTagHeight:
        {
            const float number = std::strtof(value.c_str(), &end);
            // A value without a number leaves the field at its default, 0 for x and y and 1 for
            // width and height.
            if (end == value.c_str())
                break;
            float* fields[] = {&change.x, &change.y, &change.width, &change.height};
            *fields[attribute - kTagX] = number;
            break;
        }
        default: // "b", "i" and "quad" as attributes mean nothing
            break;
        }
    }
}

// Recognises a tag at p; false when there is none.
bool ReadTag(const uint16_t* text, size_t length, size_t p, TextFormatChange& change, size_t& last)
{
    if (text[p] != '<' || p + 1 >= length)
        return false;
    const bool closing = text[p + 1] == '/';
    size_t position = p + (closing ? 2 : 1);
    const int32_t tag = MatchTagName(text, length, position, closing);
    if (tag < 0)
        return false;
    position += NameLength(tag);
    change = TextFormatChange{};
    change.start = int32_t(p);
    // An attribute name used as a tag, such as "<x>", becomes a closing change with no other flag.
    // No opener has empty flags, so IsProperlyNested rejects the whole text.
    if (closing)
        change.flags = kFormatClosing | kTagFlags[tag];
    else if (tag >= kTagX)
        change.flags = kFormatClosing;
    else
    {
        change.flags = kTagFlags[tag];
        switch (tag)
        {
        case kTagColor:
            ReadColor(ReadValue(text, length, position, false), change);
            break;
        case kTagSize:
            change.size = int32_t(std::atol(ReadValue(text, length, position, false).c_str()));
            break;
        case kTagMaterial:
            change.material = int32_t(std::atol(ReadValue(text, length, position, false).c_str()));
            break;
        case kTagQuad:
            ReadQuadAttributes(text, length, position, change);
            break;
        default: // "b", "i": the tag ends right after the name
            break;
        }
    }
    // A tag cut off by the end of the text ends at the last character, which keeps start + length
    // inside the text: "<color=red" has 10 characters, position drops from 10 to 9, and the length
    // is 9 - 0 + 1 = 10.
    if (position >= length)
        position = length - 1;
    change.length = int32_t(position - p) + 1;
    last = position;
    return true;
}

bool IsProperlyNested(const std::vector<TextFormatChange>& changes)
{
    // Text is laid out on the main thread only; the stack's storage is kept for
    // the next text.
    static std::vector<int32_t> open;
    open.clear();
    for (const TextFormatChange& change : changes)
    {
        if (!change.IsClosing())
        {
            open.push_back(change.flags);
            continue;
        }
        // A closing tag must match the innermost open one: "<b><i></b></i>" fails at "</b>", where
        // the top is kFormatItalic. Openers left over at the end fail too.
        if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}
} // namespace

std::vector<TextFormatChange> ParseRichText(const uint16_t* text, size_t length)
{
    std::vector<TextFormatChange> changes;
    ParseRichText(text, length, changes);
    return changes;
}

void ParseRichText(const uint16_t* text, size_t length, std::vector<TextFormatChange>& changes)
{
    changes.clear();
    size_t p = 0;
    while (p < length)
    {
        TextFormatChange change;
        size_t last = p;
        if (!ReadTag(text, length, p, change, last))
        {
            ++p;
            continue;
        }
        changes.push_back(change);
        // An inline image closes itself.
        if ((change.flags & kFormatImage) != 0)
        {
            // The copy keeps the attribute flags, so the nesting check finds it equal to its
            // opener. Its length of 0 covers no text, and it pops the image's own colour and size
            // before the next character.
            TextFormatChange closing = change;
            closing.length = 0;
            closing.flags |= kFormatClosing;
            changes.push_back(closing);
        }
        p = last + 1;
    }
    if (!IsProperlyNested(changes))
        changes.clear();
}

// ---- Format stack ----

TextFormatStack::TextFormatStack(int32_t style, ColorRGBA8 color, int32_t size) : m_Entries(m_OwnEntries)
{
    m_Entries.push_back(Entry{style, color, size, 0});
}

TextFormatStack::TextFormatStack(int32_t style, ColorRGBA8 color, int32_t size, std::vector<Entry>& storage)
    : m_Entries(storage)
{
    // The base entry has to be the first one: Apply leaves it in place and Top reads back()
    // without a check.
    m_Entries.clear();
    m_Entries.push_back(Entry{style, color, size, 0});
}

void TextFormatStack::Apply(const TextFormatChange& change)
{
    if (change.IsClosing())
    {
        // Validated markup never pops the base entry.
        if (m_Entries.size() > 1)
            m_Entries.pop_back();
        return;
    }
    // Starting from a copy lets the tag inherit what it does not set: a size tag inside a colour
    // tag keeps the colour. Style bits are added, so italic (2) inside bold (1) gives 3.
    Entry entry = m_Entries.back();
    if ((change.flags & kFormatBold) != 0)
        entry.style |= 1;
    if ((change.flags & kFormatItalic) != 0)
        entry.style |= 2;
    if ((change.flags & kFormatColor) != 0)
        entry.color = change.color;
    if ((change.flags & kFormatSize) != 0)
        entry.size = change.size;
    if ((change.flags & kFormatMaterial) != 0)
        entry.material = change.material;
    m_Entries.push_back(entry);
}
