// The e-shop users in the running client, used through real window events: "eShop Потребители" opened by a click on
// its node of the area "Маркетинг", an account's row clicked, "Парола" clicked; in the dialog the new password and
// its confirmation typed by keys, a mismatch first (the dialog says so and stays open), then "Запази": the server
// keeps the digest of the typed password. The dialog opened again closes by Esc, the list by Esc. A new account made
// in the list by Ins: its name and its contragent's code typed into the cells, the code found by the chooser, which
// fills the contragent; OK saves it.
#include "commerce/eshop/uBreShopUsers.h"
#include "commerce/eshop/uChangeeShopUserPass.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QCryptographicHash>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace QtEShopUsersMenuTestUnit {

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

class QtEShopUsersMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("eshop-menu-qt"));
        writeIni();
    }
    // Clicks the list's row of the account.
    static void clickRow(TfBreShopUsers *list, const QString &id)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        EXPECT_FALSE(d->Eof()) << id.toStdString();
        d->First();
        re::ProcessPending();
        EXPECT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        EXPECT_EQ(d->FieldByName(QStringLiteral("Id"))->AsString(), id);
    }
    static void typeInto(TControl *edit, const QString &text)
    {
        EXPECT_TRUE(re::Click(edit));
        QWidget *w = TQtUIService::WidgetOf(edit);
        EXPECT_TRUE(QtHelpers::waitUntil([w] { return w->hasFocus(); }, "the box focused"));
        Typing::typeText(w, text);
    }
    // Clicks the cell of the current row in the column of the field and types the text as the keyboard does.
    static void typeCell(TfBreShopUsers *list, const char *field, const QString &text)
    {
        QWidget *grid = TQtUIService::WidgetOf(list->dbgMaster);
        auto *view = qobject_cast<QTableView *>(grid);
        if (!view) view = grid->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        const QString label = list->cdsMaster->FieldByName(QString::fromLatin1(field))->DisplayLabel();
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == label) column = c;
        ASSERT_GE(column, 0) << field;
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const QModelIndex at = view->model()->index(row, column);
        // A column beyond the window's width is brought in by clicks on the scroll bar's arrow, as the user does.
        QScrollBar *bar = view->horizontalScrollBar();
        for (int i = 0; i < 20 && !view->viewport()->rect().contains(view->visualRect(at)) && bar->isVisible(); ++i) {
            const QPoint arrow = view->visualRect(at).left() < 0 ? QPoint(4, bar->height() / 2)
                                                                 : QPoint(bar->width() - 4, bar->height() / 2);
            ASSERT_TRUE(re::ClickWidget(bar, arrow));
            re::ProcessPending();
        }
        const QRect cell = view->visualRect(at);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), cell.center())) << field;
        re::ProcessPending();
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            re::PressKey(list, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        }
        re::ProcessPending();
    }
};
}   // namespace

TEST_F(QtEShopUsersMenuTest, ThePasswordTypedInTheDialogIsStoredAsItsDigestAfterAMismatchIsRefused)
{
    const bool ran = runClient([this] {
        auto *list = openFromTree<TfBreShopUsers>(11, s("eShop Потребители"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("eshop_users"));
        clickRow(list, QStringLiteral("g.petrov"));
        auto *button = dynamic_cast<TControl *>(list->FindComponent(QStringLiteral("btnChangePass")));
        ASSERT_NE(button, nullptr);

        auto mismatch = std::make_shared<QString>();
        bool typed = false;
        QtHelpers::when(
            [] {
                auto *d = FindScreen<TfChangeeShopUserPass>();
                return d && re::IsWindowShown(d);
            },
            [&typed, mismatch] {
                auto *d = FindScreen<TfChangeeShopUserPass>();
                typeInto(d->ebxNewPass, QStringLiteral("Shop-2024"));
                typeInto(d->ebxConfirmPass, QStringLiteral("Shop-2025"));
                QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("eshop_password"));
                // The mismatch is said and the dialog stays; the confirmation typed again is saved.
                answer(QMessageBox::Ok, mismatch.get());
                EXPECT_TRUE(re::Click(d->btnOk));
                EXPECT_TRUE(QtHelpers::waitUntil([mismatch] { return !mismatch->isEmpty(); }, "the mismatch said"));
                EXPECT_TRUE(re::IsWindowShown(d));
                d->ebxConfirmPass->SetText(QString());
                typeInto(d->ebxConfirmPass, QStringLiteral("Shop-2024"));
                typed = true;
                EXPECT_TRUE(re::Click(d->btnOk));
            },
            "the password dialog");
        ASSERT_TRUE(re::Click(button));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindScreen<TfChangeeShopUserPass>() == nullptr; },
                                         "the dialog closed by Запази", 15000));
        EXPECT_TRUE(typed);
        EXPECT_TRUE(mismatch->contains(s("не съвпада"))) << mismatch->toStdString();
        const QStringList row = stored(QStringLiteral("SELECT PasswordSalt || '|' || PasswordDigest FROM "
                                                      "N_ContragentEShopSettings WHERE Id = 'g.petrov'"))
                                    .split(u'|');
        ASSERT_EQ(row.size(), 2);
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash((row[0] + QStringLiteral("Shop-2024")).toUtf8(),
                                                               QCryptographicHash::Sha256)
                                          .toHex()),
                  row[1]);

        // Opened again, the dialog closes by Esc and stores nothing; the list closes by Esc.
        const QString digest = row[1];
        QtHelpers::when(
            [] {
                auto *d = FindScreen<TfChangeeShopUserPass>();
                return d && re::IsWindowShown(d) && re::FormInFront() == d;
            },
            [] { EXPECT_TRUE(re::PressKey(FindScreen<TfChangeeShopUserPass>(), Qt::Key_Escape)); },
            "the password dialog again");
        ASSERT_TRUE(re::Click(button));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindScreen<TfChangeeShopUserPass>() == nullptr; },
                                         "the dialog closed by Esc", 15000));
        EXPECT_EQ(stored(QStringLiteral("SELECT PasswordDigest FROM N_ContragentEShopSettings WHERE Id = 'g.petrov'")),
                  digest);
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

TEST_F(QtEShopUsersMenuTest, ANewAccountTakesTheContragentWhoseCodeIsTypedIntoItsCell)
{
    const bool ran = runClient([this] {
        auto *list = openFromTree<TfBreShopUsers>(11, s("eShop Потребители"));
        ASSERT_NE(list, nullptr);
        TDataSet *d = list->cdsMaster;
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([d] { return d->State() == dsInsert; }, "a new account"));
        typeCell(list, "Id", QStringLiteral("agro.dunav"));
        // The code typed, then another cell clicked: the one contragent of the code fills the account's.
        typeCell(list, "Contragent_Code", QStringLiteral("K-0003"));
        typeCell(list, "UserName", s("Стоян Колев"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [d] { return d->FieldByName(QStringLiteral("Contragent_Id"))->AsString() == QLatin1String("3"); },
            "the contragent found by its code"));
        EXPECT_EQ(d->FieldByName(QStringLiteral("Contragent_Name"))->AsString(), s("Агро Дунав ЕООД"));
        EXPECT_EQ(d->FieldByName(QStringLiteral("Contragent_Code"))->AsString(), QStringLiteral("K-0003"));
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("eshop_users_new"));
        EXPECT_TRUE(re::Click(list->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT Contragent_Id || '|' || UserName FROM N_ContragentEShopSettings "
                                             "WHERE Comp_Id = '1' AND Id = 'agro.dunav'")) == s("3|Стоян Колев");
            },
            "the account stored"));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtEShopUsersMenuTestUnit
