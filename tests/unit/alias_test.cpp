#include "dosfs/alias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

std::map<std::string, std::string> aliases_of(const std::vector<std::string>& names) {
    std::vector<std::string> short_names = build_short_names(names);
    std::map<std::string, std::string> by_name;
    for (std::size_t i = 0; i < names.size(); ++i) by_name[names[i]] = short_names[i];
    return by_name;
}

std::string alias_of(const std::string& name) {
    return build_short_names({{name}}).front();
}

} // namespace

TEST(ShortName, ValidNamesAreKeptWithTheirCase) {
    const char* valid[] = {"README.TXT",   "readme.txt",   "A",    "A.B",
                           "ABCDEFGH.TXT", "12345678.123", "~1",   "A-B_C.$$$",
                           "Mixed.Ext",    "!#%&'()@.^_`", "{}~-", "x.y"};
    for (const char* name : valid) {
        EXPECT_TRUE(is_short_name(name)) << name;
        EXPECT_EQ(alias_of(name), name) << name;
    }
}

TEST(ShortName, OtherNamesAreNotShortNames) {
    const char* invalid[] = {"",      ".",       "..",     "ABCDEFGHI",   "A.BCDE",
                             "A.B.C", ".bashrc", "A B",    "a+b",         "a,b",
                             "a;b",   "a=b",     "a[b",    "a]b",         "a\"b",
                             "a*b",   "a?b",     "a<b",    "a>b",         "a|b",
                             "a\\b",  "a:b",     "\x01z",  "a\x7f",       "caf\xc3\xa9",
                             "a.",    ".txt",    "A.TXT ", "ABCDEFGHI.T", "x.\xe2\x82\xac"};
    for (const char* name : invalid) EXPECT_FALSE(is_short_name(name)) << name;
}

TEST(Alias, BasisFollowsLongNameRules) {
    struct Case {
        const char* name;
        const char* alias;
    };
    const Case cases[] = {
        {"a long name.txt", "ALONGN~1.TXT"},
        {".bashrc", "BASHRC~1"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"a+b.txt", "A_B~1.TXT"},
        {"caf\xc3\xa9.txt", "CAF_~1.TXT"},
        {"\xc3\xa9\xc3\xa9", "__~1"},
        {"ABCDEFGHI", "ABCDEF~1"},
        {"page.html", "PAGE~1.HTM"},
        {"x.", "X~1"},
        {"  .txt", "_~1.TXT"},
        {"...", "_~1"},
        {"a[1];b", "A_1__B~1"},
        {"tab\there", "TAB_HE~1"},
        {"..hidden.conf", "HIDDEN~1.CON"},
        {"name.with space", "NAME~1.WIT"},
    };
    for (const Case& c : cases) {
        std::string alias = alias_of(c.name);
        EXPECT_EQ(alias, c.alias) << c.name;
        EXPECT_TRUE(is_short_name(alias)) << alias;
    }
}

TEST(Alias, CollisionsAreNumberedInByteOrderOfTheRealNames) {
    auto by_name = aliases_of({"long file two.txt", "long file one.txt", "long file three.txt"});
    EXPECT_EQ(by_name["long file one.txt"], "LONGFI~1.TXT");
    EXPECT_EQ(by_name["long file three.txt"], "LONGFI~2.TXT");
    EXPECT_EQ(by_name["long file two.txt"], "LONGFI~3.TXT");
}

TEST(Alias, DifferentExtensionsDoNotShareNumbers) {
    auto by_name = aliases_of({"long file.txt", "long file.doc", "long file"});
    EXPECT_EQ(by_name["long file.txt"], "LONGFI~1.TXT");
    EXPECT_EQ(by_name["long file.doc"], "LONGFI~1.DOC");
    EXPECT_EQ(by_name["long file"], "LONGFI~1");
}

TEST(Alias, NeverEqualsARealShortNameInAnyCase) {
    auto by_name =
        aliases_of({"a long name.txt", "alongn~1.txt", "ALONGN~2.TXT", "a long name 2.txt"});
    EXPECT_EQ(by_name["alongn~1.txt"], "alongn~1.txt");
    EXPECT_EQ(by_name["ALONGN~2.TXT"], "ALONGN~2.TXT");
    EXPECT_EQ(by_name["a long name 2.txt"], "ALONGN~3.TXT");
    EXPECT_EQ(by_name["a long name.txt"], "ALONGN~4.TXT");
}

TEST(Alias, SameContentsGiveTheSameAliasesInAnyOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("Report " + std::to_string(i * 7919 % 1000) + ".text");
        names.push_back("R" + std::to_string(i) + ".TXT");
    }
    std::map<std::string, std::string> first = aliases_of(names);
    std::mt19937 shuffle_source(12345);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(names.begin(), names.end(), shuffle_source);
        EXPECT_EQ(aliases_of(names), first);
    }
}

TEST(Alias, NumbersPastNineAndNinetyNineShortenThePrefix) {
    std::vector<std::string> names;
    for (int i = 0; i < 1200; ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "shared prefix %04d.txt", i);
        names.push_back(buffer);
    }
    auto by_name = aliases_of(names);
    EXPECT_EQ(by_name["shared prefix 0000.txt"], "SHARED~1.TXT");
    EXPECT_EQ(by_name["shared prefix 0008.txt"], "SHARED~9.TXT");
    EXPECT_EQ(by_name["shared prefix 0009.txt"], "SHARE~10.TXT");
    EXPECT_EQ(by_name["shared prefix 0098.txt"], "SHARE~99.TXT");
    EXPECT_EQ(by_name["shared prefix 0099.txt"], "SHAR~100.TXT");
    EXPECT_EQ(by_name["shared prefix 0998.txt"], "SHAR~999.TXT");
    EXPECT_EQ(by_name["shared prefix 0999.txt"], "SHA~1000.TXT");
}

TEST(Alias, PrefixesThatMeetWhenShortenedStayUnique) {
    // "ABCDEF" and "ABCDEG" share numbers once both fall back to "ABCDE~nn".
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("abcdef long " + std::to_string(100 + i));
        names.push_back("abcdeg long " + std::to_string(100 + i));
        names.push_back("abcde~" + std::to_string(10 + i));
    }
    std::vector<std::string> short_names = build_short_names(names);
    std::set<std::string> seen;
    for (const std::string& s : short_names) {
        EXPECT_TRUE(is_short_name(s)) << s;
        EXPECT_TRUE(seen.insert(upper_ascii(s)).second) << s;
    }
    EXPECT_EQ(aliases_of(names)["abcdef long 100"], "ABCDEF~1");
    EXPECT_EQ(aliases_of(names)["abcdef long 109"], "ABCDE~40");
}

TEST(Alias, HundredThousandNamesWithOnePrefixAreUniqueAndShort) {
    std::vector<std::string> names;
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "a very long common prefix %06d.txt", i);
        names.push_back(buffer);
    }
    std::vector<std::string> short_names = build_short_names(names);
    std::set<std::string> seen;
    for (const std::string& s : short_names) {
        ASSERT_TRUE(is_short_name(s)) << s;
        ASSERT_TRUE(seen.insert(s).second) << s;
    }
    EXPECT_EQ(short_names[0], "AVERYL~1.TXT");
    EXPECT_EQ(short_names[9], "AVERY~10.TXT");
    EXPECT_EQ(short_names[99], "AVER~100.TXT");
    EXPECT_EQ(short_names[999], "AVE~1000.TXT");
    EXPECT_EQ(short_names[9999], "AV~10000.TXT");
    EXPECT_EQ(short_names[99999], "A~100000.TXT");
}

TEST(Pattern, DosWildcardsMatchNameAndExtensionSeparately) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "README.TXT", false},
        {"*.TXT", "readme.txt", true},
        {"*.txt", "README.TXT", true},
        {"*.TXT", "README.DOC", false},
        {"A?C.*", "ABC.DOC", true},
        {"A?C.*", "AC.DOC", false},
        {"A?C.*", "ABCD.X", false},
        {"*.TX?", "A.TX", true},
        {"R*.T*", "README.TXT", true},
        {"R*E.*", "RX.Y", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.TXT", "..", false},
        {"ABC", "abc", true},
        {"ABC.", "ABC", true},
        {"ABC", "ABC.D", false},
        {"????????.???", "ANY.X", true},
        {"?", "AB", false},
        {"??", "A", true},
        {"ALONGN~1.*", "ALONGN~1.TXT", true},
        {"LONGNAMEX.TXT", "LONGNAME.TXT", true},
        {"*.T", "A.TXT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_pattern_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(Pattern, WildcardDetection) {
    EXPECT_TRUE(has_wildcards("*.TXT"));
    EXPECT_TRUE(has_wildcards("A?C"));
    EXPECT_FALSE(has_wildcards("README.TXT"));
    EXPECT_EQ(upper_ascii("ab\xc3\xa9z.Txt"), "AB\xc3\xa9Z.TXT");
}
