// TfBase: importing a data file into the screen. ImportData turns each record of the file into a saved record of
// the screen (a master with its lines, or lines of the screen's current document), writing every outcome to the
// import log and the progress window; ImportDataInToCds only reads the lines of a file into one dataset.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseImport.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/GridColumns.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/uImportProgress.h"
#include "base/exchange/uImportUtils.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Timer.h"

#include <QtCore/QDir>
#include <memory>

namespace {
using base_helpers::editing;
using base_helpers::errorText;

const QString kCRLF = QStringLiteral("\r\n");
const QString kProc = QStringLiteral("TfBase.ImportData");

// The session's text of a message key, else the system's own text of it, else def.
QString msgText(const char *key, const QString &def = QString())
{
    const QString k = QString::fromLatin1(key);
    const QString builtIn = BuiltInText(k);
    return MessageTextOr(k, builtIn.isEmpty() ? def : builtIn);
}

QString option(TImportFilter *filter, const char *name)
{
    return filter ? filter->SecOptions->Values(QString::fromLatin1(name)) : QString();
}

// The value as text, as a unique cell is compared with the field's current text.
QString valueText(const Variant &v)
{
    try {
        return VarToStr(v);
    } catch (...) {
        return QStringLiteral("<#ErrorParsingVarant#>");
    }
}

bool isFloatType(TFieldType t)
{
    return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftExtended ||
        t == TFieldType::ftSingle || t == TFieldType::ftBCD || t == TFieldType::ftFMTBcd;
}

// A merge cell: the field's current text plus the value (texts joined, numbers added).
Variant mergedValue(TField *f, const Variant &v)
{
    const QString current = f->IsNull() ? QString() : f->AsString();
    if (VarIsStr(v)) return Variant(current + VarToStr(v));
    if (current.trimmed().isEmpty()) return v;
    return Variant(StrToFloat(current.trimmed()) + v.ToDouble());
}

// Writes one cell into its field by the import's write rule (the master's, or a line's with CompareUnique off and
// decimal commas read as points). A value the field's type cannot take ends the record with a message naming the
// field and the value: it is never dropped as if the cell were empty.
void writeCell(TDataSet *ds, const TImportCell &cell, const TFormatSettings &fs, bool isMaster)
{
    TField *f = ds->FindField(cell.FldName);
    if (!f) return;
    if (!editing(ds->State())) ds->Edit();
    Variant raw = cell.FldData;
    TFormatSettings settings = fs;
    if (!isMaster && isFloatType(f->DataType()) && VarIsStr(raw)) {
        raw = Variant(VarToStr(raw).replace(QLatin1Char(','), QLatin1Char('.')));
        settings.DecimalSeparator = QLatin1Char('.');
    }
    const bool rawBlank = VarIsNullOrEmpty(raw) || valueText(raw).trimmed().isEmpty();
    const bool rawNull = !rawBlank && valueText(raw).trimmed() == QLatin1String("NULL");
    const Variant value = rawBlank || rawNull ? raw : ParseAsFieldType(raw, f->DataType(), settings);
    if (!rawBlank && !rawNull && VarIsNull(value))
        throw EConvertError(QStringLiteral("Стойността \"%1\" на поле %2 не може да се прочете.")
                                .arg(valueText(raw).trimmed(), f->FieldName()));
    const QString text = valueText(value).trimmed();
    if (isMaster && cell.IsUnique && text == f->AsString().trimmed()) return;
    if (rawBlank || VarIsNull(value) || text.isEmpty()) return;
    if (text == QLatin1String("NULL"))
        f->Clear();
    else if (cell.Merge)
        f->SetValue(mergedValue(f, value));
    else
        f->SetValue(value);
    if (!editing(ds->State())) ds->Edit();
}

// The names of a line's unique cells joined by ";" and their values, as Locate takes them.
void lineKey(const TImportLine &line, QString &names, Variant &values)
{
    QStringList n;
    TVariantArray v;
    for (const TImportCell &c : line)
        if (c.IsUnique) {
            n << c.FldName;
            v << c.FldData;
        }
    names = n.join(QLatin1Char(';'));
    values = v.size() == 1 ? v.first() : (v.isEmpty() ? Variant::Null() : VarArrayOf(v));
}

// Places the dataset for one line by the import action; False when the line is to be skipped.
bool placeLine(TDataSet *ds, int action, const TImportLine &line)
{
    QString names;
    Variant values;
    lineKey(line, names, values);
    auto found = [&] { return !names.isEmpty() && ds->Locate(names, values, 0); };
    switch (action) {
    case iaInsert:
    case iaInsertAll:
        ds->Append();
        return true;
    case iaUpdate:
        if (!found()) return false;
        ds->Edit();
        return true;
    case iaUpdateOrInsert:
        if (found())
            ds->Edit();
        else
            ds->Append();
        return true;
    case iaInsertNew:
        if (found()) return false;
        ds->Append();
        return true;
    default:
        return true;
    }
}

// "Ред No: <line>" and a line break: the record a message is about, by the file's line it began on (from 1).
QString rowText(int line)
{
    return msgText("str_RowNumber", QStringLiteral("Ред No: ")) + QString::number(line) + kCRLF;
}

void logRecord(const TImportLine &master, int kind, int code)
{
    ImportInfoLog(GetImportRecInfo(master, QStringLiteral(" ")), kind, code);
}
}   // namespace

bool TfBase::ImportData(int Form_Id, TImportFilter *ImportFilter, const QString &FileName, const QString &KeyField,
                        const QString &KeyValue, QString &ErrMsg, const TShowOption &ShowOption, bool Silent)
{
    // The screen stays while the import runs, whatever the events processed between the records ask of it.
    TDispatchGuard guard(this);
    const bool intoOpenScreen = ShowOption.Contains(so_DoNotShow);
    const bool fireSelector =
        !option(ImportFilter, "FIRE_SELECTOR").isEmpty() && option(ImportFilter, "FIRE_SELECTOR") != QLatin1String("0");
    bool result = false;
    bool failed = false;
    bool flowFieldsOff = false;
    bool aggregatesWereActive = false;
    TClientDataSet *detail = nullptr;
    QString providers;
    std::unique_ptr<TImportBase> reader;
    TWeak<TfImportProgress> progress;

    // The screen the import opened stays after a failed import as any screen opened from the menu: inside the main
    // window, with its tab.
    auto showInMainWindow = [&] {
        BecomeMDIChild();
        pblShowOption.Exclude(so_ImportData);
        if (!Visible()) Show();
        if (IMainFormIntf *main = base_helpers::mainForm()) main->AddMdiChildInTV(this);
    };

    // Everything the import switched, back as it was, on every path.
    auto cleanUp = [&] {
        if (flowFieldsOff) {
            flowFieldsOff = false;
            try {
                if (TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr)
                    server->EnableFlowFields(providers);
            } catch (const std::exception &e) {
                TELException(errorText(e), kProc);
            }
        }
        if (detail && aggregatesWereActive) {
            try {
                detail->SetAggregatesActive(true);
            } catch (const std::exception &e) {
                TELException(errorText(e), kProc);
            }
        }
        if (!fireSelector) pblInFieldChange = false;
        reader.reset();
        if (TfImportProgress *p = progress.get()) {
            p->UseCancelAsClose();
            if (!failed || Silent) FreeComponentNow(p);
        }
    };

    try {
        if (!ImportFilter) throw Exception(QStringLiteral("Import Filter Object not assigned!"));
        pblShowOption.Include(so_ImportData);
        TFormData *entry = GetFromDataObject(QString::number(Form_Id), 0);
        Screen()->SetCursor(crHourGlass);

        QStringList names;
        for (const TCDSOptions &e : pblUsedCDS) names << e.ProviderName;
        providers = names.join(QLatin1Char(';'));
        if (TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr) {
            server->DisableFlowFields(providers);
            flowFieldsOff = true;
        }

        const int detailIndex = std::max(1, option(ImportFilter, "DETAIL_INDEX").toInt());
        if (pblUsedCDS.size() > 1) {
            detail = pblUsedCDS.value(detailIndex).CDS;
            if (detail) {
                aggregatesWereActive = detail->AggregatesActive();
                detail->SetAggregatesActive(false);
            }
        }

        pblForm_Id = Form_Id;
        SetFormRights(Form_Id, false);
        SetCaption(msgText("c_Import", QStringLiteral("Импорт: ")) + (entry ? entry->Caption : QString()));
        if (!fireSelector) pblInFieldChange = true;

        if (!intoOpenScreen) {
            // The screen opens with no rows, so that only the imported records appear in it.
            const Variant nothing = VarArrayOf({VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("=")),
                                                            Variant(QStringLiteral("2")), Variant(QString())})});
            TShowOption shown = ShowOption;
            shown.Include(so_ImportData);
            const Variant ownRestriction = pblRestrictFilter;
            DoShowForm(Form_Id, shown, Variant::Null(), nothing, pblSelectedRecords, pblDefaultValues, Variant::Null());
            if (Releasing() || !cdsMaster || !cdsMaster->Active())
                throw Exception(QStringLiteral("Екранът за импорта не можа да се отвори."));
            // The empty start is the screen's first load only: finding the records the lines name, and the screen's
            // later loads, go by its own restriction (the user's security filter).
            pblRestrictFilter = GetAllFilter(ownRestriction, pblFormRights.SecurityFilter);
            pblShowOption.Include(so_ImportData);
        }

        TFormatSettings fs = FormatSettings;
        SetFormatSetting(ImportFilter, fs);
        const bool finishDocument = option(ImportFilter, "FINISH_DOCUMENT") == QLatin1String("1");
        const bool doNotSave = option(ImportFilter, "DO_NOT_SAVE") == QLatin1String("1");

        reader = CreateImportReader(FileName, ImportFilter);
        if (!reader)
            throw Exception(QStringLiteral("Файлът \"%1\" не е от вид, който може да се импортира (.txt, .xls, "
                                           ".xlsx, .xml).")
                                .arg(QDir::toNativeSeparators(FileName)));
        progress.reset(New<TfImportProgress>(Application()));
        pblIsImport = true;
        if (!Silent) progress->Show();
        const int count = reader->GetRecordCount();
        if (!Silent) progress->InitProgressBar(count, QDir::toNativeSeparators(FileName));

        if (cdsMaster && editing(cdsMaster->State()) && !intoOpenScreen) acSave->Execute();

        // The record in hand failed: the import is marked failed, and a record that was to be saved on its own
        // leaves nothing behind that the next record's save would carry along.
        auto discardRecord = [&](bool savesOnItsOwn) {
            for (int i = int(pblUsedCDS.size()) - 1; i >= 0; --i) {
                TClientDataSet *ds = pblUsedCDS[i].CDS;
                if (!ds || !ds->Active()) continue;
                try {
                    if (editing(ds->State())) ds->Cancel();
                    if (savesOnItsOwn && !intoOpenScreen && ds->ChangeCount() > 0) ds->CancelUpdates();
                } catch (const std::exception &e) {
                    TELException(errorText(e), kProc);
                }
            }
        };
        auto ask = [&](int code, const QString &msg) {
            TfImportProgress *p = progress.get();
            return p ? p->ErrMsgAnswer(code, msg) : TModalResult(mrNo);
        };
        auto saveRecord = [&] {
            pblSaveError.clear();
            if (intoOpenScreen) pblShowOption.Exclude(so_ImportData);
            try {
                acSave->Execute();
            } catch (...) {
                if (intoOpenScreen) pblShowOption.Include(so_ImportData);
                throw;
            }
            if (intoOpenScreen) pblShowOption.Include(so_ImportData);
        };
        auto postPending = [&] {
            for (int i = int(pblUsedCDS.size()) - 1; i >= 0; --i)
                if (TClientDataSet *ds = pblUsedCDS[i].CDS; ds && editing(ds->State()) && ds->Modified()) ds->Post();
        };
        auto stillEditing = [&] {
            return (cdsMaster && editing(cdsMaster->State())) ||
                (pblUsedCDS.size() >= 2 && detail && editing(detail->State()));
        };

        bool linesOnly = false;
        bool cancelled = false;
        bool stopped = false;
        int delivered = 0;   // records the reader gave
        int saved = 0;       // records saved (or, with DO_NOT_SAVE, written)

        // One record into the screen by the import action: false when the user said No to go on.
        auto processRecord = [&](TImportLine &master, TImportSet &lines, int action, int line, const QString &note) {
            // The reader's note on the record (a short line) goes with every message about it.
            const QString noted = note.isEmpty() ? QString() : kCRLF + note;
            int rc = 0;
            QString recErr;
            linesOnly = action == iaInsertAll || master.isEmpty();
            if (TfImportProgress *p = progress.get()) p->pblHasSrvError = false;
            try {
                if (!master.isEmpty()) {
                    const int placed = PrepareImportCDS(action, master, fs, recErr);
                    if (placed < 0) throw Exception(recErr);
                    if (placed > 0) {
                        logRecord(master, 1, 0);
                        return true;
                    }
                    for (const TImportCell &cell : master) writeCell(cdsMaster, cell, fs, true);
                } else if (action != iaInsertAll && DM && DM->ServerCalls()) {
                    // Lines of the screen's current document (the key record the caller named).
                    const Variant filter = VarArrayOf({VarArrayOf(
                        {Variant(KeyField), Variant(QStringLiteral("=")),
                         Variant(QLatin1Char('\'') + QString(KeyValue).replace("'", "''") + QLatin1Char('\'')),
                         Variant(QString())})});
                    Variant descr;
                    DM->ServerCalls()->RequestData(pblForm_Id, 0, pblUsedCDS.value(0).ProviderName, filter, QString(),
                                                   pblParams, descr, 1);
                    // A screen the import opened empty loads that record to take the lines.
                    TField *id = cdsMaster ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
                    if (!intoOpenScreen && cdsMaster && !editing(cdsMaster->State()) &&
                        (cdsMaster->IsEmpty() || (id && id->AsString() != KeyValue))) {
                        cdsMaster->Close();
                        if (!pblUsedCDS.isEmpty()) pblUsedCDS[0].TagsFetched = false;
                        cdsMaster->Open();
                    }
                }
                if (!lines.isEmpty() && pblUsedCDS.size() >= 2) {
                    if (!detail)
                        throw Exception(QStringLiteral("Екранът няма набор от данни %1 за редовете (DETAIL_INDEX).")
                                            .arg(detailIndex));
                    for (const TImportLine &l : lines) {
                        if (!editing(cdsMaster->State())) acEditRecord->Execute();
                        if (editing(detail->State())) detail->Post();
                        if (!placeLine(detail, action, l)) {
                            ImportInfoLog(GetImportRecInfo(l, QStringLiteral(" ")), 1, 0);
                            continue;
                        }
                        for (const TImportCell &cell : l) writeCell(detail, cell, fs, false);
                    }
                }
                if (!linesOnly && !doNotSave)
                    saveRecord();
                else
                    postPending();
                if (!linesOnly && stillEditing()) {
                    failed = true;
                    logRecord(master, 0, 1);
                    discardRecord(true);
                    // The reason the screen gave (a required value missing, the server's refusal) goes with it.
                    const QString saveErr = rowText(line) + msgText("err_SaveImportData") +
                        (pblSaveError.isEmpty() ? QString() : QStringLiteral("\r\n") + pblSaveError) + noted;
                    TImportException(saveErr, kProc);
                    return Silent || ask(rc, saveErr) != mrNo;
                }
                if (finishDocument) acPostDocument->Execute();
                TfImportProgress *p = progress.get();
                if (!Silent && p && p->pblHasSrvError) {
                    p->pblHasSrvError = false;
                    failed = true;
                    logRecord(master, 0, 1);
                    return ask(-2, rowText(line) + msgText("err_FinishDoc")) != mrNo;
                }
                logRecord(master, 0, 0);
                if (!linesOnly) ++saved;
            } catch (const std::exception &e) {
                rc = -10;
                recErr = rowText(line) + errorText(e) + noted;
                failed = true;
                logRecord(master, 0, 1);
                TImportException(recErr, kProc);
                discardRecord(!linesOnly && !doNotSave);
                return Silent || ask(rc, recErr) != mrNo;
            }
            return true;
        };

        // IMPORT_ACTION 4: the documents are read to the end first and saved after the last one, each with its
        // lines; a cancelled or stopped import saves none of them.
        const bool together = reader->ImportAction == iaInsertAll;
        struct TPending {
            TImportLine Master;
            TImportSet Lines;
            int Line = 0;
            QString Note;
        };
        QList<TPending> pending;

        while (!reader->EndOfImportData) {
            if (!Silent) {
                TfImportProgress *p = progress.get();
                if (p && p->pblActionCanceled) {
                    if (MessageDlgEx(msgText("que_CancelImport"), mtConfirmation, mbYesNo, HelpContext()) == mrYes) {
                        ImportInfoLog(QStringLiteral("Операция ") + msgText("inf_CancelImport"), 2, 0);
                        cancelled = true;
                        break;
                    }
                    p->pblActionCanceled = false;
                }
                if (p) p->UpdateProgressBar();
            }
            Application()->ProcessMessages();
            if (prvClosed) {
                // The user closed the screen the lines go into: nothing more is written into it.
                failed = true;
                stopped = true;
                if (TfImportProgress *p = progress.get())
                    p->AddError(-1, QStringLiteral("Екранът беше затворен по време на импорта."));
                break;
            }
            TImportLine master;
            TImportSet lines;
            QString recErr;
            int rc = 0;
            try {
                rc = reader->ReadRecord(master, lines, recErr);
            } catch (const std::exception &e) {
                rc = -10;
                recErr = rowText(reader->RecordLine()) + errorText(e);
            }
            if (rc < 0) {
                // A file ends by answering no record with nothing to say.
                if (reader->EndOfImportData && recErr.isEmpty() && master.isEmpty() && lines.isEmpty()) break;
                failed = true;
                logRecord(master, 0, 1);
                if (Silent) {
                    stopped = true;
                    break;
                }
                // A file that could not be opened fails the same way on every call: said once.
                if (!reader->FileOpened) {
                    if (TfImportProgress *p = progress.get()) p->AddError(rc, recErr);
                    stopped = true;
                    break;
                }
                if (ask(rc, recErr) == mrNo) {
                    stopped = true;
                    break;
                }
                continue;
            }
            ++delivered;
            if (together) {
                pending.append(TPending{master, lines, reader->RecordLine(), reader->RecordNote});
                continue;
            }
            if (!processRecord(master, lines, reader->ImportAction, reader->RecordLine(), reader->RecordNote)) {
                stopped = true;
                break;
            }
        }

        if (together && !cancelled && !stopped) {
            for (TPending &doc : pending)
                if (!processRecord(doc.Master, doc.Lines, iaInsert, doc.Line, doc.Note)) break;
        } else if (together && !pending.isEmpty()) {
            ImportInfoLog(QStringLiteral("Операция ") + msgText("inf_CancelImport"), 2, 1);
        }

        // Lines of the current document are saved together, once.
        if (linesOnly && !doNotSave) {
            saveRecord();
            if (stillEditing()) {
                failed = true;
                const QString saveErr = msgText("err_SaveImportData") +
                    (pblSaveError.isEmpty() ? QString() : QStringLiteral("\r\n") + pblSaveError);
                ImportInfoLog(QStringLiteral("Операция ") + msgText("err_SaveImportData"), 2, 1);
                TImportException(saveErr, kProc);
                if (TfImportProgress *p = progress.get()) p->AddError(-1, saveErr);
            }
        }

        // A file without a record to import says so: nothing was read from it.
        if (delivered == 0 && !failed && !cancelled) {
            failed = true;
            const QString empty =
                QStringLiteral("Файлът \"%1\" не съдържа данни за импорт.").arg(QDir::toNativeSeparators(FileName));
            TImportException(empty, kProc);
            if (TfImportProgress *p = progress.get()) p->AddError(-1, empty);
        }

        if (cancelled) {
            // The user stopped the import: said so, with what was saved before.
            if (TfImportProgress *p = progress.get()) p->Hide();
            ErrMsg =
                msgText("inf_CancelImport") + QLatin1Char(' ') + QStringLiteral("Записани документи: %1.").arg(saved);
            result = false;
            if (!Silent) MessageDlgEx(ErrMsg, mtWarning, MsgButtons({mbOK}), 0);
        } else if (!failed && (pblSuccessSave || doNotSave)) {
            if (TfImportProgress *p = progress.get()) p->Hide();
            ErrMsg = msgText("inf_OperationSuccess");
            result = true;
            if (!Silent) MessageDlgEx(ErrMsg, mtConfirmation, MsgButtons({mbOK}), 0);
        } else {
            ErrMsg = msgText("inf_OperationError");
            result = false;
            if (!Silent) {
                if (!Visible() && !intoOpenScreen) showInMainWindow();
                MessageDlgEx(ErrMsg, mtError, MsgButtons({mbOK}), 0);
            }
        }
        if (TfImportProgress *p = progress.get(); p && !Silent) p->tmProccess->SetEnabled(false);
        Screen()->SetCursor(crDefault);
        cleanUp();

        if ((pblSuccessSave || Silent) && !intoOpenScreen) {
            // The screen the import opened closes once it is done.
            Release();
        } else {
            result = false;
            if (intoOpenScreen) {
                pblShowOption.Exclude(so_ImportData);
            } else if (!pblShowOption.Contains(so_DoNotShow)) {
                showInMainWindow();
            } else {
                BecomeMDIChild();
                pblShowOption.Exclude(so_ImportData);
            }
            if (acRefresh) acRefresh->Execute();
        }
        pblIsImport = false;
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        ErrMsg = errorText(e);
        TELException(ErrMsg, kProc);
        cleanUp();
        pblIsImport = false;
        // A screen the import opened goes; the user's own open screen stays with what it holds.
        if (!intoOpenScreen) Release();
        throw Exception(ErrMsg);
    }
    return result;
}

bool TfBase::ImportDataInToCds(TImportFilter *ImportFilter, const QString &FileName, TIncClientDataSet *&CDS,
                               QString &ErrMsg, bool Silent)
{
    TDispatchGuard guard(this);
    bool failed = false;
    bool result = false;
    std::unique_ptr<TImportBase> reader;
    TWeak<TfImportProgress> progress;
    auto cleanUp = [&] {
        reader.reset();
        if (TfImportProgress *p = progress.get()) {
            p->UseCancelAsClose();
            if (!failed || Silent) FreeComponentNow(p);
        }
    };
    try {
        if (!ImportFilter) throw Exception(QStringLiteral("Import Filter Object not assigned!"));
        if (!CDS) throw Exception(QStringLiteral("Няма набор от данни за импорта."));
        const QString fire = option(ImportFilter, "FIRE_SELECTOR");
        if (fire.isEmpty() || fire == QLatin1String("0")) pblInFieldChange = true;
        Screen()->SetCursor(crHourGlass);
        reader = CreateImportReader(FileName, ImportFilter);
        if (!reader)
            throw Exception(QStringLiteral("Файлът \"%1\" не е от вид, който може да се импортира (.txt, .xls, "
                                           ".xlsx, .xml).")
                                .arg(QDir::toNativeSeparators(FileName)));
        progress.reset(New<TfImportProgress>(Application()));
        if (!Silent) progress->Show();
        const int count = reader->GetRecordCount();
        if (!Silent) progress->InitProgressBar(count, QDir::toNativeSeparators(FileName));
        while (!reader->EndOfImportData) {
            TfImportProgress *p = progress.get();
            if (!Silent && p) {
                if (p->pblActionCanceled) {
                    if (MessageDlgEx(QStringLiteral("Прекъсване на обработката?"), mtConfirmation, mbYesNo,
                                     HelpContext()) == mrYes) {
                        ImportInfoLog(QStringLiteral("Операция Прекъсване на импорта на данни"), 2, 0);
                        break;
                    }
                    p->pblActionCanceled = false;
                }
                p->UpdateProgressBar();
            }
            Application()->ProcessMessages();
            TImportLine master;
            TImportSet lines;
            QString recErr;
            try {
                const int rc = reader->ReadRecord(master, lines, recErr);
                if (rc < 0) {
                    if (reader->EndOfImportData && recErr.isEmpty() && master.isEmpty() && lines.isEmpty()) break;
                    failed = true;
                    logRecord(master, 0, 1);
                    if (Silent) break;
                    if (!reader->FileOpened) {
                        if (p) p->AddError(rc, recErr);
                        break;
                    }
                    if (p && p->ErrMsgAnswer(rc, recErr) == mrNo) break;
                    continue;
                }
                if (lines.isEmpty() || pblUsedCDS.size() < 2) {
                    if (editing(CDS->State())) CDS->Post();
                } else {
                    for (const TImportLine &line : lines) {
                        if (editing(CDS->State())) CDS->Post();
                        if (!placeLine(CDS, reader->ImportAction, line)) continue;
                        for (const TImportCell &cell : line) {
                            TField *f = CDS->FindField(cell.FldName);
                            if (!f) continue;
                            if (VarIsNullOrEmpty(cell.FldData) || valueText(cell.FldData).trimmed().isEmpty()) continue;
                            if (!editing(CDS->State())) CDS->Edit();
                            f->SetValue(cell.FldData);
                        }
                    }
                }
                logRecord(master, 0, 0);
            } catch (const std::exception &e) {
                recErr = rowText(reader->RecordLine()) + errorText(e);
                failed = true;
                logRecord(master, 0, 1);
                TImportException(recErr, QStringLiteral("TfBase.ImportDataInToCds"));
                if (editing(CDS->State())) CDS->Cancel();
                if (!Silent && p && p->ErrMsgAnswer(-10, recErr) == mrNo) break;
            }
        }
        if (editing(CDS->State())) CDS->Post();
        if (failed) {
            ErrMsg = QStringLiteral("Операцията приключи с грешки.");
            result = false;
            if (!Silent) {
                if (!Visible()) Show();
                MessageDlgEx(ErrMsg, mtError, MsgButtons({mbOK}), 0);
            }
        } else {
            ErrMsg = QStringLiteral("Операцията приключи успешно.");
            result = true;
            if (!Silent) MessageDlgEx(ErrMsg, mtConfirmation, MsgButtons({mbOK}), 0);
        }
        if (TfImportProgress *p = progress.get(); p && !Silent) p->tmProccess->SetEnabled(false);
        Screen()->SetCursor(crDefault);
        cleanUp();
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        ErrMsg = errorText(e);
        TELException(ErrMsg, kProc);
        cleanUp();
        throw Exception(ErrMsg);
    }
    return result;
}
