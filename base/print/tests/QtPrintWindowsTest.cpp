// The preview, status and grid-print windows drawn by the Qt renderer offscreen (pictures in
// <build>/screenshots) and worked through real window events: toolbar clicks, keys, the close button and Esc; the
// status window's Cancel stops a report that is being made.
#include "base/print/uPrintPreview.h"
#include "base/print/uPrintSetup.h"
#include "base/print/uPrintStatus.h"

#include "base/connection/DataModule.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/ReportBase.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPrintWindowsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Builds a report with the given number of pages, numbered from 1 in their titles. Each page holds
// 41 items: one title, then 20 rows made of a frame followed by its text. With 0 the report has no
// pages.
TReportDocument document(int pages)
{
    TReportDocument doc;
    for (int i = 0; i < pages; ++i) {
        TReportPage p;
        TPageItem title;
        title.Box = QRectF(0.5, 0.5, 7.27, 0.5);
        title.Text = QStringLiteral("Оборотна ведомост – страница %1").arg(i + 1);
        title.Font.Size = 18;
        title.Font.Bold = true;
        title.Align = TReportAlign::Center;
        p.Items.push_back(title);
        for (int r = 0; r < 20; ++r) {
            TPageItem cell;
            cell.Kind = TPageItemKind::Rect;
            // The tops step by exactly the row height, so the frames touch without gaps: row 0
            // spans 1.3 to 1.6 and row 19 spans 7.0 to 7.3.
            cell.Box = QRectF(0.5, 1.3 + r * 0.3, 7.27, 0.3);
            p.Items.push_back(cell);
            TPageItem t;
            t.Box = QRectF(0.6, 1.3 + r * 0.3, 7.0, 0.3);
            // The values follow from the row index: r = 0 gives row 1, article 100 and 12.5, while
            // r = 19 gives row 20, article 119 and 250.
            t.Text = QStringLiteral("Ред %1    Артикул %2    %3 лв.").arg(r + 1).arg(100 + r).arg((r + 1) * 12.5);
            p.Items.push_back(t);
        }
        doc.Pages.push_back(p);
    }
    return doc;
}

// Keeps the report system, the preview and the saved report of one test. The preview is given
// pointers to the other two, so both have to outlive it.
class QtPrintWindowsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        system = new TRvSystem(nullptr);
        // With three pages the first, a middle and the last page can be told apart. The page
        // numbers expected in the tests depend on this count.
        stream = ReportSnapshot::Save(document(3));
    }
    void TearDown() override
    {
        // The preview goes first because it points at the report system. In a test that opens no
        // preview the pointer is still null, and deleting null does nothing.
        delete form;
        delete system;
        settle();
        QtTest::TearDown();
    }
    // Hands over the report system and the stream before InitFromRPSystem(), and shows the window
    // only after that. The form is stored in the fixture and deleted by TearDown(), so a test must
    // not delete it as well.
    TfPrintPreview *openPreview()
    {
        form = New<TfPrintPreview>(nullptr);
        form->ReportSystem = system;
        form->FInputStream = &stream;
        form->SetBounds(40, 40, 960, 680);
        // An ASSERT macro returns without a value, so it cannot stand in a function that returns a
        // pointer. A failure here is recorded and the steps go on.
        EXPECT_TRUE(form->InitFromRPSystem());
        form->Show();
        settle(60);
        return form;
    }
    TRvSystem *system = nullptr;
    TfPrintPreview *form = nullptr;
    QByteArray stream;
};

}   // namespace

TEST_F(QtPrintWindowsTest, ThePreviewPaintsThePageOnItsShadowAndIsWorkedByClicksAndKeys)
{
    openPreview();
    ASSERT_TRUE(QtTest::waitUntil([&] { return realevents::IsWindowShown(form); }, "the window on the screen"));
    const QImage shot = TQtUIService::Grab(form);
    ASSERT_FALSE(shot.isNull());
    save(shot, QStringLiteral("print_preview"));
    // The page area shows a white page with dark text on the grey background.
    auto *area = qobject_cast<QAbstractScrollArea *>(PeerOf(form->ScrollBox1)->Widget());
    ASSERT_NE(area, nullptr);
    const QImage page = area->viewport()->grab().toImage();
    // The page's rectangle is used directly as pixel positions in the picture of the viewport, not
    // of the whole form, which also holds the toolbar.
    const TRect r = form->ScrollBox1->PageRect();
    // Two points at the same height, three pixels to either side of the page's left edge. The
    // inner one lies in the blank margin above and left of the title, so text cannot darken it.
    EXPECT_EQ(page.pixelColor(r.Left + 3, r.Top + 3), QColor(Qt::white));
    EXPECT_NE(page.pixelColor(r.Left - 3, r.Top + 3), QColor(Qt::white));
    // Counts dark points in each row and every second column of the page. Lightness runs from 0 to
    // 255, so below 100 means text or lines rather than paper. The right and bottom ends are cut
    // to the picture, since a page may reach beyond the viewport.
    int dark = 0;
    for (int y = r.Top; y < std::min(page.height(), r.Bottom); ++y)
        for (int x = r.Left; x < std::min(page.width(), r.Right); x += 2)
            if (page.pixelColor(x, y).lightness() < 100) ++dark;
    EXPECT_GT(dark, 100);
    // The scroll bars follow the model.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), form->ScrollBox1->VertMax());

    // The toolbar's buttons.
    ASSERT_TRUE(realevents::Click(realevents::FindControl(form, QStringLiteral("btnNext"))));
    realevents::ProcessPending();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 2);
    ASSERT_TRUE(realevents::Click(realevents::FindControl(form, QStringLiteral("btnLast"))));
    realevents::ProcessPending();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 3);
    // On the last page the Next button must be disabled. The component is looked up before the
    // cast so that a null result is not dereferenced.
    EXPECT_FALSE(form->FindComponent(QStringLiteral("btnNext")) &&
                 static_cast<TControl *>(form->FindComponent(QStringLiteral("btnNext")))->Enabled());
    ASSERT_TRUE(realevents::Click(realevents::FindControl(form, QStringLiteral("btnZoomIn"))));
    realevents::ProcessPending();
    EXPECT_EQ(form->edZoomEdit->Text(), QStringLiteral("110.0"));

    // Keys in the page area: "b" to the first page, Page Down scrolls, Ctrl+End (the action's shortcut).
    ASSERT_TRUE(realevents::Click(form->ScrollBox1));
    realevents::ProcessPending();
    ASSERT_TRUE(realevents::PressKey(form, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    realevents::ProcessPending();
    // The key has to lead back from page 3, where the Last button left the preview; starting from
    // page 1 the check would prove nothing.
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 1);
    ASSERT_TRUE(realevents::PressKey(form, Qt::Key_PageDown));
    realevents::ProcessPending();
    // The page has to be taller than the viewport for this to hold, so the window size and the
    // zoom reached above matter here.
    EXPECT_GT(form->ScrollBox1->VertPos(), 0);
    EXPECT_EQ(area->verticalScrollBar()->value(), form->ScrollBox1->VertPos());
    ASSERT_TRUE(realevents::PressKey(form, Qt::Key_End, Qt::ControlModifier));
    realevents::ProcessPending();
    EXPECT_EQ(form->ScrollBox1->CurrentPage(), 3);
    EXPECT_EQ(form->edPageCur->Text(), QStringLiteral("3"));

    // Dragging the page moves both bars.
    const int before = form->ScrollBox1->VertPos();
    // The pointer goes from y = 300 to y = 200, so the page is pulled up by 100 pixels and the
    // position grows by 100. Near the end of the range it stops at VertMax(), hence the minimum in
    // the check. Only the vertical position is compared.
    ASSERT_TRUE(realevents::DragWidget(area->viewport(), {QPoint(200, 300), QPoint(190, 250), QPoint(180, 200)}));
    EXPECT_EQ(form->ScrollBox1->VertPos(), std::min(form->ScrollBox1->VertMax(), before + 100));

    // Esc closes the window.
    ASSERT_TRUE(realevents::PressKey(form, Qt::Key_Escape));
    realevents::ProcessPending();
    // Closing does not free this form, so its flag can still be read; the object lives until
    // TearDown().
    EXPECT_TRUE(form->FormClosed);
    EXPECT_FALSE(realevents::IsWindowShown(form));
}

TEST_F(QtPrintWindowsTest, ThePreviewClosesByItsCloseButtonAndAFileOpenedOnItsOwnLeavesNoWindow)
{
    openPreview();
    ASSERT_TRUE(realevents::PressCloseButton(form));
    realevents::ProcessPending();
    EXPECT_TRUE(form->FormClosed);
    EXPECT_FALSE(realevents::IsWindowShown(form));

    const QString file = QDir(screenshotDir()).filePath(QStringLiteral("preview_file.ndr"));
    {
        // The inner block ends the life of the QFile, which flushes and closes it. Without that,
        // the preview could read a file whose last bytes are still in the buffer.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stream);
    }
    // This preview has no owner in the test and is not stored in the fixture, as it frees itself
    // on closing. The weak pointer shows that: it turns empty once the form is gone.
    TWeak<TfPrintPreview> own(TfPrintPreview::PreviewFile(file));
    ASSERT_TRUE(own);
    settle(30);
    EXPECT_TRUE(QtTest::waitUntil([&] { return realevents::IsWindowShown(own.get()); }, "the window on the screen"));
    EXPECT_EQ(own->ScrollBox1->PageCount(), 3);
    ASSERT_TRUE(realevents::PressCloseButton(own.get()));
    realevents::ProcessPending();
    EXPECT_FALSE(own);   // it freed itself
}

TEST_F(QtPrintWindowsTest, TheStatusWindowsCancelStopsTheRunningReportAndItsOkClosesIt)
{
    auto *status = New<TfPrintStatus>(nullptr);
    status->ReportSystem = system;
    status->StatusLabel->SetCaption(QStringLiteral("Страница 1"));
    status->Show();
    settle(60);
    save(TQtUIService::Grab(status), QStringLiteral("print_status"));
    int lines = 0;
    bool clicked = false;
    system->DefaultDest = rdFile;
    system->OutputFileName = QDir(screenshotDir()).filePath(QStringLiteral("aborted.ndr"));
    // The handler runs inside Execute() and plays both parts: it prints the lines and also presses
    // Cancel as the user would. It refers to local variables of this test, so it must not be run
    // after the test body ends.
    system->OnPrint = TNotifyEvent([&](TObject *Sender) {
        auto *report = static_cast<TBaseReport *>(Sender);
        // The limit of 2000 ends the loop even when Cancel has no effect; the count then reaches
        // 2000 and the check after Execute() fails instead of the test hanging.
        for (int i = 0; i < 2000 && !report->Aborted(); ++i) {
            report->NewLine();
            report->PrintLeft(QStringLiteral("ред %1").arg(i), 0.5);
            ++lines;
            // Eleven lines are printed by the time of the click, as i starts at 0. The loop sees
            // the abort at its next condition. The flag keeps the click to one, even if the
            // handler is called again.
            if (i == 10 && !clicked) {
                clicked = true;
                EXPECT_TRUE(realevents::Click(status->CancelButton));
                // The report keeps the thread busy, so the pending events are processed here to
                // let the click take effect while the printing is still going on.
                realevents::ProcessPending();
            }
        }
    });
    system->Execute();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(system->Aborted());
    EXPECT_LT(lines, 2000);
    // Cancel stops the report but leaves the window open, so the same window can be used for the
    // second role below.
    EXPECT_FALSE(status->FormClosed);

    // In its "Ok" role the button, Esc or the close button only close it.
    status->SwitchToOk(QStringLiteral("Ok"));
    ASSERT_TRUE(realevents::PressKey(status, Qt::Key_Escape));
    realevents::ProcessPending();
    EXPECT_TRUE(status->FormClosed);
    EXPECT_FALSE(realevents::IsWindowShown(status));
    // The flag stays set from the closing by Esc. It is cleared by hand, or the check after the
    // close button would pass without a new closing.
    status->FormClosed = false;
    status->Show();
    settle(30);
    ASSERT_TRUE(realevents::PressCloseButton(status));
    realevents::ProcessPending();
    EXPECT_TRUE(status->FormClosed);
    EXPECT_FALSE(realevents::IsWindowShown(status));
    // The status window does not free itself on closing and the fixture does not know it, so the
    // test deletes it.
    delete status;
}

TEST_F(QtPrintWindowsTest, ThePrintSetupDialogIsDrawnAndClosesByEscAndByItsCloseButton)
{
    {
        // This first dialog is shown without a modal loop, only for its picture and the state of
        // its controls, and is deleted by hand. The dialogs below run modally and free themselves.
        TfPrintSetup *shown = New<TfPrintSetup>(nullptr);
        shown->SetBounds(60, 60, 380, 330);
        shown->Show();
        settle(60);
        save(TQtUIService::Grab(shown), QStringLiteral("print_setup"));
        EXPECT_FALSE(shown->dbseCopies->Enabled());   // the preview is chosen
        delete shown;
        settle();
    }
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close button");
        TWeak<TfPrintSetup> alive(New<TfPrintSetup>(nullptr));
        alive->SetBounds(60, 60, 380, 330);
        // The step has to be registered before ShowModal(), which does not return until the dialog
        // is ended. The condition tests the weak pointer first, because the dialog may already be
        // gone when it is evaluated.
        when(
            [&] {
                return alive && realevents::IsWindowShown(alive.get()) && realevents::ActiveWindowForm() == alive.get();
            },
            [&] {
                if (byEsc)
                    EXPECT_TRUE(realevents::PressKey(alive.get(), Qt::Key_Escape));
                else
                    EXPECT_TRUE(realevents::PressCloseButton(alive.get()));
            },
            "the print setup dialog shown");
        EXPECT_NE(alive->ShowModal(), mrOk);
        // The dialog's own freeing is checked only after the pending events have been processed.
        realevents::ProcessPending();
        EXPECT_FALSE(alive);   // closed dialogs free themselves
    }
}

}   // namespace QtPrintWindowsTestUnit
