// The production screens in the running client under a real window manager, against the server program, opened from
// the main window's stock tree as the user opens them (pictures in <build>/screenshots): the recipes and, by
// Ctrl+Enter, a recipe's card; the open protocols and a protocol's card, posted by its button "Осчетов..." and the
// menu item, the question answered Yes; the posted protocols and the posted card with the components of its produced
// line; the production plan in its default folder and the plan folders; the production setup. The windows close by
// their close buttons and by Esc.
#include "production/plan/uEdProductionPlan.h"
#include "production/plan/uEdProductionPlanTransfer.h"
#include "production/protocol/uEdProductionProtocol.h"
#include "production/recipes/uEdRecipe.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uMessageForm.h"
#include "base/formbases/BaseEditGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include "platform/qt/QtCellButton.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Timer.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtProductionMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

// The static helpers record failures with EXPECT and hand back a pointer, which the tests then
// ASSERT on. A test's steps run inside a lambda, so a failed ASSERT leaves only that lambda; the
// checks written after the client run are still made.
class QtProductionMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("production-menu-wm")); }
    // Opens a screen by a click on its node of the stock tree.
    template <class T> static T *openNode(const QString &node)
    {
        // The tree has to be in front before it can be clicked, so the area holding tree 2 is
        // shown first and the pending events are handled before the tree's widget is used.
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 2) fMain->ShowArea(i);
        re::ProcessPending();
        // The cast gives null when the widget behind the tree is not a QTreeWidget. The failure is
        // recorded here and null returned, so the caller's ASSERT on the screen ends its steps.
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(2)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        // An item under a collapsed parent has no rectangle in the view, so everything is expanded
        // before the node's place is asked for.
        tw->expandAll();
        // The recursive match reaches nodes below the top level, and the exact match takes the
        // whole caption, so a longer caption that contains the same words is not found. Two nodes
        // of one caption fail the EXPECT, and the first is still clicked.
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        // visualItemRect is in viewport coordinates, so the node is scrolled into view and the
        // scroll handled first. Without this a node far down the tree would give a point outside
        // the viewport.
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        // The predicate assigns the pointer while it tests it, so what is returned comes from the
        // last poll. A screen found but not yet shown keeps the wait going, because the next steps
        // click on it.
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Ctrl+Enter on the list's current row opens its card.
    template <class C, class L> static C *openCard(L *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // Located a second time because the click, needed to put the focus in the grid, can land
        // on another row and make that one current. Ctrl+Enter would then open the wrong card.
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        C *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<C>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown");
        return card;
    }
    // The header's editors on the page in front that are cut by the page's edges (their names), and whether the
    // page scrolls: a user sees every field of the page whole when the list is empty and nothing scrolls.
    static QStringList cutHeaderFields(TfEdProductionProtocol *card, bool *scrolls)
    {
        QStringList cut;
        *scrolls = false;
        // Editors that are not visible, such as those on pages behind the front one, are skipped
        // and neither count as cut nor have their parents looked at. With no visible editor the
        // result is an empty list and no scrolling.
        for (const TFieldLine &line : card->FieldLines()) {
            auto *control = dynamic_cast<TControl *>(line.Editor);
            QWidget *w = control ? TQtUIService::WidgetOf(control) : nullptr;
            if (!w || !w->isVisible()) continue;
            // The visible region leaves out what the parents clip. An editor 120 wide on a page
            // that ends 5 pixels too early has a visible rectangle 115 wide, which differs from
            // its own, so its field name is added to the list.
            if (w->visibleRegion().boundingRect() != w->rect()) cut << line.Field;
            // The whole chain of parents is climbed, since the scroll area may sit several levels
            // above the editor. Only a bar that is shown counts; a scroll area whose content fits
            // does not set the flag.
            for (QWidget *up = w->parentWidget(); up; up = up->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
                    if ((area->horizontalScrollBar() && area->horizontalScrollBar()->isVisible()) ||
                        (area->verticalScrollBar() && area->verticalScrollBar()->isVisible()))
                        *scrolls = true;
        }
        return cut;
    }
    // Types the text into the form's focused editor, key by key.
    static void type(TCustomForm *form, const QString &text)
    {
        for (QChar ch : text) {
            // Qt's key codes for ASCII letters, digits and the space equal the upper-case
            // character codes: 'a' becomes 65, which is Qt::Key_A. A Cyrillic 'п' becomes 1055,
            // above 127, so it goes as Key_unknown and only the text sent with the key carries the
            // letter.
            const ushort u = ch.toUpper().unicode();
            re::PressKey(form, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        }
        re::ProcessPending();
    }
};
}   // namespace

TEST_F(QtProductionMenuTest, ARecipeIsOpenedAProtocolPostedAndThePostedProtocolAndTheSetupShown)
{
    // Declared outside the lambda because it is filled while the client runs and checked after the
    // run. If the question never comes up it stays empty and that check fails.
    QString question;
    const bool ran = runClient([&] {
        auto *recipes = openNode<TfBrRecipe>(QStringLiteral("Рецепти"));
        ASSERT_NE(recipes, nullptr);
        EXPECT_EQ(recipes->cdsMaster->RecordCount(), 2);
        auto *recipe = openCard<TfEdRecipe>(recipes, QStringLiteral("RCP-1-0001"));
        ASSERT_NE(recipe, nullptr);
        EXPECT_EQ(recipe->cdsDetail->RecordCount(), 2);
        EXPECT_EQ(recipe->cdsDetailNormMap->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(recipe), QStringLiteral("production_recipe"));
        EXPECT_TRUE(Menu::closeByButton(recipe));
        EXPECT_TRUE(Menu::closeByEsc(recipes));

        auto *protocols = openNode<TfBaseBrowseCardDocument>(QStringLiteral("Протоколи за производство"));
        ASSERT_NE(protocols, nullptr);
        auto *card = openCard<TfEdProductionProtocol>(protocols, QStringLiteral("PRD-1-0001"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 2);
        // Starts as true so that the expectation of false can hold only when the helper has really
        // written its answer.
        bool scrolls = true;
        EXPECT_EQ(cutHeaderFields(card, &scrolls), QStringList());
        EXPECT_FALSE(scrolls);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("production_protocol"));
        // The menu choice and the answer are both prepared before the button is clicked, because
        // the menu and then the question come up as results of that click. Set up after it, they
        // could come too late.
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        Menu::answer(QMessageBox::Yes, &question);
        EXPECT_TRUE(re::Click(card->btnPost));
        // Posting is judged by what is stored, not by the screen, so the database is polled until
        // the header is there. A count of exactly 1 would also not be met by a protocol posted
        // twice.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM D_PostProductionProtHeader WHERE Protocol_Id = "
                                             "'PRD-1-0001'")) == "1";
            },
            "the protocol posted"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(protocols));

        auto *posted = openNode<TfBrPostProductionProt>(QStringLiteral("Осчетоводени протоколи за производство"));
        ASSERT_NE(posted, nullptr);
        // The posted document has its own Id, which the test doesn't know beforehand. It is looked
        // up by the protocol it came from, then used to find the row in the list and again for
        // printing.
        const QString id =
            stored(QStringLiteral("SELECT Id FROM D_PostProductionProtHeader WHERE Protocol_Id = 'PRD-1-0001'"));
        auto *postedCard = openCard<TfEdPostProductionProt>(posted, id);
        ASSERT_NE(postedCard, nullptr);
        EXPECT_EQ(postedCard->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(postedCard->cdsProdLineDetails->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(postedCard), QStringLiteral("production_posted"));
        // Printed through the posted protocols' print form, the one the open protocol's printing names.
        const QString pdf = databasePath() + QStringLiteral(".protocol.pdf");
        // The destination and the file name are set on the data module's shared report object
        // before the report is started. They are not put back, so later printing in this client
        // run would go to the same file.
        DM->RvSystem->DefaultDest = rdFile;
        DM->RvSystem->OutputFileName = pdf;
        postedCard->SetRaveProject(QStringLiteral("11422"), 11423, QString(), 1, id);
        // There is no wait here: the file is expected to exist as soon as the printing call
        // returns. It is asserted because the text extraction that follows has nothing to read
        // without it.
        ASSERT_TRUE(QFile::exists(pdf));
        QProcess p;
        // pdftotext has to be installed and on the path. "-layout" keeps the words placed as on
        // the page, and the final "-" sends the text to standard output, where it is read.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The wait is false both when the program could not be started and when it is still
        // running after 20000 ms, that is 20 seconds; either ends the steps here.
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString printed = QString::fromUtf8(p.readAllStandardOutput());
        // The parts are looked for one by one, so a failure names the missing part and shows the
        // whole printed text. The last one, 102.80, is the same sum that is read from TotalCost
        // after the run, which ties the print to the stored document.
        for (const char *part :
             {"ПРОТОКОЛ ЗА ПРОИЗВОДСТВО", "ОП00000001", "Иван Петров", "Мария Георгиева", "P-1001", "20.000", "102.80"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
        EXPECT_TRUE(Menu::closeByButton(postedCard));
        EXPECT_TRUE(Menu::closeByEsc(posted));

        auto *plan = openNode<TfEdProductionPlan>(QStringLiteral("Производствен план"));
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->BatchId(), "ОСН");
        EXPECT_EQ(plan->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(plan), QStringLiteral("production_plan"));
        EXPECT_TRUE(Menu::closeByEsc(plan));

        auto *folders = openNode<TfBaseEditGrid>(QStringLiteral("Папки планове"));
        ASSERT_NE(folders, nullptr);
        EXPECT_EQ(folders->cdsMaster->RecordCount(), 2);
        EXPECT_TRUE(Menu::closeByEsc(folders));

        auto *setup = openNode<TfEdProductionSetup>(QStringLiteral("Настройки на производството"));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("PostProductionSerie_Id"))->AsString(), "PRDP");
        QtHelpers::save(TQtUIService::Grab(setup), QStringLiteral("production_setup"));
        EXPECT_TRUE(Menu::closeByEsc(setup));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(question.contains(QStringLiteral("осчетоводите"))) << question.toStdString();
    // Formatted to two decimals in the query, so the comparison is one of texts and does not
    // depend on how the number is held: a stored 102.8 reads as "102.80".
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalCost) FROM D_PostProductionProtHeader WHERE "
                                    "Protocol_Id = 'PRD-1-0001'")),
              "102.80");
}

// The plan line's transfer from the plan's "Функции" menu: two bags of cement of the Plovdiv store moved into the
// central store by "Генериране на трансфер" (the quantity to move set in the grid's dataset), the transfer read back;
// the window closes by Esc and by its close button.
TEST_F(QtProductionMenuTest, APlanLinesComponentsAreTransferredFromThePlansFunctionsMenu)
{
    {
        // The stock is written in a block of its own, so this database object is gone before the
        // client starts. The entry puts 12 of item A-1001 into group 2 of company 1, which gives
        // the transfer window a store to take from.
        Database db;
        db.Open(databasePath(), QString());
        db.Execute(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, "
                                  "Quantity, BusinessGroup_Id, EntryType) VALUES ('1', 'OPENING-2', 'НС', '20240101', "
                                  "'A-1001', 12, '2', 2)"));
    }
    const bool ran = runClient([&] {
        auto *plan = openNode<TfEdProductionPlan>(QStringLiteral("Производствен план"));
        ASSERT_NE(plan, nullptr);
        // The button is found by its component name. The result is null both when there is no such
        // component and when it is not a TButton, so the one ASSERT covers the two cases.
        auto *functions = dynamic_cast<TButton *>(plan->FindComponent(QStringLiteral("btnFunctions")));
        ASSERT_NE(functions, nullptr);
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Генериране на трансфер"), &clicked);
        EXPECT_TRUE(re::Click(functions));
        TfEdProductionPlanTransfer *transfer = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&transfer] {
                return (transfer = FindOpenScreen<TfEdProductionPlanTransfer>()) != nullptr &&
                    re::IsWindowShown(transfer);
            },
            "the transfer shown"));
        EXPECT_TRUE(clicked);
        // The counts are asserted and not merely expected, because the edit below writes into the
        // relation's current row. With exactly one row, that row must be the one of group 2 that
        // is checked next.
        ASSERT_EQ(transfer->cdsDetail->RecordCount(), 2);
        ASSERT_EQ(transfer->cdsDetailRelation->RecordCount(), 1);
        EXPECT_EQ(transfer->cdsDetailRelation->FieldByName(QStringLiteral("BusinessGroup_id"))->AsString(), "2");
        // The dataset has to be in edit state before the field is set, and Post puts the value
        // into the record before the button is clicked. The 2 to be moved stays within the 12 put
        // in stock above.
        transfer->cdsDetailRelation->Edit();
        transfer->cdsDetailRelation->FieldByName(QStringLiteral("QtyToTransfer"))->SetAsFloat(2);
        transfer->cdsDetailRelation->Post();
        QtHelpers::save(TQtUIService::Grab(transfer), QStringLiteral("production_plan_transfer"));
        EXPECT_TRUE(re::Click(transfer->btnGenTransfer));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                // The line is joined to its header so that the direction is checked with the
                // quantity: out of group 2, into group 1, item A-1001, quantity 2. A transfer
                // written the other way round would leave the count at 0.
                return stored(QStringLiteral("SELECT count(*) FROM D_TransferLine l JOIN D_TransferHeader h ON h.Id = "
                                             "l.Master_Id WHERE h.Businessgroup_Id = '2' AND h.RecvBGroup_Id = '1' "
                                             "AND l.Item_Id = 'A-1001' AND l.Quantity = 2")) == "1";
            },
            "the transfer written"));
        // The created transfer's number in the server-message window, which stays on top until it is closed.
        // (company 2's demo holds a transfer between its groups 2 and 1 too)
        const QString number =
            stored(QStringLiteral("SELECT h.DocumentNo FROM D_TransferHeader h WHERE h.Comp_Id = '1' "
                                  "AND h.Businessgroup_Id = '2' AND h.RecvBGroup_Id = '1'"));
        // The form and its list of blocks are asserted in this order because the next line reads
        // the last block: a null form or an empty list would break the test program instead of
        // failing the test.
        ASSERT_NE(fMessageForm, nullptr);
        ASSERT_FALSE(fMessageForm->Blocks().isEmpty());
        EXPECT_TRUE(fMessageForm->Blocks().last().Text.contains(number))
            << fMessageForm->Blocks().last().Text.toStdString();
        EXPECT_TRUE(re::PressCloseButton(fMessageForm));
        // The messages count as closed both when the form is gone and when it is only hidden. The
        // null test has to come first, since Visible is called on the same global pointer.
        EXPECT_TRUE(
            QtHelpers::waitUntil([] { return !fMessageForm || !fMessageForm->Visible(); }, "the messages closed"));
        EXPECT_TRUE(Menu::closeByEsc(transfer));
        // Again from the menu, closed by its button.
        Menu::whenMenu(QStringLiteral("Генериране на трансфер"), &clicked);
        EXPECT_TRUE(re::Click(functions));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&transfer] {
                // The earlier window has been closed, so the old pointer must not be used any
                // more. The predicate overwrites it on every poll with the window found now.
                return (transfer = FindOpenScreen<TfEdProductionPlanTransfer>()) != nullptr &&
                    re::IsWindowShown(transfer);
            },
            "the transfer shown again"));
        EXPECT_TRUE(Menu::closeByButton(transfer));
        EXPECT_TRUE(Menu::closeByEsc(plan));
    });
    EXPECT_TRUE(ran);
    // Read after the client run, so one count covers the generated transfer and both ways of
    // closing the window: no rows may be left in this table.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionPlanTransfer")), "0");
}

// The store keeper of company 1 (rights group STORE, her store 2) at 800x600: the side panel of a protocol showing
// its figures a moment after the card opens; the plan transfer's stock lines and button in sight at that size.
TEST_F(QtProductionMenuTest, AStoreKeeperSeesThePanelFiguresAndThePlanTransfersButtonAt800x600)
{
    {
        // The panel's delays on the real event loop, as in the program (the fixture's clock stands still).
        SetTimerHost(nullptr);
        // Her menu pinned open, as the administrator's is.
        Database db;
        db.Open(databasePath(), QString());
        // Written before the client starts, so the setting is in place when she logs on. The
        // UPDATE replaces her whole settings text and needs her row for company 1 to be there
        // already; without it nothing would change.
        db.Execute(QStringLiteral("UPDATE s_UserSettings SET Settings = '<Settings><IniOptions><AutoLock>-1</AutoLock>"
                                  "</IniOptions></Settings>' WHERE Id = 'MARIA' AND Comp_Id = '1'"));
    }
    const bool ran = runClientAs(
        "MARIA", "maria2024",
        [&] {
            // The protocol's panel: the produced item's and the component's figures a moment after the card opens.
            auto *protocols = openNode<TfBaseBrowseCardDocument>(QStringLiteral("Протоколи за производство"));
            ASSERT_NE(protocols, nullptr);
            auto *card = openCard<TfEdProductionProtocol>(protocols, QStringLiteral("PRD-1-0001"));
            ASSERT_NE(card, nullptr);
            // Asserted before the lambda below is used, because that lambda goes through this
            // panel without a check of its own.
            ASSERT_NE(card->ibFloat, nullptr);
            const auto shown = [card](int panel, int item) {
                return card->ibFloat->Panels(panel)->Items(item)->TextValue();
            };
            // The figures arrive after a delay, so the panel is polled. Both "0" and "0.0" are
            // taken as the text of a figure not yet filled in; the wait ends at the first other
            // text.
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&] { return shown(1, 2) != QStringLiteral("0") && shown(1, 2) != QStringLiteral("0.0"); },
                "the component's figures"));
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("production_protocol_panel"));

            // Another user saves the protocol's description meanwhile: her save is refused with the reason, her
            // text stays on the screen ("Не"), the other user's stays stored; saved again, hers is stored.
            exec(QStringLiteral("UPDATE D_ProductionProtHeader SET Description = 'Суха смес, смяна 2' WHERE Id = "
                                "'PRD-1-0001'"));
            auto *description = static_cast<TControl *>(card->FieldLine(QStringLiteral("Description"))->Editor);
            EXPECT_TRUE(re::Click(description));
            // A click can leave the cursor in the middle of the text, so End moves it behind the
            // last character. The stored "Суха смес за обект Витоша" followed by the typed " - 2
            // партиди" then gives exactly the text expected below.
            re::PressKey(card, Qt::Key_End);
            type(card, QStringLiteral(" - 2 партиди"));
            const QString typed = QStringLiteral("Суха смес за обект Витоша - 2 партиди");
            QString refusal;
            // The question answered by the button once the box is shown with its buttons.
            const auto buttonOf = [](QMessageBox::StandardButton which) {
                // The box is whatever modal window is active at the moment. With none, or with one
                // that is not a message box, the result is null and the caller goes on waiting.
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QAbstractButton *b = box ? box->button(which) : nullptr;
                const bool no = which == QMessageBox::No;
                // A box built with its own buttons has no standard Yes or No, and button() gives
                // null for it. The button is then chosen by role: for No a NoRole or RejectRole,
                // for Yes a YesRole or AcceptRole. If several fit, the last one found is taken.
                if (box && !b)
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>()) {
                        const QMessageBox::ButtonRole role = box->buttonRole(x);
                        if (no ? role == QMessageBox::NoRole || role == QMessageBox::RejectRole
                               : role == QMessageBox::YesRole || role == QMessageBox::AcceptRole)
                            b = x;
                    }
                // Box and button must both be visible, since the answer is a real click on the
                // button's place on the screen.
                return b && box->isVisible() && b->isVisible() ? b : nullptr;
            };
            const auto answerWith = [&buttonOf](QMessageBox::StandardButton which, QString *text) {
                // The two inner lambdas run later, from the event loop, and hold buttonOf by
                // reference, while the choice and the text pointer are copied. So buttonOf and the
                // string pointed to must live until the box has been answered.
                QtHelpers::when([&buttonOf, which] { return buttonOf(which) != nullptr; },
                                [&buttonOf, which, text] {
                                    // The button is looked up again at the moment of the click and
                                    // not kept from the test before it. The text is read ahead of
                                    // the click because the click closes the box.
                                    QAbstractButton *b = buttonOf(which);
                                    *text = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->text();
                                    EXPECT_TRUE(re::ClickWidget(b));
                                },
                                "the refusal's question");
            };
            answerWith(QMessageBox::No, &refusal);
            EXPECT_TRUE(re::Click(card->btnOk));
            // The string is filled just before the answer is clicked, so text in it means the box
            // was there. The pending events handled further down let that click finish before the
            // screens and datasets are looked at.
            EXPECT_TRUE(QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal shown"));
            EXPECT_TRUE(refusal.contains(QStringLiteral("друг потребител"))) << refusal.toStdString();
            re::ProcessPending();
            // The same pointer is compared, so the card must have stayed open, not been closed and
            // opened anew. The next two checks look at both sides: the card's dataset still holds
            // her text while the database holds the other user's.
            EXPECT_EQ(FindOpenScreen<TfEdProductionProtocol>(), card);
            EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString(), typed);
            EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM D_ProductionProtHeader WHERE Id = 'PRD-1-0001'")),
                      QStringLiteral("Суха смес, смяна 2"));
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("production_protocol_refused"));
            // Saved again, refused again (the other user's text is never overwritten unseen); "Да" reads the
            // record again and the card shows the other user's text.
            QString again;
            answerWith(QMessageBox::Yes, &again);
            EXPECT_TRUE(re::Click(card->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [card] {
                    // Both conditions are needed: the browse state shows that no edit is pending
                    // any more, and the field shows that the record was really read again. Before
                    // the answer the dataset still holds the typed text.
                    return card->cdsMaster->State() == dsBrowse &&
                        card->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString() ==
                        QStringLiteral("Суха смес, смяна 2");
                },
                "the protocol read again"));
            EXPECT_TRUE(again.contains(QStringLiteral("друг потребител"))) << again.toStdString();
            // Answering Yes gives up her text and writes nothing, so the stored description is
            // still the other user's.
            EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM D_ProductionProtHeader WHERE Id = 'PRD-1-0001'")),
                      QStringLiteral("Суха смес, смяна 2"));
            EXPECT_TRUE(Menu::closeByButton(card));
            EXPECT_TRUE(Menu::closeByEsc(protocols));

            auto *plan = openNode<TfEdProductionPlan>(QStringLiteral("Производствен план"));
            ASSERT_NE(plan, nullptr);
            auto *functions = dynamic_cast<TButton *>(plan->FindComponent(QStringLiteral("btnFunctions")));
            ASSERT_NE(functions, nullptr);
            bool clicked = false;
            // The transfer's button in sight at this size.
            Menu::whenMenu(QStringLiteral("Генериране на трансфер"), &clicked);
            EXPECT_TRUE(re::Click(functions));
            TfEdProductionPlanTransfer *transfer = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&transfer] {
                    return (transfer = FindOpenScreen<TfEdProductionPlanTransfer>()) != nullptr &&
                        re::IsWindowShown(transfer);
                },
                "the transfer shown"));
            QWidget *button = TQtUIService::WidgetOf(transfer->btnGenTransfer);
            ASSERT_NE(button, nullptr);
            QWidget *frame = TQtUIService::WindowOf(transfer);
            // Used only in the failure message: it tells how far down the window the button
            // starts, next to the window's height.
            const QRect at(button->mapTo(frame, QPoint(0, 0)), button->size());
            // The height in sight is compared with the button's full height. A button 25 high that
            // is cut after 15 by the window's lower edge gives 15 against 25 and fails. Its width
            // is not compared.
            EXPECT_TRUE(button->isVisible() && !button->visibleRegion().isEmpty() &&
                        button->visibleRegion().boundingRect().height() == button->height())
                << at.y() << " " << frame->height();
            QtHelpers::save(TQtUIService::Grab(transfer), QStringLiteral("production_plan_transfer_800"));
            EXPECT_TRUE(Menu::closeByButton(transfer));

            // The plan line's protocol generated from "Функции" into her store, opened in its card; a second
            // generation of the line refused with the reason, nothing more written.
            Menu::whenMenu(QStringLiteral("Генериране на протокол за производство"), &clicked);
            EXPECT_TRUE(re::Click(functions));
            TfEdProductionProtocol *generated = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&generated] {
                    return (generated = FindOpenScreen<TfEdProductionProtocol>()) != nullptr &&
                        re::IsWindowShown(generated);
                },
                "the generated protocol shown"));
            // The plan line keeps the Id of the protocol made from it. It is compared with the
            // card's record, so the card that opened must show this very protocol and not another
            // one.
            const QString made =
                stored(QStringLiteral("SELECT Protocol_Id FROM N_ProductionPlan WHERE Id = 'PPL-1-0001'"));
            EXPECT_FALSE(made.isEmpty());
            EXPECT_EQ(generated->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), made);
            EXPECT_EQ(generated->cdsDetail->RecordCount(), 1);
            EXPECT_EQ(stored(QStringLiteral("SELECT Businessgroup_Id FROM D_ProductionProtHeader WHERE Id = '") + made +
                             QStringLiteral("'")),
                      "2");
            QtHelpers::save(TQtUIService::Grab(generated), QStringLiteral("production_generated_800"));
            EXPECT_TRUE(Menu::closeByButton(generated));
            // The plan has to be in front again before its menu button is clicked; otherwise the
            // click could meet the card that is just closing.
            QtHelpers::waitUntil([plan] { return re::FormInFront() == plan; }, "back at the plan");
            // Counted after the first generation, so the protocol already made is included. An
            // equal count at the end means that the second attempt added none.
            const QString before = stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtHeader"));
            QString second;
            Menu::answer(QMessageBox::Ok, &second);
            Menu::whenMenu(QStringLiteral("Генериране на протокол за производство"), &clicked);
            EXPECT_TRUE(re::Click(functions));
            EXPECT_TRUE(QtHelpers::waitUntil([&second] { return !second.isEmpty(); }, "the second refused"));
            EXPECT_TRUE(second.startsWith(QStringLiteral("Протоколът за производство не беше създаден!\n")))
                << second.toStdString();
            EXPECT_TRUE(second.contains(QStringLiteral("вече е създаден протокол"))) << second.toStdString();
            EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtHeader")), before);
            // The screen is looked up by type, so this holds only because the first generated card
            // was closed above; a card left open would be found here.
            EXPECT_EQ(FindOpenScreen<TfEdProductionProtocol>(), nullptr);
            EXPECT_TRUE(Menu::closeByEsc(plan));
        },
        QSize(800, 600), "2");
    EXPECT_TRUE(ran);
}

// A recipe's norm-map process type chosen from the types in use through the column's drop-down and saved by "Ok"; a
// plan line's protocol generated from the plan's "Функции"; the setup opens on its series (its one page).
TEST_F(QtProductionMenuTest, AProcessTypeIsChosenAPlanLineGeneratesItsProtocolAndTheSetupShowsItsSeries)
{
    const bool ran = runClient([&] {
        auto *recipes = openNode<TfBrRecipe>(QStringLiteral("Рецепти"));
        ASSERT_NE(recipes, nullptr);
        auto *recipe = openCard<TfEdRecipe>(recipes, QStringLiteral("RCP-1-0001"));
        ASSERT_NE(recipe, nullptr);
        QWidget *window = TQtUIService::WindowOf(recipe);
        QTabBar *pages = nullptr;
        // The window may hold several tab bars, so all of them are searched for the caption. The
        // pointer kept serves only to assert afterwards that the page was found and clicked.
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == QStringLiteral("Нормативна карта")) {
                    pages = bar;
                    EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                    QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the norm map shown");
                }
        ASSERT_NE(pages, nullptr);
        // The grid's widget may contain the table view or be the table view itself, so the
        // children are tried first and then the widget.
        auto *view = TQtUIService::WidgetOf(recipe->dbgDetailNormMap)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(recipe->dbgDetailNormMap));
        ASSERT_NE(view, nullptr);
        const int col = recipe->dbgDetailNormMap->ColumnIndex(QStringLiteral("ProcessType"));
        ASSERT_GE(col, 0);
        ASSERT_TRUE(recipe->cdsDetailNormMap->Locate(QStringLiteral("Id"), Variant(QStringLiteral("RNM-1-0002")), {}));
        // RecNo counts from 1 and the model's rows from 0, so record 2 is row 1. The grid must
        // show the records in the dataset's order for the row to be the right one.
        const int row = recipe->cdsDetailNormMap->RecNo() - 1;
        view->scrollTo(view->model()->index(row, col));
        re::ProcessPending();
        // The cell entered, then its list's button: the types in use, one chosen by a click.
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, col)).center()));
        // The event loop runs between the two clicks so that entering the cell is finished before
        // the button in it is pressed. The cell's rectangle is then asked for again instead of
        // being reused.
        re::RunEventLoop(100);
        ASSERT_TRUE(re::ClickWidget(view->viewport(),
                                    qtcell::ButtonRect(view->visualRect(view->model()->index(row, col))).center()));
        QComboBox *box = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                // The combo box is a child of the viewport that appears as a result of the click,
                // so it is looked up on each poll. Its list must be visible too, because an item
                // in it is clicked next.
                box = view->viewport()->findChild<QComboBox *>();
                return box && box->view()->isVisible();
            },
            "the process types dropped down"));
        QStringList offered;
        for (int i = 0; i < box->count(); ++i) offered << box->itemText(i);
        // Sorted so that only the set of offered types is compared, not their order. The lists
        // must be equal, so an extra, missing or repeated type fails.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Пакетиране"), QStringLiteral("Смесване")}))
            << offered.join(QLatin1Char(',')).toStdString();
        QtHelpers::save(TQtUIService::Grab(recipe), QStringLiteral("production_recipe_process_types"));
        const int chosen = box->findText(QStringLiteral("Смесване"));
        ASSERT_GE(chosen, 0);
        // The dropped-down list has a viewport of its own, so both the click and the item's
        // rectangle are taken from the box's view and not from the grid.
        EXPECT_TRUE(re::ClickWidget(box->view()->viewport(),
                                    box->view()->visualRect(box->view()->model()->index(chosen, 0)).center()));
        // Return ends the editing of the cell, and the wait below then sees the choice in the
        // dataset. This comes before Ok, so that the value to be saved is already in the record.
        EXPECT_TRUE(re::PressKey(recipe, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [recipe] {
                return recipe->cdsDetailNormMap->FieldByName(QStringLiteral("ProcessType"))->AsString() ==
                    QStringLiteral("Смесване");
            },
            "the type chosen"));
        auto *ok = dynamic_cast<TControl *>(recipe->FindComponent(QStringLiteral("btnOk")));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(re::Click(ok));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                // The database is read here and not the dataset, which held the new type even
                // before Ok was clicked.
                return stored(
                           QStringLiteral("SELECT ProcessType FROM N_RecipeNormMapDetail WHERE Id = 'RNM-1-0002'")) ==
                    QStringLiteral("Смесване");
            },
            "the type saved"));
        // Saving may already have closed the card, and its pointer must not be used then. The card
        // is therefore looked up by type first, and Esc is sent only if one is still open.
        if (FindOpenScreen<TfEdRecipe>()) EXPECT_TRUE(Menu::closeByEsc(recipe));
        EXPECT_TRUE(Menu::closeByEsc(recipes));

        // The plan line's protocol from the plan's "Функции", opened in its card.
        auto *plan = openNode<TfEdProductionPlan>(QStringLiteral("Производствен план"));
        ASSERT_NE(plan, nullptr);
        auto *functions = dynamic_cast<TButton *>(plan->FindComponent(QStringLiteral("btnFunctions")));
        ASSERT_NE(functions, nullptr);
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Генериране на протокол за производство"), &clicked);
        EXPECT_TRUE(re::Click(functions));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [this] {
                // The join counts the line only if its Protocol_Id names a header that exists, so
                // a reference without a document, or a document not linked to the line, keeps the
                // wait going.
                return stored(QStringLiteral("SELECT count(*) FROM N_ProductionPlan p JOIN D_ProductionProtHeader h "
                                             "ON h.Id = p.Protocol_Id WHERE p.Id = 'PPL-1-0001'")) == "1";
            },
            "the protocol generated"));
        TfEdProductionProtocol *generated = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&generated] {
                return (generated = FindOpenScreen<TfEdProductionProtocol>()) != nullptr &&
                    re::IsWindowShown(generated);
            },
            "the generated protocol shown"));
        EXPECT_EQ(generated->cdsDetail->RecordCount(), 1);
        EXPECT_TRUE(Menu::closeByButton(generated));
        EXPECT_TRUE(Menu::closeByEsc(plan));

        auto *setup = openNode<TfEdProductionSetup>(QStringLiteral("Настройки на производството"));
        ASSERT_NE(setup, nullptr);
        QWidget *frame = TQtUIService::WindowOf(setup);
        QStringList tabs;
        for (QTabBar *bar : frame->findChildren<QTabBar *>())
            if (bar->isVisibleTo(frame))
                for (int i = 0; i < bar->count(); ++i) tabs << bar->tabText(i);
        EXPECT_EQ(tabs, QStringList{QStringLiteral("Номериране")});
        // The general business group is chosen through its selector, as the series are (the same editor).
        const auto editorOf = [setup](const char *field) -> TComponent * {
            for (const TFieldLine &line : setup->FieldLines())
                if (line.Field == QLatin1String(field)) return line.Editor;
            return nullptr;
        };
        TComponent *series = editorOf("ProductionSerie_Id"), *group = editorOf("GenBusPostingGroup_Id");
        // Both must be present before the types are compared: typeid on a dereferenced null
        // pointer to a polymorphic type throws std::bad_typeid.
        ASSERT_TRUE(series && group);
        // typeid compares the actual classes of the two editors, so even a class derived from the
        // other one would count as different.
        EXPECT_EQ(typeid(*group), typeid(*series));
        QtHelpers::save(TQtUIService::Grab(setup), QStringLiteral("production_setup_series"));
        EXPECT_TRUE(Menu::closeByButton(setup));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtProductionMenuTestUnit
