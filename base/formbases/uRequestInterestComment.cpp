/*
 * Asks for the reason, customer, item and quantity of a demand and hands the corrected values back
 * to the caller. CreateRequestInterestComment reads the customer's name from the server, fills the
 * dialog, shows it and, on OK, copies the edits into the same reference parameters it was given;
 * otherwise it empties them. The dialog guards the quantity when it closes, so an OK comes back
 * with a number. The "..." buttons run lookup screens for the id and its text, and
 * ProcessSelectedRecords puts chosen records into plain controls or dataset fields.
 */
#include "base/formbases/uRequestInterestComment.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/ScreenDecl.h"
#include "base/forms/Selectors.h"
#include "base/forms/SelectorControls.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>
#include <memory>

// Made by CreateRequestInterestComment: not registered.
static const TScreenDeclaration RequestInterestCommentDeclaration(
    typeid(TfRequestInterestComment), R"~(
set self Width=440 Height=330 KeyPreview=true
set tsBaseSheet Caption="Заяви интерес"
set lHintCaption Caption="Коментар за заявен интерес"
object lblComment: TLabel in tsBaseSheet Caption="Причина" Left=12 Top=80 Width=110 Height=18
object cbxComment: TComboBox in tsBaseSheet Left=130 Top=76 Width=280 Height=24 Items="Склад|Минимално к-во|Цена"
object lblContragent: TLabel in tsBaseSheet Caption="Контрагент" Left=12 Top=110 Width=110 Height=18
object edtContragent_Id: TEdit in tsBaseSheet Left=130 Top=106 Width=250 Height=24 Visible=false
object edtContragent_Name: TEdit in tsBaseSheet Left=130 Top=106 Width=250 Height=24
object btnGetContragent_Id: TButton in tsBaseSheet Caption="..." Left=384 Top=106 Width=26 Height=24
object lblItem_Id: TLabel in tsBaseSheet Caption="Артикул код" Left=12 Top=140 Width=110 Height=18
object edtItem_Id: TEdit in tsBaseSheet Left=130 Top=136 Width=250 Height=24
object btnGetItem_Id: TButton in tsBaseSheet Caption="..." Left=384 Top=136 Width=26 Height=24
object lblItem_Description: TLabel in tsBaseSheet Caption="Артикул описание" Left=12 Top=170 Width=110 Height=18
object edtItem_Description: TEdit in tsBaseSheet Left=130 Top=166 Width=280 Height=24 ReadOnly=true
object lblQuantity: TLabel in tsBaseSheet Caption="Количество" Left=12 Top=200 Width=110 Height=18
object edtQuantity: TEdit in tsBaseSheet Left=130 Top=196 Width=120 Height=24 Text="1.00"
on self.OnKeyPress FormKeyPress
on self.OnCloseQuery FormCloseQuery
on btnGetContragent_Id.OnClick btnGetContragent_IdClick
on btnGetItem_Id.OnClick btnGetItem_IdClick
on edtItem_Id.OnKeyPress edtItem_IdKeyPress
)~",
    {SCREEN_HANDLER(TfRequestInterestComment, FormKeyPress), SCREEN_HANDLER(TfRequestInterestComment, FormCloseQuery),
     SCREEN_HANDLER(TfRequestInterestComment, btnGetContragent_IdClick),
     SCREEN_HANDLER(TfRequestInterestComment, btnGetItem_IdClick),
     SCREEN_HANDLER(TfRequestInterestComment, edtItem_IdKeyPress)});

namespace {
// Quantities are written and read with "." as the decimal separator, whatever the session's settings say.
const TFormatSettings &pointSettings()
{
    static const TFormatSettings fs = [] {
        TFormatSettings s;
        s.DecimalSeparator = QLatin1Char('.');
        return s;
    }();
    return fs;
}

// The session's text of the key; else the built-in one, else the fallback.
QString textOf(const char *key, const char *fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? QString::fromUtf8(fallback) : builtIn);
}

// The library's Exception holds its message as a QString; other exceptions give UTF-8 through
// what().
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// True while a record is open for changes; Append also leads to dsInsert.
bool writing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

// A record being inserted or edited is left as it is; a null dataset is ignored.
void editIfNeeded(TDataSet *ds)
{
    if (ds && !writing(ds->State())) ds->Edit();
}
}

void TfRequestInterestComment::AfterConstruction()
{
    TfBaseHintDialog::AfterConstruction();
    // Only a listed reason can be chosen, none typed. With nothing chosen the text is empty, and
    // OK accepts that.
    cbxComment->SetStyle(csDropDownList);
    tsBaseSheet->SetTabVisible(true);
    pconControls->SetActivePage(tsBaseSheet);
}

// Value is written only on success, so a caller's default survives a refusal. Blanks around the
// number are ignored; an empty text, "2,5" and "inf" are refused. Zero and negative numbers pass
// here, because this checks only that the text is a number.
bool TfRequestInterestComment::QuantityValue(double &Value) const
{
    double v = 0;
    if (!TryStrToFloat(edtQuantity->Text().trimmed(), v, pointSettings()) || !std::isfinite(v)) return false;
    Value = v;
    return true;
}

// KeyPreview brings the keys here before the focused edit. Enter sets the modal result instead of
// closing directly, so the modal loop asks FormCloseQuery and an unreadable quantity can still
// hold the dialog open; Esc closes without mrOk, and the caller then takes it as a cancel.
void TfRequestInterestComment::FormKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_RETURN))
        SetModalResult(mrOk);
    else if (Key == QChar(VK_ESCAPE))
        Close();
}

// An OK with a quantity that is no number would lose what was typed: the dialog stays open and says so.
void TfRequestInterestComment::FormCloseQuery(TObject *, bool &CanClose)
{
    double v = 0;
    // Only an OK is held back; a cancel must work whatever the quantity edit contains.
    if (ModalResult() != mrOk || QuantityValue(v)) return;
    CanClose = false;
    MessageDlgEx(textOf("err_InvalidQuantity", "Невалидно количество: въведете число с точка за десетичен знак."),
                 mtError, MsgButtons({mbOK}), HelpContext());
    // Puts the user on the edit that has to be corrected.
    if (edtQuantity->CanFocus()) SetActiveControl(edtQuantity);
}

// The filter names the lookup's column without its table: the lookup screens' queries may name their table by an
// alias (the contragent list reads "N_Contragent c"), and a column of the query's own table is found either way.
void TfRequestInterestComment::lookUp(int FormId, const QString &Fields, const QString &FilterField, TEdit *FilterEdit,
                                      TEdit *IdEdit, TEdit *TextEdit, const char *ProcName)
{
    try {
        // One condition of four parts: column, operator, value and the word that links it to the
        // next condition, empty for the last. The lookup starts from what is typed in FilterEdit.
        const Variant filter = VarArrayOf({VarArrayOf(
            {Variant(FilterField), Variant(QStringLiteral("LIKE")), Variant(FilterEdit->Text()), Variant(QString())})});
        // Both are needed for the call alone; nothing reads them afterwards.
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(so_SelectSingle);
        options.Include(so_ShowModal);
        // The edits stand in the order of Fields: with "Id,Name" the first belongs to the id and
        // the second to the name. Swapping one without the other would mix them up.
        GetControlSelector(FormId, Fields, filter, Variant::Null(), false, {IdEdit, TextEdit}, inSelector, selected,
                           true, options, {}, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QString::fromLatin1(ProcName));
    }
}

void TfRequestInterestComment::btnGetContragent_IdClick(TObject *)
{
    // The user searches by name and sees the name; the hidden edtContragent_Id holds the id that
    // is handed back to the caller.
    lookUp(ContragentLookupForm, QStringLiteral("Id,Name"), QStringLiteral("Name"), edtContragent_Name,
           edtContragent_Id, edtContragent_Name, "TfRequestInterestComment.btnGetContragent_IdClick");
}

void TfRequestInterestComment::btnGetItem_IdClick(TObject *)
{
    // The code edit is both the filter and the target of the id, so a partly typed code narrows
    // the lookup and the chosen one replaces it.
    lookUp(ItemLookupForm, QStringLiteral("Id,Description"), QStringLiteral("Id"), edtItem_Id, edtItem_Id,
           edtItem_Description, "TfRequestInterestComment.btnGetItem_IdClick");
}

// Runs before the key changes the text, so it judges the old code: "A1" fully selected has
// selection length 2 and size 2, and Backspace then clears the description along with it. A key
// pressed in an empty code edit clears it as well; other keys leave it.
void TfRequestInterestComment::edtItem_IdKeyPress(TObject *, QChar &Key)
{
    try {
        const QString code = edtItem_Id->Text();
        const bool allSelected = !code.isEmpty() && edtItem_Id->SelLength() == code.size();
        if ((allSelected && Key == QChar(VK_BACK)) || code.isEmpty()) edtItem_Description->Clear();
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfRequestInterestComment.edtItem_IdKeyPress"));
    }
}

// Takes the records in two ways. Columns with a control get the values of all records as one text;
// then, if the first column has a dataset field, each record is written to that field's dataset.
// The result is false when a field or a record failed, but the remaining ones are still tried.
bool TfRequestInterestComment::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                      const TShowOption &inShowOption)
{
    bool result = true;
    // The text typed into a data-aware editor whose field is still empty reaches the field first.
    TWinControl *active = ActiveControl();
    // Fills only a null field, so a stored value is not replaced by what the editor shows; the
    // dataset is put into edit mode first because a field cannot be set outside it.
    auto commit = [](TField *f, const QString &text) {
        if (!f || !f->IsNull()) return;
        editIfNeeded(f->DataSet());
        f->SetAsString(text);
    };
    if (auto *e = dynamic_cast<TDBEdit *>(active))
        commit(e->Field(), e->Text());
    else if (auto *m = dynamic_cast<TDBMemo *>(active))
        commit(m->Field(), m->Text());
    else if (auto *s = dynamic_cast<TSelectorEdit *>(active)) {
        // Moves the focus off the selector editor before the values are written.
        if (TWinControl *parent = s->Parent(); parent && parent->CanFocus()) SetActiveControl(parent);
    }

    // The controls take the values at their position of all records, joined by "|".
    const int width = inSelectedRecords.isEmpty() ? 0 : int(inSelectedRecords.first().size());
    for (int pos = 0; pos < width; ++pos) {
        // The first record decides which control belongs to a column. Records with the values 5
        // and 7 in it give "5|7", and a record too short for the column adds an empty part, which
        // keeps the parts in step with the records.
        TComponent *control = inSelectedRecords.first()[pos].cdsControl;
        if (!control) continue;
        QStringList joined;
        for (const TRecordLine &line : inSelectedRecords)
            joined << (pos < line.size() ? VarToStr(line[pos].FieldValue) : QString());
        const QString value = joined.join(QLatin1Char('|'));
        if (auto *box = dynamic_cast<TCustomComboBox *>(control))
            box->SetText(value);
        else if (auto *edit = dynamic_cast<TCustomEdit *>(control))
            edit->SetText(value);
    }

    // Field sets bound to dataset fields: one record of their dataset per selected record.
    if (width == 0 || !inSelectedRecords.first().first().cdsField) return true;
    // Fields in the other columns should belong to this dataset too, since it is the only one put
    // into edit mode, posted or cancelled below.
    TDataSet *target = inSelectedRecords.first().first().cdsField->DataSet();
    if (!target) return true;
    target->DisableControls();
    // DisableControls is counted, so each call needs its EnableControls; the destructor gives it
    // on every way out and also resets the cursor set in the loop.
    struct TEnable {
        TDataSet *ds;
        ~TEnable()
        {
            ds->EnableControls();
            Screen()->SetCursor(crDefault);
        }
    } enable{target};
    for (int n = 0; n < inSelectedRecords.size(); ++n) {
        const TRecordLine &line = inSelectedRecords[n];
        Screen()->SetCursor(crHourGlass);
        try {
            // A single selection changes the current record and leaves it open, so the user can
            // still cancel it.
            if (inShowOption.Contains(so_SelectSingle)) {
                editIfNeeded(target);
            } else if (!writing(target->State())) {
                // With a filled cell selected in the grid, the first record overwrites that row
                // and the others are appended: three records give one changed and two new rows. On
                // an empty cell all three are appended. A row already open for changes is used as
                // it is.
                auto *grid = dynamic_cast<TwwDBGrid *>(ActiveControl());
                TField *selectedField = grid ? grid->SelectedField() : nullptr;
                if (n == 0 && selectedField && !selectedField->AsString().isEmpty())
                    target->Edit();
                else
                    target->Append();
            }
            for (const TFieldSet &fs : line) {
                if (!fs.cdsField) continue;
                // Caught for each field, so one refused value does not cost the record its other
                // values; it only turns the result false.
                try {
                    fs.cdsField->SetValue(fs.FieldValue);
                } catch (const std::exception &) {
                    result = false;
                }
            }
            // Posting closes the row, so the next record starts a new one. With so_SelectSingle or
            // so_SelectNew the row is left unposted.
            if (!inShowOption.Contains(so_SelectSingle) && !inShowOption.Contains(so_SelectNew)) target->Post();
        } catch (const std::exception &e) {
            // Drops the half-filled row so that the next record does not continue in it; a single
            // selection keeps the user's open edit.
            if (!inShowOption.Contains(so_SelectSingle) && writing(target->State())) target->Cancel();
            TELException(errorTextOf(e), QStringLiteral("TfRequestInterestComment.ProcessSelectedRecords"));
            result = false;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------

bool CreateRequestInterestComment(QString &Comment, QString &Item_Id, QString &Item_Description, QString &Contragent_Id,
                                  double &Quantity, TForm *Owner)
{
    // Declared outside the try block, so the dialog lives until the values are read and is freed
    // on every return, also after an exception. The null start covers a failure while it is being
    // created.
    struct TFree {
        TfRequestInterestComment *dialog = nullptr;
        ~TFree()
        {
            if (dialog) dialog->Free();
        }
    } guard;
    bool result = false;
    try {
        guard.dialog = New<TfRequestInterestComment>(Owner);
        TfRequestInterestComment *d = guard.dialog;

        // The customer's name, read in the current company.
        QString name;
        {
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            // Raised before anything is shown: the catch below logs it and the caller gets false.
            if (!server) throw Exception(QStringLiteral("No connection to the application server"));
            const Variant filter = VarArrayOf({
                VarArrayOf({Variant(QStringLiteral("N_Contragent.Comp_Id")), Variant(QStringLiteral("=")),
                            Variant(LocalData.CompanyID), Variant(QStringLiteral("AND"))}),
                VarArrayOf({Variant(QStringLiteral("N_Contragent.Id")), Variant(QStringLiteral("=")),
                            Variant(QuotedStr(Contragent_Id)), Variant(QString())}),
            });
            Variant found;
            // A negative result is a failed query, as opposed to a customer that is not found. The
            // user is told at once, and the exception then skips the dialog and reaches the log.
            if (server->RequestValue(0, QStringLiteral("N_Contragent"), QStringLiteral("Name"), filter, found, false) <
                0) {
                const QString text = textOf("err_GetContragentName", "Грешка при извличане на името на контрагента!");
                MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
                throw Exception(text);
            }
            // No value found gives an empty name, and the dialog still opens so that a customer
            // can be looked up.
            name = VarIsNullOrEmpty(found) || VarIsArray(found) ? QString() : VarToStr(found);
        }

        d->SetCaption(textOf("c_RequestedRequestComment", "Заявен интерес"));
        // Replaces the reasons of the declaration with the session's list. The text is cut at each
        // comma, so a reason cannot contain one; the fallback gives three.
        d->cbxComment->Items()->Assign(textOf("c_RequestInterestComments", "Склад,Минимално к-во,Цена")
                                           .split(QLatin1Char(','), Qt::KeepEmptyParts));
        d->edtContragent_Id->SetText(Contragent_Id);
        d->edtContragent_Name->SetText(name);
        d->edtItem_Id->SetText(Item_Id);
        // A known description stays read-only, as declared; without one the user may type it.
        if (!Item_Description.isEmpty())
            d->edtItem_Description->SetText(Item_Description);
        else
            d->edtItem_Description->SetReadOnly(false);
        // The caller passes a shortage as a negative number, and the user sees the amount wanted:
        // -2 is shown as 2.
        d->edtQuantity->SetText(FloatToStr(std::fabs(Quantity), pointSettings()));

        // Nothing is copied back before this point, so a cancel cannot leave a mix of old and new
        // values.
        if (d->ShowModal() == mrOk) {
            double typed = 0;
            d->QuantityValue(typed);   // the dialog closes with OK only on a number
            Comment = d->cbxComment->Text();
            Contragent_Id = d->edtContragent_Id->Text();
            Item_Id = d->edtItem_Id->Text();
            Item_Description = d->edtItem_Description->Text();
            Quantity = typed;
            result = true;
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("RequestInterestComment"));
        result = false;
    }
    // The parameters are input and output at once, so after a cancel or an error the caller's own
    // variables are empty and zero; a caller that still needs the old values has to keep a copy.
    if (!result) {
        Comment.clear();
        Item_Id.clear();
        Item_Description.clear();
        Contragent_Id.clear();
        Quantity = 0;
    }
    return result;
}
