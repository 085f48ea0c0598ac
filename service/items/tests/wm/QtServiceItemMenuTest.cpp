// The service item list and card in the running client against the server program, used through real window
// events under a window manager: the list opened by a click on its node of the area "Продажби" (folder "Сервиз"),
// a vehicle's row clicked and Enter pressed opens its card; in the registration number's box a hyphen and a
// Cyrillic letter typed do not appear while Latin letters, digits and blanks do; OK saves and closes the card and
// the server keeps the number upper-cased; the card opened again closes by Esc and the list by its close button.
#include "service/items/uServiceItem.h"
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
#include <QtWidgets/QScrollArea>

namespace QtServiceItemMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtServiceItemMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("service-item-menu-qt"));
        writeIni();
    }
    // Opens a screen by a click on its node of the sales area (tree 5).
    template <class T> static T *openFromSales(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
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
    static TfEdServiceItem *openCard(TfBrServiceItem *list, const QString &id)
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
        TfEdServiceItem *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceItem>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        return card;
    }
    static void scrollTo(QWidget *widget)
    {
        for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) area->ensureWidgetVisible(widget, 0, 0);
        re::ProcessPending();
    }
};
}   // namespace

TEST_F(QtServiceItemMenuTest, ARegistrationNumberTypedByKeysKeepsItsCharactersAndIsSavedUpperCasedByOk)
{
    const bool ran = runClient([this] {
        auto *list = openFromSales<TfBrServiceItem>(s("Сервизни изделия"));
        ASSERT_NE(list, nullptr);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("service_item_list"));
        TfEdServiceItem *card = openCard(list, s("СИ000002"));
        ASSERT_NE(card, nullptr);

        auto *reg = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edRegistrationNo")));
        ASSERT_NE(reg, nullptr);
        scrollTo(TQtUIService::WidgetOf(reg));
        ASSERT_TRUE(re::Click(reg));
        auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(reg));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([line] { return line->hasFocus(); }, "the registration box focused"));
        line->selectAll();
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Delete));
        const struct {
            Qt::Key key;
            const char *text;
        } keys[] = {{Qt::Key_C, "c"}, {Qt::Key_A, "a"},      {Qt::Key_Space, " "}, {Qt::Key_Minus, "-"},
                    {Qt::Key_7, "7"}, {Qt::Key_Period, "."}, {Qt::Key_1, "1"},     {Qt::Key_B, "b"}};
        for (const auto &k : keys) ASSERT_TRUE(re::PressKey(card, k.key, Qt::NoModifier, QString::fromLatin1(k.text)));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_unknown, Qt::NoModifier, s("Ж")));
        re::ProcessPending();
        EXPECT_EQ(line->text(), QStringLiteral("ca 71b"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_item_card"));

        scrollTo(TQtUIService::WidgetOf(card->btnOk));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceItem>() == nullptr; }, "the card closed by OK"));
        EXPECT_EQ(stored(s("SELECT RegistrationNo FROM N_SrvItem WHERE Comp_Id = '1' AND Id = 'СИ000002'")),
                  QStringLiteral("CA 71B"));

        card = openCard(list, s("СИ000002"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtServiceItemMenuTestUnit
