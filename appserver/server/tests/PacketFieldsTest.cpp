// The packet fields of a screen's incremental dataset name the record key of its fetch, not the columns: a
// dataset that sends them ("Id", as every screen does) still gets every field of its query, in packets, and its
// edits, inserts and refreshes find their records.
#include "testkit/AppServerFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/Print.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace PacketFieldsTestUnit {

TEST_F(AppServerTest, PacketFieldsLeaveEveryColumnOfTheQueryAndTheRecordsFoundByTheirKey)
{
    auto c = LoggedIn();
    const QString prov = c->NewProvider();
    Variant descr;
    ASSERT_EQ(c->S().RequestData(411, 0, prov, Variant::Null(), QStringLiteral("Code"), Variant::Null(), descr, 1), 0);
    // The fields of the query as a dataset without packet fields gets them.
    QStringList all;
    {
        TIncClientDataSet plain;
        plain.SetRemoteServer(&c->Broker);
        plain.SetProviderName(prov);
        plain.Open();
        for (TField *f : plain.Fields()) all << f->FieldName();
    }
    ASSERT_GT(all.size(), 60);
    for (const char *packetFields : {"Id", "Id;Code", "NoSuchColumn"}) {
        TIncClientDataSet cds;
        cds.SetRemoteServer(&c->Broker);
        cds.SetProviderName(prov);
        cds.SetPacketSize(2);
        cds.SetPacketFields(QString::fromLatin1(packetFields));
        cds.Open();
        QStringList got;
        for (TField *f : cds.Fields()) got << f->FieldName();
        EXPECT_EQ(got, all) << packetFields;
        EXPECT_EQ(cds.RecordCount(), 2) << packetFields;
        EXPECT_FALSE(cds.AllFetched());
        cds.Last();   // the further packets keep the first one's layout
        EXPECT_EQ(cds.RecordCount(), 6) << packetFields;
        EXPECT_EQ(cds.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Донау Техник ГмбХ"));
    }

    TIncClientDataSet cds;
    cds.SetRemoteServer(&c->Broker);
    cds.SetProviderName(prov);
    cds.SetPacketFields(QStringLiteral("Id"));
    cds.Open();
    ASSERT_TRUE(cds.Locate(QStringLiteral("Code"), Variant(QStringLiteral("K-0003")), {}));
    cds.Edit();
    cds.FieldByName(QStringLiteral("Address"))->SetAsString(QStringLiteral("ул. Александровска 1"));
    cds.Post();
    cds.Append();
    cds.FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("107"));
    cds.FieldByName(QStringLiteral("Comp_Id"))->SetAsString(QStringLiteral("1"));
    cds.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("K-0007"));
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Родопа Мебел ООД"));
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    cds.Refresh();
    EXPECT_EQ(cds.RecordCount(), 7);
    ASSERT_TRUE(cds.Locate(QStringLiteral("Code"), Variant(QStringLiteral("K-0003")), {}));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Address"))->AsString(), QStringLiteral("ул. Александровска 1"));
    ASSERT_TRUE(cds.Locate(QStringLiteral("Code"), Variant(QStringLiteral("K-0007")), {}));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("107"));
    // A record changed here is found again by its key.
    cds.Edit();
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Родопа Мебел ЕООД"));
    cds.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(
        VarToStr(c->Value(QStringLiteral("SELECT Name FROM N_Contragent WHERE Comp_Id = '1' AND Code = 'K-0007'"))),
        QStringLiteral("Родопа Мебел ЕООД"));
}
}
