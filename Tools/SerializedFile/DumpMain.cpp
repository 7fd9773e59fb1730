/*
 * Reads the files named on the command line one after another, printing a description of each to
 * standard output or the reason for a failure to standard error. Each gets its own SerializedFile,
 * released before the next is created. The reading lies between StartSerializedFileTool and
 * StopSerializedFileTool, which are given the same flag.
 */
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/SerializedFile/SerializedFileDump.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <cstdio>
#include <cstring>

// roved-serialized-dump <file>...: prints each serialized file's header, stored
// types with their trees and object table. Files of any engine version are shown.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        printf("usage: %s <serialized file>...\nPrints each file's header, its stored types with their trees and "
               "its object table.\n",
               argv[0]);
        return 0;
    }
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <serialized file>...\n", argv[0]);
        return 2;
    }
    StartSerializedFileTool("roved-serialized-dump", true);

    int status = 0;
    for (int i = 1; i < argc; ++i)
    {
        SerializedFile* file = SerializedFile::Create();
        const int32_t result = file->InitializeRead(argv[i], ResourceFileGroup(), SerializedFile::kDefaultCacheSize,
                                                    kTransferBuiltinResources);
        if (result == SerializedFile::kInitializeSucceeded)
        {
            printf("%s\n%s", argv[i], DescribeSerializedFile(*file).c_str());
        }
        else
        {
            fprintf(stderr, "%s: %s\n", argv[i],
                    result == SerializedFile::kInitializeTooNew ? "format version newer than 17" : "not readable");
            // Remembered until the end: with one unreadable file among three, the other two are
            // still printed and the exit status is 1.
            status = 1;
        }
        file->Release();
    }

    StopSerializedFileTool(true);
    return status;
}
