/*
 * Shows a modal GTK file chooser built from a request and writes the chosen path back into it. The
 * request's filter lists are split at semicolons, trimmed and made case-blind before GTK gets
 * them. The call returns once the user has answered and the dialog is destroyed.
 */
#include "platform/backend/gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <cctype>

namespace platform::gtk {

namespace {

// Strips spaces only, not tabs. For "  *.bmp " a is 2 and b is 6, so five characters from index 2
// remain; a string of spaces alone gives an empty one.
std::string trimmed(const std::string& s)
{
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Patterns match whatever the case of the file's name, as the file system
// the filters were written for does.
std::string any_case(const std::string& pattern)
{
    // Each letter becomes a bracket set of both cases: "*.txt" turns into "*.[tT][xX][tT]".
    // Digits, dots and wildcards pass through unchanged.
    std::string out;
    for (char ch : pattern) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalpha(c))
            out += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
        else
            out += ch;
    }
    return out;
}

}  // namespace

bool run_file_chooser(file_dialog_request& request)
{
    GtkFileChooserAction action = request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title.c_str(), nullptr, action, "キャンセル",
                                                    GTK_RESPONSE_CANCEL, request.save ? "保存" : "開く",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // With GTK's question off, saving over an existing file returns its name like any other.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    if (!request.initial_dir.empty())
        gtk_file_chooser_set_current_folder(chooser, request.initial_dir.c_str());
    // A name with a slash selects that file and its folder, overriding initial_dir. A bare name
    // can only prefill the entry when saving; for opening it is not used.
    if (!request.file_name.empty()) {
        if (request.file_name.find('/') != std::string::npos)
            gtk_file_chooser_set_filename(chooser, request.file_name.c_str());
        else if (request.save)
            gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
    }
    // filter_index counts from 1, so an index of 0 or past the end preselects none of the filters
    // here.
    int index = 1;
    for (const auto& [description, patterns] : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, description.c_str());
        std::size_t at = 0;
        // For "*.bmp; *.jpg" the pieces are 0 to 5 and 6 to 12, then at becomes 13 and the loop
        // ends. A trailing semicolon yields one empty piece, which is skipped.
        while (at <= patterns.size()) {
            std::size_t end = patterns.find(';', at);
            if (end == std::string::npos)
                end = patterns.size();
            std::string pattern = trimmed(patterns.substr(at, end - at));
            if (!pattern.empty())
                gtk_file_filter_add_pattern(filter, any_case(pattern).c_str());
            at = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, filter);
        if (index++ == request.filter_index)
            gtk_file_chooser_set_filter(chooser, filter);
    }
    bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
    if (confirmed) {
        // The name must be fetched before the dialog is destroyed. A null one counts as cancelled
        // and leaves request.file_name unchanged.
        char* chosen = gtk_file_chooser_get_filename(chooser);
        confirmed = chosen != nullptr;
        if (chosen) {
            request.file_name = chosen;
            g_free(chosen);
        }
    }
    gtk_widget_destroy(dialog);
    // Lets the dialog's window go before the program goes on.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    return confirmed;
}

}  // namespace platform::gtk
