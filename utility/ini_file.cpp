/*
 * Reads, edits and writes INI files while keeping their layout. parse splits the text into
 * sections of lines: key=value lines become entries, and every other line keeps its exact bytes.
 * serialize writes them back in the same order. Lookups match sections and keys without regard to
 * case and use the first match. storedValue adds quotes on output and parseValue removes them on
 * input, so a saved value reads back the same. save writes a temporary file and renames it over
 * the target.
 */
#include "utility/ini_file.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/log.h"
#include "platform/system.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace utility {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring trimmed(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool hasLineBreakOrNul(const std::wstring& text) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end the string before
    // it.
    return text.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos;
}

// Quotes keep blanks at the ends and ';' from being read as a comment.
std::wstring storedValue(const std::wstring& value) {
    if (value.empty()) return value;
    // A value that begins with '"' is wrapped as well, so reading it back removes only the added
    // pair. For example ' a' and 'a;b' are written quoted, while 'ab' is written as is.
    bool quote = isBlank(value.front()) || isBlank(value.back()) || value.find(L';') != std::wstring::npos ||
                 value.front() == L'"';
    return quote ? L"\"" + value + L"\"" : value;
}

}  // namespace

bool IniFile::load(const std::wstring& path) {
    // Cleared before opening, so a file that cannot be read leaves the object empty and get finds
    // nothing.
    sections_.clear();
    std::ifstream in(ufile::toNative(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    parse(text.str());
    return true;
}

void IniFile::parse(const std::string& utf8) {
    sections_.clear();
    // Lines before the first header go into a headerless section that only the empty section name
    // reaches.
    sections_.push_back(Section{L"", false, {}});
    size_t pos = 0;
    // A leading UTF-8 byte order mark is skipped.
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < utf8.size()) {
        size_t end = utf8.find('\n', pos);
        if (end == std::string::npos) end = utf8.size();
        std::string raw = utf8.substr(pos, end - pos);
        pos = end + 1;
        // Both LF and CRLF endings are accepted; a kept raw line loses its CR and is written back
        // with LF only.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();

        std::wstring line = trimmed(utf8ToWide(raw));
        if (!line.empty() && line.front() == L'[') {
            // A '[' line without ']' is not a header and falls through to the entry test, and any
            // text after ']' is ignored. A repeated header starts a second section, which lookups
            // never reach because they stop at the first.
            size_t close = line.find(L']');
            if (close != std::wstring::npos) {
                sections_.push_back(Section{trimmed(line.substr(1, close - 1)), true, {}});
                continue;
            }
        }
        size_t eq = line.find(L'=');
        bool comment = !line.empty() && (line.front() == L';' || line.front() == L'#');
        // An entry needs '=' after column 0 and a non-blank key before it: 'a = b' is an entry,
        // while ' = b' and '; a = b' stay raw lines.
        if (!comment && eq != std::wstring::npos && eq > 0) {
            Line entry;
            entry.isEntry = true;
            entry.key = trimmed(line.substr(0, eq));
            entry.value = parseValue(trimmed(line.substr(eq + 1)));
            if (!entry.key.empty()) {
                sections_.back().lines.push_back(std::move(entry));
                continue;
            }
        }
        // The untrimmed raw bytes are kept so comments and blank lines come back unchanged on
        // save.
        sections_.back().lines.push_back(Line{false, {}, {}, raw});
    }
}

std::wstring IniFile::parseValue(const std::wstring& text) const {
    if (comments_ == Comments::WholeLine) {
        // In WholeLine mode ';' is part of the value, and only one enclosing pair of quotes is
        // removed.
        if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') return text.substr(1, text.size() - 2);
        return text;
    }
    if (text.size() >= 2 && text.front() == L'"') {
        // "quoted value" ; comment
        for (size_t close = 1; close < text.size(); ++close) {
            if (text[close] != L'"') continue;
            std::wstring rest = trimmed(text.substr(close + 1));
            if (rest.empty() || rest.front() == L';') return text.substr(1, close - 1);
        }
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // ';' starts a comment only at the start or after a blank: 'a;b' stays whole, 'a ;b' gives
        // 'a'.
        if (text[i] == L';' && (i == 0 || isBlank(text[i - 1]))) return trimmed(text.substr(0, i));
    }
    return text;
}

std::string IniFile::serialize() const {
    std::string out;
    for (const Section& s : sections_) {
        if (s.hasHeader) out += "[" + wideToUtf8(s.name) + "]\n";
        for (const Line& l : s.lines) {
            // Entries are rewritten as key=value with no blanks around '=', so their original
            // spacing and inline comments are lost.
            out += l.isEntry ? wideToUtf8(l.key) + "=" + wideToUtf8(storedValue(l.value)) : l.raw;
            out += "\n";
        }
    }
    return out;
}

bool IniFile::save(const std::wstring& path) const {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    fs::path target(ufile::toNative(path));
    fs::path temp = target;
    // The thread id and the counter make the temporary name unique per call, so concurrent saves
    // of one path never share a temporary file.
    temp += ".tmp" + std::to_string(platform::currentThreadId()) + "-" + std::to_string(++counter);
    std::string bytes = serialize();
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        // Checked after close so a failed flush counts; the target is untouched on any failure.
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            NLOG(L"write ini file failed %s", path);
            return false;
        }
    }
    std::error_code ec;
    // The target is replaced only after the new content has been fully written to the temporary
    // file.
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        NLOG(L"replace ini file failed %s error = %d", path, ec.value());
        return false;
    }
    return true;
}

const IniFile::Section* IniFile::findSection(const std::wstring& name) const {
    for (const Section& s : sections_)
        if ((s.hasHeader || name.empty()) && equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const std::wstring& name) {
    // The object itself is non-const here, so writing through the result of the const search is
    // allowed.
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

bool IniFile::get(const std::wstring& section, const std::wstring& key, std::wstring& value) const {
    const Section* s = findSection(section);
    if (!s) return false;
    for (const Line& l : s->lines) {
        if (l.isEntry && equalsNoCase(l.key, key)) {
            value = l.value;
            return true;
        }
    }
    return false;
}

std::wstring IniFile::value(const std::wstring& section, const std::wstring& key, const std::wstring& fallback) const {
    std::wstring v;
    return get(section, key, v) ? v : fallback;
}

bool IniFile::set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    std::wstring k = trimmed(key);
    // The key must already be trimmed and, like the section and value, free of CR, LF and NUL, so
    // the written line parses back as the same entry.
    if (k.empty() || k != key || hasLineBreakOrNul(key) || hasLineBreakOrNul(value) || hasLineBreakOrNul(section))
        return false;
    // A key with '=' or starting with '[', ';' or '#' would be read back as something else, so it
    // is refused.
    if (k.find(L'=') != std::wstring::npos || k.front() == L'[' || k.front() == L';' || k.front() == L'#') return false;
    // A section name with ']' or outer blanks would not read back as the same header.
    if (section.find(L']') != std::wstring::npos || trimmed(section) != section) return false;

    // Needed after a failed load, so the headerless section keeps index 0.
    if (sections_.empty()) sections_.push_back(Section{L"", false, {}});
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, true, {}});
        s = &sections_.back();
    }
    // Updates the first entry with a matching key. Otherwise the insert point ends just after the
    // last entry, or at 0 when the section has none.
    size_t insertAt = 0;
    for (size_t i = 0; i < s->lines.size(); ++i) {
        Line& l = s->lines[i];
        if (!l.isEntry) continue;
        if (equalsNoCase(l.key, key)) {
            l.value = value;
            return true;
        }
        insertAt = i + 1;
    }
    // After the last entry, so a blank line or comment that closes the section stays last.
    s->lines.insert(s->lines.begin() + long(insertAt), Line{true, key, value, {}});
    return true;
}

bool IniFile::remove(const std::wstring& section, const std::wstring& key) {
    Section* s = findSection(section);
    if (!s) return false;
    // Only the first matching entry is removed; a duplicate key stays.
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isEntry && equalsNoCase(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

bool IniFile::removeSection(const std::wstring& section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        // Only the first section with that header is removed, lines included; the headerless
        // section can never be removed this way.
        if (it->hasHeader && equalsNoCase(it->name, section)) {
            sections_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> IniFile::sections() const {
    std::vector<std::wstring> names;
    for (const Section& s : sections_) {
        if (!s.hasHeader) continue;
        bool seen = false;
        // Names are deduplicated without regard to case, keeping the first spelling.
        for (const auto& n : names) seen = seen || equalsNoCase(n, s.name);
        if (!seen) names.push_back(s.name);
    }
    return names;
}

std::vector<std::wstring> IniFile::keys(const std::wstring& section) const {
    std::vector<std::wstring> names;
    // Only the first section of that name is listed, not later repeats of its header.
    const Section* s = findSection(section);
    if (!s) return names;
    for (const Line& l : s->lines) {
        if (!l.isEntry) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || equalsNoCase(n, l.key);
        if (!seen) names.push_back(l.key);
    }
    return names;
}

}  // namespace utility
