/*
 * Edits the company's personal-data settings and runs the commands that make the server forget
 * contragents' personal data. The settings go through the master-detail base, with Comp_Id as the
 * master key and detail rows numbered on insert. Each forget button passes its own kind code to
 * ForgetData, which asks for confirmation, calls one stored procedure and reports the outcome. The
 * page's labels are fitted to their texts on creation, and the buttons follow the edit right when
 * the form is shown.
 */
#include "nomenclatures/contragents/uGDPRSettings.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

// A forget button takes part in four places that must agree by name: its object line, its OnClick
// line, the handler list after the declaration, and the list in FormShow that applies the edit
// right. The buttons stand in a grid 144 apart (140 wide and a gap of 4): Left 8, 152, 296, 440.
// The last one ends at 104 + 24 = 128, inside the panel's height of 136.
CORVAN_SCREEN(TfGDPRSettings, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Събиране на данни за"
field CollectName "Име" check
field CollectEGN "ЕГН" check
field CollectAddress "Адрес" check
field CollectPhone "Телефон" check
field CollectEMail "e-mail" check
field CollectBankAccount "Банкова сметка" check
field CollectIP "IP адрес" check
section "Период на съхранение на лични данни"
field CollectPeriodInMonth "Период (месеци)" number
section "Начин на приемане на съгласие"
field ConfirmType "Начин на съгласие" combo
tab pcMaster tsForget "Забравяне"
section "Подразбрани имена на контрагент"
field DefaultCntrName "Име при липса на съгласие" edit Width=320
field ForgottenCntrName "Име на забравен контрагент" edit Width=320
object pnlForget: TPanel in tsForget Align=alBottom Height=136
object lblForgetKinds: TLabel in pnlForget Caption="Забравяне на избрани лични данни за контрагенти" Left=8 Top=4
object btnForgetName: TButton in pnlForget Caption="Забрави име" Left=8 Top=24 Width=140 Height=24
object btnForgetEGN: TButton in pnlForget Caption="Забрави ЕГН" Left=152 Top=24 Width=140 Height=24
object btnForgetAddress: TButton in pnlForget Caption="Забрави адрес" Left=296 Top=24 Width=140 Height=24
object btnForgetPhone: TButton in pnlForget Caption="Забрави телефон" Left=440 Top=24 Width=140 Height=24
object btnForgetEMail: TButton in pnlForget Caption="Забрави e-mail" Left=8 Top=52 Width=140 Height=24
object btnForgetBankAccount: TButton in pnlForget Caption="Забрави сметка" Left=152 Top=52 Width=140 Height=24
object btnForgetIP: TButton in pnlForget Caption="Забрави IP" Left=296 Top=52 Width=140 Height=24
object lblForgetAll: TLabel in pnlForget Caption="Забравяне на всички лични данни за контрагенти" Left=8 Top=84
object btnForgetAllData: TButton in pnlForget Caption="Забрави всички" Left=8 Top=104 Width=140 Height=24
on btnForgetName.OnClick btnForgetNameClick
on btnForgetEGN.OnClick btnForgetEGNClick
on btnForgetAddress.OnClick btnForgetAddressClick
on btnForgetPhone.OnClick btnForgetPhoneClick
on btnForgetEMail.OnClick btnForgetEMailClick
on btnForgetBankAccount.OnClick btnForgetBankAccountClick
on btnForgetIP.OnClick btnForgetIPClick
on btnForgetAllData.OnClick btnForgetAllDataClick
)~",
              {SCREEN_HANDLER(TfGDPRSettings, btnForgetNameClick), SCREEN_HANDLER(TfGDPRSettings, btnForgetEGNClick),
               SCREEN_HANDLER(TfGDPRSettings, btnForgetAddressClick),
               SCREEN_HANDLER(TfGDPRSettings, btnForgetPhoneClick), SCREEN_HANDLER(TfGDPRSettings, btnForgetEMailClick),
               SCREEN_HANDLER(TfGDPRSettings, btnForgetBankAccountClick),
               SCREEN_HANDLER(TfGDPRSettings, btnForgetIPClick),
               SCREEN_HANDLER(TfGDPRSettings, btnForgetAllDataClick)});

// The lines (the purposes) belong to the company, the settings' own key.

// The text of a message key, the default when the key has none.
static QString messageText(const char *key, const QString &def)
{
    return MessageTextOr(QString::fromLatin1(key), def);
}

static QString errorText(const std::exception &e)
{
    // The platform's own Exception holds its message as a QString; any other exception has only
    // the bytes of what(), read here as UTF-8.
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

void TfGDPRSettings::FormCreate(TObject *Sender)
{
    // The base goes first, since FitForgetPage looks up field lines and components and silently
    // passes over those it doesn't find.
    TfBaseEditMasterDetail::FormCreate(Sender);
    pblMasterField = QStringLiteral("Comp_Id");
    FitForgetPage();
}

// The labels of the "Забравяне" page are as wide as their texts: the two names' editors move right of the longer
// label (their section with them), and the section titles over the buttons take the width they need.
void TfGDPRSettings::FitForgetPage()
{
    // The width of the caption in the label's own font, plus 4 as a margin.
    auto needed = [](TLabel *label) { return UIService()->TextWidth(label->Caption(), *label->Font()) + 4; };
    QList<const TFieldLine *> lines;
    int shift = 0;
    for (const char *field : {"DefaultCntrName", "ForgottenCntrName"})
        if (const TFieldLine *line = FieldLine(QString::fromLatin1(field)); line && line->Editor)
            if (auto *label = dynamic_cast<TLabel *>(line->Label)) {
                lines << line;
                // Both lines share the largest shortfall, so their editors move by the same
                // distance. With labels 150 wide whose texts need 170 and 190, the shortfalls are
                // 20 and 40 and the shift is 40. If both texts fit, the shift stays 0 and nothing
                // moves.
                shift = qMax(shift, needed(label) - label->Width());
            }
    if (shift > 0)
        for (const TFieldLine *line : lines) {
            // The cast needs no check: only lines whose label passed the dynamic_cast above were
            // collected.
            auto *label = static_cast<TLabel *>(line->Label);
            auto *editor = static_cast<TControl *>(line->Editor);
            label->SetWidth(label->Width() + shift);
            editor->SetLeft(editor->Left() + shift);
            // The section is widened just enough to hold the moved editor and a margin of 8, and
            // is never narrowed: an editor at 200 with width 320 needs 528. An editor placed
            // directly on the tab page is left out, so the page itself isn't resized.
            if (TWinControl *section = editor->Parent();
                section && section != FindComponent(QStringLiteral("tsForget")))
                section->SetWidth(qMax(section->Width(), editor->Left() + editor->Width() + 8));
        }
    for (const char *name : {"lblForgetKinds", "lblForgetAll"})
        if (auto *label = dynamic_cast<TLabel *>(FindComponent(QString::fromLatin1(name))))
            label->SetWidth(qMax(label->Width(), needed(label)));
}

// The forget commands change data of every natural person of the company: without the screen's edit right their
// buttons are off.
void TfGDPRSettings::FormShow(TObject *Sender)
{
    TfBaseEditMasterDetail::FormShow(Sender);
    // A name without a matching component is skipped without an error, so a renamed button would
    // no longer follow the edit right.
    for (const char *name : {"btnForgetName", "btnForgetEGN", "btnForgetAddress", "btnForgetPhone", "btnForgetEMail",
                             "btnForgetBankAccount", "btnForgetIP", "btnForgetAllData"})
        if (auto *button = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(name))))
            button->SetEnabled(pblFormRights.EditRight);
}

void TfGDPRSettings::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterInsert(DataSet);
    try {
        auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
        TAggregate *agg = cds ? cds->Aggregates().Find(QStringLiteral("Agg_Id")) : nullptr;
        // Without the Agg_Id aggregate the new row keeps whatever Id the base gave it.
        if (!agg) return;
        const Variant top = agg->Value();
        // The new row takes the number after the aggregate's value: 7 gives 8. A null value, as
        // when there is nothing to aggregate, starts the numbering at 1.
        DataSet->FieldByName(QStringLiteral("Id"))->SetValue(Variant(VarIsNull(top) ? 1 : top.ToInt() + 1));
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".cdsDetailAfterInsert");
    }
}

// Shared by all the forget buttons; Kind is passed unchanged as the procedure's last argument. Any
// answer but Yes ends it before the server is reached.
void TfGDPRSettings::ForgetData(int Kind)
{
    try {
        if (MessageDlgEx(messageText("que_GDPRForgetData", QStringLiteral("Желаете ли да забравите личните данни?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        // The procedure's name is itself looked up as a message text, so a text stored under this
        // key replaces the procedure called; the built-in name serves when there is none.
        QString procedure = messageText("usp_GDPRForgetData", QString());
        if (procedure.isEmpty()) procedure = QStringLiteral("usp_GDPRForgetData");
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // Thrown inside the try, so a missing connection is reported by the handler below, like
        // any other failure, and doesn't leave the method.
        if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // The arguments are matched by position: company, user, 0, an empty string, then the kind.
        // Their order must stay in step with the procedure's parameters.
        const int result =
            server->ExecuteStoredProcedure(procedure,
                                           VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.UserId),
                                                       Variant(0), Variant(QString()), Variant(Kind)}));
        // Zero means success; any other result shows the error message, while an exception goes to
        // the handler below and shows neither of these two messages.
        if (result != 0)
            MessageDlgEx(messageText("err_GDPRForgetData", QStringLiteral("Грешка при забравяне на лични данни.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
        else
            MessageDlgEx(messageText("inf_OperationSuccess", QStringLiteral("Операцията приключи успешно.")),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".ForgetData");
    }
}

// The codes run from 0 to 6 in the order of the buttons on the page, from the name to the IP
// address. They are an agreement with the stored procedure, so reordering the buttons must not
// renumber them.
void TfGDPRSettings::btnForgetNameClick(TObject *)
{
    ForgetData(0);
}
void TfGDPRSettings::btnForgetEGNClick(TObject *)
{
    ForgetData(1);
}
void TfGDPRSettings::btnForgetAddressClick(TObject *)
{
    ForgetData(2);
}
void TfGDPRSettings::btnForgetPhoneClick(TObject *)
{
    ForgetData(3);
}
void TfGDPRSettings::btnForgetEMailClick(TObject *)
{
    ForgetData(4);
}
void TfGDPRSettings::btnForgetBankAccountClick(TObject *)
{
    ForgetData(5);
}
void TfGDPRSettings::btnForgetIPClick(TObject *)
{
    ForgetData(6);
}
// All the data has a code of its own, 100, apart from the run 0 to 6, and takes a single call
// instead of one for each kind.
void TfGDPRSettings::btnForgetAllDataClick(TObject *)
{
    ForgetData(100);
}
