/*
 * Checks the 8.3 names given to directory entries, the listings that carry them and DOS wildcard
 * matching. Small tables and collision cases state the expected aliases by hand; larger sets are
 * compared with oracle_short_names, a plain second implementation of the same numbering.
 * hostile_names supplies awkward names for that comparison, first to the builder and a listing
 * made in memory, then to a listing read from a real directory. The last alias test also counts
 * allocations while the arena form of the builder runs. Generated names come from arithmetic or a
 * fixed seed, so a failure repeats.
 */
#include "dosfs/alias.h"

#include "allocation_counter.h"
#include "dosfs/dosfs_listing.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Results come back in input order, so names[i] pairs with short_names[i]. The map drops that
// order, which lets runs over shuffled names be compared directly. The names must be distinct, or
// a duplicate would overwrite the earlier alias.
std::map<std::string, std::string> aliases_of(const std::vector<std::string>& names) {
    std::vector<std::string> short_names = build_short_names(names);
    std::map<std::string, std::string> by_name;
    for (std::size_t i = 0; i < names.size(); ++i) by_name[names[i]] = short_names[i];
    return by_name;
}

// A name on its own meets no rival, so if it needs an alias the number is 1.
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
        // No alias is made for a valid name, so Mixed.Ext comes back as it is and not as
        // MIXED.EXT.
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
    // Leading dots go, the last dot left splits off the extension, and the parts are upper-cased
    // and cut to 6 and 3 characters. Blanks and inner dots vanish, while a forbidden character
    // leaves an underscore: a[1];b gives A_1__B. A two-byte UTF-8 letter leaves one underscore,
    // and so does an empty base.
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
    // By bytes "one" comes before "three" and "three" before "two", so the input order has no say
    // in the numbers.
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
    // The two real names block 1 and 2 whatever their case, so the aliases start at 3. A blank
    // (0x20) sorts before a dot (0x2E), which is why "a long name 2.txt" is numbered first.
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
        // The products modulo 1000 run 0, 919, 838 and so on without a repeat, so these 300 names
        // are distinct and out of order. All share the basis REPORT and the extension TEX, so
        // their numbers depend on the sorting.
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
        // Zero padding makes byte order the same as numeric order, so name i gets number i + 1.
        // Prefix, tilde and digits must fit in 8 characters: 9 leaves room for SHARED, 10 for
        // SHARE, 100 for SHAR and 1000 for SHA.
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
        // These are valid 8.3 names, so they hold ABCDE~10 to ABCDE~39 against the aliases.
        names.push_back("abcde~" + std::to_string(10 + i));
    }
    std::vector<std::string> short_names = build_short_names(names);
    std::set<std::string> seen;
    for (const std::string& s : short_names) {
        EXPECT_TRUE(is_short_name(s)) << s;
        // Upper-casing first makes names that differ only in case count as duplicates.
        EXPECT_TRUE(seen.insert(upper_ascii(s)).second) << s;
    }
    EXPECT_EQ(aliases_of(names)["abcdef long 100"], "ABCDEF~1");
    // Names 100 to 108 use up ABCDEF~1 to ABCDEF~9. Name 109 is the first to need two digits, and
    // with 10 to 39 held by real names it gets 40.
    EXPECT_EQ(aliases_of(names)["abcdef long 109"], "ABCDE~40");
}

TEST(Alias, HundredThousandNamesWithOnePrefixAreUniqueAndShort) {
    std::vector<std::string> names;
    // The last number has six digits, which leaves one letter of the prefix: A~100000 fills all 8
    // characters.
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

namespace {

// The rules of the aliases written out plainly, to hold the builder against: names in byte
// order, one counter per width, prefix and extension, every real 8.3 name kept out.
std::string oracle_basis_part(std::string_view text, std::size_t limit) {
    std::string out;
    bool in_sequence = false;
    for (char ch : text) {
        // The limit counts characters written, not read, so skipped blanks do not use it up: "a
        // long name" still yields ALONGN.
        if (out.size() == limit) break;
        auto c = uint8_t(ch);
        if (c >= 0x80) {
            // The first high byte of a run writes an underscore and the continuation bytes after
            // it write nothing, so C3 A9 gives one. A byte from C0 up always writes its own, and
            // so does a continuation byte with no high byte before it.
            if ((c & 0xC0) != 0x80 || !in_sequence) out += '_';
            in_sequence = true;
            continue;
        }
        in_sequence = false;
        if (c == ' ' || c == '.') continue;
        // A character is allowed if it makes a valid name by itself. is_short_name and upper_ascii
        // are shared with the code under test, so they rest on their own tests and not on this
        // comparison.
        out += is_short_name(std::string(1, ch)) ? upper_ascii(std::string(1, ch)) : "_";
    }
    return out;
}

std::vector<std::string> oracle_short_names(const std::vector<std::string>& names) {
    std::vector<std::string> out(names.size());
    std::set<std::string> taken;
    std::vector<std::size_t> long_names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (is_short_name(names[i])) {
            out[i] = names[i];
            // All real names are entered before the first alias is tried, so one that comes late
            // in the input still blocks its alias. They are stored in upper case because the
            // aliases are.
            taken.insert(upper_ascii(names[i]));
        } else {
            long_names.push_back(i);
        }
    }
    // std::string compares its characters as unsigned, so bytes from 0x80 up sort after ASCII.
    // Sorting indices instead of names lets each alias land at its name's input position.
    std::sort(long_names.begin(), long_names.end(),
              [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    std::map<std::string, uint64_t> next;
    for (std::size_t i : long_names) {
        std::string_view rest = names[i];
        // For a name of dots alone the search returns npos, which min turns into the full length.
        // The rest is then empty and the base becomes an underscore.
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of('.')));
        std::size_t dot = rest.rfind('.');
        std::string base = oracle_basis_part(rest.substr(0, dot), 6);
        std::string ext =
            dot == std::string_view::npos ? "" : oracle_basis_part(rest.substr(dot + 1), 3);
        if (base.empty()) base = "_";
        uint64_t first = 1;
        // Width is the number of digits and first the smallest number that has them: 1, 10, 100.
        // Each further digit costs the prefix a letter, 6 at width 1 and 5 at width 2.
        for (int width = 1; out[i].empty(); ++width, first *= 10) {
            std::string prefix = base.substr(0, std::size_t(std::max(0, 7 - width)));
            // The reference points into the map, so the count carries over to the next name with
            // the same key. try_emplace sets the start only for a new key. ABCDEF and ABCDEG meet
            // here at width 2, both as ABCDE.
            uint64_t& n =
                next.try_emplace(std::to_string(width) + prefix + "." + ext, first).first->second;
            // The increment also runs after a hit, leaving the counter past the number used. A
            // counter that stands at first * 10 is spent, so the body is skipped and the next
            // width is tried.
            for (; n < first * 10 && out[i].empty(); ++n) {
                std::string alias =
                    prefix + "~" + std::to_string(n) + (ext.empty() ? "" : "." + ext);
                // Checking against real names is enough. Two equal aliases would have the same
                // width, prefix and extension, and so come from one counter, which never gives a
                // number twice.
                if (!taken.contains(alias)) out[i] = alias;
            }
        }
    }
    return out;
}

// Names that meet in every way the rules allow: shared bases in and out of byte order,
// groups past 9, 99 and 999, prefixes that meet when shortened, real 8.3 names with "~"
// in the way of the aliases, blanks, dots, letter case, UTF-8 and broken bytes.
std::vector<std::string> hostile_names() {
    std::mt19937 rng(28);
    std::vector<std::string> pieces = {"a",
                                       "A",
                                       "b",
                                       " ",
                                       ".",
                                       "~",
                                       "1",
                                       "9",
                                       "_",
                                       "+",
                                       ",",
                                       "\xc3\xa9",
                                       "\xe2\x82\xac",
                                       "\xff",
                                       "abcdef",
                                       "abcdeg",
                                       "x.y",
                                       "txt",
                                       "TXT",
                                       "~1"};
    std::set<std::string> names;
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), length(1, 6);
    // The loop runs on the size of the set, not on the number of tries, so repeated strings do not
    // shrink the result.
    while (names.size() < 6000) {
        std::string name;
        for (std::size_t n = length(rng); n > 0; --n) name += pieces[piece(rng)];
        // Every directory already has these two entries, so they cannot be created as files.
        if (name != "." && name != "..") names.insert(name);
    }
    for (int i = 0; i < 1200; ++i) {
        names.insert("shared prefix " + std::to_string(i) + ".txt");
        names.insert("shared.prefix." + std::to_string(i));
    }
    // abcde~10 to abcde~99 are real 8.3 names, so no ABCDE~nn is free and the groups without an
    // extension go on to three digits. From abcde~100 on the base has 9 characters and needs an
    // alias itself.
    for (int i = 0; i < 150; ++i) {
        names.insert("abcdef long " + std::to_string(i));
        names.insert("abcdeg long " + std::to_string(i));
        names.insert("abcde~" + std::to_string(i));
        names.insert("SHARED~" + std::to_string(i) + ".TXT");
        // These hold SHAR~100.TXT to SHAR~249.TXT, so the three-digit aliases of that group start
        // at 250.
        names.insert("shar~" + std::to_string(100 + i) + ".txt");
    }
    std::vector<std::string> out(names.begin(), names.end());
    // The set hands the names over sorted; without the shuffle, a builder that did not sort could
    // still pass.
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}

// The listing holds these names and kinds in this order, with the aliases of the rules.
void expect_listing_of(const DirListing& listing, const std::vector<std::string>& names,
                       const std::vector<EntryKind>& kinds) {
    std::vector<std::string> expected = oracle_short_names(names);
    // A wrong size returns here, before the loop could index past the end of the listing.
    ASSERT_EQ(listing.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(listing.name(i), names[i]);
        ASSERT_EQ(listing.kind(i), kinds[i]) << names[i];
        ASSERT_EQ(listing.short_name(i), expected[i]) << names[i];
    }
}

} // namespace

TEST(Alias, HostileNamesGetTheAliasesOfThePlainRules) {
    std::vector<std::string> names = hostile_names();
    EXPECT_EQ(build_short_names(names), oracle_short_names(names));
    std::vector<EntryKind> kinds;
    // Kinds cycle through the values 0, 1 and 2, so neighbours differ and a kind attached to the
    // wrong entry shows.
    for (std::size_t i = 0; i < names.size(); ++i) kinds.push_back(EntryKind(i % 3));
    expect_listing_of(*make_listing(names, kinds), names, kinds);
}

// The same names as entries of a real directory: the listing keeps the directory's order,
// each entry's kind and the aliases of the rules.
TEST(Alias, ADirectoryOfHostileNamesListsInItsOwnOrder) {
    TempDir dir;
    std::vector<std::string> wanted = hostile_names();
    wanted.resize(2500);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        std::string path = dir.file(wanted[i]);
        // Every fifth entry is a directory. Of the other multiples of 7, odd ones link to the
        // directory itself and even ones to nothing: 7 links to "." and 14 to "missing".
        if (i % 5 == 0)
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << wanted[i];
        else if (i % 7 == 0)
            ASSERT_EQ(symlink(i % 2 ? "." : "missing", path.c_str()), 0) << wanted[i];
        else
            dir.write(wanted[i], "");
    }
    std::vector<std::string> names;
    std::vector<EntryKind> kinds;
    DIR* d = opendir(dir.path.c_str());
    ASSERT_NE(d, nullptr);
    // The expected order is whatever readdir gives, so the directory must not change between this
    // walk and read_listing below.
    while (const dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows links, so a link to "." is expected as a directory. A dangling link makes
        // stat fail and is expected as a file.
        bool followed = stat(dir.file(name).c_str(), &st) == 0;
        names.push_back(name);
        kinds.push_back(!followed ? EntryKind::file : kind_of_mode(st.st_mode));
    }
    closedir(d);
    // An O_PATH descriptor locates the directory but cannot itself be used to read entries, so
    // read_listing has to cope with that.
    int fd = open(dir.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::shared_ptr<const DirListing> listing;
    clear_listing_cache();
    ASSERT_EQ(read_listing(fd, listing), DosError::ok);
    close(fd);
    clear_listing_cache();
    // The shared_ptr keeps the listing alive after the descriptor is closed and the cache cleared.
    expect_listing_of(*listing, names, kinds);
}

// The shapes of names a directory holds, 10,000 of each: building their list names takes a
// handful of allocations, not one or more a name, whether or not they need aliases.
TEST(Alias, BuildingTheListNamesOfEveryShapeAllocatesLittle) {
    struct Shape {
        const char* name;
        // A null format alternates a long name and an 8.3 name. The others get the index and a
        // scrambled value as arguments; only "many bases" uses the second, putting it first in the
        // name so that the prefixes vary.
        const char* format;
    } shapes[] = {
        {"8.3, upper case", "F%07d.TXT"},           {"8.3, lower case", "f%07d.txt"},
        {"8.3, mixed case", "Fi%06d.Txt"},          {"long", "Holiday photo %07d.jpeg"},
        {"UTF-8", "r\xc3\xa9sum\xc3\xa9 %07d.txt"}, {"half and half", nullptr},
        {"many bases", "n%2$08x%1$07x.dat"},
    };
    constexpr int count = 10000;
    for (const Shape& shape : shapes) {
        std::vector<int> order(count);
        // 7919 shares no factor with 10,000, so this visits each index once in scattered order: 0,
        // 7919, 5838 and so on.
        for (int i = 0; i < count; ++i) order[std::size_t(i)] = i * 7919 % count;
        std::string arena;
        std::vector<uint32_t> starts;
        std::vector<std::string> names;
        for (int i : order) {
            char name[64];
            if (!shape.format)
                std::snprintf(name, sizeof name, i % 2 ? "Holiday photo %07d.jpeg" : "F%07d.TXT",
                              i);
            else
                std::snprintf(name, sizeof name, shape.format, i, unsigned(i) * 2654435761u);
            // Each start is the offset of a NUL-terminated name in the arena: after the 12
            // characters of F0000000.TXT and its NUL, the next name starts at 13.
            starts.push_back(uint32_t(arena.size()));
            arena += name;
            arena += '\0';
            names.push_back(name);
        }
        std::vector<ShortNameSlot> slots(count);
        // The slots and the arena are already allocated, so the difference between the two
        // readings covers the builder alone. The limit of 100 is one allocation per hundred names.
        uint64_t before = allocations_so_far();
        build_short_names(arena, starts, slots);
        uint64_t made = allocations_so_far() - before;
        EXPECT_LT(made, 100u) << shape.name;
        std::vector<std::string> expected = oracle_short_names(names);
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(slot_text(slots[i]), expected[i]) << shape.name;
    }
}

TEST(Pattern, DosWildcardsMatchNameAndExtensionSeparately) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Each part is matched by itself, so "*" without a dot accepts only names without an
    // extension. A star fills the rest of its part and what follows it there is ignored, hence
    // R*E.* accepts RX.Y. A question mark also matches a missing character at the end, and a
    // pattern base is cut to 8 characters.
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
    // Only ASCII letters change; the two bytes of the UTF-8 letter pass through as they are.
    EXPECT_EQ(upper_ascii("ab\xc3\xa9z.Txt"), "AB\xc3\xa9Z.TXT");
}
