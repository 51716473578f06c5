/*
 * Turns the exception being handled into one line of text and sends it to the debug output. The
 * text comes from rethrowing the current exception and letting a chain of handlers choose the
 * fullest description its type allows. The printing function wraps this in a handler of its own,
 * so a failure while building the line does not leave the catch block that called it.
 */
#include "platform/core/caught_exception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

#include "platform/core/debug_output.h"

namespace {

std::string place_text(const source_place& place)
{
    return std::string(place.file_name()) + ":" + std::to_string(place.line()) + " (" + place.function_name() + ")";
}

// The type's name as written in the source.
std::string type_name(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it must be released with free.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? readable.get() : type.name();
}

}  // namespace

std::string describe_caught_exception(source_place caught)
{
    std::string what;
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        what = "no exception";
    } else {
        try {
            // Exception derives from std::exception, so its handler has to stay first or the
            // reason and place would be lost.
            std::rethrow_exception(current);
        } catch (const Exception& e) {
            what = "\"" + std::string(e.Message.c_str()) + "\"";
            if (e.reason() && *e.reason())
                what += " reason " + std::string(e.reason());
            if (*e.where().file_name())
                what += " raised at " + place_text(e.where());
        } catch (const std::exception& e) {
            what = type_name(typeid(e)) + " \"" + e.what() + "\"";
        } catch (...) {
            what = "an exception of unknown type";
        }
    }
    return "caught at " + place_text(caught) + ": " + what;
}

void debug_print_caught(source_place caught) noexcept
{
    try {
        OutputDebugStringA(describe_caught_exception(caught).c_str());
    } catch (...) {
        // Out of memory for the line itself: there is nothing left to tell.
    }
}
