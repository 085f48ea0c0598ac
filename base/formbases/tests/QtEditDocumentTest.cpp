// The document bases in real windows against the real application server (Qt renderer, offscreen), over the probe
// documents of DocumentProbeScreens.h: the document opened, its "Документ" and "Ред" buttons open their menus by a
// click (Esc closes them), closed by its close button and by Esc; the lock question comes as a real modal when
// another session holds the document (Cancel leaves the header out of edit, OK keeps editing); the document with
// the quick-links panel opened and closed. No window is left behind. Pictures go to <build>/screenshots.
#include "base/formbases/BaseEditDocumentPanel.h"

#include "DocumentProbeScreens.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

namespace QtEditDocumentTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

class QtEditDocumentTest : public DocumentProbeServerTest {
protected:
    void SetUp() override
    {
        DocumentProbeServerTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        other.reset();
        DocumentProbeServerTest::TearDown();
    }
    // The document of the FormID opened on DP-1 (after a log-in, unless the session is there) and shown in front.
    template <class T = TfDocumentProbe> T *shown(int formId = 49960)
    {
        T *doc = dm ? reopen<T>(formId) : open<T>(formId);
        if (!doc) return nullptr;
        doc->SetBounds(30, 30, 860, 520);
        EXPECT_TRUE(Kit::waitUntil([doc] { return re::IsWindowShown(doc); }, "the document shown"));
        EXPECT_TRUE(Kit::waitUntil([doc] { return re::ActiveWindowForm() == doc; }, "the document active"));
        return doc;
    }
    // The texts of the menu a click on the button pops up (Esc closes it); empty when none came.
    QStringList menuOf(TAdvGlowButton *button)
    {
        QStringList texts;
        bool shownMenu = false;
        Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                  [&] {
                      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                      for (QAction *a : menu->actions())
                          if (!a->isSeparator()) texts << a->text().remove(QLatin1Char('&'));
                      shownMenu = true;
                      qtinput::PressKey(menu->windowHandle(), Qt::Key_Escape);
                  },
                  "the menu");
        EXPECT_TRUE(re::Click(button));
        re::ProcessPending();
        EXPECT_TRUE(Kit::waitUntil([&shownMenu] { return shownMenu; }, "the menu shown"));
        EXPECT_TRUE(Kit::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, "the menu closed"));
        return texts;
    }
    // Answers the message box that comes next by a click on the answer's button.
    void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }
    // A key typed into the document's number box (a click on it first).
    void typeIntoNumber(TfDocumentProbe *doc, QChar c)
    {
        auto *edit = dynamic_cast<TControl *>(doc->FindComponent(QStringLiteral("edDocNo")));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(re::Click(edit));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(doc, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
        re::ProcessPending();
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> other;
};
}   // namespace

TEST_F(QtEditDocumentTest, TheMenuButtonsOpenTheirMenusAndTheDocumentClosesByItsButtonAndByEsc)
{
    TfDocumentProbe *doc = shown();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Kit::waitUntil([doc] { return doc->cdsDetail->RecordCount() == 3; }, "the lines shown"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(doc), QStringLiteral("document_edit_base"));
    EXPECT_EQ(menuOf(doc->btnDocument),
              QStringList({QStringLiteral("Копиране на документ"), QStringLiteral("Прикачени файлове"),
                           QStringLiteral("Зареди от шаблон"), QStringLiteral("Запази като шаблон")}));
    EXPECT_EQ(menuOf(doc->btnLine), QStringList({QStringLiteral("Изтрий реда")}));
    EXPECT_EQ(doc->cdsMaster->State(), dsBrowse);
    ASSERT_TRUE(re::PressCloseButton(doc));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfDocumentProbe>() == 0; }, "closed by its button"));

    doc = shown();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(doc->ActiveControl())));
    EXPECT_TRUE(re::PressKey(doc, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfDocumentProbe>() == 0; }, "closed by Esc"));
}

TEST_F(QtEditDocumentTest, TheLockQuestionIsARealModalNamingTheHolder)
{
    TfDocumentProbe *doc = shown();
    ASSERT_NE(doc, nullptr);
    other = std::make_unique<TTestClient>(server->Port());
    ASSERT_EQ(other->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    QString holder;
    ASSERT_EQ(other->S().CheckOutDocument(QStringLiteral("DP-1"), 0, holder), 0);

    // Cancel: the header does not stay in edit.
    QString asked;
    answerWith(mbCancel, &asked);
    typeIntoNumber(doc, QLatin1Char('7'));
    ASSERT_TRUE(Kit::waitUntil([&asked] { return !asked.isEmpty(); }, "the lock question"));
    EXPECT_TRUE(asked.contains(QStringLiteral("SYSADMIN"))) << asked.toStdString();
    ASSERT_TRUE(Kit::waitUntil([doc] { return doc->cdsMaster->State() == dsBrowse; }, "the edit cancelled"));
    EXPECT_EQ(doc->cdsMaster->FieldByName(QStringLiteral("DocNo"))->AsString(), "0000000001");

    // OK: the edit goes on.
    asked.clear();
    answerWith(mbOK, &asked);
    typeIntoNumber(doc, QLatin1Char('8'));
    ASSERT_TRUE(Kit::waitUntil([&asked] { return !asked.isEmpty(); }, "the lock question again"));
    ASSERT_TRUE(Kit::waitUntil([doc] { return doc->cdsMaster->State() == dsEdit; }, "editing"));
    Kit::save(TQtUIService::Grab(doc), QStringLiteral("document_edit_base_locked"));
    doc->acCancel->Execute();
    EXPECT_TRUE(re::PressCloseButton(doc));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfDocumentProbe>() == 0; }, "closed"));
}

TEST_F(QtEditDocumentTest, TheDocumentWithThePanelShowsItAndClosesByEscAndByItsButton)
{
    auto *doc = shown<TfDocumentPanelProbe>(49964);
    ASSERT_NE(doc, nullptr);
    Kit::settle(60);
    EXPECT_TRUE(doc->pFloat->Visible());
    EXPECT_GT(doc->pFloat->Width(), 100);
    Kit::save(TQtUIService::Grab(doc), QStringLiteral("document_edit_panel"));
    // A click on the panel's caption collapses it.
    doc->pFloatCaptionClick(doc->pFloat);
    EXPECT_TRUE(doc->pFloat->Collapsed());
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(doc->ActiveControl())));
    EXPECT_TRUE(re::PressKey(doc, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfDocumentPanelProbe>() == 0; }, "closed by Esc"));
    doc = shown<TfDocumentPanelProbe>(49964);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(re::PressCloseButton(doc));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfDocumentPanelProbe>() == 0; }, "closed by its button"));
}
}   // namespace QtEditDocumentTestUnit
