/*
 * Keeps a table of named child entries and starts the running executable again as a separate
 * process. The child's environment carries the chosen name, which FindTestChild can turn back into
 * its entry.
 */
#include "Tests/Support/TestChild.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Filled during static initialisation, read by main: no lock.
std::map<std::string, TestChildEntry>& Entries()
{
    // Built on first use, so static initialisers in other source files can register in any order.
    static std::map<std::string, TestChildEntry> entries;
    return entries;
}
} // namespace

bool RegisterTestChild(const char* name, TestChildEntry entry)
{
    // A duplicate name keeps its first entry and gives false.
    return Entries().emplace(name, entry).second;
}

TestChildEntry FindTestChild(const std::string& name)
{
    const auto found = Entries().find(name);
    return found != Entries().end() ? found->second : nullptr;
}

pid_t StartTestChild(const char* name, const std::vector<std::string>& variables)
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    environment.push_back(std::string(kTestChildVariable) + "=" + name);
    environment.insert(environment.end(), variables.begin(), variables.end());
    // These pointers refer into the strings of environment, which must not grow from here on.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {self.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than setting errno; a failure becomes -1.
    return result == 0 ? pid : -1;
}
