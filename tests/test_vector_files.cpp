// Every vector of tests/vectors/ through the algorithm table, under every
// variant of every CPU-variant list: whole strings as bytes and as text,
// and in pieces through init, update and final.
#include "digest/qavtable.h"
#include "digest/qavtext.h"
#include "digest/qavvariants.h"
#include "engine/qavcpu.h"
#include "reference.h"
#include "variants.h"
#include "vectorfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::string hex(const std::uint8_t* p, std::size_t n) { return ref::hex_text(p, n); }

const std::vector<vectors::File>& files()
{
    static const auto all = vectors::all();
    return all;
}

const qav::Algorithm* algorithm_of(const std::string& name)
{
    return qav::find_algorithm(name.c_str(), name.size());
}

// What the vector expects of digest bytes d (its length's worth; for a
// counted algorithm the count follows): their hex, or their default text.
std::string shown(const qav::Algorithm& a, const vectors::Vector& v, const std::uint8_t* d, std::size_t length)
{
    if (!v.expect_text)
        return hex(d, length);
    char text[qav::MAX_FORM_TEXT];
    const std::size_t k = qav::render_form(qav::Form::standard, a.form, d, length, text);
    return std::string(text, k);
}

std::string where(const vectors::File& f, const vectors::Vector& v)
{
    return f.path + ":" + std::to_string(v.line) + " (" + v.input_shown.substr(0, 40) + ", " +
           std::to_string(v.input.size()) + " bytes)";
}

// Pieces of 1, 63, 64, 65, 1000 and 4096 bytes in turn: every place in a
// block that a piece can end.
constexpr std::size_t PIECES[] = {1, 63, 64, 65, 1000, 4096};

void run(const vectors::File& f, const vectors::Vector& v)
{
    const qav::Algorithm* a = algorithm_of(f.algorithm);
    ASSERT_NE(a, nullptr) << f.path << ": no algorithm " << f.algorithm;
    if (v.context)
        return;  // BLAKE3's derived keys: test_blake3.cpp
    const std::size_t length = v.bytes != 0 ? v.bytes : a->digest_size;
    if (v.bytes != 0) {
        ASSERT_TRUE(a->max_bits != 0 && 8 * v.bytes >= a->min_bits && 8 * v.bytes <= a->max_bits &&
                    (8 * v.bytes) % a->step_bits == 0)
            << where(f, v) << ": " << f.algorithm << " has no digest of " << v.bytes << " bytes";
    }
    std::uint8_t out[qav::MAX_OUT];
    if (!v.key) {
        a->digest(bytes(v.input), v.input.size(), length, out);
        EXPECT_EQ(shown(*a, v, out, length), v.expected) << where(f, v) << ", whole";
        if (v.expect_text) {
            std::string text(a->text_size, '\0');
            a->digest_text(bytes(v.input), v.input.size(), text.data());
            if (qav::counted(a->form))  // a counted text is blank-filled to the row's size
                text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, v.expected) << where(f, v) << ", as text";
        }
    } else {
        ASSERT_NE(a->keyed_init, nullptr) << where(f, v) << ": " << f.algorithm << " has no keyed mode";
    }
    qav::Stream s;
    if (v.key)
        a->keyed_init(s, bytes(*v.key), v.key->size(), length);
    else
        a->init(s, length);
    std::size_t at = 0;
    for (std::size_t i = 0; at < v.input.size(); ++i) {
        const std::size_t k = std::min(PIECES[i % std::size(PIECES)], v.input.size() - at);
        a->update(s, bytes(v.input) + at, k);
        at += k;
    }
    a->final(s, out);
    EXPECT_EQ(shown(*a, v, out, length), v.expected) << where(f, v) << ", in pieces";
}

void run_all()
{
    for (const vectors::File& f : files())
        for (const vectors::Vector& v : f.vectors)
            run(f, v);
}

TEST(VectorFiles, EveryAlgorithmHasAFileAndEveryFileAnAlgorithm)
{
    std::set<std::string> named;
    for (const vectors::File& f : files()) {
        const qav::Algorithm* a = algorithm_of(f.algorithm);
        ASSERT_NE(a, nullptr) << f.path << " names " << f.algorithm << ", which the table has not";
        // The package's own name, so that each algorithm has one file.
        EXPECT_EQ(f.algorithm, a->names.name) << f.path;
        EXPECT_TRUE(named.insert(f.algorithm).second) << f.algorithm << " has two files";
    }
    std::string missing;
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
        if (!named.count(a->names.name))
            missing += std::string(missing.empty() ? "" : ", ") + a->names.name;
    EXPECT_EQ(missing, "") << "algorithms without a vector file in " << vectors::folder();
}

TEST(VectorFiles, EveryVariantGivesEveryVector)
{
    run_all();  // as this CPU chose
    ref::for_every_variant(run_all);
}

// The reader's forms, and the lines it refuses rather than skips.
TEST(VectorFiles, TheReaderTakesEachFormAndRefusesBadLines)
{
    std::istringstream good("# a comment\n\nalgorithm MD5\n"
                            "3*\"ab\"  \"x y\"\n"
                            "2*hex:00ff bytes=4 key=\"k\" hex:ABCD\n"
                            "mod251:253 context=hex: hex:00\n"
                            "\"\" \"\"\n");
    const vectors::File f = vectors::parse(good, "good");
    EXPECT_EQ(f.algorithm, "MD5");
    ASSERT_EQ(f.vectors.size(), 4u);
    EXPECT_EQ(f.vectors[0].input, "ababab");
    EXPECT_TRUE(f.vectors[0].expect_text);
    EXPECT_EQ(f.vectors[0].expected, "x y");
    EXPECT_EQ(f.vectors[1].input, std::string("\0\xff\0\xff", 4));
    EXPECT_EQ(f.vectors[1].bytes, 4u);
    EXPECT_EQ(f.vectors[1].key, "k");
    EXPECT_EQ(f.vectors[1].expected, "abcd");
    ASSERT_EQ(f.vectors[2].input.size(), 253u);
    EXPECT_EQ(f.vectors[2].input[250], '\xfa');
    EXPECT_EQ(f.vectors[2].input[251], '\0');
    EXPECT_EQ(f.vectors[2].context, "");
    EXPECT_EQ(f.vectors[3].input, "");

    const char* bad[] = {
        "\"abc\" \"x\"\n",                          // no algorithm line
        "algorithm MD5\n",                          // no vectors
        "algorithm MD5\n\"abc\"\n",                 // no expected value
        "algorithm MD5\n\"abc \"x\"\n",             // an unclosed quote
        "algorithm MD5\nhex:abc \"x\"\n",           // odd hex
        "algorithm MD5\nhex:zz \"x\"\n",            // not hex
        "algorithm MD5\nx*\"a\" \"x\"\n",           // not a count
        "algorithm MD5\nabc \"x\"\n",               // not an input
        "algorithm MD5\n\"a\" size=3 hex:00\n",     // not an option
        "algorithm MD5\n\"a\" bytes=4 \"x\"\n",     // a text of another length
        "algorithm MD5\n\"a\" key=\"k\" context=\"c\" hex:00\n",
        "algorithm MD5\n\"a\" 900150983cd24fb0d6963f7d28e17f72\n",  // unmarked expected value
    };
    for (const char* text : bad) {
        std::istringstream in(text);
        EXPECT_THROW(vectors::parse(in, "bad"), std::runtime_error) << text;
    }
}

}  // namespace
