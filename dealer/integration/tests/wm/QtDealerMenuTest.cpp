// The dealer edition's settings card in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия" menu by
// a user of the sales rights group: each of the three code fields shows its name beside it as the server's tables
// have it, every caption of its pages shows whole with the main window at 1280x800 and at 800x600, and the card
// closes by Esc and by its close button. Pictures go to <build>/screenshots.
#include "dealer/integration/uEdVostrelSettings.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

namespace QtDealerMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

// The captions of the window's visible labels, buttons, check boxes and radio buttons shown cut.
QStringList cutCaptions(QWidget *window)
{
    QStringList out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
        QString text;
        int room = w->width();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
            text = l->text();
            room = l->contentsRect().width();
        } else if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w)) {
            text = static_cast<QAbstractButton *>(w)->text();
            room = w->width() - w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) -
                w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            text = b->text();
            room = w->width() - 4;
        }
        text.remove(u'&');
        if (text.trimmed().isEmpty()) continue;
        if (w->fontMetrics().horizontalAdvance(text) > room) out << text;
    }
    return out;
}

}   // namespace

class QtDealerMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-menu-wm")); }
    // Opens the card by a click on its node of the dealer edition's menu.
    static TfEdVostrelSettings *openFromMenu()
    {
        const QString node = QStringLiteral("Настройки на дилърската версия");
        bool area = false;
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 6) {
                fMain->ShowArea(i);
                area = true;
            }
        EXPECT_TRUE(area) << "the dealer edition's menu";
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(6)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfEdVostrelSettings *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdVostrelSettings>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        return card;
    }
};

TEST_F(QtDealerMenuTest, TheSettingsCardFromTheMenuNamesItsCodesAndShowsItsCaptionsWhole)
{
    // The names the server's tables give the three codes of company 1's setup.
    const QString contragent = stored(QStringLiteral(
        "SELECT c.Name FROM C_VostrelDMSSetup s JOIN N_Contragent c ON c.Id = s.N_Contragent_Id WHERE s.Id = '1'"));
    const QString supplier = stored(QStringLiteral(
        "SELECT c.Name FROM C_VostrelDMSSetup s JOIN N_Contragent c ON c.Id = s.Supplier_Id WHERE s.Id = '1'"));
    const QString document = stored(QStringLiteral("SELECT f.Caption FROM C_VostrelDMSSetup s JOIN S_FormList f ON "
                                                   "CAST(f.Id AS NVARCHAR(20)) = s.DocToSupplier_Id WHERE s.Id = '1'"));
    ASSERT_FALSE(contragent.isEmpty());
    ASSERT_FALSE(supplier.isEmpty());
    ASSERT_FALSE(document.isEmpty());
    const bool ran = runClientAs("DEMO", "demo", [&] {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString s = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            SCOPED_TRACE(s.toStdString());
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            TfEdVostrelSettings *card = openFromMenu();
            ASSERT_NE(card, nullptr);
            re::RunEventLoop(200);
            // Each code's name in the edit beside it.
            const struct {
                const char *edit;
                const QString &name;
            } names[] = {
                {"edN_Contragent_Name", contragent}, {"edSupplier_Name", supplier}, {"edDocToSupplier_Name", document}};
            for (const auto &n : names) {
                auto *edit = dynamic_cast<TDBEdit *>(re::FindControl(card, QString::fromLatin1(n.edit)));
                ASSERT_NE(edit, nullptr) << n.edit;
                EXPECT_EQ(edit->Text(), n.name) << n.edit;
                EXPECT_TRUE(TQtUIService::WidgetOf(edit)->isVisible()) << n.edit;
            }
            QWidget *window = re::WindowOf(card);
            ASSERT_NE(window, nullptr);
            QStringList cut = cutCaptions(window);
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_menu_%1_0").arg(s));
            QTabBar *bar = TQtUIService::WidgetOf(card->pcMaster)->findChild<QTabBar *>();
            ASSERT_NE(bar, nullptr);
            for (int i = 1; i < bar->count(); ++i) {
                for (QWidget *up = bar->parentWidget(); up; up = up->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(up)) area->ensureWidgetVisible(bar, 0, 0);
                re::ProcessPending();
                EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                EXPECT_TRUE(QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown"));
                re::RunEventLoop(100);
                cut << cutCaptions(window);
                QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_menu_%1_%2").arg(s).arg(i));
            }
            cut.removeDuplicates();
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
            if (size.width() == 1280)
                EXPECT_TRUE(Menu::closeByEsc(card));
            else
                EXPECT_TRUE(Menu::closeByButton(card));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtDealerMenuTestUnit
