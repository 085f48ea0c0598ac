// The people screens against the real application server with real clicks and keys (Qt renderer; pictures in
// <build>/screenshots): the user list moved through and its card opened by Enter, the employee's "Блокиран" clicked
// and its question answered, the sales person card and the commissions, the e-mail account's password typed; each
// window closed by its close button and by Esc (its save question answered No), no window left behind.
#include "UsersFixture.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPeopleScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

class QtPeopleScreensTest : public UsersServerTest {
protected:
    void SetUp() override
    {
        UsersServerTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        UsersServerTest::TearDown();
    }
    // Opens the screen (filtered on one field's value when given) and waits until its window is shown.
    template <class T> T *shown(int formId, const char *field = nullptr, const QString &value = QString())
    {
        T *f = open<T>(formId, field, value);
        if (!f) return nullptr;
        f->SetBounds(30, 30, 820, 620);
        EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the window shown"));
        return f;
    }
    // A click on row 1 of the grid makes its record current; Down moves to the next one.
    static void clickAndMove(TCustomForm *form, TwwDBGrid *grid, TDataSet *data)
    {
        ASSERT_GE(data->RecordCount(), 3);
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(grid, 1)));
        ASSERT_TRUE(Kit::waitUntil([data] { return data->RecNo() == 2; }, "the clicked row current"));
        ASSERT_TRUE(re::PressKey(form, Qt::Key_Down));
        ASSERT_TRUE(Kit::waitUntil([data] { return data->RecNo() == 3; }, "the next row current"));
    }
    // Answers the message box that comes next by a click on the answer's button; its text goes to *seen.
    static void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }
    // Closed: freed, or hidden when the list that opened it keeps it for its next record.
    template <class T> static bool gone()
    {
        T *f = FindOpenScreen<T>();
        return !f || !re::IsWindowShown(f);
    }
    template <class T> static void closesByEsc(T *f)
    {
        // The keys reach the window once it is the active one (the server program answers from another process).
        ASSERT_TRUE(Kit::waitUntil([f] { return re::ActiveWindowForm() == f; }, "the window active"));
        if (TWinControl *c = f->ActiveControl()) Kit::waitFocus(TQtUIService::WidgetOf(c));
        EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([] { return gone<T>(); }, "closed by Esc"));
    }
    template <class T> static void closesByButton(T *f)
    {
        EXPECT_TRUE(re::PressCloseButton(f));
        ASSERT_TRUE(Kit::waitUntil([] { return gone<T>(); }, "closed by its button"));
    }
    // A click on a check box's box (its left end), as the user ticks it.
    static bool tick(TfBase *f, const char *field)
    {
        QWidget *w = TQtUIService::WidgetOf(editorOf(f, field));
        return w && re::ClickWidget(w, QPoint(8, w->height() / 2));
    }
    static TControl *editorOf(TfBase *f, const char *field)
    {
        return static_cast<TControl *>(f->FieldLine(QString::fromLatin1(field))->Editor);
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtPeopleScreensTest, TheUserListMovesByMouseAndKeysOpensTheCardByEnterAndBothCloseByButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    auto *list = shown<TfBrUsers>(424);
    ASSERT_NE(list, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(list), QStringLiteral("users_list"));
    clickAndMove(list, list->dbgMaster, list->cdsMaster);
    EXPECT_EQ(text(list->cdsMaster, "Id"), "MARIA");
    ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
    TfEdUsers *card = nullptr;
    ASSERT_TRUE(Kit::waitUntil([&card] { return (card = FindOpenScreen<TfEdUsers>()) != nullptr; }, "the card"));
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
    EXPECT_EQ(text(card->cdsMaster, "Id"), "MARIA");
    EXPECT_EQ(column(card->cdsDetail, "UserRights_Id"), "STORE");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("user_card"));
    // A click into the employee's code and Down to the next editor.
    TControl *employee = editorOf(card, "Employee_Id");
    ASSERT_TRUE(re::Click(employee));
    ASSERT_TRUE(Kit::waitUntil([card, employee] { return card->ActiveControl() == employee; }, "focus in it"));
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Down));
    ASSERT_TRUE(Kit::waitUntil([card, employee] { return card->ActiveControl() != employee; }, "focus moved"));
    closesByEsc(card);
    ASSERT_TRUE(Kit::waitUntil([list] { return re::ActiveWindowForm() == list; }, "the list active again"));
    ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([&card] { return (card = FindOpenScreen<TfEdUsers>()) != nullptr; }, "the card"));
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
    closesByButton(card);
    ASSERT_TRUE(Kit::waitUntil([list] { return re::ActiveWindowForm() == list; }, "the list active again"));
    closesByEsc(list);
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUsers>() + CountScreens<TfEdUsers>() == 0; },
                               "the list and its card freed"));
    list = shown<TfBrUsers>(424);
    ASSERT_NE(list, nullptr);
    closesByButton(list);
    EXPECT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrUsers>() == 0; }, "the list freed"));
}

TEST_F(QtPeopleScreensTest, TheEmployeesBlockedIsClickedItsQuestionAnsweredAndTheCardClosesByButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    auto *card = shown<TfEdEmployee>(415, "N_Employee.Id", QStringLiteral("2"));
    ASSERT_NE(card, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("employee_card"));
    // The tick asks; No keeps IVAN active.
    QString asked;
    answerWith(mbNo, &asked);
    ASSERT_TRUE(tick(card, "Blocked"));
    ASSERT_TRUE(Kit::waitUntil([&asked] { return !asked.isEmpty(); }, "the question answered"));
    EXPECT_TRUE(asked.contains(QStringLiteral("блокирате"))) << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Is_Active FROM N_Users WHERE Id = 'IVAN' AND Comp_Id = '1'")), "1");
    // The close button with the tick unsaved asks to save; No drops it.
    QString save;
    answerWith(mbNo, &save);
    EXPECT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdEmployee>() == nullptr; }, "closed by its button"));
    EXPECT_TRUE(save.contains(QStringLiteral("запишете"))) << save.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Blocked FROM N_Employee WHERE Id = '2' AND Comp_Id = '1'")), "0");
    card = shown<TfEdEmployee>(415, "N_Employee.Id", QStringLiteral("2"));
    ASSERT_NE(card, nullptr);
    // A click into the name's editor and Down to the next editor.
    TControl *name = editorOf(card, "Name");
    ASSERT_TRUE(re::Click(name));
    ASSERT_TRUE(Kit::waitUntil([card, name] { return card->ActiveControl() == name; }, "focus in the name"));
    ASSERT_TRUE(re::PressKey(card, Qt::Key_Down));
    ASSERT_TRUE(Kit::waitUntil([card, name] { return card->ActiveControl() != name; }, "focus moved"));
    closesByEsc(card);
}

TEST_F(QtPeopleScreensTest, TheSalesPersonAndTheCommissionsAreWorkedByMouseAndKeysAndCloseByEscAndByButton)
{
    login("SYSADMIN", "admin");
    auto *person = shown<TfEdSalesPerson>(426, "N_SalesPerson.Id", QStringLiteral("ТП-01"));
    ASSERT_NE(person, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(person), QStringLiteral("sales_person_card"));
    ASSERT_TRUE(tick(person, "Blocked"));
    ASSERT_TRUE(Kit::waitUntil([person] { return person->cdsMaster->State() == dsEdit; }, "the tick in the record"));
    QString save;
    answerWith(mbNo, &save);
    EXPECT_TRUE(re::PressCloseButton(person));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdSalesPerson>() == nullptr; }, "closed by its button"));
    EXPECT_TRUE(save.contains(QStringLiteral("запишете"))) << save.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Blocked FROM N_SalesPerson WHERE Id = 'ТП-01'")), "0");
    person = shown<TfEdSalesPerson>(426, "N_SalesPerson.Id", QStringLiteral("ТП-01"));
    ASSERT_NE(person, nullptr);
    closesByEsc(person);

    auto *commissions = shown<TfSalesPersonCommission>(3280);
    ASSERT_NE(commissions, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(commissions), QStringLiteral("sales_person_commissions"));
    clickAndMove(commissions, commissions->dbgMaster, commissions->cdsMaster);
    closesByEsc(commissions);
    commissions = shown<TfSalesPersonCommission>(3280);
    ASSERT_NE(commissions, nullptr);
    closesByButton(commissions);
}

TEST_F(QtPeopleScreensTest, TheEmailAccountsPasswordIsTypedMaskedAndTheCardClosesByButtonAndByEsc)
{
    login("DEMO", "demo");
    auto *card = shown<TfEdEmailAccount>(427);
    ASSERT_NE(card, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("email_account_card"));
    ASSERT_TRUE(
        card->cdsMaster->Locate(QStringLiteral("Account_Id"), Variant(QStringLiteral("demo.trade@abv.bg")), {}));
    TControl *password = editorOf(card, "Password");
    ASSERT_TRUE(re::Click(password));
    ASSERT_TRUE(Kit::waitUntil([card, password] { return card->ActiveControl() == password; }, "focus in it"));
    for (QChar c : QStringLiteral("abc")) {
        EXPECT_TRUE(re::PressKey(card, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
        re::ProcessPending();
    }
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsMaster->State() == dsEdit; }, "the record in edit"));
    QString save;
    answerWith(mbNo, &save);
    EXPECT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdEmailAccount>() == nullptr; }, "closed by its button"));
    EXPECT_TRUE(save.contains(QStringLiteral("запишете"))) << save.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_EMailAccount WHERE Account_Id = 'demo.trade@abv.bg' AND "
                                    "Password IS NULL")),
              "1");
    card = shown<TfEdEmailAccount>(427);
    ASSERT_NE(card, nullptr);
    closesByEsc(card);
}

}   // namespace QtPeopleScreensTestUnit
