// The e-shop users in the running client, used through real window events: "eShop Потребители" opened by a click on
// its node of the area "Маркетинг", an account's row clicked, "Парола" clicked; in the dialog the new password and
// its confirmation typed by keys, a mismatch first (the dialog says so and stays open), then "Запази": the server
// keeps the digest of the typed password. The dialog opened again closes by Esc, the list by Esc.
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

}   // namespace QtEShopUsersMenuTestUnit
