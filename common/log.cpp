/*
 * Keeps the process-wide sink and does the two steps a record takes before reaching it: shortening
 * a compiler's pretty signature to a qualified name, and formatting a printf-style wide format
 * with typed arguments. The sink pointer is atomic, so one thread may install it while others log.
 * logFormatted loads it once and uses that copy for the whole record.
 */
#include "common/log.h"

#include <fmt/args.h>
#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <atomic>

namespace common {
namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void setLogSink(LogSink sink) { g_sink.store(sink); }
LogSink logSink() { return g_sink.load(); }

// For "std::string ns::A::f(int)" the first scan cuts at the "(" before "int", giving "std::string
// ns::A::f". The second scan starts after the last top-level space, giving "ns::A::f". A null
// signature gives an empty name.
std::string functionName(const char* pretty) {
    if (!pretty) return {};
    std::string s(pretty);
    // Cut the parameter list: the first "(" at template depth 0 that is not part of "(anonymous namespace)"
    // or a lambda's "{lambda(...)".
    int angle = 0;
    size_t paren = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<')
            ++angle;
        else if (c == '>') {
            if (angle > 0) --angle;
        } else if (c == '(' && angle == 0) {
            if (s.compare(i, 21, "(anonymous namespace)") == 0) {
                // The literal is 21 characters long: adding 20 here and 1 in the loop resumes the
                // scan just past its ")".
                i += 20;
                continue;
            }
            // "f()::Local::method(": the parentheses of an enclosing function are part of the name.
            int depth = 0;
            size_t close = i;
            for (; close < s.size(); ++close) {
                if (s[close] == '(')
                    ++depth;
                else if (s[close] == ')' && --depth == 0)
                    break;
            }
            // A ")" followed by "::" marks an enclosing function. For "void f()::Local::m(int)"
            // the scan resumes after the "::" and cuts at "m(", leaving "f()::Local::m". Without a
            // matching ")" the cut stays at this "(".
            if (close < s.size() && s.compare(close + 1, 2, "::") == 0) {
                i = close + 2;
                continue;
            }
            paren = i;
            break;
        }
    }
    std::string head = paren == std::string::npos ? s : s.substr(0, paren);
    // Drop the return type: the name starts after the last space at template depth 0.
    angle = 0;
    size_t start = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        char c = head[i];
        if (c == '<')
            ++angle;
        else if (c == '>') {
            if (angle > 0) --angle;
        } else if (c == ' ' && angle == 0) {
            if (head.compare(i, 21, " (anonymous namespace)") == 0) continue;
            start = i + 1;
        }
    }
    std::string name = head.substr(start);
    // Drop a leading "*" or "&" of a pointer/reference return type.
    while (!name.empty() && (name[0] == '*' || name[0] == '&')) name.erase(0, 1);
    return name;
}

void logFormatted(const char* function, int line, const wchar_t* format, const LogArg* args, size_t count) {
    LogSink sink = logSink();
    if (!sink || !format) return;
    fmt::dynamic_format_arg_store<fmt::wprintf_context> store;
    for (size_t i = 0; i < count; ++i) {
        const LogArg& a = args[i];
        // Each value is pushed as the C++ type its Kind names, so "%d" of an Int sees an int and
        // "%u" of a UInt sees an unsigned, as the caller's variable was.
        switch (a.kind()) {
            case LogArg::Kind::Bool: store.push_back(a.asInt() != 0); break;
            case LogArg::Kind::Char: store.push_back(static_cast<wchar_t>(a.asInt())); break;
            case LogArg::Kind::Int: store.push_back(static_cast<int>(a.asInt())); break;
            case LogArg::Kind::UInt: store.push_back(static_cast<unsigned>(a.asUInt())); break;
            case LogArg::Kind::LongLong: store.push_back(a.asInt()); break;
            case LogArg::Kind::ULongLong: store.push_back(a.asUInt()); break;
            case LogArg::Kind::Double: store.push_back(a.asDouble()); break;
            case LogArg::Kind::CText:  // the store copies texts, and a null one cannot be copied
                store.push_back(fmt::basic_string_view<wchar_t>(a.asCText() ? a.asCText() : L"(null)"));
                break;
            case LogArg::Kind::Text:
                store.push_back(fmt::basic_string_view<wchar_t>(a.asText().data(), a.asText().size()));
                break;
            case LogArg::Kind::Pointer: store.push_back(a.asPointer()); break;
        }
    }
    std::wstring text;
    try {
        text =
            fmt::vsprintf(fmt::basic_string_view<wchar_t>(format), fmt::basic_format_args<fmt::wprintf_context>(store));
    } catch (...) {
        // Any exception from formatting falls back to the bare format, with no argument
        // substituted.
        text = format;
    }
    // The sink may cut further: writeLogRecord keeps only 511 characters.
    if (text.size() > kMaxFormattedLength) text.resize(kMaxFormattedLength);
    sink(function, line, text.c_str());
}

}  // namespace common
