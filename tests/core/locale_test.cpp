#include "colourconversions.h"

#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

// A GUI toolkit sets the process locale from the user's environment at start; in a German locale
// the C library's own number reading stops at the point of 7.5. The mixer must not.
TEST(LocaleIndependence, NumbersReadTheSameUnderADecimalCommaLocale)
{
    const char *localePath = std::getenv("LOCPATH");
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (LOCPATH=" << (localePath ? localePath : "") << ")";
    // Proof that the locale really is in force.
    ASSERT_EQ(std::strtod("7.5", nullptr), 7.0);

    EXPECT_TRUE(isNumeric("7.5"));
    EXPECT_TRUE(isNumeric("1e2"));
    EXPECT_FALSE(isNumeric("1x"));
    EXPECT_FALSE(numberValue("1x").has_value());
    EXPECT_DOUBLE_EQ(*numberValue("7.5"), 7.5);
    EXPECT_DOUBLE_EQ(*numberValue("1e2"), 100);
    EXPECT_DOUBLE_EQ(*numberValue("-.4"), -0.4);
    EXPECT_EQ(hexPair(3.5), "04");
    EXPECT_EQ(decimalText(128), "128");

    std::setlocale(LC_ALL, "C");
}
