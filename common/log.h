#pragma once
// The one logging call. Every record names the function and source line that wrote it.
//
//   NLOG(L"path %s", dir);                 // function name taken from the enclosing function
//   common::log("wWinMain", 38, L"...");   // explicit name and line
//
// "%s" takes a wide string (std::wstring or const wchar_t*); the other conversions are printf's.
// Safe on any thread at any time; before the sink is installed or the log file is open it does nothing.
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace common {

using LogSink = void (*)(const char* function, int line, const wchar_t* text);

void setLogSink(LogSink sink);
LogSink logSink();

// Longest formatted message, in wide characters.
inline constexpr size_t kMaxFormattedLength = 8191;

// "Class::method" out of a compiler's pretty function signature.
std::string functionName(const char* prettyFunction);

// One argument of a record, kept with its own type so the conversions treat it as the caller's value
// ("%d" of an unsigned int stays 32 bits wide). The formatting itself lives in log.cpp: every source that
// logs would otherwise compile the whole formatting library again.
class LogArg {
public:
    enum class Kind { Bool, Char, Int, UInt, LongLong, ULongLong, Double, CText, Text, Pointer };

    LogArg(bool v) : kind_(Kind::Bool), int_(v) {}
    LogArg(char v) : kind_(Kind::Char), int_(static_cast<unsigned char>(v)) {}
    LogArg(wchar_t v) : kind_(Kind::Char), int_(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t>) LogArg(T v) {
        if constexpr (std::signed_integral<T>) {
            kind_ = sizeof(T) <= sizeof(int) ? Kind::Int : Kind::LongLong;
            int_ = static_cast<long long>(v);
        } else {
            kind_ = sizeof(T) <= sizeof(unsigned) ? Kind::UInt : Kind::ULongLong;
            uint_ = static_cast<unsigned long long>(v);
        }
    }
    LogArg(double v) : kind_(Kind::Double), double_(v) {}
    LogArg(const wchar_t* v) : kind_(Kind::CText), ctext_(v) {}
    LogArg(wchar_t* v) : kind_(Kind::CText), ctext_(v) {}
    LogArg(const std::wstring& v) : kind_(Kind::Text), text_(v) {}
    LogArg(std::wstring_view v) : kind_(Kind::Text), text_(v) {}
    LogArg(const void* v) : kind_(Kind::Pointer), pointer_(v) {}
    template <typename E>
    requires std::is_enum_v<E> LogArg(E v) : LogArg(static_cast<std::underlying_type_t<E>>(v)) {}
    // Narrow text has no place in a wide record: convert it first.
    LogArg(const char*) = delete;
    LogArg(const std::string&) = delete;

    Kind kind() const { return kind_; }
    long long asInt() const { return int_; }
    unsigned long long asUInt() const { return uint_; }
    double asDouble() const { return double_; }
    const wchar_t* asCText() const { return ctext_; }
    std::wstring_view asText() const { return text_; }
    const void* asPointer() const { return pointer_; }

private:
    Kind kind_ = Kind::Int;
    union {
        long long int_ = 0;
        unsigned long long uint_;
        double double_;
        const wchar_t* ctext_;
        const void* pointer_;
    };
    std::wstring_view text_;
};

// Formats `format` (printf conversions) with `args` and hands the record to the sink. A conversion that
// does not match its argument keeps the format text rather than lose the line.
void logFormatted(const char* function, int line, const wchar_t* format, const LogArg* args, size_t count);

template <typename... Args>
void log(const char* function, int line, const wchar_t* format, const Args&... args) {
    if (!logSink() || !format) return;
    const LogArg list[] = {LogArg(args)..., LogArg(0)};
    logFormatted(function, line, format, list, sizeof...(Args));
}

}  // namespace common

#define NLOG(...) ::common::log(::common::functionName(__PRETTY_FUNCTION__).c_str(), __LINE__, __VA_ARGS__)
