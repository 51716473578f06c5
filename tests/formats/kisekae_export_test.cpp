// The dress-up web export: the combinations of the doll example with their
// images, pages and links, names and groups, the template, escaping, and a
// failed image write.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/formats_fixture.h"
#include "formats/kisekae_export.h"
#include "formats/psd_builder.h"
#include "foundation/string_list.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {

// Runs the web export on small pictures built from layer names, then checks the files it leaves in
// the test folder. A name such as item@group puts a layer into a group, and the export writes one
// image and one page for each way of choosing one item per group. Items are numbered from the
// topmost layer down, so the order of names given to picture() decides every file suffix and link
// expected below. page() reads a written page back as lines for comparison.
class KisekaeTest : public formats_fixture::formats_test {
protected:
    // Layers named from the bottom up; the picture's tiles filled so that
    // the composite differs per layer.
    std::unique_ptr<Pic> picture(const std::vector<const char*>& bottom_up)
    {
        auto pic = make_pic(64, 48);
        for (const char* name : bottom_up)
            add_layer(pic.get())->name = name;
        pic->rebuild_tree();
        pic->set_current_layer(pic->layer_at(0));
        return pic;
    }
    std::vector<std::string> page(const std::string& name)
    {
        c_string_list lines;
        lines.load(dir.file(name).c_str());
        std::vector<std::string> out;
        for (int i = 0; i < lines.count(); ++i)
            out.push_back(lines.get_line(i).str());
        return out;
    }
    std::string out_folder() { return dir.path() + "/"; }
    test::program_folder_scope program;
};

TEST_F(KisekaeTest, DollExample)
{
    // Two groups of two give 2 x 2 = 4 combinations. The upper group, shirt, supplies the first
    // index (red 0, blue 1) and hat the second (cap 0, none 1).
    auto pic = picture({"none@hat", "cap@hat", "blue@shirt", "red@shirt"});
    EXPECT_EQ(export_kisekae_to(pic.get(), out_folder().c_str(), "doll"), 4);
    for (const char* name : {"doll_0_0", "doll_0_1", "doll_1_0", "doll_1_1"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(std::string(name) + ".jpg"))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(std::string(name) + ".html"))) << name;
    }
    // Page 0_1 shows red and none, so those two are plain text. Each link changes one index only:
    // blue leads to 1_1, cap to 0_0.
    const std::vector<std::string> expected = {"<img src=\"doll_0_1.jpg\" align=\"left\">", "<br><br>", "<div>",
        "red<br>", "<a href=\"doll_1_1.html\">blue</a><br>", "</div><br>", "<div>",
        "<a href=\"doll_0_0.html\">cap</a><br>", "none<br>", "</div><br>"};
    EXPECT_EQ(page("doll_0_1.html"), expected);
    // The last combination's visibility stays, every change an undo step.
    EXPECT_EQ(pic->layer_at(3)->visible, 0);
    // The last combination is 1_1, blue with none, hence layers 2 and 0 are the visible ones.
    EXPECT_EQ(pic->layer_at(2)->visible, 1);
    EXPECT_EQ(pic->layer_at(1)->visible, 0);
    EXPECT_EQ(pic->layer_at(0)->visible, 1);
    EXPECT_TRUE(pic->can_undo());
}

TEST_F(KisekaeTest, ItemAndGroupNames)
{
    // The first "@" splits the name, so "a@b@c" keeps "b@c" as its group, and a space or tab ends
    // the group.
    struct name_case {
        const char* name;
        const char* item;
        const char* group;
    } const cases[] = {
        {"hat@head big", "hat", "head"}, {"hat@head\tbig", "hat", "head"}, {"hat@", "hat", ""},
        {"plain", "plain", ""}, {"a@b@c", "a", "b@c"}, {"ァ@g", "ァ", "g"},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(kisekae_item_name(c.name), AnsiString(c.item)) << c.name;
        EXPECT_EQ(kisekae_group_name(c.name), AnsiString(c.group)) << c.name;
    }
    // The name as a CP932 PSD holds it: the second byte of "ァ" is "@".
    psd_build::file f;
    f.width = f.height = 8;
    psd_build::layer l;
    // A split on raw bytes would cut inside the character and give the group "@g"; the expected
    // "g" needs the character kept whole.
    l.name = "\x83\x40@g";
    l.channels = {psd_build::channel(-1), psd_build::channel(0), psd_build::channel(1), psd_build::channel(2)};
    f.layers = {l};
    auto pic = load_bytes(f.bytes());
    EXPECT_EQ(kisekae_item_name(pic->layer_at(0)->name), AnsiString("ァ"));
    EXPECT_EQ(kisekae_group_name(pic->layer_at(0)->name), AnsiString("g"));
}

TEST_F(KisekaeTest, WithoutGroupsAndWithTheTemplate)
{
    // "ends@" has an empty group name and counts as ungrouped, so one combination remains and its
    // files carry no index.
    auto pic = picture({"back", "ends@", "front"});
    EXPECT_EQ(export_kisekae_to(pic.get(), out_folder().c_str(), "flat"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("flat.jpg")));
    EXPECT_EQ(page("flat.html"), (std::vector<std::string>{"<img src=\"flat.jpg\" align=\"left\">", "<br><br>"}));
    EXPECT_FALSE(pic->can_undo()) << "layers of no group keep their visibility";

    c_string_list layout;
    // The first "@" line gives way to the page's own lines; the second is dropped without
    // repeating them.
    layout.set_text("<html>\n<body>\n@\n</body>\n@\n</html>");
    layout.save_to_file(program.config("kisekae.html").c_str());
    export_kisekae_to(pic.get(), out_folder().c_str(), "flat");
    EXPECT_EQ(page("flat.html"), (std::vector<std::string>{"<html>", "<body>", "<img src=\"flat.jpg\" align=\"left\">",
                                     "<br><br>", "</body>", "</html>"}));
}

TEST_F(KisekaeTest, NamesAreEscapedInThePages)
{
    auto pic = picture({"<b>\"x@g", "y&z@g"});
    ASSERT_EQ(export_kisekae_to(pic.get(), out_folder().c_str(), "my doll#1"), 2);
    // The file on disk keeps its plain name, while links to it are percent-encoded and layer names
    // use HTML entities.
    const std::vector<std::string> lines = page("my doll#1_0.html");
    EXPECT_EQ(lines.at(0), "<img src=\"my%20doll%231_0.jpg\" align=\"left\">");
    EXPECT_EQ(lines.at(3), "y&amp;z<br>");
    EXPECT_EQ(lines.at(4), "<a href=\"my%20doll%231_1.html\">&lt;b&gt;&quot;x</a><br>");
}

TEST_F(KisekaeTest, AFailedImageWriteStopsTheExport)
{
    auto pic = picture({"a@g", "b@g"});
    // A directory holding the image's name makes the write of the first combination fail.
    std::filesystem::create_directory(dir.file("doll_0.jpg"));
    EXPECT_THROW(export_kisekae_to(pic.get(), out_folder().c_str(), "doll"), EFCreateError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("doll_1.html"))) << "the export stopped";
    EXPECT_FALSE(std::filesystem::exists(dir.file("doll_0.fptmp.jpg")));
    EXPECT_THROW(export_kisekae_to(pic.get(), (dir.path() + "/missing/").c_str(), "doll"), EFCreateError);
}

}  // namespace
}  // namespace paint
