// The accounting journal in the running client, used through real window events: opened by a click on its node of
// the accounting menu, a fixed-asset line (the asset on the account side, its posting group named) posted by F6 and
// the question's Yes; the posted line keeps the asset and the general ledger carries the asset's side on the
// acquisition-cost account of its posting group.
#include "accounting/ledger/uClosingSuggestions.h"
#include "accounting/ledger/uGLAccounts.h"
#include "accounting/ledger/uJournals.h"
#include "appserver/db/Database.h"
#include "base/forms/uBrTemplateList.h"
#include "base/office/uEdGeneratePayments.h"
#include "base/office/uPaymentJournal.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>

namespace QtJournalMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

struct Kit : QtTest {
    using QtTest::waitFocus;
};

class QtJournalMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("journal-menu-qt"));
        writeIni();
    }
};
}   // namespace

TEST_F(QtJournalMenuTest, AFixedAssetLinePostedByF6GoesToItsGroupsAcquisitionAccount)
{
    // The demo line of the general batch made a purchase of the demo asset (posting type 1) paid from the cash GL
    // account, as the journal's fixed-asset rules leave it.
    execute(QStringLiteral("UPDATE G_LJournalLine SET AccountType = 4, Account_Id = 'ДМА-0001', PostingGroup_Id = "
                           "'ТРАНСП', FA_PostingType = 1, DeprBook_Id = 'СЧЕТОВОДНА', Description = 'Покупка на "
                           "автомобил' WHERE Id = 'DEMO-GJ-1-1'"));
    QString refused;
    const bool ran = runClient([this, &refused] {
        auto *journal = openFromMenu<TfAccountingJournal>(QStringLiteral("Счетоводен журнал"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->RecordCount() == 1; }, "the line"));
        // The question is answered Yes; a message shown after it (a refusal) is kept and closed.
        QString asked;
        answer(QMessageBox::Yes, &asked);
        // The box that says the journal is posted is kept apart and closed by its OK.
        QTimer refusals;
        QString done;
        QObject::connect(&refusals, &QTimer::timeout, [&asked, &refused, &done] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && !asked.isEmpty() && box->text() != asked) {
                (box->text() == QStringLiteral("Осчетоводяването приключи успешно.") ? done : refused) = box->text();
                box->accept();
            }
        });
        refusals.start(50);
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_F6));
        const auto posted = [this] {
            return stored(QStringLiteral("SELECT count(*) FROM G_LJnlLine_Archive WHERE Comp_Id = '1' AND "
                                         "AccountType = 4 AND Account_Id = 'ДМА-0001'")) == "1";
        };
        QtHelpers::waitUntil([&posted, &refused, &done] { return (posted() && !done.isEmpty()) || !refused.isEmpty(); },
                             "the line posted and said so, or refused", 15000);
        refusals.stop();
        EXPECT_FALSE(asked.isEmpty());
        EXPECT_TRUE(posted()) << refused.toStdString();
        EXPECT_FALSE(done.isEmpty()) << "no box said the journal is posted";
        // Posted, the line left the batch.
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->RecordCount() == 0; }, "refreshed"));
        EXPECT_TRUE(closeByButton(journal));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(e.GLAccount_Id || ':' || printf('%.2f', e.DebitAmount) || "
                                    "'/' || printf('%.2f', e.CreditAmount), ' ') FROM (SELECT g.* FROM G_LEntry g "
                                    "JOIN G_LJnlLine_Archive a ON a.Id = g.Document_Id WHERE a.Account_Id = "
                                    "'ДМА-0001' ORDER BY g.GLAccount_Id) e")),
              "204:120.00/0.00 501:0.00/120.00");
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// The payments of invoices open on an empty batch: Ins in the grid starts a line with the batch's accounts, and so
// does Down once that line is left.
TEST_F(QtJournalMenuTest, InsAndDownAddALineToAnEmptyPaymentJournal)
{
    const bool ran = runClient([] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_EQ(journal->cdsMaster->RecordCount(), 0);
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("JournalBatch_Id"))->AsString(), "ПЛАЩ");
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Bal_Account_Id"))->AsString(), "БАНКА");
        journal->cdsMaster->Cancel();
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Down));
        EXPECT_TRUE(
            QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line by Down"));
        journal->cdsMaster->Cancel();
        EXPECT_TRUE(closeByButton(journal));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// The payments of invoices: "Сметка" drops its menu with "Карта" and "Записи" (the base's "Артикул" is hidden);
// "Функции" → "Запази, като шаблон" saves the line first when asked, takes the name typed in its dialog and stores
// the template of 1040; a new line started by Ins takes it back through "Функции" → "Зареди шаблон" and Enter in the
// list of the screen's templates, numbered 2 as the journal numbers it (not with the template's number).
TEST_F(QtJournalMenuTest, APaymentLineSavedAsATemplateIsLoadedIntoANewLine)
{
    QStringList told;
    const bool ran = runClient([this, &told] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_FALSE(re::FindControl(journal, QStringLiteral("btnArticle"))->Visible());
        bool card = false;
        whenMenu(QStringLiteral("Карта"), &card);
        EXPECT_TRUE(re::Click(journal->btnAccount));
        EXPECT_TRUE(QtHelpers::waitUntil([&card] { return card; }, "\"Карта\" in the account's menu"));

        // Every message box is answered by its accepting button, its text kept.
        QTimer boxes;
        QList<QPointer<QMessageBox>> seen;
        QObject::connect(&boxes, &QTimer::timeout, [&told, &seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || seen.contains(QPointer<QMessageBox>(box))) return;
            seen << box;
            told << box->text();
            QAbstractButton *b = nullptr;
            for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                    if (!b && box->buttonRole(x) == role) b = x;
            if (!b || !re::ClickWidget(b)) box->reject();
        });
        boxes.start(50);

        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Наем декември"));

        bool named = false;
        whenModal(QStringLiteral("Запазване на шаблон"), [&named](QWidget *dialog) {
            QLineEdit *name = dialog->findChild<QLineEdit *>();
            EXPECT_NE(name, nullptr);
            if (!name) return;
            re::ClickWidget(name);
            for (QChar ch : QStringLiteral("Наем"))
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&') == QStringLiteral("Ok")) named = re::ClickWidget(b);
        });
        bool save = false;
        whenMenu(QStringLiteral("Запази, като шаблон"), &save);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        EXPECT_TRUE(QtHelpers::waitUntil([&named] { return named; }, "the template named", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader WHERE Form_Id = 1040 "
                                             "AND Description = 'Наем'")) == "1";
            },
            "the template stored"));

        // A new line, the template chosen for it (the grid focused again as the window system does once the message
        // box has gone).
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(journal->dbgMaster)));
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        EXPECT_TRUE(journal->cdsMaster->FieldByName(QStringLiteral("Description"))->IsNull());
        bool load = false;
        whenMenu(QStringLiteral("Зареди шаблон"), &load);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfBrTemplateList *list = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&list] { return (list = FindOpenScreen<TfBrTemplateList>()) != nullptr && re::IsWindowShown(list); },
            "the templates' list"));
        if (list) {
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Description"), Variant(QStringLiteral("Наем")), {}));
            EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->grdMaster)));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        }
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "chosen"));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString(), "Наем декември");
        // The loaded line is numbered as the journal numbers its new line: after the saved one.
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 2);
        // Closed by its button, the question about the loaded line answered Yes: the line is saved.
        EXPECT_TRUE(closeByButton(journal));
        boxes.stop();
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(told.filter(QStringLiteral("Записването приключи успешно")).size() == 1)
        << told.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Line_No, ' ') FROM (SELECT Line_No FROM G_LJournalLine WHERE "
                                    "Comp_Id = '1' AND JournalBatch_Id = 'ПЛАЩ' AND Description = 'Наем декември' "
                                    "ORDER BY Line_No)")),
              "1 2");
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// A vendor's invoice of 200.00 EUR (391.17 in leva), half paid (195.58): the payments of invoices, a line of the
// vendor, "Функции" → "Генерира плащания" opens its open entries (982); "Валута по документа" chosen by the keyboard
// shows what is left in euro (100.00), and the entries marked through "Функции" and taken by "Избор" make the line
// of that invoice pay 100.00 in its currency.
TEST_F(QtJournalMenuTest, TheDocumentsCurrencyPaysTheCurrencyRemainderOfAVendorsInvoice)
{
    // The vendor's invoice entries, written as a posting writes them: by the server's own connection (no session
    // writes the entries of postings).
    Database books;
    books.Open(server->DbPath(), QString());
    books.ExecScript(QStringLiteral(
        "INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, "
        "DocumentType, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, Amount_ACY, Opened) VALUES ('1', "
        "'1', '6', 'PI-EUR-0001', 'PI-EUR-0001', 1, 0, '20240601', '20240701', 'EUR', -391.17, -200.00, 1); "
        "INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, "
        "Document_Id, Amount) SELECT '1', max(Id), 2, '20240610', '6', 'PI-EUR-0001', 195.58 FROM G_ContragentEntry"));
    const bool ran = runClient([] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("6"));

        bool generate = false;
        whenMenu(QStringLiteral("Генерира плащания"), &generate);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries);
            },
            "the vendor's open entries"));
        if (!entries) return;
        EXPECT_EQ(entries->cdsMaster->RecordCount(), 2);
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(entries->cbxPayType)));
        EXPECT_TRUE(re::PressKey(entries, Qt::Key_Down));
        EXPECT_TRUE(QtHelpers::waitUntil([entries] { return entries->cbxPayType->ItemIndex() == 1; }, "the currency"));
        EXPECT_TRUE(
            entries->cdsMaster->Locate(QStringLiteral("Document_Id"), Variant(QStringLiteral("PI-EUR-0001")), {}));
        EXPECT_EQ(entries->cdsMaster->FieldByName(QStringLiteral("Remaining"))->AsFloat(), -195.59);
        EXPECT_EQ(entries->cdsMaster->FieldByName(QStringLiteral("Remaining_ACY"))->AsFloat(), -100.0);

        bool marked = false;
        whenMenu(QStringLiteral("Маркирай всички"), &marked);
        EXPECT_TRUE(re::Click(entries->btnMarks));
        EXPECT_TRUE(QtHelpers::waitUntil([&marked] { return marked; }, "all marked"));
        EXPECT_EQ(entries->edtTotalSelectedRemaining->Text(), "-9 700.00");
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(entries->dbgMaster)));
        EXPECT_TRUE(re::PressKey(entries, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGeneratePayments>() == nullptr; }, "taken"));
        EXPECT_TRUE(
            journal->cdsMaster->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QStringLiteral("PI-EUR-0001")), {}));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat(), 100.0);
        if (journal->cdsMaster->State() != dsBrowse) journal->cdsMaster->Cancel();
        journal->cdsMaster->CancelUpdates();
        EXPECT_TRUE(closeByButton(journal));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// The chart from the menu, the card of an account opened by Enter: "Блокиран" and "Въвеждане на счет. с-ка" are
// checked for "False" and clear for "True", never grey.
TEST_F(QtJournalMenuTest, TheAccountCardsInvertedCheckBoxesShowTrueAndFalse)
{
    execute(QStringLiteral("UPDATE G_LAccount SET Blocked = 'True', RequireAccountDimension = 'False' WHERE Comp_Id "
                           "= '1' AND Id = '501'"));
    const bool ran = runClient([] {
        auto *chart = openFromMenu<TfBrGLAccounts>(QStringLiteral("Сметкоплан"));
        EXPECT_NE(chart, nullptr);
        if (!chart) return;
        EXPECT_TRUE(QtHelpers::waitUntil([chart] { return chart->cdsMaster->RecordCount() > 0; }, "the chart"));
        EXPECT_TRUE(chart->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("501")), {}));
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(chart->dbgMaster)));
        EXPECT_TRUE(re::PressKey(chart, Qt::Key_Return));
        TfGLAccounts *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfGLAccounts>()) != nullptr && re::IsWindowShown(card); },
            "the account's card"));
        if (!card) return;
        auto state = [card](const char *name) {
            auto *box = dynamic_cast<TDBCheckBox *>(re::FindControl(card, QString::fromLatin1(name)));
            return box ? int(box->State()) : -1;
        };
        EXPECT_EQ(state("edBlocked"), int(cbUnchecked));
        EXPECT_EQ(state("edRequireAccountDimension"), int(cbChecked));
        EXPECT_TRUE(closeByButton(card));
        EXPECT_TRUE(closeByButton(chart));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// The accounting journal without lines: each currency suggestion, opened from "Функции" and closed by its button
// without a choice, leaves no blank line behind, and the journal closes by its button without asking to save.
TEST_F(QtJournalMenuTest, ACurrencySuggestionClosedUnchosenLeavesNoLineToSave)
{
    execute(QStringLiteral("DELETE FROM G_LJournalLine WHERE JournalBatch_Id IN (SELECT Id FROM G_LJournalBatch WHERE "
                           "JournalType = 4)"));
    QStringList told;
    const bool ran = runClient([&told] {
        auto *journal = openFromMenu<TfAccountingJournal>(QStringLiteral("Счетоводен журнал"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_TRUE(journal->cdsMaster->IsEmpty());
        for (const QString item : {QStringLiteral("Корекция на валутни разлики"),
                                   QStringLiteral("Корекция на валутни разлики(задължения)")}) {
            SCOPED_TRACE(item.toStdString());
            bool picked = false;
            whenMenu(item, &picked);
            EXPECT_TRUE(re::Click(journal->btnFunctions));
            TfCurrencyCorrectionSuggestion *suggestion = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&suggestion] {
                    return (suggestion = FindOpenScreen<TfCurrencyCorrectionSuggestion>()) != nullptr &&
                        re::IsWindowShown(suggestion);
                },
                "the suggestion"));
            if (!suggestion) return;
            EXPECT_TRUE(closeByButton(suggestion));
            EXPECT_EQ(journal->cdsMaster->RecordCount(), 0);
            EXPECT_EQ(journal->cdsMaster->ChangeCount(), 0);
        }
        // A question at the close is kept and answered No.
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&told] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || told.contains(box->text())) return;
            told << box->text();
            box->reject();
        });
        boxes.start(50);
        EXPECT_TRUE(closeByButton(journal));
        boxes.stop();
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// Two open invoices of a vendor in the payments of invoices: "Генерира плащания" opens them (982); all entries are
// marked through "Функции", one invoice is unmarked again (the row left in edit) and "Избор" is clicked by the
// mouse: the journal gets the lines of the marked entries and none of the unmarked one (the click used to save the
// edited row first, which the screen refuses, and nothing happened).
TEST_F(QtJournalMenuTest, MarkedEntriesAreTakenByAClickOnSelect)
{
    Database books;
    books.Open(server->DbPath(), QString());
    books.ExecScript(QStringLiteral(
        "INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, "
        "DocumentType, Gen_PostingType, PostingDate, DueDate, Amount, Opened) VALUES "
        "('1', '1', '6', 'PI-T-1', 'PI-T-1', 1, 0, '20240601', '20240701', -120.00, 1), "
        "('1', '1', '6', 'PI-T-2', 'PI-T-2', 1, 0, '20240602', '20240702', -80.00, 1)"));
    const bool ran = runClient([] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("6"));
        bool generate = false;
        whenMenu(QStringLiteral("Генерира плащания"), &generate);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries);
            },
            "the vendor's open entries"));
        if (!entries) return;
        // The entries marked through "Функции", as a user marks them, and PI-T-1 unmarked in its row (the row left
        // in edit, as a tick in the grid leaves it).
        bool marked = false;
        whenMenu(QStringLiteral("Маркирай всички"), &marked);
        EXPECT_TRUE(re::Click(entries->btnMarks));
        EXPECT_TRUE(QtHelpers::waitUntil([&marked] { return marked; }, "all marked"));
        TDataSet *m = entries->cdsMaster;
        const int all = m->RecordCount();
        EXPECT_EQ(entries->FMarkCount, all);
        EXPECT_TRUE(m->Locate(QStringLiteral("Document_Id"), Variant(QStringLiteral("PI-T-1")), {}));
        m->Edit();
        m->FieldByName(QStringLiteral("Marked"))->SetAsInteger(0);
        EXPECT_EQ(entries->FMarkCount, all - 1);
        EXPECT_TRUE(re::Click(entries->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGeneratePayments>() == nullptr; }, "taken"));
        QStringList paid;
        for (journal->cdsMaster->First(); !journal->cdsMaster->Eof(); journal->cdsMaster->Next())
            if (!journal->cdsMaster->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString().isEmpty())
                paid << journal->cdsMaster->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString() + u':' +
                        journal->cdsMaster->FieldByName(QStringLiteral("Amount_LCY"))->AsString();
        EXPECT_TRUE(paid.contains(QStringLiteral("PI-T-2:80"))) << paid.join(u' ').toStdString();
        EXPECT_FALSE(paid.join(u' ').contains(QStringLiteral("PI-T-1"))) << paid.join(u' ').toStdString();
        if (journal->cdsMaster->State() != dsBrowse) journal->cdsMaster->Cancel();
        journal->cdsMaster->CancelUpdates();
        EXPECT_TRUE(closeByButton(journal));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

// The demo's overdue invoices of a customer with a daily penalty rate (G1-0001): the cash receipts, a line of the
// customer, "Функции" → "Генерира плащания" (980); its entries marked through "Функции" and "Изчисли" clicked, the
// penalties up to today are summed; "Генерирай" asks whether to make penalty documents of that sum (the answer No
// makes none).
namespace {
// Over the whole demo data: its generated contragents and their entries too.
class QtJournalMenuWholeDemoTest : public QtJournalMenuTest {
protected:
    void SetUp() override
    {
        generatedDemoRows = true;
        QtJournalMenuTest::SetUp();
    }
};
}   // namespace

TEST_F(QtJournalMenuWholeDemoTest, TheDemosOverdueInvoicesAccruePenaltiesThatGenerateAsks)
{
    const QString documents = QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Comp_Id = '1'");
    const QString before = stored(documents);
    QString asked, after;
    const bool ran = runClient([&asked, &after] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Парични постъпления"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Bal_AccountType"))->SetAsInteger(1);
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("G1-0001"));
        bool generate = false;
        whenMenu(QStringLiteral("Генерира плащания"), &generate);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries);
            },
            "the customer's open entries"));
        if (!entries) return;
        EXPECT_TRUE(entries->btnCalculatePenalty->Visible());
        bool marked = false;
        whenMenu(QStringLiteral("Маркирай всички"), &marked);
        EXPECT_TRUE(re::Click(entries->btnMarks));
        EXPECT_TRUE(QtHelpers::waitUntil([&marked] { return marked; }, "all marked"));
        EXPECT_TRUE(re::Click(entries->btnCalculatePenalty));
        EXPECT_TRUE(QtHelpers::waitUntil([entries] { return entries->edPenaltySum->Text().toDouble() > 0; },
                                         "the penalties summed"))
            << entries->edPenaltySum->Text().toStdString();
        // The question answered No; what the screen asks after it (its refresh) is answered No too and kept.
        QtHelpers::whenShown<QMessageBox>([&asked, &after](QMessageBox *box) {
            asked = box->text();
            answer(QMessageBox::No, &after);
            QAbstractButton *no = box->button(QMessageBox::No);
            if (!no || !re::ClickWidget(no)) box->reject();
        });
        EXPECT_TRUE(re::Click(entries->btnGenPenalty));
        EXPECT_TRUE(QtHelpers::waitUntil([&asked] { return !asked.isEmpty(); }, "the question"));
        EXPECT_TRUE(re::PressCloseButton(entries));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGeneratePayments>() == nullptr; }, "closed"));
        if (journal->cdsMaster->State() != dsBrowse) journal->cdsMaster->Cancel();
        journal->cdsMaster->CancelUpdates();
        EXPECT_TRUE(closeByButton(journal));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(asked.contains(QStringLiteral("Желаете ли да продължите?"))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("Неустойки 0."))) << asked.toStdString();
    EXPECT_TRUE(after.isEmpty()) << after.toStdString();
    EXPECT_EQ(stored(documents), before);
}

}   // namespace QtJournalMenuTestUnit

namespace QtJournalMenuTestUnit {

namespace {
// The journal's lines as "Line_No:AppliesToDoc_Id:Amount_LCY", in the grid's order.
QStringList journalLines(TfPaymentJournal *journal)
{
    QStringList lines;
    TDataSet *m = journal->cdsMaster;
    for (m->First(); !m->Eof(); m->Next())
        lines << m->FieldByName(QStringLiteral("Line_No"))->AsString() + u':' +
                m->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString() + u':' +
                m->FieldByName(QStringLiteral("Amount_LCY"))->AsString();
    return lines;
}
}   // namespace

// Two open invoices of a vendor paid by the lines "Генерира плащания" made; the batch saved as the template "Плащане"
// through "Функции"; loaded again through "Функции" → "Зареди шаблон" into the same batch, it adds no line that pays
// an invoice the batch pays already (the user is told which): the lines stay 1 and 2 and the total stays.
TEST_F(QtJournalMenuTest, ALoadedPaymentTemplateGivesEachLineOnce)
{
    Database books;
    books.Open(server->DbPath(), QString());
    books.ExecScript(QStringLiteral(
        "INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, "
        "DocumentType, Gen_PostingType, PostingDate, DueDate, Amount, Opened) VALUES "
        "('1', '1', '6', 'PI-TPL-1', 'PI-TPL-1', 1, 0, '20240601', '20240701', -250.00, 1)"));
    QStringList told, generated, loaded;
    QString total;
    const bool ran = runClient([&] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Плащания фактури"));
        EXPECT_NE(journal, nullptr);
        if (!journal) return;
        // Every message box is answered by its accepting button, its text kept.
        QTimer boxes;
        QList<QPointer<QMessageBox>> seen;
        QObject::connect(&boxes, &QTimer::timeout, [&told, &seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || seen.contains(QPointer<QMessageBox>(box))) return;
            seen << box;
            told << box->text();
            QAbstractButton *b = nullptr;
            for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                    if (!b && box->buttonRole(x) == role) b = x;
            if (!b || !re::ClickWidget(b)) box->reject();
        });
        boxes.start(50);

        // A line of the vendor, its open invoices all taken.
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        journal->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("6"));
        bool generate = false;
        whenMenu(QStringLiteral("Генерира плащания"), &generate);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfEdGeneratePayments *entries = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfEdGeneratePayments>()) != nullptr && re::IsWindowShown(entries);
            },
            "the vendor's open entries"));
        if (!entries) return;
        bool marked = false;
        whenMenu(QStringLiteral("Маркирай всички"), &marked);
        EXPECT_TRUE(re::Click(entries->btnMarks));
        EXPECT_TRUE(QtHelpers::waitUntil([&marked] { return marked; }, "all marked"));
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(entries->dbgMaster)));
        EXPECT_TRUE(re::PressKey(entries, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGeneratePayments>() == nullptr; }, "taken"));
        generated = journalLines(journal);

        // Saved as a template (the lines saved first, as asked).
        bool named = false;
        whenModal(QStringLiteral("Запазване на шаблон"), [&named](QWidget *dialog) {
            QLineEdit *name = dialog->findChild<QLineEdit *>();
            EXPECT_NE(name, nullptr);
            if (!name) return;
            re::ClickWidget(name);
            for (QChar ch : QStringLiteral("Плащане"))
                QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&') == QStringLiteral("Ok")) named = re::ClickWidget(b);
        });
        bool save = false;
        whenMenu(QStringLiteral("Запази, като шаблон"), &save);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        EXPECT_TRUE(QtHelpers::waitUntil([&named] { return named; }, "the template named", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM S_OperationTemplateHeader WHERE Form_Id = 1040 "
                                             "AND Description = 'Плащане'")) == "1";
            },
            "the template stored"));

        // Loaded into the same batch.
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(journal->dbgMaster)));
        bool load = false;
        whenMenu(QStringLiteral("Зареди шаблон"), &load);
        EXPECT_TRUE(re::Click(journal->btnFunctions));
        TfBrTemplateList *list = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&list] { return (list = FindOpenScreen<TfBrTemplateList>()) != nullptr && re::IsWindowShown(list); },
            "the templates' list"));
        if (list) {
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Description"), Variant(QStringLiteral("Плащане")), {}));
            EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->grdMaster)));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        }
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfBrTemplateList>() == nullptr; }, "chosen"));
        EXPECT_TRUE(QtHelpers::waitUntil([&told] { return told.filter(QStringLiteral("PI-TPL-1")).size() == 1; },
                                         "the lines not added told"));
        loaded = journalLines(journal);
        total = journal->edtTotalValue->Text();
        EXPECT_TRUE(closeByButton(journal));
        boxes.stop();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(generated.size(), 2) << generated.join(u' ').toStdString();
    EXPECT_TRUE(generated.join(u' ').contains(QStringLiteral("PI-TPL-1:250"))) << generated.join(u' ').toStdString();
    EXPECT_EQ(loaded, generated);
    EXPECT_EQ(total, "9850.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Line_No || ':' || AppliesToDoc_Id, ' ') FROM (SELECT * FROM "
                                    "G_LJournalLine WHERE Comp_Id = '1' AND JournalBatch_Id = 'ПЛАЩ' ORDER BY "
                                    "Line_No)")),
              "1:PI-2024-0003 2:PI-TPL-1");
}

}   // namespace QtJournalMenuTestUnit
