/*
 * Shows figures the opener has already computed; nothing is calculated here. The layout text ties
 * OnShow to FormShow, which pairs the list from Edits() with pblDefValue by index and writes each
 * figure into its edit. The opener must therefore fill pblDefValue before the dialog is shown.
 */
#include "sales/documents/uSaleStatisticDialog.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

// An edit added to this layout keeps its initial text until it is also listed in Edits(), since
// FormShow fills only those.
CORVAN_DIALOG(TfSaleStatisticDialog, "the statistics of a sale document, opened by its FormID 2840 from the document",
              R"~(
set self Caption="Статистика"
object lblTotalValue: TLabel in tsBaseSheet Caption="Стойност:" Left=16 Top=80 Width=150 Height=20
object edTotalValue: TEdit in tsBaseSheet Left=176 Top=78 Width=160 Height=24 ReadOnly=true Text="0.00"
object lblVATValue: TLabel in tsBaseSheet Caption="ДДС:" Left=16 Top=110 Width=150 Height=20
object edVATValue: TEdit in tsBaseSheet Left=176 Top=108 Width=160 Height=24 ReadOnly=true Text="0.00"
object lblTotalVAT: TLabel in tsBaseSheet Caption="Стойност с ДДС:" Left=16 Top=140 Width=150 Height=20
object edTotalVAT: TEdit in tsBaseSheet Left=176 Top=138 Width=160 Height=24 ReadOnly=true Text="0.00"
object lblDiscCalcValue: TLabel in tsBaseSheet Caption="Отстъпка стойност:" Left=16 Top=170 Width=150 Height=20
object edDiscCalcValue: TEdit in tsBaseSheet Left=176 Top=168 Width=160 Height=24 ReadOnly=true Text="0.00"
object lblRazhod: TLabel in tsBaseSheet Caption="Разход сума:" Left=16 Top=200 Width=150 Height=20
object edRazhod: TEdit in tsBaseSheet Left=176 Top=198 Width=160 Height=24 ReadOnly=true Text="0.00"
object lblPechalba: TLabel in tsBaseSheet Caption="Печалба сума:" Left=16 Top=230 Width=150 Height=20
object edPechalba: TEdit in tsBaseSheet Left=176 Top=228 Width=160 Height=24 ReadOnly=true Text="0.00"
object lblMargine: TLabel in tsBaseSheet Caption="Марж(%):" Left=16 Top=260 Width=150 Height=20
object edMargine: TEdit in tsBaseSheet Left=176 Top=258 Width=160 Height=24 ReadOnly=true Text="0.00"
set btnCancel Visible=false
set btnHelp Visible=false
on self.OnShow FormShow
)~",
              {SCREEN_HANDLER(TfSaleStatisticDialog, FormShow)});

TfSaleStatisticDialog::TfSaleStatisticDialog(TComponent *AOwner) : TfBaseHintDialog(AOwner) {}

TfSaleStatisticDialog::~TfSaleStatisticDialog() = default;

void TfSaleStatisticDialog::AfterConstruction()
{
    TfBaseHintDialog::AfterConstruction();
    SetWidth(380);
    SetHeight(390);
}

QList<TEdit *> TfSaleStatisticDialog::Edits() const
{
    // Position is the only link between figure and edit: pblDefValue[0] goes to edTotalValue,
    // pblDefValue[6] to edMargine. Swapping two entries shows figures under the wrong labels
    // without any error.
    return {edTotalValue, edVATValue, edTotalVAT, edDiscCalcValue, edRazhod, edPechalba, edMargine};
}

void TfSaleStatisticDialog::FormShow(TObject *Sender)
{
    TfBaseHintDialog::FormShow(Sender);
    const QList<TEdit *> edits = Edits();
    // The figures read as money, two decimals as the edits' initial "0.00": a figure handed over as text is read as
    // a number too; what is no number is shown as it came.
    for (int i = 0; i < edits.size(); ++i) {
        // The index check keeps a list shorter than the edits from being read past its end.
        const Variant value = i < pblDefValue.size() ? pblDefValue[i].Value : Variant::Null();
        const QString text = VarIsNull(value) ? QString() : VarToStr(value).trimmed();
        bool isNumber = false;
        const double figure = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isNumber);
        edits[i]->SetText(isNumber ? FormatFloat(QStringLiteral("0.00"), figure) : text);
    }
}
