// The dealer edition's customer complaints in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия" menu
// (folder "Сервиз") by the demo user of company 2: the list shows the company's complaints and closes by its button
// at 800x600; at 1280x800 a complaint's row clicked and Enter pressed opens its card; a comment typed records its
// user; informing the customer while the card is in edit is refused; the comment saved (Ctrl+S); "Документ" →
// "Информиране на клиента" has the server stamp the date, which the card shows; a second time is refused with the
// first date kept (a new complaint made by Ctrl+N in the list takes the complaint series' number and records who marks
// it unjustified); "Прикачени файлове" opens the complaint's files (kind 99) only; the card closes by its button, the list by Esc. Pictures go to <build>/screenshots.
#include "dealer/workshop/uEdReclamationVostrel.h"
#include "nomenclatures/attachments/uBrAttachedFiles.h"

#include "base/formbases/BaseBrowse.h"
#include "base/formbases/BaseBrowseCard.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

namespace QtComplaintMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

}   // namespace

class QtComplaintMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-complaints-wm")); }
    // The client as the demo user of company 2, body once the main window shows.
    bool runInCompany2(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"}), 0);
        return done;
    }
    static void rollOutMenu()
    {
        if (fMain->AdvTPMainMenu->RolledOut()) return;
        QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
    }
    // The card's page of the caption clicked.
    static void showPage(TfEdReclamationVostrel *card, const QString &caption)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == caption) {
                    EXPECT_TRUE(re::ClickWidget(b, b->tabRect(i).center()));
                    EXPECT_TRUE(QtHelpers::waitUntil([b, i] { return b->currentIndex() == i; }, "the page shown"));
                    return;
                }
        ADD_FAILURE() << "no page " << caption.toStdString();
    }
    // "Документ" → the item; the text of the message box it shows (answered with OK).
    static QString document(TfEdReclamationVostrel *card, const QString &item)
    {
        QString said;
        bool clicked = false;
        Menu::answer(QMessageBox::Ok, &said);
        Menu::whenMenu(item, &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the message", 15000));
        EXPECT_TRUE(clicked);
        re::ProcessPending();
        return said;
    }
};

TEST_F(QtComplaintMenuTest, AComplaintFromTheMenuTakesACommentAndItsCustomerIsInformedOnce)
{
    const QList<QStringList> expected = rows(QStringLiteral(
        "SELECT Id, DocumentNo FROM D_ReclamationsVostrel WHERE Comp_Id = '2' ORDER BY DocumentDate, DocumentNo"));
    ASSERT_EQ(expected.size(), 2);
    const QString firstDate =
        stored(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-1'"));
    // A file of the complaint, and one of another kind of record under the same key.
    exec(QStringLiteral(
        "INSERT INTO S_AttachedFiles (Id, Comp_Id, DocumentType, Document_id, FileName) VALUES "
        "('AF-RCL-1', '2', 99, 'RCL-2-2', 'snimka.jpg'), ('AF-RCL-2', '2', 18, 'RCL-2-2', 'drugo.txt');"));
    QStringList said;
    const bool ran = runInCompany2([&] {
        // The list at 800x600: the company's complaints, closed by its button.
        fMain->SetBounds(0, 0, 800, 600);
        re::ProcessPending();
        rollOutMenu();
        auto *list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Рекламации"));
        ASSERT_NE(list, nullptr);
        QList<QStringList> shown;
        TDataSet *d = list->cdsMaster;
        for (d->First(); !d->Eof(); d->Next())
            shown << QStringList{d->FieldByName(QStringLiteral("Id"))->AsString(),
                                 d->FieldByName(QStringLiteral("DocumentNo"))->AsString()};
        EXPECT_EQ(shown, expected);
        d->First();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_complaints_800x600"));
        EXPECT_TRUE(Menu::closeByButton(list));

        fMain->SetBounds(0, 0, 1280, 800);
        re::ProcessPending();
        rollOutMenu();
        list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Рекламации"));
        ASSERT_NE(list, nullptr);
        d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != u"RCL-2-2"; d->Next()) ++row;
        ASSERT_FALSE(d->Eof());
        d->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdReclamationVostrel *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdReclamationVostrel>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), QStringLiteral("РК00000002"));
        EXPECT_FALSE(card->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString().isEmpty());
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_complaint_card"));

        // A comment typed: its user recorded when the editor is left.
        showPage(card, QStringLiteral("Инфо.оплакване"));
        TControl *comment = re::FindControl(card, QStringLiteral("edComment"));
        ASSERT_NE(comment, nullptr);
        EXPECT_TRUE(re::Click(comment));
        for (const QChar ch : QStringLiteral("Обадено"))
            EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch)));
        TControl *other = re::FindControl(card, QStringLiteral("edSolutionEndDate"));
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(re::Click(other));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("CommentUser"))->AsString() == u"DEMO"; },
            "the comment's user"));
        EXPECT_FALSE(card->cdsMaster->FieldByName(QStringLiteral("CommentDate"))->IsNull());
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_complaint_comment"));

        // Informing while the card is in edit: refused, nothing stamped.
        said << document(card, QStringLiteral("Информиране на клиента"));
        EXPECT_TRUE(stored(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-2'"))
                        .isEmpty());

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        EXPECT_EQ(stored(QStringLiteral("SELECT Comment || '/' || CommentUser FROM D_ReclamationsVostrel WHERE Id = "
                                        "'RCL-2-2'")),
                  QStringLiteral("Обадено/DEMO"));

        // Informed: the server's date, shown on the card; a second time refused with the date kept.
        said << document(card, QStringLiteral("Информиране на клиента"));
        const QString informed =
            stored(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-2'"));
        EXPECT_FALSE(informed.isEmpty());
        EXPECT_FALSE(card->cdsMaster->FieldByName(QStringLiteral("DateCntrWasInformed"))->IsNull());
        showPage(card, QStringLiteral("Задоволство на клиента"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_complaint_informed"));
        said << document(card, QStringLiteral("Информиране на клиента"));
        EXPECT_EQ(stored(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-2'")),
                  informed);

        // The complaint's files: its own kind only.
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Прикачени файлове"), &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        TfBrAttachedFiles *files = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&files] { return (files = FindOpenScreen<TfBrAttachedFiles>()) != nullptr && re::IsWindowShown(files); },
            "the files shown", 15000));
        EXPECT_TRUE(clicked);
        QStringList names;
        for (files->cdsMaster->First(); !files->cdsMaster->Eof(); files->cdsMaster->Next())
            names << files->cdsMaster->FieldByName(QStringLiteral("FileName"))->AsString();
        EXPECT_EQ(names, QStringList{QStringLiteral("snimka.jpg")});
        QtHelpers::save(TQtUIService::Grab(files), QStringLiteral("dealer_complaint_files"));
        EXPECT_TRUE(Menu::closeByEsc(files));

        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(said,
              (QStringList{QStringLiteral("Първо запишете документа!"), QStringLiteral("Операцията завърши успешно."),
                           QStringLiteral("Клиентът вече е информиран!")}));
    EXPECT_EQ(stored(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-1'")),
              firstDate);
}

// The customer informed by a user whose role may read complaints but not edit them: the server refuses, the card
// says the server's reason (not only that the operation failed) and no date is stamped.
TEST_F(QtComplaintMenuTest, AUserWithoutTheEditRightIsToldWhyTheCustomerIsNotInformed)
{
    exec(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 0 WHERE Comp_Id = '2' AND Master_Id = 'SALES' AND "
                        "Object_Id IN (860370, 860371)"));
    QString said;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Рекламации"));
        ASSERT_NE(list, nullptr);
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != u"RCL-2-2"; d->Next()) ++row;
        ASSERT_FALSE(d->Eof());
        d->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdReclamationVostrel *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdReclamationVostrel>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("RCL-2-2"));
        said = document(card, QStringLiteral("Информиране на клиента"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_complaint_inform_refused"));
        EXPECT_TRUE(card->cdsMaster->FieldByName(QStringLiteral("DateCntrWasInformed"))->IsNull());
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(said, QStringLiteral("Нямате право за редакция на екран 860371!"));
    EXPECT_TRUE(
        stored(QStringLiteral("SELECT DateCntrWasInformed FROM D_ReclamationsVostrel WHERE Id = 'RCL-2-2'")).isEmpty());
}

// A new complaint (Ctrl+N in the list): marked unjustified by the arrow key in its list, saved with the next number
// of the complaint series and the user who marked it; closed by Esc.
TEST_F(QtComplaintMenuTest, ANewComplaintTakesTheSeriesNumberAndRecordsWhoMarksItUnjustified)
{
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Рекламации"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_N, Qt::ControlModifier));
        TfEdReclamationVostrel *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdReclamationVostrel>()) != nullptr && re::IsWindowShown(card); },
            "the new card shown"));
        EXPECT_EQ(card->cdsMaster->State(), dsInsert);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString(), QStringLiteral("RCL2"));
        // The customer and the vehicle from their choosers ("..."), each taken by "Избор".
        for (const auto &[field, formId, key] : {std::tuple{"N_Contragent_Name", 410, "Contragent_Id"},
                                                 std::tuple{"N_SrvItem_SerialNo", 2210, "SrvItem_Id"}}) {
            const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
            ASSERT_NE(line, nullptr) << field;
            auto *editor = static_cast<TWinControl *>(line->Editor);
            TSelectorButton *dots = nullptr;
            for (int i = 0; i < editor->ComponentCount() && !dots; ++i)
                dots = dynamic_cast<TSelectorButton *>(editor->Components(i));
            ASSERT_NE(dots, nullptr) << field;
            EXPECT_TRUE(re::Click(dots));
            TfBaseBrowse *chooser = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&chooser, formId] {
                    chooser = dynamic_cast<TfBaseBrowse *>(re::FormInFront());
                    return chooser && chooser->pblForm_Id == formId && chooser->cdsMaster->Active() &&
                        !chooser->cdsMaster->IsEmpty();
                },
                "the chooser in front", 15000))
                << field;
            const QString chosen = chooser->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            EXPECT_TRUE(re::Click(chooser->btnOK));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [card, key, chosen] {
                    return re::FormInFront() == card &&
                        card->cdsMaster->FieldByName(QString::fromLatin1(key))->AsString() == chosen;
                },
                "the choice taken", 15000))
                << field << ": " << card->cdsMaster->FieldByName(QString::fromLatin1(key))->AsString().toStdString();
        }
        showPage(card, QStringLiteral("Задоволство на клиента"));
        TControl *mark = re::FindControl(card, QStringLiteral("edUnjustifiedClaim"));
        ASSERT_NE(mark, nullptr);
        TControl *other = re::FindControl(card, QStringLiteral("edUnjustifiedClaimComment"));
        ASSERT_NE(other, nullptr);
        // The mark's list reached by Shift+Tab from the explanation (a click would drop its list down).
        EXPECT_TRUE(re::Click(other));
        for (int i = 0; i < 4 && QApplication::focusWidget() != TQtUIService::WidgetOf(mark); ++i)
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Backtab, Qt::ShiftModifier));
        ASSERT_EQ(QApplication::focusWidget(), TQtUIService::WidgetOf(mark));
        // The list's choice goes to the field with the save.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Down));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_complaint_new"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM D_ReclamationsVostrel WHERE Comp_Id = '2' AND Id NOT IN "
                                  "('RCL-2-1', 'RCL-2-2') AND Contragent_Id IS NOT NULL AND SrvItem_Id IS NOT NULL")),
              (QList<QStringList>{{QStringLiteral("1")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DocumentNo, Series_Id, UnjustifiedClaim, UnjustifiedClaimUser_id FROM "
                                  "D_ReclamationsVostrel WHERE Comp_Id = '2' AND Id NOT IN ('RCL-2-1', 'RCL-2-2')")),
              (QList<QStringList>{{QStringLiteral("РК00000003"), QStringLiteral("RCL2"), QStringLiteral("1"),
                                   QStringLiteral("DEMO")}}));
}

}   // namespace QtComplaintMenuTestUnit
