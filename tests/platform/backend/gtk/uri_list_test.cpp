// A file manager's dropped URI list as local paths, without a display.
#include <gtest/gtest.h>

#include "platform/backend/gtk/uri_list.h"

namespace {

using platform::gtk::decode_uri_list;
using paths = std::vector<std::string>;

// Entries are judged one by one: a bad one drops out without ending the list, as a%zz, b%4 and
// c%00d vanish and ok still comes through. The query and fragment must be cut before the escapes
// are decoded, so p%3Fq?x=1#f keeps its escaped question mark and gives /p?q.
TEST(UriList, LocalFilesDecodeOthersAreSkipped)
{
    struct row {
        const char* what;
        std::string list;
        paths expected;
    } rows[] = {
        {"space and Japanese name, CR LF",
         "file:///home/u/my%20picture.png\r\nfile:///home/u/%E7%8C%AB%E3%81%AE%E7%B5%B5.psd\r\n",
         {"/home/u/my picture.png", "/home/u/猫の絵.psd"}},
        {"bare LF, no final line end, order kept", "file:///b\nfile:///a", {"/b", "/a"}},
        {"localhost in any case", "file://localhost/x\r\nfile://LocalHost/y\r\n", {"/x", "/y"}},
        {"other hosts and schemes", "file://server/share/x\r\nhttp://a/b.png\r\nsmb:///x\r\n", {}},
        {"comments and empty lines", "# from the file manager\r\n\r\nfile:///k\r\n", {"/k"}},
        {"escapes of either case, literal UTF-8 kept", "file:///a%2fb%2Fc/%25/猫", {"/a/b/c/%/猫"}},
        {"bad or cut escapes and NUL", "file:///a%zz\r\nfile:///b%4\r\nfile:///c%00d\r\nfile:///ok", {"/ok"}},
        {"query and fragment are not the path", "file:///p%3Fq?x=1#f", {"/p?q"}},
        {"not absolute", "file:relative\r\nfile://\r\n", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Comparing whole vectors checks count and order too, so a skipped entry must not leave an
        // empty string behind.
        EXPECT_EQ(decode_uri_list(r.list), r.expected);
    }
}

}  // namespace
