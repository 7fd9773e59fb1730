// libFuzzer target over roved-ui-demo's layout reader: any text, one element per
// line. A layout it accepts must hold what building it relies on: names are
// unique, every parent is an element above, every element but a root canvas has a
// parent, and a scaler's parent is a canvas. The reader needs no engine.

#include "Tools/UI/UIDemoScene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
void Require(bool condition, const char* what, const UIDemoElement& element)
{
    if (condition)
        return;
    std::fprintf(stderr, "line %d (%s): %s\n", element.line, element.name.c_str(), what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<UIDemoElement> elements;
    std::string error;
    if (!ParseUIDemoLayout(text, elements, error))
    {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    std::map<std::string, UIDemoElement::Kind> above;
    for (const UIDemoElement& element : elements)
    {
        Require(above.count(element.name) == 0, "a second element of the name", element);
        Require(element.kind == UIDemoElement::kCanvas || !element.parent.empty(), "no parent", element);
        Require(element.parent.empty() || above.count(element.parent) != 0, "a parent not above", element);
        if (element.kind == UIDemoElement::kScaler)
            Require(above[element.parent] == UIDemoElement::kCanvas, "a scaler off a canvas", element);
        Require(element.width >= 0.0f && element.height >= 0.0f, "a negative size", element);
        above[element.name] = element.kind;
    }
    return 0;
}
