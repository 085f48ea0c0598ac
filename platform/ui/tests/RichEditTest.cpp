#include "platform/ui/Forms.h"
#include "platform/ui/RichEdit.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RichEditTestUnit {

TEST(RichEdit, ColouredRunsAreCutToTheTextAndDroppedWithNewText)
{
    TForm form(nullptr);
    auto *e = new TRichEdit(&form);
    e->SetText(QStringLiteral("ред 1\r\nред 2"));
    e->ColorRange(0, 5, clRed, true);
    e->ColorRange(7, 100, clGreen);   // past the end: cut to the text
    e->ColorRange(50, 3, clBlue);     // outside the text: nothing
    e->ColorRange(2, -4, clBlue);     // no length: nothing
    const QList<TTextColorRun> expected{{0, 5, clRed, true}, {7, 5, clGreen, false}};
    EXPECT_EQ(e->ColorRuns(), expected);
    e->SetText(QStringLiteral("нов текст"));
    EXPECT_TRUE(e->ColorRuns().isEmpty());
}
}
