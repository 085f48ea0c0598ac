// The rich-text editor (4610) through real window events against the real application server: shown modally with
// the text given, typed into, a word made bold by its tool bar's button and confirmed by its OK button (the RTF,
// HTML and text handed back); opened again and closed by its close button, and by Esc. No window is left behind.
// A tool button whose command is checked is drawn pressed, and the font box lists the machine's font families.
#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolBar.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

namespace QtRtfEditorSelectorTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::focused;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

class QtRtfEditorSelectorTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-rtf-editor"));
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
        ScreenServerTest::TearDown();
    }
    // Opens 4610 with the text; the steps run inside its modal loop once its editor has the focus.
    int openWith(const QByteArray &rtf, std::function<void(TfRTFEditorSelector *)> steps)
    {
        Kit::when(
            [] {
                auto *f = FindOpenScreen<TfRTFEditorSelector>();
                return f && re::IsWindowShown(f) && f->reDescription &&
                    Kit::focused(TQtUIService::WidgetOf(f->reDescription));
            },
            [steps] { steps(FindOpenScreen<TfRTFEditorSelector>()); }, "the editor shown with the focus");
        const TDefaultValues defaults{
            TDefaultValue{QStringLiteral("RTF"), Variant(QString::fromLatin1(rtf)), 0, false}};
        return RequestForm(4610, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtRtfEditorSelectorTest, TypedFormattedByItsButtonAndConfirmedByOk)
{
    login("DEMO", "demo");
    QString rtf, html, txt;
    const int result = openWith("{\\rtf1\\ansi\\ansicpg1251 \\'e4\\'f3\\'ec\\'e0}", [&](TfRTFEditorSelector *f) {
        TRtfEditorModel &m = f->reDescription->Model();
        // The caret at the end, a word typed; Shift+Ctrl+Left selects it and the bold button formats it.
        EXPECT_TRUE(re::PressKey(f, Qt::Key_End));
        for (const QString &key : {QStringLiteral(" "), QStringLiteral("н"), QStringLiteral("о"), QStringLiteral("в")})
            EXPECT_TRUE(re::PressKey(f, Qt::Key_A, Qt::NoModifier, key));
        re::ProcessPending();
        EXPECT_EQ(m.PlainText(), QStringLiteral("дума нов"));
        EXPECT_TRUE(re::PressKey(f, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier));
        re::ProcessPending();
        EXPECT_EQ(m.SelectedText(), QStringLiteral("нов"));
        ASSERT_TRUE(re::Click(f->FormatBar->Button(QStringLiteral("btnBold"))));
        re::ProcessPending();
        EXPECT_TRUE(f->FormatBar->acBold->Checked());
        Kit::save(TQtUIService::Grab(f), QStringLiteral("rtf_editor"));
        // Enter in the editor breaks the line; it does not confirm.
        ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(f->reDescription)));
        EXPECT_TRUE(re::PressKey(f, Qt::Key_End));
        EXPECT_TRUE(re::PressKey(f, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        re::ProcessPending();
        EXPECT_EQ(m.PlainText(), QStringLiteral("дума нов\r\n"));
        EXPECT_TRUE(re::IsWindowShown(f));
        ASSERT_TRUE(re::Click(f->btnOk));
        rtf = f->cdsMaster->FieldByName("RTF")->AsString();
        html = f->cdsMaster->FieldByName("HTML")->AsString();
        txt = f->cdsMaster->FieldByName("TXT")->AsString();
    });
    EXPECT_EQ(result, int(mrOk));
    EXPECT_EQ(txt, QStringLiteral("дума нов\r\n"));
    EXPECT_TRUE(rtf.contains(QLatin1String("\\b ")));
    EXPECT_TRUE(html.contains(QLatin1String("font-weight:700")));
    Kit::settle();
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
}

TEST_F(QtRtfEditorSelectorTest, ClosedByItsCloseButtonAndByEsc)
{
    login("DEMO", "demo");
    int result = openWith("{\\rtf1 x}", [](TfRTFEditorSelector *f) { EXPECT_TRUE(re::PressCloseButton(f)); });
    EXPECT_NE(result, int(mrOk));
    Kit::settle();
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
    result = openWith("{\\rtf1 x}", [](TfRTFEditorSelector *f) { EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape)); });
    EXPECT_NE(result, int(mrOk));
    Kit::settle();
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
}

TEST_F(QtRtfEditorSelectorTest, ACheckedButtonIsDrawnPressedAndTheFontBoxListsTheInstalledFonts)
{
    login("DEMO", "demo");
    const int result = openWith("{\\rtf1\\ansi plain \\b bold\\b0  plain}", [&](TfRTFEditorSelector *f) {
        TRtfEditorModel &m = f->reDescription->Model();
        auto *bold =
            qobject_cast<QToolButton *>(TQtUIService::WidgetOf(f->FormatBar->Button(QStringLiteral("btnBold"))));
        ASSERT_NE(bold, nullptr);
        // The caret in plain text: the button is up; in the bold word: pressed, and drawn otherwise.
        m.SetSelection(2, 2);
        re::ProcessPending();
        EXPECT_FALSE(f->FormatBar->acBold->Checked());
        EXPECT_FALSE(bold->isChecked());
        const QImage up = bold->grab().toImage();
        m.SetSelection(9, 9);
        re::ProcessPending();
        ASSERT_TRUE(f->FormatBar->acBold->Checked());
        EXPECT_TRUE(bold->isChecked());
        const QImage down = bold->grab().toImage();
        EXPECT_NE(up, down) << "a checked button looks as an unchecked one";
        Kit::save(down, QStringLiteral("tool_button_checked"));
        // A click on the pressed button turns bold off for what is typed next: the button is up again.
        ASSERT_TRUE(re::Click(f->FormatBar->Button(QStringLiteral("btnBold"))));
        re::ProcessPending();
        EXPECT_FALSE(f->FormatBar->acBold->Checked());
        EXPECT_FALSE(bold->isChecked());
        bold->setAttribute(Qt::WA_UnderMouse, false);   // the pointer's hover look left out: the state alone
        EXPECT_EQ(bold->grab().toImage(), up);
        // The font box: every family the font database installs, and besides them only the text's own family.
        QStringList listed;
        for (int i = 0; i < f->FormatBar->FontName->Items()->Count(); ++i)
            listed << f->FormatBar->FontName->Items()->Strings(i);
        QStringList installed;
        for (const QString &family : QFontDatabase::families())
            if (!QFontDatabase::isPrivateFamily(family)) installed << family;
        ASSERT_FALSE(installed.isEmpty());
        for (const QString &family : installed) EXPECT_TRUE(listed.contains(family)) << family.toStdString();
        for (const QString &family : listed)
            if (!installed.contains(family)) EXPECT_EQ(family, m.Attributes().FontName);
        f->acExit->Execute();
    });
    EXPECT_NE(result, int(mrOk));
    Kit::settle();
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
}

}   // namespace QtRtfEditorSelectorTestUnit
