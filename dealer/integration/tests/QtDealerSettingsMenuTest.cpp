// The dealer edition's settings card in the running client, used through real window events: opened by a click on
// its node of the edition's menu, it shows the global contragent, the supplier and the document type each by code
// and name, and its labels whole. Closed by Esc. Pictures go to <build>/screenshots.
#include "dealer/integration/uEdVostrelSettings.h"
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace QtDealerSettingsMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The using declarations make the two helpers public members of this struct, so that the fixture's
// test and its lambdas can call them as QtHelpers::save and QtHelpers::waitUntil.
struct QtHelpers : QtTest {
    using QtTest::save;
    using QtTest::waitUntil;
};

// The test body runs outside the client's event loop, but the clicks must happen inside it. So
// poll queues a step first, and RunClient then starts the loop that carries the step out.
class QtDealerSettingsMenuTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        // The whole demo: the setup names contragents of the generated rows.
        generatedDemoRows = true;
        SetUpClient(QStringLiteral("dealer-settings-menu-qt"));
        writeIni();
    }
    void TearDown() override
    {
        // The application object is reached through a global accessor and outlives the test. Its
        // terminated flag and exit code are put back so that the next client run in the same
        // process does not start with them.
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Runs step every 50 ms until it returns true. Each run queues the next one itself, so runs
    // never overlap. With tries = 600 there are up to 601 runs, about 30 seconds of waiting plus
    // the time the steps take.
    static void poll(std::function<bool()> step, int tries = 600)
    {
        QTimer::singleShot(50, qApp, [step, tries] {
            // True means only that the step is finished with, not that its expectations held.
            // Failures inside it are recorded by gtest on their own.
            if (step()) return;
            if (tries > 0) {
                poll(step, tries - 1);
            } else {
                ADD_FAILURE() << "the main window was never shown";
                // Ends the event loop from inside. Without it the client would go on running with
                // nothing left to close it, and the test would hang.
                QCoreApplication::exit(1);
            }
        });
    }
    // The tree of the edition's area, shown and expanded.
    static QTreeWidget *editionTree()
    {
        // The area is found by its tree's id because ShowArea takes a position in the list, and
        // that position may differ from the id.
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 6) fMain->ShowArea(i);
        re::ProcessPending();
        // The cast gives null when there is no widget or it is not a tree widget, so the caller
        // has to check the result.
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(6)));
        // An item under a collapsed parent has no visible rectangle, so the tree must be expanded
        // before a node can be clicked.
        if (tw) tw->expandAll();
        return tw;
    }
    // Reads one value over a connection of its own, apart from the client under test. A failed
    // login is recorded but does not stop the read, so callers must check that the value is
    // usable.
    QString stored(const QString &select)
    {
        TTestClient peek(server->Port());
        EXPECT_EQ(peek.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        return VarToStr(peek.Value(select));
    }
};
}   // namespace

TEST_F(QtDealerSettingsMenuTest, TheCardFromTheMenuShowsCodesWithNamesAndWholeLabels)
{
    // The expected names are taken from the database through the ids of setup row 1, so the test
    // does not depend on which names the demo data generated.
    const QString contragent = stored(QStringLiteral(
        "SELECT c.Name FROM N_Contragent c JOIN C_VostrelDMSSetup s ON s.N_Contragent_Id = c.Id WHERE s.Id = '1'"));
    const QString supplier = stored(QStringLiteral(
        "SELECT c.Name FROM N_Contragent c JOIN C_VostrelDMSSetup s ON s.Supplier_Id = c.Id WHERE s.Id = '1'"));
    // Here the setup's column is matched as text, so the form's numeric id is cast for the
    // comparison.
    const QString document = stored(QStringLiteral("SELECT f.Caption FROM S_FormList f JOIN C_VostrelDMSSetup s ON "
                                                   "CAST(f.Id AS NVARCHAR(20)) = s.DocToSupplier_Id WHERE s.Id = '1'"));
    // An empty expected name would let an empty edit pass the comparison below.
    ASSERT_FALSE(contragent.isEmpty() || supplier.isEmpty() || document.isEmpty());
    bool done = false;
    // The step captures locals by reference. That holds because RunClient, further down, returns
    // only after the client has ended, while this function is still active. Inside the lambda only
    // EXPECT checks are used: an ASSERT returns without a value, which a function returning bool
    // does not allow, and it would leave the main window open.
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        // Set as soon as the window is visible, so it says that the step began, not that it
        // succeeded.
        done = true;
        // The state is made normal before the bounds are set, so that the size applies to the
        // window itself and the layout checks run at a fixed 1280 by 800.
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1280, 800);
        // Every way out after this point goes through finish. It turns off the question on exit,
        // which nobody would answer, closes the window so that RunClient can return, and gives
        // true so that poll stops.
        auto finish = [] {
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        };
        QTreeWidget *tw = editionTree();
        EXPECT_NE(tw, nullptr);
        if (!tw) return finish();
        // Without the recursive flag only top-level items would be searched.
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Настройки на дилърската версия"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        // The vehicle criteria come with a vehicle-data answer only: the menu has no node that would open them empty.
        EXPECT_TRUE(tw->findItems(QStringLiteral("Критерии на автомобил (QXT)"), Qt::MatchExactly | Qt::MatchRecursive)
                        .isEmpty());
        if (items.isEmpty()) return finish();
        // A node outside the visible part of the tree cannot be hit, and its rectangle is right
        // only after the pending scroll and layout events have run.
        tw->scrollToItem(items.first());
        re::ProcessPending();
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget.
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfEdVostrelSettings *card = nullptr;
        // The condition also stores the card it finds. If the card opens but is not shown in time,
        // the pointer is still set and the checks go on; they stop only when no card was found.
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdVostrelSettings>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        EXPECT_NE(card, nullptr);
        if (!card) return finish();
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_settings_from_menu"));

        // Each code with its name beside it, as the user reads them.
        const struct {
            const char *code, *name;
            QString expected;
        } pairs[] = {{"edN_Contragent_Code", "edN_Contragent_Name", contragent},
                     {"edSupplier_Code", "edSupplier_Name", supplier},
                     {"edDocToSupplier_Code", "edDocToSupplier_Name", document}};
        for (const auto &p : pairs) {
            TControl *code = re::FindControl(card, QString::fromLatin1(p.code));
            TControl *name = re::FindControl(card, QString::fromLatin1(p.name));
            EXPECT_TRUE(code && name) << p.name;
            if (!code || !name) continue;
            auto *shown = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(name));
            EXPECT_TRUE(shown && shown->isVisible()) << p.name;
            if (!shown) continue;
            EXPECT_EQ(shown->text(), p.expected) << p.name;
            EXPECT_EQ(name->Top(), code->Top()) << p.name;
            // The name must start strictly to the right of the code. With a code at 100 that is 80
            // wide, the name may start at 181 but not at 180.
            EXPECT_GT(name->Left(), code->Left() + code->Width()) << p.name;
            QWidget *window = TQtUIService::WindowOf(card);
            // The edit may be nested in pages and panels, so its right edge is mapped to window
            // coordinates first. An edge exactly at the window's width still passes.
            EXPECT_LE(shown->mapTo(window, QPoint(shown->width(), 0)).x(), window->width())
                << p.name << " runs past the window";
        }
        // The labels of the main page read whole.
        for (const char *field : {"GlobalLocationNo", "N_Contragent_Code", "Supplier_Code", "DocToSupplier_Code",
                                  "Quintor_CAR", "Quintor_PVN", "PromoPointsAccaunt", "NormoPrice_VAT"}) {
            auto *label = dynamic_cast<TLabel *>(re::FindControl(card, QStringLiteral("lbl") + field));
            EXPECT_NE(label, nullptr) << field;
            if (!label) continue;
            auto *shown = qobject_cast<QLabel *>(TQtUIService::WidgetOf(label));
            EXPECT_NE(shown, nullptr) << field;
            if (!shown) continue;
            // A shortened caption can end in three dots or in the single ellipsis character, so
            // both are looked for.
            EXPECT_FALSE(shown->text().endsWith(QStringLiteral("...")) || shown->text().endsWith(QChar(0x2026)))
                << shown->text().toStdString();
            // A caption can also be cut off without any dots, so the text is measured in the
            // label's own font and must fit the label's width.
            EXPECT_GE(shown->width(), shown->fontMetrics().horizontalAdvance(shown->text()))
                << shown->text().toStdString();
            // Where an editor of the matching name exists, the label must end before it starts. A
            // field without such an editor skips this check.
            const TControl *editor = re::FindControl(card, QStringLiteral("ed") + field);
            if (editor) EXPECT_LE(label->Left() + shown->width(), editor->Left()) << shown->text().toStdString();
        }
        for (const auto &[field, caption] : {std::pair{"lblGlobalLocationNo", "Глобален номер на локация"},
                                             std::pair{"lblPromoPointsAccaunt", "Счет. сметка за промо точки"}}) {
            auto *label = dynamic_cast<TLabel *>(re::FindControl(card, QString::fromLatin1(field)));
            auto *shown = label ? qobject_cast<QLabel *>(TQtUIService::WidgetOf(label)) : nullptr;
            EXPECT_TRUE(shown && shown->text() == QString::fromUtf8(caption)) << field;
        }

        // Esc closes it.
        EXPECT_TRUE(re::Click(card->pcMaster));
        re::PressKey(card, Qt::Key_Escape);
        // The closing is waited for, since the card may still be found right after the key press.
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdVostrelSettings>() == nullptr; },
                                         "the card closed by Esc"));
        return finish();
    });
    // Blocks until the main window is closed. The step queued above runs within this call.
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    // Catches a client that ended before its main window appeared; in that case poll might never
    // reach its own failure.
    EXPECT_TRUE(done);
    EXPECT_EQ(code, 0);
}

}   // namespace QtDealerSettingsMenuTestUnit
