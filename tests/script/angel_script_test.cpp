// The engine wrapper: message lines, builds, sections and the one shared
// context.
#include <regex>
#include <stdexcept>

#include "foundation/services.h"
#include "support/debug_capture.h"

#include "script_fixture.h"

namespace script_test {
namespace {

using namespace AngelScript;

// The script calls plain functions that have no access to the fixture, so the count lives outside
// it and SetUp has to reset it for each test.
int initialiser_calls = 0;
// Returning the new count lets a script variable show which build initialised it.
int count_initialiser() { return ++initialiser_calls; }
void suspend_script() { paint::fas::script_host()->suspend_script(); }
void throw_from_native() { throw std::runtime_error("native failure"); }
// Called from a script, this enters the host again while its one context is still executing.
void run_inner_script() { paint::fas::script_host()->run("inner", "void main()"); }

class Wrapper : public script_fixture {
protected:
    // The host has to be started before functions can be registered with it, and they have to be
    // registered before a script that calls them is built.
    void SetUp() override
    {
        script_fixture::SetUp();
        initialiser_calls = 0;
        start_with_host();
        host()->register_function("int count_initialiser()", asFUNCTION(count_initialiser));
        host()->register_function("void suspend_script()", asFUNCTION(suspend_script));
        host()->register_function("void run_inner_script()", asFUNCTION(run_inner_script));
        host()->register_function("void throw_from_native()", asFUNCTION(throw_from_native));
    }
    // There is no separate build step: run builds a module that is not marked as built and then
    // calls main, so compile errors appear during run.
    void compile(const char* module, const char* section, const char* code)
    {
        host()->get_module(module, true)->add_section(section, code);
        host()->run(module, "void main()");
    }
};

TEST_F(Wrapper, MessageLinesNameKindSectionAndRow)
{
    struct message_case {
        asEMsgType type;
        const char* expected;
    };
    const message_case cases[] = {
        {asMSGTYPE_ERROR, "[エラー ] a.fas(7): text"},
        {asMSGTYPE_WARNING, "[警告 ] a.fas(7): text"},
        {asMSGTYPE_INFORMATION, "[INFO] a.fas(7): text"},
    };
    for (const message_case& c : cases) {
        // The column, 3, does not appear in the expected lines.
        asSMessageInfo info{"a.fas", 7, 3, c.type, "text"};
        EXPECT_EQ(paint::fas::c_angel_script::format_message(info), c.expected);
    }
}

TEST_F(Wrapper, CompileErrorsReachPrintAsLines)
{
    // The capture has to exist before the compile, or it would miss the lines.
    test::debug_capture debug;
    compile("console", "console.fas", "void main() { int x = ; }");
    const std::vector<std::string> lines = printed();
    // Each line also goes to the debug output, in order.
    EXPECT_EQ(debug.lines, lines);
    bool error_line = false;
    const std::regex format(R"(^\[(エラー |警告 |INFO)\] console\.fas\([0-9]+\): .+$)");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, format)) << line;
        // rfind with position 0 can match just at the start, so this tests for a prefix. The row
        // is 1 because the whole source is one line.
        error_line |= line.rfind("[エラー ] console.fas(1): ", 0) == 0;
    }
    EXPECT_TRUE(error_line);
    // An error in a function body follows the information line naming it.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[INFO] console.fas(1): Compiling void main()");
}

TEST_F(Wrapper, AMissingDeclarationRunsAndPrintsNothing)
{
    // The module builds, but it has neither of the functions asked for below, so its say call is
    // not reached.
    host()->get_module("m", true)->add_section("m.fas", "void other() { say('x'); }");
    host()->run("m", "void main()");
    host()->run("m", "void absent(int)");
    EXPECT_TRUE(printed().empty());
    EXPECT_TRUE(said().empty());
}

TEST_F(Wrapper, AModuleBuildsOnceUntilMarkedAgain)
{
    // The global x is set when the module is built. A second build would raise the count to 2 and
    // make the second run say "run 2".
    compile("g", "g.fas", "int x = count_initialiser(); void main() { say('run ' + x); }");
    host()->run("g", "void main()");
    EXPECT_EQ(initialiser_calls, 1);
    EXPECT_EQ(said(), (std::vector<std::string>{"run 1", "run 1"}));

    // The same section again: the record keeps its first code, the build
    // compiles the code given now, and a module last run rebuilds cleanly.
    paint::fas::c_angel_script::c_module* module = host()->get_module("g", false);
    module->add_section("g.fas", "void main() { say('second'); }");
    // Clearing the flag is what makes the next run build again; adding the section alone is not
    // relied on for that.
    module->built = false;
    host()->run("g", "void main()");
    EXPECT_EQ(said().back(), "second");
    ASSERT_EQ(module->sections.size(), 1);
    EXPECT_EQ(module->find_section("g.fas")->code, "int x = count_initialiser(); void main() { say('run ' + x); }");
    EXPECT_TRUE(printed().empty());
}

TEST_F(Wrapper, ARunWhileAScriptWaitsResumesIt)
{
    compile("w", "w.fas", "void main() { say('before'); suspend_script(); say('after'); }");
    EXPECT_TRUE(host()->is_suspended());
    EXPECT_EQ(said(), std::vector<std::string>{"before"});
    // Another module's run only resumes the waiting script.
    host()->get_module("other", true)->add_section("o.fas", "void main() { say('other'); }");
    // The waiting script holds the shared context, so this call is spent on finishing it. The word
    // "other" is not said, and the other module would need a further run.
    host()->run("other", "void main()");
    EXPECT_EQ(said(), (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_TRUE(printed().empty());
    // Resuming with nothing waiting does nothing.
    host()->resume();
    EXPECT_EQ(said().size(), 2u);
}

TEST_F(Wrapper, TheViewResumesAWaitingScriptThroughTheServices)
{
    compile("w", "w.fas", "void main() { suspend_script(); say('resumed'); }");
    ASSERT_TRUE(host()->is_suspended());
    // The null argument names no particular view; the waiting script goes on all the same.
    paint::services().resume_script(nullptr);
    EXPECT_EQ(said(), std::vector<std::string>{"resumed"});
}

TEST_F(Wrapper, ANativeExceptionEndsTheRunUnreported)
{
    // The exception leaves native code in the middle of main, so "after" is not said. The run
    // counts as ended, not suspended, and no line is printed.
    compile("t", "t.fas", "void main() { say('before'); throw_from_native(); say('after'); }");
    EXPECT_EQ(said(), std::vector<std::string>{"before"});
    EXPECT_FALSE(host()->is_suspended());
    EXPECT_TRUE(printed().empty());
    // The context is free for the next run.
    host()->run("t", "void main()");
    EXPECT_EQ(said(), (std::vector<std::string>{"before", "before"}));
}

TEST_F(Wrapper, ARunFromInsideARunningScriptStartsNothing)
{
    // The section is added without a run, so "inner" can be said just by the nested call or by the
    // later run.
    host()->get_module("inner", true)->add_section("i.fas", "void main() { say('inner'); }");
    compile("outer", "outer.fas", "void main() { run_inner_script(); say('outer'); }");
    // The refused inner run does not disturb the outer script, which carries on to its next
    // statement.
    EXPECT_EQ(said(), std::vector<std::string>{"outer"});
    EXPECT_TRUE(printed().empty());
    // Afterwards the inner module runs as usual.
    host()->run("inner", "void main()");
    EXPECT_EQ(said().back(), "inner");
}

}  // namespace
}  // namespace script_test
