// The dealer CRM's windows in the running client of the dealer company, used through real window events: the
// dealer contact list opened from its node of the area "Маркетинг", a contact's card opened by a click and Enter, a
// digit typed into the first name dropped while letters are taken, OK saving the card and the change listed in the
// contact's log; the card opened again closes by Esc and the list by its close button. The after-sale calls: a
// call's row double clicked opens the dialog, a comment typed and "&Приключи" clicked records and closes the call,
// whose row opens nothing any more; the list closes by Esc. The dealer user card: its page "Допълнителни" shows the
// portal's password as typed and the ordering network's masked; Esc closes it, the list its close button.
#include "crm/contacts/uBrContacts.h"
#include "dealer/crm/uEdContactsVostrel.h"
#include "dealer/crm/uEdSaleClientContactVostrel.h"
#include "dealer/crm/uEdUsersVostrel.h"
#include "nomenclatures/users/uBrUsers.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtGui/QWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>

namespace QtDealerCRMMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Typing : QtTest {
    using QtTest::typeText;
};

class QtDealerCRMMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("dealer-crm-menu-qt"));
        writeIni();
        // The administrator of the dealer company keeps the window options of the first company's (the navigation
        // open at its width): the demo leaves his settings of company 2 empty.
        execute(QStringLiteral("UPDATE s_UserSettings SET Settings = (SELECT Settings FROM s_UserSettings WHERE Id = "
                               "'SYSADMIN' AND Comp_Id = '1') WHERE Id = 'SYSADMIN' AND Comp_Id = '2'"));
    }
    // The main window of the dealer company comes up after its start: true once it is on the screen.
    static bool mainExposed()
    {
        const bool shown = QtHelpers::waitUntil(
            [] {
                QWidget *w = TQtUIService::WindowOf(fMain);
                return w && w->windowHandle() && w->windowHandle()->isExposed();
            },
            "the main window on the screen");
        // Its size once it is there, laid out.
        fMain->SetBounds(0, 0, 1280, 800);
        re::RunEventLoop(100);
        return shown;
    }
    static bool clickTab(TfBaseEditMaster *card, const QString &caption)
    {
        QWidget *pager = TQtUIService::WidgetOf(card->pcMaster);
        if (!pager) return false;
        for (QTabBar *bar : pager->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).remove(u'&') == caption) return re::ClickWidget(bar, bar->tabRect(i).center());
        return false;
    }
    // Clicks the row of the list whose field has the value: true when it is the current one.
    static bool clickRow(TDataSet *d, TwwDBGrid *grid, const QString &field, const QString &value, bool doubleClick)
    {
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(field)->AsString() == value) break;
        if (d->Eof()) return false;
        d->First();
        re::ProcessPending();
        const bool clicked = doubleClick ? qtinput::DoubleClick(qtinput::SpotOfRow(grid, row))
                                         : qtinput::Click(qtinput::SpotOfRow(grid, row));
        re::ProcessPending();
        // A double click may have opened a window and read the list again meanwhile.
        return clicked && (doubleClick || d->FieldByName(field)->AsString() == value);
    }
};
}   // namespace

TEST_F(QtDealerCRMMenuTest, ADealerContactEditedByKeysIsSavedByOkAndItsChangeListed)
{
    const bool ran = runClient(
        [this] {
            ASSERT_TRUE(mainExposed());
            auto *list = openFromTree<TfBrContacts>(11, s("Контакти (дилър)"));
            ASSERT_NE(list, nullptr);
            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_contact_list"));
            ASSERT_TRUE(clickRow(list->cdsMaster, list->dbgMaster, QStringLiteral("Id"), s("КТ000002"), false));
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
            TfEdContactsVostrel *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] {
                    return (card = FindOpenScreen<TfEdContactsVostrel>()) != nullptr && re::IsWindowShown(card);
                },
                "the card shown"));

            // The first name: a digit typed is dropped, letters and the hyphen are taken.
            auto *first = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edFirstName")));
            ASSERT_NE(first, nullptr);
            ASSERT_TRUE(re::Click(first));
            auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(first));
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the name box focused"));
            ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
            const struct {
                Qt::Key key;
                const char *text;
            } keys[] = {{Qt::Key_Minus, "-"}, {Qt::Key_7, "7"}, {Qt::Key_A, "Я"}, {Qt::Key_Space, " "}};
            for (const auto &k : keys) ASSERT_TRUE(re::PressKey(card, k.key, Qt::NoModifier, s(k.text)));
            re::ProcessPending();
            EXPECT_EQ(line->text(), s("Ралица-Я"));
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_contact_card"));

            // OK saves and closes the card; the log lists the change.
            ASSERT_TRUE(re::Click(card->btnOk));
            ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdContactsVostrel>() == nullptr; },
                                             "the card closed by OK"));
            EXPECT_EQ(stored(s("SELECT FirstName FROM N_CRMContacts WHERE Comp_Id = '2' AND Id = 'КТ000002'")),
                      s("Ралица-Я"));
            EXPECT_EQ(stored(s("SELECT OldValue || '>' || NewValue FROM N_CRMContactsChangesVostrel WHERE Comp_Id = "
                               "'2' AND CRMContact_Id = 'КТ000002' AND FieldName = 'FirstName'")),
                      s("Ралица>Ралица-Я"));

            // Opened again, the card closes by Esc; the list by its close button.
            ASSERT_TRUE(clickRow(list->cdsMaster, list->dbgMaster, QStringLiteral("Id"), s("КТ000002"), false));
            ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] {
                    return (card = FindOpenScreen<TfEdContactsVostrel>()) != nullptr && re::IsWindowShown(card);
                },
                "the card shown again"));
            // The page "Други" holds the client's socio-demographic data with the department.
            ASSERT_TRUE(clickTab(card, s("Други")));
            for (const char *name : {"edProfession", "edDepartment", "lblDepartment"}) {
                QWidget *w = TQtUIService::WidgetOf(dynamic_cast<TControl *>(card->FindComponent(name)));
                ASSERT_NE(w, nullptr) << name;
                EXPECT_TRUE(QtHelpers::waitUntil([w] { return w->isVisible(); }, name));
            }
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_contact_card_other"));
            ASSERT_TRUE(clickTab(card, s("Общи")));
            // The test drive and the vehicle offer have no screen yet: each button says so.
            auto *testDrive = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("btnSetCalendarRecord")));
            auto *offer = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("btnGenOffer")));
            ASSERT_NE(testDrive, nullptr);
            ASSERT_NE(offer, nullptr);
            QStringList texts;
            EXPECT_TRUE(clickAndAnswer(testDrive, 1, &texts));
            EXPECT_EQ(texts, QStringList{s("Не е регистриран екран с номер 860030")});
            // The contact is the sales user's: the offer warns first.
            EXPECT_TRUE(clickAndAnswer(offer, 2, &texts));
            EXPECT_EQ(texts,
                      (QStringList{s("Внимание - контакта се обслужва от потребител DEMO"),
                                   s("Не е регистриран екран с номер 860241")}));
            EXPECT_TRUE(closeByEsc(card));
            EXPECT_TRUE(closeByButton(list));
        },
        "2");
    EXPECT_TRUE(ran);
}

TEST_F(QtDealerCRMMenuTest, ACallFinishedInItsDialogIsRecordedAndOpensNothingAnyMore)
{
    const bool ran = runClient(
        [this] {
            ASSERT_TRUE(mainExposed());
            auto *calls = openFromTree<TfEdSaleClientContactVostrel>(11, s("Обаждания за щастлив клиент"));
            ASSERT_NE(calls, nullptr);
            QtHelpers::save(TQtUIService::Grab(calls), QStringLiteral("dealer_sale_calls"));
            bool finished = false;
            whenModal(s("Обаждане за щастлив клиент"), [calls, &finished](QWidget *w) {
                TfEditSaleClientContactVostrel *dialog = nullptr;
                for (int i = 0; i < calls->ComponentCount() && !dialog; ++i)
                    dialog = dynamic_cast<TfEditSaleClientContactVostrel *>(calls->Components(i));
                if (!dialog) {
                    ADD_FAILURE() << "no dialog";
                    return;
                }
                QtHelpers::save(w->grab().toImage(), QStringLiteral("dealer_sale_call_dialog"));
                re::Click(dialog->mComment);
                for (const auto &k :
                     {std::pair{Qt::Key_O, "О"}, std::pair{Qt::Key_K, "К"}, std::pair{Qt::Key_Apostrophe, "'"}})
                    re::PressKey(dialog, k.first, Qt::NoModifier, s(k.second));
                re::ProcessPending();
                finished = re::Click(dialog->btnFinish);
            });
            ASSERT_TRUE(clickRow(calls->cdsMaster, calls->dbgMaster, QStringLiteral("Id"), QStringLiteral("2"), true));
            ASSERT_TRUE(QtHelpers::waitUntil([&finished] { return finished; }, "the dialog finished"));
            ASSERT_TRUE(QtHelpers::waitUntil(
                [this] {
                    return stored(QStringLiteral("SELECT Finished FROM D_SaleClientContactVostrel WHERE Id = 2")) ==
                        QLatin1String("1");
                },
                "the call finished"));
            EXPECT_EQ(stored(QStringLiteral("SELECT Comment FROM D_SaleClientContactVostrel WHERE Id = 2")), s("ОК'"));
            // The list was read again: the row shows the call closed, and a double click opens nothing.
            ASSERT_TRUE(QtHelpers::waitUntil(
                [calls] {
                    return calls->cdsMaster->Locate(QStringLiteral("Id"), Variant(2)) &&
                        calls->cdsMaster->FieldByName(QStringLiteral("Finished"))->AsInteger() == 1;
                },
                "the row closed"));
            ASSERT_TRUE(clickRow(calls->cdsMaster, calls->dbgMaster, QStringLiteral("Id"), QStringLiteral("2"), true));
            re::RunEventLoop(300);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_TRUE(closeByEsc(calls));
        },
        "2");
    EXPECT_TRUE(ran);
}

TEST_F(QtDealerCRMMenuTest, TheDealerUserCardShowsTheEditionsAccountsWithTheNetworksPasswordMasked)
{
    const bool ran = runClient(
        [this] {
            ASSERT_TRUE(mainExposed());
            auto *users = openFromTree<TfBrUsers>(11, s("Потребители (дилър)"));
            ASSERT_NE(users, nullptr);
            ASSERT_TRUE(
                clickRow(users->cdsMaster, users->dbgMaster, QStringLiteral("Id"), QStringLiteral("DEMO"), false));
            ASSERT_TRUE(re::PressKey(users, Qt::Key_Return));
            TfEdUsersVostrel *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdUsersVostrel>()) != nullptr && re::IsWindowShown(card); },
                "the card shown"));
            ASSERT_TRUE(clickTab(card, s("Допълнителни")));
            auto box = [card](const char *name) {
                return qobject_cast<QLineEdit *>(
                    TQtUIService::WidgetOf(dynamic_cast<TControl *>(card->FindComponent(QString::fromLatin1(name)))));
            };
            QLineEdit *portal = box("edMyVosterlPassword"), *network = box("edPelvadrumPass");
            ASSERT_NE(portal, nullptr);
            ASSERT_NE(network, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([network] { return network->isVisible(); }, "the page shown"));
            EXPECT_EQ(portal->text(), QStringLiteral("mv-demo-2024"));
            EXPECT_EQ(portal->echoMode(), QLineEdit::Normal);
            EXPECT_EQ(network->text(), QStringLiteral("pv-demo-2024"));
            EXPECT_EQ(network->echoMode(), QLineEdit::Password);
            // The WEQ site's password typed on: saved with the card.
            QLineEdit *weq = box("edWEQWebSitePassword");
            ASSERT_NE(weq, nullptr);
            EXPECT_FALSE(weq->isReadOnly());
            ASSERT_TRUE(re::ClickWidget(weq, weq->rect().center()));
            ASSERT_TRUE(QtHelpers::waitUntil([weq] { return weq->hasFocus(); }, "the WEQ password focused"));
            ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
            Typing::typeText(weq, QStringLiteral("-1"));
            ASSERT_TRUE(QtHelpers::waitUntil([weq] { return weq->text() == QStringLiteral("weq-demo-2024-1"); },
                                             "the WEQ password typed"));
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_user_card"));

            // The edition's marks on the user card's own pages: "Приемчик" and the server messages' option on
            // "Други", the contract reports' right in the group "Vostrel DMS" of "Права"; the receptionist's mark
            // of the demo user taken off by a click and saved by OK.
            auto editorOf = [card](const char *field) {
                const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
                return line ? static_cast<TControl *>(line->Editor) : nullptr;
            };
            auto checkOf = [editorOf](const char *field) {
                TControl *c = editorOf(field);
                return c ? qobject_cast<QCheckBox *>(TQtUIService::WidgetOf(c)) : nullptr;
            };
            ASSERT_TRUE(clickTab(card, s("Права")));
            QCheckBox *reports = checkOf("SendTBCReport");
            ASSERT_NE(reports, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([reports] { return reports->isVisible(); }, "the rights page shown"));
            EXPECT_EQ(reports->text(), s("Изпращане на TBC към Vostrel"));
            EXPECT_TRUE(reports->isChecked());
            EXPECT_EQ(editorOf("SendTBCReport")->Parent()->Caption(), QStringLiteral("Vostrel DMS"));
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_user_card_rights"));
            ASSERT_TRUE(clickTab(card, s("Други")));
            QCheckBox *receptionist = checkOf("isReceptionist"), *serverMessages = checkOf("ShowOnlyServerErrors");
            ASSERT_NE(receptionist, nullptr);
            ASSERT_NE(serverMessages, nullptr);
            ASSERT_TRUE(
                QtHelpers::waitUntil([receptionist] { return receptionist->isVisible(); }, "the page Други shown"));
            EXPECT_EQ(serverMessages->text(), s("Без инф. съобщения от сървъра"));
            EXPECT_TRUE(TQtUIService::WidgetOf(editorOf("SendActivitiesEmail"))->isVisible());
            EXPECT_TRUE(receptionist->isChecked());
            // A click on its box.
            ASSERT_TRUE(re::ClickWidget(receptionist, QPoint(8, receptionist->height() / 2)));
            ASSERT_TRUE(QtHelpers::waitUntil([receptionist] { return !receptionist->isChecked(); }, "taken off"));
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_user_card_other"));
            ASSERT_TRUE(re::Click(card->btnOk));
            ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdUsersVostrel>() == nullptr; },
                                             "the card closed by OK"));
            EXPECT_EQ(stored(QStringLiteral("SELECT isReceptionist || '/' || MyVosterlPassword || '/' || "
                                            "WEQWebSitePassword FROM N_Users WHERE Comp_Id = '2' AND Id = 'DEMO'")),
                      QStringLiteral("0/mv-demo-2024/weq-demo-2024-1"));

            ASSERT_TRUE(
                clickRow(users->cdsMaster, users->dbgMaster, QStringLiteral("Id"), QStringLiteral("DEMO"), false));
            ASSERT_TRUE(re::PressKey(users, Qt::Key_Return));
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdUsersVostrel>()) != nullptr && re::IsWindowShown(card); },
                "the card shown again"));
            EXPECT_TRUE(closeByEsc(card));
            EXPECT_TRUE(closeByButton(users));
        },
        "2");
    EXPECT_TRUE(ran);
}

}   // namespace QtDealerCRMMenuTestUnit
