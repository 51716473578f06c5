#include "script/angel_script.h"

#include <chrono>
#include <cstring>

#include <angelscript/scriptarray.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include "platform/core/exception.h"
#include "platform/user/async_key_state.h"
#include "platform/user/messages.h"

using namespace AngelScript;

namespace paint::fas {

namespace {

void message_callback(const asSMessageInfo* message, void* data)
{
    static_cast<c_angel_script*>(data)->print(c_angel_script::format_message(*message));
}

// Escape is held now or was pressed since the last look: a short tap between
// two looks stops a script as well as a held key.
bool escape_asked() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8001) != 0; }

// Where the context is, as the stop message names it.
AnsiString stop_place(asIScriptContext* context)
{
    const char* section = nullptr;
    const int row = context->GetLineNumber(0, nullptr, &section);
    const asIScriptFunction* function = context->GetFunction(0);
    return AnsiString(section ? section : "") + "(" + AnsiString(row) + "): Esc キーでスクリプトを止めました (" +
           (function ? function->GetDeclaration() : "") + ")";
}

// Global initialisers run inside the engine's own call, which gives up at a
// suspension; their context looks at Escape from a line callback instead,
// every few statements at the interval a running script is looked at.
struct initialiser_watch {
    std::chrono::steady_clock::time_point next_look;
    std::chrono::milliseconds interval;
    int statements = 0;
    AnsiString stopped;
};

void look_at_escape(asIScriptContext* context, initialiser_watch* watch)
{
    if (++watch->statements % 256 != 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < watch->next_look)
        return;
    watch->next_look = now + watch->interval;
    if (!escape_asked())
        return;
    watch->stopped = stop_place(context);
    context->Abort();
}

}  // namespace

c_angel_script::c_module::~c_module() = default;

c_angel_script::c_source* c_angel_script::c_module::find_section(const AnsiString& section_name) const
{
    for (c_source* section : sections)
        if (section->name == section_name)
            return section;
    return nullptr;
}

void c_angel_script::c_module::add_section(const AnsiString& section_name, const AnsiString& code)
{
    if (!find_section(section_name))
        sections.push_back(std::make_unique<c_source>(section_name, code));
    engine_module->AddScriptSection(section_name.c_str(), code.c_str(), std::size_t(code.Length()), 0);
}

c_angel_script::c_angel_script()
{
    engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!engine)
        throw Exception("error", "script.engine");
    // Scripts are UTF-8 text: string literals and comments keep their bytes.
    engine->SetEngineProperty(asEP_SCRIPT_SCANNER, 1);
    engine->SetMessageCallback(asFUNCTION(message_callback), this, asCALL_CDECL);
    RegisterStdString(engine);
    // Arrays are written int[] as well as array<int>.
    RegisterScriptArray(engine, true);
    RegisterScriptMath(engine);
}

c_angel_script::~c_angel_script()
{
    if (context)
        context->Release();
    context = nullptr;
    // The modules' engine parts go with the engine.
    engine->ShutDownAndRelease();
    engine = nullptr;
}

AnsiString c_angel_script::format_message(const asSMessageInfo& message)
{
    const char* kind = "エラー ";
    if (message.type == asMSGTYPE_WARNING)
        kind = "警告 ";
    else if (message.type == asMSGTYPE_INFORMATION)
        kind = "INFO";
    return AnsiString("[") + kind + "] " + (message.section ? message.section : "") + "(" + AnsiString(message.row) +
           "): " + (message.message ? message.message : "");
}

void c_angel_script::create_context() { context = engine->CreateContext(); }

c_angel_script::c_module* c_angel_script::find_module(const AnsiString& name) const
{
    for (c_module* module : modules)
        if (module->name == name)
            return module;
    return nullptr;
}

c_angel_script::c_module* c_angel_script::create_module(const AnsiString& name)
{
    if (c_module* found = find_module(name))
        return found;
    auto module = std::make_unique<c_module>();
    module->name = name;
    module->engine_module = engine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
    c_module* made = module.get();
    modules.push_back(std::move(module));
    return made;
}

c_angel_script::c_module* c_angel_script::get_module(const AnsiString& name, bool create)
{
    return create ? create_module(name) : find_module(name);
}

bool c_angel_script::is_suspended() const { return context && context->GetState() == asEXECUTION_SUSPENDED; }

void c_angel_script::run(const AnsiString& module_name, const AnsiString& declaration)
{
    if (!context)
        return;
    // One script at a time: a run asked for from inside a running script
    // starts nothing, and one asked for while a script waits resumes it
    // (its module is not touched, so no build meets a module in use).
    const asEContextState state = context->GetState();
    if (state == asEXECUTION_ACTIVE)
        return;
    if (state == asEXECUTION_SUSPENDED) {
        before_run_resumes();
        execute();
        return;
    }
    c_module* module = get_module(module_name, true);
    if (!module->built) {
        module->built = true;
        module->engine_module->Build();
    }
    asIScriptFunction* function = module->engine_module->GetFunctionByDecl(declaration.c_str());
    if (!function)
        return;
    if (context->Prepare(function) < 0)
        return;
    current_module_name = module_name;
    execute();
}

void c_angel_script::resume()
{
    if (is_suspended())
        execute();
}

void c_angel_script::suspend_script()
{
    script_waits_ = true;
    context->Suspend();
}

void c_angel_script::execute()
{
    script_waits_ = false;
    AnsiString stopped;
    // A press from before this run (one that closed a menu, say) is not
    // meant for it.
    if (context->GetState() == asEXECUTION_PREPARED)
        escape_asked();
    // A script exception (an exception from a registered function among
    // them) ends the run without a report.
    for (;;) {
        watchdog_.watch(context);
        const int result = context->Execute();
        watchdog_.release();
        // A suspension the script did not ask for was only there to look at
        // Escape (or came late, after the previous run): the script goes on.
        if (result != asEXECUTION_SUSPENDED || script_waits_)
            break;
        stopped = stop_on_escape();
        if (!stopped.IsEmpty())
            break;
    }
    if (context->GetState() != asEXECUTION_SUSPENDED)
        context->Unprepare();
    // Whatever the script drew before it ended or was stopped stays, each
    // part its own undo step.
    after_execute();
    if (!stopped.IsEmpty())
        print(stopped);
}

AnsiString c_angel_script::stop_on_escape()
{
    if (!escape_asked())
        return "";
    const AnsiString where = "[中断] " + stop_place(context);
    context->Abort();
    return where;
}

int c_angel_script::build_without_initialising(c_module* module)
{
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    const int result = module->engine_module->Build();
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, true);
    return result;
}

AnsiString c_angel_script::initialise_globals(c_module* module)
{
    asIScriptContext* own = engine->CreateContext();
    if (!own)
        return "";
    initialiser_watch watch{std::chrono::steady_clock::now() + escape_look_interval, escape_look_interval, 0, ""};
    own->SetLineCallback(asFUNCTION(look_at_escape), &watch, asCALL_CDECL);
    // A press from before the initialisers started is not theirs.
    escape_asked();
    module->engine_module->ResetGlobalVars(own);
    own->Release();
    return watch.stopped;
}

int c_angel_script::register_function(const char* declaration, const asSFuncPtr& function)
{
    const int result = engine->RegisterGlobalFunction(declaration, function, asCALL_CDECL);
    if (result < 0)
        throw Exception("error", "script.register");
    return result;
}

int c_angel_script::register_function_stdcall(const char* declaration, const asSFuncPtr& function)
{
    const int result = engine->RegisterGlobalFunction(declaration, function, asCALL_STDCALL);
    if (result < 0)
        throw Exception("error", "script.register");
    return result;
}

}  // namespace paint::fas
