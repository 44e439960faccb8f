/*
 * Appends to one string and lets two flags decide the punctuation: separate() runs before each
 * name, value or opening bracket and adds a comma unless a bracket has just opened or a key has
 * just been written. No nesting is recorded, so the caller must balance the begin and end calls.
 */
#pragma once
// A small writer of one-line JSON. Inside an object, key() comes before each value.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class Json {
public:
    Json& beginObject() { return open('{'); }
    Json& endObject() { return close('}'); }
    Json& beginArray() { return open('['); }
    Json& endArray() { return close(']'); }

    Json& key(std::string_view name) {
        separate();
        quote(name);
        m_text += ':';
        m_afterKey = true;
        return *this;
    }
    Json& number(std::int64_t value) {
        separate();
        m_text += std::to_string(value);
        return *this;
    }
    // Whole values as integers, others as the shortest text that reads back as the same float.
    Json& number(float value) {
        separate();
        // The bound keeps the cast well inside 64 bits. 19200.0f is written as 19200, while 0.5f
        // takes the other branch and is written as 0.5.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f) {
            m_text += std::to_string(static_cast<std::int64_t>(value));
        } else {
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            // to_chars writes no terminating zero, so the end pointer it returns marks the length.
            m_text.append(buffer, result.ptr);
        }
        return *this;
    }
    Json& boolean(bool value) {
        separate();
        m_text += value ? "true" : "false";
        return *this;
    }
    Json& string(std::string_view value) {
        separate();
        quote(value);
        return *this;
    }

    const std::string& text() const { return m_text; }

private:
    Json& open(char bracket) {
        separate();
        m_text += bracket;
        m_first = true;
        return *this;
    }
    Json& close(char bracket) {
        m_text += bracket;
        // A closed container counts as an element of its parent, so whatever follows it gets a
        // comma, even when the container was empty.
        m_first = false;
        return *this;
    }
    // For {"a":1,"b":2} the first key finds m_first set and adds nothing, the 1 only clears
    // m_afterKey, and the second key adds the comma.
    void separate() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first) m_text += ',';
        m_first = false;
    }
    void quote(std::string_view text) {
        m_text += '"';
        // Control characters are tested as unsigned char: where char is signed, the bytes of UTF-8
        // text would otherwise be negative and be escaped as controls.
        for (char c : text) {
            if (c == '"' || c == '\\') {
                m_text += '\\';
                m_text += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                m_text += escape;
            } else {
                m_text += c;
            }
        }
        m_text += '"';
    }

    std::string m_text;
    bool m_first = true;
    bool m_afterKey = false;
};
