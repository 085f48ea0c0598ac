// The Qt UI service measures text as the label windows draw it: the width a label's window needs for its caption
// in the control's font, proportional (a wide letter takes more room than a narrow one).
#include "testkit/QtFixture.h"

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtWidgets/QLabel>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtTextWidthTestUnit {

namespace {
class QtTextWidthTest : public QtTest {};
}   // namespace

TEST_F(QtTextWidthTest, TheMeasureIsTheWidthTheLabelsWindowNeedsForItsCaption)
{
    struct TCase {
        const char *Text;
        int Size;
        TFontStyles Style;
    };
    const TCase cases[] = {{"Наименование на фирмата *", 8, 0},
                           {"Име", 8, 0},
                           {"Данъчен номер", 8, fsBold},
                           {"Адрес за кореспонденция", 12, 0},
                           {"WWWW iiii", 10, fsItalic}};
    auto *f = new TForm(nullptr);
    f->SetBounds(0, 0, 600, 200);
    QList<TLabel *> labels;
    int top = 8;
    for (const TCase &c : cases) {
        auto *label = new TLabel(f);
        label->SetParent(f);
        label->SetCaption(QString::fromUtf8(c.Text));
        label->Font()->SetSize(c.Size);
        label->Font()->SetStyle(c.Style);
        label->SetBounds(8, top, 500, 24);
        top += 30;
        labels.append(label);
    }
    f->Show();
    settle();
    for (TLabel *label : labels) {
        SCOPED_TRACE(label->Caption().toStdString());
        auto *window = qobject_cast<QLabel *>(TQtUIService::WidgetOf(label));
        ASSERT_NE(window, nullptr);
        const int measured = ui.TextWidth(label->Caption(), *label->Font());
        EXPECT_GT(measured, 0);
        EXPECT_NEAR(measured, window->sizeHint().width(), 2);
    }
    FreeComponentNow(f);
}

TEST_F(QtTextWidthTest, WideLettersTakeMoreRoomThanNarrowOnesAndEmptyTextNone)
{
    TFont font;
    EXPECT_EQ(ui.TextWidth(QString(), font), 0);
    EXPECT_GT(ui.TextWidth(QStringLiteral("WWWWWWWW"), font), ui.TextWidth(QStringLiteral("iiiiiiii"), font) * 2);
    TFont bold;
    bold.SetStyle(fsBold);
    EXPECT_GT(ui.TextWidth(QStringLiteral("Наименование"), bold), ui.TextWidth(QStringLiteral("Наименование"), font));
    TFont large;
    large.SetSize(14);
    EXPECT_GT(ui.TextWidth(QStringLiteral("Наименование"), large), ui.TextWidth(QStringLiteral("Наименование"), font));
}
}
