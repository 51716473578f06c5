// Notebook mode on the real application: a note of pages in the program
// folder, turned by the page commands, with the web copies of every
// changed page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/command_dispatch.h"
#include "app/notebook.h"
#include "app_fixture.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "image/document/pic.h"
#include "platform/imaging/cx_image.h"

namespace notebook_test {

namespace fs = std::filesystem;

// Each test runs with the note that start() opens in the test folder. The helpers look up the note
// and its current page anew at each call, because page turns replace the page's picture.
class Notebook : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        ::notebook_mode_flag = true;
        // The page size is read from the settings, so it must be written before start(). Pages
        // then come out at 800 by 600.
        test::write_file(folder.config("fp.cfg"), "n30410=800\nn30411=600\n");
        start();
        ASSERT_NE(note(), nullptr);
    }
    void TearDown() override
    {
        // The program is shut down while the flag is still set, so it ends in the mode it ran in.
        // The flag is global and is cleared afterwards for the tests that follow.
        app_fixture::TearDown();
        ::notebook_mode_flag = false;
    }
    paint::c_note* note() { return app()->note; }
    std::string book(const std::string& name) { return folder.path() + "/book01/" + name; }
    // Null when the current page has no open picture, as after turning to the page already shown.
    paint::Pic* page_picture() { return dynamic_cast<paint::Pic*>(note()->pages[unsigned(note()->current)].picture); }
    // Throws when the file does not exist, so it is only for files a test knows to be there.
    static fs::file_time_type stamp(const std::string& path) { return fs::last_write_time(path); }
    // The size of a JPEG as the imaging kit reads it.
    static std::pair<int, int> jpeg_size(const std::string& path)
    {
        CxImage image;
        // A missing or unreadable file gives 0 by 0, which makes the size comparison fail with a
        // clear message.
        if (!image.Load(path.c_str(), CXIMAGE_FORMAT_JPG))
            return {0, 0};
        return {int(image.GetWidth()), int(image.GetHeight())};
    }
};

TEST_F(Notebook, StartOpensTheSavedNoteAndCreatesItsFirstPage)
{
    EXPECT_EQ(std::string(note()->name.c_str()), "book01");
    EXPECT_EQ(note()->current, 0);
    EXPECT_TRUE(fs::exists(book("book01_000.psd")));
    EXPECT_TRUE(fs::exists(book("index.html")));
    ASSERT_NE(page_picture(), nullptr);
    EXPECT_EQ(page_picture()->width, 800);
    EXPECT_EQ(page_picture()->height, 600);
    // Both commands are enabled even on page 0, where turning back does nothing.
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::next_page));
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::prev_page));
}

TEST_F(Notebook, TurningFromAChangedPageWritesItsFilesAndCreatesTheNext)
{
    // The change is what causes the web files to be written; an unchanged page is left without
    // them.
    paint::exec_cmd(cmd::new_layer);
    ASSERT_FALSE(page_picture()->is_unmodified());
    paint::exec_cmd(cmd::next_page);
    EXPECT_EQ(note()->current, 1);
    // Half the page size: 800 by 600 becomes 400 by 300. The thumbnail is an eighth, 100 by 75.
    EXPECT_EQ(jpeg_size(book("html/book01_000.jpg")), std::make_pair(400, 300));
    EXPECT_EQ(jpeg_size(book("thumbnail/book01_000s.jpg")), std::make_pair(100, 75));
    const std::string html = test::read_file(book("html/book01_000.html"));
    // Page 0 has nothing before it, so its web page has no link back. The link forward is there
    // although page 1 is only being created by this turn.
    EXPECT_EQ(html.find("prev"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"book01_001.html\">next</a><br>"), std::string::npos) << html;
    EXPECT_NE(html.find("<img src=\"book01_000.jpg\">"), std::string::npos) << html;
    const std::string index = test::read_file(book("book01.html"));
    EXPECT_NE(index.find("<img src=\"thumbnail/book01_000s.jpg\"></a>"), std::string::npos) << index;
    // The index is written before the turn counts the new page as visited.
    EXPECT_EQ(index.find("book01_001s.jpg"), std::string::npos) << index;
    EXPECT_TRUE(fs::exists(book("book01_001.psd")));
    // The saved page holds the new layer.
    paint::exec_cmd(cmd::prev_page);
    ASSERT_NE(page_picture(), nullptr);
    // The page's first layer and the one added above, read back after the page was left and opened
    // again.
    EXPECT_EQ(page_picture()->layer_count(), 2);
}

TEST_F(Notebook, AnUnchangedPageKeepsItsFilesAndTheEndsDoNothing)
{
    const auto psd = stamp(book("book01_000.psd"));
    paint::exec_cmd(cmd::prev_page);
    EXPECT_EQ(note()->current, 0);
    paint::exec_cmd(cmd::next_page);
    EXPECT_EQ(stamp(book("book01_000.psd")), psd);
    EXPECT_FALSE(fs::exists(book("html/book01_000.html")));
    // 999 is the last page, so the next command must leave it there.
    app()->go_to_page(999);
    paint::exec_cmd(cmd::next_page);
    EXPECT_EQ(note()->current, 999);
}

TEST_F(Notebook, TurningToTheCurrentPageSavesItAndClosesItsViews)
{
    // Kept only to compare addresses. Turning the page closes the picture, so the pointer must not
    // be followed after that.
    paint::Pic* picture = page_picture();
    paint::exec_cmd(cmd::new_layer);
    app()->go_to_page(0);
    EXPECT_EQ(note()->pages[0].picture, nullptr);
    for (paint::i_document_view* view : app()->open_views)
        EXPECT_NE(view->picture(), picture);
    EXPECT_TRUE(fs::exists(book("html/book01_000.html")));
}

TEST_F(Notebook, ANoteNameThatLeadsOutOfTheProgramFolderOpensTheDefaultNote)
{
    // One name climbs out of the folder, one contains a separator and one is the parent itself.
    // Each falls back to book01.
    for (const char* name : {"../outside", "a/b", ".."}) {
        app()->open_note(name, 0);
        EXPECT_EQ(std::string(note()->name.c_str()), "book01") << name;
    }
    EXPECT_FALSE(fs::exists(folder.path() + "/../outside"));
}

TEST_F(Notebook, ExitKeepsTheNoteAndItsPages)
{
    // Jumps over pages 1 and 2, so the last page becomes 3 without those having been visited.
    app()->go_to_page(3);
    stop();
    // Read after stop(), because this test is about what the exit leaves in the settings.
    const std::string fp = config_text("fp.cfg");
    EXPECT_NE(fp.find("active_note=book01"), std::string::npos) << fp;
    EXPECT_NE(fp.find("book01.active_page=3"), std::string::npos) << fp;
    EXPECT_NE(fp.find("book01.last_page=3"), std::string::npos) << fp;
    ::notebook_mode_flag = false;
    // The saved active note is still in the settings, but without the mode flag it is not opened
    // and the page commands are disabled.
    start();
    EXPECT_EQ(app()->note, nullptr);
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::next_page));
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::prev_page));
}

}  // namespace notebook_test
