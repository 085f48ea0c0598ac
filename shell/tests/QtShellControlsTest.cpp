// The shell's controls drawn offscreen and used through real window events: tool bars with the pictures of their
// commands, the Edit menu's clipboard commands on the focused edit, Qt's own dialogs in Bulgarian, and the SQL
// window's script font and focus.
#include "shell/About.h"
#include "shell/ClientStartup.h"
#include "shell/SqlWindow.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/EditCommands.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "base/utils/uCorvanActionImages.h"
#include "platform/qt/QtUIService.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QProcess>
#include <QtGui/QClipboard>
#include <QtGui/QFontInfo>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtShellControlsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The tests here switch the translation of Qt's own texts, which belongs to the whole application
// and would otherwise reach the tests that follow.
class QtShellControlsTest : public QtTest {
protected:
    void TearDown() override
    {
        // Done here as well as in the dialog test, because a failed ASSERT leaves a test before
        // its own last lines.
        UseQtTranslation(false);
        QtTest::TearDown();
    }
};

// One character between U+0400 and U+04FF is enough, so a caption that mixes scripts counts as
// Cyrillic; an empty text does not.
bool hasCyrillic(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}
}   // namespace

TEST_F(QtShellControlsTest, AToolBarShowsItsCommandsPicturesCaptionsAndDropDown)
{
    auto *form = new TForm(nullptr);
    form->SetBounds(0, 0, 500, 120);
    // Both lists are addressed by the same image indexes, so the bar can later change from one to
    // the other without touching the actions.
    auto *small = CreateActionImageList(form, QStringLiteral("small"), 16, false);
    auto *large = CreateActionImageList(form, QStringLiteral("large"), 32, false);
    // The actions count into these locals by reference, so the form that owns the actions is freed
    // before the test returns.
    int saved = 0, refreshed = 0, printed = 0;
    auto action = [&](const char *caption, int image, int &counter) {
        auto *a = new TAction(form);
        a->SetCaption(QString::fromUtf8(caption));
        a->SetImageIndex(image);
        a->OnExecute = [&counter](TObject *) { ++counter; };
        return a;
    };
    TAction *save = action("Запази", aiSave, saved);
    TAction *refresh = action("Опресняване", aiRefresh, refreshed);
    TAction *print = action("Печат", aiPrint, printed);
    auto *menu = new TPopupMenu(form);
    auto *item = new TMenuItem(form);
    // The item gets no caption of its own; the text checked later in the Qt menu comes from the
    // action.
    item->SetAction(print);
    menu->Items()->Add(item);
    auto *bar = new TToolBar(form);
    bar->SetParent(form);
    bar->SetAlign(alTop);
    bar->SetImages(small);
    TToolButton *bSave = bar->AddButton(save, tbsDropDown, menu);
    bar->AddSeparator();
    TToolButton *bRefresh = bar->AddButton(refresh);
    form->Show();
    settle(50);

    // WidgetOf gives the Qt widget behind a model control. The cast gives null for another kind of
    // widget, which the ASSERTs catch before the pointers are used.
    auto *qSave = qobject_cast<QToolButton *>(TQtUIService::WidgetOf(bSave));
    auto *qRefresh = qobject_cast<QToolButton *>(TQtUIService::WidgetOf(bRefresh));
    ASSERT_NE(qSave, nullptr);
    ASSERT_NE(qRefresh, nullptr);
    // Pictures only, 16 pixels, the caption as the tip; the drop-down carries its menu.
    EXPECT_FALSE(qSave->icon().isNull());
    EXPECT_FALSE(qRefresh->icon().isNull());
    EXPECT_EQ(qRefresh->iconSize(), QSize(16, 16));
    EXPECT_EQ(qRefresh->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(qRefresh->toolTip(), QStringLiteral("Опресняване"));
    ASSERT_NE(qSave->menu(), nullptr);
    // In this mode the arrow is a part of its own: it opens the menu, while the rest of the button
    // still runs the command.
    EXPECT_EQ(qSave->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_EQ(qSave->menu()->actions().size(), 1);
    EXPECT_EQ(qSave->menu()->actions().at(0)->text(), QStringLiteral("Печат"));
    // A click runs the command; a disabled command's button takes no click.
    QTest::mouseClick(qRefresh, Qt::LeftButton);
    EXPECT_EQ(refreshed, 1);
    refresh->SetEnabled(false);
    // Lets the change of the action reach the Qt button before its state is read and the click is
    // sent.
    settle();
    EXPECT_FALSE(qRefresh->isEnabled());
    QTest::mouseClick(qRefresh, Qt::LeftButton);
    EXPECT_EQ(refreshed, 1);
    // Large pictures and captions under them: bigger buttons, the bar as high as they are.
    const int smallHeight = bar->Height();
    bar->SetImages(large);
    bar->SetButtonSize(39, 38);
    bar->SetShowCaptions(true);
    settle(50);
    EXPECT_EQ(qRefresh->iconSize(), QSize(32, 32));
    EXPECT_EQ(qRefresh->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(qRefresh->text(), QStringLiteral("Опресняване"));
    EXPECT_GT(bar->Height(), smallHeight);
    // 39 is the width asked for above and acts as a lower limit; a longer caption may make the
    // button wider.
    EXPECT_GE(qRefresh->width(), 39);
    // The buttons sit side by side in their order.
    EXPECT_LT(qSave->geometry().right(), qRefresh->geometry().left());
    save->Execute();
    EXPECT_EQ(saved, 1);
    FreeComponentNow(form);
}

// One text travels through the test: "Русе" goes from the edit to the clipboard and from there
// into the memo. Each step needs the one before it, so the order of the commands matters.
TEST_F(QtShellControlsTest, TheEditCommandsWorkOnTheFocusedEdit)
{
    auto *form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 200);
    auto *edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(8, 8, 200, 24);
    edit->SetText(QStringLiteral("Русе"));
    auto *memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(8, 40, 300, 100);
    form->Show();
    settle(50);
    auto *qEdit = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(edit));
    auto *qMemo = qobject_cast<QPlainTextEdit *>(TQtUIService::WidgetOf(memo));
    ASSERT_NE(qEdit, nullptr);
    ASSERT_NE(qMemo, nullptr);
    // The clipboard belongs to the application, so it is emptied first; a text found in it later
    // can then come only from the copy.
    QApplication::clipboard()->clear();

    QTest::mouseClick(qEdit, Qt::LeftButton);
    // The edit commands look for the control with the focus, so they have to wait until the click
    // has really moved it.
    ASSERT_TRUE(waitFocus(qEdit));
    // Copy and cut take the selection. It is made once here and is still there for the cut,
    // because copying leaves it alone.
    EXPECT_TRUE(PerformEditCommand(ecSelectAll));
    EXPECT_EQ(qEdit->selectedText(), QStringLiteral("Русе"));
    EXPECT_TRUE(PerformEditCommand(ecCopy));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Русе"));
    // Cut empties the edit, in the model too.
    EXPECT_TRUE(PerformEditCommand(ecCut));
    settle();
    EXPECT_EQ(qEdit->text(), QString());
    // The widget and the model keep their own text, so both are read: the cut happens in Qt and
    // has to arrive in the TEdit.
    EXPECT_EQ(edit->Text(), QString());

    // QPlainTextEdit is a scroll area and takes its mouse events on the viewport, so the click
    // goes there and not to the frame.
    QTest::mouseClick(qMemo->viewport(), Qt::LeftButton);
    ASSERT_TRUE(waitFocus(qMemo));
    EXPECT_TRUE(PerformEditCommand(ecPaste));
    settle();
    EXPECT_EQ(memo->Text(), QStringLiteral("Русе"));
    // A read-only memo takes no paste.
    memo->SetReadOnly(true);
    settle();
    // The clipboard still holds "Русе", so a paste that went through would show as "РусеРусе".
    EXPECT_FALSE(PerformEditCommand(ecPaste));
    EXPECT_EQ(memo->Text(), QStringLiteral("Русе"));
    FreeComponentNow(form);
}

TEST_F(QtShellControlsTest, QtsFileDialogSpeaksBulgarian)
{
    ASSERT_TRUE(UseQtTranslation(true));
    // Builds a new dialog on each call, so its buttons get their texts under the translation in
    // force at that moment.
    auto texts = [] {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // A native dialog belongs to the platform and would have no Qt button box to search.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.show();
        QApplication::processEvents();
        QStringList shown;
        auto *box = dialog.findChild<QDialogButtonBox *>();
        if (box)
            for (QAbstractButton *b : box->buttons()) shown << b->text();
        dialog.hide();
        return shown;
    };
    const QStringList bulgarian = texts();
    // The two are the accept and the reject button. The count is asserted because the loop after
    // it would pass without a single check on an empty list.
    ASSERT_EQ(bulgarian.size(), 2);
    for (const QString &t : bulgarian) EXPECT_TRUE(hasCyrillic(t)) << t.toStdString();
    // Another language: Qt's own English again.
    EXPECT_FALSE(UseQtTranslation(false));
    const QStringList english = texts();
    ASSERT_EQ(english.size(), 2);
    for (const QString &t : english) EXPECT_FALSE(hasCyrillic(t)) << t.toStdString();
}

// An empty id counts as Bulgarian, which makes it the default language, and the case of the
// letters does not matter.
TEST_F(QtShellControlsTest, TheLanguageIdsOfBulgarian)
{
    const struct {
        const char *id;
        bool bulgarian;
    } cases[] = {{"", true}, {"BUL", true}, {"bul", true}, {"BG", true}, {"ENG", false}, {"DEU", false}};
    for (const auto &c : cases) EXPECT_EQ(IsBulgarianLanguage(QString::fromLatin1(c.id)), c.bulgarian) << c.id;
}

TEST_F(QtShellControlsTest, TheSqlWindowOpensWithTheFocusInItsFixedPitchScript)
{
    auto *w = New<TfSQLExecute>(nullptr);
    w->Show();
    auto *script = qobject_cast<QPlainTextEdit *>(TQtUIService::WidgetOf(w->mSQL));
    ASSERT_NE(script, nullptr);
    // QFontInfo tells which font was really found, not which was asked for, so a fixed-pitch font
    // replaced by a proportional one would show up here.
    EXPECT_TRUE(QFontInfo(script->font()).fixedPitch()) << QFontInfo(script->font()).family().toStdString();
    // The focus arrives with later window events, so it is waited for rather than read straight
    // after Show.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == script; }, "the focus in the script"));
    // A space typed at once goes into the script, not to the load button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The keys go to whichever widget has the focus, not to the script by name, so a focus in the
    // wrong place would leave the script's text short.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SELECT"));
    settle();
    EXPECT_EQ(w->mSQL->Text(), QStringLiteral(" SELECT"));
    FreeComponentNow(w);
}

// The answer -1 means that the start goes on; another value is the exit code. A request for help
// gives 0. An unknown switch, a switch without its value or a stray word gives 2, so "-u" alone
// ends the program while "-u a -p b" does not.
TEST_F(QtShellControlsTest, EarlyExitsNeedNoApplication)
{
    const struct {
        QStringList args;
        int code;
    } cases[] = {{{"--help"}, 0}, {{"-h"}, 0}, {{"-x"}, 2}, {{"-u"}, 2}, {{"stray"}, 2}, {{"-u", "a", "-p", "b"}, -1},
                 {{}, -1}};
    for (const auto &c : cases) EXPECT_EQ(EarlyCommandLineExit(c.args), c.code) << c.args.join(u' ').toStdString();
}

// Starts the real client as a process of its own, since only that shows that the answer comes
// before a Qt application is created.
TEST_F(QtShellControlsTest, HelpAndAWrongSwitchAnswerWithoutADisplay)
{
    // The desktop platform and no display: a Qt application could not even start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct {
        QStringList args;
        int code;
        const char *out;
        const char *err;
    } cases[] = {{{"--help"}, 0, "Употреба", ""}, {{"-x"}, 2, "", "Непознат ключ в командния ред: -x"}};
    for (const auto &c : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CORVAN_CLIENT_EXE), c.args);
        // Up to 20 seconds for the process to end; a client that went on to start its window
        // instead would run into this limit.
        ASSERT_TRUE(p.waitForFinished(20000));
        // Separates a regular end from a crash, after which the exit code would mean nothing.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.code) << c.args.join(u' ').toStdString();
        const QString out = QString::fromUtf8(p.readAllStandardOutput()),
                      err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
        // When the platform plugin cannot connect, Qt complains about the display; that word in
        // the error output would mean that the start had gone too far.
        EXPECT_FALSE(err.contains(QStringLiteral("display"), Qt::CaseInsensitive)) << err.toStdString();
    }
}

TEST_F(QtShellControlsTest, TheAboutBoxClosesWithEscapeAndWithItsExitLabelAndItsLinkOpensTheSite)
{
    QStringList opened;
    // The opener is one function shared by every about box. It is kept here and put back at the
    // end, because its replacement writes into a list local to this test.
    const auto keep = TfAbout::OpenAddress();
    TfAbout::OpenAddress() = [&opened](const QString &a) { opened << a; };
    enum How { Escape, ExitLabel };
    // Each way of closing gets a new box, as the first one is already closed when the second is
    // tried.
    for (How how : {Escape, ExitLabel}) {
        // The weak pointer turns null if the box frees itself on closing, so it can still be asked
        // afterwards whether there is a box.
        TWeak<TfAbout> about(New<TfAbout>(nullptr));
        about->Show();
        QWidget *window = TQtUIService::WindowOf(about.get());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, "the about box on screen"));
        // The box came up in front: the window a user's keys go to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (how == Escape) {
            // No control of the box takes the focus: the key goes to the window.
            EXPECT_TRUE(realevents::PressKey(about.get(), Qt::Key_Escape));
        } else {
            EXPECT_TRUE(realevents::Click(about->lbLink));
            // Exactly one address: the round with Escape does not touch the link. The box is still
            // open after this click, as the exit label is clicked next.
            EXPECT_EQ(opened, QStringList{TfAbout::MakerSite()});
            EXPECT_TRUE(realevents::Click(about->lbExit));
        }
        // Both queues are run, the model's and Qt's, so that a close put off until later has
        // happened before the check.
        Application()->ProcessMessages();
        QApplication::processEvents();
        EXPECT_TRUE(!about || !about->Visible()) << (how == Escape ? "Escape" : "Изход");
        // A box that was merely hidden still exists and is freed here; one that freed itself must
        // not be freed again.
        if (about) FreeComponentNow(about.get());
    }
    TfAbout::OpenAddress() = keep;
}
}
