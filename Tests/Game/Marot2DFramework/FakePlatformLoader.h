#pragma once

// A platform loader serving files from memory (path -> bytes; models are read
// from their bytes) and keeping the lines it is asked to log.

#include "Game/Marot2DFramework/FrameworkModel.h"

#include <string>
#include <vector>

namespace Marot2DTests
{
struct FakePlatformLoader : Marot2D::PlatformLoader
{
    System::Collections::Generic::Dictionary<System::String*, Marot2D::ByteArray*>* _files;
    System::Collections::Generic::List<System::String*>* _log;

    void Ctor();
    void Add(const std::string& path, Marot2D::ByteArray* bytes);
    Marot2D::ByteArray* ReadBytes(System::String* path);
    System::String* ReadText(System::String* path);
    Marot2D::Marot2DModelBase* ReadModel(System::String* path);
    void ReadTexture(Marot2D::Marot2DModelBase*, int32_t, System::String* path) { ReadBytes(path); }
    void WriteLog(System::String* message) { _log->Add(message); }
    std::vector<std::string> Log();
    static void Describe(ri2var::ClassBuilder<FakePlatformLoader>& c);
};

extern const ri2var::AssemblyDefinition kFrameworkTestAssembly;
} // namespace Marot2DTests
