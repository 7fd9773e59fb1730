#pragma once

// System.IO of the class library: memory streams, the little-endian binary writer
// and reader over them, and files, folders and paths. Strings in the binary
// format are a 7-bit-encoded byte count followed by UTF-8 bytes.

#include "External/ManagedRuntime/ClassLibrary.h"

namespace System
{
// A moment of the system clock (seconds and nanoseconds since 1970) as a local
// time, the kind DateTime.Now gives.
DateTime LocalDateTimeFromUnix(int64_t seconds, int64_t nanoseconds);
} // namespace System

namespace System::IO
{
#define ROVED_DECLARE_IO_EXCEPTION(Name, Base)                                                                          \
    struct Name : Base                                                                                                 \
    {                                                                                                                  \
        static void Describe(ri2var::ClassBuilder<Name>& c);                                                           \
    }
ROVED_DECLARE_IO_EXCEPTION(IOException, SystemException);
ROVED_DECLARE_IO_EXCEPTION(EndOfStreamException, IOException);
ROVED_DECLARE_IO_EXCEPTION(FileNotFoundException, IOException);
#undef ROVED_DECLARE_IO_EXCEPTION

// A stream over a byte array: growable when made without one, fixed otherwise.
struct MemoryStream : Object
{
    ri2var::Array<uint8_t>* _buffer;
    int32_t _length;
    int32_t _position;
    bool _expandable;
    bool _isOpen;

    void Ctor();
    void Ctor(ri2var::Array<uint8_t>* buffer);

    int32_t get_Length() { return _length; }
    int32_t get_Position() { return _position; }
    void set_Position(int32_t value);
    void Write(const uint8_t* bytes, int32_t count);
    void Write(ri2var::Array<uint8_t>* buffer, int32_t offset, int32_t count);
    void WriteByte(uint8_t value) { Write(&value, 1); }
    // Up to count bytes; fewer only at the end of the stream.
    int32_t Read(ri2var::Array<uint8_t>* buffer, int32_t offset, int32_t count);
    int32_t Read(uint8_t* out, int32_t count);
    int32_t ReadByte();
    // A new array of the stream's bytes (also after the stream is closed).
    ri2var::Array<uint8_t>* ToArray();
    void Dispose() { _isOpen = false; }

    static void Describe(ri2var::ClassBuilder<MemoryStream>& c);

private:
    void EnsureOpen();
};

struct BinaryWriter : Object
{
    MemoryStream* _stream;

    void Ctor(MemoryStream* stream);
    MemoryStream* get_BaseStream() { return _stream; }
    void Write(bool value);
    void Write(uint8_t value);
    void Write(int16_t value);
    void Write(int32_t value);
    void Write(int64_t value);
    void Write(float value);
    void Write(double value);
    // A null string raises ArgumentNullException, as the class library does.
    void Write(String* value);
    void Write(ri2var::Array<uint8_t>* bytes);
    void Write(ri2var::Array<uint8_t>* bytes, int32_t offset, int32_t count);
    void Write7BitEncodedInt(int32_t value);
    void Flush() {}
    void Dispose() { _stream = nullptr; }

    static void Describe(ri2var::ClassBuilder<BinaryWriter>& c);

private:
    MemoryStream* Stream();
};

// Reading past the end raises EndOfStreamException.
struct BinaryReader : Object
{
    MemoryStream* _stream;

    void Ctor(MemoryStream* stream);
    MemoryStream* get_BaseStream() { return _stream; }
    bool ReadBoolean();
    uint8_t ReadByte();
    int16_t ReadInt16();
    int32_t ReadInt32();
    int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    String* ReadString();
    // Exactly count bytes, or fewer at the end of the stream; a negative count
    // raises ArgumentOutOfRangeException.
    ri2var::Array<uint8_t>* ReadBytes(int32_t count);
    int32_t Read7BitEncodedInt();
    void Dispose() { _stream = nullptr; }

    static void Describe(ri2var::ClassBuilder<BinaryReader>& c);

private:
    void ReadExactly(uint8_t* out, int32_t count);
    MemoryStream* Stream();
};

// A file opened for writing (created or truncated, not shared). Flush(true) also
// asks the system to put the bytes on the disk.
struct FileStream : Object
{
    int32_t _fd;
    String* _name;

    void Ctor(String* path);
    String* get_Name() { return _name; }
    void Write(ri2var::Array<uint8_t>* buffer, int32_t offset, int32_t count);
    void Flush(bool flushToDisk);
    void Dispose();

    static void Describe(ri2var::ClassBuilder<FileStream>& c);
};

// Failures raise IOException (FileNotFoundException for a missing file) with the
// system's reason in the message.
struct File : Object
{
    static bool Exists(String* path);
    static ri2var::Array<uint8_t>* ReadAllBytes(String* path);
    // Creates or truncates the file.
    static void WriteAllBytes(String* path, ri2var::Array<uint8_t>* bytes);
    // A missing file is no error.
    static void Delete(String* path);
    // Renames source to destination; an existing destination is replaced in one
    // step when overwrite is set, else it is an error.
    static void Move(String* source, String* destination, bool overwrite);
    // Local time; 1601-01-01 (as a local time) when there is no such file.
    static DateTime GetLastWriteTime(String* path);
    static void Describe(ri2var::ClassBuilder<File>& c);
};

struct Directory : Object
{
    static bool Exists(String* path);
    // With any missing parents.
    static void CreateDirectory(String* path);
    // The paths (the folder's path, '/', the name) of the folder's files, by name.
    static ri2var::Array<String*>* GetFiles(String* path);
    static void Describe(ri2var::ClassBuilder<Directory>& c);
};

// Paths with '/' as the separator (the platform's), '\' accepted as one too when
// splitting.
struct Path : Object
{
    // A rooted second part replaces the first; one separator between parts.
    static String* Combine(String* first, String* second);
    static String* GetFileName(String* path);
    static String* GetFileNameWithoutExtension(String* path);
    // From the last '.' of the file name on; "" when none or when it ends the path.
    static String* GetExtension(String* path);
    // The directory part (null for null, "" when there is none).
    static String* GetDirectoryName(String* path);
    // A missing leading dot is added; a null extension removes it.
    static String* ChangeExtension(String* path, String* extension);
    static bool IsPathRooted(String* path);
    static void Describe(ri2var::ClassBuilder<Path>& c);
};
} // namespace System::IO

namespace ri2var
{
// A path from data confined to its root folder, as the engine confines them
// (External/Platform/ConfinedPath.h): the root joined with the normalised path, or
// null after the one error when the path leads outside the root. With fromUrl,
// percent-encoded bytes are decoded first.
System::String* ConfinePath(System::String* root, System::String* path, bool fromUrl = false);
// Whether a relative path from data stays inside the folder it is read in, by the
// same reading as ConfinePath; nothing is logged, so the caller reports a refusal
// in its own terms. A null path does not.
bool PathStaysInsideRoot(System::String* path);
} // namespace ri2var
