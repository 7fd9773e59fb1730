#pragma once

// Every file the framework writes itself goes through FileIOManager: a magic id
// packed into an int, LZ compression then key scrambling of the whole result,
// and chunked writes through one fixed work buffer. Writes replace the target in
// one step (a temporary file in the same folder, flushed, then renamed), so a
// failed or interrupted write leaves the previous file whole.
//
// The scramble key is obfuscation, not protection: it is a setting of the
// component and is never logged.

#include "Game/ADV/File/AdvAudio.h"
#include "Game/ADV/File/EngineApiWrapper.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/LzCodec.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace Zurad
{
// Bytes that are 0 or equal to their key byte pass unchanged; others are XORed
// with it, so encoding and decoding are the same operation.
struct KeyScrambler : System::Object
{
    // The key position of data[offset + i] is keyPosition + i.
    static void Encode(ByteArray* key, ByteArray* data, int32_t offset, int32_t count, int64_t keyPosition);
    static void Encode(ByteArray* key, ByteArray* data, int32_t offset, int32_t count)
    {
        Encode(key, data, offset, count, offset);
    }
    static void Decode(ByteArray* key, ByteArray* data, int32_t offset, int32_t count)
    {
        Encode(key, data, offset, count, offset);
    }
    static void Describe(ri2var::ClassBuilder<KeyScrambler>& c);
};

struct FileIOManagerBase : RovedEngine::MonoBehaviour
{
    using EncodeFunction = ByteArray* (*)(ByteArray* key, ByteArray* data);
    // Transforms data[offset, offset + count) in place; keyPosition is the file
    // position of data[offset].
    using RangeFunction = void (*)(ByteArray* key, ByteArray* data, int32_t offset, int32_t count, int64_t keyPosition);

    static constexpr int32_t kWorkBufferSize = 0x40000;
    static constexpr int32_t kSampleBufferSize = 0x20000;
    static constexpr const char* kSdkFolderName = "Zurad";

    static ByteArray* CustomEncodeDefault(ByteArray* key, ByteArray* data);
    static ByteArray* CustomDecodeDefault(ByteArray* key, ByteArray* data);
    static void CustomRangeDefault(ByteArray* key, ByteArray* data, int32_t offset, int32_t count, int64_t keyPosition);

    static EncodeFunction get_CustomEncode() { return CustomEncode; }
    static void set_CustomEncode(EncodeFunction f) { CustomEncode = f; }
    static EncodeFunction get_CustomDecode() { return CustomDecode; }
    static void set_CustomDecode(EncodeFunction f) { CustomDecode = f; }
    static RangeFunction get_CustomEncodeNoCompress() { return CustomEncodeNoCompress; }
    static void set_CustomEncodeNoCompress(RangeFunction f) { CustomEncodeNoCompress = f; }
    static RangeFunction get_CustomDecodeNoCompress() { return CustomDecodeNoCompress; }
    static void set_CustomDecodeNoCompress(RangeFunction f) { CustomDecodeNoCompress = f; }

    // A clip from the decoded sound format: three int32 (frames, channels,
    // frequency), then interleaved 16-bit samples. Short data raises.
    static IAdvAudioClip* ReadAudioFromBytes(String* name, ByteArray* bytes);
    static String* get_SdkPersistentDataPath();
    static String* get_SdkTemporaryCachePath();

    static void Describe(ri2var::ClassBuilder<FileIOManagerBase>& c);

protected:
    static inline EncodeFunction CustomEncode = &CustomEncodeDefault;
    static inline EncodeFunction CustomDecode = &CustomDecodeDefault;
    static inline RangeFunction CustomEncodeNoCompress = &CustomRangeDefault;
    static inline RangeFunction CustomDecodeNoCompress = &CustomRangeDefault;
    static inline ByteArray* s_WorkBuffer;     // static storage: seen by the collector
    static inline FloatArray* s_FloatBuffer;   // static storage: seen by the collector
    static ByteArray* WorkBuffer();
};

struct FileIOManager : FileIOManagerBase
{
    ByteArray* _cryptKeyBytes;
    String* _cryptKey;
    // Whether a write waits until its bytes are on the disk before it replaces
    // the target. Saves need it; a cache, whose files are fetched again when
    // lost, writes thousands of small files and is better off without the wait.
    bool _isFlushToDisk;

    // A fixed text of the application; any key works as long as files are read
    // with the key they were written with.
    static constexpr const char* kDefaultCryptKey = "ZuradSaveKey";

    void Ctor();

    static constexpr int32_t ToMagicID(char16_t a, char16_t b, char16_t c, char16_t d)
    {
        return int32_t(uint32_t(a) + (uint32_t(b) << 8) + (uint32_t(c) << 16) + (uint32_t(d) << 24));
    }
    static ByteArray* Compress(ByteArray* data) { return LzCodec::Compress(data); }
    static ByteArray* Decompress(ByteArray* data) { return LzCodec::Decompress(data); }
    static ByteArray* ReadAllBytes(String* path);
    static void WriteAllBytes(String* path, ByteArray* bytes);

    String* get_CryptKey() { return _cryptKey; }
    void set_CryptKey(String* key) { _cryptKey = key; }
    bool get_IsFlushToDisk() { return _isFlushToDisk; }
    void set_IsFlushToDisk(bool flush) { _isFlushToDisk = flush; }
    ByteArray* get_CryptKeyBytes();
    void InitCryptKeyBytes();

    ByteArray* Decode(ByteArray* bytes);
    void DecodeNoCompress(ByteArray* bytes);
    ByteArray* Encode(ByteArray* bytes);
    ByteArray* EncodeNoCompress(ByteArray* bytes);
    bool Write(String* path, ByteArray* bytes);
    // Runs the callback with a reader over the decoded file. False at once for a
    // missing file; any failure is logged (message 14) and gives false.
    template <typename F> bool ReadDecode(String* path, F&& callback)
    {
        if (!Exists(path))
            return false;
        try
        {
            BinaryBufferUtil::ReadBuffer(Decode(ReadAllBytes(path)), callback);
            return true;
        }
        catch (const ri2var::Ri2VarExceptionWrapper& failure)
        {
            LogReadFailure(path, failure.GetException());
            return false;
        }
    }
    // Writes what the callback writes, encoded. Failures are logged (message 13).
    template <typename F> bool WriteEncode(String* path, F&& callback)
    {
        ByteArray* bytes = nullptr;
        try
        {
            bytes = BinaryBufferUtil::ToBuffer(callback);
        }
        catch (const ri2var::Ri2VarExceptionWrapper& failure)
        {
            LogWriteFailure(path, failure.GetException());
            return false;
        }
        return WriteEncode(path, bytes);
    }
    bool WriteEncode(String* path, ByteArray* bytes);
    bool WriteEncodeNoCompress(String* path, ByteArray* bytes);
    // The clip in the sound format, scrambled as one no-compress file.
    bool WriteSound(String* path, IAdvAudioClip* clip);
    // The folder that contains the path (a folder path ends with a separator).
    void CreateDirectory(String* path);
    // Removes the folder's temporary files of writes that a process ending
    // mid-write left (named as the writes name them, older than this process);
    // returns how many. Failures are warned of.
    int32_t RemoveLeftoverTemporaryFiles(String* folder);
    bool Exists(String* path);
    void Delete(String* path);

    static void Describe(ri2var::ClassBuilder<FileIOManager>& c);

private:
    // Replaces the target in one step, writing the bytes in pieces through the
    // work buffer (each piece scrambled at its file position when asked);
    // raises on failure after removing the temporary file.
    void WriteReplacing(String* path, ByteArray* bytes, bool scramble);
    // As WriteReplacing, with the pieces made by fill(workBuffer, fileOffset) ->
    // byte count (0 when done), each scrambled at its file position.
    template <typename Fill> void WriteReplacingPieces(String* path, Fill&& fill);
    static void LogReadFailure(String* path, System::Exception* exception);
    static void LogWriteFailure(String* path, System::Exception* exception);
};
} // namespace Zurad
