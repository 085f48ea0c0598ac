/*
 * Moves data between datasets or string grids and files: delimited or fixed-width text, workbooks
 * and an XML data packet, and lays out a string grid as a printable report. The exports pick their
 * fields by display label, walk the dataset from the first record with its controls disabled, and
 * then try to put the cursor back. Files are written under a temporary name, through QSaveFile or
 * TPartFile, and take the target's place only at commit. Both readers rebuild the dataset's field
 * definitions before adding records, then merge the change log so that loaded rows do not count as
 * edits. Errors are caught within the public operations that read or write files and end in the
 * log, a message box or both; CDSToXMLDocument is the exception and throws to its caller.
 */
#include "base/utils/CommonUtilsFiles.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/WorkbookLimits.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportBase.h"
#include "platform/report/ReportPrinters.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grids.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtXml/QDomDocument>

#include <freexl.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <functional>

namespace {

const QString kSaved = QStringLiteral("Данните са записани успешно!");

// Labels are split at commas and compared exactly, without trimming, so the list "A, B" looks for
// a field labelled " B" with its blank. A label that itself holds a comma cannot be matched.
QStringList labelsOf(const QString &list)
{
    // Splitting an empty string would give one empty label, which would match a field whose
    // display label is empty; an empty list therefore has to give no labels at all.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

// The fields of a dataset in field order whose display label is one of the labels (once per matching label).
QList<TField *> fieldsInFieldOrder(TDataSet *ds, const QString &labels)
{
    QList<TField *> out;
    // No dataset gives no fields, so callers can pass an absent detail dataset without checking it
    // first.
    if (!ds) return out;
    const QStringList wanted = labelsOf(labels);
    // The outer loop runs over the fields, so the order of the label list has no effect here:
    // fields A, B, C with the list "C,A" give A, C. fieldsInLabelOrder gives C, A for the same
    // input.
    for (TField *f : ds->Fields())
        for (const QString &label : wanted)
            if (f->DisplayLabel() == label) out << f;
    return out;
}

// For each label in list order, the first field with that display label; labels without a field are dropped.
QList<TField *> fieldsInLabelOrder(TDataSet *ds, const QString &labels)
{
    QList<TField *> out;
    if (!ds) return out;
    for (const QString &label : labelsOf(labels))
        for (TField *f : ds->Fields())
            if (f->DisplayLabel() == label) {
                out << f;
                // Stops at the first field with this label, so a label shared by two fields yields
                // one column, while a label named twice in the list yields its field twice.
                break;
            }
    return out;
}

// Decides alignment only: in fixed-width text these types are padded on the left so that their
// digits line up at the right edge.
bool isNumeric(TFieldType t)
{
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftWord ||
        t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
        t == TFieldType::ftLargeint || t == TFieldType::ftAutoInc || t == TFieldType::ftFMTBcd;
}
// The types that go through a double, both when text is formatted with the float format and when
// XML values are written and read back. The XML writer and reader share this test, so a type added
// here changes both sides together.
bool isFloat(TFieldType t)
{
    return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
        t == TFieldType::ftFMTBcd;
}
// Used for right alignment in fixed-width text and, in the XML form, to choose the numeric day
// value instead of the display text.
bool isDateTime(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

// A value as text: floats in the float format, dates as their display text, the others as text.
QString valueText(TField *f, const QString &floatFormat)
{
    // Tested before the type, so a null number becomes an empty text and not a formatted zero.
    if (f->IsNull()) return QString();
    if (isFloat(f->DataType())) return FormatFloat(floatFormat, f->AsFloat());
    return f->AsString();
}

// Fills with blanks up to the width, on the left side when "left" is set: "12" at width 5 becomes
// three blanks and "12". A text as long as the width or longer comes back whole; nothing is cut.
QString pad(const QString &s, int width, bool left)
{
    if (s.size() >= width) return s;
    return left ? QString(width - s.size(), QLatin1Char(' ')) + s : s + QString(width - s.size(), QLatin1Char(' '));
}

// One dataset's part of a line.
QString linePart(const QList<TField *> &fields, bool fixed, const QString &separator, const QString &floatFormat,
                 QString &lineSoFar)
{
    // The text is collected in "part" and added to lineSoFar at the end. The caller runs this for
    // the master fields and then for the detail fields with the same lineSoFar, which is how the
    // detail part knows that text already stands before it.
    QString part;
    for (TField *f : fields) {
        const QString v = valueText(f, floatFormat);
        if (fixed) {
            const TFieldType t = f->DataType();
            // The width comes from the field and not from the value, so the header, padded with
            // the same GetColSize, lines up with the rows below it.
            part += pad(v, GetColSize(f), isNumeric(t) || isDateTime(t));
        } else {
            // The separator goes in front of a value, not behind it, so a line does not end with
            // one added after its last field. With ";" the master values A and B give "A;B", and a
            // detail value C then gives ";C", because lineSoFar already holds the master text.
            if (!(lineSoFar + part).trimmed().isEmpty()) part += separator;
            part += v;
        }
    }
    lineSoFar += part;
    return part;
}

// Picks the code page of the text export: the DOS one through StringToBDS, otherwise Windows-1251.
// Both give bytes, so line ends can be appended as plain ASCII.
QByteArray encoded(const QString &s, bool dos)
{
    return dos ? StringToBDS(s) : StringToWin1251(s);
}

// A file written beside its target and renamed over it once complete.
struct TPartFile {
    // The temporary file lies in the target's own directory, so that the rename in commit stays on
    // one file system. For a target "/data/a.xls" the part is "/data/.a.xls.part".
    explicit TPartFile(const QString &target)
        : target(target), part(QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName() +
                               QStringLiteral(".part"))
    {}
    // Runs on early returns and exceptions as well, so an export that was not committed leaves no
    // part file behind.
    ~TPartFile()
    {
        if (!done) QFile::remove(part);
    }
    // Call this only after the writer has closed the part file, because the file is renamed as it
    // stands.
    bool commit()
    {
        // QFile::rename does not overwrite an existing file, so the old target has to go first.
        QFile::remove(target);
        done = QFile::rename(part, target);
        return done;
    }
    // "target" is the name the user asked for and "part" the name to hand to the writer; both are
    // fixed at construction.
    QString target, part;
    // Set only by a successful rename; while it is false, the destructor removes the part file.
    bool done = false;
};

// Returns false when the user cancels and leaves "file" untouched in that case. The caller's
// directory and name choice comes back in "file"; the overwrite question is asked only when
// saving.
bool askFile(TComponent *Owner, bool save, const QString &ext, const QString &filter, QString &file)
{
    // The unique_ptr deletes the dialog on return, although it also has an owner, so repeated
    // calls do not pile up dialogs under that owner.
    std::unique_ptr<TOpenDialog> dlg(save ? new TSaveDialog(Owner) : new TOpenDialog(Owner));
    dlg->SetDefaultExt(ext);
    dlg->SetFilter(filter);
    dlg->SetTitle(QStringLiteral("Въведете име на файл"));
    dlg->SetOverwritePrompt(save);
    if (!dlg->Execute()) return false;
    file = dlg->FileName();
    return true;
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Text and sheet

bool CommonExportToTXT(const QString &FileName, TDataSet *Master, TDataSet *Detail, const QString &MasterFields,
                       const QString &DetailFields, TDelimiter Delimiter, const QString &CustomDelimiter, int Decimals,
                       bool WithHeader, bool ConvertToDOS)
{
    // Nothing is created or overwritten for a missing, closed or empty master; false is returned
    // before the file is touched.
    if (!Master || !Master->Active() || Master->IsEmpty()) return false;
    const QList<TField *> masterFields = fieldsInFieldOrder(Master, MasterFields);
    const QList<TField *> detailFields = fieldsInFieldOrder(Detail, DetailFields);
    const bool fixed = Delimiter == dtFixedLen;
    // Fixed-length output and unlisted delimiter values fall through to an empty separator; in the
    // fixed case linePart does not use it at all.
    const QString separator = Delimiter == dtTab ? QStringLiteral("\t")
        : Delimiter == dtComma                   ? QStringLiteral(",")
        : Delimiter == dtSemiColon               ? QStringLiteral(";")
        : Delimiter == dtChar                    ? CustomDelimiter
                                                 : QString();
    // Builds the FormatFloat pattern from the number of decimals: 2 gives "0.00". A negative count
    // is taken as 0 and gives "0.".
    const QString floatFormat = QStringLiteral("0.") + QString(qMax(0, Decimals), QLatin1Char('0'));
    // The ID of the current record is kept so that the cursor can return to it after the walk. A
    // master without an ID field gives Null, and the relocation at the end is then skipped.
    const Variant id =
        Master->FindField(QStringLiteral("ID")) ? Master->FieldByName(QStringLiteral("ID"))->Value() : Variant::Null();
    Master->DisableControls();
    if (Detail) Detail->DisableControls();
    // QSaveFile writes to a temporary file and replaces the target at commit. When an exception
    // skips the commit, an existing file of that name keeps its old content.
    QSaveFile file(FileName);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
        // A short write is turned into an exception, so a full disk ends the export instead of
        // silently dropping bytes.
        auto write = [&](const QByteArray &bytes) {
            if (file.write(bytes) != bytes.size()) throw Exception(file.errorString());
        };
        if (WithHeader) {
            // Mirrors linePart for the labels: the same widths in fixed mode and the same
            // separator rule otherwise, which keeps headings and values in step. Headings are
            // padded on the right for every type, numbers included.
            auto headerPart = [&](const QList<TField *> &fields, QString &soFar) {
                QString part;
                for (TField *f : fields) {
                    if (fixed)
                        part += pad(f->DisplayLabel(), GetColSize(f), false);
                    else {
                        if (!(soFar + part).trimmed().isEmpty()) part += separator;
                        part += f->DisplayLabel();
                    }
                }
                soFar += part;
                return part;
            };
            QString soFar;
            const QString m = headerPart(masterFields, soFar), d = headerPart(detailFields, soFar);
            write(encoded(m, ConvertToDOS) + encoded(d, ConvertToDOS) + "\r\n");
            // With a detail dataset an empty line separates the heading from the data.
            if (Detail) write("\r\n");
        }
        // This inner block logs a failure in the record walk and then lets control reach the
        // commit below. A failure to open the file or write the heading goes to the outer handler,
        // which skips the commit.
        try {
            Master->Last();
            Master->First();
            while (!Master->Eof()) {
                // With a detail dataset there is one line per detail record, each repeating the
                // master values; a master record without details gives no line. CommonExportToXLS
                // differs here and writes such a master once.
                if (Detail) {
                    Detail->Last();
                    Detail->First();
                    while (!Detail->Eof()) {
                        QString soFar;
                        const QString m = linePart(masterFields, fixed, separator, floatFormat, soFar);
                        const QString d = linePart(detailFields, fixed, separator, floatFormat, soFar);
                        write(encoded(m, ConvertToDOS) + encoded(d, ConvertToDOS) + "\r\n");
                        Detail->Next();
                    }
                } else {
                    QString soFar;
                    write(encoded(linePart(masterFields, fixed, separator, floatFormat, soFar), ConvertToDOS) + "\r\n");
                }
                Master->Next();
            }
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ExportToTXT"));
        }
        file.commit();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ExportToTXT"));
    }
    // Stands after the handlers so that the controls are enabled again after a failure too. Each
    // DisableControls above needs its matching call here.
    if (Detail) Detail->EnableControls();
    Master->EnableControls();
    // Returning to the old record is a convenience; a failure to find it is ignored because the
    // export itself is already finished.
    try {
        if (!id.IsNull()) Master->Locate(QStringLiteral("ID"), id);
    } catch (const std::exception &) {}
    return true;
}

void CommonExportToXLS(TDataSet *Master, TDataSet *Detail, const QString &MasterFields, const QString &DetailFields,
                       const QString &FileName, const QString &SheetName, TNotifyEvent OnProgress)
{
    if (!Master) return;
    // Columns follow the order of the label list here, unlike the text export, which keeps the
    // field order of the dataset.
    const QList<TField *> masterFields = fieldsInLabelOrder(Master, MasterFields);
    const QList<TField *> detailFields = fieldsInLabelOrder(Detail, DetailFields);
    TPartFile out(FileName);
    // The workbook is built under the part name; the target is replaced by out.commit() at the
    // end, after workbook_close has written the file.
    lxw_workbook *book = workbook_new(out.part.toUtf8().constData());
    if (!book) {
        TELException(QStringLiteral("%1 cannot be written").arg(FileName),
                     QStringLiteral("CommomUtils.ExportToXLS - unable to establish connecion to Excel"));
        return;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, SheetName.isEmpty() ? nullptr : SheetName.toUtf8().constData());
    // The library refuses sheet names that are too long or hold forbidden characters and returns
    // null. The second call lets it choose a default name, so an unusable SheetName does not stop
    // the export.
    if (!sheet) sheet = workbook_add_worksheet(book, nullptr);
    // Every value is written as a text cell, numbers and dates included, in the form the field
    // gives as text. Empty texts write no cell.
    auto cell = [&](int r, int c, const QString &text) {
        if (!text.isEmpty())
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), nullptr);
    };
    int col = 0;
    QStringList masterNames;
    for (TField *f : masterFields) masterNames << f->FieldName();
    for (TField *f : masterFields) cell(0, col++, f->DisplayLabel().trimmed());
    // A detail column whose field name also occurs among the exported master fields gets a prefix,
    // so the two headings stay distinct. The comparison uses field names, while the heading shows
    // the display label.
    for (TField *f : detailFields)
        cell(0, col++,
             (masterNames.contains(f->FieldName()) ? QStringLiteral("Детайли_") : QString()) +
                 f->DisplayLabel().trimmed());
    // A bookmark marks the current record, so unlike the text export this one needs no ID field to
    // return to it.
    const TBookmark mark = Master->Active() ? Master->GetBookmark() : TBookmark();
    Master->DisableControls();
    try {
        // Row 0 holds the headings. masterCells below captures "row" by reference and therefore
        // writes to the row that is current when it is called.
        int row = 1;
        Master->First();
        while (!Master->Eof()) {
            if (OnProgress) OnProgress(Master);
            auto masterCells = [&] {
                int c = 0;
                for (TField *f : masterFields) cell(row, c++, f->AsString());
                // The count of master cells is the column where the detail cells begin.
                return c;
            };
            if (Detail) {
                Detail->First();
                bool any = false;
                // The "!any" part lets the loop run once for an empty detail: the master cells are
                // written, row moves on and the break ends it. With two detail records it runs
                // twice, and then Eof together with "any" ends it.
                while (!Detail->Eof() || !any) {
                    int c = masterCells();
                    if (!Detail->Eof())
                        for (TField *f : detailFields) cell(row, c++, f->AsString());
                    ++row;
                    if (Detail->Eof()) break;
                    any = true;
                    Detail->Next();
                }
            } else {
                masterCells();
                ++row;
            }
            Master->Next();
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ExportToXLS"));
    }
    try {
        if (Master->Active() && Master->BookmarkValid(mark)) Master->GotoBookmark(mark);
    } catch (const std::exception &) {}
    Master->EnableControls();
    // workbook_close writes the file and also frees the workbook, so it must run after a failed
    // walk as well, and neither "book" nor "sheet" may be used after it. Only then can the part
    // file be renamed.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR || !out.commit())
        TELException(QStringLiteral("%1: %2").arg(FileName, QString::fromUtf8(lxw_strerror(closed))),
                     QStringLiteral("CommonUtils.ExportToXLS"));
}

// ---------------------------------------------------------------------------------------------------------------
// The XML form

QDomDocument CDSToXMLDocument(TClientDataSet *CDS)
{
    // Raised to the caller; SaveCDSToXMLFile catches it and logs it.
    if (!CDS || !CDS->Active()) throw Exception(QStringLiteral("The dataset is not open"));
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement packet = doc.createElement(QStringLiteral("DATAPACKET"));
    packet.setAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    doc.appendChild(packet);
    QDomElement meta = doc.createElement(QStringLiteral("METADATA"));
    QDomElement fields = doc.createElement(QStringLiteral("FIELDS"));
    // Name, numeric type and size are all that LoadCDSFromXMLFile needs to recreate the fields.
    // The type is stored as the number of the TFieldType value, so renumbering that enum would
    // change the meaning of files already saved.
    for (TField *f : CDS->Fields()) {
        QDomElement e = doc.createElement(QStringLiteral("FIELD"));
        e.setAttribute(QStringLiteral("attrname"), f->FieldName());
        e.setAttribute(QStringLiteral("fieldtype"), int(f->DataType()));
        e.setAttribute(QStringLiteral("WIDTH"), f->Size());
        fields.appendChild(e);
    }
    meta.appendChild(fields);
    packet.appendChild(meta);
    QDomElement rows = doc.createElement(QStringLiteral("ROWDATA"));
    // The walk moves the dataset's own cursor; the bookmark brings it back once all rows are
    // collected.
    const TBookmark mark = CDS->GetBookmark();
    CDS->DisableControls();
    CDS->First();
    while (!CDS->Eof()) {
        QDomElement row = doc.createElement(QStringLiteral("ROW"));
        for (TField *f : CDS->Fields()) {
            // A null field gets no attribute, while an empty text gets an empty one. The reader
            // relies on this: a missing attribute leaves the field of the new record unset.
            if (f->IsNull()) continue;
            // Dates and floats are written as numbers with 17 significant digits, enough for a
            // double to read back unchanged and independent of regional formats. A date-time is
            // its day count with the time as the fraction: 2.5 is noon of the second day after day
            // 0.
            const TFieldType t = f->DataType();
            QString v;
            if (t == TFieldType::ftBoolean)
                v = f->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
            else if (isDateTime(t))
                v = QString::number(f->AsDateTime().Value, 'g', 17);
            else if (isFloat(t))
                v = QString::number(f->AsFloat(), 'g', 17);
            else
                v = f->AsString();
            row.setAttribute(f->FieldName(), v);
        }
        rows.appendChild(row);
        CDS->Next();
    }
    if (CDS->BookmarkValid(mark)) CDS->GotoBookmark(mark);
    CDS->EnableControls();
    packet.appendChild(rows);
    return doc;
}

bool SaveCDSToXMLFile(TClientDataSet *CDS, const QString &FileName)
{
    try {
        const QDomDocument doc = CDSToXMLDocument(CDS);
        QSaveFile file(FileName);
        const QByteArray bytes = doc.toByteArray(1);
        // The tests run in order and stop at the first failure, so commit is reached only when all
        // bytes were taken. Without it the previous file stays in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ExportToXML"));
        return false;
    }
}

bool LoadCDSFromXMLFile(TClientDataSet *CDS, const QString &FileName)
{
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
        const QByteArray bytes = file.readAll();
        // The raw bytes are checked before the parser sees them, and a non-empty answer is the
        // reason for refusal, passed on in the error text.
        QString why = XmlInputProblem(bytes);
        if (!why.isEmpty()) throw Exception(QStringLiteral("%1: %2").arg(FileName, why));
        QDomDocument doc;
        if (!doc.setContent(bytes, &why)) throw Exception(QStringLiteral("%1: %2").arg(FileName, why));
        const QDomElement packet = doc.documentElement();
        if (packet.tagName() != QLatin1String("DATAPACKET"))
            throw Exception(QStringLiteral("%1 holds no data packet").arg(FileName));
        // Up to here the dataset is unchanged, so an unreadable file or one with another root
        // element leaves it as it was. From here on its old fields and records are gone, even if a
        // later step fails.
        CDS->Close();
        CDS->FieldDefs().clear();
        const QDomNodeList defs = packet.firstChildElement(QStringLiteral("METADATA"))
                                      .firstChildElement(QStringLiteral("FIELDS"))
                                      .elementsByTagName(QStringLiteral("FIELD"));
        for (int i = 0; i < defs.size(); ++i) {
            const QDomElement e = defs.at(i).toElement();
            bool ok = false;
            // The number is checked before the cast: text that is no number, values of 0 or less
            // and values beyond ftSingle are refused, so the cast does not produce a value outside
            // that range.
            const int type = e.attribute(QStringLiteral("fieldtype")).toInt(&ok);
            if (!ok || type <= 0 || type > int(TFieldType::ftSingle))
                throw Exception(QStringLiteral("%1: the field %2 has no known type")
                                    .arg(FileName, e.attribute(QStringLiteral("attrname"))));
            CDS->AddFieldDef(e.attribute(QStringLiteral("attrname")), TFieldType(type),
                             e.attribute(QStringLiteral("WIDTH")).toInt());
        }
        CDS->CreateDataSet();
        const QDomNodeList rows =
            packet.firstChildElement(QStringLiteral("ROWDATA")).elementsByTagName(QStringLiteral("ROW"));
        for (int r = 0; r < rows.size(); ++r) {
            const QDomElement row = rows.at(r).toElement();
            CDS->Append();
            for (TField *f : CDS->Fields()) {
                // The counterpart of the null rule in CDSToXMLDocument. Attributes that match no
                // defined field are ignored, because the loop runs over the fields and not over
                // the attributes.
                if (!row.hasAttribute(f->FieldName())) continue;
                const QString v = row.attribute(f->FieldName());
                // The branches must stay in step with those in CDSToXMLDocument: "1" is true and
                // any other text false, dates and floats are read as plain doubles, and the
                // remaining types take the text.
                const TFieldType t = f->DataType();
                if (t == TFieldType::ftBoolean)
                    f->SetAsBoolean(v == QLatin1String("1"));
                else if (isDateTime(t))
                    f->SetAsDateTime(TDateTime(v.toDouble()));
                else if (isFloat(t))
                    f->SetAsFloat(v.toDouble());
                else
                    f->SetAsString(v);
            }
            CDS->Post();
        }
        // The appended records would otherwise count as pending inserts; merging the log makes the
        // loaded state the unmodified one.
        CDS->MergeChangeLog();
        CDS->First();
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ImportFromXML"));
        return false;
    }
}

bool ExportToXML(TClientDataSet *CDS)
{
    QString file;
    // False stands both for a cancelled dialog and for a failed save. The failed save has been
    // logged by SaveCDSToXMLFile; the cancel leaves no trace.
    if (!askFile(CDS, true, QStringLiteral("xml"), QStringLiteral("XML Files (*.xml)|*.xml"), file)) return false;
    if (!SaveCDSToXMLFile(CDS, file)) return false;
    MessageDlgEx(kSaved, mtInformation, MsgButtons({mbOK}), 0);
    return true;
}

bool ImportFromXML(TClientDataSet *CDS, const QString &FileName, bool ShowMessage)
{
    QString file = FileName;
    if (file.isEmpty() && !askFile(CDS, false, QStringLiteral("xml"), QStringLiteral("XML Files (*.xml)|*.xml"), file))
        return false;
    // The file is loaded into a dataset of its own first, so a file that cannot be read changes
    // nothing in CDS.
    TClientDataSet source(nullptr);
    if (!LoadCDSFromXMLFile(&source, file)) return false;
    // Values are matched by field name. Fields found only in the file are ignored, and fields
    // found only in CDS keep what they hold.
    QStringList names;
    for (TField *f : CDS->Fields()) names << f->FieldName();
    TField *sourceId = source.FindField(QStringLiteral("ID"));
    TField *targetId = CDS->FindField(QStringLiteral("ID"));
    try {
        source.First();
        while (!source.Eof()) {
            // With an ID on both sides the import merges: a record with the same ID is edited, an
            // unknown ID is appended. Records of CDS that the file does not mention stay as they
            // are.
            if (sourceId && targetId) {
                if (CDS->Locate(QStringLiteral("ID"), sourceId->Value()))
                    CDS->Edit();
                else
                    CDS->Append();
            } else {
                CDS->Edit();
            }
            for (const QString &name : names)
                if (TField *from = source.FindField(name)) CDS->FieldByName(name)->SetValue(from->Value());
            CDS->Post();
            source.Next();
        }
    } catch (const std::exception &e) {
        // Drops the record still being edited or inserted; records posted earlier in the loop
        // remain in the dataset.
        if (CDS->State() != dsBrowse) CDS->Cancel();
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ImportFromXML"));
        MessageDlgEx(QStringLiteral("Грешка при запис на данните!"), mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    // A dataset of the server sends its changes in one transaction.
    if (!CDS->ProviderName().isEmpty() && DM && CDS->ChangeCount() > 0) {
        // Becomes true only when the transaction began, the updates were applied without errors
        // and the commit succeeded. Any other outcome, an exception included, leads to the error
        // message below.
        bool saved = false;
        try {
            TrdmCorvanClient *server = DM->GetServerMethods();
            Variant why;
            if (server->BeginTransaction(why) == 0) {
                // The argument is the number of errors tolerated and the result the number that
                // occurred, so a single refused record leads to the rollback.
                saved = CDS->ApplyUpdates(0) == 0;
                if (saved)
                    saved = server->CommitTransaction(why) == 0;
                else
                    server->RollbackTransaction(why);
            }
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ImportFromXML"));
        }
        if (!saved) {
            MessageDlgEx(QStringLiteral("Грешка при запис на данните!"), mtError, MsgButtons({mbOK}), 0);
            return false;
        }
    }
    // Statements a file carries are never run: a data file does not decide what the server executes.
    if (source.FindField(QStringLiteral("ADDITIONALDATA")))
        TELException(QStringLiteral("%1: the statements of ADDITIONALDATA were not run").arg(file),
                     QStringLiteral("CommonUtils.ImportFromXML"));
    if (ShowMessage) MessageDlgEx(kSaved, mtInformation, MsgButtons({mbOK}), 0);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading a workbook

namespace {

using TSheetRows = QList<QStringList>;

// A string may be split into several "t" elements, one for each formatted run; joining them gives
// the whole text. Used for shared strings and for inline ones.
QString textOf(const QDomElement &e)
{
    QString s;
    const QDomNodeList ts = e.elementsByTagName(QStringLiteral("t"));
    for (int i = 0; i < ts.size(); ++i) s += ts.at(i).toElement().text();
    return s;
}

TSheetRows readXlsx(const QString &fileName)
{
    unzFile zip = unzOpen64(QFile::encodeName(fileName).constData());
    if (!zip) throw Exception(QStringLiteral("%1 is no workbook").arg(fileName));
    // Closes the archive on each way out, including the exceptions thrown while its parts are
    // read.
    std::unique_ptr<void, int (*)(unzFile)> closer(zip, unzClose);
    // One counter for the whole workbook, handed to WorkbookLimits::zipPart with each part that is
    // read.
    qint64 budget = 0;
    auto zipPart = [&](unzFile z, const QString &name) { return WorkbookLimits::zipPart(z, name, budget); };
    // Reads one part as XML. An empty part, one refused by XmlInputProblem and one that does not
    // parse all end in the same error, which names the part.
    auto xml = [&](const QString &part) {
        QDomDocument d;
        const QByteArray bytes = zipPart(zip, part);
        if (bytes.isEmpty() || !XmlInputProblem(bytes).isEmpty() || !d.setContent(bytes))
            throw Exception(QStringLiteral("%1: the workbook part %2 cannot be read").arg(fileName, part));
        return d;
    };
    // The first sheet: the workbook's first <sheet>, its relation's target.
    const QDomDocument book = xml(QStringLiteral("xl/workbook.xml"));
    const QDomElement first = book.documentElement().elementsByTagName(QStringLiteral("sheet")).at(0).toElement();
    if (first.isNull()) throw Exception(QStringLiteral("%1 has no sheet").arg(fileName));
    // The document is parsed without namespace processing, so the attribute is looked up by its
    // literal prefixed name.
    const QString rid = first.attribute(QStringLiteral("r:id"));
    // Stays in force when no relation carries the sheet's id.
    QString target = QStringLiteral("worksheets/sheet1.xml");
    const QDomNodeList rels =
        xml(QStringLiteral("xl/_rels/workbook.xml.rels")).elementsByTagName(QStringLiteral("Relationship"));
    for (int i = 0; i < rels.size(); ++i)
        if (rels.at(i).toElement().attribute(QStringLiteral("Id")) == rid)
            target = rels.at(i).toElement().attribute(QStringLiteral("Target"));
    // A target with a leading slash counts from the archive's root, any other from the "xl"
    // folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both end as
    // "xl/worksheets/sheet1.xml".
    if (target.startsWith(QLatin1Char('/')))
        target.remove(0, 1);
    else
        target.prepend(QStringLiteral("xl/"));
    QStringList shared;
    // A workbook without shared strings may lack this part, so its absence is no error; a part
    // that is present but unreadable is one.
    if (unzLocateFile(zip, "xl/sharedStrings.xml", 0) == UNZ_OK) {
        const QDomNodeList si = xml(QStringLiteral("xl/sharedStrings.xml")).elementsByTagName(QStringLiteral("si"));
        for (int i = 0; i < si.size(); ++i) shared << textOf(si.at(i).toElement());
    }
    TSheetRows rows;
    // The cells taken, the empty rows and cells before a named one counted: a far row or column is refused before
    // they are made.
    qint64 taken = 0;
    const QDomNodeList rowNodes = xml(target).elementsByTagName(QStringLiteral("row"));
    for (int r = 0; r < rowNodes.size(); ++r) {
        const QDomElement row = rowNodes.at(r).toElement();
        const qint64 index = WorkbookLimits::rowOf(row.attribute(QStringLiteral("r")));
        // The file may leave out empty rows. With 2 rows collected and index 5 the gap is 3: four
        // are counted, three empty rows are added and the row lands at list position 5.
        const qint64 gap = qMax<qint64>(0, index - rows.size());
        WorkbookLimits::checkCells(taken + gap + 1);
        taken += gap + 1;
        while (rows.size() < index) rows << QStringList();
        QStringList cells;
        const QDomNodeList cs = row.elementsByTagName(QStringLiteral("c"));
        for (int c = 0; c < cs.size(); ++c) {
            const QDomElement cell = cs.at(c).toElement();
            qint64 refRow = -1, refCol = -1;
            if (cell.hasAttribute(QStringLiteral("r")))
                WorkbookLimits::cellOf(cell.attribute(QStringLiteral("r")), refRow, refCol);
            // A cell without a reference follows directly after the one before it. With a
            // reference the skipped columns are filled: after 1 cell, column 3 counts three cells,
            // two empty ones and the cell itself.
            const qint64 col = cell.hasAttribute(QStringLiteral("r")) ? refCol : cells.size();
            WorkbookLimits::checkCells(taken + qMax<qint64>(0, col - cells.size()) + 1);
            taken += qMax<qint64>(0, col - cells.size()) + 1;
            while (cells.size() < col) cells << QString();
            const QString type = cell.attribute(QStringLiteral("t"));
            const QString v = cell.firstChildElement(QStringLiteral("v")).text();
            // Type "s" holds an index into the shared strings, and an index outside the list gives
            // an empty text. Cells of the remaining types give the stored value as it stands, so a
            // date kept as a number arrives as that number.
            if (type == QLatin1String("s"))
                cells << shared.value(v.toInt());
            else if (type == QLatin1String("inlineStr"))
                cells << textOf(cell.firstChildElement(QStringLiteral("is")));
            else
                cells << v;
        }
        rows << cells;
    }
    return rows;
}

// A workbook of the older binary format.
TSheetRows readXls(const QString &fileName)
{
    // The check runs before the library opens the file, and its message is repeated with the file
    // name in front.
    try {
        WorkbookLimits::checkXls(fileName);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("%1: %2").arg(fileName, e.Message()));
    }
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK)
        throw Exception(QStringLiteral("%1 is no workbook").arg(fileName));
    std::unique_ptr<const void, std::function<void(const void *)>> closer(handle,
                                                                          [](const void *h) { freexl_close(h); });
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        throw Exception(QStringLiteral("%1 has no sheet").arg(fileName));
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    if (freexl_worksheet_dimensions(handle, &rowCount, &colCount) != FREEXL_OK)
        throw Exception(QStringLiteral("%1: the sheet cannot be read").arg(fileName));
    TSheetRows rows;
    // Each row gets exactly colCount entries, because unreadable and empty cells add an empty
    // text; without that, later cells would shift to the left.
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                cells << QString();
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                cells << QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                // Fifteen significant digits hide the rounding noise of a double: a stored
                // 0.30000000000000004 reads as "0.3".
                cells << QString::number(v.value.double_value, 'g', 15);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // The library delivers dates and times as ready text, so they share the branch of the
            // text cells.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cells << QString::fromUtf8(v.value.text_value);
                break;
            default:
                cells << QString();
            }
        }
        rows << cells;
    }
    return rows;
}

}   // namespace

// Takes the first row as field names and the rest as records, with every column a text field.
// Returns 0, or -1 after showing the error in a message box; nothing is logged here.
int FillCDSFromXLS(TClientDataSet *CDS, const QString &FileName)
{
    try {
        QFile probe(FileName);
        if (!probe.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("%1: %2").arg(FileName, probe.errorString()));
        // The format is chosen by content, not by extension: a zip archive begins with "PK" and
        // goes to readXlsx, any other file to readXls.
        const bool zip = probe.read(2) == "PK";
        probe.close();
        TSheetRows rows;
        try {
            rows = zip ? readXlsx(FileName) : readXls(FileName);
        } catch (const Exception &e) {
            // Every refusal names the file.
            if (e.Message().startsWith(FileName)) throw;
            throw Exception(QStringLiteral("%1: %2").arg(FileName, e.Message()));
        }
        // The first row supplies the field names, so it must exist and hold at least one cell.
        // This is tested before CDS is closed, and a refused file therefore leaves the dataset
        // unchanged.
        if (rows.isEmpty() || rows[0].isEmpty())
            throw Exception(QStringLiteral("%1: the sheet is empty").arg(FileName));
        const QStringList names = rows[0];
        CDS->Close();
        CDS->FieldDefs().clear();
        for (int c = 0; c < names.size(); ++c) {
            // The field is as wide as the longest value in its column, and at least 1 for a column
            // without values. value(c) gives an empty text where a row is shorter than the
            // heading.
            int width = 1;
            for (const QStringList &row : rows.mid(1)) width = qMax(width, int(row.value(c).size()));
            // A column without a heading is named by its position: an empty second heading becomes
            // "F2".
            CDS->AddFieldDef(names[c].isEmpty() ? QStringLiteral("F%1").arg(c + 1) : names[c], TFieldType::ftWideString,
                             width);
        }
        CDS->CreateDataSet();
        for (const QStringList &row : rows.mid(1)) {
            CDS->Append();
            // Fields are addressed by position, which works because they were defined in the order
            // of the names. Empty cells are not assigned, and cells beyond the last heading are
            // ignored.
            for (int c = 0; c < names.size(); ++c)
                if (!row.value(c).isEmpty()) CDS->Fields()[c]->SetAsString(row.value(c));
            CDS->Post();
        }
        CDS->MergeChangeLog();
        CDS->First();
        return 0;
    } catch (const std::exception &e) {
        MessageDlgEx(ErrorMessageOf(e), mtError, MsgButtons({mbOK}), 0);
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// String grids

void ExportStrGridToExcel(TComponent *Owner, TStringGrid *Grid, int HeaderRows, TStrings *Info)
{
    QString file;
    if (!askFile(Owner, true, QStringLiteral("xls"), QStringLiteral("Microsoft Excel Files (*.xls)|*.xls"), file))
        return;
    try {
        TPartFile out(file);
        lxw_workbook *book = workbook_new(out.part.toUtf8().constData());
        if (!book) throw Exception(QStringLiteral("%1 cannot be written").arg(file));
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *first = workbook_add_format(book);
        format_set_bold(first);
        format_set_font_color(first, 0x0000FF);   // blue
        lxw_format *other = workbook_add_format(book);
        format_set_bold(other);
        format_set_font_color(other, 0x008000);   // green
        auto put = [&](int r, int c, const QString &s, lxw_format *f) {
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), s.toUtf8().constData(), f);
        };
        // One row counter runs through both blocks, so the grid starts on the row directly below
        // the last Info line.
        int r = 0;
        // Two entries more than the grid has columns, so the name and value columns of Info have a
        // width entry even when the grid has fewer than two columns. The width is at least 8
        // characters.
        QList<int> widths(Grid->ColCount() + 2, 8);
        auto widen = [&](int c, const QString &s) { widths[c] = qMax(widths[c], int(s.size()) + 2); };
        if (Info)
            for (int i = 0; i < Info->Count(); ++i, ++r) {
                put(r, 0, Info->Names(i), nullptr);
                put(r, 1, Info->ValueFromIndex(i), nullptr);
                widen(0, Info->Names(i));
                widen(1, Info->ValueFromIndex(i));
            }
        for (int g = 0; g < Grid->RowCount(); ++g, ++r)
            for (int c = 0; c < Grid->ColCount(); ++c) {
                const QString s = Grid->Cells(c, g);
                // With HeaderRows 2, grid row 0 is blue, row 1 green and the rest plain; with 0 no
                // row is highlighted. The test uses the grid row g, not the sheet row r, so Info
                // lines do not shift it.
                put(r, c, s, g < HeaderRows ? (g == 0 ? first : other) : nullptr);
                widen(c, s);
            }
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        // Writes the file and frees the workbook with its formats; the rename follows only when
        // this reports no error.
        const lxw_error closed = workbook_close(book);
        if (closed != LXW_NO_ERROR || !out.commit())
            throw Exception(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(lxw_strerror(closed))));
        MessageDlgEx(QStringLiteral("Данните са записани успешно !"), mtInformation, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.ExportStrGridToExcel"));
        MessageDlgEx(QStringLiteral("Грешка при експортиране на данни"), mtError, MsgButtons({mbOK}), 0);
    }
}

// Writes Info as name, tab and value, then the grid with a tab after every cell, the last one
// included. The text is Windows-1251 with CR LF line ends.
void ExportStrGridToTXT(TComponent *Owner, TStringGrid *Grid, TStrings *Info)
{
    QString file;
    if (!askFile(Owner, true, QStringLiteral("txt"), QStringLiteral("Text Files (*.txt)|*.txt"), file)) return;
    QString text;
    if (Info)
        for (int i = 0; i < Info->Count(); ++i)
            text += Info->Names(i) + QLatin1Char('\t') + Info->ValueFromIndex(i) + QStringLiteral("\r\n");
    for (int r = 0; r < Grid->RowCount(); ++r) {
        for (int c = 0; c < Grid->ColCount(); ++c) text += Grid->Cells(c, r) + QLatin1Char('\t');
        text += QStringLiteral("\r\n");
    }
    QSaveFile out(file);
    const QByteArray bytes = StringToWin1251(text);
    // Commit is reached only after a complete write, so a failure leaves an existing file as it
    // was.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) {
        MessageDlgEx(QStringLiteral("Данните са записани успешно !"), mtInformation, MsgButtons({mbOK}), 0);
    } else {
        TELException(QStringLiteral("%1: %2").arg(file, out.errorString()),
                     QStringLiteral("CommonUtils.ExportStrGridToTXT"));
        MessageDlgEx(QStringLiteral("Грешка при експортиране на данни"), mtError, MsgButtons({mbOK}), 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Printing a string grid

void BuildStringGridReport(TStringGrid *Grid, const QString &Title, TReportOrientation Orientation, TStrings *Info,
                           TReportDocument &Doc)
{
    // Page sizes in whole millimetres; the drawing is in tenths of a millimetre from the page's top.
    const int W = Orientation == poLandscape ? 297 : 210, H = Orientation == poLandscape ? 210 : 297;
    // An inch has 254 tenths of a millimetre. The report takes positions in inches and font sizes
    // and line widths in points, so pt multiplies by 72 once more: 48 tenths give about 13.6
    // points.
    auto in = [](double tenths) { return tenths / 254.0; };
    auto pt = [](double tenths) { return tenths / 254.0 * 72.0; };
    // A row takes 48 tenths, and 300 are kept for the title and the footer. Portrait gives (2970 -
    // 300) / 48 = 55 rows, landscape (2100 - 300) / 48 = 37.
    const int perPage = (H * 10 - 300) / 48;
    const int rows = Grid->RowCount();
    // Rounds up: 100 rows at 55 per page give (100 + 54) / 55 = 2 pages. An empty grid still gives
    // one page with title and footer.
    const int pages = qMax(1, (rows + perPage - 1) / perPage);
    int gridWidth = 0;
    // Must use the same step as x in the row loop, three tenths per width unit plus 5, or the top
    // line would not end at the right border. Two columns of width 64 give 2 * 197 = 394.
    for (int c = 0; c < Grid->ColCount(); ++c) gridWidth += Grid->ColWidths(c) * 3 + 5;
    // Whatever the caller's document held is discarded before the report is drawn into it.
    Doc = TReportDocument();
    Doc.Title = Title;
    TBaseReport report(Doc, W / 25.4, H / 25.4);
    for (int page = 0; page < pages; ++page) {
        // The first page is there from the start, so only the later ones are begun here.
        if (page > 0) report.NewPage();
        report.SetFont(QStringLiteral("DejaVu Sans"), pt(48));
        report.TextAt(QRectF(0, in(20), in(W * 10), in(60)), Title, TReportAlign::Center);
        report.LineAt(0, in(100), in(W * 10), in(100), pt(5));
        report.LineAt(0, in(H * 10 - 200), in(W * 10), in(H * 10 - 200), pt(5));
        report.SetFont(QStringLiteral("DejaVu Sans"), pt(36));
        report.TextAt(QRectF(0, in(H * 10 - 150), in(W * 10), in(48)),
                      QStringLiteral("Страница %1 / %2").arg(page + 1).arg(pages), TReportAlign::Center);
        report.SetFont(QStringLiteral("DejaVu Sans"), pt(38));
        int y = 110;
        // The Info block is repeated on each page and pushes the grid down by its lines and one
        // blank line.
        if (Info) {
            for (int i = 0; i < Info->Count(); ++i, y += 48)
                report.TextAt(QRectF(in(300), in(y), in(W * 10 - 300), in(48)),
                              Info->Names(i) + QStringLiteral(": ") + Info->ValueFromIndex(i));
            y += 48;
        }
        report.LineAt(in(300), in(y), in(300 + gridWidth), in(y), pt(3));
        // The second condition ends the last page early: with 100 rows and 55 per page, page 1
        // stops after 45 rows.
        for (int j = 0; j < perPage && j + perPage * page < rows; ++j) {
            const int r = j + perPage * page;
            int x = 300;
            for (int c = 0; c < Grid->ColCount(); ++c) {
                const int w = Grid->ColWidths(c) * 3;
                report.LineAt(in(x), in(y), in(x), in(y + 43), pt(3));
                report.TextAt(QRectF(in(x + 5), in(y + 5), in(w - 5), in(38)), Grid->Cells(c, r));
                x += w + 5;
            }
            // After the last column x stands at the right edge, so this draws the closing border,
            // and the line below the row ends at the same point.
            report.LineAt(in(x), in(y), in(x), in(y + 43), pt(3));
            report.LineAt(in(300), in(y + 48), in(x), in(y + 48), pt(3));
            y += 48;
        }
    }
}

// Builds the report in memory and sends it to the default printer without a dialog. A failure is
// both logged and shown.
void PrintStringGrid(TStringGrid *Grid, const QString &Title, TReportOrientation Orientation, TStrings *Info)
{
    try {
        TReportDocument doc;
        BuildStringGridReport(Grid, Title, Orientation, Info, doc);
        TReportPrintJob job;
        job.Printer = ReportPrinters().DefaultPrinter();
        // Has to match the orientation the pages were laid out for, so both come from the same
        // argument.
        job.Landscape = Orientation == poLandscape;
        QString why;
        if (!ReportPrinters().Print(doc, job, why)) throw Exception(why);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils.PrintStringGrid"));
        MessageDlgEx(ErrorMessageOf(e), mtError, MsgButtons({mbOK}), 0);
    }
}
