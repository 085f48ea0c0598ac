// TfBase: printing with print forms (report definitions stored on the server, S_AppPrintForms) and web reports:
// the default print, the choice of a form or web report, the report run with its data connections and parameters,
// the printing of a posted document, and the amount in words.
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

using namespace base_helpers;

namespace {

Variant row4(const QString &Field, const QString &Op, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join)});
}

Variant row5(const QString &Field, const QString &Op, const Variant &Value, const QString &Join, const QString &Bracket)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join), Variant(Bracket)});
}

// The rows of a RequestValue answer: an array of rows, each an array of values.
QList<QList<Variant>> answerRows(const Variant &Rows)
{
    QList<QList<Variant>> out;
    if (!VarIsArray(Rows)) return out;
    for (int i = VarArrayLowBound(Rows); i <= VarArrayHighBound(Rows); ++i) {
        const Variant &r = Rows[i];
        QList<Variant> values;
        if (VarIsArray(r))
            for (int j = VarArrayLowBound(r); j <= VarArrayHighBound(r); ++j) values << r[j];
        else
            values << r;
        out << values;
    }
    return out;
}

}   // namespace

int TfBase::PrintFormId() const
{
    return pblForm_Id > 0 && pblForm_Id % 2 == 1 ? pblForm_Id - 1 : pblForm_Id;
}

QString TfBase::MasterDocSubType() const
{
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DocSubType_Id")) : nullptr;
    return f ? f->AsString() : QString();
}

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
        rows << row5(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("IS"), Variant::Null(), QString(),
                     QStringLiteral(" ) AND"));
    }
    rows << row4(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0), QStringLiteral("AND"));
    rows << row4(QStringLiteral("S_AppPrintForms.isLabelForm"), QStringLiteral("="), Variant(LabelForms ? 1 : 0),
                 QString());
    return VarArrayOf(rows);
}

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
        out += rest.left(p) + done.value(placeholder);
        rest = rest.mid(q + close.size());
    }
    return out + rest;
}

void TfBase::OpenWebReport(const QString &Address, bool UrlEncode)
{
    // The address keeps its structure; blanks, quotes and letters outside ASCII are percent-encoded.
    const QString address = UrlEncode
        ? QString::fromLatin1(QUrl::toPercentEncoding(Address, QByteArrayLiteral(":/?&=#%+;,@!$'()*[]~")))
        : Address;
    TDefaultValues defaults{TDefaultValue{QStringLiteral("GoToWebAddress"), Variant(address), 0, false}};
    RequestForm(99, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
}

QString TfBase::WebReportBaseAddress() const
{
    Variant row;
    const Variant filter = VarArrayOf({row4(QStringLiteral("C_CompanySetup.Id"), QStringLiteral("="),
                                            Variant(QuotedStr(LocalData.CompanyID)), QString())});
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"), QStringLiteral("WebReportAddress"),
                                             filter, row, false) < 1)
        return QString();
    return VarIsArray(row) ? VarToStr(row[VarArrayLowBound(row)]) : VarToStr(row);
}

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
        Variant rows = Variant::Null();
        const QString kind = GetPrintDocumentType(AForm_Id);
        if (!kind.isEmpty() && LocalData.SelectPrintForm) {
            QString subType;
            if (VarIsArray(lcDocId) && VarArrayHighBound(lcDocId) - VarArrayLowBound(lcDocId) + 1 >= 5)
                subType = VarToStr(lcDocId[VarArrayLowBound(lcDocId) + 4]);
            else
                subType = MasterDocSubType();
            if (!SelectPrintFormGeneral(AForm_Id, subType, rows)) return;
        } else {
            GetPrintDocument(rows);
        }
        if (!VarIsArray(rows)) return;
        auto docId = [&lcDocId](int index) {
            if (!VarIsArray(lcDocId)) return index == 0 ? VarToStr(lcDocId) : QString();
            const int at = VarArrayLowBound(lcDocId) + index;
            return at <= VarArrayHighBound(lcDocId) ? VarToStr(lcDocId[at]) : QString();
        };
        for (const QList<Variant> &row : answerRows(rows)) {
            if (row.size() < 5) continue;
            if (VarToStr(row[3]).trimmed().toInt() != 0) continue;   // only report forms
            QString doc;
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
