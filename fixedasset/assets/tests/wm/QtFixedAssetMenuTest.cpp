// The fixed-asset screens in the running client under a real window manager, against the server program, opened from
// the main window's accounting tree as the user opens them (pictures in <build>/screenshots): the asset list and, by
// Ctrl+Enter, the card of an asset with its two books; the fixed-asset journal with its open line; the posted lines;
// the windows close by their close buttons and by Esc. A depreciation of the ledger book from the card's "ДА" menu,
// its dialog answered by keys, handed to the accounting journal (2780) and posted: the asset's entry
// and its ledger entries, the books without fault. A posting group's card opens on its "Реализация" page.
#include "fixedasset/assets/uBrFixedAsset.h"
#include "fixedasset/assets/uCalcAmortization.h"
#include "fixedasset/assets/uEdFixedAsset.h"
#include "fixedasset/books/uEdFABook.h"
#include "fixedasset/journal/uEdDepreciate.h"
#include "fixedasset/journal/uFAJournal.h"

#include "base/formbases/BaseEditGridJournal.h"
#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"

#include "appserver/db/Database.h"
#include "base/connection/uMessageForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QTableView>

namespace QtFixedAssetMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
struct QtHelpers : accountingmenu::QtHelpers {
    using QtTest::waitFocus;
};

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::whenMenu;
};

// The newest shown form of class T (the dialog is no data screen), or nullptr.
template <class T> T *findShown()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

QTableView *tableOf(TwwDBGrid *grid)
{
    QWidget *w = TQtUIService::WidgetOf(grid);
    if (auto *t = qobject_cast<QTableView *>(w)) return t;
    return w ? w->findChild<QTableView *>() : nullptr;
}

// Clicks the control and answers the message boxes it shows, one after the other, a question by its Yes, any other by
// its OK; their texts once `count` were answered (and a moment after, for any further one).
QStringList clickAndAgree(TControl *control, int count)
{
    auto shown = std::make_shared<QStringList>();
    auto seen = std::make_shared<QList<QPointer<QMessageBox>>>();
    auto next = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = next;
    *next = [shown, seen, self](int tries) {
        QTimer::singleShot(20, qApp, [shown, seen, self, tries] {
            auto again = self.lock();
            if (!again) return;
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && !seen->contains(QPointer<QMessageBox>(box))) {
                seen->append(box);
                *shown << box->text();
                QAbstractButton *b = box->button(QMessageBox::Yes);
                if (!b) b = box->button(QMessageBox::Ok);
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0) (*again)(tries - 1);
        });
    };
    (*next)(1500);
    EXPECT_TRUE(re::Click(control));
    EXPECT_TRUE(QtHelpers::waitUntil([shown, count] { return shown->size() >= count; }, "the messages", 20000));
    re::RunEventLoop(300);
    next.reset();
    return *shown;
}

class QtFixedAssetMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("fa-menu-wm")); }
    // Opens a screen by a click on its node of the accounting tree.
    template <class T> static T *openNode(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 3) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(3)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Types the day's digits into the date picker of the form as the keyboard types them (each section filled moves
    // to the next); the day it then holds.
    static QString typeDay(TCustomForm *form, TDateTimePicker *picker, const QString &digits)
    {
        auto *box = qobject_cast<QAbstractSpinBox *>(TQtUIService::WidgetOf(picker));
        if (!box || !QtHelpers::waitFocus(box)) return QString();
        for (QChar ch : digits) re::PressKey(form, Qt::Key(ch.unicode()), Qt::NoModifier, QString(ch));
        re::ProcessPending();
        return DateTimeToQDate(picker->Date()).toString(QStringLiteral("dd.MM.yyyy"));
    }
    // The card of the asset, opened from the list by Ctrl+Enter.
    static TfEdFixedAsset *cardOf(TfBrFixedAsset *assets, const QString &asset)
    {
        if (!assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(asset), {})) return nullptr;
        EXPECT_TRUE(re::Click(assets->dbgMaster));
        if (!assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(asset), {})) return nullptr;
        EXPECT_TRUE(re::PressKey(assets, Qt::Key_Return, Qt::ControlModifier));
        TfEdFixedAsset *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFixedAsset>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        return card;
    }
};
}   // namespace

TEST_F(QtFixedAssetMenuTest, TheAssetsTheirCardAndTheJournalsOpenFromTheMenu)
{
    const bool ran = runClient([&] {
        auto *assets = openNode<TfBrFixedAsset>(QStringLiteral("Списък на дълготрайните активи"));
        ASSERT_NE(assets, nullptr);
        EXPECT_EQ(assets->cdsMaster->RecordCount(), 3);
        ASSERT_TRUE(assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_TRUE(re::Click(assets->dbgMaster));
        ASSERT_TRUE(assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_TRUE(re::PressKey(assets, Qt::Key_Return, Qt::ControlModifier));
        TfEdFixedAsset *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFixedAsset>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ДМА-0001");
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);   // both books
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("fixed_asset_card"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(assets));

        auto *journal = openNode<TfFAJournal>(QStringLiteral("Дневник ДА"));
        ASSERT_NE(journal, nullptr);
        QtHelpers::save(TQtUIService::Grab(journal), QStringLiteral("fixed_asset_journal"));
        EXPECT_TRUE(Menu::closeByEsc(journal));
        auto *posted = openNode<TfPostFAJournal>(QStringLiteral("Осчетоводени редове на дневник ДА"));
        ASSERT_NE(posted, nullptr);
        QtHelpers::save(TQtUIService::Grab(posted), QStringLiteral("fixed_asset_posted"));
        EXPECT_TRUE(Menu::closeByButton(posted));

        // A posting group's card opens on its "Реализация" page.
        auto *groups = openNode<TfBaseBrowseCard>(QStringLiteral("Групи за осчетоводяване на ДА"));
        ASSERT_NE(groups, nullptr);
        EXPECT_TRUE(re::Click(groups->dbgMaster));
        EXPECT_TRUE(re::PressKey(groups, Qt::Key_Return, Qt::ControlModifier));
        TfEdFASetupGroup *group = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&group] { return (group = FindOpenScreen<TfEdFASetupGroup>()) != nullptr && re::IsWindowShown(group); },
            "the posting group's card"));
        ASSERT_NE(group->pcMaster->ActivePage(), nullptr);
        EXPECT_EQ(group->pcMaster->ActivePage()->Caption(), "Реализация");
        QtHelpers::save(TQtUIService::Grab(group), QStringLiteral("fixed_asset_posting_group"));
        EXPECT_TRUE(Menu::closeByEsc(group));
        EXPECT_TRUE(Menu::closeByButton(groups));
    });
    EXPECT_TRUE(ran);
}

// ДМА-0001 is depreciated in the ledger book up to 31.01.2024; on 02.03.2024 one month has passed (32 days / 30.4375):
// 36000 / 60 months = 600.00, debit 603 (the group's depreciation cost) and credit 241 (its depreciation account).
TEST_F(QtFixedAssetMenuTest, TheCardDepreciatesTheLedgerBookThroughTheAccountingJournal)
{
    Database db;
    db.Open(databasePath(), QString());
    TLedgerCheck ledger(db);
    const QString entries = QStringLiteral(
        "SELECT count(*) || ' ' || printf('%.2f', total(Amount)) FROM G_LFAEntry WHERE Comp_Id = '1' AND FA_Id = "
        "'ДМА-0001' AND DepreciationBook_Id = 'СЧЕТОВОДНА' AND PostingDate = '20240302' AND FA_PostingType = 2");
    const bool ran = runClient([&] {
        auto *assets = openNode<TfBrFixedAsset>(QStringLiteral("Списък на дълготрайните активи"));
        ASSERT_NE(assets, nullptr);
        TfEdFixedAsset *card = cardOf(assets, QStringLiteral("ДМА-0001"));
        ASSERT_NE(card, nullptr);
        // The ledger book's line chosen by a click on its row.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("DeprBook_Id"), Variant(QStringLiteral("СЧЕТОВОДНА")), {}));
        QTableView *books = tableOf(card->dbgDetail);
        ASSERT_NE(books, nullptr);
        const int row = card->cdsDetail->RecNo() - 1;
        ASSERT_TRUE(re::ClickWidget(books->viewport(), books->visualRect(books->model()->index(row, 0)).center()));
        ASSERT_EQ(card->cdsDetail->FieldByName(QStringLiteral("DeprBook_Id"))->AsString(), "СЧЕТОВОДНА");

        // "ДА" → "Начисли амортизация"; the dialog shows the last depreciation, the day is typed, "&Ok" clicked.
        bool chosen = false;
        QString shownLast, typedDay;
        Menu::whenMenu(QStringLiteral("Начисли амортизация"), &chosen);
        QtHelpers::when(
            [] {
                auto *d = findShown<TfCalcAmortization>();
                return d && re::ActiveWindowForm() == d;
            },
            [&] {
                auto *d = findShown<TfCalcAmortization>();
                shownLast = d->edLastDateAmortiz->Text();
                typedDay = typeDay(d, d->edPostDate, QStringLiteral("02032024"));
                QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("fixed_asset_depreciation_dialog"));
                EXPECT_TRUE(re::Click(d->btnOk));
            },
            "the depreciation dialog");
        ASSERT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnFA"))));
        // The accounting journal's screen (its class is the accounting package's), opened as 2780.
        TfBaseEditGridJournal *journal = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&journal] {
                journal = FindOpenScreen<TfBaseEditGridJournal>();
                return journal && journal->pblForm_Id == 2780 && re::IsWindowShown(journal) &&
                    journal->cdsMaster->State() == dsInsert;
            },
            "the accounting journal with the prepared line", 15000));
        EXPECT_TRUE(chosen);
        EXPECT_EQ(shownLast, "31.01.2024");
        EXPECT_EQ(typedDay, "02.03.2024");
        EXPECT_EQ(journal->ClassName(), "TfAccountingJournal");
        TDataSet *line = journal->cdsMaster;
        EXPECT_EQ(line->FieldByName(QStringLiteral("AccountType"))->AsInteger(), 4);
        EXPECT_EQ(line->FieldByName(QStringLiteral("Account_Id"))->AsString(), "ДМА-0001");
        EXPECT_EQ(line->FieldByName(QStringLiteral("DeprBook_Id"))->AsString(), "СЧЕТОВОДНА");
        EXPECT_EQ(line->FieldByName(QStringLiteral("Bal_Account_Id"))->AsString(), "241");
        EXPECT_NEAR(line->FieldByName(QStringLiteral("Amount"))->AsFloat(), 600, 1e-9);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("fixed_asset_depreciation_2780"));

        // Posted by "Осчетов..." → "Осчетоводи" (the prepared line saved first) and the question's Yes.
        QString asked;
        bool posted = false;
        Menu::answer(QMessageBox::Yes, &asked);
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &posted);
        // Then the confirmation of the posting, answered by its OK.
        QString confirmed;
        QtHelpers::when(
            [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && box->text().contains(QStringLiteral("успешно"));
            },
            [&confirmed] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                confirmed = box->text();
                QAbstractButton *ok = box->button(QMessageBox::Ok);
                if (!ok || !re::ClickWidget(ok)) box->accept();
            },
            "the posting's confirmation");
        EXPECT_TRUE(re::Click(journal->btnPosting));
        EXPECT_TRUE(
            QtHelpers::waitUntil([&] { return stored(entries) == "1 -600.00"; }, "the depreciation posted", 15000));
        EXPECT_TRUE(posted);
        EXPECT_EQ(asked, "Желаете ли да осчетоводите данните?");
        EXPECT_EQ(confirmed, "Осчетоводяването приключи успешно.");
        if (fMessageForm && re::IsWindowShown(fMessageForm)) EXPECT_TRUE(re::Click(fMessageForm->btnClose));
        EXPECT_TRUE(Menu::closeByEsc(journal));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(assets));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(entries), "1 -600.00");
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT group_concat(GLAccount_Id || ' ' || printf('%.2f/%.2f', DebitAmount, CreditAmount), '; ') "
                  "FROM (SELECT e.* FROM G_LEntry e JOIN G_LFAEntry f ON f.Comp_Id = e.Comp_Id AND f.Document_Id = "
                  "e.Document_Id WHERE f.Comp_Id = '1' AND f.FA_Id = 'ДМА-0001' AND f.PostingDate = '20240302' "
                  "ORDER BY e.DebitAmount DESC)")),
              QStringLiteral("603 600.00/0.00; 241 0.00/600.00"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// In the smallest main window (800x600) the generation opened by the journal's "Функции" → "Генериране на
// амортизации" shows its filter row and buttons whole, nothing cut at the window's edge.
TEST_F(QtFixedAssetMenuTest, TheGenerationShowsItsControlsWholeInTheSmallMainWindow)
{
    const bool ran = runClient(
        [&] {
            auto *journal = openNode<TfFAJournal>(QStringLiteral("Дневник ДА"));
            ASSERT_NE(journal, nullptr);
            bool chosen = false;
            Menu::whenMenu(QStringLiteral("Генериране на амортизации"), &chosen);
            EXPECT_TRUE(re::Click(re::FindControl(journal, QStringLiteral("btnFunctions"))));
            TfEdDepreciate *g = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&g] { return (g = findShown<TfEdDepreciate>()) != nullptr && re::IsWindowShown(g); },
                "the generation shown"));
            EXPECT_TRUE(chosen);
            re::ProcessPending();
            QWidget *window = re::WindowOf(g);
            ASSERT_NE(window, nullptr);
            for (const char *name : {"lToDate", "dtpToDate", "lDeprBook", "dbeDeprBook_Id", "btnGenerate", "btnMarks",
                                     "btnOk", "btnCancel"}) {
                QWidget *w = TQtUIService::WidgetOf(re::FindControl(g, QString::fromLatin1(name)));
                ASSERT_NE(w, nullptr) << name;
                const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
                EXPECT_TRUE(window->rect().contains(at))
                    << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << " in "
                    << window->width() << "x" << window->height();
            }
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("fixed_asset_generation_800x600"));
            EXPECT_TRUE(Menu::closeByEsc(g));
            // The journal's line was put in edit mode for the generation: its close asks, answered No.
            QString asked;
            Menu::answer(QMessageBox::No, &asked);
            EXPECT_TRUE(Menu::closeByButton(journal));
            EXPECT_FALSE(asked.isEmpty());
        },
        QSize(800, 600));
    EXPECT_TRUE(ran);
}

// A seller of company 1 (DEMO, rights group SALES) in the smallest main window: the menu shows him the asset screens
// he may read and not the setup or the journal's folders; the list opens the card; the journal's open line, posted
// by "Осчетов...", is refused on the server for want of the right, the reason shown to him, nothing written; the
// posted journal's "Анулиране" is refused the same way; a book's card, which he may not read, is refused and said.
TEST_F(QtFixedAssetMenuTest, ASellerReadsTheAssetsAndIsRefusedWhatHeMayNotDoAt800x600)
{
    const QString written = QStringLiteral(
        "SELECT (SELECT count(*) FROM G_LFAEntry) || ' ' || (SELECT count(*) FROM G_FAJournalLine) || ' ' || "
        "(SELECT count(*) FROM G_FAJnlLine_Archive WHERE Annul = 1)");
    const QString before = stored(written);
    QStringList nodes, said, serverSaid;
    const bool ran = runClientAs(
        "DEMO", "demo",
        [&] {
            for (int i = 0; i < fMain->Areas.size(); ++i)
                if (fMain->Areas[i].TreeId == 3) fMain->ShowArea(i);
            re::ProcessPending();
            auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(3)));
            ASSERT_NE(tw, nullptr);
            const QList<QTreeWidgetItem *> top =
                tw->findItems(QStringLiteral("Дълготрайни активи"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(top.size(), 1);
            for (int i = 0; i < top.first()->childCount(); ++i) nodes << top.first()->child(i)->text(0);

            auto *assets = openNode<TfBrFixedAsset>(QStringLiteral("Списък на дълготрайните активи"));
            ASSERT_NE(assets, nullptr);
            EXPECT_EQ(assets->cdsMaster->RecordCount(), 3);
            TfEdFixedAsset *card = cardOf(assets, QStringLiteral("ДМА-0001"));
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("fixed_asset_card_seller_800x600"));
            EXPECT_TRUE(Menu::closeByButton(card));
            EXPECT_TRUE(Menu::closeByEsc(assets));

            // Every message box shown from here on, answered: the question by Yes, a refusal by its OK.
            const auto answerAll = [&said](TControl *control) { said << clickAndAgree(control, 1); };
            auto *journal = openNode<TfFAJournal>(QStringLiteral("Дневник ДА"));
            ASSERT_NE(journal, nullptr);
            ASSERT_TRUE(journal->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("FAJ-1-1")), {}));
            const QString provider = journal->cdsMaster->ProviderName();
            bool chosen = false;
            Menu::whenMenu(QStringLiteral("Осчетоводи"), &chosen);
            answerAll(journal->btnPosting);
            EXPECT_TRUE(chosen);
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("fixed_asset_journal_seller_800x600"));
            if (fMessageForm && re::IsWindowShown(fMessageForm)) EXPECT_TRUE(re::Click(fMessageForm->btnClose));
            EXPECT_TRUE(Menu::closeByEsc(journal));

            auto *posted = openNode<TfPostFAJournal>(QStringLiteral("Осчетоводени редове на дневник ДА"));
            ASSERT_NE(posted, nullptr);
            ASSERT_TRUE(posted->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("FAD-1-2")), {}));
            Menu::whenMenu(QStringLiteral("Анулиране"), &chosen);
            answerAll(posted->btnPosting);
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("fixed_asset_posted_seller_800x600"));
            // The server refuses both to his session as well, whatever the screen would let through.
            try {
                Variant result;
                DM->GetServerMethods()->PostFAJournal(provider, false, result);
            } catch (const std::exception &e) {
                serverSaid << QString::fromUtf8(e.what());
            }
            try {
                DM->GetServerMethods()->AnnulFAJournal(QStringLiteral("FAD-1-2"), QStringLiteral("Грешна сума"),
                                                       QDateToDateTime(QDate(2024, 2, 5)));
            } catch (const std::exception &e) {
                serverSaid << QString::fromUtf8(e.what());
            }
            EXPECT_TRUE(Menu::closeByButton(posted));

            auto *books = openNode<TfBaseBrowseCard>(QStringLiteral("Амортизационни книги"));
            ASSERT_NE(books, nullptr);
            EXPECT_GT(books->cdsMaster->RecordCount(), 0);
            QString refused;
            Menu::answer(QMessageBox::Ok, &refused);
            EXPECT_TRUE(re::Click(books->dbgMaster));
            EXPECT_TRUE(re::PressKey(books, Qt::Key_Return, Qt::ControlModifier));
            EXPECT_TRUE(QtHelpers::waitUntil([&refused] { return !refused.isEmpty(); }, "the book's card refused"));
            said << refused;
            EXPECT_EQ(FindOpenScreen<TfEdFABook>(), nullptr);
            EXPECT_TRUE(Menu::closeByEsc(books));
        },
        QSize(800, 600));
    EXPECT_TRUE(ran);
    EXPECT_EQ(nodes,
              (QStringList{QStringLiteral("Списък на дълготрайните активи"), QStringLiteral("Записи ДА"),
                           QStringLiteral("Дневник ДА"), QStringLiteral("Осчетоводени редове на дневник ДА"),
                           QStringLiteral("Амортизационни книги"), QStringLiteral("Групи за осчетоводяване на ДА")}))
        << nodes.join(u'|').toStdString();
    EXPECT_EQ(stored(written), before);
    const QString all = said.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("няма права за приключване на документи"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Нямате право за анулиране на документи в екран 2470")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Нямате право за преглед на екран 2431"))) << all.toStdString();
    const QString server = serverSaid.join(u'\n');
    EXPECT_TRUE(server.contains(QStringLiteral("няма права за осчетоводяване на дневника за дълготрайни активи")))
        << server.toStdString();
    EXPECT_TRUE(server.contains(QStringLiteral("няма права за анулиране"))) << server.toStdString();
}

}   // namespace QtFixedAssetMenuTestUnit
