// The journal types screen (930) against the real application server: the administrator logged into company 1,
// the screen opened by its FormID, and what the database holds read through an administrator's session of its own.
#pragma once

#include "base/formbases/uEdJournalType.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

class JournalTypesServerTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("journal-types")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfEdJournalType *journalTypes()
    {
        RequestForm(930, {so_Normal});
        return FindOpenScreen<TfEdJournalType>();
    }
    // One value of the database, read by SYSADMIN's own session.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static QString text(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }

    std::unique_ptr<TTestClient> peek;
};
