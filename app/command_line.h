// CommandLine: reads the words of one driver command line. A word is a run of
// characters without spaces; a double-quoted part of a word may hold spaces
// (`load "BasketBall Scene"`, `@"Canvas/Level Buttons/3"`), with \" and \\ for a
// quote and a backslash inside it. String arguments take the rest of the line
// as it is written.
#pragma once

#include <string>
#include <string_view>

namespace cradle {

class CommandLine {
public:
    explicit CommandLine(std::string_view line) : line_(line) {}

    // The next word, quotes removed. False at the end of the line, or with `error`
    // set when a quote is left open (the reader then stays where it was).
    bool Next(std::string& word, std::string& error);
    // Everything after the next run of spaces, as written (trailing spaces removed).
    std::string Rest();
    // Whether only spaces remain.
    bool AtEnd() const;

private:
    size_t SkipSpaces(size_t at) const;
    std::string_view line_;
    size_t pos_ = 0;
};

}  // namespace cradle
