// Text print forms of the base screen: a template stored on the server is filled with the screen's data into a
// text file in fixed columns, in the Bulgarian DOS code page, and sent as it is to the text printer.
//
// A template has three sections, each between a marker line and its closing marker (letter case free, in any
// order; lines outside them are ignored):
//   <TAGS> ... </TAGS>               tag=dataset;field;alignment ("R" or "C" pad in front, anything else behind)
//   <DATASETS> ... </DATASETS>       dataset=source (a query number, or 0 for a copy of cdsMaster / cdsDetail)
//   <PRINT_FORM> ... </PRINT_FORM>   the page: [tag] and [@SYS_...] placeholders, <DETAIL_BAND;dataset> lines
//                                    repeated per record up to </DETAIL_BAND>
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/print/ImageListBox.h"
#include "base/print/TextPrinter.h"
#include "base/print/uSelectPF.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsExport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

using namespace base_helpers;

namespace {
// The query of the screens' text print forms.
constexpr int kTextFormsQuery = 168;

const QString kOutputFile = QStringLiteral("BDSFile.txt");

// The lines of a template (CR LF, CR or LF separated).
QStringList templateLines(const QString &Text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return Text.split(breaks);
}

bool isMarker(const QString &Line, const QString &Marker)
{
    return Line.trimmed().compare(Marker, Qt::CaseInsensitive) == 0;
}

// The first line that is the opening marker, and the first closing marker after it; false when either is missing.
bool findSection(const QStringList &Lines, const QString &Open, const QString &Close, int &From, int &To)
{
    From = -1;
    for (int i = 0; i < Lines.size() && From < 0; ++i)
        if (isMarker(Lines[i], Open)) From = i;
    if (From < 0) return false;
    for (int i = From + 1; i < Lines.size(); ++i)
        if (isMarker(Lines[i], Close)) {
            To = i;
            return true;
        }
    return false;
}

// The value of the first line that begins with Name and "=" (letter case free), as a name-value list reads it.
QString valueOf(const QStringList &Lines, const QString &Name)
{
    const QString prefix = Name + QLatin1Char('=');
    for (const QString &line : Lines)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size());
    return QString();
}

// The index in CreatedCDS recorded for the template dataset (letter case free), or -1.
int dataSetIndex(const QStringList &DataSetNames, const QString &Name)
{
    const QString name = Name.trimmed();
    for (const QString &entry : DataSetNames) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int index = entry.mid(eq + 1).toInt(&ok);
            return ok ? index : -1;
        }
    }
    return -1;
}

// The tag line of the name (trimmed, letter case free): its dataset, field and alignment.
bool findTag(const QStringList &Tags, const QString &Name, QString &DataSet, QString &Field, QString &Align)
{
    for (const QString &line : Tags) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed().compare(Name, Qt::CaseInsensitive) != 0) continue;
        const QStringList parts = line.mid(eq + 1).split(QLatin1Char(';'));
        DataSet = parts.value(0).trimmed();
        Field = parts.value(1).trimmed();
        Align = parts.value(2).trimmed();
        return true;
    }
    return false;
}

// The band's dataset: the second ";" part of the text between the line's first "<" and first ">".
QString bandDataSet(const QString &Line)
{
    const qsizetype open = Line.indexOf(QLatin1Char('<'));
    const qsizetype close = Line.indexOf(QLatin1Char('>'));
    if (open < 0 || close < open) return QString();
    return Line.mid(open + 1, close - open - 1).split(QLatin1Char(';')).value(1).trimmed();
}

bool opensBand(const QString &Line)
{
    return Line.toUpper().contains(QLatin1String("<DETAIL_BAND"));
}
bool closesBand(const QString &Line)
{
    return Line.toUpper().contains(QLatin1String("</DETAIL_BAND"));
}

// Writes one page line: converted for DOS printers, in the system's ANSI code page, ended by CR LF.
void writeLine(QFile &File, const QString &Line)
{
    const QByteArray bytes = StringToBDS(Line) + QByteArrayLiteral("\r\n");
    if (File.write(bytes) != bytes.size()) throw Exception(File.errorString());
}

QString accessDenied(const QString &FileName)
{
    QString text = messageText("err_FileAccessDenied", QStringLiteral("Няма достъп до файл %s"));
    text.replace(QLatin1String("%s"), FileName);
    return text + QStringLiteral("\r\n") +
        messageText("inf_CallSystemAdministrator",
                    QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!"));
}
}   // namespace

int TfBase::CreateTextPFDataSets(const QStringList &Template, QStringList &DataSetNames)
{
    DataSetNames.clear();
    try {
        int from = 0, to = 0;
        if (!findSection(Template, QStringLiteral("<DATASETS>"), QStringLiteral("</DATASETS>"), from, to))
            throw Exception(QStringLiteral("Missing dataset section!"));
        for (int i = from + 1; i < to; ++i) {
            const QString &line = Template[i];
            const QString name = line.left(line.indexOf(QLatin1Char('='))).trimmed();
            if (name.isEmpty()) continue;
            bool number = false;
            const int source = valueOf(Template, name).trimmed().toInt(&number);
            TIncClientDataSet *ds = nullptr;
            if (number && source > 0) {
                ds = DM ? DM->CreateCDS(source, Variant::Null(), Variant::Null(), true, -1) : nullptr;
                if (!ds)
                    throw Exception(
                        QStringLiteral("The data of \"%1\" (query %2) could not be read").arg(name).arg(source));
            } else {
                ds = new TIncClientDataSet(this);
                const QString from = name == QLatin1String("dscMaster") ? QStringLiteral("cdsMaster")
                    : name == QLatin1String("dscDetail")                ? QStringLiteral("cdsDetail")
                                                                        : QString();
                auto *own = from.isEmpty() ? nullptr : dynamic_cast<TClientDataSet *>(FindComponent(from));
                if (own && own->Active()) ds->SetData(own->Data());
            }
            CreatedCDS.append(ds);
            DataSetNames.append(name + QLatin1Char('=') + QString::number(CreatedCDS.size() - 1));
        }
        return 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.CreateTextPFDataSets"));
        return -1;
    }
}

QString TfBase::GetParamValue(const QString &Param)
{
    try {
        const QString name = Param.trimmed();
        if (name.compare(QLatin1String("@SYS_PRINTED_BY"), Qt::CaseInsensitive) == 0) return LocalData.UserName;
        if (name.compare(QLatin1String("@SYS_CURRENT_DATE"), Qt::CaseInsensitive) == 0)
            return FormatDateTime(QStringLiteral("dd.mm.yyyy"), Now());
        if (name.compare(QLatin1String("@SYS_CURRENT_DATETIME"), Qt::CaseInsensitive) == 0)
            return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now());
        return name;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.GetParamValue"));
        return QString();
    }
}

QString TfBase::ParsePFLine(const QString &Line, const QStringList &DataSetNames, const QStringList &Tags)
{
    try {
        QString s = Line;
        // The scan goes on after each value put in, so that brackets in the data are printed as they are.
        qsizetype at = 0;
        for (;;) {
            const qsizetype open = s.indexOf(QLatin1Char('['), at);
            const qsizetype close = s.indexOf(QLatin1Char(']'), at);
            if (open < 0 || close < 0) break;
            if (close < open) throw Exception(QStringLiteral("Bad cds index"));
            const int width = int(close - open + 1);
            const QString inner = s.mid(open + 1, close - open - 1);
            QString value;
            bool inFront = false;
            if (inner.startsWith(QLatin1Char('@'))) {
                value = GetParamValue(inner);
            } else {
                QString dsName, field, align;
                findTag(Tags, inner.trimmed(), dsName, field, align);
                const int index = dataSetIndex(DataSetNames, dsName);
                TIncClientDataSet *ds = index >= 0 && index < CreatedCDS.size() ? CreatedCDS[index] : nullptr;
                if (!ds) throw Exception(QStringLiteral("Bad cds index"));
                if (!ds->Active()) ds->Open();
                TField *f = ds->FindField(field);
                value = f ? f->DisplayText() : QStringLiteral("Invalid");
                inFront = align.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0 ||
                    align.compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
            }
            if (value.size() > width)
                value.truncate(width);
            else if (inFront)
                value = value.rightJustified(width);
            else
                value = value.leftJustified(width);
            s.replace(open, width, value);
            at = open + value.size();
        }
        return s;
    } catch (const std::exception &e) {
        throw TELException(errorText(e), QStringLiteral("TfBase.ParsePFLine"));
    }
}

QString TfBase::CreateDOSFile(const QStringList &Template, const QStringList &DataSetNames)
{
    const QString fileName = GetMyDocumentsCorvanDir() + kOutputFile;
    QFile file(fileName);
    try {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Exception(accessDenied(fileName));
        int tagsFrom = 0, tagsTo = 0, pageFrom = 0, pageTo = 0;
        if (!findSection(Template, QStringLiteral("<TAGS>"), QStringLiteral("</TAGS>"), tagsFrom, tagsTo))
            throw Exception(QStringLiteral("Missing Tags description!"));
        const QStringList tags = Template.mid(tagsFrom + 1, tagsTo - tagsFrom - 1);
        if (!findSection(Template, QStringLiteral("<PRINT_FORM>"), QStringLiteral("</PRINT_FORM>"), pageFrom, pageTo))
            throw Exception(QStringLiteral("Missing PringForm description!"));
        int i = pageFrom + 1;
        while (i < pageTo) {
            const QString &line = Template[i];
            if (closesBand(line)) {   // a closing line without its band is not printed either
                ++i;
                continue;
            }
            if (!opensBand(line)) {
                writeLine(file, ParsePFLine(line, DataSetNames, tags));
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < pageTo && !closesBand(Template[end])) ++end;
            const int index = dataSetIndex(DataSetNames, bandDataSet(line));
            if (index >= 0 && index < CreatedCDS.size() && CreatedCDS[index]) {
                TIncClientDataSet *ds = CreatedCDS[index];
                if (!ds->Active()) ds->Open();
                ds->First();
                while (!ds->Eof()) {
                    for (int b = i + 1; b < end; ++b) writeLine(file, ParsePFLine(Template[b], DataSetNames, tags));
                    ds->Next();
                }
            }
            i = end + 1;
        }
        file.close();
        if (file.error() != QFileDevice::NoError) throw Exception(accessDenied(fileName));
        return fileName;
    } catch (const std::exception &e) {
        file.close();
        throw TELException(errorText(e), QStringLiteral("TfBase.CreateDOSFile"));
    }
}

void TfBase::acTextPrintExecute(TObject *)
{
    CheckPrintRight();
    THourGlass wait;
    TfSelectPF *dialog = nullptr;
    const auto cleanUp = [&] {
        if (dialog) FreeComponentNow(dialog);
        dialog = nullptr;
        DestroyCreatedDataSets();
    };
    try {
        dialog = New<TfSelectPF>(this);
        TIncClientDataSet *forms = DM
            ? DM->CreateCDS(kTextFormsQuery,
                            FilterRows().Where(QStringLiteral("Form_Id"), QStringLiteral("="), pblForm_Id),
                            Variant::Null(), true, -1)
            : nullptr;
        if (!forms) throw Exception(QStringLiteral("The text print forms could not be read"));
        CreatedCDS.append(forms);
        for (forms->First(); !forms->Eof(); forms->Next())
            dialog->AddPrintForm(forms->FieldByName(QStringLiteral("Description"))->AsString(),
                                 forms->FieldByName(QStringLiteral("Id"))->AsString());
        if (dialog->Count() > 0) dialog->lbPrintForms->SetItemIndex(0);
        dialog->SetCaption(messageText("frmcap_TxtForm", QStringLiteral("Текстови форми")));
        if (dialog->ShowModal() == mrOk && dialog->SelectedItem()) {
            if (!forms->Locate(QStringLiteral("Id"), Variant(dialog->SelectedItem()->id)))
                throw Exception(
                    QStringLiteral("The text print form %1 is no longer there").arg(dialog->SelectedItem()->id));
            // The stored template is the form file's bytes, a UTF-8 text.
            const QStringList lines =
                templateLines(QString::fromUtf8(forms->FieldByName(QStringLiteral("PFDescription"))->AsBytes()));
            QStringList names;
            if (CreateTextPFDataSets(lines, names) != 0) throw Exception(QStringLiteral("Operation aborted"));
            const QString fileName = CreateDOSFile(lines, names);
            if (!fileName.isEmpty()) {
                QString reason;
                if (!SendToTextPrinter(fileName, LocalData.TxtPrintPath, reason)) {
                    TELException(LocalData.TxtPrintPath + QStringLiteral(": ") + reason,
                                 QStringLiteral("TfBase.SendToTextPrinter"));
                    throw Exception(accessDenied(LocalData.TxtPrintPath));
                }
            }
        }
    } catch (const std::exception &e) {
        const QString message = errorText(e);
        cleanUp();
        throw TELException(message, QStringLiteral("fBase.acPrintTextExecute"));
    }
    cleanUp();
}
