// The test vectors of tests/vectors/: one file per algorithm, its format
// described at the top of each file. A line that does not parse is an
// error naming its file and line, never a vector quietly skipped.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vectors {

// Loads test vectors from text files into File and Vector records. all() lists the folder that
// folder() gives and hands each .txt file to parse(), which cuts lines up with tokens() and turns
// inputs, keys and contexts into bytes with input_of(). file_of() then picks one file by its
// algorithm. A malformed line throws, so it ends the whole load, and nothing is cached: each all()
// reads the disk again.
struct Vector {
    int line = 0;
    std::string input;                          // the bytes
    std::string input_shown;                    // as the file writes them
    std::size_t bytes = 0;                      // bytes=N; 0 for the default length
    // Optional, so that key="" is a key of no bytes and not the same as no key at all.
    std::optional<std::string> key, context;    // key=, context=
    bool expect_text = false;                   // "text", else hex:
    std::string expected;                       // the text, or the hex as written
};

// parse() gives back no File without an algorithm and at least one vector. From all(), path is the
// bare file name.
struct File {
    std::string path, algorithm;
    std::vector<Vector> vectors;
};

// The folder of the files: QAV_VECTORS in the environment, else the one
// the build names.
inline std::string folder()
{
    if (const char* e = std::getenv("QAV_VECTORS"))
        return e;
#if defined(QAV_VECTORS_DIR)
    return QAV_VECTORS_DIR;
#else
    return "tests/vectors";
#endif
}

inline std::string hex_bytes(const std::string& hex, const std::string& where)
{
    // Checked first, so that hex[i + 1] below stays inside the string.
    if (hex.size() % 2 != 0)
        throw std::runtime_error(where + ": odd number of hex digits");
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Both digits are tested because stoi would take "1g" as 1. The casts matter: isxdigit is
        // undefined for a negative char.
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            throw std::runtime_error(where + ": not hex: " + hex);
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

inline std::size_t count_of(const std::string& s, const std::string& where)
{
    // all_of is true of an empty string, hence the separate test. Digits only, since stoul would
    // take a sign or leading blanks and stop quietly at trailing text.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw std::runtime_error(where + ": not a count: " + s);
    return std::stoul(s);
}

// The blank-separated tokens of a line; a quoted text is one token with
// its quotes, blanks kept.
inline std::vector<std::string> tokens(const std::string& line, const std::string& where)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string t;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"') {
                // The next quote always closes the text; there is no escape, so a text holding a
                // quote has to be given as hex:.
                const std::size_t close = line.find('"', i + 1);
                if (close == std::string::npos)
                    throw std::runtime_error(where + ": unclosed quote");
                t += line.substr(i, close + 1 - i);
                // The token goes on after the closing quote and ends only at a blank, so key="a b"
                // and 3*"a b" are one token each.
                i = close + 1;
            } else {
                t += line[i++];
            }
        }
        out.push_back(t);
    }
    return out;
}

// The bytes an INPUT token stands for: "text", hex:HEX, N*"text",
// N*hex:HEX or mod251:N.
inline std::string input_of(const std::string& token, const std::string& where)
{
    std::size_t times = 1;
    std::string one = token;
    // Returns before the repeat is looked at, so 2*mod251:5 is refused further down as not an
    // input.
    if (token.rfind("mod251:", 0) == 0) {
        const std::size_t n = count_of(token.substr(7), where);
        std::string s(n, '\0');
        // Bytes run 0 to 250 and start again: mod251:252 ends in 250, 0.
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(i % 251);
        return s;
    }
    // A star inside a leading quote is data. Otherwise the first star splits: 3*"ab" gives times 3
    // and one "ab", hence ababab; 0*"ab" gives no bytes.
    if (const std::size_t star = token.find('*'); star != std::string::npos && token[0] != '"') {
        times = count_of(token.substr(0, star), where);
        one = token.substr(star + 1);
    }
    std::string unit;
    if (one.size() >= 2 && one.front() == '"' && one.back() == '"')
        unit = one.substr(1, one.size() - 2);
    else if (one.rfind("hex:", 0) == 0)
        unit = hex_bytes(one.substr(4), where);
    else
        throw std::runtime_error(where + ": not an input: " + token);
    std::string s;
    s.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        s += unit;
    return s;
}

// One file's text; `path` names it in errors.
inline File parse(std::istream& in, const std::string& path)
{
    File f{path, "", {}};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // all() opens files in binary, so a CR LF ending leaves its CR here, where it would stick
        // to the last token.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string where = path + ":" + std::to_string(number);
        const std::size_t first = line.find_first_not_of(" \t");
        // A # starts a comment only as the first non-blank character; later in a line it is part
        // of a token.
        if (first == std::string::npos || line[first] == '#')
            continue;
        const auto t = tokens(line, where);
        // An empty name means the header is still to come. A token is never empty, so this branch
        // succeeds once per file.
        if (f.algorithm.empty()) {
            if (t.size() != 2 || t[0] != "algorithm")
                throw std::runtime_error(where + ": the first line is to be \"algorithm NAME\"");
            f.algorithm = t[1];
            continue;
        }
        if (t.size() < 2)
            throw std::runtime_error(where + ": an input and an expected value are needed");
        Vector v;
        v.line = number;
        v.input_shown = t[0];
        v.input = input_of(t[0], where);
        // Options lie between the input and the last token, the expected value; with two tokens
        // the loop does not run.
        for (std::size_t i = 1; i + 1 < t.size(); ++i) {
            const std::string& o = t[i];
            if (o.rfind("bytes=", 0) == 0 && v.bytes == 0)
                v.bytes = count_of(o.substr(6), where);
            else if (o.rfind("key=", 0) == 0 && !v.key)
                v.key = input_of(o.substr(4), where);
            else if (o.rfind("context=", 0) == 0 && !v.context)
                v.context = input_of(o.substr(8), where);
            else
                throw std::runtime_error(where + ": not an option, or given twice: " + o);
        }
        if (v.key && v.context)
            throw std::runtime_error(where + ": a key and a context both");
        const std::string& e = t.back();
        if (e.size() >= 2 && e.front() == '"' && e.back() == '"') {
            v.expect_text = true;
            v.expected = e.substr(1, e.size() - 2);
        } else if (e.rfind("hex:", 0) == 0) {
            // Called only for its throw on odd or non-hex digits; the bytes are dropped.
            hex_bytes(e.substr(4), where);  // checked here, compared as written
            v.expected = e.substr(4);
            // Folded to lower case, so hex:AB12 is kept as ab12; a quoted text keeps its case.
            std::transform(v.expected.begin(), v.expected.end(), v.expected.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        } else {
            throw std::runtime_error(where + ": not an expected value: " + e);
        }
        if (v.expect_text && v.bytes != 0)
            throw std::runtime_error(where + ": a text is of the default length; bytes= wants hex:");
        f.vectors.push_back(v);
    }
    if (f.algorithm.empty())
        throw std::runtime_error(path + ": no \"algorithm NAME\" line");
    // A file with only its header is refused, as a loop over no vectors would pass without testing
    // anything.
    if (f.vectors.empty())
        throw std::runtime_error(path + ": no vectors");
    return f;
}

// Every .txt file of the folder, in name order.
inline std::vector<File> all()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::directory_iterator(folder()))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            paths.push_back(e.path());
    // directory_iterator gives no set order; sorting makes runs repeatable.
    std::sort(paths.begin(), paths.end());
    std::vector<File> files;
    for (const auto& p : paths) {
        std::ifstream in(p, std::ios::binary);
        if (!in)
            throw std::runtime_error(p.string() + ": cannot be read");
        files.push_back(parse(in, p.filename().string()));
    }
    return files;
}

// Matches the name exactly, case included, and the first match wins. The reference points into
// files, which must outlive it: do not pass a temporary from all() and keep the result.
inline const File& file_of(const std::vector<File>& files, const std::string& algorithm)
{
    for (const File& f : files)
        if (f.algorithm == algorithm)
            return f;
    throw std::runtime_error("no vector file for " + algorithm);
}

}  // namespace vectors
