/*
 * Keeps a car configuration in step with a remote JSON service and carries its answers over to the
 * screen's option list. GetURI turns the screen's fields into requests and returns the last answer
 * as text, which ValidateConfiguration then reads into the options, and EnableConfigurator follows
 * the validity flag GetURI leaves behind. The model code, the configuration URI and that flag live
 * in the object between calls, so a single option change can build on the configuration reached
 * before.
 */
#include "dealer/configurator/uConfiguratorClient.h"

#include "base/connection/DataModule.h"
#include "base/services/HttpService.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

namespace {

// A strict reading of an answer: a JSON object, else raises.
QJsonObject parseStrict(const QString &Body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(Body.toUtf8(), &error);
    // The offset counts bytes of the UTF-8 text, so after Cyrillic letters it runs ahead of the
    // character position.
    if (error.error != QJsonParseError::NoError)
        throw Exception(QStringLiteral("JSON: %1 (знак %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject()) throw Exception(QStringLiteral("JSON: отговорът не е обект"));
    return doc.object();
}

QString exceptionText(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

void errorBox(const char *key, const QString &fallback)
{
    MessageDlgEx(MessageTextOr(QLatin1String(key), fallback), mtError, MsgButtons({mbOK}), 0);
}

}   // namespace

TConfiguratorClient::TConfiguratorClient(const QString &BaseAddress) : BaseAddress(BaseAddress) {}

// JsonBody has two meanings: the answer's body on true, and a text fit to show as an error on
// false. fetch relies on this and raises with that same text.
bool TConfiguratorClient::GetJson(const QString &URL, QString &JsonBody) const
{
    THttpRequest request;
    request.Method = "GET";
    request.Url = URL;
    request.Headers = {{"Accept", "application/json"}, {"Content-Type", "text/xml; charset=utf-8"}};
    request.ConnectTimeoutMs = ConnectTimeoutMs;
    request.TimeoutMs = 0;
    // The read limit is set as the stall limit, not as TimeoutMs, which stays 0.
    request.StallTimeoutMs = ReadTimeoutMs;
    const THttpAnswer answer = HttpCall(request);
    if (answer.Ok() && answer.Status >= 200 && answer.Status < 300) {
        JsonBody = QString::fromUtf8(answer.Body);
        return true;
    }
    JsonBody = QString::fromLatin1(answer.StatusLine).trimmed();
    if (JsonBody.isEmpty())
        JsonBody = MessageTextOr(QStringLiteral("err_Pelvadrum_GettingJsonString"),
                                 QStringLiteral("Грешка при извличане на данни от адрес ")) +
            QLatin1Char('\'') + URL + QLatin1Char('\'');
    return false;
}

QString TConfiguratorClient::fetch(const QString &URL) const
{
    QString body;
    if (!GetJson(URL, body)) throw Exception(body);
    return body;
}

// Builds for example "schoice=A1&schoice=B2" from colour A1 and interior B2; with no option
// following, the trailing "&" is cut. Only blanks are escaped, so "B 2" becomes "B%202".
QString TConfiguratorClient::ConfigurationQuery(const TConfiguratorFields &Fields, const TConfigOptionList &Options)
{
    QString query;
    if (!Fields.Color.isEmpty()) query += QStringLiteral("schoice=") + Fields.Color + QLatin1Char('&');
    if (!Fields.Interior.isEmpty()) query += QStringLiteral("schoice=") + Fields.Interior + QLatin1Char('&');
    // Options with picture 2 came in through a package and are left out; only the user's own
    // choices are sent.
    for (const TConfigOption &o : Options)
        if (o.ImageIndex == 1) query += QStringLiteral("&schoice=") + o.Code;
    query.replace(QLatin1Char(' '), QStringLiteral("%20"));
    if (query.endsWith(QLatin1Char('&'))) query.chop(1);
    return query;
}

// Works in up to three steps: find the model's code, open the modification to get a URI, then ask
// for the configuration under that URI. Model lookup failures raise, while later failures are
// shown and logged here and give an empty result.
QString TConfiguratorClient::GetURI(const TConfiguratorFields &Fields, const TConfigOptionList &Options,
                                    const QString &Option, bool Add, bool ReloadSysCode)
{
    if (Fields.Make.isEmpty() || Fields.Model_Id.isEmpty() || Fields.Modif.isEmpty()) return {};
    // Taken as valid until a lookup fails. This comes before the validation switch, so with
    // validation off the controls can still be enabled.
    prtValidModif = true;
    if (!pblValidateConfiguration) return {};
    // The cached code is not compared with the fields, so the caller must pass ReloadSysCode when
    // the model or phase changes. Clearing it first makes the next call look it up again after a
    // failure.
    if (ReloadSysCode || prtSysCode.isEmpty()) {
        prtSysCode.clear();
        const QJsonObject docs =
            parseStrict(fetch(BaseAddress + QStringLiteral("docs/?dlf-modelspeccode=") + Fields.Model_Desc));
        bool found = false;
        for (const QJsonValue &v : docs.value(QStringLiteral("docs")).toArray()) {
            const QJsonObject d = v.toObject();
            const QJsonObject id = d.value(QStringLiteral("docId")).toObject();
            // One model code can be listed for several phases, so both must match exactly.
            if (id.value(QStringLiteral("modelSpecCode")).toString() == Fields.Model_Desc &&
                id.value(QStringLiteral("phase")).toString() == Fields.Model_PH) {
                // Only the part after the base address and "doc/" is kept; it goes into the "c/"
                // address below.
                prtSysCode = d.value(QStringLiteral("doc")).toString().remove(BaseAddress + QStringLiteral("doc/"));
                found = true;
                break;
            }
        }
        if (!found) {
            prtValidModif = false;
            throw Exception(MessageTextOr(QStringLiteral("err_Conf_ExpiredModelCode_VKLD"),
                                          QStringLiteral("Моделът не е наличен в конфигуратора!")));
        }
    }
    QString last;
    auto configuration = [&](const QString &url) -> bool {
        try {
            last = fetch(url);
            const QString uri = parseStrict(last).value(QStringLiteral("URI")).toString();
            // An answer without a URI keeps the previous one, so later single changes still have
            // an address to start from.
            if (!uri.isEmpty()) prtURI = uri;
            return true;
        } catch (const std::exception &e) {
            // A refused configuration leaves prtValidModif and prtURI alone: the modification is
            // still valid, only this choice failed.
            errorBox("err_Conf_BadConfig_VKLD", QStringLiteral("Конфигурацията не е валидна!"));
            TELException(exceptionText(e), LogProcedure);
            last.clear();
            return false;
        }
    };
    // With a URI at hand, one option is included or removed on top of the service's current
    // configuration. Otherwise everything is rebuilt from the fields and the option list, and
    // Option and Add are not used.
    if (!Option.isEmpty() && !prtURI.isEmpty()) {
        const QString query = QStringLiteral("schoice=") + Option +
            (Add ? QStringLiteral("&schoicemode=include") : QStringLiteral("&schoicemode=remove"));
        if (!configuration(prtURI + QLatin1Char('?') + query)) return {};
    } else {
        // The modification text contains the model code, which is taken out: "ABC 12" with model
        // "ABC" leaves " 12", then "12".
        QString choice = Fields.Modif;
        choice.remove(Fields.Model_Desc);
        if (choice.startsWith(QLatin1Char(' '))) choice.remove(0, 1);
        const QString modifUrl =
            BaseAddress + QStringLiteral("c/") + prtSysCode + QStringLiteral("/A?schoice=") + choice;
        try {
            // The listed characters keep their role in the address, and "%" among them keeps
            // existing escapes from being encoded twice. Blanks and Cyrillic letters become
            // percent codes.
            const QString encoded =
                QString::fromLatin1(modifUrl.toUtf8().toPercentEncoding(QByteArrayLiteral(":/?&=%;,+@$!*'()~#")));
            const QString uri = parseStrict(fetch(encoded)).value(QStringLiteral("URI")).toString();
            // Here a URI is required, because the next request is built on it.
            if (uri.isEmpty()) throw Exception(QStringLiteral("JSON: no URI"));
            prtURI = uri;
        } catch (const std::exception &e) {
            prtValidModif = false;
            TELException(exceptionText(e), LogProcedure);
            errorBox("err_Conf_ExpiredModifCode_VKLD", QStringLiteral("Модификацията не е налична в конфигуратора!"));
            return {};
        }
        if (!configuration(prtURI + QLatin1Char('?') + ConfigurationQuery(Fields, Options))) return {};
    }
    return last;
}

void TConfiguratorClient::ValidateConfiguration(const QString &JsonBody, TConfigOptionList &Options)
{
    if (!pblValidateConfiguration || JsonBody.isEmpty()) return;
    if (Screen()) Screen()->SetCursor(crHourGlass);
    try {
        // Reading comes before the loop, so an unreadable answer raises before any option is
        // touched. An object lacking the expected arrays reads as empty ones and resets every
        // option.
        const QJsonObject answer = parseStrict(JsonBody);
        const QJsonArray choices =
            answer.value(QStringLiteral("choices")).toObject().value(QStringLiteral("specChoice")).toArray();
        const QJsonArray impact = answer.value(QStringLiteral("impact")).toArray();
        for (TConfigOption &item : Options) {
            // Each option is recomputed from scratch, so marks from an earlier answer don't
            // linger.
            item.ImageIndex = 0;
            item.Status = item.Kind == QLatin1String("PACK") ? QStringLiteral("-1") : QStringLiteral("0");
            for (const QJsonValue &c : choices) {
                const QJsonObject choice = c.toObject();
                if (!choice.value(QStringLiteral("specsIncluded")).toBool()) continue;
                for (const QJsonValue &code : choice.value(QStringLiteral("specCodes")).toArray())
                    if (code.toString() == item.Code) item.ImageIndex = 1;
            }
            for (const QJsonValue &i : impact)
                for (const QJsonValue &p : i.toObject().value(QStringLiteral("possibles")).toArray()) {
                    const QJsonObject possible = p.toObject();
                    if (possible.value(QStringLiteral("specCode")).toString() != item.Code) continue;
                    if (!possible.value(QStringLiteral("implied")).toBool()) {
                        // A package keeps "-1" even when listed as possible, since that status
                        // marks it as a package.
                        if (item.Status != QLatin1String("-1")) item.Status = QStringLiteral("1");
                    } else {
                        // Runs after the choices, so an option that is both included and implied
                        // ends as 2, not 1. A package name already present is kept.
                        item.ImageIndex = 2;
                        if (item.Package.isEmpty()) item.Package = pblJustAddedItem;
                    }
                }
        }
    } catch (const std::exception &) {
        // An answer that cannot be read leaves the list as it stands.
    }
    // Cleared after use, so that a later answer doesn't credit its implied options to this
    // package.
    pblJustAddedItem.clear();
    if (Screen()) Screen()->SetCursor(crDefault);
}

void TConfiguratorClient::EnableConfigurator(TControl *edColor, TControl *edInterior, TControl *lbOptions) const
{
    // The flag starts false, so the controls are disabled until GetURI has accepted a
    // modification.
    for (TControl *c : {edColor, edInterior, lbOptions})
        if (c) c->SetEnabled(prtValidModif);
}
