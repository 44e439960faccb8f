#pragma once
// One line of a probe script: its words up to a comment, and readers for its arguments that
// stop the script with the line's own reason.

#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

// A line the probe cannot carry out; the script stops with its message.
struct ScriptError {
    std::string message;
};

class ScriptLine {
public:
    // Words are separated by blanks; a word starting with '#' begins a comment.
    explicit ScriptLine(std::string text);

    bool empty() const { return m_words.empty(); }
    const std::string& name() const { return m_words[0]; }
    std::size_t arguments() const { return m_words.size() - 1; }
    // Argument at, counted from 1.
    const std::string& word(std::size_t at) const { return m_words[at]; }
    const std::string& text() const { return m_text; }

    // The argument as a finite number that fits a float.
    float decimal(std::size_t at) const;

private:
    std::string m_text;
    std::vector<std::string> m_words;
};

// The whole text as a number of that type, with nothing left over.
template <typename Number>
bool parseNumber(const std::string& text, Number& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}
