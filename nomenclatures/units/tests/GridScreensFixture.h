// The grid screens of the units part against the real application server: a client logged into company 1 (or 2)
// that opens the item discount groups (540) and the stock-keeping units (2080), and reads what the database holds
// through a session of its own.
#pragma once

#include "nomenclatures/units/uEdStockKeepingUnit.h"
#include "nomenclatures/units/uItemDiscountGr.h"

#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

class GridScreensServerTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("grid-screens")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // A log-in into company 2 (its own data and setup) with the menu tree's rights.
    void loginCompany2()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    TfItemDiscountGr *discountGroups()
    {
        RequestForm(540, {so_Normal});
        return FindOpenScreen<TfItemDiscountGr>();
    }
    TfEdStockKeepingUnit *stockUnits()
    {
        RequestForm(2080, {so_Normal});
        return FindOpenScreen<TfEdStockKeepingUnit>();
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
    // The values of one field over the rows of the dataset, in their order, joined by "|".
    static QString column(TDataSet *ds, const char *field)
    {
        QStringList values;
        ds->First();
        for (; !ds->Eof(); ds->Next()) values << text(ds, field);
        ds->First();
        return values.join(QLatin1Char('|'));
    }
    // The column of the field among those the grid shows.
    static int viewColumn(TwwDBGrid *grid, const char *field)
    {
        const QList<TDBGridColumn> columns = grid->Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    std::unique_ptr<TTestClient> peek;
};
