/*
 * Checks the order that sort_group gives a listing under the sort settings, and how next_sort_mode
 * and init_sort_message change those settings. A test sets the global settings through mode(),
 * then sorted() builds a listing from plain names, derives the key from the settings at that
 * moment and returns the names in their new order. So mode() has to come before sorted(), and one
 * test can try several keys in turn.
 */
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "test_support.h"

#include <cstring>
#include <vector>

namespace {

class Sort : public ScriptedTest {
  protected:
    std::vector<std::string> sorted(std::vector<std::string> names, bool files = true) {
        Listing listing = listing_of_names(names);
        sort_group(listing, 0, listing.entries.size(),
                   files ? file_sort_key(settings) : directory_sort_key(settings),
                   SortMessage::hidden);
        std::vector<std::string> out;
        for (const FileEntry& e : listing.entries) out.push_back(listing.alias(e));
        return out;
    }
    void mode(uint8_t m, uint16_t length, uint16_t offset) {
        settings.sort_mode = m;
        settings.sort_key_length = length;
        settings.sort_key_offset = offset;
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(Sort, BuiltInKeyOfEightBytesKeepsLongerNamesInDirectoryOrder) {
    mode(0, 8, 0);
    // The first eight bytes of the two long names are equal, so TXT stays ahead of DOC as given;
    // ABC.TXT leads because its fourth byte, the dot (0x2E), is below D (0x44). With twelve bytes
    // the key reaches the extension and DOC moves ahead.
    EXPECT_EQ(sorted({"ABCDEFGH.TXT", "ABCDEFGH.DOC", "ABC.TXT"}), (Names{"ABC.TXT", "ABCDEFGH.TXT", "ABCDEFGH.DOC"}));
    mode(0, 12, 0);
    EXPECT_EQ(sorted({"ABCDEFGH.TXT", "ABCDEFGH.DOC", "ABC.TXT"}), (Names{"ABC.TXT", "ABCDEFGH.DOC", "ABCDEFGH.TXT"}));
}

TEST_F(Sort, RawBytesPutTheEndOfANameAndTheDotFirst) {
    mode(0, 12, 0);
    EXPECT_EQ(sorted({"A.BC", "A.B", "AB.TXT", "A1.TXT", "A.TXT", "b.txt", "Z.TXT"}),
              (Names{"A.B", "A.BC", "A.TXT", "A1.TXT", "AB.TXT", "Z.TXT", "b.txt"}));
}

TEST_F(Sort, ExtensionModeComparesThreeBytesAfterTheDot) {
    mode(1, 3, 10);
    // A name without a dot counts as an empty extension and comes first. B.C and D.C tie, as do
    // A.TXT and C.TXT, and keep the order given.
    EXPECT_EQ(sorted({"A.TXT", "B.C", "NOEXT", "C.TXT", "D.C"}), (Names{"NOEXT", "B.C", "D.C", "A.TXT", "C.TXT"}));
}

TEST_F(Sort, DirectoriesNeverUseExtensionOffsets) {
    mode(1, 8, 0);
    EXPECT_EQ(sorted({"ZED.A", "ABC.Z"}, false), (Names{"ABC.Z", "ZED.A"}));
}

TEST_F(Sort, EqualDirectoryKeysKeepTheirOrder) {
    mode(0, 8, 0);
    EXPECT_EQ(sorted({"ABCDEFGH.X", "ABCDEFGH.A", ".", ".."}, false), (Names{".", "..", "ABCDEFGH.X", "ABCDEFGH.A"}));
}

TEST_F(Sort, SortingOffKeepsTheOrderFound) {
    mode(2, 12, 0);
    EXPECT_EQ(sorted({"C", "A", "B"}), (Names{"C", "A", "B"}));
}

TEST_F(Sort, KeysFromASettingsFileStayInsideTheName) {
    mode(0, 0, 0);
    EXPECT_EQ(sorted({"B", "A"}), (Names{"B", "A"})) << "a key of no bytes changes nothing";
    mode(0, 200, 300);
    EXPECT_EQ(sorted({"B", "A"}), (Names{"B", "A"}));
    mode(0, 40, 10);
    // Both names have 12 bytes, so a key of 40 from offset 10 finds just two: XB against XA.
    EXPECT_EQ(sorted({"ABCDEFGH.TXB", "ABCDEFGH.TXA"}), (Names{"ABCDEFGH.TXA", "ABCDEFGH.TXB"}));
}

TEST_F(Sort, ManyEntriesSortAsTheBubbleSortWould) {
    mode(1, 3, 10);
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        static const char* exts[] = {"TXT", "DOC", "C", "", "H"};
        // 7919 and 5000 share no factor, so the 5000 numbers are all different: F0.TXT, F2919.DOC,
        // F838.C, F3757, F1676.H and so on.
        std::string n = "F" + std::to_string((i * 7919) % 5000);
        if (*exts[i % 5]) n += std::string(".") + exts[i % 5];
        names.push_back(n);
    }
    std::vector<std::string> result = sorted(names);
    // Stable: within one extension the names keep their first order.
    std::vector<std::string> expected;
    for (const char* ext : {"", "C", "DOC", "H", "TXT"})
        for (const std::string& n : names) {
            std::size_t dot = n.find('.');
            std::string e = dot == std::string::npos ? "" : n.substr(dot + 1);
            if (e == ext) expected.push_back(n);
        }
    EXPECT_EQ(result, expected);
}

TEST_F(Sort, CtrlXCyclesModesAndKeys) {
    struct Step {
        uint8_t mode;
        uint16_t length, offset;
        const char* message;
    } steps[] = {{1, 3, 10, "Extension sort on"}, {2, 3, 10, "Sorting off "}, {0, 12, 0, "Alpha sort on"}};
    // Starting from a key length of 8 shows that the way back to mode 0 sets 12 and does not
    // restore the earlier length.
    mode(0, 8, 0);
    for (const Step& s : steps) {
        next_sort_mode();
        EXPECT_EQ(settings.sort_mode, s.mode);
        EXPECT_EQ(uint16_t(settings.sort_key_length), s.length);
        EXPECT_EQ(uint16_t(settings.sort_key_offset), s.offset);
        EXPECT_STREQ(sort_message(), s.message);
        EXPECT_EQ(row_text(2, 31, int(std::strlen(s.message))), s.message);
    }
}

TEST_F(Sort, StoredModeAboveTwoIsAlphabetic) {
    settings.sort_mode = 7;
    init_sort_message();
    EXPECT_EQ(settings.sort_mode, 0);
    EXPECT_STREQ(sort_message(), "Alpha sort on");
}
