// The statistics dialog of a sale document and the warranty card against the real application server: the dialog
// shows the figures handed over, by position, and nothing else; the sale document hands it its own figures; a
// warranty card numbers its lines one above the highest, draws its number from the company's series when saved
// without one, passing over numbers the company holds, keeps a number typed, and refuses a number another card of
// the company holds, keeping what was typed.
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdWarranty.h"
#include "sales/documents/uSaleStatisticDialog.h"

#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace WarrantyTestUnit {

namespace {

// Drives the sale document, its statistics dialog and the warranty card as open screens, and
// checks what reaches the database through a second session. Tests log in, open a card with
// openCard or RequestForm, act on its datasets and actions, then read the result from the card or
// through stored. Dialogs and message boxes are announced to ui before the step that raises them,
// and PendingExpectations at 0 afterwards proves they came. The second session, peek, is shared by
// stored and run and opened by the first of them used.
class WarrantyTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("sale-warranty")); }
    void TearDown() override
    {
        // Screens and the second session both work against the fixture's server, so they are given
        // up before the base class tears down.
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Reads through a session of its own, so the answer is what the server holds and not what a
    // card's dataset still has in its buffers.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    int run(const QString &sql)
    {
        // Run for its side effect: stored creates and logs in peek, which would still be null when
        // a test calls run first.
        stored(QStringLiteral("SELECT 1"));
        return peek->S().ExecuteSQLScript(sql);
    }
    // The warranty card on one card (a new one on an empty filter).
    TfEdWarranty *openCard(const QString &id)
    {
        // Opened with so_Normal the request gives 0 and the card stays open, to be found by its
        // class. A failed EXPECT here does not stop the test, so callers assert the pointer
        // themselves.
        EXPECT_EQ(
            RequestForm(11551, {so_Normal},
                        FilterRows().Where(QStringLiteral("D_WarrantyHeader.Id"), QStringLiteral("="), Variant(id))),
            0);
        auto *card = FindOpenScreen<TfEdWarranty>();
        EXPECT_NE(card, nullptr);
        return card;
    }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        // Moves the dataset's own cursor and leaves it past the last row; a caller that needs a
        // certain row has to locate it again.
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }
    // The dialog's edits once shown, then OK.
    void readDialog(QStringList *texts, bool *cancelShown)
    {
        // Call this before the step that opens the dialog: the handler runs while the dialog is up
        // and its click on OK lets the opening call return. Texts are appended through the
        // caller's pointers, so both variables must outlive the dialog and the list should start
        // empty.
        ui.ExpectModal(
            [texts, cancelShown](TCustomForm *f) {
                auto *d = static_cast<TfSaleStatisticDialog *>(f);
                for (TEdit *e : d->Edits()) {
                    *texts << e->Text();
                    EXPECT_TRUE(e->ReadOnly()) << e->Name().toStdString();
                }
                *cancelShown = d->btnCancel->Visible();
                d->btnOk->Click();
            },
            QStringLiteral("TfSaleStatisticDialog"));
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(WarrantyTest, TheStatisticsDialogShowsTheValuesHandedOverByPosition)
{
    login("DEMO", "demo", "1");
    // Seven edits are filled by position. Three values leave the last four blank, and an eighth
    // (99.0) is dropped. Null shows blank while 0.0 shows "0.00"; the text "1,5" is read as a
    // number with a decimal comma, text that is no number is shown as it stands, and 0.126 rounds
    // to "0.13".
    const struct {
        QList<Variant> values;
        QStringList shown;
    } cases[] = {
        {{Variant(212.0), Variant(42.4), Variant(254.4), Variant(3.5), Variant(150.25), Variant(61.75), Variant(29.13)},
         {"212.00", "42.40", "254.40", "3.50", "150.25", "61.75", "29.13"}},
        {{Variant(10.0), Variant(2.0), Variant(12.0)}, {"10.00", "2.00", "12.00", "", "", "", ""}},
        {{}, {"", "", "", "", "", "", ""}},
        {{Variant(QStringLiteral("1,5")), Variant::Null(), Variant(-4.0), Variant(0.0), Variant(1.0), Variant(2.0),
          Variant(3.0), Variant(99.0)},
         {"1.50", "", "-4.00", "0.00", "1.00", "2.00", "3.00"}},
        {{Variant(QStringLiteral("212")), Variant(QStringLiteral("няма")), Variant(0.126)},
         {"212.00", "няма", "0.13", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.join(u'|').toStdString());
        TDialogParams params;
        params.HintCaption = QStringLiteral("Статистика на документа");
        // The name of each pair is left empty, so position alone can decide which edit a value
        // lands in.
        for (const Variant &v : c.values) params.DefValues.append({QString(), v});
        QStringList texts;
        // Starts as true so that the false expected below can come only from the handler having
        // run.
        bool cancelShown = true;
        readDialog(&texts, &cancelShown);
        EXPECT_EQ(RequestForm(2840, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                              nullptr, nullptr, &params),
                  mrOk);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(texts, c.shown);
        EXPECT_FALSE(cancelShown);
    }
}

TEST_F(WarrantyTest, TheSaleDocumentHandsTheDialogItsOwnFigures)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(10111, {so_Normal},
                          FilterRows().Where(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="),
                                             Variant(QStringLiteral("SD-1-0001")))),
              0);
    auto *sale = FindOpenScreen<TfEdSale>();
    ASSERT_NE(sale, nullptr);
    QStringList texts;
    bool cancelShown = true;
    // Announced before the menu click, since the click opens the dialog and the handler has to be
    // waiting by then.
    readDialog(&texts, &cancelShown);
    auto *item = dynamic_cast<TMenuItem *>(sale->FindComponent(QStringLiteral("miStatistic")));
    ASSERT_NE(item, nullptr);
    item->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // An assertion, because the checks below index into the list up to position 6.
    ASSERT_EQ(texts.size(), 7);
    const auto value = [&texts](int i) { return texts[i].toDouble(); };
    EXPECT_DOUBLE_EQ(value(0), sale->cdsMaster->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat());
    EXPECT_DOUBLE_EQ(value(2), sale->cdsMaster->FieldByName(QStringLiteral("TotalVAT_LCY"))->AsFloat());
    // Keeps the equality above from passing on two zeros, and the margin below from dividing by
    // zero.
    EXPECT_GT(value(0), 0.0);
    // The cost is the items' unit cost times the lines' quantities.
    double cost = 0;
    for (sale->cdsDetail->First(); !sale->cdsDetail->Eof(); sale->cdsDetail->Next())
        cost += sale->cdsDetail->FieldByName(QStringLiteral("N_Item_UnitCost"))->AsFloat() *
            sale->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat();
    EXPECT_GT(cost, 0.0);
    // The edits show two decimals while the cost summed here is unrounded, hence a tolerance of
    // half a cent.
    EXPECT_NEAR(value(4), cost, 0.005);
    // Profit is value less cost, the margin the profit's share of the value, to the cent.
    EXPECT_NEAR(value(5), value(0) - value(4), 0.005);
    // With the figures of the first case in the dialog test: 212.00 - 150.25 = 61.75, and 61.75 /
    // 212.00 * 100 = 29.127, shown as 29.13.
    EXPECT_NEAR(value(6), (value(0) - value(4)) / value(0) * 100, 0.005);
}

TEST_F(WarrantyTest, ANewLineIsNumberedOneAboveTheHighest)
{
    login("DEMO", "demo", "1");
    auto *card = openCard(QStringLiteral("WAR-1-0002"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(column(card->cdsDetail, "Line_No"), (QStringList{"1", "2"}));
    const struct {
        int deleteLine;   // 0: none
        const char *next;
    } steps[] = {{0, "3"}, {2, "4"}, {4, "4"}, {1, "5"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.next);
        if (s.deleteLine) {
            ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Line_No"), Variant(s.deleteLine), {}));
            card->cdsDetail->Delete();
        }
        card->cdsDetail->Append();
        // Checked before Post: the number is already there when the line is appended.
        EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsString(), s.next);
        card->cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-2001"));
        // Posted so that the next step counts this line among the existing ones.
        card->cdsDetail->Post();
    }
    // A new card's first line is line 1 (the changes above given up).
    ui.ExpectMessage(mrNo, QStringLiteral("запишете"));
    card->acInsertRecord->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Asserted because the line appended next must belong to the new card, not to the one opened
    // first.
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    card->cdsDetail->Append();
    EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsString(), "1");
    // The line is still being inserted, so it is given up before the card itself is cancelled.
    card->cdsDetail->Cancel();
    card->acCancel->Execute();
}

TEST_F(WarrantyTest, ACardSavedWithoutANumberDrawsTheNextFreeOneOfTheCompany)
{
    login("DEMO", "demo", "1");
    // Another business group has drawn the series' next two numbers: the company holds them already.
    ASSERT_EQ(
        run(QStringLiteral("INSERT INTO D_WarrantyHeader (Id, Comp_Id, Series_Id, DocumentNo, C_BusinessGroup_Id) "
                           "VALUES ('W-BG2-1', '1', 'WAR', 'ГК00000003', '2'), "
                           "('W-BG2-2', '1', 'WAR', 'ГК00000004', '2')")),
        0);
    // A number of blanks counts as none: with 3 and 4 taken above, the first card gets 5 and the
    // second, left empty, gets 6. A typed number outside the series' pattern is stored unchanged.
    const struct {
        const char *typed, *saved;
    } cases[] = {{"   ", "ГК00000005"}, {"", "ГК00000006"}, {"ГК-РЪЧЕН-7", "ГК-РЪЧЕН-7"}};
    auto *card = openCard(QStringLiteral("WAR-1-0001"));
    ASSERT_NE(card, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        card->acInsertRecord->Execute();
        ASSERT_EQ(card->cdsMaster->State(), dsInsert);
        // The series is filled in by the insert itself; the test does not set it.
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString(), "WAR");
        card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(QString::fromUtf8(c.typed));
        card->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("1"));
        card->cdsDetail->Append();
        card->cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-1001"));
        card->cdsDetail->Post();
        card->acSave->Execute();
        // Browse state means the save went through; a refused save leaves the card in dsInsert, as
        // the next test shows.
        EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
        const QString id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo FROM D_WarrantyHeader WHERE Id = '%1'").arg(id)),
                  QString::fromUtf8(c.saved));
        // The line must have been stored along with its card, under the card's Id and with the
        // number 1.
        EXPECT_EQ(
            stored(
                QStringLiteral("SELECT COUNT(*) FROM D_WarrantyLine WHERE Master_Id = '%1' AND Line_No = 1").arg(id)),
            "1");
    }
    // Counts numbers held more than once in company 1 over all business groups, the two rows
    // inserted above included.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM (SELECT DocumentNo FROM D_WarrantyHeader WHERE Comp_Id = '1' "
                                    "GROUP BY DocumentNo HAVING COUNT(*) > 1)")),
              "0");
}

TEST_F(WarrantyTest, ANumberAnotherCardOfTheCompanyHoldsIsRefusedAndTheCardKept)
{
    login("DEMO", "demo", "1");
    // Taken before anything is written, as the base for both row counts below.
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM D_WarrantyHeader"));
    auto *card = openCard(QStringLiteral("WAR-1-0001"));
    ASSERT_NE(card, nullptr);
    card->acInsertRecord->Execute();
    card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(QStringLiteral("ГК00000002"));
    card->cdsMaster->FieldByName(QStringLiteral("Receiver"))->SetAsString(QStringLiteral("Петър Петров"));
    ui.ExpectMessage(mrOk, QStringLiteral("вече има във фирмата"));
    card->acSave->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Still in insert state, with the receiver typed above intact, so the user can correct the
    // number and save again.
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Receiver"))->AsString(), "Петър Петров");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_WarrantyHeader")), before);
    card->acCancel->Execute();

    // The same number in the other company is its own; the server refuses a repeat within a company whoever writes.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_WarrantyHeader WHERE DocumentNo = 'ГК00000001'")), "2");
    // The counterpart to the refusal that follows: the same columns with a free number are
    // accepted, so it is the repeated number that makes the next insert fail.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO D_WarrantyHeader (Id, Comp_Id, DocumentNo) VALUES ('W-Y', '1', "
                                 "'ГК00000099')")),
              0);
    EXPECT_NE(run(QStringLiteral("INSERT INTO D_WarrantyHeader (Id, Comp_Id, DocumentNo) VALUES ('W-X', '1', "
                                 "'ГК00000001')")),
              0);
    // Changing an existing row to a taken number is refused as well, and the row keeps its old
    // number.
    EXPECT_NE(run(QStringLiteral("UPDATE D_WarrantyHeader SET DocumentNo = 'ГК00000001' WHERE Id = 'WAR-1-0002'")), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo FROM D_WarrantyHeader WHERE Id = 'WAR-1-0002'")), "ГК00000002");
    // One row more than at the start, the W-Y row; neither the refused card nor W-X left anything
    // behind.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_WarrantyHeader")), QString::number(before.toInt() + 1));
}

}   // namespace WarrantyTestUnit
