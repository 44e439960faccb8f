#pragma once
// The probe's commands: each line of a script names one, with its arguments.

#include <cstddef>
#include <iosfwd>
#include <string_view>

class ScriptLine;
class Session;

struct Command {
    std::string_view name;
    bool beforeLoad;  // only before `load`, checked before the arguments
    std::size_t leastArguments;
    std::size_t mostArguments;
    std::string_view usage;  // the arguments, for the message when their count is wrong
    void (*run)(Session& session, const ScriptLine& line, std::ostream& out);
};

// The command named name, or nullptr.
const Command* findCommand(std::string_view name);

// Checks the line's place and count of arguments against its command, then runs it. Throws
// ScriptError for a line the probe cannot carry out.
void carryOut(Session& session, const ScriptLine& line, std::ostream& out);
