// Small routines of the base unit.
#include "base/forms/BaseUtils.h"

#include "base/connection/LocalData.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include <QtCore/QDate>

#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"
#include "base/utils/ErrLogUtils.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseUtilsTestUnit {

// The second input has dots and the day first, yet its pattern still says year, month, day. It
// passes because the text is brought to that order before the pattern is applied; the pattern's
// letter case makes no difference.
TEST(BaseUtilsTest, GenerateDateTimeReadsTheNormalisedDateByItsPattern)
{
    EXPECT_EQ(double(GenerateDateTime("20240305", "yyyymmdd")), double(EncodeDateTime(2024, 3, 5, 0, 0, 0, 0)));
    EXPECT_EQ(double(GenerateDateTime("05.03.2024", "YYYYMMDD")), double(EncodeDateTime(2024, 3, 5, 0, 0, 0, 0)));
    QStringList logged;
    // The hook holds a reference to the local list, so it is cleared before the test ends. Text
    // that is no date must both throw and leave one log entry.
    SetWriteToLogHook([&logged](const QString &m) { logged << m; });
    EXPECT_THROW(GenerateDateTime("не е дата", "yyyymmdd"), Exception);
    SetWriteToLogHook(nullptr);
    EXPECT_EQ(logged.size(), 1);
}

TEST(BaseUtilsTest, TheFieldPartOfAQualifiedName)
{
    // The cut is made at the first dot, so "dbo.N_Item.Code" keeps "N_Item.Code"; a name without a
    // dot comes back whole.
    const std::pair<const char *, const char *> cases[] = {
        {"N_Contragent.Name", "Name"}, {"Name", "Name"}, {"dbo.N_Item.Code", "N_Item.Code"}, {"", ""}};
    for (const auto &[in, out] : cases) EXPECT_EQ(GetFieldPartOfFieldName(in), out) << in;
}

TEST(BaseUtilsTest, DetailRightsFromXmlOneEntryPerChild)
{
    // The list starts with one entry to show that the call replaces its content: three children
    // give three entries, not four.
    TListDetailCDSRights rights{drDelete};
    LoadCDSDetailsFromXML("<Details><Lines><Insert>1</Insert><Update>1</Update><Delete>1</Delete></Lines>"
                          "<Payments><Update>1</Update><Delete>0</Delete></Payments><Notes/></Details>",
                          rights);
    // An absent flag counts like "0", so Payments keeps the update right alone. The childless
    // Notes still gets an entry of 0, which keeps positions in step with the elements.
    EXPECT_EQ(rights, (TListDetailCDSRights{drInsert | drUpdate | drDelete, drUpdate, 0}));
    QStringList logged;
    SetWriteToLogHook([&logged](const QString &m) { logged << m; });
    // Texts without an element are empty documents: nothing read, nothing logged.
    for (const char *empty : {"", " \n", "<?xml version=\"1.0\"?>", "<!-- none -->"}) {
        rights = {drDelete};
        LoadCDSDetailsFromXML(empty, rights);
        EXPECT_TRUE(rights.isEmpty()) << empty;
    }
    EXPECT_TRUE(logged.isEmpty());
    // Unclosed elements are logged once without an exception, and the Lines element already opened
    // leaves no entry.
    LoadCDSDetailsFromXML("<Details><Lines>", rights);
    SetWriteToLogHook(nullptr);
    EXPECT_TRUE(rights.isEmpty());
    EXPECT_EQ(logged.size(), 1);
}

TEST(BaseUtilsTest, ParamPlaceholdersOfFiltersTakeTheSessionsValues)
{
    // LocalData is shared by the whole program, so a copy is kept and put back once the session
    // values are no longer needed.
    const TLocalData saved = LocalData;
    LocalData.BGId = "7";
    LocalData.CompanyID = "3";
    LocalData.UserId = "42";
    const QString weekAgo = QDate::currentDate().addDays(-7).toString("yyyyMMdd");
    const struct {
        const char *value, *expected;
    } cases[] = {
        {"<#Param(BUSINESSGROUP_ID)#>", "7"},
        {"<#Param(company_id)#>", "3"},   // names are compared ignoring case
        {"<#Param(USER_ID)#>", "42"},
        {"<#Param(USER_FILTER)#>", "<#Param(USER_FILTER)#>"},   // neither a known name nor an interval
        {"<#Param(OwnerValue)#>", "<#Param(OwnerValue)#>"},
        {"<#Field(Id)#>", "<#Field(Id)#>"},
        {"15", "15"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvertSimleParamFilterValues(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected)) << c.value;
    const QString interval = ConvertSimleParamFilterValues("<#Param(-7D)#>");
    LocalData = saved;
    // The day may turn between the two readings of the clock.
    EXPECT_TRUE(interval == weekAgo || interval == QDate::currentDate().addDays(-7).toString("yyyyMMdd"))
        << interval.toStdString();
}

TEST(BaseUtilsTest, CatalogueFiltersResolveTheirPlaceholdersWhenRead)
{
    const TLocalData saved = LocalData;
    LocalData.CompanyID = "5";
    // The converter is passed in and applied to the value, the third part of the row, hence index
    // 2 below.
    const Variant rows = BuildFilterFromStr("CompanyId,=,<#Param(COMPANY_ID)#>,", ConvertSimleParamFilterValues);
    LocalData = saved;
    ASSERT_TRUE(VarIsArray(rows));
    EXPECT_EQ(rows[VarArrayLowBound(rows)][2].ToString(), "5");
}
}
