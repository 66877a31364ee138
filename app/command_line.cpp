/*
 * Splits a line by moving one position forward over a view of the text, so the text must outlive
 * the reader. Next consumes one word, Rest takes all that is left, and AtEnd looks ahead without
 * moving.
 */
#include "app/command_line.h"

namespace cradle {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Reads one word starting at `at` (a non-space); `end` is where the word stops.
bool ReadWord(std::string_view line, size_t at, std::string& word, size_t& end, std::string& error) {
    word.clear();
    size_t i = at;
    // Quotes neither start nor end a word: a"b c"d reads as the single word ab cd.
    while (i < line.size() && !IsSpace(line[i])) {
        if (line[i] != '"') {
            word += line[i++];
            continue;
        }
        const size_t open = i++;
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            // Only a quote or a backslash can be escaped; before other characters the backslash is
            // kept as text.
            if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                word += line[i++];
                continue;
            }
            word += c;
        }
        if (!closed) {
            // Columns count from 1: in ab"c the quote has index 2 and is reported as column 3.
            error = "unclosed quote at column " + std::to_string(open + 1);
            return false;
        }
    }
    end = i;
    return true;
}

}  // namespace

size_t CommandLine::SkipSpaces(size_t at) const {
    while (at < line_.size() && IsSpace(line_[at])) ++at;
    return at;
}

bool CommandLine::AtEnd() const { return SkipSpaces(pos_) >= line_.size(); }

// An empty pair of quotes is a word too, so callers must go by the return value and not by whether
// the word is empty.
bool CommandLine::Next(std::string& word, std::string& error) {
    const size_t start = SkipSpaces(pos_);
    if (start >= line_.size()) return false;
    size_t end = start;
    if (!ReadWord(line_, start, word, end, error)) return false;
    pos_ = end;
    return true;
}

std::string CommandLine::Rest() {
    const size_t start = SkipSpaces(pos_);
    size_t end = line_.size();
    while (end > start && IsSpace(line_[end - 1])) --end;
    pos_ = line_.size();
    return std::string(line_.substr(start, end - start));
}

}  // namespace cradle
