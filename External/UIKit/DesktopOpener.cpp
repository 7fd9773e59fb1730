#include "External/UIKit/DesktopOpener.h"

#include "External/Platform/PlatformLog.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

std::vector<std::string> DesktopOpenerArguments(const std::string& url)
{
    return {"xdg-open", url};
}

bool OpenWithDesktopOpener(const std::string& url)
{
    const std::vector<std::string> arguments = DesktopOpenerArguments(url);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int result = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (result != 0)
    {
        PlatformError(std::string("OpenURL: the desktop's opener ") + argv[0] + " could not be started (" +
                      std::strerror(result) + ")");
        return false;
    }
    // Some openers stay until the program they started ends: the child is
    // collected away from the caller, which is the frame.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}
