// The sale documents in the running client under a real window manager, against the server program, opened from the
// main window's menu as the user opens them (pictures in <build>/screenshots): "Списък на продажбите" shows the demo
// document of company 1; Ctrl+Enter opens it on its card ("Продажба"), whose four pages are chosen by their tabs
// (each field where the card lays it, shown whole, none over another) and the receiver typed on the main page; the VAT of its first line is typed by hand in
// the line's grid (40.00 on the bars' 192.00, whose base becomes 200.00), the document is saved by Ctrl+S and read
// back from the database; "Осчетов..." - "Осчетоводяване" with the questions answered posts it with the VAT typed,
// read back from the posted invoice, its VAT entry and the sales VAT ledger's document; the card closes by Esc, the
// list by its button. A new card from the menu's "Продажба" node is this card's document and closes by Esc.
#include "sales/saledoc/uBrSaleDoc.h"
#include "sales/saledoc/uEdSaleDoc.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtSaleDocMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;
struct Typing : QtTest {
    using QtTest::typeText;
};

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::whenMenu;
};

// The cell of the grid's row under the column of the caption.
QModelIndex cellOf(QTableView *view, int Row, const QString &Caption)
{
    QAbstractItemModel *m = view->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == Caption) return m->index(Row, c);
    return {};
}

class QtSaleDocMenuTest : public ServerMenuRunTest {
protected:
    // Text typed by its keys into the widget in focus.
    static void type(TCustomForm *form, const QString &text)
    {
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            const auto key = u < 128 ? Qt::Key(u) : Qt::Key_unknown;
            re::PressKey(form, key, Qt::NoModifier, QString(ch));
        }
        re::ProcessPending();
    }
    // The cell of the field on the current line clicked, the text typed, Enter.
    static void typeCell(TfEdSaleDoc *card, const char *field, const QString &text)
    {
        QTableView *view = DataGridViewOf(card->dbgDetail);
        ASSERT_NE(view, nullptr);
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        const QModelIndex at =
            cellOf(view, row, card->cdsDetail->FieldByName(QString::fromLatin1(field))->DisplayLabel());
        ASSERT_TRUE(at.isValid()) << field;
        view->scrollTo(at);
        re::ProcessPending();
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
        re::ProcessPending();
        type(card, text);
        re::PressKey(card, Qt::Key_Return);
        re::ProcessPending();
    }
    void SetUp() override { SetUpMenuRun(QStringLiteral("saledoc-menu-wm")); }
    // Answers the message boxes as they come with Yes (else their accepting button), keeping their texts, while the
    // list given is held elsewhere. The answerer holds the list only weakly: once its holder lets it go, the turn still
    // pending answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the
    // next step's first, would be answered for a list nobody reads).
    static void answerYes(const std::shared_ptr<QStringList> &list, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries] {
            const std::shared_ptr<QStringList> texts = held.lock();
            if (!texts) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0) answerYes(texts, tries - 1);
        });
    }
};
}   // namespace

TEST_F(QtSaleDocMenuTest, ADocumentFromTheMenuTakesItsVATByHandIsSavedAndPosts)
{
    const QString posted =
        QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SDOC-1-0001'");
    EXPECT_EQ(stored(posted), "0");
    int rows = -1, lines = -1, postForm = 0;
    QString printForm, savedLine, savedHeader, newForm, asked;
    QMap<QString, QStringList> pages;   // the fields shown on each page (a label as "<field>:label")
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrSaleDoc>(5, QStringLiteral("Списък на продажбите"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        rows = list->cdsMaster->RecordCount();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("saledoc_list"));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SDOC-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SDOC-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleDoc *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleDoc>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        lines = card->cdsDetail->RecordCount();
        postForm = card->pblPostForm_id;
        printForm = card->pblPrintForm_id;
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("saledoc_card"));

        // Each page of the header chosen by a click on its tab: its fields shown whole, no label or editor over
        // another's; the receiver typed on the main page.
        QTabBar *tabs = nullptr;
        for (QTabBar *bar : re::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == QStringLiteral("Финансови данни")) tabs = bar;
        ASSERT_NE(tabs, nullptr);
        // The window's size settled (the same over 20 polls) before the tabs' points are taken.
        QWidget *window = re::WindowOf(card);
        QSize size;
        int same = 0;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [window, &size, &same] {
                same = window->isVisible() && window->size() == size ? same + 1 : 0;
                size = window->size();
                return same >= 20;
            },
            "the card's size settled", 15000));
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            EXPECT_TRUE(re::ClickTab(tabs, i)) << "the page " << i << " shown";
            re::ProcessPending();
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("saledoc_card_page_%1").arg(i));
            QList<QPair<QString, QRect>> shown;
            for (const TFieldLine &line : card->FieldLines())
                for (TComponent *part : {line.Label, line.Editor}) {
                    QWidget *w = part ? TQtUIService::WidgetOf(dynamic_cast<TControl *>(part)) : nullptr;
                    if (!w || !w->isVisible()) continue;
                    pages[tabs->tabText(i)] << line.Field + (part == line.Label ? QStringLiteral(":label") : "");
                    // Scrolled to as a user scrolls a page taller than its room above the lines.
                    EXPECT_TRUE(re::ScrollIntoView(w)) << line.Field.toStdString();
                    EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect()) << line.Field.toStdString();
                    if (auto *label = qobject_cast<QLabel *>(w))
                        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                            << label->text().toStdString();
                    // Where it lies on its page, however far the page is scrolled.
                    QWidget *on = w->window();
                    for (QWidget *p = w->parentWidget(); p && on == w->window(); p = p->parentWidget())
                        if (auto *area = qobject_cast<QScrollArea *>(
                                p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
                            area && area->widget() == p)
                            on = p;
                    const QRect r(w->mapTo(on, QPoint(0, 0)), w->size());
                    for (const auto &other : std::as_const(shown))
                        EXPECT_FALSE(other.second.intersects(r))
                            << line.Field.toStdString() << " over " << other.first.toStdString();
                    shown.append({line.Field, r});
                }
            if (tabs->tabText(i) == QStringLiteral("Общи данни")) {
                auto *receiver = dynamic_cast<TControl *>(card->FieldLine(QStringLiteral("Receiver"))->Editor);
                EXPECT_TRUE(re::Click(receiver));
                EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
                Typing::typeText(QApplication::focusWidget(), QStringLiteral("Иван Петров"));
                re::ProcessPending();
            }
        }

        // The VAT of the bars' line typed in its cell: F2, the text, Enter; then Ctrl+S.
        QTableView *view = DataGridViewOf(card->dbgDetail);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SDOCL-1-0001")), {}));
        const QModelIndex cell = cellOf(view, card->cdsDetail->RecNo() - 1, QStringLiteral("ДДС"));
        ASSERT_TRUE(cell.isValid());
        view->scrollTo(cell);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(cell).center()));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F2));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        Typing::typeText(QApplication::focusWidget(), QStringLiteral("40"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("saledoc_card_vat_typed"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "the card saved");
        savedLine = stored(QStringLiteral("SELECT printf('%.2f|%.2f', VATBaseAmount, VATValue) FROM D_SaleLine WHERE "
                                          "Id = 'SDOCL-1-0001'"));
        savedHeader = stored(QStringLiteral("SELECT printf('%.2f|%.2f', VatValue, TotalVAT_LCY) || '|' || Receiver "
                                            "FROM D_SaleHeader WHERE Id = 'SDOC-1-0001'"));

        // Posted from the card's "Осчетов..." with every question answered.
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводяване"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(card->btnPost));
        QtHelpers::waitUntil([this, &posted] { return stored(posted) == QLatin1String("1"); }, "the document posted",
                             30000);
        re::RunEventLoop(300);
        asked = answers->join(u'|');
        answers.reset();
        EXPECT_TRUE(clicked);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("saledoc_card_posted"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));

        // A new document of the card from its own node.
        auto *fresh = openNode<TfEdSaleDoc>(5, QStringLiteral("Продажба"));
        ASSERT_NE(fresh, nullptr);
        if (fresh->cdsMaster->State() != dsInsert) fresh->cdsMaster->Append();
        newForm = fresh->cdsMaster->FieldByName(QStringLiteral("DocForm_Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(fresh), QStringLiteral("saledoc_card_new"));
        fresh->cdsMaster->Cancel();
        EXPECT_TRUE(Menu::closeByEsc(fresh));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(postForm, 10141);
    EXPECT_EQ(printForm, "10440");
    // 40.00 typed on the bars' 192.00: its base 200.00; with the helmet's 10.00 the document's VAT is 50.00.
    EXPECT_EQ(savedLine, "200.00|40.00");
    EXPECT_EQ(savedHeader, "50.00|300.00|Иван Петров");
    const auto fields = [](const QStringList &shown) {
        QStringList out;
        for (const QString &f : shown)
            if (!f.endsWith(QStringLiteral(":label"))) out << f;
        out.sort(Qt::CaseInsensitive);
        return out;
    };
    const auto sorted = [](QStringList l) {
        l.sort(Qt::CaseInsensitive);
        return l;
    };
    EXPECT_EQ(pages.keys(), (QStringList{"Външна търговия", "Други данни", "Общи данни", "Финансови данни"}));
    EXPECT_EQ(fields(pages.value("Общи данни")),
              sorted({"DocumentNo", "DocumentDate", "DocSubType_Id", "N_Contragent_Code", "N_Contragent_Name",
                      "N_Contragent_BulStat", "N_Contragent_VATRegistrationNo", "Receiver", "PayMethod_Id",
                      "Currency_Id", "PriceIncludingVAT", "PostingDate", "PostingNo", "TotalValue", "TotalVat"}));
    EXPECT_EQ(fields(pages.value("Финансови данни")),
              sorted({"DueDate", "PayTerm_Id", "VatValue", "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY",
                      "DoNotIncInVATLedger", "GenBusPostGroup_Id", "VATBusPostGroup_Id", "CntrPostingGroup_Id",
                      "BankAccount_Id", "PurchType163a"}));
    EXPECT_EQ(fields(pages.value("Други данни")),
              sorted({"AbsoluteNo", "BusinessGroup_Id", "User_Id", "C_Datetime", "SalesPerson_Id", "Comment",
                      "ReasonNotCalcVAT", "LedgerSubjectType", "DeliveryAddress_ID"}));
    EXPECT_EQ(fields(pages.value("Външна търговия")),
              sorted({"ThirdSideOfDeal", "DealKind", "StatProcedure", "TermsOfDelivery", "TransportType",
                      "TransportCountry"}));
    EXPECT_EQ(stored(QStringLiteral("SELECT Receiver FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SDOC-1-0001'")),
              "Иван Петров");
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f', TotalValue_LCY, TotalVAT_LCY) FROM "
                                    "D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SDOC-1-0001'")),
              "250.00|300.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f', e.VATBase, e.VATAmount) FROM G_VATEntry e JOIN "
                                    "D_SaleInvoiceHeader h ON h.Id = e.Document_Id WHERE h.SourceDoc_Id = "
                                    "'SDOC-1-0001'")),
              "250.00|50.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT d.DocType FROM G_VATDocument d JOIN D_SaleInvoiceHeader h ON h.Id = "
                                    "d.Document_Id WHERE h.SourceDoc_Id = 'SDOC-1-0001'")),
              "01");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SDOC-1-0001'")), "0");
    EXPECT_EQ(newForm, "10441");
}

// A new document made on the card opened from the menu's "Продажба": Ctrl+N, the customer's code typed, the sub-type
// chosen by keys, a line of 10 bars added by Ins and typed into, its VAT typed as 20.00 (its base 100.00), Ctrl+S; read
// back from the database, it is the card's own and keeps the VAT typed; "Осчетов..." - "Осчетоводяване" posts it
// with that VAT; the card closes by its button.
TEST_F(QtSaleDocMenuTest, ANewDocumentIsMadeWithItsVATByHandSavedAndPosted)
{
    QString id, name, line, header, asked;
    QStringList customerPanel;
    const bool ran = runClient([&] {
        auto *card = openNode<TfEdSaleDoc>(5, QStringLiteral("Продажба"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        // The customer's side panel as the card shows it.
        if (card->ibFloat && card->ibFloat->PanelCount() > 0)
            for (int i = 0; i < card->ibFloat->Panels(0)->ItemCount(); ++i)
                customerPanel << card->ibFloat->Panels(0)->Items(i)->Caption();
        if (card->cdsMaster->State() == dsInsert) card->cdsMaster->Cancel();
        re::PressKey(card, Qt::Key_N, Qt::ControlModifier);
        re::ProcessPending();
        ASSERT_EQ(card->cdsMaster->State(), dsInsert);
        id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_TRUE(re::Click(static_cast<TControl *>(card->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor)));
        type(card, QStringLiteral("K-0001"));
        re::PressKey(card, Qt::Key_Tab);
        re::ProcessPending();
        name = card->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString();
        // The sub-type "101 - Продажба" by keys: Shift+Tab back to its list, Down to the item.
        for (int i = 0; i < 4 && !qobject_cast<QComboBox *>(QApplication::focusWidget()); ++i) {
            re::PressKey(card, Qt::Key_Backtab, Qt::ShiftModifier);
            re::ProcessPending();
        }
        for (int i = 0; i < 5 && card->cdsMaster->FieldByName(QStringLiteral("DocSubType_Id"))->AsString() != "101";
             ++i) {
            re::PressKey(card, Qt::Key_Down);
            re::ProcessPending();
        }
        re::PressKey(card, Qt::Key_Tab);
        re::ProcessPending();
        QTableView *lines = DataGridViewOf(card->dbgDetail);
        ASSERT_NE(lines, nullptr);
        EXPECT_TRUE(re::ClickWidget(lines->viewport(), QPoint(20, 20)));
        re::ProcessPending();
        re::PressKey(card, Qt::Key_Insert);
        re::ProcessPending();
        EXPECT_EQ(card->cdsDetail->State(), dsInsert)
            << "the focus in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-");
        typeCell(card, "Code", QStringLiteral("A-5001"));
        typeCell(card, "Quantity", QStringLiteral("10"));
        typeCell(card, "VATValue", QStringLiteral("20"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("saledoc_card_new_typed"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "the card saved");
        line = stored(QStringLiteral("SELECT printf('%.2f|%.2f', l.VATBaseAmount, l.VATValue) FROM D_SaleLine l "
                                     "WHERE l.Master_Id = '%1'")
                          .arg(id));
        header = stored(QStringLiteral("SELECT DocForm_Id || '|' || Contragent_Id || '|' || DocSubType_Id || '|' || "
                                       "printf('%.2f', VatValue) FROM D_SaleHeader WHERE Id = '%1'")
                            .arg(id));

        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводяване"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(card->btnPost));
        const QString posted =
            QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = '%1'").arg(id);
        QtHelpers::waitUntil([this, &posted] { return stored(posted) == QLatin1String("1"); }, "the document posted",
                             30000);
        re::RunEventLoop(300);
        asked = answers->join(u'|');
        answers.reset();
        EXPECT_TRUE(clicked);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("saledoc_card_new_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
    });
    EXPECT_TRUE(ran);
    // Its fifth item names the customer's advance payments in full.
    EXPECT_EQ(customerPanel.value(4), QStringLiteral("Аван. плащания (без ДДС)"))
        << customerPanel.join(u'|').toStdString();
    EXPECT_EQ(name, "Тракия Трейд ООД");
    EXPECT_EQ(line, "100.00|20.00");
    EXPECT_EQ(header, "10441|1|101|20.00") << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f', e.VATBase, e.VATAmount) FROM G_VATEntry e JOIN "
                                    "D_SaleInvoiceHeader h ON h.Id = e.Document_Id WHERE h.SourceDoc_Id = '%1'")
                         .arg(id)),
              "100.00|20.00")
        << asked.toStdString();
}

}   // namespace QtSaleDocMenuTestUnit
