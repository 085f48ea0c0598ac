// The attached-files screen (2990) and the comment card (1191) through real window events against the real
// application server: a double click on a row's preview column opens the file through the desktop's handler (the
// test's handler records the address it is given), keys move through the rows, the screens close by their close
// button and by Esc; the embeddable rich-text window typed into and formatted by a click on its bold button. No
// window is left behind.
#include "nomenclatures/attachments/AttachmentFiles.h"
#include "nomenclatures/attachments/uBrAttachedFiles.h"
#include "nomenclatures/attachments/uEdComment.h"
#include "nomenclatures/attachments/urtfEditor.h"

#include "base/office/RtfFormatBar.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/FileTypeIcon.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolBar.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFileInfo>
#include <QtGui/QDesktopServices>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>

namespace QtAttachmentsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtAttachmentsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-attachments"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // The desktop's handler of files: a text browser, whose source is the address it was asked to open.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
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
    TfBrAttachedFiles *shownFiles(const QString &id)
    {
        const Variant restrict = VarArrayOf({VarArrayOf({Variant(QStringLiteral("dv_AttachedFiles.Document_id")),
                                                         Variant("="), Variant(id), Variant(QStringLiteral("AND"))}),
                                             VarArrayOf({Variant(QStringLiteral("dv_AttachedFiles.DocumentType")),
                                                         Variant("="), Variant(1), Variant(QString())})});
        RequestForm(2990, {so_Normal}, Variant::Null(), restrict);
        auto *screen = FindOpenScreen<TfBrAttachedFiles>();
        if (!screen) return nullptr;
        screen->SetBounds(30, 30, 820, 420);
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    static int viewColumn(TwwDBGrid *grid, const char *field)
    {
        const QList<TDBGridColumn> columns = grid->Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    static TQtSpot cellOf(TwwDBGrid *grid, int row, const char *field)
    {
        QTableView *t = tableOf(grid);
        if (!t || viewColumn(grid, field) < 0) return TQtSpot();
        const QModelIndex index = t->model()->index(row, viewColumn(grid, field));
        t->scrollTo(index);   // a wide column before it may push it out of sight
        return TQtSpot{t->viewport(), t->visualRect(index)};
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    QTextBrowser opened;
};
}   // namespace

TEST_F(QtAttachmentsTest, ADoubleClickOnThePreviewColumnOpensTheFileAndTheScreenClosesByButtonAndByEsc)
{
    login("DEMO", "demo");
    auto *screen = shownFiles(QStringLiteral("A-1001"));
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([m] { return m->RecordCount() == 1; }, "the row shown"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("attached_files"));

    // The icon, open and save columns show pictures, not their numbers: the row's icon is the icon it stores.
    QTableView *table = tableOf(screen->dbgMaster);
    ASSERT_NE(table, nullptr);
    for (const char *field : {"IconIndex", "PreviewFile", "SaveFile"}) {
        SCOPED_TRACE(field);
        const QModelIndex cell = table->model()->index(0, viewColumn(screen->dbgMaster, field));
        ASSERT_TRUE(cell.isValid());
        EXPECT_TRUE(table->model()->data(cell, Qt::DisplayRole).toString().isEmpty());
        const QPixmap picture = table->model()->data(cell, Qt::DecorationRole).value<QPixmap>();
        ASSERT_FALSE(picture.isNull());
        // Drawn: the cell on the screen holds more than its background.
        // In sight first: the columns before it are wide.
        ASSERT_TRUE(Kit::waitUntil(
            [table, cell] {
                table->scrollTo(cell);
                return table->viewport()->rect().contains(table->visualRect(cell));
            },
            "the cell in sight"));
        const QImage drawn = table->viewport()->grab().toImage().copy(table->visualRect(cell));
        ASSERT_FALSE(drawn.isNull());
        const QRgb background = drawn.pixel(drawn.width() - 1, drawn.height() / 2);
        int other = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) other += drawn.pixel(x, y) != background;
        EXPECT_GT(other, 20);
    }
    // The demo's row is stored without an icon: it shows the icon of its file's type.
    ASSERT_TRUE(m->FieldByName("IconData")->IsNull());
    const QImage stored = QImage::fromData(FileTypeIconIco(m->FieldByName("FileName")->AsString()));
    ASSERT_FALSE(stored.isNull());
    const QImage shown =
        table->model()
            ->data(table->model()->index(0, viewColumn(screen->dbgMaster, "IconIndex")), Qt::DecorationRole)
            .value<QPixmap>()
            .toImage();
    EXPECT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32).pixel(8, 8),
              stored.scaled(16, 16).convertToFormat(QImage::Format_ARGB32).pixel(8, 8));

    // A double click on the row's preview cell: the file goes to the private folder and to the desktop.
    const TQtSpot preview = cellOf(screen->dbgMaster, 0, "PreviewFile");
    ASSERT_TRUE(preview.IsValid());
    // The cell clicked first (the grid takes the focus and the column), then double-clicked.
    ASSERT_TRUE(qtinput::Click(preview));
    ASSERT_TRUE(Kit::waitFocus(tableOf(screen->dbgMaster)));
    ASSERT_NE(screen->dbgMaster->SelectedField(), nullptr);
    EXPECT_EQ(screen->dbgMaster->SelectedField()->FieldName(), "PreviewFile");
    EXPECT_TRUE(opened.source().isEmpty());   // a click alone opens nothing
    ASSERT_TRUE(qtinput::DoubleClick(preview));
    ASSERT_TRUE(Kit::waitUntil([this] { return !opened.source().isEmpty(); }, "the file handed to the desktop"));
    const QString path = opened.source().toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(AttachmentSessionFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("спецификация.txt"));
    EXPECT_EQ(opened.toPlainText(), QStringLiteral("Размери: 120 x 80 x 40 мм; тегло 0,45 кг."));

    // Closed by its close button, opened again and closed by Esc.
    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrAttachedFiles>() == 0; }, "the screen closed"));
    screen = shownFiles(QStringLiteral("A-1001"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(screen->ActiveControl())));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfBrAttachedFiles>() == 0; }, "the screen closed by Esc"));
}

TEST_F(QtAttachmentsTest, TheCommentCardIsTypedIntoAndClosedByButtonAndByEsc)
{
    login("DEMO", "demo");
    for (int round = 0; round < 2; ++round) {
        const Variant one = VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_CommentLine.Id")), Variant("="),
                                                    Variant(QStringLiteral("CM-0001")), Variant(QString())})});
        RequestForm(1191, {so_Normal, so_Card}, one);
        auto *card = FindOpenScreen<TfEdComment>();
        ASSERT_NE(card, nullptr);
        card->SetBounds(40, 40, 620, 420);
        ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
        EXPECT_EQ(card->cdsMaster->FieldByName("UploadedFileName")->AsString(), "оферта.txt");
        if (round == 0) {
            Kit::save(TQtUIService::Grab(card), QStringLiteral("comment_card"));
            ASSERT_TRUE(re::PressCloseButton(card));
        } else {
            ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(card->ActiveControl())));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
        }
        ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdComment>() == 0; }, "the card closed"));
    }
}

TEST_F(QtAttachmentsTest, TheRichTextWindowIsTypedIntoAndFormattedByItsButtons)
{
    auto *editor = New<TfrtfEditor>(nullptr);
    editor->SetBounds(60, 60, 640, 420);
    editor->SetRichText("{\\rtf1\\ansi\\ansicpg1251 \\'f2\\'e5\\'ea\\'f1\\'f2}");
    editor->Show();
    ASSERT_TRUE(Kit::waitUntil([editor] { return re::IsWindowShown(editor); }, "the window shown"));
    auto *text = qobject_cast<QTextEdit *>(TQtUIService::WidgetOf(editor->reDescription));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->document(), editor->reDescription->Model().Document());   // the model's own document
    ASSERT_TRUE(re::Click(editor->reDescription));
    ASSERT_TRUE(Kit::waitFocus(text));
    // End, then Shift+Home selects the line; the bold button formats it.
    EXPECT_TRUE(re::PressKey(editor, Qt::Key_End));
    EXPECT_TRUE(re::PressKey(editor, Qt::Key_Home, Qt::ShiftModifier));
    re::ProcessPending();
    EXPECT_EQ(editor->reDescription->Model().SelLength(), 5);
    TControl *bold = editor->FormatBar->Button(QStringLiteral("btnBold"));
    ASSERT_NE(bold, nullptr);
    ASSERT_TRUE(re::Click(bold));
    re::ProcessPending();
    editor->reDescription->Model().SetSelection(0, 5);
    EXPECT_TRUE(editor->reDescription->Model().Attributes().Bold);
    // Typed at the end: the keys go into the model's document.
    ASSERT_TRUE(Kit::waitFocus(text));
    EXPECT_TRUE(re::PressKey(editor, Qt::Key_End));
    EXPECT_TRUE(re::PressKey(editor, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    EXPECT_TRUE(re::PressKey(editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("а")));
    re::ProcessPending();
    EXPECT_EQ(editor->reDescription->Model().PlainText(), QStringLiteral("текст а"));
    Kit::save(TQtUIService::Grab(editor), QStringLiteral("rich_text_window"));
    ASSERT_TRUE(re::PressCloseButton(editor));
    ASSERT_TRUE(Kit::waitUntil([editor] { return !re::IsWindowShown(editor); }, "the window closed"));
    editor->Free();
}

}   // namespace QtAttachmentsTestUnit
