/*
 * Hands every operation to one TStringList that the object creates, owns and deletes; only reading
 * a line adds a check of its own.
 */
#include "foundation/string_list.h"

#include "platform/core/exception.h"
#include "platform/core/string_list.h"

c_string_list::c_string_list() : list_(new TStringList) {}
c_string_list::~c_string_list() { delete list_; }

void c_string_list::load(const AnsiString& path) { list_->LoadFromFile(path); }
AnsiString c_string_list::get_line(int index) const
{
    // Valid indexes run from 0 to count - 1, so an empty list refuses even index 0.
    if (index < 0 || index >= list_->Count())
        throw Exception("error", "string_list.index_out_of_range");
    return list_->Strings(index);
}
void c_string_list::add(const AnsiString& text) { list_->Add(text); }
void c_string_list::save_to_file(const AnsiString& path) const { list_->SaveToFile(path); }
int c_string_list::count() const { return list_->Count(); }
AnsiString c_string_list::get_text() const { return list_->Text(); }
void c_string_list::set_text(const AnsiString& text) { list_->SetText(text); }
