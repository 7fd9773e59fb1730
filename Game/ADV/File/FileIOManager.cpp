#include "Game/ADV/File/FileIOManager.h"

#include "External/ManagedRuntime/IO.h"
#include "Game/ADV/File/AdvPlatform.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Save/Language.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/Debug.h"

#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>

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

// A name in the target's folder that no other writer uses.
String* TemporaryPathFor(String* path)
{
    static std::atomic<uint64_t> counter{0};
    std::string suffix = ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    return Concat({path, Str(suffix)});
}
} // namespace

// ---- KeyScrambler ----

void KeyScrambler::Encode(ByteArray* key, ByteArray* data, int32_t offset, int32_t count, int64_t keyPosition)
{
    if (key == nullptr || key->Length() == 0 || count <= 0)
        return;
    if (offset < 0 || int64_t(offset) + count > int64_t(data->Length()))
        Throw<System::ArgumentOutOfRangeException>("The range lies outside the data.");
    const uint8_t* k = key->Data();
    const auto keyLength = int64_t(key->Length());
    uint8_t* p = data->Data() + offset;
    int64_t position = keyPosition % keyLength;
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t keyByte = k[position];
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
    return s_CustomDecode(get_CryptKeyBytes(), bytes);
}

void FileIOManager::DecodeNoCompress(ByteArray* bytes)
{
    s_CustomDecodeNoCompress(get_CryptKeyBytes(), bytes, 0, int32_t(bytes->Length()), 0);
}

ByteArray* FileIOManager::Encode(ByteArray* bytes)
{
    return s_CustomEncode(get_CryptKeyBytes(), bytes);
}

ByteArray* FileIOManager::EncodeNoCompress(ByteArray* bytes)
{
    s_CustomEncodeNoCompress(get_CryptKeyBytes(), bytes, 0, int32_t(bytes->Length()), 0);
    return bytes;
}

void FileIOManager::WriteReplacing(String* path, ByteArray* bytes, bool scramble)
{
    if (s_WorkBuffer == nullptr)
        s_WorkBuffer = NewArray<uint8_t>(kWorkBufferSize);
    String* temporary = TemporaryPathFor(path);
    auto* stream = New<System::IO::FileStream>(temporary);
    try
    {
        const auto size = int32_t(bytes->Length());
        for (int32_t offset = 0; offset < size;)
        {
            int32_t piece = std::min(kWorkBufferSize, size - offset);
            std::memcpy(s_WorkBuffer->Data(), bytes->Data() + offset, size_t(piece));
            if (scramble)
                s_CustomEncodeNoCompress(get_CryptKeyBytes(), s_WorkBuffer, 0, piece, offset);
            stream->Write(s_WorkBuffer, 0, piece);
            offset += piece;
        }
        stream->Flush(true);
        stream->Dispose();
        File::Move(temporary, path, true);
    }
    catch (...)
    {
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

void FileIOManager::CreateDirectory(String* path)
{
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
