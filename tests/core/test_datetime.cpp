/*
 * Tests the date and time helpers. Serial values count days from 30 December 1899, with the time
 * of day as the fraction. It also covers millisecond rounding, text under the shop formats,
 * translating picture formats into Qt format strings, and strToDate parsing and rejection. shop()
 * gives fixed settings, so results do not depend on the machine's locale.
 */
#include "core/datetime.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace ravelo;

namespace {

FormatSettings shop() { return shopFormatSettings(); }

TEST(DateTime, SerialDaysFromTheEpoch)
{
    const struct {
        QDate date;
        QTime time;
        double serial;
    } cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1900, 1, 1), QTime(0, 0), 2.0},
        {QDate(2024, 3, 5), QTime(0, 0), 45356.0},
        {QDate(2024, 3, 5), QTime(18, 0), 45356.75},
        // Before the epoch the fraction is still the time of day.
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
        {QDate(1899, 12, 28), QTime(12, 0), -2.5},
    };
    // Each case is checked both ways, from date and time to serial and back. For -1.25 the whole
    // part -1 is 29 December and .25 adds 06:00 forward, not backward.
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(toDateTime(c.date, c.time), c.serial) << qPrintable(c.date.toString());
        EXPECT_EQ(dateOf(c.serial), c.date) << c.serial;
        EXPECT_EQ(timeOf(c.serial), c.time) << c.serial;
        EXPECT_EQ(qDateTimeOf(c.serial), QDateTime(c.date, c.time));
    }
}

TEST(DateTime, MillisecondRoundingCarriesToTheNextDay)
{
    // 0.2 ms short of midnight rounds to the next millisecond, which is midnight: 5 March becomes
    // 6 March 00:00.
    const double almost = 45356.0 + (86400000.0 - 0.2) / 86400000.0;
    EXPECT_EQ(qDateTimeOf(almost), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    // NaN has no date and gives an invalid QDate.
    EXPECT_FALSE(dateOf(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(DateTime, TextUnderShopFormats)
{
    EXPECT_EQ(dateToStr(QDate(2024, 3, 5), shop()), "05/03/2024");
    EXPECT_EQ(timeToStr(QTime(7, 4, 9), shop()), "07:04:09");
    EXPECT_EQ(strToDate(QStringLiteral("05/03/2024"), shop()), QDate(2024, 3, 5));
}

TEST(DateTime, PictureFormatsBecomeQtFormats)
{
    FormatSettings fs = shop();
    // With '-' and '.' as separators, / and : in a picture are shown to stand for the configured
    // separators. Other characters such as '-' in yyyy-mm-dd stay literal.
    fs.dateSeparator = u'-';
    fs.timeSeparator = u'.';
    const struct {
        const char *picture;
        const char *qt;
    } cases[] = {
        {"dd/mm/yyyy", "dd-MM-yyyy"},     {"d/m/yy", "d-M-yy"},
        {"hh:mm:ss", "HH.mm.ss"},         {"hh:nn", "HH.mm"},
        {"h:mm am/pm", "h.mm ap"},        {"yyyy-mm-dd", "yyyy-MM-dd"},
        {"dd mmm yyyy", "dd MMM yyyy"},   {"\"Dia\" dd", "'D''i''a' dd"},
        {"hh:nn:ss.zzz", "HH.mm.ss.zzz"},
    };
    // mm after an hour part is minutes, elsewhere month; nn is minutes; am/pm becomes ap; quoted
    // text becomes single-quoted characters.
    for (const auto &c : cases)
        EXPECT_EQ(qtFormatOf(QString::fromUtf8(c.picture), fs), QString::fromUtf8(c.qt)) << c.picture;
}

TEST(StrToDate, ReadsTheOrderOfTheShortFormat)
{
    FormatSettings us = shop();
    // m/d/yyyy and yyyy/mm/dd check that the parsed field order follows the short format.
    us.shortDateFormat = QStringLiteral("m/d/yyyy");
    FormatSettings iso = shop();
    iso.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    // Cases without a year take the current year, so the expected date is computed at run time.
    const int year = QDate::currentDate().year();
    const struct {
        const char *name;
        FormatSettings fs;
        const char *text;
        QDate expected;
    } cases[] = {
        {"Shop", shop(), "31/12/2023", QDate(2023, 12, 31)},
        {"ShopSingleDigits", shop(), "5/3/2024", QDate(2024, 3, 5)},
        {"Blanks", shop(), " 05/03/2024 ", QDate(2024, 3, 5)},
        {"NoYear", shop(), "05/03", QDate(year, 3, 5)},
        {"TwoDigitYear", shop(), "05/03/24", QDate(2024, 3, 5)},
        {"MonthFirst", us, "3/5/2024", QDate(2024, 3, 5)},
        {"YearFirst", iso, "2024/03/05", QDate(2024, 3, 5)},
        {"NoYearYearFirst", iso, "03/05", QDate(year, 3, 5)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(strToDate(QString::fromUtf8(c.text), c.fs), c.expected) << c.name;
}

TEST(StrToDate, RejectsWhatIsNotADate)
{
    // Rejects an impossible day, the wrong separator, a trailing time, month 13, a lone number,
    // too many parts, day 0 and a negative year.
    for (const char *text : {"", "abc", "31/02/2024", "05-03-2024", "05/03/2024 10:00", "05/13/2024", "5",
                             "1/2/3/4", "0/1/2024", "05/03/-24"}) {
        // out starts at a fixed date so the test can show that a failed parse leaves it unchanged.
        QDate out(2000, 1, 1);
        EXPECT_FALSE(tryStrToDate(QString::fromUtf8(text), out, shop())) << text;
        EXPECT_EQ(out, QDate(2000, 1, 1));
    }
    // Where tryStrToDate returns false, strToDate throws ConversionError with this message.
    try {
        strToDate(QStringLiteral("31/02/2024"), shop());
        FAIL() << "no error";
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'31/02/2024' não é uma data válida"));
    }
}

TEST(StrToDate, RoundTripsTheSystemFormat)
{
    // Uses the machine's own settings, so it only checks that formatting and parsing agree under
    // any locale.
    const FormatSettings fs = systemFormatSettings();
    const QDate date(2024, 11, 23);
    EXPECT_EQ(strToDate(dateToStr(date, fs), fs), date) << qPrintable(fs.shortDateFormat);
}

} // namespace
