#pragma once

// RovedEngine.WWW: the managed handle of one engine download, and
// RovedEngine.WebCodec, the byte-level URL and Q escaping behind it.

#include "Managed/Engine/AssetBundles/AssetBundle.h"
#include "Managed/Engine/Audio/AudioClip.h"
#include "Managed/Engine/Mono/HandleHolder.h"
#include "Managed/Engine/Utilities/Hash128.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/WebRequest/WebCodecBytes.h"
#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Encoding.h"

namespace RovedEngine
{
struct WWW;

// The priority of a download's background work.
enum class ThreadPriority : int32_t
{
    Low = 0,
    BelowNormal = 1,
    Normal = 2,
    High = 4,
};
void Describe(ri2var::ClassBuilder<ThreadPriority>& c);

namespace WWWCalls
{
using ri2var::Array;
using ri2var::InternalCall;
using System::String;
inline constexpr InternalCall<"RovedEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])",
                              void(WWW*, String*, Array<uint8_t>*, Array<String*>*)>
    InitWWW;
inline constexpr InternalCall<"RovedEngine.WWW::INTERNAL_CALL_WWW(RovedEngine.WWW,System.String,RovedEngine.Hash128&,"
                              "System.UInt32)",
                              void(WWW*, String*, Hash128*, uint32_t)>
    INTERNAL_CALL_WWW;
inline constexpr InternalCall<"RovedEngine.WWW::DestroyWWW(System.Boolean)", void(WWW*, bool)> DestroyWWW;
inline constexpr InternalCall<"RovedEngine.WWW::get_isDone()", bool(WWW*)> get_isDone;
inline constexpr InternalCall<"RovedEngine.WWW::get_progress()", float(WWW*)> get_progress;
inline constexpr InternalCall<"RovedEngine.WWW::get_error()", String*(WWW*)> get_error;
inline constexpr InternalCall<"RovedEngine.WWW::get_bytes()", Array<uint8_t>*(WWW*)> get_bytes;
inline constexpr InternalCall<"RovedEngine.WWW::get_responseHeadersString()", String*(WWW*)>
    get_responseHeadersString;
inline constexpr InternalCall<"RovedEngine.WWW::get_assetBundle()", AssetBundle*(WWW*)> get_assetBundle;
inline constexpr InternalCall<"RovedEngine.WWW::GetAudioClipInternal(System.Boolean,System.Boolean,System.Boolean,"
                              "RovedEngine.AudioType)",
                              AudioClip*(WWW*, bool, bool, bool, AudioType)>
    GetAudioClipInternal;
inline constexpr InternalCall<"RovedEngine.WWW::GetTexture(System.Boolean)", Texture2D*(WWW*, bool)> GetTexture;
inline constexpr InternalCall<"RovedEngine.WWW::set_threadPriority(RovedEngine.ThreadPriority)",
                              void(WWW*, ThreadPriority)>
    set_threadPriority;
} // namespace WWWCalls

struct WWW : System::Object
{
    void* nativeRequest;

    void Ctor(System::String* url) { WWWCalls::InitWWW(this, url, nullptr, nullptr); }
    void Ctor(System::String* url, ri2var::Array<uint8_t>* postData, ri2var::Array<System::String*>* headers)
    {
        WWWCalls::InitWWW(this, url, postData, headers);
    }
    void Ctor(System::String* url, Hash128 hash, uint32_t crc) { WWWCalls::INTERNAL_CALL_WWW(this, url, &hash, crc); }
    static WWW* OpenCached(System::String* url, int32_t version) { return OpenCached(url, version, 0u); }
    static WWW* OpenCached(System::String* url, int32_t version, uint32_t crc);
    static WWW* OpenCached(System::String* url, Hash128 hash, uint32_t crc);

    // Cancels a running download and lets go of it.
    void Dispose() { WWWCalls::DestroyWWW(this, true); }
    void Finalize();

    bool get_isDone() { return WWWCalls::get_isDone(this); }
    float get_progress() { return WWWCalls::get_progress(this); }
    System::String* get_error() { return WWWCalls::get_error(this); }
    ri2var::Array<uint8_t>* get_bytes() { return WWWCalls::get_bytes(this); }
    System::String* get_responseHeadersString() { return WWWCalls::get_responseHeadersString(this); }
    AssetBundle* get_assetBundle() { return WWWCalls::get_assetBundle(this); }
    // A clip that plays from the download (while it arrives when streamed); null
    // without an audio module or for a cached download.
    AudioClip* GetAudioClip(bool threeD, bool stream, AudioType type)
    {
        return WWWCalls::GetAudioClipInternal(this, threeD, stream, false, type);
    }
    // The body decoded into a new texture; when nonReadable is set the texture
    // keeps no pixels for scripts. Null for a cached download.
    Texture2D* get_texture() { return GetTexture(false); }
    Texture2D* GetTexture(bool nonReadable) { return WWWCalls::GetTexture(this, nonReadable); }
    void set_threadPriority(ThreadPriority priority) { WWWCalls::set_threadPriority(this, priority); }

    // The header text as a dictionary: the status line under "STATUS", every
    // "Name: value" line under its upper-cased name, the last one winning.
    // Raises RovedException before the download is done.
    System::Collections::Generic::Dictionary<System::String*, System::String*>* get_responseHeaders();
    // The body decoded with the content type's charset, UTF-8 when it names none
    // or one the class library does not know (logged). Raises RovedException
    // before the download is done.
    System::String* get_text();
    System::Text::Encoding* ChooseTextEncoding();
    static System::Collections::Generic::Dictionary<System::String*, System::String*>* ParseHeaderText(
        System::String* text);
    static System::Text::Encoding* get_codecEncoding() { return System::Text::Encoding::get_ASCII(); }

    // The text unchanged (the same object) when it holds no '%' and no '+', else
    // its percent escapes (and '+' for a blank) decoded to bytes read back in the
    // encoding (UTF-8 when none is given); null stays null.
    static System::String* DecodeUrl(System::String* text);
    static System::String* DecodeUrl(System::String* text, System::Text::Encoding* encoding);
    // The text's bytes in the encoding with URL escapes (blank as '+'), read back
    // as a string: the body of a text posted as a form.
    static System::String* EscapeText(System::String* text, System::Text::Encoding* encoding);
    // The text's UTF-8 bytes with percent escapes (and '+' for a blank) decoded,
    // read back as UTF-8; null stays null.
    static System::String* UnEscapeURL(System::String* text);

    static void Describe(ri2var::ClassBuilder<WWW>& c);
};

// Percent escaping for URLs (blank as '+', lower-case digits) and the Q escaping
// of encoded header words (blank as '_', upper-case digits), over bytes.
struct WebCodec : System::Object
{
    // The codec's tables as codec bytes, made on first use.
    static inline ri2var::Array<uint8_t>* upperHexDigits;
    static inline ri2var::Array<uint8_t>* lowerHexDigits;
    static inline uint8_t urlEscapeByte = WebCodecBytes::kUrlEscapeByte;
    static inline uint8_t urlSpaceByte = WebCodecBytes::kUrlSpaceByte;
    static inline ri2var::Array<uint8_t>* urlReservedBytes;
    static inline uint8_t qEscapeByte = WebCodecBytes::kQEscapeByte;
    static inline uint8_t qSpaceByte = WebCodecBytes::kQSpaceByte;
    static inline ri2var::Array<uint8_t>* qReservedBytes;

    // The string forms: the text's bytes in the encoding, escaped, read back as ASCII.
    static System::String* UrlEncode(System::String* text, System::Text::Encoding* encoding);
    static System::String* UrlDecode(System::String* text, System::Text::Encoding* encoding);
    static System::String* QEncode(System::String* text, System::Text::Encoding* encoding);
    static bool IsPrintableAscii(System::String* text, System::Text::Encoding* encoding);
    static ri2var::Array<uint8_t>* UrlEncode(ri2var::Array<uint8_t>* bytes);
    static ri2var::Array<uint8_t>* UrlDecode(ri2var::Array<uint8_t>* bytes);
    static ri2var::Array<uint8_t>* QEncode(ri2var::Array<uint8_t>* bytes);
    static ri2var::Array<uint8_t>* EscapeBytes(ri2var::Array<uint8_t>* input, uint8_t escape, uint8_t space,
                                              ri2var::Array<uint8_t>* reserved, bool upper);
    static ri2var::Array<uint8_t>* UnescapeBytes(ri2var::Array<uint8_t>* input, uint8_t escape, uint8_t space);
    // Raises IndexOutOfRangeException with fewer than two bytes after the offset.
    static uint8_t HexPairToByte(ri2var::Array<uint8_t>* bytes, int32_t offset);
    // The two digits of the byte ({digits[b >> 4], digits[b & 15]}), a new array.
    static ri2var::Array<uint8_t>* ByteToHexPair(uint8_t value, ri2var::Array<uint8_t>* digits);
    static bool ContainsByte(ri2var::Array<uint8_t>* bytes, uint8_t value);
    static bool IsPrintableAscii(ri2var::Array<uint8_t>* bytes);

    static void Describe(ri2var::ClassBuilder<WebCodec>& c);
};

// The fields of an HTML-style form, sent URL-encoded, or as multipart form data
// once a file is among them.
struct WebForm : System::Object
{
    System::Collections::Generic::List<ri2var::Array<uint8_t>*>* fieldValues;
    System::Collections::Generic::List<System::String*>* fieldNames;
    System::Collections::Generic::List<System::String*>* fileNames;
    System::Collections::Generic::List<System::String*>* contentTypes;
    ri2var::Array<uint8_t>* boundary;
    bool hasFiles;

    // A random boundary of 40 letters and digits.
    void Ctor();
    // A text field, sent as UTF-8.
    void AddField(System::String* name, System::String* value);
    // A file: its bytes, its file name ("file.dat" when null) and its type
    // ("application/octet-stream" when null).
    void AddBinaryData(System::String* fieldName, ri2var::Array<uint8_t>* contents, System::String* fileName,
                       System::String* mimeType);
    System::Collections::Generic::Dictionary<System::String*, System::String*>* get_headers();
    ri2var::Array<uint8_t>* get_data();

    static void Describe(ri2var::ClassBuilder<WebForm>& c);
};
} // namespace RovedEngine
