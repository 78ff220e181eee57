/*
 * Checks that one process-wide FormatSettings drives the conversion helpers that take no settings
 * argument. applyShopFormats switches that global to the shop formats, and resetFormatSettings
 * puts back the system ones. The file also checks that the system settings are usable on their
 * own, and that the global Dialogs hook declines questions by default but forwards calls to an
 * installed object. The fixture resets the formats after each test, so shop formats or hand edits
 * never reach another test.
 */
#include "core/datetime.h"
#include "core/dialogs.h"
#include "core/formatsettings.h"
#include "core/formatfloat.h"
#include "core/numbertext.h"

#include <gtest/gtest.h>

using namespace ravelo;

namespace {

// Compares the seven separators and formats that these tests check, one field at a time.
bool sameSettings(const FormatSettings &a, const FormatSettings &b)
{
    return a.decimalSeparator == b.decimalSeparator && a.thousandSeparator == b.thousandSeparator &&
           a.dateSeparator == b.dateSeparator && a.timeSeparator == b.timeSeparator &&
           a.shortDateFormat == b.shortDateFormat && a.shortTimeFormat == b.shortTimeFormat &&
           a.longTimeFormat == b.longTimeFormat;
}

class ProcessFormats : public ::testing::Test {
protected:
    // Runs after each test, including failed ones, so changes to the global formats do not reach
    // later suites.
    void TearDown() override { resetFormatSettings(); }
};

TEST_F(ProcessFormats, ShopFormatsDriveTheDefaultConversions)
{
    applyShopFormats();
    const FormatSettings &fs = formatSettings();
    EXPECT_EQ(fs.decimalSeparator, u',');
    EXPECT_EQ(fs.thousandSeparator, u'.');
    EXPECT_EQ(fs.dateSeparator, u'/');
    EXPECT_EQ(fs.timeSeparator, u':');
    EXPECT_EQ(fs.shortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(fs.shortTimeFormat, "hh:mm:ss");
    EXPECT_EQ(fs.longTimeFormat, "hh:mm:ss");

    // These calls read the global settings: 1234.5 prints as "1234,5" with no grouping, while
    // formatMoney groups with '.' and shows two decimals.
    EXPECT_EQ(floatToStr(1234.5L), "1234,5");
    EXPECT_EQ(strToFloat(QStringLiteral("1,5")), 1.5L);
    EXPECT_EQ(formatMoney(1234.5L), "1.234,50");
    EXPECT_EQ(dateToStr(QDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(timeToStr(QTime(23, 5, 0)), "23:05:00");
}

TEST_F(ProcessFormats, ResetReturnsToTheSystemSettings)
{
    applyShopFormats();
    // formatSettings() returns a mutable reference, so this edits the global itself; the reset
    // must throw away this edit as well as the shop formats.
    formatSettings().decimalSeparator = u'#';
    resetFormatSettings();
    EXPECT_TRUE(sameSettings(formatSettings(), systemFormatSettings()));
}

TEST(SystemFormats, AreUsable)
{
    const FormatSettings fs = systemFormatSettings();
    EXPECT_FALSE(fs.decimalSeparator.isNull());
    EXPECT_NE(fs.decimalSeparator, fs.thousandSeparator);
    EXPECT_FALSE(fs.shortDateFormat.isEmpty());
    // Picture letters only: Qt's capital M and H must have been converted.
    EXPECT_FALSE(fs.shortDateFormat.contains(u'M'));
    EXPECT_FALSE(fs.longTimeFormat.contains(u'H'));
    // Converting with explicit system settings must give back the exact value, so the system
    // separators can read what they write.
    EXPECT_EQ(strToFloat(floatToStr(-12.75L, fs), fs), -12.75L);
}

class RecordingDialogs final : public Dialogs {
public:
    // Keeps only the text; the title and icon are ignored, and every question is answered yes.
    void message(const QString &text, const QString &, MsgIcon) override { messages << text; }
    bool question(const QString &, const QString &) override { return true; }
    QStringList messages;
};

TEST(Dialogs, DefaultDeclinesAndInstalledOneReceives)
{
    // With nothing installed, question answers false, so a confirmation asked without an installed
    // object is declined.
    EXPECT_FALSE(dialogs().question(QStringLiteral("Excluir?"), QStringLiteral("Atenção")));

    RecordingDialogs recorder;
    setDialogs(&recorder);
    dialogs().message(QStringLiteral("Pronto"), QStringLiteral("Informação"), MsgIcon::Information);
    EXPECT_TRUE(dialogs().question(QStringLiteral("Excluir?"), QStringLiteral("Atenção")));
    // Passing nullptr restores the default, so dialogs() no longer reaches recorder once it goes
    // out of scope at the end of the test.
    setDialogs(nullptr);

    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("Pronto")});
    EXPECT_FALSE(dialogs().question(QStringLiteral("Excluir?"), QStringLiteral("Atenção")));
}

} // namespace
