// The VAT protocol in the running client under a real window manager (openbox on the virtual display of the label
// "xvfb"), against the server program: opened by a click on its node of the accounting menu, posted by the post
// button's menu and the question's Yes, closed by its close button; the posted protocol opened from its node, annulled
// a month later through the "Документ" menu, the annulment dialog (its date typed, its reason typed, OK) and the
// question's Yes; then the sales VAT ledger of the protocol's month still holds it and the next month's its reversal.
// Pictures go to <build>/screenshots.
#include "accounting/vat/uEdProtocol.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>

namespace QtProtocolWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
    using MenuRunTest::whenModal;
};

}   // namespace

class QtProtocolWindowsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("vat-protocol-windows-wm")); }
};

TEST_F(QtProtocolWindowsTest, APostedProtocolAnnulledNextMonthKeepsItsMonthsLedger)
{
    const bool ran = runClient([this] {
        auto *card = Menu::openFromMenu<TfEdProtocol>(QStringLiteral("Протоколи по чл. 163а"));
        EXPECT_NE(card, nullptr);
        if (!card) return;
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "VP-1-0001");
        // One click on the post button drops its menu down; "Осчетоводи" and the question's Yes post the protocol.
        QString asked;
        bool picked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &picked);
        Menu::answer(QMessageBox::Yes, &asked);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] { return stored(QStringLiteral("SELECT Posted FROM D_VATProtocol WHERE Id = 'VP-1-0001'")) == "1"; },
            "the protocol posted"));
        EXPECT_FALSE(asked.isEmpty());
        // Posted, the protocol left the open ones: the card shows none, and its window's close button closes it.
        EXPECT_EQ(card->cdsMaster->RecordCount(), 0);
        EXPECT_TRUE(re::PressCloseButton(card));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdProtocol>() == nullptr; }, "closed"));

        // The posted protocol, annulled on 10.04.2024 through "Документ", the dialog and the question.
        auto *posted = Menu::openFromMenu<TfEdPostProtocol>(QStringLiteral("Осчетоводени протоколи"));
        EXPECT_NE(posted, nullptr);
        if (!posted) return;
        EXPECT_TRUE(posted->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("VP-1-0001")), {}));
        bool dialogDone = false;
        Menu::whenModal(QStringLiteral("Анулиране на документ"), [&dialogDone](QWidget *dialog) {
            QtHelpers::save(dialog->grab().toImage(), QStringLiteral("vat_protocol_annul_dialog"));
            auto *date = dialog->findChild<QDateTimeEdit *>();
            QLineEdit *reason = nullptr;
            for (QLineEdit *e : dialog->findChildren<QLineEdit *>())
                if (!qobject_cast<QDateTimeEdit *>(e->parentWidget())) reason = e;
            EXPECT_TRUE(date && reason);
            if (!date || !reason) return;
            re::ClickWidget(date, QPoint(6, date->height() / 2));
            QWidget *typed = QApplication::focusWidget() ? QApplication::focusWidget() : date;
            // The month stepped up by the arrow key inside it, then the day selected with Shift+Right and typed over,
            // as the keyboard does.
            auto key = [typed](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString()) {
                QTest::sendKeyEvent(QTest::Click, typed, k, text, m);
            };
            key(Qt::Key_Home);
            for (int i = 0; i < 4; ++i) key(Qt::Key_Right);
            key(Qt::Key_Up);
            key(Qt::Key_Home);
            key(Qt::Key_Right, Qt::ShiftModifier);
            key(Qt::Key_Right, Qt::ShiftModifier);
            for (QChar c : QStringLiteral("10")) key(Qt::Key(c.unicode()), Qt::NoModifier, QString(c));
            re::ClickWidget(reason);
            for (QChar ch : QStringLiteral("грешен протокол"))
                QTest::sendKeyEvent(QTest::Click, reason,
                                    ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            Menu::answer(QMessageBox::Yes, nullptr);
            QAbstractButton *ok = nullptr;
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->text().remove(u'&').compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0) ok = b;
            EXPECT_NE(ok, nullptr);
            if (ok) re::ClickWidget(ok);
            dialogDone = true;
        });
        bool annulPicked = false;
        Menu::whenMenu(QString(posted->acAnnulDocument->Caption()).remove(u'&'), &annulPicked);
        EXPECT_TRUE(re::Click(re::FindControl(posted, QStringLiteral("btnDocument"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&annulPicked] { return annulPicked; }, "the annul item clicked"));
        EXPECT_TRUE(QtHelpers::waitUntil([&dialogDone] { return dialogDone; }, "the dialog answered"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT Annul || ' ' || AnnulDate FROM D_VATProtocol WHERE Id = "
                                             "'VP-1-0001'")) == "1 20240410";
            },
            "the protocol annulled on 10.04.2024"));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostProtocol>() == nullptr; }, "closed"));
    });
    EXPECT_TRUE(ran);
    // The ledgers as the server builds them: March keeps the protocol's 33.33, April carries the reversal.
    TTestClient ledger(server->Port());
    ASSERT_EQ(ledger.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    for (const char *month : {"20240301|20240331", "20240401|20240430"}) {
        const QStringList range = QString::fromLatin1(month).split(u'|');
        ASSERT_EQ(ledger.S().ExecuteSQLScript(
                      QStringLiteral("exec usp_GetSalesVATledgerNew '1', '%1', '%1', '%2'").arg(range[0], range[1])),
                  0);
    }
    EXPECT_EQ(
        VarToStr(ledger.Value(QStringLiteral("SELECT group_concat(TaxPeriod || ':' || printf('%.2f', VAT20), ' ') "
                                             "FROM (SELECT * FROM G_VATSalesLedger WHERE Document_Id = "
                                             "'VP-1-0001' ORDER BY TaxPeriod)"))),
        "202403:33.33 202404:-33.33");
}

}   // namespace QtProtocolWindowsTestUnit
