#pragma once

// The one file per installation of what no game in progress owns: read pages,
// chosen selections, the configuration, the gallery and the system-scope
// parameters. Read at engine start, written when settings close, when a system
// parameter changed and when the application quits.

#include "Game/ADV/Engine/AdvHistorySaveData.h"
#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Game/ADV/Save/AdvGallerySaveData.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvEngine;

struct AdvSystemSaveData : RovedEngine::MonoBehaviour
{
    bool _dontUseSystemSaveData;
    bool _isAutoSaveOnQuit;
    FileIOManager* _fileIOManager;
    String* _directoryName;
    String* _fileName;
    String* _path;
    AdvReadHistorySaveData* _readHistory;
    AdvSelectedHistorySaveData* _selectedHistory;
    AdvGallerySaveData* _galleryData;
    // The engine whose configuration and system-scope parameters the file holds.
    AdvEngine* _engine;
    bool _isInit;

    // Version 4 carries its records as one length-prefixed block followed by the
    // block's CRC-32, so a damaged file is refused before any record is applied.
    static constexpr int32_t kVersion = 4;
    static constexpr int32_t MagicID = FileIOManager::ToMagicID(u'S', u'y', u's', u't');

    void Ctor();
    void set_FileIOManager(FileIOManager* manager) { _fileIOManager = manager; }
    bool get_DontUseSystemSaveData() { return _dontUseSystemSaveData; }
    void set_DontUseSystemSaveData(bool on) { _dontUseSystemSaveData = on; }
    String* get_DirectoryName() { return _directoryName; }
    void set_DirectoryName(String* name) { _directoryName = name; }
    String* get_FileName() { return _fileName; }
    void set_FileName(String* name) { _fileName = name; }
    String* get_Path() { return _path; }
    bool get_IsInit() { return _isInit; }
    AdvReadHistorySaveData* get_ReadHistory() { return _readHistory; }
    AdvSelectedHistorySaveData* get_SelectedHistory() { return _selectedHistory; }
    // The event pictures and gallery scenes seen.
    AdvGallerySaveData* get_GalleryData() { return _galleryData; }
    AdvEngine* get_Engine() { return _engine; }

    // Reads the file; when that fails the configuration takes its defaults.
    void Init(AdvEngine* engine);
    bool TryReadSystemData();
    void Save();
    void Delete();
    // Deletes and keeps the quit handler from writing the file again.
    void DeleteAndStop();
    void SaveOnQuit();
    void OnApplicationQuit() { SaveOnQuit(); }
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);
    // The records of the version, after the magic id and the version.
    void WriteRecords(BinaryWriter* writer);
    void ReadRecords(BinaryReader* reader, int32_t version);
    // A file that exists but does not read is renamed to "<file>.damaged-N" (the
    // first N free) before the quit writes the defaults over it; the path kept.
    String* KeepDamagedFile();

    static void Describe(ri2var::ClassBuilder<AdvSystemSaveData>& c);
};
} // namespace Zurad
