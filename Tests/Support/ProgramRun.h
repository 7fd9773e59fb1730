#pragma once

// A tool run as a user runs it: its standard output and error together, and its
// exit status (-1 when it did not exit normally).

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ProgramRun
{
    std::string output;
    int exitCode = -1;

    bool Printed(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// The arguments are passed through the shell as they stand.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments)
{
    ProgramRun run;
    FILE* pipe = ::popen((program + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
