/*
 * Serves files out of a dictionary that tests fill through Add, and keeps logged lines in a list
 * for them to read back. ReadText, ReadModel and ReadTexture all go through ReadBytes, so a path
 * that was never added fails in the same way in each. The type is described to the managed runtime
 * and put in its own assembly definition, which the framework fixture registers for each suite.
 */
#include "Tests/Game/Marot2DFramework/FakePlatformLoader.h"

#include "External/ManagedRuntime/Encoding.h"

namespace Marot2DTests
{
void FakePlatformLoader::Ctor()
{
    _files = ri2var::New<System::Collections::Generic::Dictionary<System::String*, Marot2D::ByteArray*>>();
    _log = ri2var::New<System::Collections::Generic::List<System::String*>>();
}

void FakePlatformLoader::Add(const std::string& path, Marot2D::ByteArray* bytes)
{
    // Setting through the indexer means a second Add under the same path replaces the first file
    // instead of raising.
    _files->set_Item(Marot2D::Str(path.c_str()), bytes);
}

Marot2D::ByteArray* FakePlatformLoader::ReadBytes(System::String* path)
{
    // A missing file raises, as a platform's reader would.
    return _files->get_Item(path);
}

System::String* FakePlatformLoader::ReadText(System::String* path)
{
    return System::Text::Encoding::get_UTF8()->GetString(ReadBytes(path));
}

Marot2D::Marot2DModelBase* FakePlatformLoader::ReadModel(System::String* path)
{
    return Marot2D::Marot2DRovedModel::LoadModel(ReadBytes(path));
}

// Converts to std::string so that a test can compare the lines with plain literals.
std::vector<std::string> FakePlatformLoader::Log()
{
    std::vector<std::string> lines;
    for (System::String* line : *_log)
        lines.push_back(Marot2D::Utf8(line));
    return lines;
}

void FakePlatformLoader::Describe(ri2var::ClassBuilder<FakePlatformLoader>& c)
{
    using Self = FakePlatformLoader;
    c.Name("Marot2DTests", "FakePlatformLoader")
        .Implements<Marot2D::PlatformLoader>()
        .RI2VAR_FIELD(_files)
        .RI2VAR_FIELD(_log)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(ReadBytes)
        .RI2VAR_METHOD(ReadText)
        .RI2VAR_METHOD(ReadModel)
        .RI2VAR_METHOD(ReadTexture)
        .RI2VAR_METHOD(WriteLog);
}

namespace
{
void DescribeFrameworkTestAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<FakePlatformLoader>();
}
} // namespace

const ri2var::AssemblyDefinition kFrameworkTestAssembly{"Marot2DFrameworkTests.dll", &DescribeFrameworkTestAssembly};
} // namespace Marot2DTests
