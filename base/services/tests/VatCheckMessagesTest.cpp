// Every message key the VAT-number check's table names for a fault has its Bulgarian and English text in the
// demo database, so a caller that translates the faults never shows an empty message there.
#include "base/services/SoapService.h"

#include "appserver/db/Database.h"
#include "base/services/VatCheckService.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace VatCheckMessagesTestUnit {

TEST(VatCheckMessages, EveryFaultKeyHasItsTextsInTheDemoDatabase)
{
    TTestAppServer server;
    ASSERT_TRUE(server.IsValid());
    server.Start();
    server.Stop();
    Database db;
    db.Open(server.DbPath());
    const QList<TSoapFaultText> faults = VatCheckService().FaultTexts;
    ASSERT_FALSE(faults.isEmpty());
    for (const TSoapFaultText &f : faults) {
        const SqlResult r = db.Execute(QStringLiteral("SELECT Caption, Caption_ENG FROM S_Constants WHERE Id = @Id"),
                                       SqlParams().add(QStringLiteral("Id"), Variant(f.MessageKey)));
        ASSERT_EQ(r.rows.size(), 1) << f.MessageKey.toStdString();
        EXPECT_FALSE(VarToStr(r.rows[0][0]).trimmed().isEmpty()) << f.MessageKey.toStdString();
        EXPECT_FALSE(VarToStr(r.rows[0][1]).trimmed().isEmpty()) << f.MessageKey.toStdString();
    }
}

}   // namespace VatCheckMessagesTestUnit
