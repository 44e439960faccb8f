/*
 * Splits a script line into words and converts words to finite floats. The raw text is kept beside
 * the words for a command that needs the blanks.
 */
#include "apps/probe/ScriptLine.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

namespace {

bool parseDecimal(const std::string& text, float& value) {
    double number = 0;
    if (!parseNumber(text, number)) return false;
    // from_chars accepts `inf` and `nan`, and a double can hold 1e39, which a float cannot, so
    // both are refused before the cast.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

}  // namespace

ScriptLine::ScriptLine(std::string text) : m_text(std::move(text)) {
    std::istringstream stream(m_text);
    std::string word;
    while (stream >> word) {
        // Only a `#` at the start of a word begins a comment: `a#b` stays one word.
        if (word[0] == '#') break;
        m_words.push_back(word);
    }
}

float ScriptLine::decimal(std::size_t at) const {
    float value = 0;
    if (!parseDecimal(word(at), value)) {
        throw ScriptError{"'" + name() + "': '" + word(at) + "' is not a finite number"};
    }
    return value;
}
