// The contact list and card in the running client, used through real window events: the list opened by a click on
// its node of the area "Маркетинг", a contact's row clicked and Enter pressed opens its card; in the office phone's
// box a letter and a hyphen typed do not appear while digits, ";" and "+" do; on the page "Характеристики" a
// characteristic is checked by a click on its box; the button OK saves and closes the card, and the server keeps the
// phone and the characteristics; the card opened again closes by Esc. Three contacts marked by Ctrl and clicks,
// "Функции", "Изпрати eMail " opens the mail composer with their addresses in marking order, those without one left
// out; the composer closes by Esc, the list by its close button.
#include "crm/contacts/uBrContacts.h"
#include "crm/contacts/uEdContacts.h"
#include "base/office/uSendMail.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTabBar>

namespace QtContactMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtContactMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("contact-menu-qt"));
        writeIni();
    }
    // Opens a screen by a click on its node of the area "Маркетинг" (tree 11).
    template <class T> static T *openFromMarketing(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 11) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(11)));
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
    // Clicks the list's row of the contact and presses Enter: the contact's card, once shown.
    static TfEdContacts *openCard(TfBrContacts *list, const QString &id)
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
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdContacts *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdContacts>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        return card;
    }
    // Scrolls the window's scrolled parts until the widget is in view, as the user scrolls to it.
    static void scrollTo(QWidget *widget)
    {
        for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) area->ensureWidgetVisible(widget, 0, 0);
        re::ProcessPending();
    }
    static bool clickTab(TfEdContacts *card, const QString &caption)
    {
        QWidget *pager = TQtUIService::WidgetOf(card->pcMaster);
        if (!pager) return false;
        for (QTabBar *bar : pager->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).remove(u'&') == caption) return re::ClickWidget(bar, bar->tabRect(i).center());
        return false;
    }
};
}   // namespace

TEST_F(QtContactMenuTest, APhoneAndACharacteristicAreSavedByOkAndThreeMarkedContactsAreMailed)
{
    execute(s("UPDATE N_CRMContacts SET EMail = NULL WHERE Comp_Id = '1' AND Id = 'КТ000003'"));
    const bool ran = runClient([this] {
        auto *list = openFromMarketing<TfBrContacts>(s("Контакти"));
        ASSERT_NE(list, nullptr);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("crm_contact_list"));
        TfEdContacts *card = openCard(list, s("КТ000002"));
        ASSERT_NE(card, nullptr);

        // The office phone: the box's text at its end, then a letter, a hyphen, a digit, ";" and "+".
        auto *phone = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edPhone_Office")));
        ASSERT_NE(phone, nullptr);
        ASSERT_TRUE(re::Click(phone));
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(phone));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the phone box focused"));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_End));
        const struct {
            Qt::Key key;
            const char *text;
        } keys[] = {{Qt::Key_A, "a"},         {Qt::Key_Minus, "-"}, {Qt::Key_7, "7"},
                    {Qt::Key_Semicolon, ";"}, {Qt::Key_Plus, "+"},  {Qt::Key_9, "9"}};
        for (const auto &k : keys) ASSERT_TRUE(re::PressKey(card, k.key, Qt::NoModifier, QString::fromLatin1(k.text)));
        re::ProcessPending();
        EXPECT_EQ(line->text(), QStringLiteral("0526013317;+9"));

        // The page of the characteristics: "Ключов клиент" checked by a click.
        ASSERT_TRUE(clickTab(card, s("Характеристики")));
        auto *checks = qobject_cast<QListWidget *>(TQtUIService::WidgetOf(card->cboxListCharacteristic));
        ASSERT_NE(checks, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([checks] { return checks->isVisible() && checks->count() == 3; },
                                         "the characteristics shown"));
        // The list's items are made again whenever the checks change: each is found by its text when it is needed.
        const auto keyItem = [checks]() -> QListWidgetItem * {
            for (int i = 0; i < checks->count(); ++i)
                if (checks->item(i)->text() == s("Ключов клиент")) return checks->item(i);
            return nullptr;
        };
        ASSERT_NE(keyItem(), nullptr);
        EXPECT_EQ(keyItem()->checkState(), Qt::Unchecked);
        // The card's pages scroll: the list is brought into view as the user scrolls to it.
        scrollTo(checks);
        // A click on the item's check box.
        QStyleOptionViewItem box;
        box.initFrom(checks);
        box.rect = checks->visualItemRect(keyItem());
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect indicator = checks->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, checks);
        ASSERT_TRUE(re::ClickWidget(checks->viewport(), indicator.center()));
        ASSERT_TRUE(
            QtHelpers::waitUntil([keyItem] { return keyItem() && keyItem()->checkState() == Qt::Checked; }, "checked"));
        EXPECT_EQ(card->cdsMaster->State(), dsEdit);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("crm_contact_card"));

        // OK saves and closes the card.
        scrollTo(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdContacts>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT Phone_Office FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000002'")),
                  QStringLiteral("0526013317;+9"));
        EXPECT_EQ(stored(s("SELECT Characteristics FROM N_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000002'")),
                  s("'БЮЛ','КЛЮЧ'"));

        // Opened again, the card closes by Esc; the list by its close button.
        card = openCard(list, s("КТ000002"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(closeByEsc(card));

        // Three contacts marked, one of them (КТ000003) without an address.
        TDataSet *d = list->cdsMaster;
        auto rowOf = [d](const QString &id) {
            int row = 0;
            for (d->First(); !d->Eof(); d->Next(), ++row)
                if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
            d->First();
            return row;
        };
        for (const char *id : {"КТ000004", "КТ000003", "КТ000001"}) {
            const int row = rowOf(s(id));
            re::ProcessPending();
            ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row), Qt::LeftButton, Qt::ControlModifier));
            re::ProcessPending();
        }
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->dbgMaster->SelectedCount() == 3; }, "three marked"));
        bool chosen = false;
        whenMenu(s("Изпрати eMail "), &chosen);
        ASSERT_TRUE(re::Click(list->btnFunctions.get()));
        ASSERT_TRUE(QtHelpers::waitUntil([&chosen] { return chosen; }, "the menu's item chosen"));
        TfSendMail *composer = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&composer] { return (composer = FindOpenScreen<TfSendMail>()) != nullptr && re::IsWindowShown(composer); },
            "the mail composer shown"));
        EXPECT_EQ(composer->edtRecipient->Text(), s("s.todorova@balkanlog.bg;n.stoyanov@trakia-trade.bg"));
        QtHelpers::save(TQtUIService::Grab(composer), QStringLiteral("crm_contacts_mail"));
        EXPECT_TRUE(closeByEsc(composer));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtContactMenuTestUnit
