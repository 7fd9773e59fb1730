#pragma once

#include <string>
#include <string_view>

// A URL as it may appear in a log or an error text: without the user name and
// password before the host, the query and the fragment, any of which may carry a
// secret (a password, a token, a signature). Scheme, host, port and path stay, so
// the reader still sees what was asked for. Text that is no URL loses its query
// and fragment all the same.
std::string URLForLog(std::string_view url);
