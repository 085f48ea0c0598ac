// The texts of the session: the built-in texts of the two constant units, their templates, and the file of texts
// shown before the login in another language, delivered beside the program.
#include "base/connection/BuiltInTexts.h"
#include "base/connection/SessionTexts.h"
#include "base/utils/CommonUtilsIni.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/Application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace TextsTestUnit {

namespace {

// Turns a UTF-8 literal into a QString so that the Cyrillic expectations compare character by
// character; fromLatin1, which serves for the plain ASCII keys, would split each Cyrillic letter
// into two wrong characters.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(BuiltInTexts, EveryKeyOfBothUnitsHasItsTextAndNoKeyComesTwiceInAUnit)
{
    const QList<TBuiltInText> units[] = {CorvanCnstTexts(), CorvanClientConstTexts()};
    // The exact sizes catch an entry that is lost or added, which the loop below could not notice.
    // Adding a text to either unit means changing its number here.
    EXPECT_EQ(units[0].size(), 185);
    EXPECT_EQ(units[1].size(), 291);
    for (const QList<TBuiltInText> &unit : units) {
        // The set starts anew for each unit, so a key may stand in both units; only a repeat
        // inside one unit fails.
        QSet<QString> seen;
        for (const TBuiltInText &t : unit) {
            const QString key = QString::fromLatin1(t.Key);
            EXPECT_FALSE(seen.contains(key)) << t.Key;
            seen.insert(key);
            // The lookup takes the key alone and not the unit, so for a key of both units this
            // shows that some text is found, not that it is the text of this entry.
            EXPECT_FALSE(BuiltInText(key).isEmpty()) << t.Key;
        }
    }
    // A key of both units reads the first unit's text; keys differ by case; other keys have none.
    EXPECT_EQ(BuiltInText(QStringLiteral("str_Invoice")), u("Фактура"));
    // Differs from err_NoBGroup, which has a text, only in its capital E, so a lookup that ignored
    // case would fail here.
    EXPECT_EQ(BuiltInText(QStringLiteral("Err_NoBGroup")), QString());
    EXPECT_EQ(BuiltInText(QStringLiteral("err_NoSuchKey")), QString());
}

// The texts are compared to the letter, with their double spaces, blanks before punctuation and
// \r\n breaks; tidying one of them in the unit fails this test.
TEST(BuiltInTexts, TheSessionsTextsReadAsTheUserSeesThem)
{
    const struct {
        const char *key, *text;
    } cases[] = {
        {"err_ServerConnection", "Грешка при свързване със сървъра."},
        {"que_CorrectConSettings", "Желаете ли да редактирате настройките за връзка?"},
        {"err_NoConnToServer", "Не е установена връзка към сървъра"},
        {"str_SocketConnDisconect", "Връзката със сървъра е разпадната , опит за възстановяване."},
        {"err_NoBGroup", "Не е  избран обект!"},
        {"err_NoCorectLoginData",
         "Грешка при извличане на данни!\r\nМоля, проверете коректността на въведените данни!"},
        {"err_SessionCountExceed", "Превишен е броя на потребителските сесии !"},
        {"inf_ServerMessage", "[%s] Съобщение от сървъра: "},
        {"c_fmtMailHeader",
         "Компания : %s \r\nОбект : %s \r\nПотребител : %s \r\nКомпютър : %s\r\nWindows потребител : %s\r\n"},
        {"msg_OperSuccess", "Операцията приключи успешно !"},
        {"err_SelectorMultiRec", "Броят записи, отговарящи на посочения критерий, е повече от 1!"},
    };
    for (const auto &c : cases) EXPECT_EQ(BuiltInText(QString::fromLatin1(c.key)), u(c.text)) << c.key;
}

// The expected strings pin the widths of the templates: the number 3 is padded to five places ("
// 3"), and 1234.5 gets two decimals and is padded to twelve ("     1234.50").
TEST(BuiltInTexts, TheTemplatesTakeTheirArgumentsWithTheStandardFormatFunction)
{
    const struct {
        const char *key;
        TVariantArray args;
        const char *expected;
    } cases[] = {
        {"fmt_VIES1ExpVHR", {Variant(QStringLiteral("012026")), Variant(3)}, "VHR<#Del#>012026 <#Del#>    3"},
        {"fmt_VIES4ExpTTR", {Variant(1234.5), Variant(0.0)}, "TTR<#Del#>     1234.50<#Del#>        0.00"},
        {"fmt_RemainingQtyHdr",
         {Variant(QStringLiteral("Артикул")), Variant(QStringLiteral("Количество")), Variant(QStringLiteral("М"))},
         "Артикул                                  Количество  М\r\n"},
        {"c_query_RecalcDocument",
         {Variant(QStringLiteral("'1'")), Variant(QStringLiteral("'7'")), Variant(QStringLiteral("'S'"))},
         "exec dbo.usp_RecalcDocument '1', '7', 'S'"},
        {"c_GetAvailQty",
         {Variant(QStringLiteral("'1'")), Variant(QStringLiteral("'A1'")), Variant(QStringLiteral("'2'"))},
         "SELECT COUNT(fComp_Id), COALESCE(SUM(G_LItemEntry_0.sQuantity), 0) AvailQty FROM G_LItemEntry_0\r\nWHERE "
         "SLevel = "
         "3 AND [fComp_Id] = '1' AND [fItem_Id] = 'A1' AND [fBusinessGroup_Id] = '2' AND [fPostingDate] = '1753-01-01 "
         "00:00:00.000'"},
    };
    // A copy of the global settings with a fixed decimal point: 1234.5 must give 1234.50 on a
    // machine whose locale writes a comma too, and the global settings stay as they were for other
    // tests.
    TFormatSettings fs = FormatSettings;
    fs.DecimalSeparator = QLatin1Char('.');
    for (const auto &c : cases)
        EXPECT_EQ(Format(BuiltInText(QString::fromLatin1(c.key)), c.args, fs), u(c.expected)) << c.key;
    // The same mark that separates the fields in the two VIES lines above.
    EXPECT_EQ(BuiltInText(QStringLiteral("c_DelCode")), QStringLiteral("<#Del#>"));
    EXPECT_EQ(list_ZekaPayType(1), u("В Брой"));
    EXPECT_EQ(list_ZekaPayType(2), u("Кредит"));
    // A number without a name gives an empty string and not an error.
    EXPECT_EQ(list_ZekaPayType(3), QString());
}

TEST(PreLoginTexts, TheBuildPutsEveryTextOfTheLanguageFileBesideTheProgram)
{
    // applicationDirPath needs an existing application object, so this comes before the path is
    // built.
    EnsureCoreApplication();
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/CorvanLang.res");
    // Stops the test here, so that a missing file is reported once with its path and not again for
    // each of the 23 keys.
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    TStringList texts;
    GetSectionFromIni(file, QStringLiteral("LogInConst"), texts, true);
    const char *const keys[] = {
        "err_ServerConnection_ENG",        "que_CorrectConSettings_ENG",
        "err_NoConnToServer_ENG",          "cap_uSettings_tsConnection_ENG",
        "cap_uSettings_Label21_ENG",       "cap_uSettings_Label1_ENG",
        "cap_uSettings_btnTest_ENG",       "cap_uSettings_Label4_ENG",
        "cap_uSettings_Label3_ENG",        "cap_uSettings_Label25_ENG",
        "cap_uSettings_rbUseStandart_ENG", "cap_uSettings_rbUseCustom_ENG",
        "cap_uSettings_btnBDTest_ENG",     "cap_uSettings_label29_ENG",
        "cap_uSettings_Label30_ENG",       "cap_uSettings_Label26_ENG",
        "cap_uSettings_lUser_ENG",         "cap_uSettings_lPass_ENG",
        "cap_uSettings_btnOK_ENG",         "cap_uSettings_btnCancel_ENG",
        "cap_uSettings_btnHelp_ENG",       "inf_ServerFound_ENG",
        "inf_ServerNotFound_ENG",
    };
    // A value made only of blanks counts as missing, hence the trimming.
    for (const char *key : keys) EXPECT_FALSE(texts.Values(QString::fromLatin1(key)).trimmed().isEmpty()) << key;
    // With each listed key found above, an equal count means that the section holds nothing else;
    // a text added to the file has to be added to this list as well.
    EXPECT_EQ(texts.Count(), int(std::size(keys)));
}

}   // namespace
}
