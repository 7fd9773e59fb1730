/*
 * Turns byte arrays and sound clips into files and back. The write methods funnel into
 * WriteReplacingPieces, which asks a callback for one piece after another, puts them in a
 * temporary file and moves that over the target; the public ones turn a managed exception into a
 * log entry and false. Scrambling and compression go through replaceable static function pointers,
 * which get the key bytes cached by get_CryptKeyBytes. The work and sample buffers are static and
 * shared by all instances, so two writes must not run at the same time.
 */
#include "Game/ADV/File/FileIOManager.h"

#include "External/ManagedRuntime/IO.h"
#include "External/ManagedRuntime/Process.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

using namespace ri2var;
using System::IO::File;

namespace Zurad
{
namespace
{
// The failure's full text: its class and message.
String* FailureText(System::Exception* exception)
{
    return exception == nullptr ? StringEmpty() : exception->ToString();
}

constexpr std::u16string_view kTemporaryMark = u".tmp";

// A name in the target's folder that no other writer uses: the target's name,
// ".tmp", the process id, '-' and a count.
String* TemporaryPathFor(String* path)
{
    // The count is shared by the whole process, so two writes to one path get different names,
    // such as "save.dat.tmp1234-0" and "save.dat.tmp1234-1"; the process id separates running
    // processes.
    static std::atomic<uint64_t> counter{0};
    const int32_t process = System::Diagnostics::Process::GetCurrentProcess()->get_Id();
    std::string suffix = ".tmp" + std::to_string(process) + "-" + std::to_string(counter.fetch_add(1));
    return Concat({path, Str(suffix)});
}

bool IsAllDigits(std::u16string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Whether the file name is one TemporaryPathFor makes.
bool IsTemporaryName(std::u16string_view name)
{
    // Must accept exactly the form built by TemporaryPathFor, or leftovers stay behind or other
    // files get deleted. For "save.dat.tmp1234-7" the numbers part is "1234-7" and both sides of
    // the dash are digits; "save.tmp" has no dash and is refused, as is a name with nothing before
    // the mark.
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::u16string_view::npos || mark == 0)
        return false;
    const std::u16string_view numbers = name.substr(mark + kTemporaryMark.size());
    const size_t dash = numbers.find(u'-');
    return dash != std::u16string_view::npos && IsAllDigits(numbers.substr(0, dash)) &&
           IsAllDigits(numbers.substr(dash + 1));
}
} // namespace

// ---- KeyScrambler ----

void KeyScrambler::Encode(ByteArray* key, ByteArray* data, int32_t offset, int32_t count, int64_t keyPosition)
{
    // Without a key the data stays as it is. An empty range returns here too, before its offset is
    // checked.
    if (key == nullptr || key->Length() == 0 || count <= 0)
        return;
    if (offset < 0 || int64_t(offset) + count > int64_t(data->Length()))
        Throw<System::ArgumentOutOfRangeException>("The range lies outside the data.");
    const uint8_t* k = key->Data();
    const auto keyLength = int64_t(key->Length());
    uint8_t* p = data->Data() + offset;
    // Reducing the file position lets a file be scrambled piece by piece with the same result as
    // in one go: with a 12-byte key, a piece at 262144 starts at key byte 4. The position must not
    // be negative.
    int64_t position = keyPosition % keyLength;
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t keyByte = k[position];
        // The two skipped cases keep the operation its own inverse. XOR would turn a byte equal to
        // its key byte into 0, and the second pass would leave that 0 alone. Any other byte gives
        // a result that is neither 0 nor the key byte, so the second pass restores it: 0x41 with
        // key 0x5A gives 0x1B, and 0x1B gives 0x41 again.
        if (p[i] != 0 && p[i] != keyByte)
            p[i] ^= keyByte;
        if (++position == keyLength)
            position = 0;
    }
}

void KeyScrambler::Describe(ClassBuilder<KeyScrambler>& c)
{
    c.Name("Zurad", "KeyScrambler");
}

// ---- FileIOManagerBase ----

ByteArray* FileIOManagerBase::CustomEncodeDefault(ByteArray* key, ByteArray* data)
{
    ByteArray* compressed = LzCodec::Compress(data);
    KeyScrambler::Encode(key, compressed, 0, int32_t(compressed->Length()));
    return compressed;
}

ByteArray* FileIOManagerBase::CustomDecodeDefault(ByteArray* key, ByteArray* data)
{
    // Undoes CustomEncodeDefault in reverse order, since the scrambling covers the compressed
    // form. It works in place, so the caller's array is left holding the unscrambled, still
    // compressed bytes.
    KeyScrambler::Decode(key, data, 0, int32_t(data->Length()));
    return LzCodec::Decompress(data);
}

void FileIOManagerBase::CustomRangeDefault(ByteArray* key, ByteArray* data, int32_t offset, int32_t count,
                                           int64_t keyPosition)
{
    KeyScrambler::Encode(key, data, offset, count, keyPosition);
}

String* FileIOManagerBase::get_SdkPersistentDataPath()
{
    return FilePathUtil::Combine({AdvPlatform::get_persistentDataPath(), Str(kSdkFolderName)});
}

String* FileIOManagerBase::get_SdkTemporaryCachePath()
{
    return FilePathUtil::Combine({AdvPlatform::get_temporaryCachePath(), Str(kSdkFolderName)});
}

void FileIOManagerBase::Describe(ClassBuilder<FileIOManagerBase>& c)
{
    c.Name("Zurad", "FileIOManagerBase").Parent<RovedEngine::MonoBehaviour>().Abstract();
}

// ---- FileIOManager ----

void FileIOManager::Ctor()
{
    MonoBehaviour::Ctor();
    _cryptKey = Str(kDefaultCryptKey);
    _isFlushToDisk = true;
}

ByteArray* FileIOManager::ReadAllBytes(String* path)
{
    return File::ReadAllBytes(path);
}

void FileIOManager::WriteAllBytes(String* path, ByteArray* bytes)
{
    File::WriteAllBytes(path, bytes);
}

ByteArray* FileIOManager::get_CryptKeyBytes()
{
    // The bytes are made on first use and then kept, so a key text set later takes effect only
    // after InitCryptKeyBytes. An empty key text gives an empty array, which is rebuilt on each
    // call and makes the default functions leave data unscrambled.
    if (_cryptKeyBytes == nullptr || _cryptKeyBytes->Length() == 0)
        InitCryptKeyBytes();
    return _cryptKeyBytes;
}

void FileIOManager::InitCryptKeyBytes()
{
    _cryptKeyBytes = System::Text::Encoding::get_UTF8()->GetBytes(OrEmpty(_cryptKey));
}

ByteArray* FileIOManager::Decode(ByteArray* bytes)
{
    return CustomDecode(get_CryptKeyBytes(), bytes);
}

void FileIOManager::DecodeNoCompress(ByteArray* bytes)
{
    // Works in place from key position 0, so the array has to hold the file from its first byte.
    CustomDecodeNoCompress(get_CryptKeyBytes(), bytes, 0, int32_t(bytes->Length()), 0);
}

ByteArray* FileIOManager::Encode(ByteArray* bytes)
{
    return CustomEncode(get_CryptKeyBytes(), bytes);
}

ByteArray* FileIOManager::EncodeNoCompress(ByteArray* bytes)
{
    // Changes the caller's own array and returns that same array, not a copy.
    CustomEncodeNoCompress(get_CryptKeyBytes(), bytes, 0, int32_t(bytes->Length()), 0);
    return bytes;
}

ByteArray* FileIOManagerBase::WorkBuffer()
{
    // Made on first use and then reused by each write. Its contents last only until the next piece
    // is filled in.
    if (s_WorkBuffer == nullptr)
        s_WorkBuffer = NewArray<uint8_t>(kWorkBufferSize);
    return s_WorkBuffer;
}

template <typename Fill> void FileIOManager::WriteReplacingPieces(String* path, Fill&& fill)
{
    String* temporary = TemporaryPathFor(path);
    // Opened outside the try: if this raises, there is no stream to close and the target has not
    // been touched.
    auto* stream = New<System::IO::FileStream>(temporary);
    try
    {
        int64_t offset = 0;
        // The offset passed to fill is the count of bytes written so far, which is also the key
        // position of the next piece. If the first piece is already 0 bytes long, an empty file
        // replaces the target.
        for (int32_t piece = fill(WorkBuffer(), offset); piece > 0; piece = fill(WorkBuffer(), offset))
        {
            stream->Write(WorkBuffer(), 0, piece);
            offset += piece;
        }
        // The order matters: the bytes are flushed, then the file is closed, then it is moved over
        // the target. Moving it earlier could put an incomplete file under the final name, and an
        // open file cannot be renamed on some platforms.
        stream->Flush(_isFlushToDisk);
        stream->Dispose();
        File::Move(temporary, path, true);
    }
    catch (...)
    {
        // Closed first, because some platforms refuse to delete an open file. A failure to delete
        // is swallowed so that the rethrow below still carries the error that stopped the write.
        stream->Dispose();
        try
        {
            File::Delete(temporary);
        }
        catch (const Ri2VarExceptionWrapper&)
        {
        }
        throw;
    }
}

void FileIOManager::WriteReplacing(String* path, ByteArray* bytes, bool scramble)
{
    const auto size = int64_t(bytes->Length());
    // For 600000 bytes the pieces are 262144, 262144 and 75712 bytes, and the fourth call returns
    // 0 to end the loop.
    WriteReplacingPieces(path, [&](ByteArray* buffer, int64_t offset) {
        auto piece = int32_t(std::min<int64_t>(kWorkBufferSize, size - offset));
        std::memcpy(buffer->Data(), bytes->Data() + offset, size_t(piece));
        // Scrambles the copy in the work buffer, so the caller's bytes stay unchanged. The closing
        // call passes a count of 0, which a replacement range function has to accept.
        if (scramble)
            CustomEncodeNoCompress(get_CryptKeyBytes(), buffer, 0, piece, offset);
        return piece;
    });
}

bool FileIOManager::WriteSound(String* path, IAdvAudioClip* clip)
{
    try
    {
        const int32_t frames = clip->get_samples();
        const int32_t channels = clip->get_channels();
        const int32_t frequency = clip->get_frequency();
        if (frames < 0 || channels <= 0)
            Throw<System::ArgumentException>("The clip has no sample data to write.");
        const int64_t total = int64_t(frames) * channels;
        if (s_FloatBuffer == nullptr)
            s_FloatBuffer = NewArray<float>(kSampleBufferSize);
        int64_t done = -1; // -1: the header is next
        // The first call yields the 12 header bytes alone and later calls yield samples, so the
        // samples begin at file position 12. A clip with no frames gives a file of just the
        // header.
        WriteReplacingPieces(path, [&](ByteArray* buffer, int64_t offset) -> int32_t {
            if (done < 0)
            {
                const int32_t header[3] = {frames, channels, frequency};
                std::memcpy(buffer->Data(), header, sizeof header);
                CustomEncodeNoCompress(get_CryptKeyBytes(), buffer, 0, int32_t(sizeof header), offset);
                done = 0;
                return int32_t(sizeof header);
            }
            if (done >= total)
                return 0;
            auto count = int32_t(std::min<int64_t>(kSampleBufferSize, total - done));
            // GetData is given no count, so the array's length has to say how many samples are
            // wanted; a short last piece therefore needs an array of its own. A stereo clip of
            // 100000 frames has 200000 samples: 131072 from frame 0, then 68928 from frame 65536.
            FloatArray* samples = count == kSampleBufferSize ? s_FloatBuffer : NewArray<float>(uintptr_t(count));
            clip->GetData(samples, int32_t(done / channels));
            for (int32_t i = 0; i < count; ++i)
            {
                // Scales to 16 bits and drops the fraction: 0.5 becomes 16383 and -1.0 becomes
                // -32767. A full piece of 131072 samples takes 262144 bytes, exactly the work
                // buffer's size, so the two size constants must change together.
                auto value = int16_t(uint16_t(int32_t(samples->Data()[i] * 32767.0f) & 0xFFFF));
                std::memcpy(buffer->Data() + i * 2, &value, 2);
            }
            CustomEncodeNoCompress(get_CryptKeyBytes(), buffer, 0, count * 2, offset);
            done += count;
            return count * 2;
        });
        return true;
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        RovedEngine::Debug::LogError(FailureText(failure.GetException()));
        return false;
    }
}

// The bytes must already be unscrambled. The layout read here is the one WriteSound produces, so a
// change to either side needs the same change in the other.
IAdvAudioClip* FileIOManagerBase::ReadAudioFromBytes(String* name, ByteArray* bytes)
{
    int32_t header[3];
    if (bytes->Length() < sizeof header)
        Throw<System::ArgumentOutOfRangeException>("The sound data is shorter than its header.");
    std::memcpy(header, bytes->Data(), sizeof header);
    const int32_t frames = header[0];
    const int32_t channels = header[1];
    IAdvAudioClip* clip = EngineApiWrapper::CreateAudioClip(name, frames, channels, header[2], false, false);
    const int64_t total = int64_t(frames) * channels;
    // 12 is the header's size and each sample takes 2 bytes: 1000 stereo frames need at least 4012
    // bytes. Extra bytes at the end are ignored.
    if (12 + total * 2 > int64_t(bytes->Length()))
        Throw<System::ArgumentOutOfRangeException>("The sound data is shorter than its samples.");
    for (int64_t done = 0; done < total;)
    {
        auto count = int32_t(std::min<int64_t>(kSampleBufferSize, total - done));
        if (s_FloatBuffer == nullptr)
            s_FloatBuffer = NewArray<float>(kSampleBufferSize);
        FloatArray* samples = count == kSampleBufferSize ? s_FloatBuffer : NewArray<float>(uintptr_t(count));
        const uint8_t* source = bytes->Data() + 12 + done * 2;
        for (int32_t i = 0; i < count; ++i)
        {
            int16_t value;
            std::memcpy(&value, source + i * 2, 2);
            samples->Data()[i] = float(value) / 32767.0f;
        }
        // The offset counts frames, not samples: after 131072 stereo samples the next piece goes
        // to frame 65536.
        clip->SetData(samples, int32_t(done / channels));
        done += count;
    }
    return clip;
}

bool FileIOManager::Write(String* path, ByteArray* bytes)
{
    try
    {
        WriteReplacing(path, bytes, false);
        return true;
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        RovedEngine::Debug::LogError(FailureText(failure.GetException()));
        return false;
    }
}

bool FileIOManager::WriteEncode(String* path, ByteArray* bytes)
{
    try
    {
        // Encode has already scrambled the compressed result, so the write is told not to: a
        // second pass would undo the first.
        WriteReplacing(path, Encode(bytes), false);
        return true;
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        LogWriteFailure(path, failure.GetException());
        return false;
    }
}

bool FileIOManager::WriteEncodeNoCompress(String* path, ByteArray* bytes)
{
    try
    {
        // The scrambling happens piece by piece during the write. Such a file is read back with
        // ReadAllBytes and then DecodeNoCompress, not with Decode, which would also decompress.
        WriteReplacing(path, bytes, true);
        return true;
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        RovedEngine::Debug::LogError(FailureText(failure.GetException()));
        return false;
    }
}

void FileIOManager::LogReadFailure(String* path, System::Exception* exception)
{
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::FileReadFailed, {OrEmpty(path), FailureText(exception)}));
}

void FileIOManager::LogWriteFailure(String* path, System::Exception* exception)
{
    RovedEngine::Debug::LogError(
        LanguageErrorMessages::Format(LanguageErrorMessage::FileWriteFailed, {OrEmpty(path), FailureText(exception)}));
}

int32_t FileIOManager::RemoveLeftoverTemporaryFiles(String* folder)
{
    if (String::IsNullOrEmpty(folder) || !System::IO::Directory::Exists(folder))
        return 0;
    const int64_t processStart = System::Diagnostics::Process::GetCurrentProcess()->get_StartTime().get_Ticks();
    int32_t removed = 0;
    try
    {
        // Looks only at files directly in the folder, not in its subfolders.
        auto* files = System::IO::Directory::GetFiles(folder);
        for (uintptr_t i = 0; i < files->Length(); ++i)
        {
            String* file = files->Data()[i];
            // Written by a process that ended before this one began, mid-write:
            // a live writer's file (this process's or another's) is newer.
            String* name = System::IO::Path::GetFileName(file);
            if (IsTemporaryName(std::u16string_view(name->Chars(), size_t(name->get_Length()))) &&
                File::GetLastWriteTime(file).get_Ticks() < processStart)
            {
                File::Delete(file);
                ++removed;
            }
        }
    }
    catch (const Ri2VarExceptionWrapper& failure)
    {
        // The first failure ends the sweep; files already deleted still count in the result.
        RovedEngine::Debug::LogWarning(FailureText(failure.GetException()));
    }
    return removed;
}

void FileIOManager::CreateDirectory(String* path)
{
    // Takes everything before the last separator: "save/a.dat" and "save/" both create "save",
    // while a bare "a.dat" has no folder and creates nothing.
    String* folder = System::IO::Path::GetDirectoryName(path);
    if (!String::IsNullOrEmpty(folder) && !System::IO::Directory::Exists(folder))
        System::IO::Directory::CreateDirectory(folder);
}

bool FileIOManager::Exists(String* path)
{
    return File::Exists(path);
}

void FileIOManager::Delete(String* path)
{
    File::Delete(path);
}

void FileIOManager::Describe(ClassBuilder<FileIOManager>& c)
{
    using Self = FileIOManager;
    c.Name("Zurad", "FileIOManager")
        .Parent<FileIOManagerBase>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/File/FileIOManager")
        .RI2VAR_FIELD(_cryptKeyBytes, kFieldPrivate)
        .RI2VAR_FIELD(_cryptKey, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_CryptKeyBytes)
        .RI2VAR_METHOD(InitCryptKeyBytes)
        .RI2VAR_METHOD(Exists)
        .RI2VAR_METHOD(Delete);
}
} // namespace Zurad
