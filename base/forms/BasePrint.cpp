// TfBase: printing with print forms (report definitions stored on the server, S_AppPrintForms) and web reports:
// the default print, the choice of a form or web report, the report run with its data connections and parameters,
// the printing of a posted document, and the amount in words.
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/WholeRead.h"
#include "base/utils/FilterRows.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvProject.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "base/print/uPrintUtils.h"
#include "base/print/ImageListBox.h"
#include "base/print/uSelectPF.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

using namespace base_helpers;

namespace {

// One filter row: field, operator, value and the word that joins it to the next row. The last row
// of a filter has an empty join, since nothing follows it. The value goes in as given, so callers
// wrap the company code in QuotedStr themselves.
Variant row4(const QString &Field, const QString &Op, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join)});
}

// As row4, with a bracket text as a fifth value. PrintFormFilter uses it to put the two SubDoc_Id
// rows in brackets, so that their OR does not reach the conditions around them.
Variant row5(const QString &Field, const QString &Op, const Variant &Value, const QString &Join, const QString &Bracket)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join), Variant(Bracket)});
}

// The rows of a RequestValue answer: an array of rows, each an array of values.
QList<QList<Variant>> answerRows(const Variant &Rows)
{
    QList<QList<Variant>> out;
    // An answer that is no array gives an empty list, so callers need only test isEmpty() or loop
    // over it.
    if (!VarIsArray(Rows)) return out;
    for (int i = VarArrayLowBound(Rows); i <= VarArrayHighBound(Rows); ++i) {
        const Variant &r = Rows[i];
        QList<Variant> values;
        // A row that came as a single value becomes a list of one. Callers therefore check size()
        // before they index, and a row too short for them is passed over.
        if (VarIsArray(r))
            for (int j = VarArrayLowBound(r); j <= VarArrayHighBound(r); ++j) values << r[j];
        else
            values << r;
        out << values;
    }
    return out;
}

// A dialog freed with the scope that made it.
struct TFreeNow {
    void operator()(TComponent *c) const
    {
        if (c) FreeComponentNow(c);
    }
};
// Frees the dialog on each way out of the scope, by return or by exception. Pointers got from the
// dialog, as from SelectedItem(), must not be used after reset().
template <class T> using TOwned = std::unique_ptr<T, TFreeNow>;

}   // namespace

// An odd form id shares the print forms of the even one below it: 1235 gives 1234, while 1234
// stays. Zero and negative ids come back unchanged. SetRaveProject applies the same rule to the id
// it is given.
int TfBase::PrintFormId() const
{
    return pblForm_Id > 0 && pblForm_Id % 2 == 1 ? pblForm_Id - 1 : pblForm_Id;
}

// Empty when the master is missing or closed, or has no DocSubType_Id column. PrintFormFilter then
// leaves the sub type out of its conditions.
QString TfBase::MasterDocSubType() const
{
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DocSubType_Id")) : nullptr;
    return f ? f->AsString() : QString();
}

// The filter reads: company AND form AND (sub type equal OR sub type null) AND PF_Type 0 AND
// isLabelForm 0 or 1. Forms registered without a sub type are thus offered for each sub type.
// Without a sub type on the screen the bracketed part is dropped whole, and the rows around it
// still join correctly because each carries its own AND.
Variant TfBase::PrintFormFilter(int FormId, bool LabelForms) const
{
    const QString subType = MasterDocSubType();
    TVariantArray rows{
        row4(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="), Variant(QuotedStr(LocalData.CompanyID)),
             QStringLiteral("AND")),
        row4(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), Variant(FormId), QStringLiteral("AND"))};
    if (!subType.isEmpty()) {
        rows << row5(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("="), Variant(subType),
                     QStringLiteral("OR "), QStringLiteral(" ("));
        // The join is empty here because the bracket text already holds the closing bracket and
        // the AND for the next row.
        rows << row5(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("IS"), Variant::Null(), QString(),
                     QStringLiteral(" ) AND"));
    }
    rows << row4(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0), QStringLiteral("AND"));
    rows << row4(QStringLiteral("S_AppPrintForms.isLabelForm"), QStringLiteral("="), Variant(LabelForms ? 1 : 0),
                 QString());
    return VarArrayOf(rows);
}

// Replaces each placeholder with the text of that field in the master's current record. With Id 7,
// "r?id=<#Field('Id')#>&x=1" becomes "r?id=7&x=1". An unclosed placeholder or an unknown field
// throws, so a half-filled address is not opened.
QString TfBase::FillWebReportAddress(const QString &Address) const
{
    static const QString open = QStringLiteral("<#Field("), close = QStringLiteral(")#>");
    // Values already put in are not read again: a value holding a placeholder stays as it is.
    QHash<QString, QString> done;
    QString out, rest = Address;
    for (qsizetype p = rest.indexOf(open); p >= 0; p = rest.indexOf(open)) {
        const qsizetype q = rest.indexOf(close, p);
        if (q < 0) throw Exception(QStringLiteral("The web report address has \"%1\" without \"%2\"").arg(open, close));
        const QString placeholder = rest.mid(p, q + close.size() - p);
        if (!done.contains(placeholder)) {
            // The name stands between one enclosing character on each side ("<#Field('Id')#>").
            const qsizetype len = q - p - open.size() - 2;
            const QString name = len > 0 ? rest.mid(p + open.size() + 1, len) : QString();
            TField *field = cdsMaster && cdsMaster->Active() && !name.isEmpty() ? cdsMaster->FindField(name) : nullptr;
            if (!field)
                throw Exception(QStringLiteral("The web report address names the field \"%1\", which the screen's "
                                               "data does not have")
                                    .arg(name));
            done.insert(placeholder, field->AsString());
        }
        // The text before the placeholder and its value move to the output, and the search goes on
        // in what follows the closing text. This is what keeps put-in values from being searched.
        out += rest.left(p) + done.value(placeholder);
        rest = rest.mid(q + close.size());
    }
    return out + rest;
}

// The percent sign is among the characters kept, so "%20" already in the address does not turn
// into "%2520". A blank becomes "%20", and a Cyrillic letter becomes the codes of its UTF-8 bytes.
// The apostrophe is kept as well. With UrlEncode false the address is passed on unchanged.
void TfBase::OpenWebReport(const QString &Address, bool UrlEncode)
{
    // The address keeps its structure; blanks, quotes and letters outside ASCII are percent-encoded.
    const QString address = UrlEncode
        ? QString::fromLatin1(QUrl::toPercentEncoding(Address, QByteArrayLiteral(":/?&=#%+;,@!$'()*[]~")))
        : Address;
    TDefaultValues defaults{TDefaultValue{QStringLiteral("GoToWebAddress"), Variant(address), 0, false}};
    // The web browser screen is no data screen: it reads its start address from the dialog parameters' defaults.
    TDialogParams params;
    params.DefValues = defaults;
    RequestForm(99, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this, this,
                &params);
}

// Gives an empty text when the company's setup row is not found. The callers put this text in
// front of the report's Code, so the Code alone is then the whole address.
QString TfBase::WebReportBaseAddress() const
{
    Variant row;
    const Variant filter = VarArrayOf({row4(QStringLiteral("C_CompanySetup.Id"), QStringLiteral("="),
                                            Variant(QuotedStr(LocalData.CompanyID)), QString())});
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"), QStringLiteral("WebReportAddress"),
                                             filter, row, false) < 1)
        return QString();
    // A one-column answer may be a single value or a row array; both are accepted.
    return VarIsArray(row) ? VarToStr(row[VarArrayLowBound(row)]) : VarToStr(row);
}

// Each row holds the Code, which is the report's part of the address, and then the Description
// shown to the user. The form id is taken as a Variant because callers hold it as a number or as
// text.
QList<QList<Variant>> TfBase::ReadWebReports(const Variant &FormId) const
{
    Variant rows;
    const Variant filter =
        VarArrayOf({row4(QStringLiteral("S_WebReportForms.Comp_Id"), QStringLiteral("="),
                         Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
                    row4(QStringLiteral("S_WebReportForms.Form_Id"), QStringLiteral("="), FormId, QString())});
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_WebReportForms"), QStringLiteral("Code, Description"),
                                             filter, rows, true) < 1)
        return {};
    return answerRows(rows);
}

// ---------------------------------------------------------------------------------------------------------------
// The amount in words

QString TfBase::SpellNumber(bool SpellCurrency)
{
    // Without an open master or the total column the result is an empty text and not an error, so
    // SetRaveParams can call this for screens that have no totals.
    if (!cdsMaster || !cdsMaster->Active()) return QString();
    TField *amount = cdsMaster->FindField(SpellCurrency ? QStringLiteral("TotalVAT") : QStringLiteral("TotalVAT_LCY"));
    if (!amount) return QString();
    TField *currency = cdsMaster->FindField(QStringLiteral("Currency_Id"));
    return NumberToText(amount->AsFloat(), currency ? currency->AsString() : LocalData.LocalCurrency);
}

// ---------------------------------------------------------------------------------------------------------------
// A posted document

void TfBase::PrintPostedDocument(const Variant &lcDocId, const QString &AForm_Id)
{
    try {
        // Starts as Null so that the array test below tells whether there is anything to print.
        // SelectPrintFormGeneral can return true and leave it untouched, when the user picked a
        // web report that was opened there.
        Variant rows = Variant::Null();
        const QString kind = GetPrintDocumentType(AForm_Id);
        // The user is asked only when the document has a kind and the client's settings want the
        // choice; otherwise GetPrintDocument supplies the rows.
        if (!kind.isEmpty() && LocalData.SelectPrintForm) {
            QString subType;
            // An array of five or more values carries the sub type as its fifth: with bounds 0 to
            // 4 the count is 4 - 0 + 1 = 5 and element 4 is read. A shorter array or a single id
            // falls back to the sub type of the screen's master.
            if (VarIsArray(lcDocId) && VarArrayHighBound(lcDocId) - VarArrayLowBound(lcDocId) + 1 >= 5)
                subType = VarToStr(lcDocId[VarArrayLowBound(lcDocId) + 4]);
            else
                subType = MasterDocSubType();
            if (!SelectPrintFormGeneral(AForm_Id, subType, rows)) return;
        } else {
            GetPrintDocument(rows);
        }
        if (!VarIsArray(rows)) return;
        // Gives the id at an offset from the array's lower bound. A single value counts as offset
        // 0 only. An offset past the end gives an empty text, which makes the loop below pass over
        // that row.
        auto docId = [&lcDocId](int index) {
            if (!VarIsArray(lcDocId)) return index == 0 ? VarToStr(lcDocId) : QString();
            const int at = VarArrayLowBound(lcDocId) + index;
            return at <= VarArrayHighBound(lcDocId) ? VarToStr(lcDocId[at]) : QString();
        };
        // The columns are: print form id, form id, copies, form type, kind of document.
        // SelectPrintFormGeneral builds its rows in the same order, so a change of its column list
        // must be made here too.
        for (const QList<Variant> &row : answerRows(rows)) {
            if (row.size() < 5) continue;
            if (VarToStr(row[3]).trimmed().toInt() != 0) continue;   // only report forms
            QString doc;
            // The kind picks which of the posted ids belongs to the row. With lcDocId {A, B, C},
            // kinds 2, 3 and 11 print A, kind 4 prints B and kind 5 prints C.
            switch (VarToStr(row[4]).trimmed().toInt()) {
            case 2:
            case 3:
            case 11:
                doc = docId(0);
                break;
            case 4:
                doc = docId(1);
                break;
            case 5:
                doc = docId(2);
                break;
            default:
                return;   // a kind of document this print does not know ends it
            }
            if (!doc.trimmed().isEmpty())
                SetRaveProject(VarToStr(row[0]), VarToStr(row[1]).trimmed().toInt(), QString(),
                               VarToStr(row[2]).trimmed().toInt(), doc);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.PrintPostedDocument");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The choice of a print form or web report

void TfBase::acPrintSelectExecute(TObject *)
{
    ChoosePrintForm(false);
}

void TfBase::acPreviewExecute(TObject *)
{
    ChoosePrintForm(true);
}

// Offers the screen's print forms and web reports in one dialog and runs the chosen one. Preview
// only presets the dialog's check; where the report goes is read back from the dialog after the
// user confirms.
void TfBase::ChoosePrintForm(bool Preview)
{
    try {
        CheckPrintRight();
        const int formId = PrintFormId();
        Variant rows;
        const QList<QList<Variant>> forms =
            DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_AppPrintForms"),
                                                 QStringLiteral("PrintForm_Id, PFDescr"),
                                                 PrintFormFilter(formId, false), rows, true) > 0
            ? answerRows(rows)
            : QList<QList<Variant>>();
        const QList<QList<Variant>> webReports = ReadWebReports(Variant(formId));
        if (forms.isEmpty() && webReports.isEmpty()) {
            MessageDlgEx(messageText("err_NotRegistredPF", QStringLiteral("Няма регистрирана принт форма")), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        const QString base = WebReportBaseAddress();
        TOwned<TfSelectPF> dialog(New<TfSelectPF>(this));
        for (const QList<Variant> &r : forms)
            if (r.size() >= 2) dialog->AddPrintForm(VarToStr(r[1]), VarToStr(r[0]));
        for (const QList<Variant> &r : webReports)
            if (r.size() >= 2) dialog->AddWebReport(VarToStr(r[1]), VarToStr(r[0]));
        dialog->SortItems();
        // The first item is selected after sorting, as a starting choice. The remembered form is
        // looked up afterwards, so it takes precedence when it is in the list.
        if (dialog->Count() > 0) dialog->lbPrintForms->SetItemIndex(0);
        const QString node = FormSettingsNodeName();
        const QString remembered = RememberedPrintForm(node);
        if (!remembered.isEmpty()) dialog->SelectById(remembered);
        if (Preview) dialog->SetPreview(true);
        if (dialog->ShowModal() != mrOk) return;

        if (dialog->SelectedIndex() < 0 && dialog->Count() > 0) dialog->lbPrintForms->SetItemIndex(0);
        const TIdStore *chosen = dialog->SelectedItem();
        if (!chosen) throw Exception(QStringLiteral("No print form was chosen"));
        // Copied because chosen points into the dialog, which is freed before the report runs.
        const QString id = chosen->id;
        // Code "1" marks a web report. Its id completes the address, and the return comes before
        // RememberPrintForm, so a web report does not replace the remembered print form.
        if (chosen->Code == QLatin1String("1")) {
            OpenWebReport(FillWebReportAddress(base + id), true);
            return;
        }
        const bool preview = dialog->Preview();
        const int copies = dialog->Copies();
        // SetRaveProject reads the printer through CurrentReportPrinter() and the destination from
        // the engine, so both must be set before it is called.
        if (!dialog->SelectedPrinter().isEmpty()) SetCurrentReportPrinter(dialog->SelectedPrinter());
        dialog.reset();
        SetReportDestination(preview);

        auto *grid = dynamic_cast<TwwDBGrid *>(FindComponent(QStringLiteral("dbgMaster")));
        TDataSet *data = grid ? grid->DataSet() : nullptr;
        // Several records are printed only when the user goes straight to the printer, the focus
        // is in dbgMaster and at least two records are marked. In the other cases one run is made
        // for the current record.
        if (grid && data && !preview && ActiveControl() == grid && grid->SelectedCount() >= 2) {
            // Each marked record is printed on its own, in the order of the records.
            QList<TBookmark> marks;
            for (int i = 0; i < grid->SelectedCount(); ++i) marks << grid->SelectedBookmark(i);
            std::stable_sort(marks.begin(), marks.end(), [data](const TBookmark &a, const TBookmark &b) {
                return data->CompareBookmarks(a, b) < 0;
            });
            // Keeps the bound controls from following each move through the marked records. Each
            // DisableControls needs its EnableControls, hence the catch that enables them and
            // throws on.
            data->DisableControls();
            try {
                for (const TBookmark &b : marks) {
                    // A marked record may no longer be in the data; its bookmark is then skipped.
                    // No document id is passed to the run, so the dataset has to stand on the
                    // record before SetRaveProject is called.
                    if (!data->BookmarkValid(b)) continue;
                    data->GotoBookmark(b);
                    SetRaveProject(id, formId, QString(), copies, QString());
                }
            } catch (...) {
                data->EnableControls();
                throw;
            }
            data->EnableControls();
        } else {
            SetRaveProject(id, formId, QString(), copies, QString());
        }
        RememberPrintForm(node, id);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acPrintSelectExecute");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The choice for a posted document, and the web-report list

bool TfBase::SelectPrintFormGeneral(const QString &AForm_Id, const QString &ADocSubType, Variant &SelPrintForm)
{
    // True means that the user confirmed or that a single form was found, not that SelPrintForm is
    // filled: a web report is opened from here and leaves it as it was.
    bool result = false;
    try {
        const QString company = QuotedStr(LocalData.CompanyID);
        // Here the brackets travel in the join and value texts: "AND (" opens before the sub type
        // and "NULL)" closes after it. The rows must keep this order, or the brackets no longer
        // enclose the OR.
        const Variant filter = VarArrayOf(
            {row4(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="), Variant(company),
                  QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), Variant(AForm_Id),
                  QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0), QStringLiteral("AND (")),
             row4(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("="), Variant(ADocSubType),
                  QStringLiteral("OR")),
             row4(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("IS"), Variant(QStringLiteral("NULL)")),
                  QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.isLabelForm"), QStringLiteral("="), Variant(0), QString())});
        const QString base = WebReportBaseAddress();
        // The document kind goes into the column list: only a number is taken.
        const QString kind = GetPrintDocumentType(AForm_Id).trimmed();
        bool numeric = false;
        // The kind comes back as the fifth column of each row, where PrintPostedDocument reads it:
        // kind "4" is asked for as "4 as FormID" and later picks the second posted id. An empty
        // kind is asked for as NULL.
        kind.toLongLong(&numeric);
        if (!kind.isEmpty() && !numeric)
            throw Exception(
                QStringLiteral("The document kind \"%1\" of screen %2 is not a number").arg(kind, AForm_Id));
        Variant answer;
        const QList<QList<Variant>> forms =
            DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("S_AppPrintForms"),
                QStringLiteral("PrintForm_Id, Form_id, 1 as Column1, PF_Type, %1 as FormID, PFDescr")
                    .arg(kind.isEmpty() ? QStringLiteral("NULL") : kind),
                filter, answer, true) > 0
            ? answerRows(answer)
            : QList<QList<Variant>>();
        if (forms.isEmpty()) {
            if (ReadWebReports(Variant(AForm_Id)).isEmpty())
                MessageDlgEx(QStringLiteral("Няма регистрирана принт форма"), mtError, MsgButtons({mbOK}), 0);
            return false;
        }
        auto asRow = [](const QList<Variant> &r) { return VarArrayOf(TVariantArray(r.begin(), r.end())); };
        // A single form needs no dialog; its row is passed on as the server gave it, with the copy
        // count 1 from Column1.
        if (forms.size() == 1) {
            SelPrintForm = VarArrayOf({asRow(forms.first())});
            return true;
        }
        TOwned<TfSelectPF> dialog(New<TfSelectPF>(nullptr));
        dialog->SetFormStyle(fsStayOnTop);
        // The item's Code is the form's index in the list and not its place in the dialog. If
        // forms[1] is too short and left out, the codes are "0" and "2", and each still leads to
        // its own row. Web reports carry "WebPF" instead.
        for (int i = 0; i < forms.size(); ++i)
            if (forms[i].size() >= 6)
                dialog->AddItem(VarToStr(forms[i][5]), VarToStr(forms[i][0]), QString::number(i), 0);
        const QString node = QStringLiteral("Form_Id") + AForm_Id;
        const QString remembered = RememberedPrintForm(node);
        for (const QList<Variant> &r : ReadWebReports(Variant(AForm_Id)))
            if (r.size() >= 2) dialog->AddItem(VarToStr(r[1]), VarToStr(r[0]), QStringLiteral("WebPF"), 1);
        if (!remembered.isEmpty()) dialog->SelectById(remembered);
        result = dialog->ShowModal() == mrOk;
        const TIdStore *chosen = dialog->SelectedItem();
        if (!chosen) {
            if (result) throw Exception(QStringLiteral("No print form was chosen"));
            return result;
        }
        if (chosen->Code == QLatin1String("WebPF")) {
            if (result) OpenWebReport(FillWebReportAddress(base + chosen->id), true);
            return result;
        }
        if (!dialog->SelectedPrinter().isEmpty()) SetCurrentReportPrinter(dialog->SelectedPrinter());
        SetReportDestination(dialog->Preview());
        if (result) {
            const int index = chosen->Code.toInt();
            // The Code is used as an index into forms, so it is checked against the list's bounds
            // first.
            if (index < 0 || index >= forms.size()) throw Exception(QStringLiteral("No print form was chosen"));
            QList<Variant> row;
            // The third value, Column1, is replaced by the copies chosen in the dialog; the others
            // become texts, which PrintPostedDocument turns back into numbers. With three copies,
            // {id, 120, 1, 0, 4, name} becomes {id, "120", 3, "0", "4", name}.
            for (int i = 0; i < forms[index].size(); ++i)
                row << (i == 2 ? Variant(dialog->Copies()) : Variant(VarToStr(forms[index][i])));
            // Wrapped once more, so that the one row has the shape of a server answer: an array of
            // rows.
            SelPrintForm = VarArrayOf({asRow(row)});
            RememberPrintForm(node, chosen->id);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.SelectPrintFormGeneral");
    }
    return result;
}

void TfBase::acSelectWebReportsExecute(TObject *)
{
    try {
        CheckPrintRight();
        const int formId = PrintFormId();
        const QString base = WebReportBaseAddress();
        const QList<QList<Variant>> reports = ReadWebReports(Variant(formId));
        if (reports.isEmpty()) {
            MessageDlgEx(messageText("err_NotRegistredPF", QStringLiteral("Няма регистрирана принт форма")), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        TOwned<TfSelectWR> dialog(New<TfSelectWR>(this));
        for (const QList<Variant> &r : reports)
            if (r.size() >= 2) dialog->AddItem(VarToStr(r[1]), VarToStr(r[0]));
        if (dialog->ShowModal() != mrOk) return;
        if (dialog->SelectedIndex() < 0 && dialog->Count() > 0) dialog->lbPrintForms->SetItemIndex(0);
        const TIdStore *chosen = dialog->SelectedItem();
        if (!chosen) throw Exception(QStringLiteral("No web report was chosen"));
        // The address is completed while the dialog still exists, because chosen points into it.
        // After that the dialog can be freed before the browser screen opens.
        const QString address = FillWebReportAddress(base + chosen->id);
        dialog.reset();
        OpenWebReport(address, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acSelectWebReportsExecute");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The report run

void TfBase::SetReportDestination(bool Preview)
{
    // The engine belongs to the data module and is shared, so the destination lasts until the next
    // call. SetRaveProject does not set it; callers do so beforehand.
    DM->RvSystem->DefaultDest = Preview ? rdPreview : rdPrinter;
}

void TfBase::acPrintExecute(TObject *)
{
    CheckPrintRight();
    SetReportDestination(false);
    // No print form id is given, so OpenPrintForm gets only the form id and the sub type to go by.
    // The form id may be odd here, as SetRaveProject brings it to the even one.
    SetRaveProject(QString(), pblForm_Id, MasterDocSubType(), 1, QString());
}

// One report run: read the form, open its definition in the shared project, select the first
// report, connect the data, set the parameters, execute. Each step needs the one before it.
// ConnectPFDataSets refuses a project that is not open, and a non-zero answer from it means
// nothing is printed.
void TfBase::SetRaveProject(const QString &PF_Id, int Form_Id, const QString &SubDoc_Id, int Copies,
                            const QString &Doc_Id)
{
    const int formId = Form_Id > 0 && Form_Id % 2 == 1 ? Form_Id - 1 : Form_Id;
    TRvProject *project = DM->RvProject();
    TRvSystem *engine = DM->RvSystem;
    std::unique_ptr<TIncClientDataSet> form;
    try {
        THourGlass wait;
        form.reset(OpenPrintForm(PF_Id, formId, SubDoc_Id, false));
        const QByteArray definition = form->FieldByName(QStringLiteral("PrintForm"))->AsBytes();
        const QString name = form->FieldByName(QStringLiteral("PFDescr"))->AsString();
        // The definition and name were copied out above, so the form's dataset can be closed
        // before the report opens datasets of its own.
        form->Close();
        OpenPrintProject(project, definition, name);
        engine->SystemPreview.FormState = 2;
        if (project->ReportList().isEmpty() || !project->SelectReport(0)) {
            ShowPrintFormLoadError();
        } else if (ConnectPFDataSets(formId, Doc_Id) == 0) {
            TDataSet *last = CreatedCDS.isEmpty() ? nullptr : CreatedCDS.last();
            SetRaveParams(project, last);
            // Clears this one bit and leaves the other setup options as they are.
            engine->SystemSetups &= uint16_t(~ssAllowSetup);
            // The clamp keeps the cast to 16 bits from wrapping: 0 or -1 gives 1 copy, and 12000
            // gives 9999. Without it -1 would become 65535.
            engine->SystemPrinter.Copies = uint16_t(std::clamp(Copies, 1, 9999));
            engine->SystemPrinter.Collate = true;
            engine->SystemPrinter.Printer = CurrentReportPrinter();
            if (!project->Execute()) throw Exception(project->LastError());
        }
    } catch (const std::exception &e) {
        ShowPrintRunError(errorText(e));
        TELException(errorText(e), "TfBase.SetRaveProject");
    }
    // Placed after the catch, so a handled failure is cleaned up as well. The project is closed
    // before the created datasets are destroyed, because its connections read from them.
    project->Close();
    form.reset();
    DestroyCreatedDataSets();
}

// Connects the data the report names in its description. Entries are parted by "##" and their
// fields by ";": connection, screen dataset, query number, and the filter text at the position
// GetRavConIndex() gives. In "conA;cdsLines##conB;;15" the first entry reads the screen's cdsLines
// and the second runs query 15. Gives 0 when all entries are connected, and -1 after an error has
// been logged.
int TfBase::ConnectPFDataSets(int inForm_Id, const QString &Doc_Id)
{
    try {
        TRvProject *project = DM->RvProject();
        if (!project->Active()) throw Exception(QStringLiteral("The print form is not open"));
        // One filter for the whole list: a BuildRaveFilter that gives none (Empty) keeps the one before.
        Variant filter = Variant::Null();
        for (const QString &raw : project->ReportDesc().split(QStringLiteral("##"))) {
            const QString item = raw.trimmed();
            if (item.isEmpty()) continue;
            const QStringList f = item.split(QLatin1Char(';'));
            // value() gives an empty text for a field that is absent, so a short entry does not
            // read past the list. An entry with neither a dataset nor a query number is refused
            // further down.
            const QString con = f.value(0).trimmed(), dsName = f.value(1).trimmed();
            if (auto *ds = dsName.isEmpty() ? nullptr : dynamic_cast<TDataSet *>(FindComponent(dsName))) {
                // An open dataset is used as it stands, with the records the screen shows. Only a
                // closed one is requested from the server.
                if (!ds->Active())
                    for (int i = 1; i < pblUsedCDS.size(); ++i) {
                        // A closed line dataset is loaded with all its records, as the screen loads its lines.
                        TCDSOptions &e = pblUsedCDS[i];
                        if (!e.CDS || e.CDS->Name() != ds->Name()) continue;
                        // -1 asks for all records in one packet, so the report does not get only a
                        // first part of the lines.
                        e.CDS->SetPacketRecords(-1);
                        TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), i);
                        TField *id =
                            cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("ID")) : nullptr;
                        // Limits the lines to the current master record by its ID. With no master
                        // open the ID is an empty text; with no entry for the dataset there is no
                        // filter at all.
                        const Variant lines = entry
                            ? FilterRows().Where(entry->BaseTable + QLatin1Char('.') + pblMasterField,
                                                 QStringLiteral("="), id ? id->AsString() : QString())
                            : Variant::Null();
                        Variant descr;
                        // The last argument asks for the field descriptions only when none are
                        // kept yet. The answer is then stored in the entry, and a Null answer does
                        // not overwrite what is there.
                        if (DM->ServerCalls()->RequestData(pblForm_Id, i, e.ProviderName, lines, QString(), pblParams,
                                                           descr, VarIsNull(e.vFieldsDescr) ? 1 : 0) != 0)
                            throw Exception(QStringLiteral("The server did not load %1").arg(ds->Name()));
                        if (!VarIsNull(descr)) e.vFieldsDescr = descr;
                        ShowRequestedData(e);
                        break;
                    }
                ConnectRaveConToCDS(con, ds);
                // A list of the screen not read whole would be read at once by the report: it comes in steps with
                // the screen alive first (TfWholeRead); stopped, nothing is printed.
                if (auto *cds = dynamic_cast<TClientDataSet *>(ds);
                    cds && cds->Active() && !cds->AllFetched() && cds->FetchOnDemand() && cds->PacketRecords() != 0) {
                    TDispatchGuard keep(this);
                    if (!ReadAllRows(cds))
                        throw Exception(QStringLiteral("Печатът е спрян: записите на списъка не са заредени докрай."));
                }
                // A screen dataset is not added to CreatedCDS, which holds just the datasets made
                // for this run.
                continue;
            }
            const Variant built = BuildRaveFilter(f.value(GetRavConIndex()).trimmed(), inForm_Id, Doc_Id);
            // If three queries give filter X, Empty and Y, they run with X, X and Y. The carried
            // filter starts as Null, so a first query without a filter of its own runs unfiltered.
            if (!built.IsEmpty()) filter = built;
            bool numeric = false;
            const int query = f.value(2).trimmed().toInt(&numeric);
            if (!numeric)
                throw Exception(QStringLiteral("The data connection \"%1\" names neither a dataset of the screen nor "
                                               "a query (\"%2\")")
                                    .arg(con, f.value(2).trimmed()));
            // The order of the list matters: SetRaveProject and SetLabelRaveProject take the last
            // dataset appended as the one to print from, so the report's entries decide which that
            // is.
            CreatedCDS.append(CreateRaveConToCDS(con, query, filter));
        }
        return 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.ConnectPFDataSets");
    }
    return -1;
}

// Fills the project's parameters, the amounts in words among them, from the master's current
// record. A Project of another type is ignored without an error.
void TfBase::SetRaveParams(TObject *Project, TDataSet *&)
{
    auto *project = dynamic_cast<TRvProject *>(Project);
    if (!project) return;
    try {
        project->SetParam(QStringLiteral("HEADER"), QString());
        project->SetParam(QStringLiteral("FOOTER"), QString());
        project->SetParam(QStringLiteral("SPELLNUMBER"), SpellNumber(false));
        project->SetParam(QStringLiteral("SPELLNUMBER_CRN"), SpellNumber(true));
        project->SetParam(QStringLiteral("SYS_PRODUCT_INFO"), messageText("c_strCorvanProductInfo", QString()));
        project->SetParam(QStringLiteral("SYS_PRINTED_BY"), LocalData.CurrentUserPersonName);
        // The screen's own parameters are set last, as name and value pairs, so one that bears the
        // name of a standard parameter is applied after it. Rows with fewer than two values are
        // skipped.
        for (const QList<Variant> &row : answerRows(pblParams))
            if (row.size() >= 2) project->SetParam(VarToStr(row[0]), VarToStr(row[1]));
    } catch (const std::exception &e) {
        TELException(errorText(e), "fBase.SetRaveParams");
    }
}
