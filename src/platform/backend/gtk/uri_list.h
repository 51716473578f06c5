// The text/uri-list a file manager drops: one URI a line, lines ending in
// CR LF (a bare LF is taken too), comment lines starting with '#'.
#pragma once

#include <string>
#include <vector>

namespace platform::gtk {

// The local paths of the list's file URIs, in list order: "file:///p" and
// "file://localhost/p" give "/p" with every %XX escape decoded to its
// byte. Other URIs (another host, other schemes), malformed escapes and
// paths with a zero byte are skipped.
std::vector<std::string> decode_uri_list(const std::string& list);

}  // namespace platform::gtk
