// The payment window and the cash dialog worked headless through their edits' keys: the amounts typed into one line
// of the payment window taken from the other lines, the refusal of an unequal split and of letters and a second
// separator, the rows handed back; the change computed by Enter and the cash that does not cover the amount refused.
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uDistributePaymentMethod.h"

#include "base/connection/LocalData.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PaymentDialogsTestUnit {

namespace {

// Types the text into the edit as the keyboard does: each character through OnKeyPress, then its key released.
void type(TEdit *edit, const QString &text)
{
    for (QChar ch : text) {
        edit->TypeChar(ch);
        edit->DispatchKeyUp(Word(ch.toUpper().unicode()), 0);
    }
}

// Clears the edit and types the amount (the key-up of the last character recomputes).
void retype(TEdit *edit, const QString &text)
{
    edit->SetText(QString());
    type(edit, text);
}

class PaymentDialogsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        LocalData = TLocalData();
        LocalData.PrecisionAmount = 2;
    }
    void TearDown() override
    {
        delete dialog;
        delete change;
        LocalData = TLocalData();
        UiTest::TearDown();
    }
    // The payment window over methods with DirectPay/PayTypeFisCheck 1/0 for "A", 0/1 for the others.
    TfDistributePaymentMethod *open(const QStringList &codes, double total)
    {
        TVariantArray rows;
        for (const QString &c : codes)
            rows << VarArrayOf({Variant(c), Variant(QStringLiteral("0")), Variant(c == QLatin1String("A") ? 1 : 0),
                                Variant(c == QLatin1String("A") ? 0 : 1)});
        dialog = new TfDistributePaymentMethod(nullptr);
        dialog->LoadItems(VarArrayOf(rows), total);
        return dialog;
    }
    TEdit *amount(int line) const { return dialog->pblLineArray[line]->ValueEdit(); }
    QList<double> values() const
    {
        QList<double> v;
        for (const TLine *l : dialog->pblLineArray) v << l->Value();
        return v;
    }
    // The rows of GetItems as text "code amount direct type".
    QStringList items() const
    {
        QStringList out;
        const Variant v = dialog->GetItems();
        EXPECT_TRUE(VarIsArray(v));
        for (int i = v.LowBound(); i <= v.HighBound(); ++i) {
            const Variant &r = v[i];
            EXPECT_EQ(r.Count(), 4);
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(VarToStr(r[0]), FloatToStrF(r[1].ToDouble(), ffFixed, 15, 4), VarToStr(r[2]),
                            VarToStr(r[3]));
        }
        return out;
    }
    TfDistributePaymentMethod *dialog = nullptr;
    TfChangeCalculation *change = nullptr;
};

}   // namespace

TEST_F(PaymentDialogsTest, AnAmountTypedInOneLineIsTakenFromTheOtherLinesInTheirOrder)
{
    struct TCase {
        QStringList codes;
        QList<std::pair<int, const char *>> typed;   // line, text
        QList<double> values;
        const char *total, *diff;
    } cases[] = {
        // The first line starts with the whole amount.
        {{"A", "B"}, {}, {100, 0}, "100.00", "0.00"},
        {{"A", "B"}, {{1, "30"}}, {70, 30}, "100.00", "0.00"},
        // More than the amount due: the line takes the amount, every other line 0.
        {{"A", "B"}, {{1, "120"}}, {0, 100}, "100.00", "0.00"},
        // A = 50, C = 50, then 50 in B: the excess comes off A first, C keeps its 50.
        {{"A", "B", "C"}, {{0, "50"}, {2, "50"}, {1, "50"}}, {0, 50, 50}, "100.00", "0.00"},
        // An excess larger than the first line: it empties A and takes the rest from C.
        {{"A", "B", "C"}, {{0, "40"}, {2, "60"}, {1, "70"}}, {0, 70, 30}, "100.00", "0.00"},
        // Lowering a line leaves the sum below the amount: the difference shows negative.
        {{"A", "B"}, {{0, "60"}}, {60, 0}, "60.00", "-40.00"},
        // Cents: 33.33 in B of 100.
        {{"A", "B"}, {{1, "33.33"}}, {66.67, 33.33}, "100.00", "0.00"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.codes.join(QLatin1Char(',')).toStdString() + " " + std::to_string(c.typed.size()));
        open(c.codes, 100);
        for (const auto &[line, text] : c.typed) retype(amount(line), QString::fromLatin1(text));
        const QList<double> got = values();
        ASSERT_EQ(got.size(), c.values.size());
        for (int i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.values[i], 1e-9) << i;
        EXPECT_EQ(dialog->lblTotalValue->Caption(), c.total);
        EXPECT_EQ(dialog->lblDiffValue->Caption(), c.diff);
        EXPECT_EQ(dialog->lblReqVal->Caption(), "100.00");
        delete dialog;
        dialog = nullptr;
    }
}

TEST_F(PaymentDialogsTest, TheResultHoldsThePositiveLinesInOrderWithTwoDecimals)
{
    // One method: its line has the whole amount.
    open({"КАРТА"}, 254.4);
    EXPECT_EQ(items(), QStringList({"КАРТА 254.4000 0 1"}));
    delete dialog;
    dialog = nullptr;

    // A finer company precision still gives amounts of two decimals.
    LocalData.PrecisionAmount = 4;
    open({"A", "B", "C"}, 100);
    retype(amount(2), QStringLiteral("12.3456"));
    EXPECT_EQ(items(), QStringList({"A 87.6500 1 0", "C 12.3500 0 1"}));   // B at 0 is left out
    delete dialog;
    dialog = nullptr;

    // Nothing positive: an array without elements.
    open({"A"}, 0);
    const Variant none = dialog->GetItems();
    EXPECT_TRUE(VarIsArray(none));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(PaymentDialogsTest, LettersAndASecondSeparatorAreRefusedAndEnterMovesOn)
{
    open({"A", "B"}, 100);
    TEdit *b = amount(1);
    retype(b, QStringLiteral("1x2.5.0y"));
    EXPECT_EQ(b->Text(), "12.50");
    EXPECT_NEAR(dialog->pblLineArray[0]->Value(), 87.5, 1e-9);
    // Backspace passes.
    b->TypeChar(QChar(VK_BACK));
    EXPECT_EQ(b->Text(), "12.5");
    // Enter is swallowed: the text keeps no line break.
    b->TypeChar(QChar(VK_RETURN));
    EXPECT_EQ(b->Text(), "12.5");
    // Leaving the edit writes the formatted amount.
    dialog->EditOnExit(b);
    EXPECT_EQ(b->Text(), "12.50");
}

TEST_F(PaymentDialogsTest, OkIsRefusedUntilTheLinesAddUpToTheAmountDue)
{
    open({"A", "B"}, 100);
    retype(amount(0), QStringLiteral("70"));
    ui.ExpectMessage(mrOk, QStringLiteral("(разлика: -30лв)"));
    dialog->btnOk->Click();
    EXPECT_EQ(dialog->ModalResult(), mrNone);
    retype(amount(1), QStringLiteral("30"));
    dialog->btnOk->Click();
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    EXPECT_EQ(items(), QStringList({"A 70.0000 1 0", "B 30.0000 0 1"}));
    // Escape cancels.
    dialog->SetModalResult(mrNone);
    Word esc = VK_ESCAPE;
    dialog->FormKeyDown(dialog, esc, 0);
    EXPECT_EQ(dialog->ModalResult(), mrCancel);
}

TEST_F(PaymentDialogsTest, TheCashDialogComputesTheChangeAndRefusesCashThatDoesNotCover)
{
    struct TCase {
        double total;
        const char *cash;
        const char *change;
        bool closes;
    } cases[] = {
        {50, "100", "50.00", true}, {50, "50", "0.00", true},         {50, "40", "-10.00", false},
        {-30, "-30", "0.00", true}, {-30, "0", "30.00", false},       {-30, "-50", "-20.00", true},
        {0, "0", "0.00", true},     {12.34, "12.33", "-0.01", false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " " + c.cash);
        change = new TfChangeCalculation(nullptr);
        change->edTotal->SetValue(c.total);
        change->edCash->SetValue(c.total);
        EXPECT_TRUE(change->edTotal->ReadOnly());
        EXPECT_TRUE(change->edChange->ReadOnly());
        change->edCash->SetText(QString());
        for (QChar ch : QString::fromLatin1(c.cash)) change->edCash->TypeChar(ch);
        change->edCash->PressKey(VK_RETURN);
        EXPECT_EQ(change->edChange->Text(), c.change);
        if (!c.closes) ui.ExpectMessage(mrOk, QStringLiteral("по-малко от количеството по фактура"));
        change->btnOk->Click();
        EXPECT_EQ(change->ModalResult(), c.closes ? mrOk : mrNone);
        change->btnCancel->Click();
        EXPECT_EQ(change->ModalResult(), mrCancel);
        delete change;
        change = nullptr;
    }
}

TEST_F(PaymentDialogsTest, TheCashTakesOnlyDigitsOneSeparatorAndOneMinus)
{
    change = new TfChangeCalculation(nullptr);
    change->edCash->SetText(QString());
    for (QChar ch : QStringLiteral("-1a2.3.4-")) change->edCash->TypeChar(ch);
    EXPECT_EQ(change->edCash->Text(), "-12.34");
}

}   // namespace PaymentDialogsTestUnit
