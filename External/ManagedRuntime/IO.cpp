/*
 * Implements in-memory binary streams, file and folder access and path text handling for managed
 * code on top of POSIX calls, and joins paths from data to a root folder. The binary writer and
 * reader hold no bytes themselves: they work on a MemoryStream and move its single position, so
 * reading back what was just written needs the position set back first. File and folder methods
 * convert the managed path to UTF-8 for the system, and the failures they raise go through one
 * helper that turns errno into a managed exception. Path methods only work on UTF-16 text and
 * never touch the disk.
 */
#include "External/ManagedRuntime/IO.h"

#include "External/Platform/ConfinedPath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ri2var;

namespace System::IO
{
namespace
{
using ByteArray = ri2var::Array<uint8_t>;

// The error number is passed by value because later calls, even building the message, may change
// errno. ENOENT picks the derived exception, so a handler for IOException sees both kinds.
[[noreturn]] void RaiseIOError(const std::string& what, const std::string& path, int error)
{
    std::string message = what + " '" + path + "': " + std::strerror(error);
    if (error == ENOENT)
        Throw<FileNotFoundException>(message.c_str());
    Throw<IOException>(message.c_str());
}

std::string PathText(String* path)
{
    if (path == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: path");
    return StringToUTF8(path);
}

// The null test must come first, since the range test reads the array's length. The sum is made in
// 64 bits: offset 1 with count 2147483647 would overflow an int32_t and could slip past the
// comparison.
void CheckRange(ByteArray* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: buffer");
    if (offset < 0 || count < 0 || int64_t(offset) + count > int64_t(buffer->Length()))
        Throw<ArgumentException>("Offset and length were out of bounds for the array.");
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Borrows the string's characters without copying them, so the view is valid only while the string
// is alive.
std::u16string_view View(String* s)
{
    return std::u16string_view(s->Chars(), size_t(s->get_Length()));
}

String* NewString(std::u16string_view text)
{
    return StringNewUTF16(text.data(), int32_t(text.size()));
}

// Index just past the last separator (0 when there is none).
size_t FileNameStart(std::u16string_view path)
{
    // Counting down with i one past the tested character avoids an unsigned index going below
    // zero. For "a/b.txt" the separator is at 1 and the result is 2.
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i;
    return 0;
}

// Index of the extension's dot within the path, npos when none.
size_t ExtensionDot(std::u16string_view path)
{
    // A dot before the file name belongs to a folder: in "v1.2/readme" the last dot is at 2 but
    // the name starts at 5, so there is no extension.
    size_t start = FileNameStart(path);
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || dot < start)
        return std::u16string_view::npos;
    return dot;
}
} // namespace

// ---- MemoryStream ----

void MemoryStream::Ctor()
{
    // Starts with an empty array rather than null, so the other methods can use _buffer without a
    // test. Length and position are left at the zero that fields start with.
    _buffer = NewArray<uint8_t>(0);
    _expandable = true;
    _isOpen = true;
}

void MemoryStream::Ctor(ByteArray* buffer)
{
    if (buffer == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: buffer");
    // Wraps the caller's array instead of copying it, so writes to the stream change that array.
    // _expandable stays false, which makes the array's length the limit for writing.
    _buffer = buffer;
    _length = int32_t(buffer->Length());
    _isOpen = true;
}

void MemoryStream::EnsureOpen()
{
    if (!_isOpen)
        Throw<ObjectDisposedException>("Cannot access a closed Stream.");
}

// A position past the end is allowed: reading there gives no bytes, and the next write to a
// growable stream fills the gap.
void MemoryStream::set_Position(int32_t value)
{
    EnsureOpen();
    if (value < 0)
        Throw<ArgumentOutOfRangeException>("Non-negative number required.");
    _position = value;
}

void MemoryStream::Write(const uint8_t* bytes, int32_t count)
{
    EnsureOpen();
    // Computed in 64 bits so that a position near the int32_t limit cannot wrap and pass the
    // capacity test. The count must not be negative here; the array overload checks that before
    // calling.
    int64_t end = int64_t(_position) + count;
    if (end > int64_t(_buffer->Length()))
    {
        if (!_expandable)
            Throw<NotSupportedException>("Memory stream is not expandable.");
        if (end > INT32_MAX)
            Throw<IOException>("Stream was too long.");
        // At least doubling keeps many small writes from copying the whole buffer each time. A
        // first write of 10 bytes allocates 256; one more byte after 256 are used allocates 512.
        // The cap below keeps the doubled size within int32_t.
        int64_t capacity = std::max<int64_t>({end, int64_t(_buffer->Length()) * 2, 256});
        auto* grown = NewArray<uint8_t>(uintptr_t(std::min<int64_t>(capacity, INT32_MAX)));
        std::memcpy(grown->Data(), _buffer->Data(), size_t(_length));
        _buffer = grown;
    }
    // Bytes skipped by moving the position past the end must read as zero: with length 4 and
    // position 10, bytes 4 to 9 are cleared.
    if (_position > _length)
        std::memset(_buffer->Data() + _length, 0, size_t(_position - _length));
    std::memcpy(_buffer->Data() + _position, bytes, size_t(count));
    _position = int32_t(end);
    // Overwriting in the middle must not shorten the stream, so the length only grows.
    _length = std::max(_length, _position);
}

void MemoryStream::Write(ByteArray* buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    Write(buffer->Data() + offset, count);
}

int32_t MemoryStream::Read(uint8_t* out, int32_t count)
{
    EnsureOpen();
    // The position may lie beyond the length, so the difference is clamped to zero and such a read
    // returns 0 instead of a negative count.
    int32_t available = std::max(0, _length - _position);
    int32_t n = std::min(count, available);
    std::memcpy(out, _buffer->Data() + _position, size_t(n));
    _position += n;
    return n;
}

int32_t MemoryStream::Read(ByteArray* buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    return Read(buffer->Data() + offset, count);
}

int32_t MemoryStream::ReadByte()
{
    uint8_t value;
    // The byte is used only when one was read. Returning int32_t lets -1 mean the end while 0 to
    // 255 remain ordinary values.
    return Read(&value, 1) == 1 ? value : -1;
}

ByteArray* MemoryStream::ToArray()
{
    // Sized by the length, not the capacity: 10 bytes in a 256-byte buffer give an array of 10.
    // The result is a copy, so later writes to the stream do not show in it.
    auto* bytes = NewArray<uint8_t>(uintptr_t(_length));
    std::memcpy(bytes->Data(), _buffer->Data(), size_t(_length));
    return bytes;
}

// ---- BinaryWriter ----

void BinaryWriter::Ctor(MemoryStream* stream)
{
    if (stream == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: output");
    _stream = stream;
}

// The writer's methods fetch the stream here so that use after Dispose raises instead of following
// a null pointer. Dispose only drops the reference; the stream itself stays open and its bytes can
// still be taken.
MemoryStream* BinaryWriter::Stream()
{
    if (_stream == nullptr)
        Throw<ObjectDisposedException>("Cannot write to a closed BinaryWriter.");
    return _stream;
}

// Little-endian on every platform this runs on; the format fixes the byte order.
template <typename T> static void WriteRaw(MemoryStream* stream, T value)
{
    // The size of T decides how many bytes are written, so the argument's exact type is part of
    // the format. Copying through a byte array avoids alignment and aliasing trouble.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    stream->Write(bytes, int32_t(sizeof(T)));
}

// The explicit uint8_t is needed because the conditional expression has type int and would
// otherwise be written as four bytes.
void BinaryWriter::Write(bool value) { WriteRaw<uint8_t>(Stream(), value ? 1 : 0); }
void BinaryWriter::Write(uint8_t value) { WriteRaw(Stream(), value); }
void BinaryWriter::Write(int16_t value) { WriteRaw(Stream(), value); }
void BinaryWriter::Write(int32_t value) { WriteRaw(Stream(), value); }
void BinaryWriter::Write(int64_t value) { WriteRaw(Stream(), value); }
// The bit pattern is copied as it is, so negative zero and NaN payloads are kept.
void BinaryWriter::Write(float value) { WriteRaw(Stream(), value); }
void BinaryWriter::Write(double value) { WriteRaw(Stream(), value); }

// Writes seven bits per byte, lowest first, with the high bit set on each byte but the last. For
// 300 (0x12C) the first byte is 0xAC, the remaining value is 2, and the second byte is 0x02.
void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    // Unsigned, so the shift brings in zeros and a negative number ends after five bytes: -1
    // becomes FF FF FF FF 0F. As a signed value it would fail the loop test at once and lose its
    // upper bits.
    auto v = uint32_t(value);
    while (v >= 0x80)
    {
        WriteRaw<uint8_t>(Stream(), uint8_t(v | 0x80));
        v >>= 7;
    }
    WriteRaw<uint8_t>(Stream(), uint8_t(v));
}

void BinaryWriter::Write(String* value)
{
    if (value == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: value");
    // Converted before anything is written because the prefix counts UTF-8 bytes, not characters:
    // a single "é" is stored with a count of 2.
    std::string utf8 = StringToUTF8(value);
    Write7BitEncodedInt(int32_t(utf8.size()));
    Stream()->Write(reinterpret_cast<const uint8_t*>(utf8.data()), int32_t(utf8.size()));
}

void BinaryWriter::Write(ByteArray* bytes)
{
    if (bytes == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: buffer");
    Stream()->Write(bytes, 0, int32_t(bytes->Length()));
}

void BinaryWriter::Write(ByteArray* bytes, int32_t offset, int32_t count)
{
    // The null and range checks for the array are left to the stream's overload.
    Stream()->Write(bytes, offset, count);
}

// ---- BinaryReader ----

void BinaryReader::Ctor(MemoryStream* stream)
{
    if (stream == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: input");
    _stream = stream;
}

MemoryStream* BinaryReader::Stream()
{
    if (_stream == nullptr)
        Throw<ObjectDisposedException>("Cannot read from a closed BinaryReader.");
    return _stream;
}

void BinaryReader::ReadExactly(uint8_t* out, int32_t count)
{
    // A short read has already moved the position to the end of the stream by the time the
    // exception is raised.
    if (Stream()->Read(out, count) != count)
        Throw<EndOfStreamException>("Unable to read beyond the end of the stream.");
}

// Takes ReadExactly as a member pointer because that method is private: the reader's own methods
// may name it, while this free function may not.
template <typename T> static T ReadRaw(BinaryReader* reader, void (BinaryReader::*readExactly)(uint8_t*, int32_t))
{
    uint8_t bytes[sizeof(T)];
    (reader->*readExactly)(bytes, int32_t(sizeof(T)));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Any byte other than zero counts as true, not just the 1 that the writer produces.
bool BinaryReader::ReadBoolean() { return ReadRaw<uint8_t>(this, &BinaryReader::ReadExactly) != 0; }
uint8_t BinaryReader::ReadByte() { return ReadRaw<uint8_t>(this, &BinaryReader::ReadExactly); }
int16_t BinaryReader::ReadInt16() { return ReadRaw<int16_t>(this, &BinaryReader::ReadExactly); }
int32_t BinaryReader::ReadInt32() { return ReadRaw<int32_t>(this, &BinaryReader::ReadExactly); }
int64_t BinaryReader::ReadInt64() { return ReadRaw<int64_t>(this, &BinaryReader::ReadExactly); }
float BinaryReader::ReadSingle() { return ReadRaw<float>(this, &BinaryReader::ReadExactly); }
double BinaryReader::ReadDouble() { return ReadRaw<double>(this, &BinaryReader::ReadExactly); }

int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    // Five rounds of seven bits cover all 32 bits. The bytes AC 02 give 0x2C, then 2 shifted left
    // by 7, which is 44 + 256 = 300.
    for (int shift = 0; shift < 35; shift += 7)
    {
        uint8_t b = ReadByte();
        value |= uint32_t(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return int32_t(value);
    }
    // Reached only when the fifth byte still has its high bit set.
    Throw<FormatException>("Too many bytes in what should have been a 7 bit encoded Int32.");
}

String* BinaryReader::ReadString()
{
    int32_t count = Read7BitEncodedInt();
    if (count < 0)
        Throw<IOException>("BinaryReader encountered an invalid string length.");
    MemoryStream* stream = Stream();
    // Checked before the string is made, so a damaged length can neither read past the data nor
    // cause a huge allocation. Subtracting instead of adding the count to the position avoids
    // overflow.
    if (count > stream->_length - stream->_position)
        Throw<EndOfStreamException>("Unable to read beyond the end of the stream.");
    // Decodes straight from the stream's buffer, which saves a temporary array. The start must be
    // taken before the position moves on.
    const auto* start = reinterpret_cast<const char*>(stream->_buffer->Data() + stream->_position);
    stream->_position += count;
    return StringNewWithLength(start, size_t(count));
}

ByteArray* BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        Throw<ArgumentOutOfRangeException>("Non-negative number required.");
    MemoryStream* stream = Stream();
    // Clamped before allocating, so asking for 1000000 bytes with 3 left creates an array of 3.
    int32_t n = std::min(count, std::max(0, stream->_length - stream->_position));
    auto* bytes = NewArray<uint8_t>(uintptr_t(n));
    stream->Read(bytes->Data(), n);
    return bytes;
}

// ---- FileStream ----

void FileStream::Ctor(String* path)
{
    std::string name = PathText(path);
    // Any earlier content is gone as soon as this succeeds. O_CLOEXEC keeps the descriptor out of
    // programs the process starts, and the process's umask may narrow the 0644 mode.
    _fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_fd < 0)
        RaiseIOError("Could not open", name, errno);
    // Descriptor 0 is a valid one, so it is stored as 1; each system call on it therefore uses _fd
    // - 1.
    _fd += 1; // zero means closed (fields start zeroed)
    _name = path;
}

void FileStream::Write(ByteArray* buffer, int32_t offset, int32_t count)
{
    CheckRange(buffer, offset, count);
    if (_fd == 0)
        Throw<ObjectDisposedException>("Cannot access a closed file.");
    const uint8_t* p = buffer->Data() + offset;
    while (count > 0)
    {
        // The system may take fewer bytes than offered: if 4 of 10 are written, the pointer moves
        // by 4 and the loop offers the other 6. A call interrupted by a signal is simply repeated.
        ssize_t n = ::write(_fd - 1, p, size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero sets no errno, so it is reported as a full disk; retrying it could loop
        // forever.
        if (n <= 0)
            RaiseIOError("Could not write", StringToUTF8(_name), n < 0 ? errno : ENOSPC);
        p += n;
        count -= int32_t(n);
    }
}

void FileStream::Flush(bool flushToDisk)
{
    if (_fd == 0)
        Throw<ObjectDisposedException>("Cannot access a closed file.");
    // Write hands its bytes directly to the system and keeps no buffer of its own, so without
    // flushToDisk there is nothing to do.
    if (flushToDisk && ::fsync(_fd - 1) != 0)
        RaiseIOError("Could not flush", StringToUTF8(_name), errno);
}

void FileStream::Dispose()
{
    // The test makes a second Dispose harmless; clearing _fd afterwards also makes later writes
    // raise instead of using a descriptor number that may by then belong to another file.
    if (_fd != 0)
        ::close(_fd - 1);
    _fd = 0;
}

// ---- File and Directory ----

bool File::Exists(String* path)
{
    if (path == nullptr)
        return false;
    struct stat info;
    // Follows symbolic links, and a folder or device does not count as a file.
    return ::stat(StringToUTF8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

ByteArray* File::ReadAllBytes(String* path)
{
    std::string name = PathText(path);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        RaiseIOError("Could not open", name, errno);
    // Asked of the open descriptor rather than the path, so the size belongs to the file being
    // read even if the path is replaced meanwhile.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX)
    {
        int error = errno != 0 ? errno : EISDIR;
        ::close(fd);
        RaiseIOError("Could not read", name, error);
    }
    auto* bytes = NewArray<uint8_t>(uintptr_t(info.st_size));
    size_t done = 0;
    while (done < size_t(info.st_size))
    {
        // One read may return less than asked, so the loop continues from done until the size
        // measured above is reached.
        ssize_t n = ::read(fd, bytes->Data() + done, size_t(info.st_size) - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // Zero bytes here means the file became shorter after it was measured; that sets no
            // errno, so EIO stands in. The error is saved before close, which may change errno.
            int error = n < 0 ? errno : EIO;
            ::close(fd);
            RaiseIOError("Could not read", name, error);
        }
        done += size_t(n);
    }
    ::close(fd);
    return bytes;
}

void File::WriteAllBytes(String* path, ByteArray* bytes)
{
    // Tested before the file is opened, so a null array does not truncate an existing file.
    if (bytes == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: bytes");
    // Created outside the try block: if opening fails there is no stream to dispose. After that, a
    // failed write must close the descriptor before the exception goes on.
    auto* stream = New<FileStream>(path);
    try
    {
        stream->Write(bytes, 0, int32_t(bytes->Length()));
    }
    catch (...)
    {
        stream->Dispose();
        throw;
    }
    stream->Dispose();
}

void File::Delete(String* path)
{
    std::string name = PathText(path);
    // ENOENT also covers a missing folder on the way to the file, so that case passes silently
    // too.
    if (::unlink(name.c_str()) != 0 && errno != ENOENT)
        RaiseIOError("Could not delete", name, errno);
}

void File::Move(String* source, String* destination, bool overwrite)
{
    std::string from = PathText(source);
    std::string to = PathText(destination);
    // Needed because rename replaces an existing destination without reporting it.
    if (!overwrite && ::access(to.c_str(), F_OK) == 0)
        RaiseIOError("Could not move to", to, EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0)
        RaiseIOError("Could not move", from, errno);
}

DateTime File::GetLastWriteTime(String* path)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
    struct stat info;
    // Any failure of stat, not only a missing file, gives the 1601 date. The constant is 134774
    // days of 86400 seconds, negated because that date lies before 1970.
    if (path == nullptr || ::stat(StringToUTF8(path).c_str(), &info) != 0)
        return System::LocalDateTimeFromUnix(-kSecondsFrom1601To1970, 0);
    return System::LocalDateTimeFromUnix(int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec));
}

ri2var::Array<String*>* Directory::GetFiles(String* path)
{
    const std::string folder = PathText(path);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        RaiseIOError("Could not list", folder, errno);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
    {
        struct stat info;
        const std::string name = folder + "/" + entry->d_name;
        // The "." and ".." entries drop out here because they are folders. Links are followed, and
        // an entry that cannot be examined, such as a dangling link, is skipped.
        if (::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(listing);
    // The system lists entries in no particular order, so sorting gives a repeatable result. The
    // comparison is by bytes, which puts "B" before "a".
    std::sort(names.begin(), names.end());
    auto* files = NewArray<String*>(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        files->Data()[i] = StringNew(names[i].c_str());
    return files;
}

bool Directory::Exists(String* path)
{
    if (path == nullptr)
        return false;
    struct stat info;
    return ::stat(StringToUTF8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::CreateDirectory(String* path)
{
    std::string name = PathText(path);
    if (name.empty())
        Throw<ArgumentException>("Path is empty.");
    // Creates each prefix that ends before a '/', then the whole path: "a/b/c" makes "a", "a/b"
    // and "a/b/c". Starting at 1 keeps the leading '/' of an absolute path from producing an empty
    // prefix.
    for (size_t i = 1; i <= name.size(); ++i)
    {
        if (i != name.size() && name[i] != '/')
            continue;
        std::string part = name.substr(0, i);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            RaiseIOError("Could not create", part, errno);
    }
    // EEXIST is ignored above and is also what mkdir gives when a regular file has that name, so
    // the end result is checked to be a folder.
    if (!Directory::Exists(path))
        RaiseIOError("Could not create", name, ENOTDIR);
}

// ---- Path ----

bool Path::IsPathRooted(String* path)
{
    return path != nullptr && path->get_Length() > 0 && IsSeparator(path->Chars()[0]);
}

String* Path::Combine(String* first, String* second)
{
    if (first == nullptr || second == nullptr)
        Throw<ArgumentNullException>("Value cannot be null.\nParameter name: path");
    // These cases return one of the given strings itself, with no new allocation. They also ensure
    // that joined is not empty when back() is called below.
    if (second->get_Length() == 0)
        return first;
    if (first->get_Length() == 0 || IsPathRooted(second))
        return second;
    std::u16string joined(View(first));
    if (!IsSeparator(joined.back()))
        joined += u'/';
    joined += View(second);
    return NewString(joined);
}

String* Path::GetFileName(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::u16string_view v = View(path);
    return NewString(v.substr(FileNameStart(v)));
}

String* Path::GetFileNameWithoutExtension(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::u16string_view name = View(GetFileName(path));
    // Searching the bare name keeps dots in folder names out of it. Only the last extension goes:
    // "a.tar.gz" gives "a.tar", and ".profile" gives an empty string.
    size_t dot = name.rfind(u'.');
    return NewString(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

String* Path::GetExtension(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::u16string_view v = View(path);
    size_t dot = ExtensionDot(v);
    if (dot == std::u16string_view::npos || dot + 1 == v.size())
        return StringEmpty();
    return NewString(v.substr(dot));
}

String* Path::GetDirectoryName(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::u16string_view v = View(path);
    size_t start = FileNameStart(v);
    if (start == 0)
        return StringEmpty();
    // The separator is the first character, so it is kept as the root: "/a" gives "/", where the
    // general case below would give an empty string.
    if (start == 1)
        return NewString(v.substr(0, 1));
    // Drops just one separator: "a/b" gives "a", while "a//b" gives "a/".
    return NewString(v.substr(0, start - 1));
}

String* Path::ChangeExtension(String* path, String* extension)
{
    if (path == nullptr)
        return nullptr;
    std::u16string_view v = View(path);
    size_t dot = ExtensionDot(v);
    std::u16string result(dot == std::u16string_view::npos ? v : v.substr(0, dot));
    if (extension == nullptr)
        return NewString(result);
    std::u16string_view ext = View(extension);
    // An empty extension, unlike a null one, still adds the dot: "a.txt" becomes "a.".
    if (ext.empty() || ext[0] != u'.')
        result += u'.';
    result += ext;
    return NewString(result);
}

// ---- Descriptions ----

void IOException::Describe(ClassBuilder<IOException>& c)
{
    // The parents named in these descriptions match the C++ bases declared in the header, so both
    // views of the exception hierarchy agree.
    c.Name("System.IO", "IOException").Parent<SystemException>();
}
void EndOfStreamException::Describe(ClassBuilder<EndOfStreamException>& c)
{
    c.Name("System.IO", "EndOfStreamException").Parent<IOException>();
}
void FileNotFoundException::Describe(ClassBuilder<FileNotFoundException>& c)
{
    c.Name("System.IO", "FileNotFoundException").Parent<IOException>();
}

void MemoryStream::Describe(ClassBuilder<MemoryStream>& c)
{
    using Self = MemoryStream;
    // Each data field of the struct is listed, so a field added to the header belongs here as
    // well.
    c.Name("System.IO", "MemoryStream")
        .RI2VAR_FIELD(_buffer, kFieldPrivate)
        .RI2VAR_FIELD(_length, kFieldPrivate)
        .RI2VAR_FIELD(_position, kFieldPrivate)
        .RI2VAR_FIELD(_expandable, kFieldPrivate)
        .RI2VAR_FIELD(_isOpen, kFieldPrivate)
        .RI2VAR_METHOD(ToArray);
}

void BinaryWriter::Describe(ClassBuilder<BinaryWriter>& c)
{
    using Self = BinaryWriter;
    c.Name("System.IO", "BinaryWriter").RI2VAR_FIELD(_stream, kFieldPrivate);
}

void BinaryReader::Describe(ClassBuilder<BinaryReader>& c)
{
    using Self = BinaryReader;
    c.Name("System.IO", "BinaryReader").RI2VAR_FIELD(_stream, kFieldPrivate);
}

void FileStream::Describe(ClassBuilder<FileStream>& c)
{
    using Self = FileStream;
    c.Name("System.IO", "FileStream").RI2VAR_FIELD(_fd, kFieldPrivate).RI2VAR_FIELD(_name, kFieldPrivate);
}

void File::Describe(ClassBuilder<File>& c)
{
    c.Name("System.IO", "File");
}
void Directory::Describe(ClassBuilder<Directory>& c)
{
    c.Name("System.IO", "Directory");
}
void Path::Describe(ClassBuilder<Path>& c)
{
    c.Name("System.IO", "Path");
}
} // namespace System::IO

namespace
{
using System::IO::IsSeparator;
using System::IO::NewString;
using System::IO::View;

// Matches either half of a surrogate pair. A half on its own has no UTF-8 form, so text containing
// any of them, even valid pairs, takes the slower route through the engine.
bool IsSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// A single step that the engine's confinement would keep as it is: not empty, not
// "." or "..", no separator, no NUL, not a drive ("C:x"), nothing a URL decodes,
// and text that turns into UTF-8 and back unchanged. Most paths from sheets are
// such a file name, and joining it to the root needs none of the step walk.
bool IsPlainStep(std::u16string_view step, bool fromUrl)
{
    if (step.empty() || step == u"." || step == u"..")
        return false;
    // The range test comes before isalpha, whose behaviour is undefined for values that do not fit
    // an unsigned char.
    if (step.size() >= 2 && step[1] == u':' && step[0] < 0x80 && std::isalpha(int(step[0])))
        return false;
    // A '%' matters only for URL text, where it may start an encoded separator or dot; in a plain
    // path it is an ordinary character.
    return std::none_of(step.begin(), step.end(),
                        [fromUrl](char16_t c)
                        { return IsSeparator(c) || c == 0 || IsSurrogate(c) || (fromUrl && c == u'%'); });
}

// The root without its trailing separators (a lone one stays), then one separator
// and the step: what the engine's ConfinePath makes of a plain step.
System::String* JoinPlainStep(std::u16string_view root, std::u16string_view step)
{
    if (root.empty())
        return NewString(step);
    size_t end = root.size();
    // Stops at one character so that the root "/" survives. "data//" becomes "data", and with the
    // step "a.txt" the result is "data/a.txt"; for "/" no second separator is added and the result
    // is "/a.txt".
    while (end > 1 && IsSeparator(root[end - 1]))
        --end;
    root = root.substr(0, end);
    const std::u16string_view pieces[] = {root, IsSeparator(root.back()) ? u"" : u"/", step};
    return StringNewJoined(pieces, [](std::u16string_view piece) { return piece; });
}
} // namespace

System::String* ri2var::ConfinePath(System::String* root, System::String* path, bool fromUrl)
{
    if (path != nullptr)
    {
        // The short route never rejects: a plain step names something directly under the root.
        // Everything else, including a null path, goes to the engine's function below, which
        // decides.
        const std::u16string_view step = View(path);
        const std::u16string_view rootText = root != nullptr ? View(root) : std::u16string_view();
        if (IsPlainStep(step, fromUrl) && std::none_of(rootText.begin(), rootText.end(), IsSurrogate))
            return JoinPlainStep(rootText, step);
    }
    // The leading :: selects the engine's function instead of this one of the same name. Null
    // arguments are passed on as empty strings.
    const std::optional<std::string> confined = ::ConfinePath(root != nullptr ? StringToUTF8(root) : std::string(),
                                                              path != nullptr ? StringToUTF8(path) : std::string(),
                                                              fromUrl ? PathText::kUrl : PathText::kPlain);
    return confined ? StringNewWithLength(confined->data(), confined->size()) : nullptr;
}

bool ri2var::PathStaysInsideRoot(System::String* path)
{
    // Only whether a normalised path exists matters here; its text is discarded.
    return path != nullptr && NormalizeInsideRoot(StringToUTF8(path)).has_value();
}
