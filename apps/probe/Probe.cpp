/*
 * Runs a script one line at a time and turns the outcome into a status. Each line is carried out,
 * then the window system's pending work is processed, and only after that is the program's end
 * checked.
 */
#include "apps/probe/Probe.h"

#include <exception>
#include <istream>
#include <ostream>
#include <utility>

#include "apps/probe/Commands.h"
#include "apps/probe/ScriptLine.h"

Probe::Probe(std::string scriptName, std::string defaultFolder, std::ostream& out,
             std::ostream& err)
    : m_scriptName(std::move(scriptName)),
      m_out(out),
      m_err(err),
      m_session(std::move(defaultFolder)) {}

Probe::Status Probe::run(std::istream& script) {
    std::string text;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // script.
    for (int number = 1; std::getline(script, text); ++number) {
        const ScriptLine line(text);
        if (line.empty()) continue;
        try {
            carryOut(m_session, line, m_out);
            // Kept inside the try so that an exception from pending work is reported against the
            // line that led to it.
            if (m_session.loaded()) m_session.system().processPending();
        } catch (const ScriptError& error) {
            m_err << m_scriptName << ":" << number << ": " << error.message << "\n";
            return kScriptError;
        } catch (const std::exception& error) {
            m_err << m_scriptName << ":" << number << ": run-time error in '" << line.name()
                  << "': " << error.what() << "\n";
            return kRuntimeError;
        }
        if (m_session.loaded() && m_session.system().ended()) {
            m_out << "{\"ended\":true}\n" << std::flush;
            return kFinished;
        }
    }
    return kFinished;
}
