// The readers' and writers' progress window: a stay-on-top "ToolForm"
// window with a label and a bar that follow the layers, each repaint on
// the screen at once although no message runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/apd_format.h"
#include "formats/formats_fixture.h"
#include "formats/fpi_format.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/core/ui_colors.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/label.h"
#include "platform/vcl/progress_bar.h"
#include "support/ui_harness.h"

namespace paint {
namespace {

// What the window showed at one step.
struct seen {
    AnsiString caption, label;
    int position, max;
    // Compares the four fields, which lets EXPECT_EQ take one step or a whole vector of steps.
    bool operator==(const seen& o) const
    {
        return caption == o.caption && label == o.label && position == o.position && max == o.max;
    }
};

// Lets a failed check print a step in words, such as "ToolForm / paper 0 of 3".
std::ostream& operator<<(std::ostream& out, const seen& s)
{
    return out << s.caption.c_str() << " / " << s.label.c_str() << " " << s.position << " of " << s.max;
}

seen seen_on(const PsdForm& form) { return {form.caption(), form.label_text(), form.position(), form.max()}; }

// Notes the window before each layer is built.
class watched_loader : public PsdLoader {
public:
    using PsdLoader::PsdLoader;
    // The note is taken before the base class builds the layer, so the position counts the layers
    // already done: 0, 1 and 2 for three layers.
    void build_layer(psd_layer_record& record) override
    {
        steps.push_back(seen_on(form));
        PsdLoader::build_layer(record);
    }
    std::vector<seen> steps;
};

class PsdFormTest : public formats_fixture::formats_test {
protected:
    // A member, so it stands before the test body makes its first window.
    test::ui_harness ui;

    // A 96 x 80 document of the layers "paper", "colour" and "ink" to read.
    std::string three_layer_file()
    {
        auto pic = make_pic(96, 80);
        for (const char* name : {"paper", "colour", "ink"})
            add_layer(pic.get())->name = name;
        pic->rebuild_tree();
        pic->recomposite_all();
        const std::string path = dir.file("three.psd");
        // Written in one go from bytes in memory, so no save window takes part in the tests that
        // read this file.
        platform::write_whole_file(path.c_str(), save_bytes(pic.get()));
        return path;
    }
};

// What the window shows before each of the three layers is built.
const std::vector<seen> three_layer_steps{
    {"ToolForm", "paper", 0, 3}, {"ToolForm", "colour", 1, 3}, {"ToolForm", "ink", 2, 3}};

TEST_F(PsdFormTest, ShowsAStayOnTopToolFormWithLabelAndBar)
{
    PsdForm form;
    const platform::surface_id id = platform::window_surface_id(form.window()->Handle());
    const auto* surface = ui.screen().surface(id);
    // The pointer is used on the next lines, so a missing surface has to end the test here.
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->visible);
    EXPECT_TRUE(surface->style.stay_on_top);
    EXPECT_EQ(surface->title, "ToolForm");
    EXPECT_EQ(form.caption(), "ToolForm");
    EXPECT_EQ(form.window()->Width(), 330);
    EXPECT_EQ(form.window()->Height(), 100);
    // TRect takes left, top, right, bottom, so the label is 300 wide and 20 high, and the bar has
    // the same size 30 pixels lower.
    EXPECT_EQ(form.label()->BoundsRect(), TRect(10, 10, 310, 30));
    EXPECT_EQ(form.bar()->BoundsRect(), TRect(10, 40, 310, 60));

    // A repaint reaches the screen without a message loop.
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
    // The range is set before the position, so 2 is read against 0 to 4. That fills 298 * 2 / 4 =
    // 149 pixels, x = 11 to 159, and the two checks below sit on either side of that edge.
    form.set_min(0);
    form.set_max(4);
    form.set_position(2);
    form.repaint_bar();
    // Half of the bar's 298 inner pixels, from x = 11.
    EXPECT_EQ(ui.screen().presented_pixel(id, 11 + 148, 50), fill);
    EXPECT_EQ(ui.screen().presented_pixel(id, 11 + 149, 50), face);
    form.set_position(4);
    form.repaint_bar();
    // At the maximum the fill reaches the last inner pixel, x = 308.
    EXPECT_EQ(ui.screen().presented_pixel(id, 11 + 297, 50), fill);
    form.set_caption("保存中");
    form.repaint_window();
    EXPECT_EQ(ui.screen().surface(id)->title, "保存中");
}

TEST_F(PsdFormTest, FollowsTheLayersThroughASaveAndALoad)
{
    auto pic = make_pic(96, 80);
    const char* names[] = {"paper", "colour", "ink"};
    for (const char* name : names)
        add_layer(pic.get())->name = name;
    pic->rebuild_tree();
    pic->recomposite_all();

    const std::string path = dir.file("progress.psd");
    {
        // The inner block ends the saver and its stream before the file is opened again for
        // reading.
        c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
        PsdSaver saver(pic.get(), &stream);
        saver.form.set_caption("保存中");
        // The sections are written one by one in file order, so that the window can be looked at
        // between the layers and the merged image.
        saver.write_header();
        saver.write_color_mode_data();
        saver.write_image_resources();
        saver.write_layer_and_mask_section();
        // After the layer section the bar stands at its maximum and the label still names the last
        // layer.
        EXPECT_EQ(seen_on(saver.form), (seen{"保存中", "ink", 3, 3}));
        saver.write_image_data();
        stream.flush();
    }

    c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
    watched_loader loader(&app.mgr, &stream);
    // Before a section is read the window shows its starting state, 0 of 100. The maximum has
    // become the layer count by the time the first layer is built.
    EXPECT_EQ(seen_on(loader.form), (seen{"ToolForm", "", 0, 100}));
    loader.read_header();
    loader.read_color_mode_data();
    loader.read_image_resources();
    loader.read_layer_and_mask_section();
    EXPECT_EQ(loader.steps, three_layer_steps);
    // The steps end at 2 because they are noted before the build; the last layer moves the bar on
    // to 3.
    EXPECT_EQ(loader.form.position(), 3);
}

TEST_F(PsdFormTest, AWindowKeptAcrossLoadsStartsItsBarAgainForEach)
{
    const std::string path = three_layer_file();
    // Declared outside the loop, so it outlives both loaders that report into it.
    PsdForm progress;
    for (int load = 0; load < 2; ++load) {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        watched_loader loader(&app.mgr, &stream, progress);
        // The same address shows that the loader uses the window it was given and makes none of
        // its own.
        EXPECT_EQ(&loader.form, &progress);
        loader.read_header();
        loader.read_color_mode_data();
        loader.read_image_resources();
        loader.read_layer_and_mask_section();
        // The second load finds the bar at 3 of 3 from the first, so a first step of 0 of 3 shows
        // that it was set back. The caption stays "ToolForm", as reading section by section does
        // not change it.
        EXPECT_EQ(loader.steps, three_layer_steps) << "load " << load;
    }
    // The whole load reports into the kept window and leaves it standing.
    c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
    // Unlike the separate section calls above, this sets the caption too, as the last check shows.
    std::unique_ptr<Pic> doc(load_psd_with_progress(&app.mgr, &stream, progress));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->layer_count(), 3);
    EXPECT_TRUE(IsWindow(progress.window()->Handle()));
    EXPECT_EQ(seen_on(progress), (seen{"読み込み中", "ink", 3, 3}));
}

TEST_F(PsdFormTest, TheOwnFormatsReportIntoAKeptWindowToo)
{
    auto pic = make_pic(96, 80);
    for (const char* name : {"paper", "colour", "ink"})
        add_layer(pic.get())->name = name;
    pic->rebuild_tree();
    pic->recomposite_all();
    // The save and load functions are held as pointers, so both formats run through the same loop.
    struct format_case {
        const char* file;
        int (*save)(Pic*, c_write_stream*);
        Pic* (*load)(TileMgr*, c_read_stream*, PsdForm&);
        int layers;
        // What the window shows once the load has returned.
        seen last;
    };
    const format_case cases[] = {
        {"three.apd", save_apd, load_apd_with_progress, 3, {"読み込み中", "ink", 3, 3}},
        // One image and no layer records: only the caption changes.
        {"three.fpi", save_fpi, load_fpi_with_progress, 1, {"読み込み中", "", 0, 100}},
    };
    PsdForm progress;
    for (const format_case& c : cases) {
        const std::string path = dir.file(c.file);
        {
            c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
            // The save answers 1 when it worked; without a written file the loads below would mean
            // nothing.
            ASSERT_EQ(c.save(pic.get(), &stream), 1) << c.file;
            stream.flush();
        }
        // As a new window, under another caption.
        progress.set_caption("before");
        // The FPI load leaves label and bar alone, so without this reset its case would still show
        // "ink" and 3 of 3 from the APD case.
        progress.set_label("");
        progress.set_position(0);
        progress.set_max(100);
        // The second round starts from what the first left in the window and must end in the same
        // state.
        for (int load = 0; load < 2; ++load) {
            c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
            std::unique_ptr<Pic> doc(c.load(&app.mgr, &stream, progress));
            ASSERT_NE(doc, nullptr) << c.file;
            EXPECT_EQ(doc->layer_count(), c.layers) << c.file;
            EXPECT_EQ(seen_on(progress), c.last) << c.file << " load " << load;
        }
    }
    EXPECT_TRUE(IsWindow(progress.window()->Handle()));
}

}  // namespace
}  // namespace paint
