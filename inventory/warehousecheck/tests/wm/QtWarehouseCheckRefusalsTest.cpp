// Refusals of the server in the warehouse checks, driven as the users meet them in the running client under the
// window manager (the virtual display the checks' other real-window cases use), against the real server program:
// a seller (rights group SALES, the checks read only) combining two marked checks, and a store keeper whose right
// on the check card was taken back finishing a check. Each refusal reaches the user with the server's reason, and
// nothing is written. Then the store keeper's combined check finished, its documents let go with it. Pictures go
// to <build>/screenshots.
#include "inventory/warehousecheck/uBrDocumentForCheck.h"
#include "inventory/warehousecheck/uEdDocumentForCheck.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"

#include <QtWidgets/QTableView>

#include <memory>

namespace QtWarehouseCheckRefusalsTestUnit {

namespace {

using namespace accountingmenu;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Answers the message boxes shown from now on, one after the other, by a click on a button: the first with `first`
// (its role's button), every later one with its OK (else accepting) button; their texts in `texts`.
std::shared_ptr<std::function<void(int)>> answerAllInTurn(QMessageBox::StandardButton first,
                                                          std::shared_ptr<QStringList> texts)
{
    auto seen = std::make_shared<QList<QPointer<QMessageBox>>>();
    auto next = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> self = next;
    *next = [seen, self, texts, first](int tries) {
        QTimer::singleShot(20, qApp, [seen, self, texts, first, tries] {
            auto again = self.lock();
            if (!again) return;
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && !seen->contains(QPointer<QMessageBox>(box))) {
                seen->append(box);
                *texts << box->text();
                QAbstractButton *b = box->button(texts->size() == 1 ? first : QMessageBox::Ok);
                if (!b)
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b &&
                            (box->buttonRole(x) == QMessageBox::AcceptRole ||
                             box->buttonRole(x) == QMessageBox::YesRole))
                            b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0) (*again)(tries - 1);
        });
    };
    (*next)(1500);
    return next;
}

class QtWarehouseCheckRefusalsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("warehouse-check-refusals-wm"));
        if (HasFatalFailure()) return;
        writeIni();
    }
    // Runs the client as the user of company 1 in business group bg; body runs once the main window is shown.
    bool runAs(const char *user, const char *password, const char *bg, const std::function<void()> &body)
    {
        // The user keeps the menu pinned open, as the demo's other users do.
        execute(QStringLiteral("UPDATE s_UserSettings SET Settings = (SELECT Settings FROM s_UserSettings WHERE "
                               "Comp_Id = '1' AND Id = 'DEMO') WHERE Comp_Id = '1' AND Id = '%1'")
                    .arg(QString::fromLatin1(user)));
        bool ran = false;
        poll([&ran, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            ran = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", user, "-p", password, "-c", "1", "-b", bg, "-l", "BUL"}), 0);
        return ran;
    }
};

}   // namespace

// A seller marks two open checks of transfers his store sends by Ctrl clicks and combines them: the server refuses
// for the missing right, and the refusal reaches him with its reason (not only the log); nothing is combined.
TEST_F(QtWarehouseCheckRefusalsTest, ASellersCombiningIsRefusedWithTheServersReason)
{
    execute(QStringLiteral(
        "INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, DocumentDate, Sender_Id, "
        "Receiver_Id, CheckType, isClosed, C_User_Id, C_DateTime) VALUES ('DFC-1-0099', '1', 2, 'TRF-1-0099', "
        "'TR-99', '20240618', '1', '3', 1, 0, 'MARIA', '20240618 09:00:00'); INSERT INTO D_DocumentForCheckLine (Id, "
        "Comp_id, Master_Id, Line_No, Item_Id, DocumentQuantity, Quantity, C_User_Id, C_DateTime) VALUES "
        "('DFC-1-0099-1', '1', 'DFC-1-0099', 1, 'A-1001', 1, 0, 'MARIA', '20240618 09:00:00')"));
    const QString before =
        stored(QStringLiteral("SELECT count(*) || '/' || count(CombinedNo) FROM D_DocumentForCheck"));
    QString refusal;
    const bool ran = runAs("IVAN", "ivan2024", "1", [&] {
        auto *list = openFromTree<TfBrDocumentForCheck>(2, s("Документи за проверка"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        QTableView *view = DataGridViewOf(list->dbgMaster);
        ASSERT_NE(view, nullptr);
        QList<int> rows;
        for (const char *id : {"DFC-1-0003", "DFC-1-0099"}) {
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
            rows << list->dbgMaster->CurrentRow();
        }
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(rows[0], 1)).center()));
        for (int row : rows)
            EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, 1)).center(),
                                        Qt::ControlModifier));
        EXPECT_TRUE(
            QtHelpers::waitUntil([list] { return list->dbgMaster->SelectedCount() == 2; }, "two marked", 15000));
        bool picked = false;
        answer(QMessageBox::Ok, &refusal);
        whenMenu(s("Комбинирай маркираните"), &picked);
        EXPECT_TRUE(re::Click(list->btnCard));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the command chosen", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal shown", 15000));
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(refusal.contains(QStringLiteral("11781")) && refusal.contains(s("право"))) << refusal.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) || '/' || count(CombinedNo) FROM D_DocumentForCheck")), before);
}

// The store keeper's right to change the checks was taken back while she counted: her "Приключи документа" on a
// check counted whole is refused by the server, the refusal names the missing right, and the check stays open.
TEST_F(QtWarehouseCheckRefusalsTest, AFinishTheServerRefusesNamesItsReasonAndLeavesTheCheckOpen)
{
    execute(QStringLiteral("UPDATE D_DocumentForCheckLine SET Quantity = DocumentQuantity WHERE Master_Id = "
                           "'DFC-1-0002'; UPDATE N_UserRightsDetail SET EditRight = 0 WHERE Comp_Id = '1' AND "
                           "Master_Id = 'STORE' AND Object_Id IN (11780, 11781)"));
    auto texts = std::make_shared<QStringList>();
    const bool ran = runAs("MARIA", "maria2024", "2", [&] {
        auto *list = openFromTree<TfBrDocumentForCheck>(2, s("Документи за проверка"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DFC-1-0002")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdDocumentForCheck *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdDocumentForCheck>()) != nullptr && re::IsWindowShown(card); },
            "the card shown", 15000));
        bool picked = false;
        auto answering = answerAllInTurn(QMessageBox::Yes, texts);
        whenMenu(s("Приключи документа"), &picked);
        EXPECT_TRUE(re::Click(card->btnCheck));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([texts] { return texts->size() >= 2; }, "the refusal shown", 15000));
        re::RunEventLoop(300);
        answering.reset();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("check_finish_refused_wm"));
        // The card stays open; closed by its button, then the list by Esc.
        EXPECT_NE(FindOpenScreen<TfEdDocumentForCheck>(), nullptr);
        EXPECT_TRUE(closeByButton(card));
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    ASSERT_GE(texts->size(), 2);
    EXPECT_TRUE(texts->at(0).contains(s("приключите"))) << texts->at(0).toStdString();
    EXPECT_TRUE(texts->at(1).contains(QStringLiteral("1178")) && texts->at(1).contains(s("право")))
        << texts->join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Id = 'DFC-1-0002'")), "0");
}

// The store keeper combines the two open sale checks of her store from the list, opens the combined check and
// finishes it: both sale documents leave their check (they can post), and the combined check is finished.
TEST_F(QtWarehouseCheckRefusalsTest, FinishingACombinedCheckLetsTheDocumentsItHoldsPost)
{
    execute(QStringLiteral(
        "UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id IN ('SD-1-0001', 'SD-1-0002'); UPDATE "
        "D_DocumentForCheckLine SET Quantity = DocumentQuantity WHERE Master_Id = 'DFC-1-0002'; INSERT INTO "
        "D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, DocumentDate, Sender_Id, CheckType, "
        "isClosed, C_User_Id, C_DateTime) VALUES ('DFC-1-0098', '1', 0, 'SD-1-0002', 'ПД00000002', '20240604', '2', "
        "1, 0, 'MARIA', '20240604 09:00:00'); INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, "
        "Item_Id, DocumentQuantity, Quantity, C_User_Id, C_DateTime) VALUES ('DFC-1-0098-1', '1', 'DFC-1-0098', 1, "
        "'A-1003', 8, 8, 'MARIA', '20240604 09:00:00')"));
    auto texts = std::make_shared<QStringList>();
    const bool ran = runAs("MARIA", "maria2024", "2", [&] {
        auto *list = openFromTree<TfBrDocumentForCheck>(2, s("Документи за проверка"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        QTableView *view = DataGridViewOf(list->dbgMaster);
        ASSERT_NE(view, nullptr);
        QList<int> rows;
        for (const char *id : {"DFC-1-0002", "DFC-1-0098"}) {
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
            rows << list->dbgMaster->CurrentRow();
        }
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(rows[0], 1)).center()));
        for (int row : rows)
            EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, 1)).center(),
                                        Qt::ControlModifier));
        EXPECT_TRUE(
            QtHelpers::waitUntil([list] { return list->dbgMaster->SelectedCount() == 2; }, "two marked", 15000));
        bool picked = false;
        {
            auto answering = answerAllInTurn(QMessageBox::Ok, texts);
            whenMenu(s("Комбинирай маркираните"), &picked);
            EXPECT_TRUE(re::Click(list->btnCard));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the command chosen", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil([texts] { return !texts->isEmpty(); }, "the combination said", 15000));
        }
        const QString combined =
            stored(QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Combined_Ids IS NOT NULL"));
        ASSERT_FALSE(combined.isEmpty()) << texts->join(u'|').toStdString();
        EXPECT_TRUE(QtHelpers::waitUntil(
            [list, combined] { return list->cdsMaster->Locate(QStringLiteral("Id"), Variant(combined), {}); },
            "the combined check listed", 15000));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(combined), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdDocumentForCheck *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdDocumentForCheck>()) != nullptr && re::IsWindowShown(card); },
            "the card shown", 15000));
        texts->clear();
        picked = false;
        {
            auto answering = answerAllInTurn(QMessageBox::Yes, texts);
            whenMenu(s("Приключи документа"), &picked);
            EXPECT_TRUE(re::Click(card->btnCheck));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked", 15000));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdDocumentForCheck>() == nullptr; },
                                             "the card closed by its finishing", 15000));
        }
        EXPECT_TRUE(closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(texts->join(u'|').contains(s("успешно"))) << texts->join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(CheckStatus, '') FROM (SELECT CheckStatus FROM D_SaleHeader "
                                    "WHERE Id IN ('SD-1-0001', 'SD-1-0002') ORDER BY Id)")),
              "22");
    EXPECT_EQ(stored(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Combined_Ids IS NOT NULL")), "1");
}

}   // namespace QtWarehouseCheckRefusalsTestUnit
