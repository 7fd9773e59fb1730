/*
 * Runs one script in a fresh Duktape heap that adds a page's title and address to the language's
 * built-ins, and reports where the script asked to go. RunPageScript puts a pointer to its local
 * ScriptPage and a location object in the global stash, which scripts cannot reach; the native
 * getters and setters find them there. Both must be in place before the script runs. Assigning an
 * address just records it, and the script carries on.
 */
#include "Libraries/WebViewOverlay/PageScript.h"

#include <duktape.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace
{
// The text of the page's <title> element, if it has one.
std::string TitleOf(const std::string& page)
{
    // A lowered copy of the same length lets tags match in any case while its offsets still fit
    // the page. The searches pass npos on, so a missing tag gives an empty title. With the opening
    // tag ending at 6 and the closing one starting at 9, the two characters from 7 are taken.
    std::string lower(page.size(), '\0');
    std::transform(page.begin(), page.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t open = lower.find("<title");
    const size_t start = open == std::string::npos ? open : lower.find('>', open);
    const size_t end = start == std::string::npos ? start : lower.find("</title", start);
    return end == std::string::npos ? std::string() : page.substr(start + 1, end - start - 1);
}

struct ScriptPage
{
    std::string address;
    std::string navigation;
};

ScriptPage& PageOf(duk_context* context)
{
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, "page");
    auto* page = static_cast<ScriptPage*>(duk_get_pointer(context, -1));
    duk_pop_2(context);
    return *page;
}

duk_ret_t GetHref(duk_context* context)
{
    duk_push_string(context, PageOf(context).address.c_str());
    return 1;
}

duk_ret_t SetHref(duk_context* context)
{
    // The last assignment wins. The safe conversion takes a value of any type, even one whose
    // toString throws.
    PageOf(context).navigation = duk_safe_to_string(context, 0);
    return 0;
}

// Defines `name` on the object at `index` with the address's getter and setter.
void DefineAddressProperty(duk_context* context, duk_idx_t index, const char* name)
{
    // A negative index counts from the top of the stack and would slip with the pushes below.
    index = duk_normalize_index(context, index);
    duk_push_string(context, name);
    duk_push_c_function(context, &GetHref, 0);
    duk_push_c_function(context, &SetHref, 1);
    duk_def_prop(context, index, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
}
duk_ret_t GetLocation(duk_context* context)
{
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, "location");
    return 1;
}

// Defines `location` on the object at `index`: the location object to read,
// a navigation to assign.
void DefineLocationProperty(duk_context* context, duk_idx_t index)
{
    index = duk_normalize_index(context, index);
    duk_push_string(context, "location");
    duk_push_c_function(context, &GetLocation, 0);
    duk_push_c_function(context, &SetHref, 1);
    duk_def_prop(context, index, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
}
} // namespace

PageScriptResult RunPageScript(const std::string& script, const std::string& pageText, const std::string& address)
{
    PageScriptResult result;
    std::unique_ptr<duk_context, void (*)(duk_context*)> heap(duk_create_heap_default(), &duk_destroy_heap);
    if (heap == nullptr)
    {
        result.error = "no memory for the script";
        return result;
    }
    duk_context* context = heap.get();
    ScriptPage page{address, {}};
    duk_push_global_stash(context);
    duk_push_pointer(context, &page);
    duk_put_prop_string(context, -2, "page");
    duk_pop(context);

    // location: its href reads the address and assigning it navigates, as assigning
    // `location` itself does (on the window, the global object, and the document).
    duk_push_global_stash(context);
    duk_push_object(context);
    DefineAddressProperty(context, -1, "href");
    // Shares the getter with href, so the location object used as a string gives the address.
    duk_push_c_function(context, &GetHref, 0);
    duk_put_prop_string(context, -2, "toString");
    duk_put_prop_string(context, -2, "location");
    duk_pop(context);

    duk_push_global_object(context);
    DefineLocationProperty(context, -1);
    // The global object becomes its own window property, so window.location reaches the same
    // accessor.
    duk_dup(context, -1);
    duk_put_prop_string(context, -2, "window");
    duk_push_object(context);
    duk_push_string(context, TitleOf(pageText).c_str());
    duk_put_prop_string(context, -2, "title");
    DefineLocationProperty(context, -1);
    duk_put_prop_string(context, -2, "document");
    duk_pop(context);

    if (duk_peval_string(context, script.c_str()) != 0)
        result.error = duk_safe_to_string(context, -1);
    // Copied even after an error: an address assigned before the script threw still counts.
    result.navigation = page.navigation;
    return result;
}
