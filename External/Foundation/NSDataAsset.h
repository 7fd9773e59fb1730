#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A data asset of an app's asset catalog: in the stand-in, the file of that name
// in the bundle's "Assets" folder. A name is a plain relative path ("intro/data");
// one that would leave the folder ("..", a backslash, an empty part) names nothing.
class NSDataAsset
{
public:
    // The asset of that name in the bundle folder; nothing when it is absent or
    // its name is refused. Only systems that have the class (NSClassFromString)
    // have data assets; asking on another is the caller's fault.
    static std::optional<NSDataAsset> InitWithName(std::string_view name, const std::string& bundlePath);

    const std::string& Name() const { return m_Name; }
    const std::vector<char>& Data() const { return m_Data; }

private:
    NSDataAsset(std::string name, std::vector<char> data) : m_Name(std::move(name)), m_Data(std::move(data)) {}

    std::string m_Name;
    std::vector<char> m_Data;
};
