// An asset depreciated in the running client under a real window manager, against the server program, as the user does
// it from the main window's accounting tree: from the asset's card ("ДА" > "Начисли амортизация", the dialog
// "Начисляване амортизация") in the tax book into the fixed-asset journal and in the accounting book into an accounting
// journal; then by the depreciation generation of each journal ("Функции" > "Генериране на амортизации", 3610 from the
// accounting journal, 3615 from the fixed-asset journal) for the month after; every journal posted, and the last
// posted line annulled from the posted lines ("Анулиране", its dialog). The books are checked after each posting and
// the annulment (pictures in <build>/screenshots).
#include "fixedasset/assets/uBrFixedAsset.h"
#include "fixedasset/assets/uCalcAmortization.h"
#include "fixedasset/assets/uEdFixedAsset.h"
#include "fixedasset/journal/uEdDepreciate.h"
#include "fixedasset/journal/uFAJournal.h"

#include "base/formbases/BaseEditGridJournal.h"
#include "appserver/db/Database.h"
#include "base/connection/uMessageForm.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QPointer>

#include <memory>

namespace QtFixedAssetChainTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::whenMenu;
    using MenuRunTest::whenModal;
};

template <class T> T *shown(const char *what)
{
    T *screen = nullptr;
    QtHelpers::waitUntil([&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
                         what);
    return screen;
}

// The accounting journal (the accounting package's screen), among the open screens by its class.
TfBaseEditGridJournal *accountingJournal()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfBaseEditGridJournal *>(Screen()->Forms(i)))
            if (f->ClassName() == QLatin1String("TfAccountingJournal") && re::IsWindowShown(f)) return f;
    return nullptr;
}

template <class T> T *openForm()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i))) return f;
    return nullptr;
}

// Answers every message box while it runs (a question with Yes, any other with OK) and keeps their texts.
class Answering {
public:
    Answering() : m_texts(std::make_shared<QStringList>()), m_alive(std::make_shared<bool>(true)) { next(); }
    ~Answering() { *m_alive = false; }
    QStringList texts() const { return *m_texts; }

private:
    void next()
    {
        auto texts = m_texts;
        auto alive = m_alive;
        QTimer::singleShot(30, qApp, [this, texts, alive] {
            if (!*alive) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (!m_seen.contains(box)) {
                    m_seen << box;
                    *texts << box->text();
                    QAbstractButton *b = box->button(QMessageBox::Yes);
                    for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                        for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                            if (!b && box->buttonRole(x) == role) b = x;
                    if (!b || !re::ClickWidget(b)) box->reject();
                }
            }
            next();
        });
    }
    std::shared_ptr<QStringList> m_texts;
    std::shared_ptr<bool> m_alive;
    QList<QPointer<QMessageBox>> m_seen;
};

// The posting of a journal by its button "Осчетов..." > "Осчетоводи", every message answered; true once done holds.
bool post(TfBaseEditGridJournal *journal, const std::function<bool()> &done, QStringList *said)
{
    Answering answers;
    bool picked = false;
    Menu::whenMenu(QStringLiteral("Осчетоводи"), &picked);
    EXPECT_TRUE(re::Click(journal->btnPosting));
    const bool posted = QtHelpers::waitUntil(done, "the journal posted", 30000);
    re::RunEventLoop(300);   // the posting's last messages
    if (said) *said = answers.texts();
    if (fMessageForm && fMessageForm->Visible()) re::PressCloseButton(fMessageForm);
    return picked && posted;
}

// The card's "ДА" > "Начисли амортизация" for its current book, the dialog answered with the day.
void depreciateFromCard(TfEdFixedAsset *card, const QDate &day, QString *lastShown)
{
    Menu::whenModal(QStringLiteral("Начисляване амортизация"), [day, lastShown](QWidget *) {
        auto *d = openForm<TfCalcAmortization>();
        ASSERT_NE(d, nullptr);
        *lastShown = d->edLastDateAmortiz->Text();
        d->edPostDate->SetDate(QDateToDateTime(day));
        EXPECT_TRUE(re::Click(d->btnOk));
    });
    bool picked = false;
    Menu::whenMenu(QStringLiteral("Начисли амортизация"), &picked);
    auto *button = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("btnFA")));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(re::Click(button));
    EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the card's command"));
}

// A journal's "Функции" > "Генериране на амортизации" up to the day in the book, every proposed line handed back.
void generate(TCustomForm *journal, const QDate &day, const QString &book, int *proposed)
{
    bool picked = false;
    Menu::whenMenu(QStringLiteral("Генериране на амортизации"), &picked);
    auto *functions = dynamic_cast<TControl *>(journal->FindComponent(QStringLiteral("btnFunctions")));
    ASSERT_NE(functions, nullptr);
    EXPECT_TRUE(re::Click(functions));
    auto *g = shown<TfEdDepreciate>("the depreciation generation shown");
    ASSERT_NE(g, nullptr);
    g->dtpToDate->SetDate(QDateToDateTime(day));
    if (g->cdsMaster->State() == dsBrowse) {
        if (g->cdsMaster->IsEmpty())
            g->cdsMaster->Append();
        else
            g->cdsMaster->Edit();
    }
    g->cdsMaster->FieldByName(QStringLiteral("HeaderDeprBook_Id"))->SetAsString(book);
    auto *button = dynamic_cast<TControl *>(g->FindComponent(QStringLiteral("btnGenerate")));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(re::Click(button));
    EXPECT_TRUE(QtHelpers::waitUntil([g] { return g->cdsMaster->RecordCount() > 0; }, "the proposal"));
    *proposed = g->cdsMaster->RecordCount();
    QtHelpers::save(TQtUIService::Grab(g), QStringLiteral("fixed_asset_chain_generation"));
    EXPECT_TRUE(re::Click(g->btnOk));
    EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdDepreciate>() == nullptr; }, "handed back"));
}

class QtFixedAssetChainTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("fa-chain-wm")); }
    QString bookValue(const char *book)
    {
        return stored(QStringLiteral("SELECT printf('%.2f', sBookValue) FROM G_LFAEntry_1 WHERE sLevel = 1 AND "
                                     "fComp_Id = '1' AND fFA_Id = 'ДМА-0001' AND fDepreciationBook_Id = '%1'")
                          .arg(QString::fromUtf8(book)));
    }
    QString deprOn(const char *book, const char *day)
    {
        return stored(QStringLiteral("SELECT printf('%.2f', abs(sum(Amount))) FROM G_LFAEntry WHERE Comp_Id = '1' "
                                     "AND FA_PostingType = 2 AND FA_Id = 'ДМА-0001' AND DepreciationBook_Id = '%1' AND "
                                     "PostingDate = '%2' AND "
                                     "Reversal = 0")
                          .arg(QString::fromUtf8(book), QString::fromLatin1(day)));
    }
};
}   // namespace

TEST_F(QtFixedAssetChainTest, AnAssetIsDepreciatedFromItsCardAndByBothGenerationsPostedAndAnnulled)
{
    Database db;
    db.Open(databasePath(), QString());
    TLedgerCheck ledger(db);
    const QString taxBefore = bookValue("ДАНЪЧНА"), accBefore = bookValue("СЧЕТОВОДНА");
    QMap<QString, qint64> beforeMarch;
    QString marchFaBookValue;
    const bool ran = runClient([&] {
        auto *assets = ServerMenuRunTest::openNode<TfBrFixedAsset>(3, QStringLiteral("Списък на дълготрайните активи"));
        ASSERT_NE(assets, nullptr);
        ASSERT_TRUE(assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_TRUE(re::Click(assets->dbgMaster));
        ASSERT_TRUE(assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_TRUE(re::PressKey(assets, Qt::Key_Return, Qt::ControlModifier));
        auto *card = shown<TfEdFixedAsset>("the card shown");
        ASSERT_NE(card, nullptr);

        // The tax book (journal mode) from 31.01 to 29.02: 36000 x 0.00055 x 29 days into the fixed-asset journal.
        QString last;
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("DeprBook_Id"), Variant(QStringLiteral("ДАНЪЧНА")), {}));
        depreciateFromCard(card, QDate(2024, 2, 29), &last);
        EXPECT_EQ(last, "31.01.2024");
        auto *fa = shown<TfFAJournal>("the fixed-asset journal shown");
        ASSERT_NE(fa, nullptr);
        EXPECT_NEAR(fa->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat(), 574.2, 1e-9);
        QtHelpers::save(TQtUIService::Grab(fa), QStringLiteral("fixed_asset_chain_journal"));
        EXPECT_TRUE(re::PressKey(fa, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM G_FAJournalLine WHERE Account_Id = 'ДМА-0001' AND "
                                             "Amount = 574.2")) == "1";
            },
            "the journal line saved"));
        EXPECT_TRUE(post(
            fa, [this] { return deprOn("ДАНЪЧНА", "20240229") == "574.20"; }, nullptr));
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_TRUE(Menu::closeByEsc(fa));

        // The accounting book (ledger mode) from 31.01 to 01.03, one month (30 days): 36000 / 60 months into an
        // accounting journal.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("DeprBook_Id"), Variant(QStringLiteral("СЧЕТОВОДНА")), {}));
        depreciateFromCard(card, QDate(2024, 3, 1), &last);
        EXPECT_EQ(last, "31.01.2024");
        TfBaseEditGridJournal *acc = nullptr;
        QtHelpers::waitUntil([&acc] { return (acc = accountingJournal()) != nullptr; }, "the accounting journal shown");
        ASSERT_NE(acc, nullptr);
        EXPECT_NEAR(acc->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat(), 600, 1e-9);
        EXPECT_EQ(acc->cdsMaster->FieldByName(QStringLiteral("AccountType"))->AsInteger(), 4);
        QtHelpers::save(TQtUIService::Grab(acc), QStringLiteral("fixed_asset_chain_accounting_journal"));
        EXPECT_TRUE(re::PressKey(acc, Qt::Key_S, Qt::ControlModifier));
        QStringList said;
        EXPECT_TRUE(post(
            acc, [this] { return deprOn("СЧЕТОВОДНА", "20240301") == "600.00"; }, &said))
            << said.join(u'|').toStdString();
        EXPECT_EQ(ledger.Faults(), QStringList());

        // The next month in the accounting book by the accounting journal's generation (3610), up to 01.04.
        int proposed = 0;
        generate(acc, QDate(2024, 4, 1), QStringLiteral("СЧЕТОВОДНА"), &proposed);
        EXPECT_GE(proposed, 1);
        ASSERT_TRUE(acc->cdsMaster->Locate(QStringLiteral("Account_Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_NEAR(acc->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat(), 600, 1e-9);
        EXPECT_TRUE(re::PressKey(acc, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(post(
            acc, [this] { return deprOn("СЧЕТОВОДНА", "20240401") == "600.00"; }, &said))
            << said.join(u'|').toStdString();
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_TRUE(re::PressKey(acc, Qt::Key_Escape));
        EXPECT_TRUE(
            QtHelpers::waitUntil([] { return accountingJournal() == nullptr; }, "the accounting journal closed"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(assets));

        // March in the tax book by the fixed-asset journal's generation (3615): 36000 x 0.00055 x 31 days.
        fa = ServerMenuRunTest::openNode<TfFAJournal>(3, QStringLiteral("Дневник ДА"));
        ASSERT_NE(fa, nullptr);
        generate(fa, QDate(2024, 3, 31), QStringLiteral("ДАНЪЧНА"), &proposed);
        EXPECT_GE(proposed, 1);
        ASSERT_TRUE(fa->cdsMaster->Locate(QStringLiteral("Account_Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_NEAR(fa->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat(), 613.8, 1e-9);
        EXPECT_TRUE(re::PressKey(fa, Qt::Key_S, Qt::ControlModifier));
        beforeMarch = ledger.Balances();
        marchFaBookValue = bookValue("ДАНЪЧНА");
        EXPECT_TRUE(post(
            fa, [this] { return deprOn("ДАНЪЧНА", "20240331") == "613.80"; }, nullptr));
        EXPECT_EQ(ledger.Faults(), QStringList());
        EXPECT_TRUE(Menu::closeByEsc(fa));

        // The March line annulled from the posted lines on its own day.
        auto *posted =
            ServerMenuRunTest::openNode<TfPostFAJournal>(3, QStringLiteral("Осчетоводени редове на дневник ДА"));
        ASSERT_NE(posted, nullptr);
        const QString id = stored(QStringLiteral("SELECT Id FROM G_FAJnlLine_Archive WHERE Account_Id = 'ДМА-0001' "
                                                 "AND PostingDate = '20240331'"));
        ASSERT_FALSE(id.isEmpty());
        EXPECT_TRUE(re::Click(posted->dbgMaster));
        ASSERT_TRUE(posted->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        Menu::whenModal(QStringLiteral("Анулиране на документ"), [](QWidget *) {
            auto *d = openForm<TfEdAnnulDocument>();
            ASSERT_NE(d, nullptr);
            d->eAnnulReason->SetText(QStringLiteral("Грешен период"));
            EXPECT_TRUE(re::Click(d->btnOK));
        });
        {
            Answering answers;
            bool picked = false;
            Menu::whenMenu(QStringLiteral("Анулиране"), &picked);
            EXPECT_TRUE(re::Click(posted->btnPosting));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [this, &id] {
                    return stored(QStringLiteral("SELECT Annul FROM G_FAJnlLine_Archive WHERE Id = '%1'").arg(id)) ==
                        "1";
                },
                "the line annulled"))
                << answers.texts().join(u'|').toStdString();
        }
        QtHelpers::save(TQtUIService::Grab(posted), QStringLiteral("fixed_asset_chain_annulled"));
        EXPECT_TRUE(Menu::closeByButton(posted));
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Restored(beforeMarch), QStringList());
    // The tax book back to its value before March; each book down by what stands posted.
    EXPECT_EQ(bookValue("ДАНЪЧНА"), marchFaBookValue);
    EXPECT_NEAR(bookValue("ДАНЪЧНА").toDouble(), taxBefore.toDouble() - 574.2, 0.001);
    EXPECT_NEAR(bookValue("СЧЕТОВОДНА").toDouble(), accBefore.toDouble() - 1200, 0.001);
}

}   // namespace QtFixedAssetChainTestUnit
