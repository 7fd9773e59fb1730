/*
 * Loads and stores the read and choice histories, configuration, gallery and system parameters as
 * one file. Init must run first: it sets the engine that the records need and tries the file,
 * which also builds the path for Save and Delete. An unreadable file is moved aside so that a
 * later Save cannot overwrite it; if that fails, _dontUseSystemSaveData turns saving off. Write
 * wraps the records in a magic id, version and checksum, and Read checks these before it fills the
 * objects.
 */
#include "Game/ADV/Engine/AdvSystemSaveData.h"

#include "Game/ADV/Engine/AdvEngine.h"

#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;

namespace Zurad
{
void AdvSystemSaveData::Ctor()
{
    MonoBehaviour::Ctor();
    _isAutoSaveOnQuit = true;
    _directoryName = Str("Save");
    _fileName = Str("system");
    _readHistory = New<AdvReadHistorySaveData>();
    _selectedHistory = New<AdvSelectedHistorySaveData>();
    _galleryData = New<AdvGallerySaveData>();
}

void AdvSystemSaveData::Init(AdvEngine* engine)
{
    _engine = engine;
    // The engine is set first because reading the records goes through it. Defaults are used
    // whenever no file was read: saving turned off, first run or damage.
    if (!TryReadSystemData())
        _engine->get_Config()->InitDefault();
    _isInit = true;
}

bool AdvSystemSaveData::TryReadSystemData()
{
    if (_dontUseSystemSaveData)
        return false;
    // Made before _path is set, so a non-null _path means that the file manager exists too; Save
    // and Delete rely on this.
    if (_fileIOManager == nullptr)
        _fileIOManager = New<FileIOManager>();
    String* folder = FilePathUtil::Combine({FileIOManagerBase::get_SdkPersistentDataPath(), _directoryName});
    _fileIOManager->CreateDirectory(Concat({folder, Str("/")}));
    _fileIOManager->RemoveLeftoverTemporaryFiles(folder);
    // Set before the existence check, so that on a first run Save has a path to write to.
    _path = FilePathUtil::Combine({folder, _fileName});
    if (!_fileIOManager->Exists(_path))
        return false;
    if (_fileIOManager->ReadDecode(_path, [this](BinaryReader* reader) { Read(reader); }))
        return true;
    if (String* kept = KeepDamagedFile())
        RovedEngine::Debug::LogWarning(Concat({Str("The system save data "), _path, Str(" could not be read: it is kept as "),
                                               kept, Str(" and the settings start from their defaults.")}));
    return false;
}

String* AdvSystemSaveData::KeepDamagedFile()
{
    // Takes the first free name: if ".damaged-1" exists, the file becomes ".damaged-2". The move
    // does not overwrite, so earlier kept files stay. _path itself is unchanged, and the next Save
    // writes a new file there.
    for (int32_t n = 1; n < 1000; ++n)
    {
        String* kept = Concat({_path, Str(".damaged-"), ToText(n)});
        if (System::IO::File::Exists(kept))
            continue;
        try
        {
            System::IO::File::Move(_path, kept, false);
            return kept;
        }
        catch (const Ri2VarExceptionWrapper& failure)
        {
            RovedEngine::Debug::LogError(Concat({Str("The damaged system save data "), _path,
                                                 Str(" could not be kept aside: "), failure.GetException()->get_Message()}));
            _dontUseSystemSaveData = true; // never write over what could not be kept
            return nullptr;
        }
    }
    // All 999 names are taken, so the damaged file stays in place and saving is turned off to
    // preserve it.
    _dontUseSystemSaveData = true;
    return nullptr;
}

void AdvSystemSaveData::Save()
{
    // _path is null until TryReadSystemData has built it, so a call before Init writes nothing.
    if (_dontUseSystemSaveData || _path == nullptr)
        return;
    _fileIOManager->WriteEncode(_path, [this](BinaryWriter* writer) { Write(writer); });
}

void AdvSystemSaveData::Delete()
{
    // Removes only the file; the data in memory stays, and a later Save would write it again.
    if (_path != nullptr)
        _fileIOManager->Delete(_path);
}

void AdvSystemSaveData::DeleteAndStop()
{
    Delete();
    // Keeps SaveOnQuit from writing the deleted file back; a direct Save still works.
    _isInit = false;
}

void AdvSystemSaveData::SaveOnQuit()
{
    if (_isInit && _isAutoSaveOnQuit)
        Save();
}

void AdvSystemSaveData::Write(BinaryWriter* writer)
{
    // The records go to a buffer first, so the checksum covers exactly the bytes that are written.
    ByteArray* records = BinaryBufferUtil::ToBuffer([this](BinaryWriter* w) { WriteRecords(w); });
    writer->Write(MagicID);
    writer->Write(kVersion);
    BinaryUtil::WriteBuffer(writer, records);
    writer->Write(int32_t(BinaryBufferUtil::Crc32(records)));
}

void AdvSystemSaveData::WriteRecords(BinaryWriter* writer)
{
    // ReadRecords must read in this same order; a new record needs a higher kVersion and a version
    // test there.
    _readHistory->Write(writer);
    _selectedHistory->Write(writer);
    _engine->get_Config()->WriteConfig(writer);
    _galleryData->Write(writer);
    _engine->get_Param()->WriteSystemData(writer);
}

void AdvSystemSaveData::Read(BinaryReader* reader)
{
    if (reader->ReadInt32() != MagicID)
        Throw<System::IO::IOException>("Not a system save file: the file does not start with its magic id.");
    int32_t version = reader->ReadInt32();
    if (version < 1 || version > kVersion)
    {
        String* message = LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)});
        RovedEngine::Debug::LogError(message);
        Throw<System::IO::IOException>(Utf8(message).c_str());
    }
    // Files before version 4 have their records directly after the version, with no checksum.
    if (version < 4)
    {
        ReadRecords(reader, version);
        return;
    }
    ByteArray* records = BinaryUtil::ReadBuffer(reader);
    // The checksum is stored as a signed number and cast back: 0xFFFFFFFF is written as -1 and
    // compares equal again. A mismatch throws before any record reaches the objects.
    if (uint32_t(reader->ReadInt32()) != BinaryBufferUtil::Crc32(records))
        Throw<System::IO::IOException>("The file is damaged: its records do not match their checksum.");
    BinaryBufferUtil::ReadBuffer(records, [&](BinaryReader* r) { ReadRecords(r, version); });
}

void AdvSystemSaveData::ReadRecords(BinaryReader* reader, int32_t version)
{
    _readHistory->Read(reader);
    // Version 1 holds read history, configuration and gallery; version 2 adds the parameters at
    // the end, version 3 the choice history in second place. A version 2 file thus goes from read
    // history straight to configuration.
    if (version >= 3)
        _selectedHistory->Read(reader);
    _engine->get_Config()->ReadConfig(reader);
    _galleryData->Read(reader);
    if (version >= 2)
        _engine->get_Param()->Read(reader);
}

void AdvSystemSaveData::Describe(ClassBuilder<AdvSystemSaveData>& c)
{
    using Self = AdvSystemSaveData;
    // Only some methods are listed; Init, Delete and SaveOnQuit are not among them.
    c.Name("Zurad", "AdvSystemSaveData")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/SystemSaveData")
        .RI2VAR_FIELD(_dontUseSystemSaveData, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_isAutoSaveOnQuit, kFieldPrivate)
        .RI2VAR_FIELD(_fileIOManager, kFieldPrivate)
        .RI2VAR_FIELD(_directoryName, kFieldPrivate)
        .RI2VAR_FIELD(_fileName, kFieldPrivate)
        .RI2VAR_FIELD(_path, kFieldPrivate)
        .RI2VAR_FIELD(_readHistory, kFieldPrivate)
        .RI2VAR_FIELD(_selectedHistory, kFieldPrivate)
        .RI2VAR_FIELD(_galleryData, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_FIELD(_isInit, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Save)
        .RI2VAR_METHOD(get_ReadHistory)
        .RI2VAR_METHOD(get_SelectedHistory)
        .RI2VAR_METHOD(get_GalleryData)
        .RI2VAR_METHOD(OnApplicationQuit, kMethodPrivate);
}
} // namespace Zurad
