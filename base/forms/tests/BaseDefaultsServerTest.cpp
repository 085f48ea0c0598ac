// Default values and series numbers that ask the real application server: the server's date and the time since
// it, the card's generated id from its field descriptions, a server without document defaults, and a numbering
// series that allows only automatic numbers.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseDefaultsServerTestUnit {

class TfServerDefaultsProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration ServerDefaultsProbeDecl(typeid(TfServerDefaultsProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
class ServerDefaultsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("server-defaults"));
        registerProbes<TfServerDefaultsProbe>();
    }
    // The screen on the card's query (its Id carries the generated-id default).
    TfServerDefaultsProbe *open()
    {
        login();
        if (HasFatalFailure()) return nullptr;
        catalogueContragents(411, QStringLiteral("TfServerDefaultsProbe"), QStringLiteral("Контрагент"));
        RequestForm(411, {so_Normal});
        return FindScreen<TfServerDefaultsProbe>();
    }
    void asAdministrator(const QString &script)
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(admin.S().ExecuteSQLScript(script), 0) << script.toStdString();
    }
    // A detail dataset of documents of a numbering series, entry 1 of the screen.
    static TClientDataSet *addDocuments(TfBase *f)
    {
        auto *docs = new TClientDataSet(f);
        docs->AddFieldDef("Series_Id", TFieldType::ftWideString, 40);
        docs->AddFieldDef("DocumentNo", TFieldType::ftWideString, 20);
        docs->AddFieldDef("Stamp", TFieldType::ftDateTime);
        docs->AddFieldDef("Hours", TFieldType::ftFloat);
        docs->CreateDataSet();
        TCDSOptions entry;
        entry.CDS = docs;
        f->pblUsedCDS.append(entry);
        docs->SetTag(f->pblUsedCDS.size() - 1);
        return docs;
    }
};
}   // namespace

TEST_F(ServerDefaultsTest, ANewCardGetsItsIdAndTheServersDateWithoutDocumentDefaultsOnTheServer)
{
    TfServerDefaultsProbe *f = open();
    ASSERT_NE(f, nullptr);
    logged.clear();
    f->cdsMaster->Append();   // the card's Id defaults to a generated id; the server has no document defaults
    EXPECT_EQ(f->cdsMaster->FieldByName("Id")->AsString().size(), 32);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    f->cdsMaster->Cancel();

    TClientDataSet *docs = addDocuments(f);
    docs->Append();
    const double before = double(dm->GetServerMethods()->GetServereDate());
    f->ParseDefaultValue("<#CURRENTDATE#>", docs->FieldByName("Stamp"));
    const double after = double(dm->GetServerMethods()->GetServereDate());
    const double stamp = double(docs->FieldByName("Stamp")->AsDateTime());
    // The server's day, without its time of day: a document's date is a date.
    EXPECT_EQ(stamp, std::floor(stamp));
    EXPECT_GE(stamp, std::floor(before));
    EXPECT_LE(stamp, std::floor(after));
    // The time of day: the client's clock less the server's day (both clocks are this machine's here).
    const double now = double(Now());
    f->ParseDefaultValue("<#CURRENTTIME#>", docs->FieldByName("Hours"));
    const double hours = docs->FieldByName("Hours")->AsFloat();
    EXPECT_GE(hours, 0);
    EXPECT_LT(hours, 1 + 1.0 / 24);
    EXPECT_LT(qAbs(stamp + hours - now), 1.0 / 24);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ServerDefaultsTest, ASeriesOfAutomaticNumbersRefusesATypedNumber)
{
    asAdministrator("CREATE TABLE N_DocSeries (Id NVARCHAR(40) NOT NULL PRIMARY KEY, ManualNo INTEGER NOT NULL)");
    asAdministrator("INSERT INTO N_DocSeries (Id, ManualNo) VALUES ('AUTO', 0), ('FREE', 1)");
    asAdministrator(
        "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) "
        "VALUES (780, 780, 0, 'Серии', 'N_DocSeries', 'Id', "
        "'SELECT s.Id, s.ManualNo FROM N_DocSeries s WITH(NOLOCK)', 'Id')");
    TfServerDefaultsProbe *f = open();
    ASSERT_NE(f, nullptr);
    TClientDataSet *docs = addDocuments(f);
    TField *number = docs->FieldByName("DocumentNo");
    f->SetSerieFieldOnChange(number, nullptr);
    struct TCase {
        const char *Series;
        const char *Typed;
        const char *Kept;
        const char *Message;
    };
    for (const TCase &c : {TCase{"FREE", "0000000120", "0000000120", nullptr},
                           TCase{"AUTO", "0000000121", "0000000007", ""}, TCase{"FREE", "ФА", "0000000007", "цифр"}}) {
        SCOPED_TRACE(c.Typed);
        if (docs->State() != dsBrowse) docs->Cancel();
        docs->EmptyDataSet();
        docs->Append();
        number->SetAsString("0000000007");   // before the series: nothing to check yet
        docs->FieldByName("Series_Id")->SetAsString(QString::fromLatin1(c.Series));
        docs->Post();
        docs->Edit();
        if (c.Message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.Message));
        number->SetAsString(QString::fromUtf8(c.Typed));
        EXPECT_EQ(number->AsString(), QString::fromUtf8(c.Kept));
    }
}

TEST_F(ServerDefaultsTest, TheServersDocumentDefaultsOfTheScreenFillANewRecordAndNoneIsNoError)
{
    TfServerDefaultsProbe *f = open();
    ASSERT_NE(f, nullptr);
    auto serverErrors = [&] { return server->LogErrors().filter(QStringLiteral("fn_DefaultValueField")); };
    // No defaults of this screen: the new record keeps its own values, and neither side logs anything.
    logged.clear();
    f->cdsMaster->Append();
    EXPECT_TRUE(f->cdsMaster->FieldByName("PaymentMethodCode")->IsNull());
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_TRUE(serverErrors().isEmpty()) << serverErrors().join('\n').toStdString();
    f->cdsMaster->Cancel();

    // Another company's row and another screen's row are not this screen's; a named field without a value and a
    // value for a field the record lacks are left alone.
    asAdministrator(QStringLiteral(
        "INSERT INTO S_DocumentDefaults (Comp_Id, Form_Id, DocSubTypeFld, Contragentfld, PayMethodFld, "
        "PaymentTermsFld, "
        "DocSubTypeValue, ContragentValue, PayMethodValue, PaymentTermsValue) VALUES "
        "('1', 411, 'NoSuchField', 'City_Name', 'PaymentMethodCode', 'PaymentTermsCode', 'x', NULL, 'БАНКА', '30Д'), "
        "('2', 411, NULL, 'City_Name', NULL, NULL, NULL, 'Русе', NULL, NULL), "
        "('1', 410, NULL, 'City_Name', NULL, NULL, NULL, 'Бургас', NULL, NULL)"));
    f->cdsMaster->Append();
    EXPECT_EQ(f->cdsMaster->FieldByName("PaymentMethodCode")->AsString(), QStringLiteral("БАНКА"));
    EXPECT_EQ(f->cdsMaster->FieldByName("PaymentTermsCode")->AsString(), QStringLiteral("30Д"));
    EXPECT_TRUE(f->cdsMaster->FieldByName("City_Name")->IsNull());
    EXPECT_EQ(f->cdsMaster->FieldByName("Id")->AsString().size(), 32);   // the other defaults still apply
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    EXPECT_TRUE(serverErrors().isEmpty()) << serverErrors().join('\n').toStdString();
    f->cdsMaster->Cancel();
}
}
