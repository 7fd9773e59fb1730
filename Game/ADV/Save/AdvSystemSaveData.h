#pragma once

// The one file per installation of what no game in progress owns: read pages,
// chosen selections, the configuration, the gallery and the system-scope
// parameters. Read at engine start, written when settings close, when a system
// parameter changed and when the application quits.

#include "Game/ADV/File/FileIOManager.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
// The records other parts of the engine embed in the system save stream (each
// with a version of its own and no length prefix).
enum class AdvSystemRecord : int32_t
{
    ReadHistory = 0,
    SelectedHistory = 1,
    Gallery = 2,
    SystemParams = 3,
};
void Describe(ri2var::ClassBuilder<AdvSystemRecord>& c);

struct IAdvSystemSaveRecords : System::Object
{
    void WriteRecord(AdvSystemRecord record, BinaryWriter* writer);
    void ReadRecord(AdvSystemRecord record, BinaryReader* reader);
    static void Describe(ri2var::ClassBuilder<IAdvSystemSaveRecords>& c);
};

struct AdvSystemSaveData : RovedEngine::MonoBehaviour
{
    bool _dontUseSystemSaveData;
    bool _isAutoSaveOnQuit;
    FileIOManager* _fileIOManager;
    String* _directoryName;
    String* _fileName;
    String* _path;
    IAdvSystemSaveRecords* _records;
    AdvConfig* _config;
    bool _isInit;

    static constexpr int32_t kVersion = 3;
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

    // Reads the file; when that fails the configuration takes its defaults.
    void Init(AdvConfig* config, IAdvSystemSaveRecords* records);
    bool TryReadSystemData();
    void Save();
    void Delete();
    // Deletes and keeps the quit handler from writing the file again.
    void DeleteAndStop();
    void SaveOnQuit();
    void OnApplicationQuit() { SaveOnQuit(); }
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);

    static void Describe(ri2var::ClassBuilder<AdvSystemSaveData>& c);
};
} // namespace Zurad
