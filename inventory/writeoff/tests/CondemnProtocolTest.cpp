// The write-off protocol's card against the real application server: a line's value and VAT follow its quantity,
// unit cost and rate, each to the cent; the document's VAT is worked out per rate on the rate's summed value, as the
// write-off oracle (inventory/writeoff/tests/oracle/writeoff_oracle.py, decimal arithmetic written apart from this
// code) gives it for each of its protocols; the header's VAT business group goes to every line with the rate of its
// VAT posting setup; a deleted line renumbers the others and the totals follow at once.
#include "inventory/writeoff/uEdCondemnProtocol.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/OracleRun.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace CondemnProtocolTestUnit {

namespace {

class CondemnProtocolTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("condemn-protocol")); }
    void TearDown() override
    {
        FreeScreens();
        ScreenServerTest::TearDown();
    }
    TfEdCondemnProtocol *open(const QString &id = QStringLiteral("WOP-1-0001"))
    {
        if (!dm) login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(631, {so_Normal}, FilterRows().Where("D_CondemnProtocolHeader.Id", "=", Variant(id))), 0);
        return FindOpenScreen<TfEdCondemnProtocol>();
    }
    static qint64 cents(TDataSet *ds, const char *field)
    {
        return qRound64(ds->FieldByName(QString::fromLatin1(field))->AsFloat() * 100);
    }
    static void set(TDataSet *ds, const char *field, const QString &value)
    {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        ds->FieldByName(QString::fromLatin1(field))->SetAsString(value);
    }
};

}   // namespace

TEST_F(CondemnProtocolTest, ALinesValueAndVATFollowItsFiguresAndTheDocumentsVATIsPerRate)
{
    TfEdCondemnProtocol *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsDetail->RecordCount(), 2);
    // 1 x 0.125 = 0.13 (half away from zero).
    p->cdsDetail->First();
    set(p->cdsDetail, "Quantity", "1");
    set(p->cdsDetail, "UnitCost", "0.125");
    EXPECT_EQ(cents(p->cdsDetail, "TotalValue"), 13);
    // Two lines of 0.25 at 50 %: each line's VAT 0.13, the document's 0.25 on their sum 0.50.
    for (p->cdsDetail->First(); !p->cdsDetail->Eof(); p->cdsDetail->Next()) {
        set(p->cdsDetail, "Quantity", "1");
        set(p->cdsDetail, "UnitCost", "0.25");
        set(p->cdsDetail, "VATPercent", "50");
        EXPECT_EQ(cents(p->cdsDetail, "VATValue"), 13);
        EXPECT_EQ(cents(p->cdsDetail, "TotalVAT"), 38);
        p->cdsDetail->Post();
    }
    ASSERT_TRUE(p->DoRecalcDocument());
    EXPECT_EQ(cents(p->cdsMaster, "TotalValue"), 50);
    EXPECT_EQ(cents(p->cdsMaster, "VATValue"), 25);
    EXPECT_EQ(cents(p->cdsMaster, "TotalVAT"), 75);
    // A deleted line: the other is line 1 and the totals are its own at once.
    p->cdsDetail->First();
    p->cdsDetail->Delete();
    EXPECT_EQ(p->cdsDetail->RecordCount(), 1);
    EXPECT_EQ(p->cdsDetail->FieldByName("Line_No")->AsInteger(), 1);
    EXPECT_EQ(cents(p->cdsMaster, "TotalValue"), 25);
    EXPECT_EQ(cents(p->cdsMaster, "VATValue"), 13);
}

TEST_F(CondemnProtocolTest, TheHeadersVATGroupGoesToEveryLineWithItsSetupsRate)
{
    TfEdCondemnProtocol *p = open();
    ASSERT_NE(p, nullptr);
    // The EU group's setup of ДДС20 charges 0 %: every line takes the group and the rate, its VAT 0.
    set(p->cdsMaster, "VATBusPostGroup_Id", "ЕС");
    for (p->cdsDetail->First(); !p->cdsDetail->Eof(); p->cdsDetail->Next()) {
        EXPECT_EQ(p->cdsDetail->FieldByName("VATBusPostGroup_Id")->AsString(), "ЕС");
        EXPECT_EQ(p->cdsDetail->FieldByName("VATPercent")->AsFloat(), 0);
        EXPECT_EQ(cents(p->cdsDetail, "VATValue"), 0);
    }
    // Back to the domestic group: 20 % again (8.00 and 11.80: 1.60 and 2.36).
    set(p->cdsMaster, "VATBusPostGroup_Id", "ВЪТР");
    QList<qint64> vats;
    for (p->cdsDetail->First(); !p->cdsDetail->Eof(); p->cdsDetail->Next()) vats << cents(p->cdsDetail, "VATValue");
    EXPECT_EQ(vats, (QList<qint64>{160, 236}));
}

TEST_F(CondemnProtocolTest, TheOraclesProtocolsGetTheirTotalsFromTheCardsRecalculation)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/inventory/writeoff/tests/oracle/writeoff_oracle.py"),
                           {QStringLiteral("writeoff-oracle.json")}, 0, &why)
            .array();
    ASSERT_FALSE(cases.isEmpty()) << why.toStdString();
    TfEdCondemnProtocol *p = open();
    ASSERT_NE(p, nullptr);
    int n = 0;
    for (const QJsonValue &cv : cases) {
        const QJsonObject c = cv.toObject();
        SCOPED_TRACE(n++);
        while (!p->cdsDetail->IsEmpty()) {
            p->cdsDetail->First();
            p->cdsDetail->Delete();
        }
        for (const QJsonValue &lv : c.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            p->cdsDetail->Append();
            set(p->cdsDetail, "Quantity", l.value(QStringLiteral("Quantity")).toString());
            set(p->cdsDetail, "UnitCost", l.value(QStringLiteral("UnitCost")).toString());
            set(p->cdsDetail, "VATPercent", l.value(QStringLiteral("VATPercent")).toString());
            EXPECT_EQ(cents(p->cdsDetail, "TotalValue"), l.value(QStringLiteral("TotalValue")).toInteger());
            EXPECT_EQ(cents(p->cdsDetail, "VATValue"), l.value(QStringLiteral("VATValue")).toInteger());
            p->cdsDetail->Post();
        }
        ASSERT_TRUE(p->DoRecalcDocument());
        EXPECT_EQ(cents(p->cdsMaster, "TotalValue"), c.value(QStringLiteral("TotalValue")).toInteger());
        EXPECT_EQ(cents(p->cdsMaster, "VATValue"), c.value(QStringLiteral("VATValue")).toInteger());
        EXPECT_EQ(cents(p->cdsMaster, "TotalVAT"), c.value(QStringLiteral("TotalVAT")).toInteger());
    }
    p->acCancel->Execute();
}

}   // namespace CondemnProtocolTestUnit
