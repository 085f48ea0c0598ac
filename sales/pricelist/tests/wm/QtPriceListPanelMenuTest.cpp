// The price list in the running client under a real window manager, against the server program, opened from the main
// window's sales tree by a user of the sales group (pictures in <build>/screenshots): a search typed into its box
// lists the items, and the item panel beside the list reads each caption whole with the figure beside it, at the
// main window's 1280x800 and at 800x600; the list closes by Esc.
#include "sales/pricelist/uBrPriceList.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/UIService.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QComboBox>

namespace QtPriceListPanelMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

class QtPriceListPanelMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("price-list-panel-wm")); }
    static TfBrPriceList *openFromMenu()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Ценова листа"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfBrPriceList *list = nullptr;
        QtHelpers::waitUntil(
            [&list] { return (list = FindOpenScreen<TfBrPriceList>()) != nullptr && re::IsWindowShown(list); },
            "the price list shown");
        return list;
    }
    // The search typed into the box and Enter.
    static void search(TfBrPriceList *f, const QString &text)
    {
        ASSERT_TRUE(re::Click(f->cbxSearch));
        for (QChar c : text) {
            const ushort u = c.toUpper().unicode();
            re::PressKey(f, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c));
        }
        re::PressKey(f, Qt::Key_Return);
        re::ProcessPending();
    }
    // Every caption of the item panel within its caption column, and the panel wide enough for a figure beside it.
    static QStringList cutCaptions(TfBrPriceList *f)
    {
        QStringList cut;
        TInspectorPanel *panel = f->ItemPanel();
        EXPECT_NE(panel, nullptr);
        if (!panel) return {QStringLiteral("no item panel")};
        for (int i = 0; i < panel->ItemCount(); ++i) {
            const QString caption = panel->Items(i)->Caption();
            if (UIService()->TextWidth(caption, *f->ibFloat->ItemFont()) > panel->CaptionWidth()) cut << caption;
        }
        const int figure = UIService()->TextWidth(QStringLiteral("99999.99"), *f->ibFloat->ItemFont());
        if (f->ibFloat->Width() < panel->CaptionWidth() + figure) cut << QStringLiteral("(no room for the figures)");
        return cut;
    }
    void panelReadsWhole(int Width, int Height, const char *Shot)
    {
        QStringList cut;
        qint64 rows = 0;
        const bool ran = runClientAs(
            "DEMO", "demo",
            [&] {
                TfBrPriceList *list = openFromMenu();
                ASSERT_NE(list, nullptr);
                search(list, QStringLiteral("A-%"));
                QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() > 0; }, "the items listed");
                rows = list->cdsMaster->RecordCount();
                list->LoadPanelDetails();
                re::ProcessPending();
                EXPECT_FALSE(list->pFloat->Collapsed());
                cut = cutCaptions(list);
                QtHelpers::save(TQtUIService::Grab(fMain), QString::fromLatin1(Shot));
                EXPECT_TRUE(Menu::closeByEsc(list));
            },
            QSize(Width, Height));
        EXPECT_TRUE(ran);
        EXPECT_GT(rows, 0);
        EXPECT_EQ(cut, QStringList()) << cut.join(u'|').toStdString();
    }
};
}   // namespace

TEST_F(QtPriceListPanelMenuTest, TheItemPanelReadsEachCaptionWholeBesideItsFigureOnALargeScreen)
{
    panelReadsWhole(1280, 800, "price_list_panel_1280");
}

TEST_F(QtPriceListPanelMenuTest, TheItemPanelReadsEachCaptionWholeBesideItsFigureOnASmallScreen)
{
    panelReadsWhole(800, 600, "price_list_panel_800");
}

}   // namespace QtPriceListPanelMenuTestUnit
