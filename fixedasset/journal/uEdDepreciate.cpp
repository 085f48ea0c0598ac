/*
 * Lists the depreciation due in one book up to a chosen day and hands the marked rows to the
 * journal that owns the screen. Generating asks a server function for the rows and rebuilds
 * cdsMaster from them. Selecting turns each checked row into a line shaped like the template the
 * opener left in pblSelectedRecords, then passes the lines to the owner through whichever
 * interface it supports. Both steps read pblDeprBook_Id, which follows the book field through its
 * change event, so a book must be entered after the screen is shown and before generating.
 */
#include "fixedasset/journal/uEdDepreciate.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The book box is bound to HeaderDeprBook_Id, a field of the list's own rows and not a separate
// variable. It shows the value of the current row, which is why the generation writes the book
// into every row it adds.
CORVAN_DIALOG(TfEdDepreciate,
              "the depreciation generation the fixed-asset journal (2460) opens by FormID 3615 and the accounting "
              "journals by 3610, as a multi-select selector",
              R"~(
set self Caption="Генериране на амортизации" Width=820 Height=560
set pTabHolder Height=90
set tsMaster Caption="Амортизации"
object lToDate: TLabel in TabSheet1 Left=8 Top=12 Width=62 Height=15 Caption="Към дата"
object dtpToDate: TDateTimePicker in TabSheet1 Left=74 Top=8 Width=110 Height=23
object lDeprBook: TLabel in TabSheet1 Left=194 Top=12 Width=114 Height=15 Caption="Книга амортизация"
object dbeDeprBook_Id: TDBEdit in TabSheet1 Left=312 Top=8 Width=130 Height=23 DataSource=dsMaster \
    DataField=HeaderDeprBook_Id
object btnGenerate: TAdvGlowButton in TabSheet1 Left=450 Top=8 Width=100 Height=23 Caption="Генерирай"
on btnGenerate.OnClick btnGenerateClick
object pupMarks: TPopupMenu
object miSelectAll: TMenuItem in pupMarks Caption="Маркирай всички"
object miDeselectAll: TMenuItem in pupMarks Caption="Отмаркирай всички"
object miSelectInverse: TMenuItem in pupMarks Caption="Инверсно маркиране"
on miSelectAll.OnClick miSelectAllClick
on miDeselectAll.OnClick miDeselectAllClick
on miSelectInverse.OnClick miSelectInverseClick
object btnMarks: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupMarks
)~",
              {SCREEN_HANDLER(TfEdDepreciate, FormShow), SCREEN_HANDLER(TfEdDepreciate, btnGenerateClick),
               SCREEN_HANDLER(TfEdDepreciate, acSelectExecute), SCREEN_HANDLER(TfEdDepreciate, btnOkClick),
               SCREEN_HANDLER(TfEdDepreciate, FormCloseQuery), SCREEN_HANDLER(TfEdDepreciate, miSelectAllClick),
               SCREEN_HANDLER(TfEdDepreciate, miDeselectAllClick),
               SCREEN_HANDLER(TfEdDepreciate, miSelectInverseClick)});

TfEdDepreciate::~TfEdDepreciate() = default;

namespace {

bool writing(TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// Makes an SQL text literal by doubling each apostrophe, so that a'b becomes 'a''b'. The server
// call is built as text, and a single apostrophe in a value would end its argument early.
QString quoted(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
}

}   // namespace

void TfEdDepreciate::FormShow(TObject *Sender)
{
    TfBaseEditGridFilter::FormShow(Sender);
    // Cleared after the base has run, so a book set during its FormShow is dropped as well and
    // only a later change of the header field can supply one.
    pblDeprBook_Id.clear();
    dtpToDate->SetDate(Date());
}

void TfEdDepreciate::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditGridFilter::AttachDynamicEvents(DS);
        // Other datasets get just the base handling, since the book field is looked for in
        // cdsMaster alone.
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("HeaderDeprBook_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdDepreciate::DeprBook_IdOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdDepreciate.AttachDynamicEvents");
    }
}

void TfEdDepreciate::DeprBook_IdOnChange(TField *Sender)
{
    // The earlier value is put back at the end, not false, so a change made from within another
    // field's handler does not clear the flag for that outer handler.
    const bool was = pblInFieldChange;
    pblInFieldChange = true;
    try {
        pblDeprBook_Id = Sender->AsString().trimmed();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdDepreciate.DeprBook_IdOnChange");
    }
    pblInFieldChange = was;
}

// Replaces the list with the depreciation due for the chosen day and book. A standard exception is
// caught and reported inside the method, so the controls and the cursor are restored at the end
// after a failure too.
void TfEdDepreciate::btnGenerateClick(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    cdsMaster->DisableControls();
    try {
        TField *header = cdsMaster->FindField(QStringLiteral("HeaderDeprBook_Id"));
        if (!header || header->AsString().trimmed().isEmpty() || pblDeprBook_Id.isEmpty()) {
            const QString text = MessageTextOr(QStringLiteral("err_DeprDookNotReplete"),
                                               QStringLiteral("Амортизационната книга не е попълнена!"));
            MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
            // The throw goes to the catch below and skips the clearing, so rows from an earlier
            // run stay when the book is missing.
            throw Exception(text);
        }
        // A local copy, because the writes to HeaderDeprBook_Id further down fire the change
        // event, which assigns pblDeprBook_Id again.
        const QString book = pblDeprBook_Id;
        // The list starts again: the marks of an earlier run go with it.
        while (!cdsMaster->IsEmpty()) {
            cdsMaster->First();
            cdsMaster->Delete();
        }
        // The list is empty here, and Edit on an empty dataset starts an insert. That record takes
        // the first row, which is why the loop below appends only from the second one on.
        cdsMaster->Edit();
        header = cdsMaster->FindField(QStringLiteral("HeaderDeprBook_Id"));
        // The arguments go by position. For 29.02.2024, company 1 and book ДАНЪЧНА the text starts
        // fn_GenerateDeficitInAccOfAmort('20240229','1','ДАНЪЧНА',0, and ends with the quoted
        // LocalData.BGId.
        const QString call = QStringLiteral("fn_GenerateDeficitInAccOfAmort(") +
            quoted(DateTimeToQDate(dtpToDate->Date()).toString(QStringLiteral("yyyyMMdd"))) + QLatin1Char(',') +
            quoted(LocalData.CompanyID) + QLatin1Char(',') + quoted(book) + QStringLiteral(",0,") +
            quoted(LocalData.BGId) + QLatin1Char(')');
        Variant rows;
        // The order of these column names is the order in which r[0] to r[8] are read below, so a
        // column added or moved here has to be matched there.
        const int n = DM->GetServerMethods()->RequestValue(
            0, call,
            QStringLiteral(
                "Id, Description, TotalPrice, PostingDate, Checked, DepreciationAccount_Id, BalAccount_Descr, "
                "FA_PostGroup_Id, JournalBG_Id"),
            Variant::Null(), rows, true);
        if (n <= 0) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoFADataGenerated"),
                                       QStringLiteral("Няма дълготрайни активи с амортизация за начисляване.")),
                         mtInformation, MsgButtons({mbOK}), 0);
        } else {
            // Skips a field the dataset does not have, so a missing column loses its value without
            // stopping the run.
            const auto set = [&](const char *name, const Variant &v) {
                if (TField *f = cdsMaster->FindField(QString::fromLatin1(name))) f->SetValue(v);
            };
            for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
                const Variant r = rows[i];
                if (i > rows.LowBound()) cdsMaster->Append();
                set("HeaderDeprBook_Id", Variant(book));
                set("Id", Variant(VarToStr(r[0])));
                set("Description", Variant(VarToStr(r[1])));
                set("TotalPrice", Variant(r[2].ToDouble()));
                // The day as a date value, or as the text of one ("yyyymmdd", "dd.mm.yyyy").
                const QString day = VarToStr(r[3]).trimmed();
                // With "20240229" the first parse succeeds. With "29.02.2024" the first eight
                // characters are "29.02.20", which does not fit yyyyMMdd, so the ten-character
                // form is tried. If both fail, the value is converted as a date value.
                QDate d = QDate::fromString(day.left(8), QStringLiteral("yyyyMMdd"));
                if (!d.isValid()) d = QDate::fromString(day.left(10), QStringLiteral("dd.MM.yyyy"));
                set("PostingDate", d.isValid() ? Variant(QDateToDateTime(d)) : Variant(r[3].ToDateTime()));
                set("Checked", Variant(r[4].ToInt()));
                set("DepreciationAccount_Id", Variant(VarToStr(r[5])));
                set("BalAccount_Descr", Variant(VarToStr(r[6])));
                set("FA_PostGroup_Id", Variant(VarToStr(r[7])));
                set("JournalBG_Id", Variant(VarToStr(r[8])));
                set("DeprBook_Id", Variant(book));
                cdsMaster->Post();
            }
            cdsMaster->First();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdDepreciate.btnGenerateClick");
    }
    cdsMaster->EnableControls();
    Screen()->SetCursor(crDefault);
}

// The number passed to MarkRecords picks the action: 0 marks every row, 1 clears every mark and 2
// inverts them, as the three menu items use it.
void TfEdDepreciate::miSelectAllClick(TObject *)
{
    MarkRecords(cdsMaster, 0, QStringLiteral("Checked"));
}

void TfEdDepreciate::miDeselectAllClick(TObject *)
{
    MarkRecords(cdsMaster, 1, QStringLiteral("Checked"));
}

void TfEdDepreciate::miSelectInverseClick(TObject *)
{
    MarkRecords(cdsMaster, 2, QStringLiteral("Checked"));
}

// On entry the first line of pblSelectedRecords is the opener's template, and on return the list
// holds one line for each checked row. Without a template nothing is built, and with no row
// checked the list ends empty.
void TfEdDepreciate::FillSelectedRecords()
{
    try {
        // A mark just changed may still be in an unposted record, and posting it first makes the
        // loop see it.
        if (writing(cdsMaster)) cdsMaster->Post();
        cdsMaster->First();
        if (pblSelectedRecords.isEmpty()) return;
        const TRecordLine templ = pblSelectedRecords.first();
        pblSelectedRecords.clear();
        const auto value = [&](const char *name) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(name));
            return f ? f->Value() : Variant::Null();
        };
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            TField *checked = cdsMaster->FindField(QStringLiteral("Checked"));
            if (!checked || checked->AsInteger() <= 0) continue;
            QList<Variant> values;
            // The template's length picks the layout: up to 8 fields take the eight values, a
            // longer one takes thirteen, which add the accounts and the posting group. Values are
            // matched by position and not by name, so each order has to agree with the opener's
            // field list.
            if (templ.size() <= 8)
                values = {Variant(2),           value("TotalPrice"),  value("PostingDate"),  value("Id"),
                          value("Description"), value("PostingDate"), value("JournalBG_Id"), Variant(pblDeprBook_Id)};
            else
                values = {Variant(2),
                          Variant(2),
                          Variant(4),
                          Variant(pblDeprBook_Id),
                          value("TotalPrice"),
                          value("PostingDate"),
                          value("Id"),
                          value("Description"),
                          value("DepreciationAccount_Id"),
                          value("BalAccount_Descr"),
                          value("FA_PostGroup_Id"),
                          value("PostingDate"),
                          value("JournalBG_Id")};
            // Copying the template keeps everything in it except FieldValue. The loop stops at the
            // shorter list: a template of 6 fields takes the first six values, and in one of 15
            // the last two keep their own.
            TRecordLine line = templ;
            for (int i = 0; i < line.size() && i < values.size(); ++i) line[i].FieldValue = values[i];
            pblSelectedRecords.append(line);
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdDepreciate.FillSelectedRecords");
    }
}

void TfEdDepreciate::acSelectExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    FillSelectedRecords();
    Screen()->SetCursor(crDefault);
    TComponent *owner = Owner();
    // The first interface the owner supports gets the lines and the others are not tried. An owner
    // with none of them receives nothing, though the screen still closes with mrOk.
    if (auto *base = Supports<IBaseIntf>(owner))
        base->ProcessMarkedRecords(pblSelectedRecords, pblShowOption);
    else if (auto *table = Supports<ITableFilterIntf>(owner))
        table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
    else if (auto *field = Supports<IFieldFilterIntf>(owner))
        field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
    // Set after the hand-over, so the owner has the lines before the screen goes. The modal result
    // ends a modal run, while a screen shown normally has to be closed explicitly.
    SetModalResult(mrOk);
    if (!Modal()) Close();
}

void TfEdDepreciate::btnOkClick(TObject *)
{
    try {
        // Only a screen opened with a selecting option hands lines over. Opened as plain modal it
        // just returns mrOk, and otherwise it closes, with the marks unused in both cases.
        if (pblShowOption.Contains(so_SelectSingle) || pblShowOption.Contains(so_SelectMulty) ||
            pblShowOption.Contains(so_SelectNew) || pblShowOption.Contains(so_SelectPreview) ||
            pblShowOption.Contains(so_SelectEdit))
            acSelect->Execute();
        else if (pblShowOption.Contains(so_ShowModal))
            SetModalResult(mrOk);
        else
            Close();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "fEdDepreciate.btnOkClick");
    }
}

void TfEdDepreciate::FormCloseQuery(TObject *Sender, bool &CanClose)
{
    // The pending edit is cancelled before the base asks whether it may close. A selection is not
    // affected, because acSelectExecute has already passed its lines on by then. The qualified
    // name calls TfBaseEdit's own version, past any override.
    TfBaseEdit::acCancelExecute(Sender);
    TfBaseEditGridFilter::FormCloseQuery(Sender, CanClose);
}
