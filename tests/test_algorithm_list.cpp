// tests/algorithms.h against the package's table and qavsum's: the list
// that the references, the benchmarks' peers and qavsum's tags share.
#include "algorithms.h"
#include "digest/qavtable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The words of qavsum's assignment `var = 'a b' 'c'`, its continuation
// lines (a comma at the end) included.
std::vector<std::string> qavsum_words(const std::string& var)
{
    std::ifstream in(QAV_QAVSUM);
    EXPECT_TRUE(in) << QAV_QAVSUM;
    std::string line, text;
    bool on = false;
    while (std::getline(in, line)) {
        if (!on && line.rfind(var + " = ", 0) != 0)
            continue;
        on = true;
        for (std::size_t q = line.find('\''); q != std::string::npos; q = line.find('\'', q + 1)) {
            const std::size_t close = line.find('\'', q + 1);
            text += " " + line.substr(q + 1, close - q - 1);
            q = close;
        }
        if (line.empty() || line.back() != ',')
            break;
    }
    std::istringstream words(text);
    std::vector<std::string> out;
    for (std::string w; words >> w;)
        out.push_back(w);
    return out;
}

TEST(AlgorithmList, IsTheTable)
{
    std::set<std::string> listed_names;
    for (const listed::Algorithm& l : listed::ALGORITHMS) {
        const qav::Algorithm* a = qav::find_algorithm(l.name, std::strlen(l.name));
        ASSERT_NE(a, nullptr) << l.name << " is listed, and not in the table";
        EXPECT_STREQ(a->names.name, l.name);
        EXPECT_TRUE(listed_names.insert(l.name).second) << l.name << " twice";
        if (l.tag != nullptr) {
            // qavsum hands the package its tag as the algorithm's name.
            EXPECT_EQ(qav::find_algorithm(l.tag, std::strlen(l.tag)), a) << l.tag;
            EXPECT_EQ(l.hex_digits, qav::counted(a->form) ? 0 : static_cast<int>(2 * a->digest_size)) << l.name;
        }
    }
    for (const qav::Algorithm* a = qav::algorithms_begin(); a != qav::algorithms_end(); ++a)
        EXPECT_TRUE(listed_names.count(a->names.name)) << a->names.name << " is in the table, and not listed";
}

TEST(AlgorithmList, IsQavsumsTable)
{
    const auto tags = qavsum_words("tags"), lens = qavsum_words("taglens"), sums = qavsum_words("sums");
    ASSERT_FALSE(tags.empty()) << "no tags in " << QAV_QAVSUM;
    ASSERT_EQ(tags.size(), lens.size()) << "qavsum's tags and taglens";
    std::map<std::string, int> theirs;
    for (std::size_t i = 0; i < tags.size(); ++i)
        theirs[tags[i]] = std::stoi(lens[i]);
    std::map<std::string, int> ours;
    std::set<std::string> checksums;
    for (const listed::Algorithm& l : listed::ALGORITHMS) {
        if (l.tag == nullptr)
            continue;
        ours[l.tag] = l.hex_digits;
        if (l.hex_digits == 0)
            checksums.insert(l.tag);
    }
    EXPECT_EQ(theirs, ours);
    EXPECT_EQ(std::set<std::string>(sums.begin(), sums.end()), checksums);
}

}  // namespace
