// Splitting a parameter string into arguments by the Windows command-line rules.
#include "platform/process.h"

#include <utility>

namespace platform {

std::vector<std::string> splitCommandLine(const std::string& s) {
    std::vector<std::string> args;
    std::string cur;
    bool inArg = false;
    int quotes = 0;  // odd: inside a quoted run
    size_t backslashes = 0;
    size_t i = 0;
    const size_t n = s.size();
    auto blank = [&](size_t k) { return k < n && (s[k] == ' ' || s[k] == '\t'); };
    while (blank(i)) ++i;
    while (i < n) {
        char c = s[i];
        if ((c == ' ' || c == '\t') && quotes == 0) {
            args.push_back(std::move(cur));
            cur.clear();
            inArg = false;
            while (blank(i)) ++i;
            backslashes = 0;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            cur += c;
            ++backslashes;
            ++i;
        } else if (c == '"') {
            if (backslashes % 2 == 0) {
                cur.resize(cur.size() - backslashes / 2);
                ++quotes;
            } else {
                cur.resize(cur.size() - backslashes / 2 - 1);
                cur += '"';
            }
            ++i;
            backslashes = 0;
            // A run of quotes: every third one is a literal quote.
            while (i < n && s[i] == '"') {
                if (++quotes == 3) {
                    cur += '"';
                    quotes = 0;
                }
                ++i;
            }
            if (quotes == 2) quotes = 0;
        } else {
            cur += c;
            backslashes = 0;
            ++i;
        }
    }
    if (inArg) args.push_back(std::move(cur));
    return args;
}

std::string quoteCommandLineArgument(const std::string& argument, bool always) {
    if (!always && !argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and the quote gets one of its own.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        out += c;
        backslashes = 0;
    }
    out.append(2 * backslashes, '\\');  // the closing quote must not be escaped
    out += '"';
    return out;
}

}  // namespace platform
