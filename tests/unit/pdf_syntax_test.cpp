/*
 * Checks the text append_number writes for a value and a number of decimals, over a table of
 * cases.
 */
#include "pdf/pdf_syntax.h"

#include <gtest/gtest.h>

#include <string>

// Numbers round as their exact binary values do, halves to even, with no trailing zeros.
TEST(PdfSyntax, NumbersRoundAsTheirExactValues) {
    struct Case {
        // 2.675 is stored slightly below that value, so two decimals give 2.67; 0.125 is stored
        // exactly, a true tie, and goes to the even 0.12.
        double value;
        int decimals;
        // A negative value that rounds to zero loses its sign: -0.004 gives 0.
        const char* text;
    } cases[] = {
        {841.89, 2, "841.89"},   {595.276, 3, "595.276"},
        {10.32, 3, "10.32"},     {115.89281, 4, "115.8928"},
        {38.440001, 2, "38.44"}, {7.2, 2, "7.2"},
        {100, 2, "100"},         {0, 2, "0"},
        {-0.004, 2, "0"},        {-12.25, 1, "-12.2"},
        {1.005, 2, "1"},         {2.675, 2, "2.67"},
        {0.125, 2, "0.12"},      {0.375, 2, "0.38"},
        {2.5, 0, "2"},           {-3.5, 0, "-4"},
        {0.00005, 4, "0.0001"},  {1e12, 2, "1000000000000"},
    };
    for (const Case& c : cases) {
        // A fresh string per case keeps earlier digits out of the comparison.
        std::string out;
        append_number(out, c.value, c.decimals);
        EXPECT_EQ(out, c.text) << c.value << " to " << c.decimals;
    }
}
