/*
 * Shows a file dialog through the current backend and turns its answer into FileName. Execute
 * fills one request from the dialog's properties and then loops: the backend runs it, the chosen
 * name gets its default extension, and a declined overwrite question sends the same request round
 * again. Without a backend, or when the backend reports false, FileName keeps its old value.
 */
#include "platform/vcl/dialogs.h"

#include "platform/backend/backend.h"
#include "platform/core/file_functions.h"
#include "platform/vcl/application.h"

namespace platform {

std::vector<std::pair<std::string, std::string>> parse_file_filter(const std::string& filter)
{
    std::vector<std::string> parts(1);
    for (char ch : filter) {
        if (ch == '|')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // Parts go two at a time, so "Text|*.txt|All" gives one pair: the unpaired "All" fails the i +
    // 1 test.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i + 1].empty())
            pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

}  // namespace platform

bool TOpenDialog::Execute()
{
    platform::backend* b = platform::current_backend();
    if (!b)
        return false;
    platform::file_dialog_request request;
    request.save = save_;
    request.title = Title.IsEmpty() ? (save_ ? "名前を付けて保存" : "開く") : Title.str();
    request.filters = platform::parse_file_filter(Filter.str());
    request.filter_index = FilterIndex;
    request.initial_dir = InitialDir.str();
    request.file_name = FileName.str();
    for (;;) {
        if (!b->run_file_dialog(request))
            return false;
        AnsiString chosen(request.file_name);
        // The default extension goes on a name typed without one, and the
        // overwrite question is about that final name.
        if (!DefaultExt.IsEmpty() && ExtractFileExt(ExtractFileName(chosen)).IsEmpty())
            chosen = chosen + "." + DefaultExt;
        if (save_ && Options.Contains(ofOverwritePrompt) && FileExists(chosen)) {
            AnsiString question = ExtractFileName(chosen) + " は既に存在します。\n上書きしますか?";
            if (MessageBoxA(nullptr, question.c_str(), request.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) !=
                IDYES) {
                // The completed name goes back into the request, so the next round starts from
                // "x.psd" and not from the typed "x".
                request.file_name = chosen.str();
                continue;
            }
        }
        FileName = chosen;
        return true;
    }
}
