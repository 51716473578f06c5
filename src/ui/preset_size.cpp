/*
 * Reads numbers from a line in two steps: preset_numbers cuts out the digit runs as strings, then
 * parse_preset_size converts them by position. Range limits apply only in the second step.
 */
#include "ui/preset_size.h"

#include <climits>

namespace paint {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The run's value; past INT_MAX it reads as INT_MAX.
int run_value(const std::string& run)
{
    // The wider type holds one digit more than INT_MAX allows, so the step that passes the limit
    // cannot overflow.
    long long v = 0;
    for (char c : run)
        if (v <= INT_MAX)
            v = v * 10 + (c - '0');  // stops growing once past INT_MAX
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

}  // namespace

std::vector<std::string> preset_numbers(const AnsiString& line)
{
    const std::string& text = line.str();
    std::vector<std::string> runs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_digit(text[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < text.size() && is_digit(text[pos]))
            ++pos;
        // Here pos is one past the run, so both neighbours are tested. In "640x480" the x touches
        // both runs, and neither is kept.
        const bool joined = (start > 0 && is_letter(text[start - 1])) || (pos < text.size() && is_letter(text[pos]));
        if (!joined)
            runs.push_back(text.substr(start, pos - start));
    }
    return runs;
}

bool parse_preset_size(const AnsiString& line, int& width, int& height, int& resolution)
{
    const std::vector<std::string> runs = preset_numbers(line);
    if (runs.size() < 2)
        return false;
    width = run_value(runs[0]);
    height = run_value(runs[1]);
    if (runs.size() > 2)
        resolution = run_value(runs[2]);
    return true;
}

}  // namespace paint
