// Blend plug-ins as the program loads them: libraries built from
// blend_plugin_libs/test_blend_plugin.c, copied into the temporary program
// folder's plugin/blend folder before start-up.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include "app/blend_plugins.h"
#include "document_fixture.h"
#include "formats/psd_builder.h"
#include "foundation/tasks/task_mgr.h"
#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer_ops.h"
#include "platform/core/system_info.h"
#include "support/debug_capture.h"

namespace blend_plugin_tests {

using namespace app_test;

// The tests lay plug-in libraries on disk, run the program's real start-up and look at what it
// registered. Files must be in place before start(), which reads the plug-in folder and fills the
// application's lists of libraries and blend functions. From there a small PSD with a plug-in key
// is opened, composited, merged and saved, with and without its library. stop() ends the program
// again and must leave the library unloaded.
const char* const lib_a = FP_TEST_BLEND_PLUGIN_A;  // Darken "drk", Lighten "lgt ", faulty entries
const char* const lib_b = FP_TEST_BLEND_PLUGIN_B;  // Darken B "drk ", no merge
const char* const lib_c = FP_TEST_BLEND_PLUGIN_C;  // too few exports

class BlendPlugins : public document_fixture {
protected:
    std::string plugin_folder() { return folder.path() + "/plugin/blend"; }
    // The name matters as well as the library, because the load order follows it. copy_file throws
    // when the target exists, so a name can be installed once per folder.
    std::string install(const char* library, const std::string& name)
    {
        std::filesystem::create_directories(plugin_folder());
        const std::string to = plugin_folder() + "/" + name;
        std::filesystem::copy_file(library, to);
        return to;
    }
    // Flattens each function to key=name#index in registration order, so one comparison checks
    // order, padding and index. "lgt =Lighten#4" shows the key's trailing blank.
    std::vector<std::string> keys_and_names()
    {
        std::vector<std::string> out;
        for (paint::c_blend_func_data* f : app()->blend_funcs)
            out.push_back(f->key.str() + "=" + f->name.str() + "#" + std::to_string(f->index));
        return out;
    }
    // Writes the darken document into the program folder and returns its path.
    std::string write_darken_psd();
    // What the picture writes as a PSD file.
    std::string saved_bytes(paint::CPicture* picture)
    {
        const std::string saved = folder.path() + "/saved.psd";
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(app()->write_picture(picture, saved.c_str()));
        return test::read_file(saved);
    }
    static bool loaded(const std::string& path)
    {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does
        // not load it.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        // A successful probe adds a reference; unless it is given back, the probe itself would
        // keep the library loaded.
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    }
};

TEST_F(BlendPlugins, RegistersWhatEachLibraryOffersInNameOrder)
{
    install(lib_a, "a_darken.so");
    install(lib_b, "b_other.so");
    install(lib_c, "c_partial.so");
    {
        // The block closes the stream, so the bytes are on disk before start() reads the folder.
        std::ofstream junk(plugin_folder() + "/d_junk.so");
        junk << "not a shared object";
    }
    std::ofstream(plugin_folder() + "/e_notes.txt") << "ignored";
    // Has to exist before start(), since the messages checked below are written while the
    // libraries load.
    test::debug_capture debug;
    start();

    // The three-character key gets its blank; the entries with a null name,
    // a null key or a five-character key are skipped, the library's others
    // kept with their own indices.
    EXPECT_EQ(keys_and_names(), (std::vector<std::string>{"drk =Darken#0", "lgt =Lighten#4", "drk =Darken B#0"}));
    EXPECT_TRUE(debug.contains("function 1 has no key or name"));
    EXPECT_TRUE(debug.contains("function 3 has no key or name"));
    EXPECT_TRUE(debug.contains("\"toolong\", not four characters"));

    // Fatal, because the entries are indexed next. They stand in name order: a, b, c, d.
    ASSERT_EQ(app()->blend_dlls.size(), 4u);  // the text file is not listed
    EXPECT_NE(app()->blend_dlls[0]->module, nullptr);
    EXPECT_NE(app()->blend_dlls[2]->module, nullptr) << "a library without the exports stays loaded";
    EXPECT_EQ(app()->blend_dlls[3]->module, nullptr) << "a file that is not a shared object keeps a null handle";
    EXPECT_TRUE(debug.contains("d_junk.so"));

    ASSERT_NE(app()->find_blend_func_by_name("Lighten"), nullptr);
    EXPECT_EQ(app()->find_blend_func_by_name("Lighten")->key, "lgt ");
    // Two functions carry this key; the lookup gives the one registered first, not "Darken B".
    EXPECT_EQ(app()->find_blend_func_by_key("drk ")->name, "Darken");
    EXPECT_EQ(app()->find_blend_func_by_name("Long"), nullptr);
    // Padding happens when a library is registered, not in the lookup, so the short key finds
    // nothing.
    EXPECT_EQ(app()->find_blend_func_by_key("drk"), nullptr);
}

TEST_F(BlendPlugins, TheFirstLibraryInNameOrderWinsADuplicatedKey)
{
    struct order_case {
        const char* first;
        const char* second;
        const char* winner;
    };
    // The second round swaps the libraries, so the winner can only follow from the file name.
    for (const order_case& c : {order_case{lib_a, lib_b, "Darken"}, order_case{lib_b, lib_a, "Darken B"}}) {
        // Without this the second round's install would throw on names left by the first.
        std::filesystem::remove_all(plugin_folder());
        // Installed first although it sorts last, so that order of creation cannot pass for order
        // of name.
        install(c.second, "zz_second.so");
        install(c.first, "Aa_first.so");  // upper case sorts first, as bytes do
        start();
        ASSERT_NE(app()->find_blend_func_by_key("drk "), nullptr);
        EXPECT_EQ(app()->find_blend_func_by_key("drk ")->name, c.winner);
        stop();
    }
}

TEST_F(BlendPlugins, NoOtherFolderIsSearched)
{
    // The test does not create plugin/blend itself; the copies lie one and two levels above it.
    std::filesystem::create_directories(folder.path() + "/plugin");
    std::filesystem::copy_file(lib_a, folder.path() + "/plugin/a.so");
    std::filesystem::copy_file(lib_a, folder.path() + "/a.so");
    start();
    EXPECT_TRUE(app()->blend_funcs.empty());
    EXPECT_TRUE(app()->blend_dlls.empty());
}

// A 4 x 1 document: a base layer (200, 50, 100) under a layer of grey 100
// with key "drk " that covers the left half.
std::string darken_psd()
{
    using namespace psd_build;
    file f;
    f.width = 4;
    f.height = 1;
    layer base;
    base.right = 4, base.bottom = 1, base.name = "base";
    // Channel -1 is the transparency, 0 to 2 are red, green and blue.
    base.channels = {channel(-1, {std::string(4, char(255))}), channel(0, {std::string(4, char(200))}),
        channel(1, {std::string(4, char(50))}), channel(2, {std::string(4, char(100))})};
    layer top = base;
    top.name = "top";
    top.key = "drk ";
    const std::string grey(4, char(100));
    // The length is given because the text holds zero bytes; without it the string would end after
    // two.
    top.channels = {channel(-1, {std::string("\xFF\xFF\0\0", 4)}), channel(0, {grey}), channel(1, {grey}),
        channel(2, {grey})};
    f.layers = {base, top};
    return f.bytes();
}

std::string BlendPlugins::write_darken_psd()
{
    const std::string path = folder.path() + "/darken.psd";
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << darken_psd();
    return path;
}

// Runs the compositing on four processors while it lives.
struct four_processors {
    four_processors()
    {
        // The count is set before the old task manager goes, so one made afterwards finds four.
        platform::set_processor_count(4);
        paint::delete_task_mgr();
    }
    ~four_processors()
    {
        paint::delete_task_mgr();
        platform::set_processor_count(0);
    }
};

std::vector<std::string> composite_row(paint::Pic* picture)
{
    // The colours are read from the composite, which has to be brought up to date first.
    picture->recomposite_all();
    std::vector<std::string> out;
    for (int x = 0; x < picture->width; ++x) {
        std::uint8_t rgb[3];
        picture->composite_color_at(x, 0, rgb);
        out.push_back(std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]));
    }
    return out;
}

TEST_F(BlendPlugins, ADocumentOpensCompositesMergesAndSavesInPluginMode)
{
    // The plug-in's blend runs on the workers.
    const four_processors workers;
    install(lib_a, "darken.so");
    const std::string path = write_darken_psd();
    start();

    auto* picture = dynamic_cast<paint::Pic*>(app()->open_file(path.c_str()));
    ASSERT_NE(picture, nullptr);
    paint::Layer* top = picture->layer_at(1);
    EXPECT_EQ(top->blend_key, paint::blend_plugin);
    ASSERT_NE(top->blend_func, nullptr);
    EXPECT_EQ(top->blend_func->name, "Darken");
    // Darken takes the smaller value per channel: 200, 50, 100 against 100 gives 100, 50, 100. The
    // right half of the top layer is transparent and leaves the base.
    EXPECT_EQ(composite_row(picture), (std::vector<std::string>{"100,50,100", "100,50,100", "200,50,100", "200,50,100"}));

    const std::string bytes = saved_bytes(picture);
    // A PSD layer record has the signature 8BIM right before its blend key, so this finds the key
    // itself and no stray text.
    EXPECT_NE(bytes.find("8BIMdrk "), std::string::npos);
    EXPECT_EQ(bytes.find("8BIMqass"), std::string::npos);

    // Merge down goes through the plug-in's merge.
    ASSERT_TRUE(picture->layer_ops->merge_down(top));
    paint::Layer* merged = picture->layer_at(0);
    // The darkened colour is now stored in the base layer, which stays opaque.
    EXPECT_EQ(merged->pixel_at(0, 0), (paint::layer_pixel{100, 50, 100, 255}));
    EXPECT_EQ(merged->pixel_at(3, 0), (paint::layer_pixel{200, 50, 100, 255}));
    stop();
}

TEST_F(BlendPlugins, WithoutThePluginTheKeyStaysAndCompositesAsNormal)
{
    const std::string path = write_darken_psd();
    start();
    auto* picture = dynamic_cast<paint::Pic*>(app()->open_file(path.c_str()));
    ASSERT_NE(picture, nullptr);
    paint::Layer* top = picture->layer_at(1);
    EXPECT_EQ(top->blend_func, nullptr);
    // Unlike a layer with its plug-in, this one holds the file's own key, which is how saving can
    // write it back.
    EXPECT_EQ(top->blend_key, paint::make_blend_key("drk "));
    // Normal blending lets the opaque grey replace the base in the left half.
    EXPECT_EQ(composite_row(picture), (std::vector<std::string>{"100,100,100", "100,100,100", "200,50,100", "200,50,100"}));
    EXPECT_NE(saved_bytes(picture).find("8BIMdrk "), std::string::npos);
}

TEST_F(BlendPlugins, TeardownUnloadsTheLibrariesAfterThePictures)
{
    const std::string installed = install(lib_a, "darken.so");
    const std::string path = write_darken_psd();
    start();
    // The document stays open across stop(), so its layer still refers to the library's function
    // when teardown begins.
    ASSERT_NE(app()->open_file(path.c_str()), nullptr);
    EXPECT_TRUE(loaded(installed));
    stop();
    EXPECT_FALSE(loaded(installed));
}

}  // namespace blend_plugin_tests
