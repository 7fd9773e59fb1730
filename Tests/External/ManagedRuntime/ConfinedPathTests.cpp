/*
 * Runs each pair of root and path through the engine's ConfinePath as UTF-8 text and through the
 * managed one as UTF-16 strings, and requires the same verdict, the same characters and the same
 * number of log entries. The engine goes first, and its result and log count are the expectation
 * for the managed call. The fixture starts the runtime beforehand, since every case makes managed
 * strings.
 */
#include "External/ManagedRuntime/IO.h"
#include "External/Platform/ConfinedPath.h"
#include "Tests/External/ManagedRuntime/TestClasses.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace ri2var;

namespace
{
class ManagedConfinedPathTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RuntimeTests::EnsureRuntime(); }
};

System::String* Managed(const std::u16string& text)
{
    // The explicit length carries the table's embedded NUL through: a, NUL, b arrives as three
    // characters rather than one.
    return StringNewUTF16(text.data(), int32_t(text.size()));
}
} // namespace

// A managed path is confined as the engine confines its UTF-8 text: a single
// file name joined to its root without the step walk comes out the same as every
// other path, roots with trailing separators, drive-like names, URL escapes and
// text that does not survive UTF-8 included.
TEST_F(ManagedConfinedPathTest, ManagedPathsAreConfinedAsTheEnginesText)
{
    struct Case
    {
        std::u16string root;
        std::u16string path;
        bool fromUrl;
    };
    // The two %2e%2e rows differ only in the flag: percent-decoded the text is "..", taken plainly
    // it is a name. D800 and DC00 are lone surrogates, which have no valid UTF-8 form.
    const Case cases[] = {
        {u"Resources/Texture/Event", u"ev0_1", false},
        {u"Resources/Texture/Event/", u"ev0_1.png", false},
        {u"Resources\\Texture\\\\", u"ev0_1", false},
        {u"/", u"hosts", false},
        {u"", u"ev0_1", false},
        {u"Res", u"", false},
        {u"Res", u".", false},
        {u"Res", u"..", false},
        {u"Res", u"..a", false},
        {u"Res", u"a/b", false},
        {u"Res", u"a\\b", false},
        {u"Res", u"C:boot.ini", false},
        {u"Res", u"1:a", false},
        {u"Res", u"%2e%2e", false},
        {u"Res", u"%2e%2e", true},
        {u"Res", u"a%20b", true},
        {u"Res", u"caf\u00e9 \u97f3.wav", false},
        {u"R\u00e9s", u"a", false},
        {u"Res", u"a\xD800", false},
        {u"R\xDC00", u"a", false},
        {u"Res", std::u16string(u"a\0b", 3), false},
    };
    for (const Case& c : cases)
    {
        System::String* root = Managed(c.root);
        System::String* path = Managed(c.path);
        SCOPED_TRACE(StringToUTF8(root) + " | " + StringToUTF8(path) + (c.fromUrl ? " (URL)" : ""));
        LogCapture log;
        const std::optional<std::string> engine =
            ::ConfinePath(StringToUTF8(root), StringToUTF8(path), c.fromUrl ? PathText::kUrl : PathText::kPlain);
        // Taken before the managed call, because the same capture goes on counting.
        const size_t engineLogs = log.Count();
        System::String* confined = ConfinePath(root, path, c.fromUrl);
        EXPECT_EQ(engine.has_value(), confined != nullptr);
        if (engine && confined != nullptr)
        {
            System::String* expected = StringNewWithLength(engine->data(), engine->size());
            EXPECT_EQ(std::u16string(expected->Chars(), size_t(expected->get_Length())),
                      std::u16string(confined->Chars(), size_t(confined->get_Length())));
        }
        // One refusal gives 1 * 2 = 2 entries; a case the engine does not log must stay at 0.
        EXPECT_EQ(engineLogs * 2, log.Count()) << "a refusal is logged once by each";
    }
}
