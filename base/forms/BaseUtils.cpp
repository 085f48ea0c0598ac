#include "forms/BaseUtils.h"

#include "connection/DataModule.h"
#include "connection/LocalData.h"
#include "connection/uServerMethods.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "rtl/DateUtils.h"
#include "utils/CommonUtilsDates.h"
#include "utils/CommonUtilsIni.h"
#include "utils/ErrLogUtils.h"
#include "utils/uCorvanCommonUtilsFilters.h"

#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

TDateTime GenerateDateTime(const QString &Value, const QString &Format)
{
    try {
        const QString value = GenerateDate(Value, true);
        const QString format = Format.toLower();
        QString y, m, d, h, n, s;
        for (int i = 0; i < format.size() && i < value.size(); ++i) {
            switch (format[i].unicode()) {
            case 'y':
                y += value[i];
                break;
            case 'm':
                m += value[i];
                break;
            case 'd':
                d += value[i];
                break;
            case 'h':
                h += value[i];
                break;
            case 'n':
                n += value[i];
                break;
            case 's':
                s += value[i];
                break;
            default:
                break;
            }
        }
        return EncodeDateTime(y.toInt(), m.toInt(), d.toInt(), h.toInt(), n.toInt(), s.toInt(), 0);
    } catch (const std::exception &e) {
        const QString msg = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                                : QString::fromUtf8(e.what());
        TELException(msg, "uCorvanUtils.GenerateDateTime");
        throw Exception(msg);
    }
}

QString GetFieldPartOfFieldName(const QString &Name)
{
    const int dot = int(Name.indexOf('.'));
    return dot < 0 ? Name : Name.mid(dot + 1);
}

QString GetMyDocumentsCorvanDir()
{
    QString dir = GetMyDocumentsInitialDir(c_CorvanMyDocumentsDir);
    if (!dir.endsWith('/') && !dir.endsWith('\\')) dir += '/';
    return dir;
}

void LoadCDSDetailsFromXML(const QString &XML, TListDetailCDSRights &Rights)
{
    Rights.clear();
    if (XML.isEmpty()) return;
    try {
        QDomDocument doc;
        QString error;
        int line = 0, column = 0;
        if (!doc.setContent(XML, &error, &line, &column)) {
            // A text without any element (blanks, a bare declaration or comments) is an empty document.
            static const QRegularExpression element(QStringLiteral("<[A-Za-z_]"));
            if (!XML.contains(element)) return;
            throw Exception(QStringLiteral("The detail rights are not XML (line %1, column %2): %3")
                                .arg(line)
                                .arg(column)
                                .arg(error));
        }
        const QDomElement root = doc.documentElement();
        if (root.isNull()) return;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            TDetailCDSRights r = 0;
            if (e.firstChildElement("Insert").text().trimmed() == QLatin1String("1")) r |= drInsert;
            if (e.firstChildElement("Update").text().trimmed() == QLatin1String("1")) r |= drUpdate;
            if (e.firstChildElement("Delete").text().trimmed() == QLatin1String("1")) r |= drDelete;
            Rights.append(r);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "LoadCDSDetailsFromXML");
    }
}

void TExecuteScriptTread::Execute()
{
    if (!DM || DM->GetServerMethods()->ExecuteSQLScript(updateString) != 0)
        throw Exception(DM ? DM->GetMessageText(QStringLiteral("err_UnableToSaveUserSettings"),
                                                QStringLiteral("Настройките не можаха да бъдат записани."))
                           : QStringLiteral("Настройките не можаха да бъдат записани."));
}

QString ConvertSimleParamFilterValues(const QString &Value)
{
    static const QString prefix = QStringLiteral("<#Param(");
    const int start = Value.indexOf(prefix);
    if (start < 0) return Value;
    try {
        const int from = start + prefix.size();
        const int close = Value.indexOf(u')', from);
        const QString name = Value.mid(from, close < 0 ? -1 : close - from).trimmed();
        const int tail = Value.indexOf(QLatin1String("#>"), from);
        const int end = tail < 0 ? (close < 0 ? Value.size() : close + 1) : tail + 2;
        QString resolved;
        const QString upper = name.toUpper();
        if (upper == QLatin1String("BUSINESSGROUP_ID"))
            resolved = LocalData.BGId;
        else if (upper == QLatin1String("COMPANY_ID"))
            resolved = LocalData.CompanyID;
        else if (upper == QLatin1String("USER_ID"))
            resolved = LocalData.UserId;
        else if (upper == QLatin1String("CURRENT_DATE")) {
            if (!DM) throw Exception(QStringLiteral("No connection to the server for the current date"));
            resolved = FormatDateTime(QStringLiteral("yyyymmdd"), DM->GetServerMethods()->GetServereDate());
        } else if (GenerateIntervalData(name, resolved) < 0)
            return Value;
        return Value.left(start) + resolved + Value.mid(end);
    } catch (const std::exception &e) {
        const auto *x = dynamic_cast<const Exception *>(&e);
        TELException(x ? x->Message() : QString::fromUtf8(e.what()),
                     QStringLiteral("uCorvanUtils.ConvertSimleParamFilterValues"));
        return Value;
    }
}

TIncClientDataSet *ReadFormRightsFromTree(int Form_ID, TRecFormRights &Rights)
{
    TIncClientDataSet *tree = DM ? DM->cdsTreeView() : nullptr;
    if (!tree || !tree->Active() || !tree->Locate(QStringLiteral("FormId"), Variant(Form_ID)))
        return nullptr;
    auto right = [tree](const char *name) {
        TField *f = tree->FindField(QString::fromLatin1(name));
        return f && f->AsInteger() == 1;
    };
    Rights.ReadRight = right("ReadRight");
    Rights.EditRight = right("EditRight");
    Rights.InsertRight = right("InsertRight");
    Rights.DeleteRight = right("DeleteRight");
    Rights.FinishRight = right("FinishRight");
    Rights.PrintRight = right("PrintRight");
    Rights.ExportRight = right("ExportRight");
    Rights.EditPropsRight = right("EditPropsRight");
    TField *sf = tree->FindField(QStringLiteral("SecurityFilter"));
    Rights.SecurityFilter = sf && !sf->AsString().isEmpty()
                                ? BuildFilterFromStr(sf->AsString(), ConvertSimleParamFilterValues)
                                : Variant::Null();
    return tree;
}
