/*
 * Maps a directory kind to one of the app's folders and creates that folder before returning its
 * path.
 */
#include "External/Foundation/NSSearchPath.h"

#include "External/Foundation/AtomicFile.h"
#include "External/Platform/PlatformFolders.h"
#include "External/Platform/PlatformLog.h"

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains)
{
    if (!(domains & NSUserDomainMask))
        return {};
    std::string folder;
    switch (directory)
    {
    case NSDocumentDirectory:
        folder = GetDocumentsDirectory();
        break;
    case NSLibraryDirectory:
        folder = GetLibraryDirectory();
        break;
    case NSCachesDirectory:
        folder = GetCachesDirectory();
        break;
    }
    // An unlisted directory kind ends here too, since no case filled the folder.
    if (folder.empty())
        return {};
    std::string error;
    // A failed creation is only logged: the path is still returned, and the caller meets the
    // failure when it uses the folder.
    if (!CreateFolderWithParents(folder, error))
        PlatformErrorOnce(error);
    return {folder};
}
