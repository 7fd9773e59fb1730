#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs a command-line tool as a person would: the tool followed by its arguments,
// through the shell. Returns its exit status (-1 when it did not exit normally)
// and leaves what it printed on either stream in output.
inline int RunToolCommand(const std::string& tool, const std::string& arguments, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((tool + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
