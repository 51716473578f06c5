// paint::fas::c_angel_script: one AngelScript engine with its shared
// context and named modules. Compiler messages become console lines; a
// module is built once until someone marks it for rebuilding; one function
// runs at a time, and a script that suspended itself holds the context
// until something executes it again. A script that runs on is stopped by a
// held or tapped Escape.
#pragma once

#include <string>

#include <angelscript.h>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"
#include "script/script_watchdog.h"

namespace paint::fas {

// One entry of the script menu: the file in the menu script folder, the
// function it runs ("void " + function + "()"), where the menu shows it, and
// its module (empty: the file's own).
class c_menu_script {
public:
    virtual ~c_menu_script() = default;
    AnsiString file_name;
    AnsiString function_name;
    AnsiString menu_path;
    AnsiString module_name;
};

class c_angel_script {
public:
    // A section as first added.
    class c_source {
    public:
        c_source(const AnsiString& name, const AnsiString& code) : name(name), code(code) {}
        virtual ~c_source() = default;
        AnsiString name;
        AnsiString code;
    };

    class c_module {
    public:
        virtual ~c_module();
        c_source* find_section(const AnsiString& section_name) const;
        // Queues the section for the next build; a name already remembered
        // keeps its first code while the engine gets the code given now.
        void add_section(const AnsiString& section_name, const AnsiString& code);

        owned_ptrvector<c_source> sections;
        AnsiString name;
        AngelScript::asIScriptModule* engine_module = nullptr;
        bool built = false;
    };

    // Makes the engine with the UTF-8 scanner, the message callback and the
    // string, array and math add-ons; raises "error" when the library
    // refuses.
    c_angel_script();
    virtual ~c_angel_script();
    c_angel_script(const c_angel_script&) = delete;
    c_angel_script& operator=(const c_angel_script&) = delete;

    // Where compiler messages go, one formatted line each.
    virtual void print(const AnsiString& text) = 0;

    // "[" kind "] " section "(" row "): " text; kinds "エラー ", "警告 ",
    // "INFO".
    static AnsiString format_message(const AngelScript::asSMessageInfo& message);

    void create_context();
    c_module* find_module(const AnsiString& name) const;
    c_module* create_module(const AnsiString& name);
    c_module* get_module(const AnsiString& name, bool create);

    // Builds the module when it is not built, then runs the function of
    // that declaration (void, no arguments). A missing function runs
    // nothing. While a script waits (suspended) this only resumes it; while
    // one executes it starts nothing.
    void run(const AnsiString& module_name, const AnsiString& declaration);
    // Executes the waiting script again; nothing unless one waits.
    void resume();
    bool is_suspended() const;
    // A registered function makes the running script wait: it suspends
    // after the call and holds the context until it is executed again. The
    // context is also suspended now and then only to look at Escape; those
    // suspensions end at once, so a wait must be asked for here.
    void suspend_script();

    int register_function(const char* declaration, const AngelScript::asSFuncPtr& function);
    int register_function_stdcall(const char* declaration, const AngelScript::asSFuncPtr& function);

    AngelScript::asIScriptEngine* get_engine() const { return engine; }
    AngelScript::asIScriptContext* get_context() const { return context; }

    AnsiString current_module_name;
    AngelScript::asIScriptContext* context = nullptr;
    AngelScript::asIScriptEngine* engine = nullptr;
    owned_ptrvector<c_module> modules;
    owned_ptrvector<c_menu_script> menu_scripts;

protected:
    // Builds the module without running its global initialisers.
    int build_without_initialising(c_module* module);
    // Runs a built module's global initialisers in a context of their own.
    // An initialiser that is still running when Escape is pressed is
    // aborted (the module's later globals stay uninitialised); the result
    // then says where it was, else it is empty.
    AnsiString initialise_globals(c_module* module);

    // A run found a script waiting and resumes it instead of starting one.
    virtual void before_run_resumes() {}
    // The context returned: the script ended, failed or suspended itself.
    virtual void after_execute() {}

private:
    // Executes the prepared or suspended context until the script ends,
    // fails, waits or is stopped with Escape; afterwards a context that does
    // not wait is unprepared, so its module can be rebuilt.
    void execute();
    // The context is suspended between two statements of a script that
    // still runs: when Escape is held, aborts it and returns the line that
    // says where it was; otherwise returns nothing.
    AnsiString stop_on_escape();

    // How often a running script gives Escape a look: often enough that a
    // stop answers at once, and rare enough that the suspension and
    // resumption (a few microseconds) does not show in the script benchmarks.
    static constexpr std::chrono::milliseconds escape_look_interval{40};
    script_watchdog watchdog_{escape_look_interval};
    bool script_waits_ = false;
};

// Script strings and the program's text are both UTF-8 bytes.
inline AnsiString to_ansi(const std::string& text) { return AnsiString(text.c_str(), int(text.size())); }
inline std::string to_script(const AnsiString& text) { return std::string(text.c_str(), std::size_t(text.Length())); }

}  // namespace paint::fas
