// The words of a driver command line: plain words, quoted parts holding spaces,
// escapes inside quotes, the rest of the line for strings, and open quotes.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cradle::CommandLine;

// Reads words until Next returns false, which happens at the end of the line and at an open quote
// alike. Only e tells the two apart, so it is handed out beside the words read before the stop.
std::vector<std::string> Words(const std::string& line, std::string* error = nullptr) {
    CommandLine args(line);
    std::vector<std::string> words;
    std::string w, e;
    while (args.Next(w, e)) words.push_back(w);
    if (error) *error = e;
    return words;
}

TEST(CommandLine, SplitsWordsAndUnquotes) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // A quoted part may sit in the middle of a word, an empty pair of quotes is a word of its own,
    // and inside quotes a backslash escapes just a quote or a backslash: before n it stays in the
    // text.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"frames 3", {"frames", "3"}},
        {"  frames\t 3  ", {"frames", "3"}},
        {"load \"BasketBall Scene\"", {"load", "BasketBall Scene"}},
        {"call @\"Canvas/Level Buttons/3\" Button.Click", {"call", "@Canvas/Level Buttons/3", "Button.Click"}},
        {"object Canvas/\"Level Buttons\"/3", {"object", "Canvas/Level Buttons/3"}},
        {"pref get \"\"", {"pref", "get", ""}},
        {"say \"a \\\"quoted\\\" word\"", {"say", "a \"quoted\" word"}},
        {"say \"back\\\\slash\"", {"say", "back\\slash"}},
        {"say \"keeps \\n as written\"", {"say", "keeps \\n as written"}},
        {"frames 3\r", {"frames", "3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Words(c.line), c.words) << c.line;
}

TEST(CommandLine, OpenQuoteIsAnErrorAndTakesNothing) {
    std::string error;
    // Columns count from 1: load takes 1 to 4, the space 5, so the quote stands at 6.
    EXPECT_EQ(Words("load \"Main Menu", &error), std::vector<std::string>{"load"});
    EXPECT_EQ(error, "unclosed quote at column 6");

    CommandLine args("tap @\"Canvas/Open");
    std::string w, e;
    ASSERT_TRUE(args.Next(w, e));
    EXPECT_FALSE(args.Next(w, e));
    EXPECT_FALSE(e.empty());
    EXPECT_EQ(args.Rest(), "@\"Canvas/Open");  // the reader stayed before the bad word
}

TEST(CommandLine, RestIsTheLineAsWritten) {
    struct Case {
        std::string line;
        int wordsFirst;
        std::string rest;
    };
    // Blanks between the last word read and the rest are dropped, as are those at the line's end;
    // inner double spaces and quotes stay as typed.
    const Case cases[] = {
        {"set @Canvas/Title Text.text Good  morning, \"all\"  ", 3, "Good  morning, \"all\""},
        {"call DriverProbe.GoTo Second Scene", 2, "Second Scene"},
        {"pref set name string", 4, ""},
        {"pref set name string    ", 4, ""},
        {"pref set name string  x", 4, "x"},
    };
    for (const auto& c : cases) {
        CommandLine args(c.line);
        std::string w, e;
        for (int i = 0; i < c.wordsFirst; ++i) ASSERT_TRUE(args.Next(w, e)) << c.line;
        EXPECT_EQ(args.Rest(), c.rest) << c.line;
        // Taking the rest uses up the line, even when the rest is empty.
        EXPECT_TRUE(args.AtEnd());
    }
}

}  // namespace
