#include "connection/SessionTexts.h"
#include "connection/SessionState.h"
#include "connection/uServerMethods.h"

#include <QtCore/QHash>

namespace {

const QHash<QString, QString> &builtInTexts()
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("err_ServerConnection"), QStringLiteral("Грешка при свързване със сървъра.")},
        {QStringLiteral("que_CorrectConSettings"), QStringLiteral("Желаете ли да редактирате настройките за връзка?")},
        {QStringLiteral("err_NoConnToServer"), QStringLiteral("Не е установена връзка към сървъра")},
        {QStringLiteral("str_SocketConnDisconect"), QStringLiteral("Връзката със сървъра е разпадната , опит за възстановяване.")},
        {QStringLiteral("str_SuccessfulReconnect"), QStringLiteral("Връзката със сървъра е възстановена.")},
        {QStringLiteral("inf_ServerNotFound"), QStringLiteral("Не е установена връзка със сървъра")},
        {QStringLiteral("inf_ServerFound"), QStringLiteral("Връзката със сървъра е успешна")},
        {QStringLiteral("err_NoBGroup"), QStringLiteral("Не е  избран обект!")},
        {QStringLiteral("err_Login_Invalid"), QStringLiteral("Невалидно потребителско име или парола")},
        {QStringLiteral("err_NoCorectLoginData"),
         QStringLiteral("Грешка при извличане на данни!\r\nМоля, проверете коректността на въведените данни!")},
        {QStringLiteral("err_UserIsNotActive"), QStringLiteral("Потребителя не е активен!")},
        {QStringLiteral("err_SessionCountExceed"), QStringLiteral("Превишен е броя на потребителските сесии !")},
        {QStringLiteral("inf_CallSystemAdministrator"),
         QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!")},
        {QStringLiteral("err_GetUserData"), QStringLiteral("Грешка при извличане на данни за потребителя!")},
        {QStringLiteral("err_GetUserSettings"), QStringLiteral("Грешка при извличане на настройки за потребителя!")},
        {QStringLiteral("err_NoUniqueRecord"), QStringLiteral("Не е намерен запис в базата или е намерен повече от един!")},
        {QStringLiteral("inf_ServerMessage"), QStringLiteral("[%s] Съобщение от сървъра: ")},
        {QStringLiteral("inf_MessageFromServer"), QStringLiteral("Съобщение за грешка от сървъра ")},
        {QStringLiteral("c_fmtMailHeader"),
         QStringLiteral("Компания : %s \r\nОбект : %s \r\nПотребител : %s \r\nКомпютър : %s\r\nWindows потребител : %s\r\n")},
        {QStringLiteral("inf_MailSendSuccessfull"), QStringLiteral("Изпращането беше успешно!")},
        {QStringLiteral("inf_MailWasNotSend"), QStringLiteral("Изпращането не беше успешно!")},
        {QStringLiteral("err_UnableToSaveUserSettings"), QStringLiteral("Грешка при запис на потребителските настройки!")},
        {QStringLiteral("que_CorvanExit"), QStringLiteral("Желаете ли да излезете от програмата?")},
        {QStringLiteral("btnLabelOK"), QStringLiteral("Ok")},
        {QStringLiteral("err_CommonError"), QStringLiteral("Възникна грешка!")},
    };
    return texts;
}

} // namespace

QString BuiltInText(const QString &key)
{
    return builtInTexts().value(key);
}

QString ExpandMessageLineBreaks(const QString &text)
{
    static const QString marker = QStringLiteral("#13#10");
    if (!text.contains(marker))
        return text;
    QString out;
    int from = 0;
    for (;;) {
        const int p = text.indexOf(marker, from);
        if (p < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, qMax(0, p - 2 - from));
        out += QStringLiteral("\r\n");
        from = p + marker.size() + 2;
    }
    return out;
}

QString ServerConstantText(TrdmCorvanClient &server, const QString &key, const QString &suffix)
{
    Variant value;
    if (server.RequestValue(0, QStringLiteral("S_Constants"), QStringLiteral("Caption") + suffix,
                            VarArrayOf({FilterRow(QStringLiteral("S_Constants.Id"), QStringLiteral("="), Variant(key))}),
                            value, false) < 1)
        return QString();
    return value.IsNull() || value.IsEmpty() ? QString() : value.ToString();
}

QString ServerCaptionText(TrdmCorvanClient &server, const QString &className, const QString &componentName,
                          const QString &suffix)
{
    Variant value;
    const Variant filter = VarArrayOf({FilterRow(QStringLiteral("S_Captions.ClassName"), QStringLiteral("="), Variant(className),
                                                 QStringLiteral("AND")),
                                       FilterRow(QStringLiteral("S_Captions.ComponentName"), QStringLiteral("="),
                                                 Variant(componentName))});
    if (server.RequestValue(0, QStringLiteral("S_Captions"), QStringLiteral("Caption") + suffix, filter, value, false) < 1)
        return QString();
    return value.IsNull() || value.IsEmpty() ? QString() : value.ToString();
}

QString TDM::GetMessageText(const QString &ConstId, const QString &DefText)
{
    QString result;
    SessionLogged(QStringLiteral("TDM.GetMessageText"), [&] {
        TIncClientDataSet *ds = cdsConstants();
        if (!ds || !ds->Active())
            return;
        // Exact, case-sensitive: keys that differ only by case are different keys.
        for (int row = 0; row < ds->DisplayRecordCount(); ++row) {
            if (VarToStr(ds->DisplayValue(row, ds->FieldByName(QStringLiteral("Id"))->Index())) == ConstId) {
                result = ExpandMessageLineBreaks(VarToStr(ds->DisplayValue(row, ds->FieldByName(QStringLiteral("Caption"))->Index())));
                break;
            }
        }
    });
    return result.isEmpty() ? DefText : result;
}

QString TDM::GetCaptionText(const QString &ClassName, const QString &ComponentName)
{
    QString result;
    SessionLogged(QStringLiteral("TDM.GetCaptionText"), [&] {
        TIncClientDataSet *ds = cdsCaptions();
        if (!ds || !ds->Active())
            return;
        const int cls = ds->FieldByName(QStringLiteral("ClassName"))->Index();
        const int comp = ds->FieldByName(QStringLiteral("ComponentName"))->Index();
        const int cap = ds->FieldByName(QStringLiteral("Caption"))->Index();
        for (int row = 0; row < ds->DisplayRecordCount(); ++row)
            if (VarToStr(ds->DisplayValue(row, cls)) == ClassName && VarToStr(ds->DisplayValue(row, comp)) == ComponentName) {
                result = VarToStr(ds->DisplayValue(row, cap));
                break;
            }
    });
    return result;
}
